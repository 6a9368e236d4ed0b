#pragma once
// A day's weather as the engine reasons about it (`Climate`), and one garment scored for that day
// (`Choice`): a suitability cost, lower is better, negative allowed.
//
// Pure values built fresh for each request; safe on any thread.

#include <optional>
#include <string>
#include <vector>

#include "engine/comment_signal.hpp"
#include "engine/style_wish.hpp"
#include "engine/tone.hpp"
#include "model/garment.hpp"
#include "model/library.hpp"

namespace brindlery::engine {

struct Climate {
    model::Season season = model::Season::spring;
    double low = 0;    // the lower of the forecast's two temperatures
    double high = 0;   // the higher one
    double feel = 0;   // weighted felt temperature
    bool wet = false;
    bool snow = false;
    bool windy = false;
    bool cold = false;  // the day calls for warmth or layers

    Climate() = default;
    // Never fails; swapped low and high give the same climate.
    Climate(const model::Forecast& forecast, model::Season season);

    // The warmth level (0 to 4, the garment scale) the day calls for in a category.
    int warmth(model::Category category) const;

    bool operator==(const Climate&) const = default;
};

// The formality an occasion aims at: office 2, smart 3, casual 1, sport 0.
int formalityTarget(model::Occasion occasion);

// An umbrella by its name (parapluie, umbrella).
bool isUmbrella(const model::Garment& garment);
// A watch by its name or brand («Forerunner» of brand «Garmin» is one); caps and socks never are.
bool isWatch(const model::Garment& garment);

// One candidate piece scored for the day. It refers to the garment, which must outlive it: the
// engine scores thousands of pieces per request and copies a garment only into the looks it returns.
struct Choice {
    const model::Garment* item = nullptr;
    double cost = 0;
    Tone tone = Tone::unknown;
    StyleCue cue;
    std::vector<std::string> wishes;  // the wished keys the piece matches
    bool athletic = false;            // sportswear
    bool tailored = false;            // a tailored coat or jacket
    bool standaloneKnit = false;      // a top that can stand in for the knit layer
    model::GarmentCut cut = model::GarmentCut::unknown;  // read once from the fit label

    // `target`: the occasion's formality; `wearCount`: occurrences in the recent wear list;
    // `latest`: the most recently worn piece of its category; `layered`: a knit goes over the top
    // today. The wish bonus is not part of this cost.
    Choice(const model::Garment& garment, const Climate& climate, int target, int wearCount, bool latest,
           const StyleWish& wish, model::Occasion occasion, bool layered);
    // The same with the comment's signal already read (the composition reads it once per piece).
    Choice(const model::Garment& garment, const Climate& climate, int target, int wearCount, bool latest,
           const StyleWish& wish, model::Occasion occasion, bool layered, CommentSignal signal);
    Choice(model::Garment&&, const Climate&, int, int, bool, const StyleWish&, model::Occasion, bool) = delete;

    const model::Garment& garment() const { return *item; }
};

}  // namespace brindlery::engine
