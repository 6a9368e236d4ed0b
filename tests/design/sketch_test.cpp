/*
 * Follows a garment from its words to finished drawing commands. The first tests check the
 * separate decisions: yarn picks colours, drawing picks the shape, embroidery picks a word,
 * mapping fits the design into a canvas and showsCaption decides on the name. The next ones run
 * drawSketch into a RecordingContext and inspect the order, colours and transformed points of the
 * recorded operations. The last ones read the canvas commands of GarmentSketch and the SVG that
 * the shell writes from them.
 */
#include <gtest/gtest.h>

#include "design/sketch.hpp"

namespace brindlery::design::sketch {
namespace {

namespace draw = platform::draw;
using model::Category;

model::Garment piece(Category category, std::string name, std::string color = {}, std::string brand = {},
                     std::string notes = {}) {
    model::Garment g;
    // The id is copied first, because the next line moves out of name and leaves its contents
    // unspecified.
    g.id = name;
    g.name = std::move(name);
    g.category = category;
    g.color = std::move(color);
    g.brand = std::move(brand);
    g.notes = std::move(notes);
    return g;
}

TEST(SketchYarnTest, BodyAndTrimColours) {
    struct Case {
        Category category;
        const char* name;
        const char* color;
        std::uint32_t body;
        std::optional<std::uint32_t> trim;
    };
    // With two colours the order of the words decides the roles: "marine et écru" gives a navy
    // body with cream trim, "écru rayé marine" the reverse. The navy also differs by case,
    // 0x1B2D48 as half of a pair and 0x243857 alone. A row without a trim value expects none.
    const Case cases[] = {
        {Category::bottom, "Pantalon", "Bleu marine", 0x243857, {}},  // "marine" comes before "bleu"
        {Category::bottom, "Pantalon", "gris clair", 0xBFC4C4, {}},
        {Category::bottom, "Pantalon", "GRIS", 0x8C9093, {}},
        {Category::top, "T-shirt", "Crème", 0xF1E5D2, {}},             // accents and case fold away
        {Category::top, "Chemise rouge", "", 0xB53C3B, {}},            // the name's words as fallback
        {Category::bottom, "Jean slim", "", 0x526E8D, {}},
        {Category::bottom, "Jean slim", "sans couleur", 0x526E8D, {}},
        {Category::top, "Polo", "", 0x82968D, {}},
        {Category::top, "T-shirt", "marine et écru", 0x1B2D48, 0xEEE6D5},
        {Category::knit, "Pull", "écru rayé marine", 0xEEE6D5, 0x1B2D48},
        {Category::knit, "Pull marine", "crème", 0xEEE6D5, 0x1B2D48},   // colour text first, then the name
        {Category::top, "T-shirt", "bleu nuit et ivoire", 0x1B2D48, 0xEEE6D5},
        {Category::bottom, "Pantalon", "marine et écru", 0x243857, {}},  // two-tone only for tops and knits
        {Category::top, "T-shirt", "marine", 0x243857, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.color);
        const Yarn y = yarn(piece(c.category, c.name, c.color));
        EXPECT_EQ(y.body, c.body);
        EXPECT_EQ(y.trim, c.trim);
    }
}

TEST(SketchDrawingTest, ChoiceByCategoryAndWords) {
    struct Case {
        Category category;
        const char* name;
        const char* notes;
        Drawing expected;
    };
    // Category narrows the choice before words refine it: "Casquette" is a cap as an accessory but
    // an upper body as outerwear. A top called "Pull" still counts as a knit, so its zip words are
    // honoured. "Cap" must be a whole word, so "Capuche" does not match and ends up as a bag.
    const Case cases[] = {
        {Category::knit, "Pull camionneur", "", Drawing::zipKnit},
        {Category::knit, "Pull", "avec un ZIP", Drawing::zipKnit},
        {Category::knit, "Cardigan", "", Drawing::upperBody},
        {Category::top, "Pull col rond", "", Drawing::upperBody},
        {Category::top, "Pull fermeture éclair", "", Drawing::zipKnit},
        {Category::top, "Chemise", "zip", Drawing::upperBody},  // not a knit: zip words do not count
        {Category::outerwear, "Casquette", "", Drawing::upperBody},
        {Category::accessory, "Cap brodée", "", Drawing::cap},
        {Category::accessory, "Casquette", "", Drawing::cap},
        {Category::accessory, "SNAPBACK noir", "", Drawing::cap},
        {Category::accessory, "Capuche", "", Drawing::bag},
        {Category::accessory, "Montre", "", Drawing::watch},
        {Category::accessory, "Bonnet", "", Drawing::hat},
        {Category::accessory, "Écharpe", "", Drawing::scarf},
        {Category::accessory, "Sac", "", Drawing::bag},
        {Category::bottom, "Jupe plissée", "", Drawing::skirt},
        {Category::bottom, "Bermuda", "", Drawing::shorts},
        {Category::bottom, "Short", "", Drawing::shorts},
        {Category::bottom, "Jean", "", Drawing::trousers},
        {Category::onePiece, "Robe", "", Drawing::dress},
        {Category::shoes, "Baskets", "", Drawing::shoes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(drawing(piece(c.category, c.name, "", "", c.notes)), c.expected);
    }
}

TEST(SketchEmbroideryTest, LastQualifyingWordInCapitals) {
    struct Case {
        const char* name;
        const char* brand;
        std::optional<std::string> word;
    };
    // Rejecting a word does not end the search: in "Casquette Paris noire" the last word is
    // skipped and "Paris" is taken. A word equal to the brand is rejected too, and since
    // "Casquette" is too long, nothing remains in that row.
    const Case cases[] = {
        {"Casquette Yankees", "", "YANKEES"},
        {"Casquette NY", "", std::nullopt},          // too short, and "Casquette" too long
        {"Casquette Yankees", "Yankees", std::nullopt},
        {"Casquette Paris noire", "", "PARIS"},       // stop words are skipped
        {"Casquette Rosewood", "", std::nullopt},     // holds the colour word "rose"
        {"Casquette Élan-brodée", "", "ÉLAN"},        // cut at non-letters, accents kept
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(embroidery(piece(Category::accessory, c.name, "", c.brand)), c.word);
    }
}

TEST(SketchMappingTest, ScaleFollowsTheDesignSizeOfEachPiece) {
    const auto top = piece(Category::top, "T-shirt"), shoe = piece(Category::shoes, "Baskets"),
               cap = piece(Category::accessory, "Casquette"), bottom = piece(Category::bottom, "Jean"),
               dress = piece(Category::onePiece, "Robe");
    // On a square canvas the 100-unit side limits every piece, so all scales are 1 times the 0.97
    // margin.
    for (const auto* g : {&top, &shoe, &cap, &bottom, &dress}) EXPECT_DOUBLE_EQ(mapping(*g, 100, 100)->scale, 0.97);
    // Wider than tall: shoes and caps grow; taller than wide: bottoms and one-pieces do.
    EXPECT_DOUBLE_EQ(mapping(top, 200, 100)->scale, 0.97);
    // The scale is the smaller of the two side ratios, times 0.97. Shoes are designed 100 by 64,
    // so 200 by 100 gives the smaller of 2 and 1.5625, hence about 1.516. Bottoms are 72 by 100,
    // which makes width the limit on a 100 by 200 canvas.
    EXPECT_DOUBLE_EQ(mapping(shoe, 200, 100)->scale, 100.0 / 64 * 0.97);
    EXPECT_DOUBLE_EQ(mapping(cap, 200, 100)->scale, 100.0 / 64 * 0.97);
    EXPECT_DOUBLE_EQ(mapping(bottom, 200, 100)->scale, 0.97);
    EXPECT_DOUBLE_EQ(mapping(top, 100, 200)->scale, 0.97);
    EXPECT_DOUBLE_EQ(mapping(bottom, 100, 200)->scale, 100.0 / 72 * 0.97);
    EXPECT_DOUBLE_EQ(mapping(dress, 100, 200)->scale, 100.0 / 72 * 0.97);
    // The design centre lands on the canvas centre.
    const auto m = *mapping(top, 300, 120);
    // Height limits here: the scale is 1.2 * 0.97 = 1.164, so dx is 91.8 and dy is 1.8.
    EXPECT_DOUBLE_EQ(m.dx + 50 * m.scale, 150);
    EXPECT_DOUBLE_EQ(m.dy + 50 * m.scale, 60);

    // One side that is zero or negative is enough for no mapping, and drawSketch then records
    // nothing at all.
    EXPECT_FALSE(mapping(top, 0, 0));
    EXPECT_FALSE(mapping(top, 100, 0));
    EXPECT_FALSE(mapping(top, -5, 100));
    draw::RecordingContext rec;
    drawSketch(rec, top, 0, 0);
    EXPECT_TRUE(rec.operations().empty());
}

TEST(SketchCaptionTest, OnlyWhenAskedRoomyAndNamed) {
    const auto named = piece(Category::top, "T-shirt");
    // Both limits are inclusive, 95 wide and 98 high; the next two lines miss one of them by a
    // single point while the other is ample.
    EXPECT_TRUE(showsCaption(named, true, 95, 98));
    EXPECT_FALSE(showsCaption(named, true, 94, 500));
    EXPECT_FALSE(showsCaption(named, true, 200, 97));
    EXPECT_FALSE(showsCaption(named, false, 200, 200));
    EXPECT_FALSE(showsCaption(piece(Category::top, ""), true, 200, 200));
}

// Every drawing stays inside its canvas, whatever its shape.
TEST(SketchDrawTest, EveryDrawingPaintsInsideItsCanvas) {
    const model::Garment garments[] = {
        piece(Category::accessory, "Casquette Yankees"), piece(Category::accessory, "Casquette geai"),
        piece(Category::knit, "Pull camionneur", "marine et écru"), piece(Category::knit, "Pull camionneur"),
        piece(Category::top, "T-shirt"), piece(Category::top, "Chemise"), piece(Category::outerwear, "Veste"),
        piece(Category::knit, "Pull"), piece(Category::bottom, "Jupe"), piece(Category::bottom, "Jean"),
        piece(Category::bottom, "Short"), piece(Category::onePiece, "Robe"), piece(Category::shoes, "Baskets"),
        piece(Category::accessory, "Montre"), piece(Category::accessory, "Chapeau"),
        piece(Category::accessory, "Foulard"), piece(Category::accessory, "Sac"),
    };
    for (const auto& g : garments) {
        // Square, wide and tall canvases change which side limits the scale.
        for (auto [w, h] : {std::pair{120.0, 120.0}, std::pair{240.0, 90.0}, std::pair{80.0, 200.0}}) {
            SCOPED_TRACE(g.name + " " + std::to_string(w) + "x" + std::to_string(h));
            draw::RecordingContext rec;
            drawSketch(rec, g, w, h);
            // Guards the loop below, which would pass without checking anything if the drawing
            // were empty.
            EXPECT_GT(rec.paintCount(), 3u);
            for (const auto& op : rec.operations()) {
                for (const auto& el : op.path.elements()) {
                    if (el.op == draw::PathOp::close) continue;
                    // Only end points are checked, because control points of a curve may lie
                    // outside it. A cubic holds three points and a quad two, the end point last,
                    // so a cubic is read at p[2].
                    const int n = el.op == draw::PathOp::cubic ? 3 : el.op == draw::PathOp::quad ? 2 : 1;
                    // Recorded paths are in design units; the transform stored with the operation
                    // brings them into canvas points.
                    const auto p = op.transform.apply(el.p[n - 1]);
                    if (op.kind == draw::OperationKind::gradient && op.path.elements().size() == 5) continue;  // the clipped band
                    EXPECT_GE(p.x, -0.5);
                    EXPECT_LE(p.x, w + 0.5);
                    EXPECT_GE(p.y, -0.5);
                    EXPECT_LE(p.y, h + 0.5);
                }
            }
        }
    }
}

TEST(SketchDrawTest, TwoToneZipKnitClipsOnlyItsChestBand) {
    draw::RecordingContext rec;
    drawSketch(rec, piece(Category::knit, "Pull camionneur", "marine et écru"), 100, 100);
    const auto& ops = rec.operations();
    const auto clip = std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.kind == draw::OperationKind::clip; });
    ASSERT_NE(clip, ops.end());
    // The gradient must follow the clip directly, so that it is the first thing the clip
    // restricts.
    const auto band = std::next(clip);
    ASSERT_EQ(band->kind, draw::OperationKind::gradient);
    EXPECT_EQ(band->gradient.stops.size(), 5u);
    // The trim (cream) darkened 0.82 starts the band.
    EXPECT_NEAR(band->gradient.stops[0].color.r, 0xEE / 255.0 * 0.82, 1e-9);
    // The collar, in the trim colour, is drawn after the clip was lifted.
    const auto restore = std::find_if(band, ops.end(), [](const auto& op) { return op.kind == draw::OperationKind::restore; });
    ASSERT_NE(restore, ops.end());
    // The search starts at the restore, so a match proves the order as well as the colour. Its red
    // is the cream's 0xEE at 90 percent, about 0.84, while the band starts at 82 percent, about
    // 0.765.
    const auto collarBand = std::find_if(restore, ops.end(), [](const auto& op) {
        return op.kind == draw::OperationKind::fill && std::abs(op.color.r - 0xEE / 255.0 * 0.9) < 1e-9;
    });
    EXPECT_NE(collarBand, ops.end());

