/*
 * Reduces a forecast to a felt temperature and a few weather flags, then prices garments against
 * them. Climate comes first: its warmth gives the level wanted for a category, and Choice charges
 * for the distance from it. Choice adds up one cost from formality, weather, recent wear, seasons
 * and profile, where misfits raise it and merits lower it, even below zero.
 */
#include "engine/climate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/garment_words.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

using model::Category;
using model::Garment;
using model::Season;

// The steps depend on each other: low and high come before feel, and the 4 degrees for wind are
// taken off before cold is judged. With low 10 and high 20, feel is 0.7 × 10 + 0.3 × 20 = 13 and
// the day isn't cold; wind of 30 lowers it to 9, and it is.
Climate::Climate(const model::Forecast& forecast, Season season) : season(season) {
    // Swapped only when plainly out of order, so a non-number stays where the forecast put it.
    const bool swapped = forecast.high < forecast.low;
    low = swapped ? forecast.high : forecast.low;
    high = swapped ? forecast.low : forecast.high;
    const std::int64_t code = forecast.code;
    snow = code == 71 || code == 73 || code == 75 || code == 77 || code == 85 || code == 86;
    wet = !snow && (forecast.rain > 44 || (code >= 51 && code <= 99));
    windy = forecast.wind >= 30;
    feel = 0.7 * low + 0.3 * high;
    if (windy && high < 25) feel -= 4;
    // The last test catches wide swings: low 10 and high 30 give a feel of 16 in calm air, yet
    // count as cold.
    cold = feel < 12 || (windy && feel < 17) || (low <= 10 && high >= 21);
}

// Picks a reference temperature by category and maps it to a level from 0 to 4, higher when
// colder. For low 10 and high 20 without wind, feel is 13: a top is judged at 20 and gets 1, a
// bottom at 0.55 × 20 + 0.45 × 13 = 16.85 and gets 2.
int Climate::warmth(Category category) const {
    double reference = high;
    switch (category) {
        case Category::top:
        case Category::onePiece:
        case Category::accessory:
            reference = high;
            break;
        case Category::bottom:
        case Category::shoes:
            reference = 0.55 * high + 0.45 * feel;
            break;
        case Category::knit:
            // A knit never asks for the warmest level; an unreadable day counts as a cold one.
            if (feel < 0 || std::isnan(feel)) return 3;
            reference = feel;
            break;
        case Category::outerwear:
            if (high <= 8) return 4;
            if (feel <= 2) return 4;
            if (high >= 21 && feel >= 10) return 1;
            reference = feel;
            break;
    }
    if (std::isnan(reference)) return 0;
    if (reference < 0) return 4;
    if (reference < 9) return 3;
    if (reference < 18) return 2;
    if (reference < 25) return 1;
    return 0;
}

int formalityTarget(model::Occasion occasion) {
    switch (occasion) {
        case model::Occasion::office: return 2;
        case model::Occasion::smart: return 3;
        case model::Occasion::casual: return 1;
        case model::Occasion::sport: return 0;
    }
    return 1;
}

bool isUmbrella(const Garment& garment) {
    return words::containsAny(platform::text::lowercased(garment.name), words::umbrella);
}

bool isWatch(const Garment& garment) {
    if (garment.isBaseballCap() || garment.isSocks()) return false;
    return words::containsAny(platform::text::lowercased(garment.name + " " + garment.brand), words::watch);
}

namespace {

double wearWeight(Category category) {
    switch (category) {
        case Category::top:
        case Category::onePiece: return 6;
        case Category::bottom:
        case Category::knit: return 3;
        case Category::outerwear:
        case Category::shoes: return 1;
        case Category::accessory: return 0;
    }
    return 0;
}

bool contains(const std::vector<Season>& seasons, Season season) {
    return std::find(seasons.begin(), seasons.end(), season) != seasons.end();
}

bool has(std::string_view lowered, std::string_view word) { return lowered.find(word) != std::string_view::npos; }

}  // namespace

Choice::Choice(const Garment& garment, const Climate& climate, int target, int wearCount, bool latest,
               const StyleWish& wish, model::Occasion occasion, bool layered)
    : Choice(garment, climate, target, wearCount, latest, wish, occasion, layered,
             commentSignalOf(garment, occasion)) {}

