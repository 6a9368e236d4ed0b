/*
 * Checks where an outfit board places its garments and what the picture of one garment is made of.
 * Board::box is tested as a plain function from the whole list and one piece to a rectangle in
 * fractions of the board. The view test then shows those fractions multiplied by the board's width
 * and height, along with pins and taps. The image tests write a real PNG into a temporary
 * documents folder and compare the node built from it with the sketch used when the file is
 * absent.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "design/pictures.hpp"
#include "platform/image/codec.hpp"
#include "ui/probe.hpp"

namespace brindlery::design {
namespace {

using model::Category;
using platform::draw::Rect;

// The id is repeated in the name, so a test can find or tap piece "b" by its label "Pièce b".
model::Garment piece(std::string id, Category category) {
    model::Garment g;
    g.id = id;
    g.name = "Pièce " + id;
    g.category = category;
    return g;
}

void expectRect(const Rect& r, Rect want) {
    EXPECT_DOUBLE_EQ(r.x, want.x);
    EXPECT_DOUBLE_EQ(r.y, want.y);
    EXPECT_DOUBLE_EQ(r.width, want.width);
    EXPECT_DOUBLE_EQ(r.height, want.height);
}

TEST(BoardBoxTest, BothLayersMoveTheKnitTheCoatTheShoesAndTheAccessories) {
    // A knit and an outerwear piece together make the crowded layout. Rectangles read x, y, width,
    // height: the second accessory starts 0.34 below the first, at 0.41, and with a height of
    // 0.265 each they leave a gap of 0.075.
    const std::vector<model::Garment> full{piece("t", Category::top), piece("b", Category::bottom),
                                           piece("k", Category::knit), piece("o", Category::outerwear),
                                           piece("s", Category::shoes), piece("a1", Category::accessory),
                                           piece("a2", Category::accessory)};
    expectRect(Board::box(full, full[0]), {0.01, 0.01, 0.465, 0.405});
    expectRect(Board::box(full, full[1]), {0.05, 0.435, 0.385, 0.56});
    expectRect(Board::box(full, full[2]), {0.44, 0.005, 0.365, 0.325});
    expectRect(Board::box(full, full[3]), {0.445, 0.346, 0.378, 0.398});
    expectRect(Board::box(full, full[4]), {0.48, 0.765, 0.46, 0.218});
    expectRect(Board::box(full, full[5]), {0.825, 0.07, 0.17, 0.265});
    expectRect(Board::box(full, full[6]), {0.825, 0.41, 0.17, 0.265});

    // With a single upper layer that piece gets more room: the knit widens from 0.365 to 0.49, and
    // the shoes move up from 0.765 to 0.718.
    const std::vector<model::Garment> knitOnly{piece("k", Category::knit), piece("s", Category::shoes)};
    expectRect(Board::box(knitOnly, knitOnly[0]), {0.49, 0.015, 0.49, 0.45});
    expectRect(Board::box(knitOnly, knitOnly[1]), {0.485, 0.718, 0.49, 0.245});
    const std::vector<model::Garment> coatOnly{piece("o", Category::outerwear)};
    expectRect(Board::box(coatOnly, coatOnly[0]), {0.485, 0.015, 0.49, 0.465});
    const std::vector<model::Garment> dress{piece("d", Category::onePiece)};
    expectRect(Board::box(dress, dress[0]), {0.02, 0.03, 0.48, 0.92});
}

TEST(BoardBoxTest, AccessoriesWithoutBothLayers) {
    const std::vector<model::Garment> single{piece("t", Category::top), piece("a", Category::accessory)};
    expectRect(Board::box(single, single[1]), {0.605, 0.17, 0.24, 0.32});

    // Accessories beside one layer have two places, at x 0.48 and 0.735. The third gets the same
    // rectangle as the second, so extra ones overlap there instead of leaving the board.
    std::vector<model::Garment> three{piece("k", Category::knit), piece("a1", Category::accessory),
                                      piece("a2", Category::accessory), piece("a3", Category::accessory)};
    expectRect(Board::box(three, three[1]), {0.48, 0.496, 0.24, 0.204});
    expectRect(Board::box(three, three[2]), {0.735, 0.496, 0.24, 0.204});
    expectRect(Board::box(three, three[3]), {0.735, 0.496, 0.24, 0.204});
    three.erase(three.begin());  // no layer: higher and taller
    expectRect(Board::box(three, three[0]), {0.48, 0.17, 0.24, 0.32});
}

struct Host : ui::View {
    Board board;
    ui::Node body(ui::Context&) override { return board.body(); }
};

TEST(BoardViewTest, PinsOnlyForPinnedPiecesAndTouchesOnlyWithSelect) {
    Host host;
    host.board.items = {piece("t", Category::top), piece("b", Category::bottom)};
    // "gone" matches no item, so a stale pin must not produce a badge.
    host.board.pinned = {"t", "gone"};
    host.board.width = 300;
    host.board.height = 400;
    std::vector<std::string> tapped;
    host.board.select = [&tapped](const model::Garment& g) { tapped.push_back(g.id); };
    {
        // The inner scope ends this probe before the host's board is changed for the next one.
        ui::Probe probe(host);
        probe.settle();
        EXPECT_TRUE(probe.exists("board.pin.t"));
        EXPECT_FALSE(probe.exists("board.pin.b"));
        EXPECT_FALSE(probe.exists("board.pin.gone"));
        EXPECT_TRUE(probe.tap("Pièce b"));
        EXPECT_EQ(tapped, std::vector<std::string>{"b"});
        // The frame of the piece is its rectangle of the board.
        const ui::Node& n = probe.node("Pièce b");
        ASSERT_TRUE(n.mods.frame && n.mods.padding);
        // Position is expressed as padding from the top and leading edges: here the width is
        // 115.5, the top 174 and the leading 15.
        EXPECT_DOUBLE_EQ(*n.mods.frame->width, 300 * 0.385);
        EXPECT_DOUBLE_EQ(n.mods.padding->top, 400 * 0.435);
        EXPECT_DOUBLE_EQ(n.mods.padding->leading, 300 * 0.05);
    }
    host.board.select = nullptr;
    ui::Probe still(host);
    still.settle();
    // Clearing select removes the touch handling but leaves the pins, which depend on the pinned
    // ids.
    EXPECT_TRUE(still.exists("board.pin.t"));
    EXPECT_FALSE(still.node("Pièce b").interactive());

    host.board.items.clear();
    ui::Probe empty(host);
    empty.settle();
    for (const ui::Node* n : empty.window().topNodes()) {
        EXPECT_TRUE(n->kind == ui::NodeKind::zstack || n->kind == ui::NodeKind::view) << ui::rawValue(n->kind);
    }
}

class PieceImageTest : public ::testing::Test {
protected:
    PieceImageTest() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string; the same
        // string then holds the path of the created folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "pictures-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        documents = pattern;
        std::filesystem::create_directories(documents / "Photos");
    }
    ~PieceImageTest() override {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(documents, ignored);
    }
    std::filesystem::path documents;
};

TEST_F(PieceImageTest, PhotoWithDarkHalosOrTheSketchWhenThePhotoIsGone) {
    auto bitmap = platform::image::makeBitmap(8, 4);
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), std::uint8_t{200});
    const auto png = platform::image::encodePng(bitmap);
    const std::string name = "picture-test-" + documents.filename().string() + ".png";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before PieceImage reads it.
    std::ofstream(documents / "Photos" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    auto g = piece("p", Category::top);
    g.photo = name;
    // The third argument asks for a name under the sketch. A photo ignores it and yields one
    // child, while the sketch yields two with true and one with false.
    const ui::Node shown = PieceImage{g, 64, true, documents, 120, 120}.body();
    EXPECT_EQ(shown.mods.accessibility.label, "Pièce p");
    ASSERT_TRUE(shown.mods.shadow);
    EXPECT_DOUBLE_EQ(shown.mods.shadow->radius, 6);
    EXPECT_EQ(shown.mods.shadow->color.light.a, 0);  // light appearance: no visible shadow
    EXPECT_NEAR(shown.mods.shadow->color.dark.a, 0.12, 1e-9);
    ASSERT_EQ(shown.children.size(), 1u);
    const auto* image = shown.children[0].as<ui::ImageSpec>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->source, ui::ImageSource::bitmap);
    EXPECT_EQ(image->bitmap.width, 8);
    EXPECT_NEAR(shown.children[0].mods.shadow->color.dark.a, 0.3, 1e-9);

    // No file of this name was written, so loading fails and the sketch takes over under the same
    // accessibility label.
    g.photo = "deleted-" + name;
    const ui::Node fallback = PieceImage{g, 64, true, documents, 120, 120}.body();
    EXPECT_EQ(fallback.mods.accessibility.label, "Pièce p");
    ASSERT_EQ(fallback.children.size(), 2u);  // the drawing and the name under it
    EXPECT_NE(fallback.children[0].as<ui::CanvasSpec>(), nullptr);
    EXPECT_EQ(fallback.children[1].text, "Pièce p");
    EXPECT_EQ((PieceImage{g, 64, false, documents, 120, 120}.body().children.size()), 1u);
}

}  // namespace
}  // namespace brindlery::design
