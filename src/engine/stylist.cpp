/*
 * Turns a wardrobe, a forecast, an occasion, recent wear, pins and a typed wish into ranked outfit
 * proposals for one day. Garments are first filtered to candidates, then each is scored as a
 * `Choice` in the list of its category, where a lower cost is better. A beam search fills the
 * slots from those lists one at a time, base first, then layers, then accessories, and a final
 * loop picks from the surviving combinations while penalising repetition. Costs change only while
 * the lists are built, so lists, layers and accessory groups must be settled before the search
 * starts. Ties and near-ties rotate with the day number, so the same inputs on the same day give
 * the same proposals.
 */
#include "engine/stylist.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/climate.hpp"
#include "engine/combination.hpp"
#include "engine/comment_signal.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

using model::Category;
using model::Garment;
using model::Look;
using model::Occasion;

// The day number is the ordinal of the local day in the Christian era of the Gregorian calendar
// (Julian before October 1582, as the system calendar counts): 1 January of year 1 is day 1. It is
// the Julian day number of the date's local day in the device's zone minus 1,721,423, so it moves by
// exactly one at each local midnight and stays the same all day. A date that is not a number gives 0.
long Stylist::dayNumber(model::Date date) {
    // For example, 1 January 2000 has Julian day number 2,451,545 and gives 730,122.
    if (!std::isfinite(date.seconds)) return 0;
    return static_cast<long>(platform::dates::julianDay(date, platform::dates::deviceTimeZone())) - 1721423L;
}

