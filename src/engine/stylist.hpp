#pragma once
// The daily proposal: complete outfits for one day, ranked best first, each explained in French.
//
// Pure functions of their arguments with no shared mutable state: the planning service calls them
// for seven days at once in the background while the Today screen asks for one day.

#include <set>
#include <string>
#include <vector>

#include "engine/accords.hpp"
#include "engine/explanation.hpp"
#include "engine/style_wish.hpp"
#include "model/garment.hpp"
#include "model/library.hpp"

namespace brindlery::engine {

struct Stylist {
    Stylist() = delete;

    // Up to `limit` looks for the day, best first, each with its reasons (cautions first) and a
    // score from 0 to 100. Never fails: bad or impossible input (no wearable piece, a pin that is
    // unavailable or contradicts another, a limit below 1, a forecast that is not a number) gives
    // no look.
    static std::vector<model::Look> looks(const std::vector<model::Garment>& wardrobe,
                                          const model::Forecast& forecast, model::Occasion occasion,
                                          model::Date date, const std::vector<std::string>& recentIDs,
                                          const std::set<std::string>& pinnedIDs, int limit,
                                          const Accords& styling, const StyleWish& wish);

    // Why the look suits the day, in French. Reads only the look's pieces and missing categories.
    static StyleExplanation explain(const model::Look& look, const model::Forecast& forecast,
                                    model::Occasion occasion, model::Date date,
                                    const std::vector<std::string>& recentIDs,
                                    const std::set<std::string>& pinnedIDs, const StyleWish& wish);

    // The running day count that phases the day-to-day rotations (see stylist.cpp).
    static long dayNumber(model::Date date);
};

}  // namespace brindlery::engine
