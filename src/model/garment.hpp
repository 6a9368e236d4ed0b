#pragma once
// One piece of clothing and the closed enumerations that describe it.
//
// Plain values: copying a garment copies everything, nothing is shared. No value is checked on
// construction; the library-wide rules (unique identifiers, seven-day routine) belong to the store.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dates/date.hpp"
#include "platform/json/value.hpp"

namespace brindlery::model {

using platform::dates::Date;

// Closed enumerations of the model share these two templates; each enumeration specialises them.
// `fromRaw` is an exact, case-sensitive match of the whole raw value.
template <class E>
std::optional<E> fromRaw(std::string_view raw);
template <class E>
inline constexpr std::span<const E> allCases{};

// ---------------------------------------------------------------------------------------------
// Enumerations

enum class Category { top, bottom, onePiece, knit, outerwear, shoes, accessory };
inline constexpr std::array<Category, 7> categoryCases{Category::top, Category::bottom, Category::onePiece,
    Category::knit, Category::outerwear, Category::shoes, Category::accessory};
template <>
inline constexpr std::span<const Category> allCases<Category> = categoryCases;
std::string_view rawValue(Category category);
template <>
std::optional<Category> fromRaw<Category>(std::string_view raw);
// "Haut", "Bas", "Pièce unique", "Maille", "Veste ou manteau", "Chaussures", "Accessoire".
std::string_view label(Category category);

enum class Season { spring, summer, autumn, winter };
inline constexpr std::array<Season, 4> seasonCases{Season::spring, Season::summer, Season::autumn,
    Season::winter};
template <>
inline constexpr std::span<const Season> allCases<Season> = seasonCases;
std::string_view rawValue(Season season);
template <>
std::optional<Season> fromRaw<Season>(std::string_view raw);
// "Printemps", "Été", "Automne", "Hiver".
std::string_view label(Season season);
// The season of a moment, from its month in the device's current time zone
// (3–5 spring, 6–8 summer, 9–11 autumn, otherwise winter).
Season seasonForDate(Date date);

enum class Occasion { office, smart, casual, sport };
inline constexpr std::array<Occasion, 4> occasionCases{Occasion::office, Occasion::smart, Occasion::casual,
    Occasion::sport};
template <>
inline constexpr std::span<const Occasion> allCases<Occasion> = occasionCases;
std::string_view rawValue(Occasion occasion);
template <>
std::optional<Occasion> fromRaw<Occasion>(std::string_view raw);
// "Bureau", "Habillé", "Décontracté", "Sport".
std::string_view label(Occasion occasion);

// The cut of a piece. Never stored: always read again from the free text `Garment::fitLabel`.
enum class GarmentCut { unknown, slim, regular, relaxed, oversized };
inline constexpr std::array<GarmentCut, 5> garmentCutCases{GarmentCut::unknown, GarmentCut::slim,
    GarmentCut::regular, GarmentCut::relaxed, GarmentCut::oversized};
template <>
inline constexpr std::span<const GarmentCut> allCases<GarmentCut> = garmentCutCases;
std::string_view rawValue(GarmentCut cut);
template <>
std::optional<GarmentCut> fromRaw<GarmentCut>(std::string_view raw);
// The editor's names: "Non précisée", "Ajustée", "Standard", "Ample", "Oversize".
std::string_view label(GarmentCut cut);
// Reads a cut from free text (folded, then substring word lists); never fails.
GarmentCut garmentCut(const std::optional<std::string>& fitLabel);
GarmentCut garmentCut(std::string_view fitLabel);

// ---------------------------------------------------------------------------------------------
// Sub-records

// Purchase facts found for a piece, waiting for the user's answer.
struct PurchaseHint {
    std::string evidence;
    std::optional<std::string> brand;
    std::optional<std::string> model;
    std::optional<std::string> size;

