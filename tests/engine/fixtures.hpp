#pragma once
// Small garment builders for the engine's tests.

#include <optional>
#include <string>

#include "model/garment.hpp"

namespace brindlery::engine::testing {

inline model::Garment piece(std::string name, std::string color = "", model::Category category = model::Category::top) {
    model::Garment g;
    g.id = name + "|" + color;
    g.name = std::move(name);
    g.color = std::move(color);
    g.category = category;
    return g;
}

}  // namespace brindlery::engine::testing
