#pragma once
// An outfit under construction: the scored pieces chosen so far, grown one piece at a time, with
// the pairing terms charged as each piece meets the ones already there.
//
// A plain value; `adding` returns a new combination. The pieces refer to the request's `Choice`
// lists, which outlive every combination built from them.

#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/climate.hpp"

namespace brindlery::engine {

struct Combination {
    std::vector<const Choice*> pieces;     // in the order they were added
    std::vector<std::string_view> baseIDs;  // identifiers of the top, bottom and one-piece, in order
    std::vector<model::Category> missing;  // categories that could not be filled, in order met
    double cost = 0;
    double stylingBonus = 0;

    // Appends the piece: its own cost (a one-piece counts twice), a third colour family, wished
    // keys brought for the first time, top and bottom contrast, patterns and cuts, shoes echoing a
    // colour, a slim layer over an oversized piece.
    Combination adding(const Choice& choice) const;
    // The cost `adding(choice)` would have, without building it.
    double costAdding(const Choice& choice) const;

    // The order while building: each missing category weighs far more than any cost.
    double buildScore() const { return cost - stylingBonus + 1000.0 * static_cast<double>(missing.size()); }

    // The order while picking proposals: the build score, plus 14 for a base already proposed and
    // each piece's category weight per proposal already holding it.
    double rank(const std::unordered_map<std::string_view, int>& usage,
                const std::set<std::vector<std::string_view>>& usedBases) const;

    bool holds(model::Category category) const;
};

}  // namespace brindlery::engine
