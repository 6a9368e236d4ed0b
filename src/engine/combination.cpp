/*
 * Builds outfits by value and prices them: `adding` copies the current outfit and takes the new
 * total from `costAdding`, which can also be asked alone to compare candidates cheaply. The
 * pairing terms look from the arriving piece at those already present, so the order of adding
 * matters: the top and bottom terms need the top in place when the bottom arrives. `rank` works on
 * a built outfit and adds penalties for what earlier proposals already used.
 */
#include "engine/combination.hpp"

#include <algorithm>
#include <array>

namespace brindlery::engine {

using model::Category;
using model::GarmentCut;

namespace {

// An unread colour is treated like a neutral one: it opens no colour family and costs nothing.
bool colourful(Tone tone) { return tone != Tone::neutral && tone != Tone::unknown; }

GarmentCut cutOf(const Choice& choice) { return choice.cut; }

bool isBase(Category c) { return c == Category::top || c == Category::bottom || c == Category::onePiece; }

// A one-piece weighs 10, as much as a top and a bottom together, so reusing either kind of base
// costs the same.
double rankWeight(Category c) {
    switch (c) {
        case Category::top:
        case Category::bottom: return 5;
        case Category::onePiece: return 10;
        default: return 1;
    }
}

}  // namespace

bool Combination::holds(Category category) const {
    return std::any_of(pieces.begin(), pieces.end(),
                       [&](const Choice* p) { return p->garment().category == category; });
}

Combination Combination::adding(const Choice& choice) const {
    Combination next;
    next.pieces.reserve(pieces.size() + 1);
    next.pieces = pieces;
    next.baseIDs = baseIDs;
    // The identifier is a view into the garment, which must therefore outlive this combination.
    if (isBase(choice.garment().category)) next.baseIDs.push_back(choice.garment().id);
    next.missing = missing;
    next.cost = costAdding(choice);
    next.stylingBonus = stylingBonus;
    next.pieces.push_back(&choice);
    return next;
}

double Combination::costAdding(const Choice& choice) const {
    double total = cost;
    const Category c = choice.garment().category;

    // Doubling keeps a one-piece comparable with two pieces: a cost of 1.5 adds 3, and -1 adds -2.
    total += c == Category::onePiece ? 2 * choice.cost : choice.cost;

    if (colourful(choice.tone)) {
        // Indexed by the enum's value, so the tones must stay numbered from 0 without gaps.
        std::array<bool, toneCases.size()> seen{};
        std::size_t families = 0;
        for (const Choice* p : pieces) {
            if (colourful(p->tone) && !seen[static_cast<std::size_t>(p->tone)]) {
                seen[static_cast<std::size_t>(p->tone)] = true;
                ++families;
            }
        }
        // The first family and a repeated one are free. With no mixed tone, a second family adds
        // 2.5 and a third 8, 10.5 in total.
        if (families > 0 && !seen[static_cast<std::size_t>(choice.tone)]) {
            const bool busy = families >= 2 || seen[static_cast<std::size_t>(Tone::mixed)] || choice.tone == Tone::mixed;
            total += busy ? 8 : 2.5;
        }
    }

    for (const std::string& key : choice.wishes) {
        const bool brought = std::any_of(pieces.begin(), pieces.end(), [&](const Choice* p) {
            return std::find(p->wishes.begin(), p->wishes.end(), key) != p->wishes.end();
        });
        // A key already brought by another piece earns nothing more.
        if (!brought) total -= 3;
    }

    if (c == Category::bottom) {
        const auto top = std::find_if(pieces.begin(), pieces.end(),
                                      [](const Choice* p) { return p->garment().category == Category::top; });
        if (top != pieces.end()) {
            const StyleCue& a = (*top)->cue;
            const StyleCue& b = choice.cue;
            using Shade = StyleCue::Shade;
            if ((a.shade == Shade::light && b.shade == Shade::dark) ||
                (a.shade == Shade::dark && b.shade == Shade::light)) {
                total -= 0.75;
            }
            if (a.pattern && b.pattern) total += 3.5;
            // Contrast and complementary cuts together give -1.5, but two patterns still leave a
            // net +2.
            if (StyleCue::complementary(cutOf(**top), cutOf(choice))) total -= 0.75;
        }
    }

    // Requiring a colour here keeps two unread ones from comparing equal as empty optionals.
    if (c == Category::shoes && choice.cue.color) {
        const bool echoed = std::any_of(pieces.begin(), pieces.end(),
                                        [&](const Choice* p) { return p->cue.color == choice.cue.color; });
        if (echoed) total -= 0.15;
    }

    if ((c == Category::outerwear || c == Category::knit) && cutOf(choice) == GarmentCut::slim) {
        const bool wideUnder = std::any_of(pieces.begin(), pieces.end(), [](const Choice* p) {
            const Category pc = p->garment().category;
            return (pc == Category::top || pc == Category::knit) && cutOf(*p) == GarmentCut::oversized;
        });
        if (wideUnder) total += 5;
    }

    return total;
}

double Combination::rank(const std::unordered_map<std::string_view, int>& usage,
                         const std::set<std::vector<std::string_view>>& usedBases) const {
    double value = buildScore();
    if (usedBases.count(baseIDs) != 0) value += 14;
    for (const Choice* p : pieces) {
        const auto found = usage.find(p->garment().id);
        // A top held by two proposals adds 10, shoes held by two add 2.
        if (found != usage.end()) value += rankWeight(p->garment().category) * found->second;
    }
    return value;
}

}  // namespace brindlery::engine