namespace {

// Sizes every array indexed through `indexOf`. The values of `Category` must stay within 0 to 6; a
// larger one would index past the end, so this grows with the enum.
constexpr std::size_t categoryCount = 7;

std::size_t indexOf(Category c) { return static_cast<std::size_t>(c); }

// Rotations must never index with a negative remainder, whatever the era of the date.
long positiveModulo(long value, long count) {
    // In C++ the remainder takes the sign of the dividend: -1 % 3 is -1, which becomes 2 here.
    // `count` must be positive.
    const long r = value % count;
    return r < 0 ? r + count : r;
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The folded, case- and accent-insensitive test of the two winter hat words.
bool isBeanie(const Garment& g) {
    // This is a substring search on the folded name, so plurals and longer words that contain
    // either word match too.
    const std::string folded = platform::text::folded(g.name, platform::text::frenchSwitzerland);
    return folded.find("bonnet") != std::string::npos || folded.find("beanie") != std::string::npos;
}

// The places an accessory can take, with at most one piece in each. The values also index the
// three-element array of pinned accessories.
enum class AccessorySlot { watch, socks, other };

// The watch test comes first, so a garment that passes both tests counts as a watch.
AccessorySlot slotOf(const Garment& g) {
    if (isWatch(g)) return AccessorySlot::watch;
    if (g.isSocks()) return AccessorySlot::socks;
    return AccessorySlot::other;
}

// One matched key gives 6.5; two would give 13 and are held at 10. Callers subtract the result,
// since a lower cost ranks higher.
double wishBonus(const Choice& choice) {
    return std::min(StyleWish::keyBonus * static_cast<double>(choice.wishes.size()), StyleWish::maximumBonus);
}

// A garment with no preferred seasons, or an empty list of them, is allowed all year.
// `prefersSeason` is the stricter test: the season must be named.
bool allowsSeason(const Garment& g, model::Season season) {
    return !g.preferredSeasons || g.preferredSeasons->empty() ||
           std::find(g.preferredSeasons->begin(), g.preferredSeasons->end(), season) != g.preferredSeasons->end();
}

bool prefersSeason(const Garment& g, model::Season season) {
    return g.preferredSeasons &&
           std::find(g.preferredSeasons->begin(), g.preferredSeasons->end(), season) != g.preferredSeasons->end();
}

// The sort must be stable: pieces of equal cost keep their identifier order, and the daily
// rotation of ties counts positions within that order.
void sortByCost(std::vector<Choice*>& list) {
    std::stable_sort(list.begin(), list.end(), [](Choice* a, Choice* b) { return a->cost < b->cost; });
}

// One step of the beam search: the category to fill and the pieces offered for it. The list is
// borrowed and must outlive the search.
struct Slot {
    Category category;
    const std::vector<Choice*>* list;
};

}  // namespace

// Returns at most `limit` proposals in the order they were picked, and fewer when the pool of
// combinations runs out. The result is empty for a limit below 1, a low, high or wind that is not
// finite, or no candidate left. It is also empty when a pin cannot be honoured: its garment is not
// a candidate, two pins want the same place, or a one-piece is pinned together with a top or a
// bottom.
std::vector<Look> Stylist::looks(const std::vector<Garment>& wardrobe, const model::Forecast& forecast,
                                 Occasion occasion, model::Date date, const std::vector<std::string>& recentIDs,
                                 const std::set<std::string>& pinnedIDs, int limit, const Accords& styling,
                                 const StyleWish& wish) {
    if (limit < 1 || !std::isfinite(forecast.low) || !std::isfinite(forecast.high) || !std::isfinite(forecast.wind)) {
        return {};
    }
    const model::Season season = model::seasonForDate(date);
    const auto isPinned = [&](const Garment& g) { return pinnedIDs.count(g.id) != 0; };

    // Candidates: wearable today, first of each identifier. Pinned pieces are kept against the
    // season and their comment, but not against the wish's exclusions.
    std::vector<const Garment*> candidates;
    // Runs parallel to `candidates`: the signal at an index belongs to the garment at that index,
    // so both are always appended together.
    std::vector<CommentSignal> signals;
    std::unordered_set<std::string_view> taken;
    candidates.reserve(wardrobe.size());
    signals.reserve(wardrobe.size());
    for (const Garment& g : wardrobe) {
        if (!g.available || g.id.empty() || taken.count(g.id) != 0) continue;
        if (std::any_of(wish.avoid.begin(), wish.avoid.end(),
                        [&](const std::string& key) { return StyleWish::matches(key, g); })) {
            continue;
        }
        const CommentSignal signal = commentSignalOf(g, occasion);
        if (!isPinned(g)) {
            if (g.excludedSeasons && std::find(g.excludedSeasons->begin(), g.excludedSeasons->end(), season) !=
                                         g.excludedSeasons->end()) {
                continue;
            }
            if (signal == CommentSignal::warning) continue;
        }
        // The identifier is marked only after the garment has passed every test, so a rejected
        // copy does not block a later one with the same identifier.
        taken.insert(g.id);
        candidates.push_back(&g);
        signals.push_back(signal);
    }
    if (candidates.empty()) return {};
    // Every pin must have survived the filter. Otherwise nothing is proposed, rather than an
    // outfit that silently lacks a pinned piece.
    for (const std::string& id : pinnedIDs) {
        if (taken.count(id) == 0) return {};
    }

    // Pins: one piece per place at most.
    std::vector<const Garment*> pinned;
    for (const Garment* g : candidates) {
        if (isPinned(*g)) pinned.push_back(g);
    }
    std::sort(pinned.begin(), pinned.end(), [](const Garment* a, const Garment* b) { return a->id < b->id; });
    // Accessories never enter this array, so `pinnedIn(Category::accessory)` is always false and
    // pinned accessories need their own checks further down.
    std::array<const Garment*, categoryCount> pinnedBase{};
    std::array<const Garment*, 3> pinnedAccessory{};
    for (const Garment* g : pinned) {
        if (g->category == Category::accessory) {
            const Garment*& slot = pinnedAccessory[static_cast<std::size_t>(slotOf(*g))];
            if (slot) return {};
            slot = g;
        } else {
            const Garment*& slot = pinnedBase[indexOf(g->category)];
            if (slot) return {};
            slot = g;
        }
    }
    const auto pinnedIn = [&](Category c) { return pinnedBase[indexOf(c)] != nullptr; };
    if (pinnedIn(Category::onePiece) && (pinnedIn(Category::top) || pinnedIn(Category::bottom))) return {};
    const Garment* pinnedSocks = pinnedAccessory[static_cast<std::size_t>(AccessorySlot::socks)];
    const Garment* pinnedOther = pinnedAccessory[static_cast<std::size_t>(AccessorySlot::other)];

    // Day figures.
    const Climate climate(forecast, season);
    const int target = formalityTarget(occasion);
    // An identifier listed several times counts once per occurrence. The keys are views into
    // `recentIDs`, which outlives the map.
    std::unordered_map<std::string_view, int> wearCounts;
    for (const std::string& id : recentIDs) ++wearCounts[id];
    const auto wearCount = [&](const Garment& g) {
        const auto found = wearCounts.find(g.id);
        return found == wearCounts.end() ? 0 : found->second;
    };
    std::unordered_map<std::string_view, std::size_t> candidateIndex;
    candidateIndex.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) candidateIndex.emplace(candidates[i]->id, i);
    // The first identifier found for a category wins, so the order of `recentIDs` matters.
    // Identifiers that are not candidates today are skipped, and the mark passes to the next one
    // in that category.
    std::array<const Garment*, categoryCount> latest{};
    for (const std::string& id : recentIDs) {
        const auto found = candidateIndex.find(id);
        if (found == candidateIndex.end()) continue;
        const Garment* g = candidates[found->second];
        if (!latest[indexOf(g->category)]) latest[indexOf(g->category)] = g;
    }
    const long day = dayNumber(date);
    // Only the search effort is capped at 20; the picking loop still runs to `limit`. A limit of 3
    // gives a beam of 32 and 12 pieces per category, 10 gives 60 and 20, and 20 or more gives 120
    // and 40.
    const long listSize = std::min(limit, 20);
    const std::size_t beamWidth = static_cast<std::size_t>(std::max(6 * listSize, 32L));
    const std::size_t perCategory = static_cast<std::size_t>(6 * listSize > 35 ? 2 * listSize : 12);

