#pragma once
// Garments as pictures: one garment (its photo, or its sketch when the photo store has none), and
// an outfit laid out flat on a board, each piece in the rectangle its category gets.

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/garment.hpp"
#include "platform/draw/draw.hpp"
#include "ui/node.hpp"

namespace brindlery::design {

// The picture of one garment in a frame of `width` × `height` points.
struct PieceImage {
    model::Garment item;
    int side = 0;                   // longest side asked of the photo store, in pixels
    bool showFallbackName = false;  // lets the sketch print the name
    std::filesystem::path documents;
    double width = 0, height = 0;

    ui::Node body() const;
};

struct Board {
    static constexpr int photoSide = 530;

    std::vector<model::Garment> items;  // drawing order; later pieces over earlier ones
    std::set<std::string> pinned;
    std::function<void(const model::Garment&)> select;  // none: the board takes no touches
    std::filesystem::path documents;
    double width = 0, height = 0;

    // The unit rectangle (fractions of the board's width and height) of `garment` in `items`.
    static platform::draw::Rect box(const std::vector<model::Garment>& items, const model::Garment& garment);

    ui::Node body() const;
};

}  // namespace brindlery::design
