#pragma once
// What the Today screen hands to the validation panel when today's worn look has pieces to review.

#include <string>
#include <vector>

#include "model/garment.hpp"
#include "model/library.hpp"

namespace brindlery::model {

struct Validation {
    std::string id;                   // a fresh UUID text for each validation; the store ignores it
    Date day{};                       // the day shown
    Look look;                        // the worn outfit; `look.items` are its garments
    Occasion occasion = Occasion::office;
    Forecast weather;
    std::vector<Garment> questions;   // exactly the store's reviewable pieces for that look and day

    bool operator==(const Validation&) const = default;
};

}  // namespace brindlery::model
