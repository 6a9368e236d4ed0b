/*
 * Turns the library and its records into JSON and back, and supplies ids, an emptiness test and
 * hashes. Saving runs from encodeLibrary through the writeJson overloads straight to text; loading
 * runs from decodeLibrary through a parsed value tree to libraryFromJson, which hands nested
 * records to their own readers. The toJson functions build the same content as a tree. A new
 * stored field therefore needs the same key in toJson, writeJson and the reader.
 */
#include "model/library.hpp"

#include <algorithm>

#include "model/hashing.hpp"
#include "model/json_fields.hpp"
#include "model/json_stream.hpp"

namespace brindlery::model {

// ---------------------------------------------------------------------------------------------
// Look

std::string Look::id() const {
    // The views point into the id strings of `items`, so sorting copies no text and leaves the
    // order of `items` alone.
    std::vector<std::string_view> ids;
    ids.reserve(items.size());
    for (const Garment& item : items) ids.emplace_back(item.id);
    // Byte order of UTF-8 is code-point order.
    std::sort(ids.begin(), ids.end());
    std::string text;
    // The length in front keeps the boundaries clear: pieces "b" and "a" give "1:a1:b", while a
    // single piece called "a1:b" gives "4:a1:b". A repeated id is written each time it occurs, and
    // no items give an empty text.
    for (std::string_view id : ids) {
        text += std::to_string(id.size());
        text += ':';
        text += id;
    }
    return text;
}

// An absent trash and a present but empty one count alike. The revision markers are tested for
// presence, not content, so even an empty text there makes the result false.
bool LibraryData::emptyForRestore() const {
    return garments.empty() && (!trash || trash->empty()) && journal.empty() && saved.empty() &&
           sourceIDs.empty() && !personalRevision && !catalogRevision;
}

// ---------------------------------------------------------------------------------------------
// JSON writing

nlohmann::json toJson(const Forecast& f) {
    nlohmann::json object = nlohmann::json::object();
    object["low"] = f.low;
    object["high"] = f.high;
    object["rain"] = f.rain;
    object["wind"] = f.wind;
    object["code"] = f.code;
    return object;
}

namespace {

// The toJson call depends on T, so argument-dependent lookup finds the overload for each element
// type. Lists of plain strings are assigned directly instead, since nlohmann converts them itself.
template <class T>
nlohmann::json arrayJson(const std::vector<T>& values) {
    // A default nlohmann value is null, so the array is made explicitly: an empty vector must come
    // out as [].
    nlohmann::json array = nlohmann::json::array();
    for (const T& value : values) array.push_back(toJson(value));
    return array;
}

}  // namespace

nlohmann::json toJson(const Look& look) {
    nlohmann::json object = nlohmann::json::object();
    object["items"] = arrayJson(look.items);
    object["reasons"] = look.reasons;
    object["missing"] = arrayJson(look.missing);
    object["score"] = look.score;
    return object;
}

nlohmann::json toJson(const SavedFit& fit) {
    nlohmann::json object = nlohmann::json::object();
    object["id"] = fit.id;
    object["day"] = detail::dateJson(fit.day);
    object["pieces"] = fit.pieces;
    object["occasion"] = toJson(fit.occasion);
    object["whenSaved"] = detail::dateJson(fit.whenSaved);
    object["forecast"] = toJson(fit.forecast);
    object["worn"] = fit.worn;
    return object;
}

// The garment goes in whole, so the entry can be read back without a match in `garments`.
nlohmann::json toJson(const DiscardedGarment& discarded) {
    nlohmann::json object = nlohmann::json::object();
    object["piece"] = toJson(discarded.piece);
    object["previousIndex"] = discarded.previousIndex;
    object["deletedAt"] = detail::dateJson(discarded.deletedAt);
    return object;
}

nlohmann::json toJson(const LibraryData& library) {
    nlohmann::json object = nlohmann::json::object();
    object["garments"] = arrayJson(library.garments);
    object["routine"] = arrayJson(library.routine);
    // An explicit object, so that a library without styled days writes {} and not null; `manual`
    // and `later` are built the same way.
    nlohmann::json occasions = nlohmann::json::object();
    for (const auto& [day, occasion] : library.occasions) occasions[day] = toJson(occasion);
    object["occasions"] = std::move(occasions);
    nlohmann::json manual = nlohmann::json::object();
    for (const auto& [day, forecast] : library.manual) manual[day] = toJson(forecast);
    object["manual"] = std::move(manual);
    object["journal"] = arrayJson(library.journal);
    object["saved"] = arrayJson(library.saved);
    object["sourceIDs"] = library.sourceIDs;
    detail::putOptional(object, "walkthrough", library.walkthrough);
    // An absent optional leaves its key out, while a present but empty one is written as {} or,
    // for `trash`, []. The two states differ under operator==, so they must not be merged here.
    if (library.later) {
        nlohmann::json later = nlohmann::json::object();
        for (const auto& [id, date] : *library.later) later[id] = detail::dateJson(date);
        object["later"] = std::move(later);
    }
    if (library.moods) object["moods"] = *library.moods;
    detail::putOptional(object, "personalRevision", library.personalRevision);
    detail::putOptional(object, "catalogRevision", library.catalogRevision);
    if (library.trash) object["trash"] = arrayJson(*library.trash);
    return object;
}

// ---------------------------------------------------------------------------------------------
// JSON reading

Forecast forecastFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    // Fields are read in turn and the first that fails throws, so a caller never gets a
    // half-filled record.
    const detail::ObjectReader in(value, path);
    Forecast f;
    f.low = in.number("low");
    f.high = in.number("high");
    f.rain = in.integer("rain");
    f.wind = in.number("wind");
    f.code = in.integer("code");
    return f;
}