    // Holds indexes rather than pointers, so that both the garment and its signal can be looked
    // up.
    std::array<std::vector<std::size_t>, categoryCount> grouped;
    for (std::size_t i = 0; i < candidates.size(); ++i) grouped[indexOf(candidates[i]->category)].push_back(i);

    const auto& outerwearCandidates = grouped[indexOf(Category::outerwear)];
    const Garment* pinnedOuterwear = pinnedBase[indexOf(Category::outerwear)];
    // When an outerwear piece is pinned, only that piece can count, because no other coat will be
    // worn.
    const bool lightRaincoat = std::any_of(outerwearCandidates.begin(), outerwearCandidates.end(), [&](std::size_t i) {
        const Garment* g = candidates[i];
        return g->waterproof && g->warmth <= 1 && (!pinnedOuterwear || g == pinnedOuterwear);
    });
    // At a feel of 10 in the wet, a light raincoat calls for a knit beneath it; without such a
    // raincoat the same day does not. At 5 or below, layering applies whatever the coats.
    const bool layeringDay = climate.feel <= 5 || (climate.wet && climate.feel < 13 && lightRaincoat);
    // Unlike `layeringDay`, this also needs a knit among the candidates. It feeds the scoring of
    // pieces, while `layeringDay` opens the knit slot even when there is none to put in it.
    const bool layered = layeringDay && !grouped[indexOf(Category::knit)].empty();
    const bool wantsSocks = contains(wish.prefer, "chaussettes");
    const bool wantsCap = contains(wish.prefer, "casquette");
    const bool wantsBeanie = contains(wish.prefer, "bonnet");
    const bool dressyDay = occasion == Occasion::office || occasion == Occasion::smart;

    // Every scored piece lives here for the whole request; lists and combinations point into it.
    std::deque<Choice> choices;
    std::array<std::vector<Choice*>, categoryCount> lists;
    std::vector<Choice*> spareCaps;

