#pragma once
// The styling knowledge base: curated looks per occasion and advice texts per garment, where a
// garment is named by a code of what it is (category, name, colour) rather than its identifier.
//
// The system carries one base, the built-in empty one; every query on it answers with nothing.
// Bases and influences are immutable values, safe on any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/garment.hpp"
#include "platform/json/value.hpp"

namespace brindlery::engine {

struct Accords {
    // One curated look.
    struct Ensemble {
        model::Occasion occasion = model::Occasion::office;
        std::string title;
        std::string tip;
        std::vector<std::string> pieces;  // garment codes

        bool operator==(const Ensemble&) const = default;
    };

    struct Suggestion {
        std::string title;
        std::string tip;
        std::string source;

        bool operator==(const Suggestion&) const = default;
    };

    // The per-request digest of a base for the composition: for each look of the occasion, the
    // identifiers of the candidate pieces that reproduce it (at least two).
    struct Influence {
        std::vector<std::set<std::string>> groups;

        Influence() = default;
        Influence(const Accords& styling, const std::vector<model::Garment>& items, model::Occasion occasion);

        // 0, 1.3, 2.7 or 3.6 after the largest number of the identifiers found in one group.
        double bonus(const std::vector<std::string>& ids) const;

        bool operator==(const Influence&) const = default;
    };

    std::int64_t version = 1;
    std::string source;
    std::vector<Ensemble> looks;  // in priority order
    std::optional<std::map<std::string, std::string>> advice;  // advice text per garment code
    std::optional<std::string> adviceSource;  // shown with advice; `source` when absent

    bool operator==(const Accords&) const = default;

    // Version 1, no source, no looks, no advice.
    static const Accords& empty();
    // The base in use: the built-in empty one.
    static const Accords& current();

    // SHA-256, as 64 lower-case hex digits, of "category|name|colour", each trimmed and
    // lower-cased ("onepiece|robe midi|vert olive").
    static std::string code(const model::Garment& garment);

    // The first look of the occasion all of whose pieces are among the garments; otherwise the
    // advice on the first top, one-piece, knit, bottom or outerwear, titled "Le détail".
    std::optional<Suggestion> suggestion(const std::vector<model::Garment>& garments,
                                         model::Occasion occasion) const;
};

// JSON form: keys are the field names, absent optionals left out. Reading is strict and fails
// with platform::json's JsonError.
platform::json::Value toJson(const Accords::Ensemble& ensemble);
platform::json::Value toJson(const Accords& accords);
Accords::Ensemble ensembleFromJson(const platform::json::Value& value, const platform::json::Path& path = {});
Accords accordsFromJson(const platform::json::Value& value, const platform::json::Path& path = {});

}  // namespace brindlery::engine
