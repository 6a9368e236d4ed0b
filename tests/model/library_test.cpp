/*
 * Pins down the saved form of a library and how strictly it is read back. Samples range from a new
 * library to a fully populated one; they are encoded, compared with exact bytes or with the
 * value-tree writer, and decoded again. Failure tests start from the bytes of a new library and
 * introduce defects, so those bytes are both an expected result and the base for other cases. The
 * rest covers which contents make a library non-empty for a restore, and how a look gets its
 * identifier and JSON form.
 */
#include "model/library.hpp"
#include "model/validation.hpp"
#include "model/json_stream.hpp"
#include "platform/json/writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace brindlery::model;
using nlohmann::json;

namespace {

// Keys are sorted, there is no white space and unset optional keys are left out. The routine has
// seven entries, five office and two casual, and equals the default of LibraryData.
const std::string newLibraryBytes =
    R"({"garments":[],"journal":[],"manual":{},"occasions":{},)"
    R"("routine":["office","office","office","office","office","casual","casual"],"saved":[],"sourceIDs":[]})";

// Expects a std::exception with a non-empty message; any other thrown type escapes and fails the
// test.
bool decodeFails(const std::string& bytes) {
    try {
        (void)decodeLibrary(bytes);
        return false;
    } catch (const std::exception& error) {
        EXPECT_STRNE(error.what(), "");
        return true;
    }
}

json newLibraryJson() { return json::parse(newLibraryBytes); }

Garment piece(std::string id) {
    Garment g;
    g.id = std::move(id);
    g.name = "Pull";
    g.category = Category::knit;
    return g;
}

Look lookOf(std::vector<std::string> ids) {
    Look look;
    for (auto& id : ids) look.items.push_back(piece(id));
    return look;
}

// Near 7.5e8 neighbouring doubles are about 1.2e-7 apart, so the fractional second survives only
// if the writer emits enough digits. A rounded date would break the round-trip equality.
SavedFit fit() {
    return SavedFit{"F-1", Date{7.5e8}, {"G1", "G2"}, Occasion::smart, Date{7.5e8 + 0.123456789},
        Forecast{-2.5, 11, 40, 18.25, 61}, true};
}

// Sets the six optional library keys and includes values that careless code would lose: empty
// strings and lists that differ from absent ones, a repeated season, quotes, a backslash, a tab
// and accented text.
LibraryData fullLibrary() {
    LibraryData library;
    Garment g = piece("G1");
    g.brand = "Lumen";
    g.color = "bleu/vert";
    g.warmth = 3;
    g.formality = 1;
    g.waterproof = true;
    g.photo = "A.png";
    g.originalPhoto = "B.png";
    g.editedPhoto = "C.png";
    g.photoStudio = "Studio";
    g.favorite = true;
    g.available = false;
    g.notes = "Lavage à 30 °C, « délicat » \"guillemets\" \\ et\ttab";
    g.preferredSeasons = std::vector<Season>{Season::winter, Season::winter};
    g.excludedSeasons = std::vector<Season>{};
    g.feedback = "Chaud mais gratte";
    g.reviewed = false;
    g.modelName = "";
    g.material = "Laine mérinos";
    g.details = "Col roulé";
    g.sizeLabel = "M";
    g.purchaseHint = PurchaseHint{"Ticket", "Lumen", std::nullopt, "M"};
    g.purchaseReviewed = false;
    g.profile = WardrobeProfile{12, {Season::autumn}, {Occasion::office, Occasion::casual}, true, {"a", "b"},
        "Ample", std::nullopt, "Catalogue"};
    g.fitLabel = "Ample";
    g.productCode = "REF-1";
    g.quantityLabel = "2";
    library.garments = {g, piece("G2")};
    library.routine = {Occasion::sport, Occasion::office, Occasion::office, Occasion::smart, Occasion::office,
        Occasion::casual, Occasion::casual};
    // The second key is not a date, and the round trip requires it to survive: day keys are not
    // validated on reading.
    library.occasions = {{"2025-03-10", Occasion::smart}, {"pas une date", Occasion::sport}};
    library.manual = {{"2025-03-11", Forecast{0.1, 1e21, 0, 1.0 / 3.0, 3}}};
    library.journal = {fit()};
    library.saved = {fit(), fit()};
    library.sourceIDs = {"S1"};
    library.walkthrough = false;
    // A negative value lies before the reference date, and its fraction must be kept.
    library.later = std::map<std::string, Date>{{"G1", Date{-86400.75}}};
    library.moods = std::map<std::string, std::string>{{"2025-03-10", "pull à col roulé"}};
    library.personalRevision = "r1";
    library.catalogRevision = "";
    // Index 4 lies beyond the two garments, and decoding must keep it as written rather than clamp
    // it.
    library.trash = std::vector<DiscardedGarment>{{piece("T1"), 4, Date{7.6e8}}};
    return library;
}

}  // namespace

