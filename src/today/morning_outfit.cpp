/*
 * Lays out a look's garments as tappable pictures. `body` first asks `columns` to sort the
 * garments by category, then divides the width among the columns it gets back and has `heights`
 * share out the height inside each one. The nth height belongs to the nth garment, so the two
 * lists must keep the same order. Each picture then becomes a button that passes its garment to
 * `select`.
 */
#include "today/morning_outfit.hpp"

#include <algorithm>

#include "design/palette.hpp"
#include "design/sketch.hpp"

namespace brindlery::today {

namespace {

using model::Category;
using model::Garment;

// The garment's picture: its photo, else its sketch. The shared picture view of the design kit
// takes this place once it exists.
ui::Node pieceImage(const Garment& g, double width, double height) {
    if (g.photo) return ui::PhotoImage(*g.photo).resizable().frame(width, height);
    return design::GarmentSketch{g, false, width, height}.body().frame(width, height);
}

// The pin mark over a pinned garment.
ui::Node pinMark() {
    return ui::SystemImage("pin.fill")
        .font(ui::Font::caption2.weighted(ui::Weight::bold))
        .foreground(design::Palette::onForest())
        .padding(6)
        .background(design::Palette::forest(), ui::Shape{ui::ShapeKind::circle});
}

}  // namespace

// Weights matter as ratios within one column: a bottom above a pair of shoes would get 1.38 to
// 0.7, nearly twice their height. Each must stay above zero, because `heights` divides by their
// sum.
double MorningOutfit::weight(Category category) {
    switch (category) {
        case Category::top: return 1.0;
        case Category::bottom: return 1.38;
        case Category::onePiece: return 1.38;
        case Category::knit: return 1.0;
        case Category::outerwear: return 1.14;
        case Category::shoes: return 0.7;
        case Category::accessory: return 0.58;
    }
    return 1.0;
}

std::vector<std::vector<Garment>> MorningOutfit::columns(const std::vector<Garment>& items) {
    std::vector<Garment> base, layers, accessories, shoes;
    for (const auto& g : items) {
        switch (g.category) {
            case Category::top: case Category::bottom: case Category::onePiece: base.push_back(g); break;
            case Category::knit: case Category::outerwear: layers.push_back(g); break;
            case Category::accessory: accessories.push_back(g); break;
            case Category::shoes: shoes.push_back(g); break;
        }
    }
    // Searches `base` in place, so it must not be called once `base` has been moved into the
    // result.
    auto firstOf = [&](Category c) { return std::find_if(base.begin(), base.end(), [c](const Garment& g) { return g.category == c; }); };
    std::vector<std::vector<Garment>> result;
    // A top, a bottom and shoes give {top, shoes} and {bottom}. Add a knit and the same look gives
    // {top, bottom} and {knit, shoes}.
    if (layers.empty() && firstOf(Category::top) != base.end() && firstOf(Category::bottom) != base.end()) {
        std::vector<Garment> left{*firstOf(Category::top)};
        left.insert(left.end(), accessories.begin(), accessories.end());
        left.insert(left.end(), shoes.begin(), shoes.end());
        result.push_back(std::move(left));
        result.push_back({*firstOf(Category::bottom)});
        return result;
    }
    std::vector<Garment> second = layers;
    second.insert(second.end(), accessories.begin(), accessories.end());
    second.insert(second.end(), shoes.begin(), shoes.end());
    // Empty groups are left out, so `body` reserves no width for a blank column: a one-piece alone
    // gives a single column.
    if (!base.empty()) result.push_back(std::move(base));
    if (!second.empty()) result.push_back(std::move(second));
    return result;
}

std::vector<double> MorningOutfit::heights(const std::vector<Garment>& column, double height) {
    std::vector<double> out;
    // Returning here keeps `size() - 1` from wrapping around on an empty column.
    if (column.empty()) return out;
    // Gaps come first; a column too short for them still gives every piece a positive height.
    const double available = std::max(height - pieceGap * static_cast<double>(column.size() - 1), 1.0);
    double sum = 0;
    for (const auto& g : column) sum += weight(g.category);
    // A top and shoes in 400 points: 391 remain after one gap of 9, split 1.0 to 0.7 into about
    // 230 and 161.
    for (const auto& g : column) out.push_back(available * weight(g.category) / sum);
    return out;
}

ui::Node MorningOutfit::body(double width, double height) const {
    const auto cols = columns(items);
    std::vector<ui::Node> stacks;
    const double count = static_cast<double>(cols.size());
    // Two columns in 300 points get (300 - 12) / 2 = 144 each. The empty case avoids a division by
    // zero, and the floor of 1 keeps the width positive in a narrow frame.
    const double columnWidth = cols.empty() ? 0 : std::max((width - columnGap * (count - 1)) / count, 1.0);
    for (const auto& column : cols) {
        const auto hs = heights(column, height);
        std::vector<ui::Node> pieces;
        for (std::size_t i = 0; i < column.size(); ++i) {
            const Garment& g = column[i];
            const bool pinned = pins.count(g.id) != 0;
            ui::Frame corner;
            corner.width = columnWidth;
            corner.height = hs[i];
            corner.alignment = ui::Alignment::topTrailing;
            ui::Node label = ui::ZStack({pieceImage(g, columnWidth, hs[i]), ui::When(pinned, pinMark())})
                                 .alignment(ui::Alignment::topTrailing)
                                 .frame(corner)
                                 .shadow(ui::Shadow{design::Palette::garmentShade().opacity(0.08), 4, 0, 3});
            // The button holds its own copies of the callback and the garment, so a tap does not
            // depend on this struct or the local columns still existing.
            auto tap = select;
            pieces.push_back(ui::Button(std::move(label), [tap, g] { if (tap) tap(g); })
                                 .accessibilityLabel(g.name)
                                 .accessibilityHint("Voir la fiche de cette pièce")
                                 .identityKey(g.id));
        }
        ui::Frame frame;
        frame.width = columnWidth;
        frame.height = height;
        stacks.push_back(ui::VStack(std::move(pieces)).spacing(pieceGap).frame(frame));
    }
    return ui::HStack(std::move(stacks)).spacing(columnGap);
}

}  // namespace brindlery::today