    for (Category category : model::categoryCases) {
        std::vector<std::size_t> members;
        // A pinned piece is the only member of its category, so the search has no alternative to
        // offer in its place.
        if (pinnedIn(category)) {
            members.push_back(candidateIndex.at(pinnedBase[indexOf(category)]->id));
        } else {
            members = grouped[indexOf(category)];
        }
        // Sorting by identifier makes the order of equal costs, and so the rotation, independent
        // of the order of the wardrobe.
        std::sort(members.begin(), members.end(),
                  [&](std::size_t a, std::size_t b) { return candidates[a]->id < candidates[b]->id; });
        std::vector<Choice*>& list = lists[indexOf(category)];
        for (std::size_t index : members) {
            const Garment& g = *candidates[index];
            // Appending to a deque leaves references to earlier elements valid, which the pointers
            // kept in the lists rely on; a vector could move its elements as it grows.
            Choice& choice = choices.emplace_back(g, climate, target, wearCount(g),
                                                  latest[indexOf(category)] == &g, wish, occasion, layered,
                                                  signals[index]);
            if (category == Category::accessory) {
                const AccessorySlot slot = slotOf(g);
                // Socks are proposed only when pinned or when the wish asks for them by their
                // palette key.
                if (slot == AccessorySlot::socks && !pinnedSocks && !wantsSocks) continue;
                const Garment* slotPin = pinnedAccessory[static_cast<std::size_t>(slot)];
                // A pin closes its accessory place to everything else, and the pinned piece skips
                // the weather and cost tests below.
                if (slotPin) {
                    if (slotPin != &g) continue;
                } else if (slot == AccessorySlot::other) {
                    if (g.isBaseballCap()) {
                        // Even a wished cap needs a feel of at least 12 and a day without wet,
                        // snow or wind.
                        if (climate.feel < 12 || climate.wet || climate.snow || climate.windy) continue;
                        if (!wantsCap) {
                            if (dressyDay || wantsBeanie || choice.cost > 12) continue;
                            // An unwished cap only tops every second proposal.
                            choice.cost += 4 * std::min(wearCount(g), 3) - wishBonus(choice);
                            // Spare caps stay out of the accessory list, so the search never sees
                            // them; the picking loop may add one to a finished outfit. Their wish
                            // bonus is taken off just above because they skip the common
                            // subtraction below. A cap at cost 5, worn twice and matching one
                            // wished key, ends at 5 + 8 - 6.5 = 6.5.
                            spareCaps.push_back(&choice);
                            continue;
                        }
                    } else if (isBeanie(g) && climate.feel < 12 && wantsBeanie) {
                        // A wished beanie in cool weather escapes the cut at 12 and is brought
                        // down to -10 at most, before its wish bonus comes off as well. A cost of
                        // 15 becomes -10, while one of -12 stays.
                        choice.cost = std::min(choice.cost, -10.0);
                    } else if (choice.cost > 12) {
                        continue;
                    }
                }
            }
            if (occasion == Occasion::sport && choice.tailored && !isPinned(g)) continue;
            choice.cost -= wishBonus(choice);
            list.push_back(&choice);
        }

        if (category == Category::outerwear) {
            // On a cold day only coats of warmth 3 or more stay, but if there are none the list is
            // left as it is instead of being emptied.
            if (climate.feel <= 2 || climate.high <= 8) {
                const auto warm = [](Choice* c) { return c->garment().warmth >= 3; };
                if (std::any_of(list.begin(), list.end(), warm)) {
                    std::erase_if(list, [&](Choice* c) { return !warm(c); });
                }
            }
            // This runs on what the warmth filter left, so on a cold wet day a light raincoat does
            // not displace a warm coat. The filter needs one waterproof piece allowed in this
            // season to start, but then keeps all waterproof ones.
            if (climate.wet && std::any_of(list.begin(), list.end(), [&](Choice* c) {
                    return c->garment().waterproof && allowsSeason(c->garment(), season);
                })) {
                std::erase_if(list, [](Choice* c) { return !c->garment().waterproof; });
            }
        }

        sortByCost(list);

        if (category == Category::top && pinnedIDs.empty() && wish.prefer.empty() && wish.avoid.empty() &&
            !wish.occasion && !list.empty()) {
            // Near-equal best tops take turns at the front, one per day.
            Choice* best = list.front();
            std::vector<Choice*> near;
            for (Choice* c : list) {
                // The group always includes the best top itself. The others must be within 2 of
                // its cost and equal in wear count, warmth, formality and knit kind, so that
                // taking turns changes little but the garment.
                if (c->cost - best->cost <= 2 && wearCount(c->garment()) == wearCount(best->garment()) &&
                    c->garment().warmth == best->garment().warmth &&
                    c->garment().formality == best->garment().formality &&
                    c->standaloneKnit == best->standaloneKnit) {
                    near.push_back(c);
                }
            }
            if (near.size() >= 2) {
                const long pick = positiveModulo(day, static_cast<long>(near.size()));
                // The bonus of 2.5 exceeds the window of 2, so the day's pick always reaches the
                // front: a top 2 dearer than the best ends 0.5 below it.
                near[static_cast<std::size_t>(pick)]->cost -= 2.5;
                sortByCost(list);
            }
        }

        // Exact ties rotate: the run's order turns by one each day (every two days for shoes).
        const long seed = (category == Category::shoes ? day / 2 : day) + static_cast<long>(indexOf(category));
        std::vector<std::pair<Choice*, double>> shifts;
        for (std::size_t start = 0; start < list.size();) {
            std::size_t end = start + 1;
            while (end < list.size() && list[end]->cost == list[start]->cost) ++end;
            const long length = static_cast<long>(end - start);
            if (length > 1) {
                const long r = positiveModulo(seed, length);
                for (long k = 0; k < length; ++k) {
                    // The shifts spread a run over less than 2 cost points, starting with the
                    // piece whose turn it is. With three tied pieces and r = 1 they are 1.33, 0
                    // and 0.67, so the second piece leads, then the third, then the first. A
                    // shifted piece may also fall behind a slightly dearer one from outside the
                    // run.
                    const double shift = 2.0 * static_cast<double>((k - r + length) % length) / static_cast<double>(length);
                    shifts.emplace_back(list[start + static_cast<std::size_t>(k)], shift);
                }
            }
            start = end;
        }
        for (auto& [choice, shift] : shifts) choice->cost += shift;
        if (!shifts.empty()) sortByCost(list);

        // The cut comes after the rotation, so tied pieces beyond it get their turn on other days.
        // Accessories are exempt because their list still mixes watches, socks and the rest, and a
        // cut could drop a whole kind.
        if (category != Category::accessory && list.size() > perCategory) list.resize(perCategory);
    }

