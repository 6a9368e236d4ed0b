/*
 * Writes the model's records straight to an Output as JSON, without building a value tree first.
 * Each record has a writeJson overload that opens an object, emits its keys and closes it again;
 * the library's overload reaches the nested records through the array and map helpers. Output
 * receives keys in the order of the calls, so the order of statements is part of the file format.
 * Absent optionals are left out with their key, while empty lists and maps are written.
 */
#include "model/json_stream.hpp"

namespace brindlery::model {

using platform::json::Output;

namespace {

// Every object below lists its keys in ascending code-point order by hand; a test compares the
// result with the value-tree writer, which sorts for itself.

template <class E>
void writeRaw(Output& out, E value) {
    // Writes the raw value that fromRaw reads back, not the French label, which is display text.
    out.string(rawValue(value));
}

// Order and duplicates are kept, and an empty vector still gives an empty array.
template <class E>
void writeEnums(Output& out, const std::vector<E>& values) {
    out.beginArray();
    for (E value : values) writeRaw(out, value);
    out.endArray();
}

void writeStrings(Output& out, const std::vector<std::string>& values) {
    out.beginArray();
    for (const std::string& value : values) out.string(value);
    out.endArray();
}

// The element's type selects the writeJson overload, so a new record type needs its own overload
// before a vector of it can be written here.
template <class T>
void writeRecords(Output& out, const std::vector<T>& values) {
    out.beginArray();
    for (const T& value : values) writeJson(out, value);
    out.endArray();
}

// A string-keyed map as an object; std::map keeps its keys in byte order, which is code-point order
// for UTF-8.
template <class V, class WriteValue>
void writeMap(Output& out, std::string_view field, const std::map<std::string, V>& map, WriteValue writeValue) {
    // The field name and the enclosing object are written here; `writeValue` must emit exactly one
    // value per call, since a key has just gone out and waits for it.
    out.field(field);
    out.beginObject();
    for (const auto& [key, value] : map) {
        out.key(key);
        writeValue(value);
    }
    out.endObject();
}

void optionalString(Output& out, std::string_view key, const std::optional<std::string>& value) {
    // Returns before the key is written, because a key without a value would break the object. A
    // present but empty string is still written.
    if (!value) return;
    out.field(key);
    out.string(*value);
}

void optionalBool(Output& out, std::string_view key, const std::optional<bool>& value) {
    if (!value) return;
    out.field(key);
    out.boolean(*value);
}

}  // namespace

// Only `evidence` is unconditional; a hint without other facts gives an object with that single
// key.
void writeJson(Output& out, const PurchaseHint& hint) {
    out.beginObject();
    optionalString(out, "brand", hint.brand);
    out.field("evidence");
    out.string(hint.evidence);
    optionalString(out, "model", hint.model);
    optionalString(out, "size", hint.size);
    out.endObject();
}

void writeJson(Output& out, const WardrobeProfile& profile) {
    out.beginObject();
    out.field("contexts");
    writeEnums(out, profile.contexts);
    optionalString(out, "cut", profile.cut);
    optionalString(out, "evidence", profile.evidence);
    out.field("fromOstrel");
    out.boolean(profile.fromOstrel);
    out.field("labels");
    writeStrings(out, profile.labels);
    out.field("number");
    out.integer(profile.number);
    optionalString(out, "reference", profile.reference);
    out.field("seasons");
    writeEnums(out, profile.seasons);
    out.endObject();
}

// Keys follow code-point order, not the order of the struct's fields. A new field belongs at its
// sorted place: "productCode" precedes "profile" because d sorts before f, and "photo" precedes
// "photoStudio" because a prefix sorts first. Capitals sort before small letters, so a sort that
// ignores case is no guide.
void writeJson(Output& out, const Garment& g) {
    out.beginObject();
    out.field("available");
    out.boolean(g.available);
    out.field("brand");
    out.string(g.brand);
    out.field("category");
    writeRaw(out, g.category);
    out.field("color");
    out.string(g.color);
    optionalString(out, "details", g.details);
    optionalString(out, "editedPhoto", g.editedPhoto);
    // Absent and empty are different states, and both survive: nullopt drops the key, an empty
    // list is written as an empty array, and the optional reader returns them as such.
    if (g.excludedSeasons) {
        out.field("excludedSeasons");
        writeEnums(out, *g.excludedSeasons);
    }
    out.field("favorite");
    out.boolean(g.favorite);
    optionalString(out, "feedback", g.feedback);
    optionalString(out, "fitLabel", g.fitLabel);
    out.field("formality");
    out.integer(g.formality);
    out.field("id");
    out.string(g.id);
    optionalString(out, "material", g.material);
    optionalString(out, "modelName", g.modelName);
    out.field("name");
    out.string(g.name);
    out.field("notes");
    out.string(g.notes);
    optionalString(out, "originalPhoto", g.originalPhoto);
    optionalString(out, "photo", g.photo);
    optionalString(out, "photoStudio", g.photoStudio);
    if (g.preferredSeasons) {
        out.field("preferredSeasons");
        writeEnums(out, *g.preferredSeasons);
    }
    optionalString(out, "productCode", g.productCode);
    if (g.profile) {
        out.field("profile");
        writeJson(out, *g.profile);
    }
    if (g.purchaseHint) {
        out.field("purchaseHint");
        writeJson(out, *g.purchaseHint);
    }
    optionalBool(out, "purchaseReviewed", g.purchaseReviewed);
    optionalString(out, "quantityLabel", g.quantityLabel);
    optionalBool(out, "reviewed", g.reviewed);
    optionalString(out, "sizeLabel", g.sizeLabel);
    out.field("warmth");
    out.integer(g.warmth);
    out.field("waterproof");
    out.boolean(g.waterproof);
    out.endObject();
}

// `code` and `rain` go out as integers, the other three as floating-point numbers; keep each call
// matched to the type of its field.
void writeJson(Output& out, const Forecast& f) {
    out.beginObject();
    out.field("code");
    out.integer(f.code);
    out.field("high");
    out.number(f.high);
    out.field("low");
    out.number(f.low);
    out.field("rain");
    out.integer(f.rain);
    out.field("wind");
    out.number(f.wind);
    out.endObject();
}

void writeJson(Output& out, const Look& look) {
    out.beginObject();
    out.field("items");
    writeRecords(out, look.items);
    out.field("missing");
    writeEnums(out, look.missing);
    out.field("reasons");
    writeStrings(out, look.reasons);
    out.field("score");
    out.number(look.score);
    out.endObject();
}

// Both dates are written as their plain seconds, the same form that dateJson produces and readDate
// accepts. The pieces are written as strings, not as nested garments.
void writeJson(Output& out, const SavedFit& fit) {
    out.beginObject();
    out.field("day");
    out.number(fit.day.seconds);
    out.field("forecast");
    writeJson(out, fit.forecast);
    out.field("id");
    out.string(fit.id);
    out.field("occasion");
    writeRaw(out, fit.occasion);
    out.field("pieces");
    writeStrings(out, fit.pieces);
    out.field("whenSaved");
    out.number(fit.whenSaved.seconds);
    out.field("worn");
    out.boolean(fit.worn);
    out.endObject();
}

// The whole garment is nested under "piece", so the entry holds the full record and not just its
// identifier.
void writeJson(Output& out, const DiscardedGarment& discarded) {
    out.beginObject();
    out.field("deletedAt");
    out.number(discarded.deletedAt.seconds);
    out.field("piece");
    writeJson(out, discarded.piece);
    out.field("previousIndex");
    out.integer(discarded.previousIndex);
    out.endObject();
}

// The top-level object of the library. `manual` and `occasions` are plain maps and appear even
// when empty, whereas `later`, `moods` and `trash` are optional and appear only when set. The
// sorted order runs across both kinds, so an optional key keeps its place between the required
// ones.
void writeJson(Output& out, const LibraryData& library) {
    out.beginObject();
    optionalString(out, "catalogRevision", library.catalogRevision);
    out.field("garments");
    writeRecords(out, library.garments);
    out.field("journal");
    writeRecords(out, library.journal);
    if (library.later) {
        // The lambda captures `out` by reference, which holds because writeMap calls it before
        // returning and does not keep it.
        writeMap(out, "later", *library.later, [&](const Date& date) { out.number(date.seconds); });
    }
    writeMap(out, "manual", library.manual, [&](const Forecast& forecast) { writeJson(out, forecast); });
    if (library.moods) {
        writeMap(out, "moods", *library.moods, [&](const std::string& mood) { out.string(mood); });
    }
    writeMap(out, "occasions", library.occasions, [&](Occasion occasion) { writeRaw(out, occasion); });
    optionalString(out, "personalRevision", library.personalRevision);
    out.field("routine");
    writeEnums(out, library.routine);
    out.field("saved");
    writeRecords(out, library.saved);
    out.field("sourceIDs");
    writeStrings(out, library.sourceIDs);
    if (library.trash) {
        out.field("trash");
        writeRecords(out, *library.trash);
    }
    optionalBool(out, "walkthrough", library.walkthrough);
    out.endObject();
}

}  // namespace brindlery::model