Look lookFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    const detail::ObjectReader in(value, path);
    Look look;
    look.items = in.records<Garment>("items", garmentFromJson);
    look.reasons = in.strings("reasons");
    look.missing = in.enumerations<Category>("missing");
    look.score = in.number("score");
    return look;
}

SavedFit savedFitFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    const detail::ObjectReader in(value, path);
    SavedFit fit;
    fit.id = in.string("id");
    fit.day = in.date("day");
    fit.pieces = in.strings("pieces");
    fit.occasion = in.enumeration<Occasion>("occasion");
    fit.whenSaved = in.date("whenSaved");
    fit.forecast = in.record<Forecast>("forecast", forecastFromJson);
    fit.worn = in.boolean("worn");
    return fit;
}

DiscardedGarment discardedGarmentFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    const detail::ObjectReader in(value, path);
    DiscardedGarment discarded;
    discarded.piece = in.record<Garment>("piece", garmentFromJson);
    // Not compared here with zero or with the size of `garments`, so code that puts the piece back
    // must bound it first.
    discarded.previousIndex = in.integer("previousIndex");
    discarded.deletedAt = in.date("deletedAt");
    return discarded;
}

LibraryData libraryFromJson(const nlohmann::json& value) {
    const platform::json::Path root;
    const detail::ObjectReader in(value, root);
    LibraryData library;
    library.garments = in.records<Garment>("garments", garmentFromJson);
    // The length is not checked here: a list of three styles passes and replaces the seven
    // defaults.
    library.routine = in.enumerations<Occasion>("routine");
    library.occasions = in.enumerationMap<Occasion>("occasions");
    library.manual = in.recordMap<Forecast>("manual", forecastFromJson);
    library.journal = in.records<SavedFit>("journal", savedFitFromJson);
    library.saved = in.records<SavedFit>("saved", savedFitFromJson);
    library.sourceIDs = in.strings("sourceIDs");
    library.walkthrough = in.optionalBoolean("walkthrough");
    library.later = in.optionalDateMap("later");
    library.moods = in.optionalStringMap("moods");
    library.personalRevision = in.optionalString("personalRevision");
    library.catalogRevision = in.optionalString("catalogRevision");
    library.trash = in.optionalRecords<DiscardedGarment>("trash", discardedGarmentFromJson);
    return library;
}

std::string encodeLibrary(const LibraryData& library) {
    // Compact, sorted keys, "/" escaped: the library file's one form, written without a value tree.
    platform::json::Output out(/*escapeSlashes=*/true);
    // A first size, not a limit: 100 garments, 50 journal entries and 10 favourites give 1024 +
    // 64000 + 19200 = 84224 bytes. Trash, wishes and the day maps are not counted.
    out.reserve(1024 + library.garments.size() * 640 + (library.journal.size() + library.saved.size()) * 320);
    writeJson(out, library);
    return out.take();
}

LibraryData decodeLibrary(std::string_view bytes) { return libraryFromJson(detail::parseDocument(bytes)); }

// ---------------------------------------------------------------------------------------------
// Hashing

std::size_t hashValue(const Forecast& f) {
    // Takes exactly the fields that the defaulted operator== compares, as do the hashes below. A
    // field left out of equality must stay out of the hash too, or equal values could hash
    // differently.
    return detail::Hasher{}.add(f.low).add(f.high).add(f.rain).add(f.wind).add(f.code).value();
}

std::size_t hashValue(const Look& look) {
    return detail::Hasher{}.add(look.items).add(look.reasons).add(look.missing).add(look.score).value();
}

std::size_t hashValue(const SavedFit& fit) {
    return detail::Hasher{}
        .add(fit.id)
        .add(fit.day)
        .add(fit.pieces)
        .add(fit.occasion)
        .add(fit.whenSaved)
        .add(fit.forecast)
        .add(fit.worn)
        .value();
}

std::size_t hashValue(const DiscardedGarment& d) {
    return detail::Hasher{}.add(d.piece).add(d.previousIndex).add(d.deletedAt).value();
}

}  // namespace brindlery::model
