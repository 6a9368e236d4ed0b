#pragma once
// The whole wardrobe as one value, the records it holds, and the exact form of the library file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/garment.hpp"

namespace brindlery::model {

// One day's weather, from the forecast service or typed by hand.
struct Forecast {
    double low = 0;    // lowest felt temperature, °C
    double high = 0;   // highest felt temperature, °C
    std::int64_t rain = 0;  // highest precipitation probability, percent
    double wind = 0;   // highest wind speed, km/h
    std::int64_t code = 0;  // WMO weather code standing for the day

    bool operator==(const Forecast&) const = default;
};

// An outfit proposed by the outfit engine. Never stored in a file.
struct Look {
    std::vector<Garment> items;
    std::vector<std::string> reasons;
    std::vector<Category> missing;
    double score = 0;

    bool operator==(const Look&) const = default;

    // The identifiers of `items` sorted by code point, each written "<UTF-8 length>:<id>", joined
    // without separator: two looks made of the same pieces share it, different sets never do.
    std::string id() const;
};

// An outfit of the journal or of the favourites.
struct SavedFit {
    std::string id;                   // a fresh UUID text per saved outfit
    Date day{};                       // local midnight of the day the outfit is for
    std::vector<std::string> pieces;  // garment identifiers, in outfit order
    Occasion occasion = Occasion::office;
    Date whenSaved{};
    Forecast forecast;
    bool worn = false;                // false: only chosen or planned

    bool operator==(const SavedFit&) const = default;
};

// A piece in the trash, as it was when removed.
struct DiscardedGarment {
    Garment piece;
    std::int64_t previousIndex = 0;   // its position in `garments` when trashed
    Date deletedAt{};

    bool operator==(const DiscardedGarment&) const = default;
};

// The whole library. A default-constructed value is the new library.
struct LibraryData {
    std::vector<Garment> garments;
    // The usual style of each weekday, Monday first; the store requires exactly seven entries.
    std::vector<Occasion> routine{Occasion::office, Occasion::office, Occasion::office, Occasion::office,
        Occasion::office, Occasion::casual, Occasion::casual};
    std::map<std::string, Occasion> occasions;  // day key "yyyy-MM-dd" → style
    std::map<std::string, Forecast> manual;     // day key → weather set by hand
    std::vector<SavedFit> journal;
    std::vector<SavedFit> saved;
    std::vector<std::string> sourceIDs;
    std::optional<bool> walkthrough;            // absent counts as on
    std::optional<std::map<std::string, Date>> later;  // garment id → moment its question may return
    std::optional<std::map<std::string, std::string>> moods;  // day key → typed wish
    std::optional<std::string> personalRevision;
    std::optional<std::string> catalogRevision;
    std::optional<std::vector<DiscardedGarment>> trash;  // newest first; absent when empty

    bool operator==(const LibraryData&) const = default;

    // True when nothing a restore could overwrite is held: no garments, no trash, no journal, no
    // favourites, no source identifiers and no revision markers. Routine, per-day styles, manual
    // weather, wishes, `later` and `walkthrough` are not looked at.
    bool emptyForRestore() const;
};

// ---------------------------------------------------------------------------------------------
// JSON form (same strict rules as the garment's).

nlohmann::json toJson(const Forecast& forecast);
nlohmann::json toJson(const Look& look);
nlohmann::json toJson(const SavedFit& fit);
nlohmann::json toJson(const DiscardedGarment& discarded);
nlohmann::json toJson(const LibraryData& library);

Forecast forecastFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
Look lookFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
SavedFit savedFitFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
DiscardedGarment discardedGarmentFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
LibraryData libraryFromJson(const nlohmann::json& value);

// The library file's bytes: one line, keys sorted at every depth, "/" escaped, non-ASCII raw,
// shortest doubles. A non-finite Double anywhere throws platform::json's encoding error.
std::string encodeLibrary(const LibraryData& library);

// Reads the library file's bytes under the strict rules (malformed JSON, a non-object, a missing
// required key, a wrong type or an unknown raw value anywhere). Throws platform::json's decoding
// error; its `what()` is the French description the store appends to its alert.
LibraryData decodeLibrary(std::string_view bytes);

// ---------------------------------------------------------------------------------------------
// Hashing, consistent with equality.

std::size_t hashValue(const Forecast& forecast);
std::size_t hashValue(const Look& look);
std::size_t hashValue(const SavedFit& fit);
std::size_t hashValue(const DiscardedGarment& discarded);

}  // namespace brindlery::model

template <>
struct std::hash<brindlery::model::Forecast> {
    std::size_t operator()(const brindlery::model::Forecast& v) const { return brindlery::model::hashValue(v); }
};
template <>
struct std::hash<brindlery::model::Look> {
    std::size_t operator()(const brindlery::model::Look& v) const { return brindlery::model::hashValue(v); }
};
template <>
struct std::hash<brindlery::model::SavedFit> {
    std::size_t operator()(const brindlery::model::SavedFit& v) const { return brindlery::model::hashValue(v); }
};
template <>
struct std::hash<brindlery::model::DiscardedGarment> {
    std::size_t operator()(const brindlery::model::DiscardedGarment& v) const {
        return brindlery::model::hashValue(v);
    }
};
