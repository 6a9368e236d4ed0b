#pragma once
// Everything one day's proposals depend on, as one value. The Today screen keys its proposal run
// by it: any change of any field (an edited garment, a new journal entry of the day, a wish, manual
// weather, a style, a pin, a bumped request counter) is a new snapshot and so a new run.

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/style_wish.hpp"
#include "model/garment.hpp"
#include "model/library.hpp"

namespace brindlery::today {

struct Conditions {
    model::Date date{};                     // the shown day, start of day
    std::optional<model::Forecast> forecast;  // manual conditions of the day, else the service's
    model::Occasion occasion = model::Occasion::office;
    std::vector<model::Garment> available;  // every garment, unavailable ones included
    std::vector<std::string> recent;
    std::set<std::string> pins;
    std::optional<std::string> savedID;     // the outfit saved for the day
    std::vector<std::string> savedPieces;
    engine::StyleWish wish;
    int generation = 0;

    bool operator==(const Conditions&) const = default;
};

// Combines the fields in their order; the pins do not depend on their order.
std::size_t hashValue(const Conditions& conditions);

}  // namespace brindlery::today

template <>
struct std::hash<brindlery::today::Conditions> {
    std::size_t operator()(const brindlery::today::Conditions& c) const { return brindlery::today::hashValue(c); }
};
