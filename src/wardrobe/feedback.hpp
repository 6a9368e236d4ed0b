#pragma once
// Reading the user's French comment on a garment into the settings the outfit engine uses: the
// category it names, its warmth, formality, waterproofing and seasons.
//
// A pure function of the comment and the garment: no locale of the device, nothing kept between
// calls, safe on any thread. The comment is read again from scratch on every keystroke, so the
// patterns are compiled once.

#include <optional>
#include <string>
#include <string_view>

#include "model/garment.hpp"

namespace brindlery::wardrobe {

struct Feedback {
    Feedback() = delete;

    // The garment with the settings the comment states, and `feedback` set to the comment exactly
    // as given. What the comment does not state (or states twice differently) stays as it was.
    static model::Garment applying(std::string_view comment, const model::Garment& garment);

    // The category a clause names ("c est un pull"), from its normalised words joined by single
    // spaces; nothing when the clause does not start by naming the piece.
    static std::optional<model::Category> statedCategory(std::string_view clause);

    // The season a normalised word stands for, given up to ten words before it; "ete" after an
    // auxiliary is the past participle and stands for none.
    static std::optional<model::Season> season(std::string_view word, std::string_view before);

    // The comment folded for reading: case and accents removed under the French Swiss locale.
    static std::string normalised(std::string_view comment);
};

}  // namespace brindlery::wardrobe