    draw::RecordingContext plain;
    drawSketch(plain, piece(Category::knit, "Pull camionneur", "marine"), 100, 100);
    EXPECT_TRUE(std::none_of(plain.operations().begin(), plain.operations().end(),
                             [](const auto& op) { return op.kind == draw::OperationKind::clip; }));
}

TEST(SketchDrawTest, CapEmbroideryIsCentredTextSizedByItsLength) {
    draw::RecordingContext rec;
    drawSketch(rec, piece(Category::accessory, "Casquette Yankees"), 100, 64);
    const auto& ops = rec.operations();
    const auto text = std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.kind == draw::OperationKind::text; });
    ASSERT_NE(text, ops.end());
    EXPECT_EQ(text->text, "YANKEES");
    // The size is 40 divided by the number of letters: seven in YANKEES gives about 5.71, so
    // longer words get smaller letters. Size and position stay in design units, with the mapping
    // left to the transform.
    EXPECT_DOUBLE_EQ(text->style.size, 40.0 / 7);
    EXPECT_EQ(text->style.weight, draw::FontWeight::heavy);
    EXPECT_TRUE(text->style.rounded);
    EXPECT_DOUBLE_EQ(text->style.letterSpacing, 0.6);
    EXPECT_EQ(text->at, (draw::Point{53, 46}));
    // The default grey-green body has a green byte of at most 162: a cream logo.
    EXPECT_EQ(text->color, (draw::Rgba{0.98, 0.96, 0.9, 1}));

    draw::RecordingContext beige;  // green byte 0xB8: the body darkened
    // On this lighter body cream would hardly show, so the logo takes the body colour at 24
    // percent: 184/255 * 0.24 is about 0.173 in green.
    drawSketch(beige, piece(Category::accessory, "Casquette Yankees", "beige"), 100, 64);
    const auto light = std::find_if(beige.operations().begin(), beige.operations().end(),
                                    [](const auto& op) { return op.kind == draw::OperationKind::text; });
    ASSERT_NE(light, beige.operations().end());
    EXPECT_NEAR(light->color.g, 0xB8 / 255.0 * 0.24, 1e-9);

    draw::RecordingContext ny;
    // "NY" is too short to qualify, so the cap must be drawn without any text operation.
    drawSketch(ny, piece(Category::accessory, "Casquette NY", "marine"), 100, 64);
    EXPECT_TRUE(std::none_of(ny.operations().begin(), ny.operations().end(),
                             [](const auto& op) { return op.kind == draw::OperationKind::text; }));
}

