#pragma once
// The picture of one garment inside the Today sheets: its photo when it has a usable one, else its
// drawing, fitted in the frame the caller gives.

#include "model/garment.hpp"
#include "ui/node.hpp"

namespace brindlery::today {

// `showName` lets the drawing print the garment's name under it when there is room.
ui::Node pieceImage(const model::Garment& garment, bool showName, double width, double height);

// The picture padded 4 points on a photo-surface tile with continuous corners of radius 11.44,
// `width` × `height` points in all.
ui::Node garmentTile(const model::Garment& garment, bool showName, double width, double height);

}  // namespace brindlery::today