TEST(Library, NewLibraryExactBytes) {
    EXPECT_EQ(encodeLibrary(LibraryData{}), newLibraryBytes);
    EXPECT_EQ(decodeLibrary(newLibraryBytes), LibraryData{});
    EXPECT_TRUE(LibraryData{}.emptyForRestore());
}

TEST(Library, FullyPopulatedRoundTrip) {
    const LibraryData library = fullLibrary();
    const std::string bytes = encodeLibrary(library);
    // The output is a single line, with slashes escaped and accented letters left as UTF-8.
    // Doubles use a short form: 0.1 stays 0.1 and a whole 11 has no decimal part.
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_NE(bytes.find(R"("color":"bleu\/vert")"), std::string::npos);
    EXPECT_NE(bytes.find("Laine mérinos"), std::string::npos);
    EXPECT_NE(bytes.find(R"("low":0.1)"), std::string::npos);
    EXPECT_NE(bytes.find(R"("high":11,)"), std::string::npos);
    const LibraryData back = decodeLibrary(bytes);
    EXPECT_EQ(back, library);
    // Encoding the decoded library must give the same bytes, so loading and saving without a
    // change does not alter the file.
    EXPECT_EQ(encodeLibrary(back), bytes);
    EXPECT_EQ(std::hash<SavedFit>{}(back.journal[0]), std::hash<SavedFit>{}(library.journal[0]));
}

// The library file is written straight from the records; it must be exactly what the value-tree
// writer, which sorts keys itself, gives for the same library.
TEST(Library, DirectWriterMatchesTheValueTree) {
    // Leaves the optional values unset, so the two writers are also compared on which keys they
    // omit.
    LibraryData sparse;
    sparse.garments = {piece("G")};
    Look look = lookOf({"B", "A1"});
    look.reasons = {"Léger/aéré"};
    look.missing = {Category::shoes};
    look.score = 72.5;
    for (const LibraryData& library : {LibraryData{}, sparse, fullLibrary()}) {
        EXPECT_EQ(encodeLibrary(library),
            brindlery::platform::json::write(toJson(library), {.pretty = false, .escapeSlashes = true}));
    }
    brindlery::platform::json::Output out;
    // Neither side is given options here, so their defaults must agree, including on the slash in
    // the reason text.
    writeJson(out, look);
    EXPECT_EQ(out.take(), brindlery::platform::json::write(toJson(look)));

    LibraryData broken;
    // The direct writer has to refuse a value JSON cannot express, with the JSON library's own
    // error type.
    broken.manual = {{"2025-03-11", Forecast{std::nan(""), 1, 0, 0, 0}}};
    EXPECT_THROW((void)encodeLibrary(broken), brindlery::platform::json::JsonError);
}

TEST(Library, KeysSortedAtEveryDepth) {
    LibraryData library;
    // Sorting goes by byte value and not alphabetically, so the capital "B" (0x42) comes before
    // "a" (0x61).
    library.occasions = {{"b", Occasion::office}, {"a", Occasion::office}, {"B", Occasion::office}};
    library.garments = {piece("G")};
    const std::string bytes = encodeLibrary(library);
    EXPECT_NE(bytes.find(R"("occasions":{"B":"office","a":"office","b":"office"})"), std::string::npos);
    EXPECT_NE(bytes.find(R"({"available":true,"brand":"","category":"knit","color":"","favorite":false,)"
                         R"("formality":0,"id":"G","name":"Pull","notes":"","warmth":0,"waterproof":false})"),
        std::string::npos)
        << bytes;
}

