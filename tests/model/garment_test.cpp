/*
 * Tests the garment record and the rules built on it: enum raw values, strict JSON reading, text
 * recognition, season lookup, purchase review and hashing. The JSON tests start from one minimal
 * valid object and alter it, so a failure can be traced to the altered key. The rule tests use
 * table rows or small garments and compare whole records where side effects matter. Nothing
 * touches the disk, but the season test replaces the device time zone for its duration.
 */
#include "model/garment.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "model/library.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

using namespace brindlery::model;
using nlohmann::json;
namespace dates = brindlery::platform::dates;

namespace {

// Holds the required keys and no optional ones. It must stay valid, because the failure tests
// change one key at a time and would otherwise pass for the wrong reason.
json minimalGarment() {
    return json::parse(R"({"id":"G1","name":"Chemise","category":"top","brand":"","color":"blanc",
        "warmth":1,"formality":2,"waterproof":false,"favorite":false,"available":true,"notes":""})");
}

Garment garmentFrom(const json& value) { return garmentFromJson(value); }

// A failure counts only if it is a std::exception, and its message must not be empty. Anything
// else thrown escapes and fails the test.
bool readFails(const json& value) {
    try {
        (void)garmentFrom(value);
        return false;
    } catch (const std::exception& error) {
        EXPECT_STRNE(error.what(), "");
        return true;
    }
}

// The id is fixed, so two garments made with the same name and category compare equal.
Garment accessory(std::string name, Category category = Category::accessory) {
    Garment g;
    g.id = "A";
    g.name = std::move(name);
    g.category = category;
    return g;
}

}  // namespace

TEST(Enumerations, RawValuesAreStrictAndOrdered) {
    EXPECT_EQ(allCases<Category>.size(), 7u);
    EXPECT_EQ(allCases<Category>[2], Category::onePiece);
    for (Category c : allCases<Category>) EXPECT_EQ(fromRaw<Category>(rawValue(c)), c);
    for (Season s : allCases<Season>) EXPECT_EQ(fromRaw<Season>(rawValue(s)), s);
    for (Occasion o : allCases<Occasion>) EXPECT_EQ(fromRaw<Occasion>(rawValue(o)), o);
    for (GarmentCut c : allCases<GarmentCut>) EXPECT_EQ(fromRaw<GarmentCut>(rawValue(c)), c);
    // Matching is exact: a different case, a trailing space and the empty string are refused
    // rather than normalised.
    for (std::string_view bad : {"Top", "dress", "top ", "", "onepiece"}) {
        EXPECT_FALSE(fromRaw<Category>(bad)) << bad;
    }
    EXPECT_FALSE(fromRaw<Season>("Spring"));
    EXPECT_FALSE(fromRaw<Occasion>("weekend"));
    EXPECT_EQ(label(Category::outerwear), "Veste ou manteau");
    EXPECT_EQ(label(Category::onePiece), "Pièce unique");
    EXPECT_EQ(label(Season::summer), "Été");
    EXPECT_EQ(label(Occasion::casual), "Décontracté");
}

TEST(GarmentJson, MinimalReadsWithOptionalsAbsentAndWritesBackTheSameKeys) {
    const Garment g = garmentFrom(minimalGarment());
    EXPECT_EQ(g.id, "G1");
    EXPECT_EQ(g.category, Category::top);
    EXPECT_FALSE(g.fitLabel);
    EXPECT_FALSE(g.preferredSeasons);
    EXPECT_EQ(toJson(g), minimalGarment());
}

TEST(GarmentJson, StrictReadFailures) {
    struct Case {
        const char* what;
        const char* key;
        json value;  // discarded key when null and `erase` is set
        // Separates a missing key from one present with null: when false, the value is written
        // even if it is null. Both forms must fail for a required key such as notes.
        bool erase;
    };
    const std::vector<Case> cases{
        {"notes missing", "notes", nullptr, true},
        {"notes null", "notes", nullptr, false},
        {"category dress", "category", "dress", false},
        {"category Top", "category", "Top", false},
        {"season Spring", "preferredSeasons", json::array({"Spring"}), false},
        {"warmth 2.5", "warmth", 2.5, false},
        {"warmth as text", "warmth", "2", false},
        {"waterproof as number", "waterproof", 0, false},
        {"name as number", "name", 3, false},
        {"optional of wrong type", "modelName", 4, false},
        {"hint without evidence", "purchaseHint", json::object({{"brand", "X"}}), false},
        {"profile with unknown context", "profile",
            json::parse(R"({"number":1,"seasons":[],"contexts":["party"],"fromOstrel":true,"labels":[]})"),
            false},
    };
    for (const Case& c : cases) {
        json value = minimalGarment();
        if (c.erase) {
            value.erase(c.key);
        } else {
            value[c.key] = c.value;
        }
        EXPECT_TRUE(readFails(value)) << c.what;
    }
    // The top-level value must itself be an object.
    EXPECT_TRUE(readFails(json::array()));
    EXPECT_TRUE(readFails(json("text")));
}