    // These are references into `lists`, so every change made to them below reaches the slots of
    // the search.
    auto& tops = lists[indexOf(Category::top)];
    auto& knits = lists[indexOf(Category::knit)];
    auto& outerwear = lists[indexOf(Category::outerwear)];
    const auto has = [&](Category c) { return !lists[indexOf(c)].empty(); };

    // Skeleton: the bases.
    std::vector<std::vector<Category>> bases;
    // A base is either a one-piece or a top with a bottom, and a pin on one side rules out the
    // other.
    if (!pinnedIn(Category::top) && !pinnedIn(Category::bottom) && has(Category::onePiece)) {
        bases.push_back({Category::onePiece});
    }
    // The two-piece base is kept even when both lists are empty if there is no one-piece either.
    // The search then has something to run on and reports top and bottom as missing.
    if (!pinnedIn(Category::onePiece) && (bases.empty() || has(Category::top) || has(Category::bottom))) {
        bases.push_back({Category::top, Category::bottom});
    }

    // A light jacket of the season on a mild day.
    const auto seasonalJacket = [&](Choice* c) {
        return c->garment().warmth <= 1 && prefersSeason(c->garment(), season);
    };
    bool lightJacket = false;
    if (climate.feel < 18 && climate.high < 26 && std::any_of(outerwear.begin(), outerwear.end(), seasonalJacket)) {
        lightJacket = true;
        // Other coats give way to the seasonal jackets only when it is neither cold nor wet and no
        // coat is pinned; otherwise warmer or waterproof ones remain on offer.
        if (!climate.cold && !climate.wet && !pinnedOuterwear) {
            std::erase_if(outerwear, [&](Choice* c) { return !seasonalJacket(c); });
        }
    }
    // A cold day opens the slot even without a coat to fill it, so the coat is reported as
    // missing. On a wet day with a high of 24, a waterproof piece of warmth 1 opens it but one of
    // warmth 2 does not; with a high of 22 both do.
    const bool outerwearIncluded =
        pinnedOuterwear || lightJacket || climate.cold ||
        (climate.wet && std::any_of(outerwear.begin(), outerwear.end(), [&](Choice* c) {
             return c->garment().waterproof && (c->garment().warmth <= 1 || climate.high < 23);
         }));

    // A knit the wish names.
    bool wishedKnit = false;
    if (climate.feel < 15 && climate.high < 26 && !pinnedIn(Category::knit)) {
        // These must be spelled exactly like the palette keys stored in the wish, accents
        // included; a key that differs would simply never be found.
        static constexpr std::array<std::string_view, 5> knitKeys{"pull", "cardigan", "maille", "mérinos", "demi-zip"};
        std::vector<Choice*> wished;
        for (Choice* c : knits) {
            const bool named = std::any_of(wish.prefer.begin(), wish.prefer.end(), [&](const std::string& key) {
                return std::find(knitKeys.begin(), knitKeys.end(), key) != knitKeys.end() &&
                       StyleWish::matches(key, c->garment());
            });
            if (named) wished.push_back(c);
        }
        if (!wished.empty()) {
            wishedKnit = true;
            knits = std::move(wished);
            // The search puts no knit over a top that is itself a standalone knit, so such tops
            // are removed to make room for the wished one. They stay if there is no other top.
            std::vector<Choice*> plainTops;
            for (Choice* c : tops) {
                if (!c->standaloneKnit) plainTops.push_back(c);
            }
            if (!plainTops.empty()) tops = std::move(plainTops);
        }
    }