TEST(Library, RequiredAndOptionalKeys) {
    // Only the seven required keys: a new library apart from the routine as written.
    json doc = newLibraryJson();
    // Six entries instead of seven: the routine is read as written, neither padded nor replaced by
    // the default.
    doc["routine"] = json::array({"sport", "sport", "sport", "sport", "sport", "sport"});
    LibraryData expected;
    expected.routine.assign(6, Occasion::sport);
    EXPECT_EQ(decodeLibrary(doc.dump()), expected);

    // A required key must be present and not null; neither form falls back to a default.
    for (const char* key : {"garments", "routine", "occasions", "manual", "journal", "saved", "sourceIDs"}) {
        json missing = newLibraryJson();
        missing.erase(key);
        EXPECT_TRUE(decodeFails(missing.dump())) << key;
        json null = newLibraryJson();
        null[key] = nullptr;
        EXPECT_TRUE(decodeFails(null.dump())) << key;
    }
    json nulls = newLibraryJson();
    // For optional keys null means the same as absent, and the next encoding drops them together
    // with the unknown key.
    for (const char* key : {"walkthrough", "later", "moods", "personalRevision", "catalogRevision", "trash"}) {
        nulls[key] = nullptr;
    }
    nulls["unknownKey"] = {{"deep", 1}};
    EXPECT_EQ(decodeLibrary(nulls.dump()), LibraryData{});
    EXPECT_EQ(encodeLibrary(decodeLibrary(nulls.dump())), newLibraryBytes);
}

TEST(Library, StrictReadFailures) {
    const json fitJson = toJson(fit());
    json fitWithoutWorn = fitJson;
    fitWithoutWorn.erase("worn");
    json trashedPiece = toJson(DiscardedGarment{piece("T"), 0, Date{}});
    // The defect sits inside the nested garment, which shows that strict reading reaches down into
    // trashed pieces.
    trashedPiece["piece"]["category"] = "dress";
    json forecastWithFloatRain = toJson(Forecast{});
    forecastWithFloatRain["rain"] = 40.5;

    json savedDayAsText = fitJson;
    savedDayAsText["day"] = "2025";
    // Builds an object with a single key. Merging it into a fresh document replaces that key's
    // whole value, so each row has one defect.
    const auto patch = [](const char* key, json value) {
        json object = json::object();
        object[key] = std::move(value);
        return object;
    };
    const std::vector<std::pair<const char*, json>> patches{
        {"routine with weekend", patch("routine", json::array({"office", "weekend"}))},
        {"occasions with an unknown style", patch("occasions", json::object({{"2025-01-01", "party"}}))},
        {"fit without worn", patch("journal", json::array({fitWithoutWorn}))},
        {"fit day as text", patch("saved", json::array({savedDayAsText}))},
        {"trashed piece of unknown category", patch("trash", json::array({trashedPiece}))},
        {"manual rain not an integer", patch("manual", json::object({{"2025-01-01", forecastWithFloatRain}}))},
        {"garments not an array", patch("garments", json::object())},
        {"walkthrough as number", patch("walkthrough", 1)},
        {"later date as text", patch("later", json::object({{"G1", "demain"}}))},
        {"moods as list", patch("moods", json::array())},
        {"sourceIDs holding a number", patch("sourceIDs", json::array({1}))},
    };
    for (const auto& [what, change] : patches) {
        json doc = newLibraryJson();
        doc.update(change);
        EXPECT_TRUE(decodeFails(doc.dump())) << what;
    }
    // Covers empty input, other top-level types, truncated text, trailing content and an invalid
    // UTF-8 byte. In the last entry 1e400 exceeds the range of a double and must be refused, not
    // turned into infinity.
    const std::vector<std::string> malformed{
        "", "[]", "null", "{", "\"x\"", "{} {}", "\xff", newLibraryBytes + "x",
        R"({"garments":[],"journal":[],"manual":{"d":{"code":0,"high":0,"low":1e400,"rain":0,"wind":0}},)"
        R"("occasions":{},"routine":[],"saved":[],"sourceIDs":[]})"};
    for (const std::string& bytes : malformed) {
        EXPECT_TRUE(decodeFails(bytes)) << bytes;
    }
}

TEST(Library, DatesAreExactSecondsSinceReference) {
    json doc = newLibraryJson();
    doc["later"] = {{"A", 0}, {"B", 7.123456789012345e8}, {"C", -1.5}};
    const LibraryData library = decodeLibrary(doc.dump());
    EXPECT_EQ(library.later->at("A"), Date{0});
    // Dates count seconds from 1 January 2001 UTC, so zero corresponds to 978307200 in Unix time.
    EXPECT_EQ(library.later->at("A").unixTime(), 978307200.0);
    EXPECT_EQ(library.later->at("B").seconds, 7.123456789012345e8);
    EXPECT_EQ(library.later->at("C").seconds, -1.5);
    EXPECT_EQ(decodeLibrary(encodeLibrary(library)), library);
}