TEST(GarmentJson, NullAndEmptyOptionalsAndUnknownKeys) {
    json value = minimalGarment();
    // An empty string or empty array is a present value and survives a round trip, whereas null
    // reads as absent and its key is then omitted on writing. Unknown keys are accepted but not
    // kept.
    value["modelName"] = "";
    value["sizeLabel"] = nullptr;
    value["excludedSeasons"] = json::array();
    value["colour2"] = "rouge";
    // Reading checks the type of warmth but sets no upper limit that 7 would break.
    value["warmth"] = 7;
    const Garment g = garmentFrom(value);
    EXPECT_EQ(g.modelName, std::optional<std::string>(""));
    EXPECT_FALSE(g.sizeLabel);
    EXPECT_EQ(g.excludedSeasons, std::optional<std::vector<Season>>(std::vector<Season>{}));
    EXPECT_EQ(g.warmth, 7);

    const json written = toJson(g);
    EXPECT_EQ(written.at("modelName"), "");
    EXPECT_FALSE(written.contains("sizeLabel"));
    EXPECT_EQ(written.at("excludedSeasons"), json::array());
    EXPECT_FALSE(written.contains("colour2"));
}

TEST(GarmentJson, IntegralFloatReadsAsInt) {
    json value = minimalGarment();
    // A number written as 2.0 has no fractional part and is accepted, while 2.5 is refused in the
    // failure table above.
    value["warmth"] = 2.0;
    EXPECT_EQ(garmentFrom(value).warmth, 2);
}

TEST(GarmentRules, SocksAndCaps) {
    struct Case {
        const char* name;
        Category category;
        bool socks;
        bool cap;
    };
    // Recognition ignores case and works on whole words: "Chaussettesxl" and "Capuche" fail
    // because the word runs on, while a hyphen or a typographic apostrophe ends a word. The
    // category must also be accessory, so the same "Cap" is a cap in one row and not in the last.
    const std::vector<Case> cases{
        {"Chaussettes laine", Category::accessory, true, false},
        {"Bonnet-chaussette", Category::accessory, true, false},
        {"Chaussettesxl", Category::accessory, false, false},
        {"Socks boots", Category::shoes, false, false},
        {"SOCQUETTES 2", Category::accessory, true, false},
        {"Casquette NY", Category::accessory, false, true},
        {"Capuche", Category::accessory, false, false},
        {"Cap", Category::accessory, false, true},
        {"l’cap", Category::accessory, false, true},
        {"Cap", Category::top, false, false},
    };
    for (const Case& c : cases) {
        const Garment g = accessory(c.name, c.category);
        EXPECT_EQ(g.isSocks(), c.socks) << c.name;
        EXPECT_EQ(g.isBaseballCap(), c.cap) << c.name;
    }
}

TEST(GarmentRules, CutReader) {
    // Case is ignored even on accented letters, as "CINTRÉE" shows. A hyphen is not treated as a
    // space here: "Wide leg" is relaxed but "Wide-leg" is unknown. Absent, empty and unrecognised
    // text give unknown instead of an error.
    const std::vector<std::pair<std::optional<std::string>, GarmentCut>> cases{
        {std::nullopt, GarmentCut::unknown},
        {"", GarmentCut::unknown},
        {"Extra Large Fit", GarmentCut::oversized},
        {"Slim classique", GarmentCut::slim},
        {"Coupe droite", GarmentCut::regular},
        {"Wide-leg", GarmentCut::unknown},
        {"Wide leg", GarmentCut::relaxed},
        {"AMPLE", GarmentCut::relaxed},
        {"Ajustée", GarmentCut::slim},
        {"CINTRÉE", GarmentCut::slim},
        {"Standard", GarmentCut::regular},
        {"Ample", GarmentCut::relaxed},
        {"Oversize", GarmentCut::oversized},
        {"Non précisée", GarmentCut::unknown},
    };
    for (const auto& [text, cut] : cases) {
        EXPECT_EQ(garmentCut(text), cut) << text.value_or("<none>");
    }
    // The displayed label must read back as the same cut, so changing a label can also require a
    // change to the reader.
    for (GarmentCut cut : allCases<GarmentCut>) EXPECT_EQ(garmentCut(label(cut)), cut);
}