    std::vector<Category> layers;
    // The order of the slots matters: the base comes first, because the knit slot has to know
    // which top was chosen. In this branch the knit is called for even when none exists, and is
    // then reported as missing.
    if (wishedKnit || layeringDay || pinnedIn(Category::knit)) {
        layers.push_back(Category::knit);
    } else if (climate.feel < 15) {
        // Below 15 a knit replaces the coat when no coat will be worn. It is added only if one is
        // available, so here its absence is not reported.
        if (!(outerwearIncluded && has(Category::outerwear)) && has(Category::knit)) layers.push_back(Category::knit);
    }
    if (outerwearIncluded) layers.push_back(Category::outerwear);
    layers.push_back(Category::shoes);

    // Accessory groups: a watch, one other accessory, socks.
    std::vector<Choice*> watches;
    std::vector<Choice*> others;
    std::vector<Choice*> socks;
    for (Choice* c : lists[indexOf(Category::accessory)]) {
        switch (slotOf(c->garment())) {
            case AccessorySlot::watch: watches.push_back(c); break;
            case AccessorySlot::socks: socks.push_back(c); break;
            case AccessorySlot::other: others.push_back(c); break;
        }
    }
    // A wished cap or beanie takes the single remaining accessory place from scarves, bags and the
    // like, but only if one got through the earlier filters.
    if (!pinnedOther && (wantsCap || wantsBeanie)) {
        std::vector<Choice*> wished;
        for (Choice* c : others) {
            if ((wantsCap && c->garment().isBaseballCap()) || (wantsBeanie && isBeanie(c->garment()))) {
                wished.push_back(c);
            }
        }
        if (!wished.empty()) others = std::move(wished);
    }
    // An empty group gets no slot, so having no watch, for instance, does not count as a missing
    // category.
    std::vector<const std::vector<Choice*>*> accessoryGroups;
    for (const auto* group : {&watches, &others, &socks}) {
        if (!group->empty()) accessoryGroups.push_back(group);
    }

    std::optional<Accords::Influence> influence;
    if (!styling.looks.empty()) {
        std::vector<Garment> items;
        items.reserve(candidates.size());
        for (const Garment* g : candidates) items.push_back(*g);
        influence.emplace(styling, items, occasion);
        // Without influence groups the search skips the styling bonus altogether and keeps the one
        // each combination already carries.
        if (influence->groups.empty()) influence.reset();
    }