// Keeps the address of the garment, not a copy, so the garment must outlive the use of item. The
// order matters: formality sets the cost, the accessory branch may replace it, and later steps
// only adjust it.
Choice::Choice(const Garment& g, const Climate& climate, int target, int wearCount, bool latest,
               const StyleWish& wish, model::Occasion occasion, bool layered, CommentSignal signal)
    : item(&g), tone(toneOf(g.color)), cue(g), wishes(wish.matches(g)), cut(model::garmentCut(g.fitLabel)) {
    const std::string name = platform::text::lowercased(g.name);
    const Category category = g.category;

    if (category == Category::bottom && g.formality <= 0) {
        athletic = true;
    } else {
        athletic = words::containsAny(name, words::sportswear);
        standaloneKnit = category == Category::top && words::containsAny(name, words::knitLookingTop);
        tailored = category == Category::outerwear && words::containsAny(name, words::tailoredOuterwear);
    }

    const std::int64_t formality = std::clamp<std::int64_t>(g.formality, 0, 3);
    // Each step off the target costs 7. At target 2, formality 1 costs 7 + 1.5 = 8.5 while
    // formality 3 costs 7, so overdressing is the cheaper miss.
    cost = static_cast<double>(std::llabs(formality - target)) * 7;
    if (g.formality < 2 && target == 2) cost += 1.5;

    if (target == 0 && g.formality >= 1) {
        if (category == Category::top && !words::containsAny(name, words::sportTop)) cost += 20;
        if (category == Category::shoes && words::containsAny(name, words::townShoes)) cost += 20;
    }

    if (category == Category::accessory) {
        // This line and the next assign rather than add, dropping the formality cost; a name
        // matching both word lists ends with the cold-accessory value.
        if (words::containsAny(name, words::umbrella)) cost = climate.wet ? -4 : 50;
        if (words::containsAny(name, words::coldAccessory)) cost = climate.feel <= 5 ? -10 : 50;
        if (climate.wet && words::containsAny(name, words::sunglasses)) cost += 30;
    } else {
        const std::int64_t warmth = std::clamp<std::int64_t>(g.warmth, 0, 4);
        std::int64_t wanted = climate.warmth(category);
        if (category == Category::top && layered && !standaloneKnit) {
            // Under a knit the top itself should stay light.
            wanted = climate.high < 0 ? 2 : 1;
            if (has(name, "maille") || has(name, "surchemise")) cost += 8;
            if (target >= 2 && has(name, "polo")) cost += 3;
        }
        cost += static_cast<double>(std::llabs(warmth - wanted)) * 5;

        if (climate.wet && !g.waterproof) {
            if (category == Category::outerwear) cost += 24;
            if (category == Category::shoes) cost += 12;
        }

        if (wearCount > 0) {
            // Wear counts of 1, 2 and 3 give factors of 1, 1.5 and 2, and higher counts stay at 2.
            // A top worn three times and also latest costs (2 + 0.55) × 6 = 15.3.
            const double repeats = 0.5 * static_cast<double>(std::min(wearCount - 1, 2));
            cost += (1 + repeats + (latest ? 0.55 : 0)) * wearWeight(category);
        }

        if (g.warmth >= 3 && climate.high >= 25 &&
            (category == Category::top || category == Category::bottom || category == Category::onePiece)) {
            cost += 10;
        }

        if (cue.linen && climate.high >= 24 && g.warmth < 2) cost -= 0.4;

        if (category == Category::shoes && g.waterproof && climate.snow) cost -= 4;
        if (signal == CommentSignal::preference) cost -= 3;
    }

    // Applies to accessories too. An empty list is skipped here, yet because it is present it
    // still turns off the profile's season charge below.
    if (g.preferredSeasons && !g.preferredSeasons->empty()) {
        if (contains(*g.preferredSeasons, climate.season)) {
            cost -= 4;
        } else {
            cost += category == Category::outerwear ? 32 : 22;
        }
    }

    // The profile is a fallback, used only while the garment isn't marked reviewed and has no
    // feedback.
    if (g.profile && g.reviewed != true && (!g.feedback || g.feedback->empty())) {
        const model::WardrobeProfile& profile = *g.profile;
        if (!g.preferredSeasons && !g.excludedSeasons && !contains(profile.seasons, climate.season)) {
            cost += profile.fromOstrel ? 3 : 1.25;
        }
        if (std::find(profile.contexts.begin(), profile.contexts.end(), occasion) != profile.contexts.end()) {
            cost -= profile.fromOstrel ? 1.25 : 0.6;
        }
    }

    if (g.favorite) cost -= 1.5;
}

}  // namespace brindlery::engine