TEST(SketchViewTest, CanvasCommandsAreInCanvasPointsAndTheCaptionTakesItsHeight) {
    GarmentSketch sketch{piece(Category::top, "T-shirt"), true, 120, 150};
    const ui::Node node = sketch.body();
    ASSERT_EQ(node.children.size(), 2u);
    const auto* canvas = node.children[0].as<ui::CanvasSpec>();
    ASSERT_NE(canvas, nullptr);
    // The caption's height comes off the canvas before the drawing is fitted, so the mapping below
    // has to use the reduced height as well.
    EXPECT_DOUBLE_EQ(canvas->height, 150 - captionHeight);
    EXPECT_EQ(node.children[1].text, "T-shirt");
    const auto first = std::find_if(canvas->commands.begin(), canvas->commands.end(),
                                    [](const auto& c) { return c.op == ui::CanvasOp::move; });
    ASSERT_NE(first, canvas->commands.end());
    // The first outline point is the neck (38, 9) mapped into the canvas.
    const auto m = *mapping(sketch.item, 120, 150 - captionHeight);
    // Unlike the recorded operations, these commands carry no separate transform: offset and scale
    // are already applied to each coordinate.
    EXPECT_NEAR(first->v[0], m.dx + 38 * m.scale, 1e-9);
    EXPECT_NEAR(first->v[1], m.dy + 9 * m.scale, 1e-9);

    // One point under the caption's minimum width leaves the drawing as the only child.
    const ui::Node small = GarmentSketch{piece(Category::top, "T-shirt"), true, 94, 150}.body();
    EXPECT_EQ(small.children.size(), 1u);
}

}  // namespace
}  // namespace brindlery::design::sketch

