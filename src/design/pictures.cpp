/*
 * Turns garments into picture nodes, alone or laid out on a board. For each garment the board
 * picks a unit rectangle that depends on the other pieces present, scales it to its own size and
 * lets PieceImage fill it with the photo or, failing that, the sketch. The pin badge, the button
 * and the offset are then wrapped around that picture, in this order.
 */
#include "design/pictures.hpp"

#include <algorithm>

#include "design/palette.hpp"
#include "design/sketch.hpp"
#include "model/photos.hpp"

namespace brindlery::design {

namespace {

using model::Category;
using platform::draw::Rect;

bool holds(const std::vector<model::Garment>& items, Category c) {
    return std::any_of(items.begin(), items.end(), [c](const model::Garment& g) { return g.category == c; });
}

// A shadow of ink in dark appearance only: photos keep their own edges in light appearance.
ui::Shadow halo(double opacity, double radius) {
    const ui::Rgba ink = Palette::ink().dark;
    return ui::Shadow{ui::Color::dynamic("", {0, 0, 0, 0}, {ink.r, ink.g, ink.b, ink.a * opacity}), radius, 0, 0};
}

}  // namespace

ui::Node PieceImage::body() const {
    ui::Node picture;
    if (auto bitmap = model::Photos::image(item, side, documents)) {
        ui::BitmapRef ref;
        ref.key = model::Photos::cacheKey(item.photo.value_or(""), side);
        ref.width = bitmap->width;
        ref.height = bitmap->height;
        // The aliasing constructor shares ownership of the bitmap, so it stays alive as long as
        // the ref does, though its type is hidden.
        ref.pixels = std::shared_ptr<const void>(bitmap, bitmap.get());
        ui::Node image = ui::BitmapImage(std::move(ref)).resizable(ui::ContentMode::fit).shadow(halo(0.3, 1.25));
        // The stack gives the second shadow a node of its own: a tight halo on the image, a wider
        // and fainter one around it.
        picture = ui::ZStack({std::move(image)}).shadow(halo(0.12, 6));
    } else {
        picture = GarmentSketch{item, showFallbackName, width, height}.body();
    }
    return std::move(picture).frame(width, height).accessibilityLabel(item.name);
}

// With both a knit and outerwear, those two and the shoes shrink to leave a strip for accessories
// at the right edge: outerwear ends at 0.445 + 0.378 = 0.823 and the strip starts at 0.825.
Rect Board::box(const std::vector<model::Garment>& items, const model::Garment& garment) {
    const bool knit = holds(items, Category::knit), outer = holds(items, Category::outerwear);
    const bool bothLayers = knit && outer, aLayer = knit || outer;
    switch (garment.category) {
        case Category::top: return {0.01, 0.01, 0.465, 0.405};
        case Category::bottom: return {0.05, 0.435, 0.385, 0.56};
        case Category::onePiece: return {0.02, 0.03, 0.48, 0.92};
        case Category::knit: return bothLayers ? Rect{0.44, 0.005, 0.365, 0.325} : Rect{0.49, 0.015, 0.49, 0.45};
        case Category::outerwear: return bothLayers ? Rect{0.445, 0.346, 0.378, 0.398} : Rect{0.485, 0.015, 0.49, 0.465};
        case Category::shoes: return bothLayers ? Rect{0.48, 0.765, 0.46, 0.218} : Rect{0.485, 0.718, 0.49, 0.245};
        case Category::accessory: break;
    }
    std::vector<const model::Garment*> accessories;
    for (const auto& g : items) {
        if (g.category == Category::accessory) accessories.push_back(&g);
    }
    // Only the first accessory in list order is told apart, by id; each later one gets the second
    // slot.
    const bool first = !accessories.empty() && accessories.front()->id == garment.id;
    if (bothLayers) return first ? Rect{0.825, 0.07, 0.17, 0.265} : Rect{0.825, 0.41, 0.17, 0.265};
    // Under a single layer the accessories fit between it and the shoes: outerwear ends at 0.48,
    // they span 0.496 to 0.7, and shoes start at 0.718.
    const double y = aLayer ? 0.496 : 0.17, height = aLayer ? 0.204 : 0.32;
    // A lone accessory is centred at 0.725, close to the middle of the space a pair fills, 0.48 to
    // 0.975.
    const double x = accessories.size() == 1 && first ? 0.605 : first ? 0.48 : 0.735;
    return {x, y, 0.24, height};
}

ui::Node Board::body() const {
    std::vector<ui::Node> pieces;
    for (const auto& garment : items) {
        const Rect r = box(items, garment);
        const double w = width * r.width, h = height * r.height;
        ui::Node picture = PieceImage{garment, photoSide, true, documents, w, h}.body();
        std::vector<ui::Node> layers;
        layers.push_back(std::move(picture));
        if (pinned.count(garment.id) > 0) {
            layers.push_back(ui::SystemImage("pin.fill")
                                 .font(ui::Font::caption)
                                 .foreground(Palette::onForest())
                                 .padding(6)
                                 .background(Palette::forest(), ui::Shape{ui::ShapeKind::circle})
                                 .id("board.pin." + garment.id));
        }
        ui::Node label = ui::ZStack(std::move(layers)).alignment(ui::Alignment::topTrailing).frame(w, h);
        ui::Node piece;
        if (select) {
            // The closure holds copies of the callback and the garment, so it does not depend on
            // this board staying alive.
            piece = ui::Button(std::move(label), [select = select, garment] { select(garment); });
        } else {
            piece = std::move(label);
        }
        // Placed by its top-left corner, which puts its centre at the centre of its rectangle.
        ui::Frame frame;
        frame.width = w;
        frame.height = h;
        pieces.push_back(std::move(piece)
                             .frame(frame)
                             .shadow(ui::Shadow{Palette::garmentShade().opacity(0.09), 3, 0, 3})
                             .accessibilityLabel(garment.name)
                             .padding(ui::EdgeInsets{height * r.y, width * r.x, 0, 0})
                             .identity(garment.id));
    }
    // The top and left paddings are offsets from the board's corner, so the stack must align
    // there. On a 300 by 400 board a bottom gets 174 above and 15 to the left.
    return ui::ZStack(std::move(pieces)).alignment(ui::Alignment::topLeading).frame(width, height);
}

}  // namespace brindlery::design