TEST(Library, NonFiniteDoubleCannotBeWritten) {
    // JSON has no notation for NaN or infinity. Throwing stops the save before a file is produced
    // that could not be read back, for forecasts and dates alike.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()}) {
        LibraryData library;
        library.manual["2025-01-01"] = Forecast{bad, 1, 0, 0, 0};
        EXPECT_ANY_THROW((void)encodeLibrary(library));
        LibraryData dated;
        dated.later = std::map<std::string, Date>{{"G", Date{bad}}};
        EXPECT_ANY_THROW((void)encodeLibrary(dated));
    }
}

TEST(Library, SlashInNotesIsEscapedAndReadsBack) {
    LibraryData library;
    Garment g = piece("G");
    g.notes = "laver 1/2 cycle </script>";
    library.garments = {g};
    const std::string bytes = encodeLibrary(library);
    // The escape exists only in the file: "1/2" is written as "1\/2" and decodes to the original
    // text.
    EXPECT_NE(bytes.find(R"("notes":"laver 1\/2 cycle <\/script>")"), std::string::npos);
    EXPECT_EQ(decodeLibrary(bytes).garments[0].notes, g.notes);
}

TEST(Library, EmptyForRestore) {
    // Settings and day-to-day choices do not count as content, and neither does a trash that is
    // present but empty.
    LibraryData settingsOnly;
    settingsOnly.occasions["2025-03-10"] = Occasion::sport;
    settingsOnly.manual["2025-03-10"] = Forecast{1, 2, 3, 4, 5};
    settingsOnly.routine.assign(7, Occasion::casual);
    settingsOnly.walkthrough = false;
    settingsOnly.later = std::map<std::string, Date>{{"G", Date{1}}};
    settingsOnly.moods = std::map<std::string, std::string>{{"2025-03-10", "lin"}};
    settingsOnly.trash = std::vector<DiscardedGarment>{};
    EXPECT_TRUE(settingsOnly.emptyForRestore());

    // Each row adds one thing to a new library, and that alone must make it non-empty. Revisions
    // count by presence, so even an empty personalRevision is enough.
    const std::vector<std::pair<const char*, void (*)(LibraryData&)>> filled{
        {"garment", [](LibraryData& l) { l.garments = {piece("G")}; }},
        {"trashed piece", [](LibraryData& l) { l.trash = std::vector<DiscardedGarment>{{piece("T"), 0, {}}}; }},
        {"journal", [](LibraryData& l) { l.journal = {fit()}; }},
        {"saved", [](LibraryData& l) { l.saved = {fit()}; }},
        {"sourceIDs", [](LibraryData& l) { l.sourceIDs = {"S"}; }},
        {"personalRevision", [](LibraryData& l) { l.personalRevision = ""; }},
        {"catalogRevision", [](LibraryData& l) { l.catalogRevision = "c"; }},
    };
    for (const auto& [what, fill] : filled) {
        LibraryData library;
        fill(library);
        EXPECT_FALSE(library.emptyForRestore()) << what;
    }
}

TEST(Look, IdentifierFromSortedLengthPrefixedPieces) {
    // Ids are sorted first, then each is prefixed with its length: "B" and "A1" give "2:A1" then
    // "1:B", whatever order they came in. Sorting the prefixed text instead would put "1:C" before
    // "2:AB". Duplicates are kept, and lengths count bytes, so "é" has length 2.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{}, ""},
        {{"B", "A1"}, "2:A11:B"},
        {{"A1", "B"}, "2:A11:B"},
        {{"A", "A"}, "1:A1:A"},
        {{"AB", "C"}, "2:AB1:C"},
        {{"A", "BC"}, "1:A2:BC"},
        {{"é"}, "2:é"},
    };
    for (const auto& [ids, expected] : cases) EXPECT_EQ(lookOf(ids).id(), expected);
    // Without the lengths both looks would be identified as "ABC".
    EXPECT_NE(lookOf({"AB", "C"}).id(), lookOf({"A", "BC"}).id());
}

TEST(Look, JsonRoundTrip) {
    Look look = lookOf({"G1", "G2"});
    look.reasons = {"Il fait frais"};
    look.missing = {Category::shoes};
    look.score = 87.5;
    const json value = toJson(look);
    EXPECT_EQ(lookFromJson(value), look);
    json bad = value;
    // An unknown category must be refused, not skipped, when a look is read.
    bad["missing"] = {"socks"};
    EXPECT_ANY_THROW((void)lookFromJson(bad));
    EXPECT_EQ(discardedGarmentFromJson(toJson(DiscardedGarment{piece("T"), 3, Date{2.5}})),
        (DiscardedGarment{piece("T"), 3, Date{2.5}}));
}