#include "shell/html.hpp"

namespace brindlery::design::sketch {
namespace {

// The shell draws the same commands as inline SVG: gradients, the clip group and the embroidery.
TEST(SketchViewTest, ShellWritesTheDrawingAsBalancedSvg) {
    struct Host : ui::View {
        ui::Node body(ui::Context&) override {
            // The two-tone knit brings a clipped band and the cap brings embroidery, so one page
            // exercises both.
            return ui::VStack({GarmentSketch{piece(Category::knit, "Pull camionneur", "marine et écru"), false, 100, 100}.body(),
                               GarmentSketch{piece(Category::accessory, "Casquette Yankees & Co"), false, 100, 64}.body()});
        }
    } host;
    ui::Window window(host);
    // Rendering comes first, so that the window has a tree for the shell to write out.
    window.render();
    const std::string html = shell::renderWindow(window);
    auto count = [&html](std::string_view s) {
        std::size_t n = 0;
        // Each search resumes one character after the last hit, and the loop ends when find
        // returns npos.
        for (auto at = html.find(s); at != std::string::npos; at = html.find(s, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<clipPath"), 1u);
    // Equal counts mean that each opened clip group is closed and that no other kind of group is
    // written.
    EXPECT_EQ(count("<g clip-path"), count("</g>"));
    EXPECT_EQ(count("<linearGradient"), 4u);  // knit body and chest band, cap crown and brim
    // The second sketch is 100 by 64, so this square view box belongs to the knit alone.
    EXPECT_EQ(count("viewBox=\"0 0 100 100\""), 1u);
    // "Co" is too short to be embroidered, so the choice falls back to the word before the
    // ampersand.
    EXPECT_NE(html.find(">YANKEES</text>"), std::string::npos);
}

}  // namespace
}  // namespace brindlery::design::sketch
