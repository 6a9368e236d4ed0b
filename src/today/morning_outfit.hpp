#pragma once
// The picture of one proposed look: its garments in at most two columns grouped by category,
// each picture as tall as its category's weight asks so that every column is filled, pinned pieces
// marked, and a tap on a piece handed to the caller. No state: everything is recomputed from the
// look and the frame at each render.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/garment.hpp"
#include "ui/node.hpp"

namespace brindlery::today {

struct MorningOutfit {
    std::vector<model::Garment> items;
    std::set<std::string> pins;
    std::function<void(const model::Garment&)> select;

    static constexpr double columnGap = 12;
    static constexpr double pieceGap = 9;

    // Relative height of a garment inside its column.
    static double weight(model::Category category);
    // A top and a bottom without layers stand apart, the top with the accessories and shoes; any
    // other look is its base pieces, then its layers with the accessories and shoes.
    static std::vector<std::vector<model::Garment>> columns(const std::vector<model::Garment>& items);
    // The heights of a column's pictures in a column `height` points tall.
    static std::vector<double> heights(const std::vector<model::Garment>& column, double height);

    // The view in a frame of `width` × `height` points.
    ui::Node body(double width, double height) const;
};

}  // namespace brindlery::today
