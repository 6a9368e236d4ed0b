#pragma once
// The French explanation of a proposed look, and the two text helpers it is written with.

#include <string>
#include <vector>

#include "model/garment.hpp"

namespace brindlery::engine {

struct StyleExplanation {
    std::string headline;              // "La tenue de lundi" unless a stronger title replaces it
    std::vector<std::string> reasons;  // sentences that argue for the look
    std::vector<std::string> cautions; // sentences that warn about it
    std::string context;               // a compact factual summary for the style advisor

    bool operator==(const StyleExplanation&) const = default;
};

// The piece's name in French guillemets: blanks collapsed to single spaces, cut to 72 characters,
// the category's name when nothing is left: « Chemise blanche ».
std::string quote(const model::Garment& garment);

// A temperature or speed as the sentences print it: rounded, halves away from zero; "?" when not a
// number or 10000 or more in magnitude.
std::string number(double value);

}  // namespace brindlery::engine