    // Beam search, base by base.
    std::vector<Combination> pool;
    for (const std::vector<Category>& base : bases) {
        std::vector<Slot> slots;
        for (Category c : base) slots.push_back({c, &lists[indexOf(c)]});
        for (Category c : layers) slots.push_back({c, &lists[indexOf(c)]});
        for (const auto* group : accessoryGroups) slots.push_back({Category::accessory, group});

        // The search starts from a single empty combination, which each slot extends.
        std::vector<Combination> beam(1);
        for (const Slot& slot : slots) {
            const Category c = slot.category;
            // A pinned accessory must be worn as surely as a pinned base piece.
            const bool mandatory = pinnedIn(c) ||
                                   (c == Category::accessory && slot.list->size() == 1 &&
                                    isPinned(slot.list->front()->garment()));
            // Every grown combination is first scored without being built: the accessory lists are
            // not cut, so a slot may offer tens of thousands of them for a beam of a few dozen.
            struct Candidate {
                double score;
                std::size_t parent;
                const Choice* choice;  // none: the parent carried on as it is
                bool missing;          // carried with this slot's category missing
                double bonus;
                std::size_t base;      // which distinct base list it ends up with
            };
            std::vector<Candidate> next;
            next.reserve(beam.size() * (slot.list->size() + 1));
            const bool baseSlot = c == Category::top || c == Category::bottom || c == Category::onePiece;
            // Parents with equal base lists share a group; a base slot makes one base per group and piece.
            std::vector<std::size_t> parentGroup(beam.size());
            {
                // The argument `groups.size()` is evaluated before the insertion, so new base
                // lists are numbered 0, 1, 2 and so on, while a known one returns its earlier
                // number.
                std::map<std::vector<std::string_view>, std::size_t> groups;
                for (std::size_t i = 0; i < beam.size(); ++i) {
                    parentGroup[i] = groups.emplace(beam[i].baseIDs, groups.size()).first->second;
                }
            }
            // In a base slot each pair of parent group and added piece is a new base: two groups
            // and three bottoms give six. In other slots the added piece is ignored, so the bases
            // stay those of the parents.
            std::map<std::pair<std::size_t, const Choice*>, std::size_t> baseKeys;
            const auto baseOf = [&](std::size_t parent, const Choice* added) {
                const std::pair<std::size_t, const Choice*> key{parentGroup[parent], baseSlot ? added : nullptr};
                return baseKeys.emplace(key, baseKeys.size()).first->second;
            };
            for (std::size_t index = 0; index < beam.size(); ++index) {
                const Combination& combination = beam[index];
                if (c == Category::knit && std::any_of(combination.pieces.begin(), combination.pieces.end(),
                                                       [](const Choice* p) {
                                                           return p->garment().category == Category::top &&
                                                                  p->standaloneKnit;
                                                       })) {
                    // A top that is already a standalone knit goes on unchanged and without
                    // penalty. If a knit is pinned, this parent cannot wear it and is dropped.
                    if (!pinnedIn(Category::knit)) {
                        next.push_back({combination.buildScore(), index, nullptr, false, combination.stylingBonus,
                                        baseOf(index, nullptr)});
                    }
                    continue;
                }
                const bool athletic = std::any_of(combination.pieces.begin(), combination.pieces.end(),
                                                  [](const Choice* p) { return p->athletic; });
                const bool tailored = std::any_of(combination.pieces.begin(), combination.pieces.end(),
                                                  [](const Choice* p) { return p->tailored; });
                bool added = false;
                for (const Choice* choice : *slot.list) {
                    // Tailored and athletic pieces are never combined in one outfit, whichever of
                    // the two came first.
                    if ((choice->tailored && athletic) || (choice->athletic && tailored)) continue;
                    double bonus = combination.stylingBonus;
                    if (influence && c != Category::accessory) {
                        std::vector<std::string> ids;
                        ids.reserve(combination.pieces.size() + 1);
                        for (const Choice* p : combination.pieces) ids.push_back(p->garment().id);
                        ids.push_back(choice->garment().id);
                        // The bonus is computed for the whole list of identifiers, so it replaces
                        // the parent's bonus instead of adding to it.
                        bonus = influence->bonus(ids);
                    }
                    const double score = combination.costAdding(*choice) - bonus +
                                         1000.0 * static_cast<double>(combination.missing.size());
                    next.push_back({score, index, choice, false, bonus, baseOf(index, choice)});
                    added = true;
                }
                // Reached when the slot is empty or every piece clashes with the parent. With a
                // mandatory piece the parent is dropped; otherwise it goes on with the category
                // noted as missing.
                if (!added && !mandatory) {
                    // Each missing category costs 1000, so a gap outweighs ordinary differences in
                    // cost. The 1 added here counts the gap being made now, which the parent does
                    // not list yet.
                    const double score = combination.cost - combination.stylingBonus +
                                         1000.0 * static_cast<double>(combination.missing.size() + 1);
                    next.push_back({score, index, nullptr, true, combination.stylingBonus,
                                    baseOf(index, nullptr)});
                }
            }
            // The order of a stable sort by build score: equal scores keep the order they were made in.
            const auto before = [&](std::size_t a, std::size_t b) {
                return next[a].score < next[b].score || (next[a].score == next[b].score && a < b);
            };
            // Keep the best of each base first, so that the proposals can differ in more than a layer;
            // the best of the others fill the remaining places.
            std::vector<std::size_t> firsts(baseKeys.size(), next.size());
            for (std::size_t i = 0; i < next.size(); ++i) {
                std::size_t& best = firsts[next[i].base];
                // The value `next.size()` stands for a base that has no candidate yet.
                if (best == next.size() || before(i, best)) best = i;
            }
            std::erase(firsts, next.size());
            std::sort(firsts.begin(), firsts.end(), before);
            // Cutting to the beam width here also keeps the unsigned subtraction for `fill` from
            // wrapping around. With a beam of 32 and 20 bases, 20 places go to the best of each
            // base and 12 to the best of the rest.
            if (firsts.size() > beamWidth) firsts.resize(beamWidth);
            std::vector<bool> taken(next.size(), false);
            for (std::size_t i : firsts) taken[i] = true;
            std::vector<std::size_t> rest;
            rest.reserve(next.size() - firsts.size());
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (!taken[i]) rest.push_back(i);
            }
            const std::size_t fill = std::min(beamWidth - firsts.size(), rest.size());
            // A partial sort is not stable, but `before` settles equal scores by index, so the
            // result is still repeatable.
            std::partial_sort(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(fill), rest.end(), before);
            rest.resize(fill);

            std::vector<Combination> kept;
            kept.reserve(firsts.size() + rest.size());
            for (const std::vector<std::size_t>* part : {&firsts, &rest}) {
                for (std::size_t i : *part) {
                    const Candidate& candidate = next[i];
                    const Combination& parent = beam[candidate.parent];
                    // Only the survivors are built, and the bonus worked out during scoring is
                    // stored with them so that later slots and the final score can use it.
                    if (candidate.choice) {
                        Combination grown = parent.adding(*candidate.choice);
                        grown.stylingBonus = candidate.bonus;
                        kept.push_back(std::move(grown));
                    } else {
                        kept.push_back(parent);
                        if (candidate.missing) kept.back().missing.push_back(c);
                    }
                }
            }
            beam = std::move(kept);
            // The beam runs empty when no parent could take a mandatory piece; this base then adds
            // nothing to the pool.
            if (beam.empty()) break;
        }
        for (Combination& combination : beam) {
            // Combinations without pieces are left out; the score below divides by the number of
            // pieces.
            if (!combination.pieces.empty()) pool.push_back(std::move(combination));
        }
    }

    // Picking: each time the best rank, which penalises what was already proposed.
    std::vector<Look> proposals;
    std::unordered_map<std::string_view, int> usage;
    std::set<std::vector<std::string_view>> usedBases;
    while (static_cast<long>(proposals.size()) < limit && !pool.empty()) {
        std::size_t best = 0;
        double bestRank = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const double rank = pool[i].rank(usage, usedBases);
            // Accepting the first entry unconditionally gives a valid choice even if its rank is
            // infinite. On equal ranks the earlier combination stays.
            if (i == 0 || rank < bestRank) {
                best = i;
                bestRank = rank;
            }
        }
        Combination pick = std::move(pool[best]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(best));

        const long turn = day + static_cast<long>(proposals.size());
        // The turn moves with both the day and the proposal: on an even day the first and third
        // proposals may get a cap, on an odd day the second and fourth. An outfit never gets a
        // spare cap when the search had other accessories for that place.
        if (others.empty() && !spareCaps.empty() && positiveModulo(turn, 2) == 0) {
            const std::size_t count = spareCaps.size();
            // The turn is even here, so half of it advances by one with each capped turn. With
            // three caps, turn 730,122 starts at cap 0 and turn 730,124 at cap 1.
            const std::size_t k = static_cast<std::size_t>(positiveModulo(turn / 2, static_cast<long>(count)));
            std::vector<Combination> capped;
            capped.reserve(count);
            for (std::size_t j = 0; j < count; ++j) capped.push_back(pick.adding(*spareCaps[(k + j) % count]));
            double lowest = capped.front().cost;
            for (const Combination& c : capped) lowest = std::min(lowest, c.cost);
            for (Combination& c : capped) {
                // The first cap in rotation order whose outfit costs at most 2.5 more than the
                // cheapest one wins. Similar caps thus alternate, while one that suits the outfit
                // much worse is passed over. The cheapest always qualifies, so a cap is always
                // added.
                if (c.cost <= lowest + 2.5) {
                    pick = std::move(c);
                    break;
                }
            }
        }

        // Recorded after any cap was added, so caps count as used too. Both records feed the ranks
        // of the next round.
        usedBases.insert(pick.baseIDs);
        for (const Choice* p : pick.pieces) ++usage[p->garment().id];

        const double pieces = static_cast<double>(pick.pieces.size());
        // The cost is averaged over the pieces, so larger outfits are not marked down for their
        // size. A cost of 20 with a bonus of 4 over four pieces gives 96 - 8 = 88, and one missing
        // category lowers that to 70. The result is then held between 0 and 100.
        double score = 96 - 2 * (pick.cost - pick.stylingBonus) / pieces - 18 * static_cast<double>(pick.missing.size());
        score = std::max(0.0, std::min(100.0, score));

        Look look;
        look.items.reserve(pick.pieces.size());
        for (const Choice* p : pick.pieces) look.items.push_back(p->garment());
        look.missing = pick.missing;
        // The look is passed with its items and missing categories already filled in; its score is
        // set only afterwards.
        const StyleExplanation explanation = explain(look, forecast, occasion, date, recentIDs, pinnedIDs, wish);
        // Cautions come first in the list, followed by the reasons in favour.
        look.reasons = explanation.cautions;
        look.reasons.insert(look.reasons.end(), explanation.reasons.begin(), explanation.reasons.end());
        look.score = score;
        proposals.push_back(std::move(look));
    }
    return proposals;
}

}  // namespace brindlery::engine
