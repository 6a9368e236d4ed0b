/*
 * Turns garment values into the forms used elsewhere: raw names for storage, French labels for
 * display, JSON and hashes, along with rules drawn from dates, names and fit labels. Writing goes
 * from an enumerator through rawValue into toJson; matchRaw goes the other way by comparing text
 * with those same raw names, so each name is spelled in one place. The record readers mirror the
 * writers key by key, and the hashes take in the same fields, so a new field has to be added to
 * all three. reviewPurchase is the one function here that changes a garment in place.
 */
#include "model/garment.hpp"

#include <algorithm>

#include "model/hashing.hpp"
#include "model/json_fields.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/text/text.hpp"

namespace brindlery::model {

namespace {

// Compares exactly, case included: "top" matches, "Top" gives nullopt. An enumerator absent from
// the cases array can be written by rawValue but not read back, so the array must list every one.
template <class E, std::size_t N>
std::optional<E> matchRaw(const std::array<E, N>& cases, std::string_view raw) {
    for (E value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Enumerations

std::string_view rawValue(Category category) {
    // These names end up in the JSON, so changing one makes values already written with the old
    // name unrecognizable to fromRaw.
    switch (category) {
        case Category::top: return "top";
        case Category::bottom: return "bottom";
        case Category::onePiece: return "onePiece";
        case Category::knit: return "knit";
        case Category::outerwear: return "outerwear";
        case Category::shoes: return "shoes";
        case Category::accessory: return "accessory";
    }
    // The switch covers each enumerator; this line only serves a value cast from outside the
    // enumeration, which is then written as an ordinary top.
    return "top";
}

template <>
std::optional<Category> fromRaw<Category>(std::string_view raw) {
    return matchRaw(categoryCases, raw);
}

// Display text only. toJson uses rawValue, so a label can be reworded without affecting stored
// data.
std::string_view label(Category category) {
    switch (category) {
        case Category::top: return "Haut";
        case Category::bottom: return "Bas";
        case Category::onePiece: return "Pièce unique";
        case Category::knit: return "Maille";
        case Category::outerwear: return "Veste ou manteau";
        case Category::shoes: return "Chaussures";
        case Category::accessory: return "Accessoire";
    }
    return "Haut";
}

std::string_view rawValue(Season season) {
    switch (season) {
        case Season::spring: return "spring";
        case Season::summer: return "summer";
        case Season::autumn: return "autumn";
        case Season::winter: return "winter";
    }
    return "spring";
}

template <>
std::optional<Season> fromRaw<Season>(std::string_view raw) {
    return matchRaw(seasonCases, raw);
}

std::string_view label(Season season) {
    switch (season) {
        case Season::spring: return "Printemps";
        case Season::summer: return "Été";
        case Season::autumn: return "Automne";
        case Season::winter: return "Hiver";
    }
    return "Printemps";
}

// Seasons are whole calendar months rather than solstice dates: 1 March is already spring and 1
// December already winter.
Season seasonForDate(Date date) {
    // The month depends on the device's time zone, so an instant close to midnight at the end of
    // February can be winter in one zone and spring in another.
    const int month = platform::dates::components(date, platform::dates::deviceTimeZone()).month;
    if (month >= 3 && month <= 5) return Season::spring;
    if (month >= 6 && month <= 8) return Season::summer;
    if (month >= 9 && month <= 11) return Season::autumn;
    // December, January and February end up here, since winter spans the turn of the year and
    // cannot be written as one range.
    return Season::winter;
}

std::string_view rawValue(Occasion occasion) {
    switch (occasion) {
        case Occasion::office: return "office";
        case Occasion::smart: return "smart";
        case Occasion::casual: return "casual";
        case Occasion::sport: return "sport";
    }
    return "office";
}

template <>
std::optional<Occasion> fromRaw<Occasion>(std::string_view raw) {
    return matchRaw(occasionCases, raw);
}

std::string_view label(Occasion occasion) {
    switch (occasion) {
        case Occasion::office: return "Bureau";
        case Occasion::smart: return "Habillé";
        case Occasion::casual: return "Décontracté";
        case Occasion::sport: return "Sport";
    }
    return "Bureau";
}

std::string_view rawValue(GarmentCut cut) {
    switch (cut) {
        // The value "unknown" is a proper raw name that fromRaw accepts, distinct from the nullopt
        // returned for text that matches nothing.
        case GarmentCut::unknown: return "unknown";
        case GarmentCut::slim: return "slim";
        case GarmentCut::regular: return "regular";
        case GarmentCut::relaxed: return "relaxed";
        case GarmentCut::oversized: return "oversized";
    }
    return "unknown";
}

template <>
std::optional<GarmentCut> fromRaw<GarmentCut>(std::string_view raw) {
    return matchRaw(garmentCutCases, raw);
}

std::string_view label(GarmentCut cut) {
    switch (cut) {
        case GarmentCut::unknown: return "Non précisée";
        case GarmentCut::slim: return "Ajustée";
        case GarmentCut::regular: return "Standard";
        case GarmentCut::relaxed: return "Ample";
        case GarmentCut::oversized: return "Oversize";
    }
    return "Non précisée";
}

// Derives a cut from free text by searching for word fragments. The lists are tried in order and
// the first hit decides, so "slim regular" is slim because that list precedes regular. Text that
// hits no list is unknown.
GarmentCut garmentCut(std::string_view fitLabel) {
    struct Rule {
        GarmentCut cut;
        std::vector<std::string_view> words;
    };
    // First matching list wins, so "extra large fit" is oversized before "large fit" is relaxed.
    static const std::array<Rule, 4> rules{{
        {GarmentCut::oversized, {"oversiz", "extra large fit"}},
        {GarmentCut::relaxed, {"relax", "ample", "loose", "baggy", "wide leg", "large fit"}},
        {GarmentCut::slim, {"ajuste", "slim", "serre", "skinny", "cintre", "fitted"}},
        {GarmentCut::regular, {"standard", "regular", "normal", "droite", "droit", "straight", "classique"}},
    }};
    if (fitLabel.empty()) return GarmentCut::unknown;
    // The rule words are in lower case and without accents, so they have to be compared with the
    // folded label and not with the raw one. A new word must be written the same way.
    const std::string folded = platform::text::folded(fitLabel, platform::text::frenchSwitzerland);
    for (const Rule& rule : rules) {
        for (std::string_view word : rule.words) {
            // A plain substring test: "oversiz" covers both "oversize" and "oversized", and
            // "relax" covers "relaxed". Short fragments would also hit inside unrelated words.
            if (folded.find(word) != std::string::npos) return rule.cut;
        }
    }
    return GarmentCut::unknown;
}

GarmentCut garmentCut(const std::optional<std::string>& fitLabel) {
    // A missing label is treated like an empty one. The explicit string_view selects the overload
    // above; a bare string would convert equally well to either parameter type and make the call
    // ambiguous.
    return fitLabel ? garmentCut(std::string_view{*fitLabel}) : GarmentCut::unknown;
}

// ---------------------------------------------------------------------------------------------
// Rules on the records

std::string seasonText(const WardrobeProfile& profile) {
    if (profile.seasons.empty()) return {};
    // The count alone decides: four entries read as the whole year, duplicates included.
    if (profile.seasons.size() == 4) return "Toute l’année";
    std::string text;
    for (std::size_t i = 0; i < profile.seasons.size(); ++i) {
        // The separator precedes each entry but the first, so spring and autumn give "Printemps,
        // Automne" with no trailing comma. Entries keep their stored order.
        if (i > 0) text += ", ";
        text += label(profile.seasons[i]);
    }
    return text;
}

namespace {

// Whole-word test on the lower-cased name, words cut at every non-letter.
bool accessoryNamed(const Garment& garment, std::initializer_list<std::string_view> words) {
    // The category is checked first, so a knit whose name contains "sock" is not taken for socks.
    if (garment.category != Category::accessory) return false;
    for (const std::string& word : platform::text::splitWords(platform::text::lowercased(garment.name), platform::text::isLetter)) {
        // The comparison is with complete words: "Cape noire" yields "cape" and "noire", neither
        // of which equals "cap".
        if (std::find(words.begin(), words.end(), word) != words.end()) return true;
    }
    return false;
}

}  // namespace

bool Garment::isSocks() const {
    // Singular and plural are both listed because accessoryNamed does not match on word
    // beginnings.
    return accessoryNamed(*this, {"chaussette", "chaussettes", "sock", "socks", "socquette", "socquettes"});
}

bool Garment::isBaseballCap() const {
    return accessoryNamed(*this, {"casquette", "casquettes", "cap", "snapback", "trucker"});
}

// Settles the pending purchase hint. Accepting fills only the fields still blank and never
// replaces what is already entered; declining copies nothing. Both outcomes mark the purchase as
// reviewed and drop the hint, so a second call returns at once.
void Garment::reviewPurchase(bool accept) {
    if (!purchaseHint) return;
    if (accept) {
        const PurchaseHint& hint = *purchaseHint;
        if (brand.empty() && hint.brand) {
            brand = *hint.brand;
            // Cleared only when the check note is the whole text, so notes with anything added are
            // kept. Dressing::confirm differs: it cuts the note out of longer text.
            if (notes == brandCheckNote) notes.clear();
        }
        // Unset and empty both count as blank. If the hint has no model either, an empty string
        // becomes unset.
        if (!modelName || modelName->empty()) modelName = hint.model;
        if (!sizeLabel || sizeLabel->empty()) sizeLabel = hint.size;
    }
    purchaseReviewed = true;
    // Dropped last, because the values above are copied out of it.
    purchaseHint.reset();
}

// ---------------------------------------------------------------------------------------------
// JSON

nlohmann::json toJson(Category category) { return std::string(rawValue(category)); }
nlohmann::json toJson(Season season) { return std::string(rawValue(season)); }
nlohmann::json toJson(Occasion occasion) { return std::string(rawValue(occasion)); }

namespace {

nlohmann::json seasonsJson(const std::vector<Season>& seasons) {
    // Starts as an explicit array: a default json value is null, and an empty list would otherwise
    // be written as null instead of [].
    nlohmann::json array = nlohmann::json::array();
    for (Season season : seasons) array.push_back(toJson(season));
    return array;
}

}  // namespace

// The evidence is always written, while brand, model and size are optional; purchaseHintFromJson
// reads them with the same split.
nlohmann::json toJson(const PurchaseHint& hint) {
    nlohmann::json object = nlohmann::json::object();
    object["evidence"] = hint.evidence;
    detail::putOptional(object, "brand", hint.brand);
    detail::putOptional(object, "model", hint.model);
    detail::putOptional(object, "size", hint.size);
    return object;
}

nlohmann::json toJson(const WardrobeProfile& profile) {
    nlohmann::json object = nlohmann::json::object();
    object["number"] = profile.number;
    object["seasons"] = seasonsJson(profile.seasons);
    nlohmann::json contexts = nlohmann::json::array();
    // Contexts are stored by raw name in their given order, repeats included, as seasonsJson does
    // for seasons.
    for (Occasion occasion : profile.contexts) contexts.push_back(toJson(occasion));
    object["contexts"] = std::move(contexts);
    object["fromOstrel"] = profile.fromOstrel;
    object["labels"] = profile.labels;
    detail::putOptional(object, "cut", profile.cut);
    detail::putOptional(object, "reference", profile.reference);
    detail::putOptional(object, "evidence", profile.evidence);
    return object;
}

// The keys must stay identical to those in garmentFromJson. The order of the assignments does not
// affect the output, since nlohmann::json keeps object keys sorted.
nlohmann::json toJson(const Garment& g) {
    nlohmann::json object = nlohmann::json::object();
    object["id"] = g.id;
    object["name"] = g.name;
    object["category"] = toJson(g.category);
    object["brand"] = g.brand;
    object["color"] = g.color;
    object["warmth"] = g.warmth;
    object["formality"] = g.formality;
    object["waterproof"] = g.waterproof;
    detail::putOptional(object, "photo", g.photo);
    detail::putOptional(object, "originalPhoto", g.originalPhoto);
    detail::putOptional(object, "editedPhoto", g.editedPhoto);
    detail::putOptional(object, "photoStudio", g.photoStudio);
    object["favorite"] = g.favorite;
    object["available"] = g.available;
    object["notes"] = g.notes;
    // An unset list leaves the key out, whereas a list that is set but empty is written as [], so
    // the two states remain distinct in the file.
    if (g.preferredSeasons) object["preferredSeasons"] = seasonsJson(*g.preferredSeasons);
    if (g.excludedSeasons) object["excludedSeasons"] = seasonsJson(*g.excludedSeasons);
    detail::putOptional(object, "feedback", g.feedback);
    detail::putOptional(object, "reviewed", g.reviewed);
    detail::putOptional(object, "modelName", g.modelName);
    detail::putOptional(object, "material", g.material);
    detail::putOptional(object, "details", g.details);
    detail::putOptional(object, "sizeLabel", g.sizeLabel);
    if (g.purchaseHint) object["purchaseHint"] = toJson(*g.purchaseHint);
    detail::putOptional(object, "purchaseReviewed", g.purchaseReviewed);
    if (g.profile) object["profile"] = toJson(*g.profile);
    detail::putOptional(object, "fitLabel", g.fitLabel);
    detail::putOptional(object, "productCode", g.productCode);
    detail::putOptional(object, "quantityLabel", g.quantityLabel);
    return object;
}

PurchaseHint purchaseHintFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    // The reader is given the path along with the value, so it knows where in the document this
    // record sits.
    const detail::ObjectReader in(value, path);
    PurchaseHint hint;
    hint.evidence = in.string("evidence");
    hint.brand = in.optionalString("brand");
    hint.model = in.optionalString("model");
    hint.size = in.optionalString("size");
    return hint;
}

WardrobeProfile wardrobeProfileFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    const detail::ObjectReader in(value, path);
    WardrobeProfile profile;
    profile.number = in.integer("number");
    // Number, seasons, contexts, the flag and labels are read as required fields; the last three
    // are optional, matching what toJson puts unconditionally and what it passes to putOptional.
    profile.seasons = in.enumerations<Season>("seasons");
    profile.contexts = in.enumerations<Occasion>("contexts");
    profile.fromOstrel = in.boolean("fromOstrel");
    profile.labels = in.strings("labels");
    profile.cut = in.optionalString("cut");
    profile.reference = in.optionalString("reference");
    profile.evidence = in.optionalString("evidence");
    return profile;
}

// Inverse of toJson for a garment. A key added on only one side would be lost on the next load or
// save.
Garment garmentFromJson(const nlohmann::json& value, const platform::json::Path& path) {
    const detail::ObjectReader in(value, path);
    Garment g;
    g.id = in.string("id");
    g.name = in.string("name");
    g.category = in.enumeration<Category>("category");
    g.brand = in.string("brand");
    g.color = in.string("color");
    g.warmth = in.integer("warmth");
    g.formality = in.integer("formality");
    g.waterproof = in.boolean("waterproof");
    g.photo = in.optionalString("photo");
    g.originalPhoto = in.optionalString("originalPhoto");
    g.editedPhoto = in.optionalString("editedPhoto");
    g.photoStudio = in.optionalString("photoStudio");
    g.favorite = in.boolean("favorite");
    g.available = in.boolean("available");
    g.notes = in.string("notes");
    // Read as optional so that a missing list stays unset and does not turn into an empty one.
    g.preferredSeasons = in.optionalEnumerations<Season>("preferredSeasons");
    g.excludedSeasons = in.optionalEnumerations<Season>("excludedSeasons");
    g.feedback = in.optionalString("feedback");
    g.reviewed = in.optionalBoolean("reviewed");
    g.modelName = in.optionalString("modelName");
    g.material = in.optionalString("material");
    g.details = in.optionalString("details");
    g.sizeLabel = in.optionalString("sizeLabel");
    // Nested records are delegated to their own readers, passed as functions, and stay unset when
    // the garment has none.
    g.purchaseHint = in.optionalRecord<PurchaseHint>("purchaseHint", purchaseHintFromJson);
    g.purchaseReviewed = in.optionalBoolean("purchaseReviewed");
    g.profile = in.optionalRecord<WardrobeProfile>("profile", wardrobeProfileFromJson);
    g.fitLabel = in.optionalString("fitLabel");
    g.productCode = in.optionalString("productCode");
    g.quantityLabel = in.optionalString("quantityLabel");
    return g;
}

// ---------------------------------------------------------------------------------------------
// Hashing

std::size_t hashValue(const PurchaseHint& h) {
    // Hashes must agree for equal values, so each field here should also take part in equality.
    return detail::Hasher{}.add(h.evidence).add(h.brand).add(h.model).add(h.size).value();
}

std::size_t hashValue(const WardrobeProfile& p) {
    return detail::Hasher{}
        .add(p.number)
        .add(p.seasons)
        .add(p.contexts)
        .add(p.fromOstrel)
        .add(p.labels)
        .add(p.cut)
        .add(p.reference)
        .add(p.evidence)
        .value();
}

// Takes in the same fields as toJson, in the same order, including the optional ones and the two
// nested records. A field left out would let garments differing only there share a hash.
std::size_t hashValue(const Garment& g) {
    return detail::Hasher{}
        .add(g.id)
        .add(g.name)
        .add(g.category)
        .add(g.brand)
        .add(g.color)
        .add(g.warmth)
        .add(g.formality)
        .add(g.waterproof)
        .add(g.photo)
        .add(g.originalPhoto)
        .add(g.editedPhoto)
        .add(g.photoStudio)
        .add(g.favorite)
        .add(g.available)
        .add(g.notes)
        .add(g.preferredSeasons)
        .add(g.excludedSeasons)
        .add(g.feedback)
        .add(g.reviewed)
        .add(g.modelName)
        .add(g.material)
        .add(g.details)
        .add(g.sizeLabel)
        .add(g.purchaseHint)
        .add(g.purchaseReviewed)
        .add(g.profile)
        .add(g.fitLabel)
        .add(g.productCode)
        .add(g.quantityLabel)
        .value();
}

}  // namespace brindlery::model
