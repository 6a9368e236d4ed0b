#include "today/piece_tile.hpp"

#include <algorithm>

#include "design/palette.hpp"
#include "design/sketch.hpp"
#include "model/photo_paths.hpp"

namespace brindlery::today {

ui::Node pieceImage(const model::Garment& garment, bool showName, double width, double height) {
    // A stored name that could reach another file is no photo at all: the drawing stands in.
    if (garment.photo && model::isSafePhotoName(*garment.photo))
        return ui::PhotoImage(*garment.photo).resizable(ui::ContentMode::fit).frame(width, height);
    return design::GarmentSketch{garment, showName, width, height}.body().frame(width, height);
}

ui::Node garmentTile(const model::Garment& garment, bool showName, double width, double height) {
    const double inset = 4;
    return pieceImage(garment, showName, std::max(width - 2 * inset, 1.0), std::max(height - 2 * inset, 1.0))
        .padding(inset)
        .background(design::Palette::photoSurface(), ui::Shape{ui::ShapeKind::roundedRectangle, 11.44, true})
        .frame(width, height);
}

}  // namespace brindlery::today