TEST(GarmentRules, SeasonText) {
    WardrobeProfile p;
    EXPECT_EQ(seasonText(p), "");
    // Names follow the order of the list, not that of the calendar, so winter comes first here.
    p.seasons = {Season::winter, Season::spring};
    EXPECT_EQ(seasonText(p), "Hiver, Printemps");
    // Four entries give the whole-year text even though spring appears twice and autumn is
    // missing.
    p.seasons = {Season::spring, Season::spring, Season::summer, Season::winter};
    EXPECT_EQ(seasonText(p), "Toute l’année");
    p.seasons = {Season::summer};
    EXPECT_EQ(seasonText(p), "Été");
}

TEST(GarmentRules, SeasonForDateInDeviceZone) {
    // Must stay alive through the loop, since seasonForDate takes no zone and reads the device's.
    const dates::ScopedDeviceTimeZone zone(dates::TimeZone::named("Europe/Zurich"));
    struct Case {
        int month, day;
        Season season;
    };
    // Seasons start on the first of a month, so the rows sit on both sides of the boundaries. In
    // Zurich, 1 March at 00:30 is 28 February at 23:30 UTC, so a calculation in UTC would answer
    // winter instead of spring.
    for (const Case& c : std::vector<Case>{{3, 1, Season::spring}, {8, 31, Season::summer},
             {11, 30, Season::autumn}, {12, 1, Season::winter}, {2, 28, Season::winter}}) {
        // Just after local midnight, which is still the previous month in UTC.
        const Date date = *dates::makeDate({2025, c.month, c.day, 0, 30, 0, 0}, dates::deviceTimeZone());
        EXPECT_EQ(seasonForDate(date), c.season) << c.month << "/" << c.day;
    }
}

TEST(GarmentRules, ReviewPurchase) {
    Garment base = accessory("Écharpe");
    // The notes hold exactly the brand-check text and the brand is empty, which is the state in
    // which accepting the hint fills the brand and clears the note.
    base.notes = std::string(brandCheckNote);
    base.purchaseHint = PurchaseHint{"Ticket du 3 mars", "Lumen", "Nord", "M"};

    Garment accepted = base;
    accepted.reviewPurchase(true);
    EXPECT_EQ(accepted.brand, "Lumen");
    EXPECT_EQ(accepted.notes, "");
    EXPECT_EQ(accepted.modelName, std::optional<std::string>("Nord"));
    EXPECT_EQ(accepted.sizeLabel, std::optional<std::string>("M"));
    EXPECT_FALSE(accepted.purchaseHint);
    EXPECT_EQ(accepted.purchaseReviewed, std::optional<bool>(true));

    // Values already entered win over the hint, and because the brand was not taken from it, the
    // note stays.
    Garment branded = base;
    branded.brand = "Autre";
    branded.modelName = "Gardé";
    branded.reviewPurchase(true);
    EXPECT_EQ(branded.brand, "Autre");
    EXPECT_EQ(branded.notes, brandCheckNote);
    EXPECT_EQ(branded.modelName, std::optional<std::string>("Gardé"));

    // Refusing drops the hint and marks the review as done. The whole-record comparison shows that
    // nothing else changes.
    Garment refused = base;
    refused.reviewPurchase(false);
    Garment expected = base;
    expected.purchaseHint.reset();
    expected.purchaseReviewed = true;
    EXPECT_EQ(refused, expected);

    // Without a hint the call does nothing, and purchaseReviewed stays unset even though true was
    // passed.
    Garment noHint = accessory("Gants");
    noHint.reviewPurchase(true);
    EXPECT_EQ(noHint, accessory("Gants"));
}

TEST(GarmentHash, AgreesWithEquality) {
    Garment a = accessory("Gants");
    Garment b = a;
    EXPECT_EQ(std::hash<Garment>{}(a), std::hash<Garment>{}(b));
    // A default profile is not the same as no profile. Only equality is checked, because unequal
    // values may share a hash.
    b.profile = WardrobeProfile{};
    EXPECT_NE(a, b);
    std::unordered_set<Garment> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
    // The two zeros compare equal but differ in their bits, so hashing the raw bytes would break
    // the rule that equal values have equal hashes.
    Forecast zero{0.0, 1, 2, 3, 4};
    Forecast negativeZero{-0.0, 1, 2, 3, 4};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<Forecast>{}(zero), std::hash<Forecast>{}(negativeZero));
}
