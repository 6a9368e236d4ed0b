#pragma once
// The drawn picture of a garment without a usable photo: a flat drawing chosen from its category
// and the words of its name, brand and notes, in a colour taken from its colour words, with the
// name under it when there is room.
//
// The rules (colour, drawing, embroidery, mapping, caption) are plain functions, so they can be
// checked without pixels; `drawSketch` paints into any drawing context, and `GarmentSketch`
// turns the same drawing into a canvas node.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/garment.hpp"
#include "platform/draw/draw.hpp"
#include "ui/node.hpp"

namespace brindlery::design {

namespace sketch {

// Colours are 0xRRGGBB.
struct Yarn {
    std::uint32_t body = 0;
    std::optional<std::uint32_t> trim;  // two-tone tops and knits only
    bool operator==(const Yarn&) const = default;
};

enum class Drawing { cap, zipKnit, upperBody, skirt, trousers, shorts, dress, shoes, watch, hat, scarf, bag };

// From the folded colour text and folded name.
Yarn yarn(std::string_view foldedColor, std::string_view foldedName, model::Category category);
Yarn yarn(const model::Garment& item);
Drawing drawing(const model::Garment& item);
// The word embroidered on a cap (upper case), or none.
std::optional<std::string> embroidery(const model::Garment& item);
// Whether the accessory's name makes it a cap ("cap" only as a whole word).
bool isCap(std::string_view foldedName);

// Where the 100 × 100 design space lands in a canvas of W × H points.
struct Mapping {
    double scale = 0;
    double dx = 0, dy = 0;  // translation, applied before the scale
    bool operator==(const Mapping&) const = default;
};
// None when nothing can be drawn (a scale of zero or less).
std::optional<Mapping> mapping(const model::Garment& item, double width, double height);

// Whether the name is printed under a sketch of W × H points.
bool showsCaption(const model::Garment& item, bool showName, double width, double height);
// The height the caption line takes, spacing included.
inline constexpr double captionHeight = 16;

// Paints the garment into a canvas of W × H points.
void drawSketch(platform::draw::Context& ctx, const model::Garment& item, double width, double height);

// Recorded drawing operations as canvas commands in the canvas's own points.
std::vector<ui::CanvasCommand> canvasCommands(const std::vector<platform::draw::Operation>& operations);

}  // namespace sketch

// The view. Its size is the frame its parent gives it.
struct GarmentSketch {
    model::Garment item;
    bool showName = false;
    double width = 0, height = 0;

    ui::Node body() const;
};

}  // namespace brindlery::design