    bool operator==(const PurchaseHint&) const = default;
};

// A classification carried from an earlier catalogue; shown and kept, never edited here.
struct WardrobeProfile {
    std::int64_t number = 0;
    std::vector<Season> seasons;
    std::vector<Occasion> contexts;
    bool fromOstrel = false;
    std::vector<std::string> labels;
    std::optional<std::string> cut;
    std::optional<std::string> reference;
    std::optional<std::string> evidence;

    bool operator==(const WardrobeProfile&) const = default;
};

// "" without seasons, "Toute l’année" for exactly four entries, otherwise the names joined by ", ".
std::string seasonText(const WardrobeProfile& profile);

// ---------------------------------------------------------------------------------------------
// Garment: 29 stored fields, in their stored order.

struct Garment {
    std::string id;
    std::string name;
    Category category = Category::top;
    std::string brand;
    std::string color;
    std::int64_t warmth = 0;
    std::int64_t formality = 0;
    bool waterproof = false;
    std::optional<std::string> photo;
    std::optional<std::string> originalPhoto;
    std::optional<std::string> editedPhoto;
    std::optional<std::string> photoStudio;
    bool favorite = false;
    bool available = true;
    std::string notes;
    std::optional<std::vector<Season>> preferredSeasons;
    std::optional<std::vector<Season>> excludedSeasons;
    std::optional<std::string> feedback;
    std::optional<bool> reviewed;
    std::optional<std::string> modelName;
    std::optional<std::string> material;
    std::optional<std::string> details;
    std::optional<std::string> sizeLabel;
    std::optional<PurchaseHint> purchaseHint;
    std::optional<bool> purchaseReviewed;
    std::optional<WardrobeProfile> profile;
    std::optional<std::string> fitLabel;
    std::optional<std::string> productCode;
    std::optional<std::string> quantityLabel;

    bool operator==(const Garment&) const = default;

    // An accessory whose name holds one of the sock words ("chaussette", "socks", …) as a whole word.
    bool isSocks() const;
    // An accessory whose name holds one of the cap words ("casquette", "cap", …) as a whole word.
    bool isBaseballCap() const;
    // Applies the user's answer to `purchaseHint`; without a hint nothing changes.
    void reviewPurchase(bool accept);
};

// The note the import leaves on a piece whose brand must be read from its label.
inline constexpr std::string_view brandCheckNote = "Marque à vérifier sur l’étiquette.";

// ---------------------------------------------------------------------------------------------
// JSON form. Keys are the field names; an absent optional is left out, never null. Reading is
// strict (missing required key, null in a required field, wrong type, non-integer Int or unknown
// raw value fail the whole read with platform::json's decoding error); unknown keys are dropped.

nlohmann::json toJson(Category category);
nlohmann::json toJson(Season season);
nlohmann::json toJson(Occasion occasion);
nlohmann::json toJson(const PurchaseHint& hint);
nlohmann::json toJson(const WardrobeProfile& profile);
nlohmann::json toJson(const Garment& garment);

// Strict readers; `path` names the value in error details ("garments[3]").
PurchaseHint purchaseHintFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
WardrobeProfile wardrobeProfileFromJson(const nlohmann::json& value, const platform::json::Path& path = {});
Garment garmentFromJson(const nlohmann::json& value, const platform::json::Path& path = {});

// ---------------------------------------------------------------------------------------------
// Hashing, consistent with equality; in-memory use only.

std::size_t hashValue(const PurchaseHint& hint);
std::size_t hashValue(const WardrobeProfile& profile);
std::size_t hashValue(const Garment& garment);

}  // namespace brindlery::model

template <>
struct std::hash<brindlery::model::PurchaseHint> {
    std::size_t operator()(const brindlery::model::PurchaseHint& v) const { return brindlery::model::hashValue(v); }
};
template <>
struct std::hash<brindlery::model::WardrobeProfile> {
    std::size_t operator()(const brindlery::model::WardrobeProfile& v) const {
        return brindlery::model::hashValue(v);
    }
};
template <>
struct std::hash<brindlery::model::Garment> {
    std::size_t operator()(const brindlery::model::Garment& v) const { return brindlery::model::hashValue(v); }
};
