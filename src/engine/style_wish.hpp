#pragma once
// The day's wish, typed freely in French ("un pull marine pour le bureau, sans baskets"), read
// into the occasion it names and the palette keys it asks for or excludes.
//
// An immutable value: parsing and matching keep no state and are safe on any thread. The palette
// is built once, on first use.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/garment.hpp"

namespace brindlery::engine {

struct StyleWish {
    // One palette entry: the key stored in `prefer`/`avoid` and the folded words searched for it.
    struct Entry {
        std::string key;
        std::vector<std::string> synonyms;
    };

    // Bonus per wished key a garment matches, and its ceiling.
    static constexpr double keyBonus = 6.5;
    static constexpr double maximumBonus = 10.0;
    // The typed text is cut to this many characters before anything is read.
    static constexpr std::size_t maximumLength = 220;

    // The text trimmed of white space and line ends, cut to its first 220 characters.
    std::string raw;
    // The occasion the text names.
    std::optional<model::Occasion> occasion;
    // Keys asked for and keys excluded, each in palette order; no key is in both.
    std::vector<std::string> prefer;
    std::vector<std::string> avoid;

    // The empty wish.
    StyleWish() = default;
    // Parses a wish; never fails.
    explicit StyleWish(std::string_view text);

    bool operator==(const StyleWish&) const = default;

    // The garments that match no excluded key, in their order.
    std::vector<model::Garment> apply(const std::vector<model::Garment>& garments) const;
    // 6.5 per wished key the garment matches, at most 10.
    double bonus(const model::Garment& garment) const;
    // The wished keys the garment matches, in `prefer` order.
    std::vector<std::string> matches(const model::Garment& garment) const;
    // Whether a garment matches one palette key; a key outside the palette matches nothing.
    static bool matches(std::string_view key, const model::Garment& garment);

    // «Bureau · Bleu, Pull · Sans baskets ni jean»; the empty wish gives "".
    std::string summary() const;

    // The 39 palette entries, in order; the first nine are the colour keys.
    static std::span<const Entry> palette();

    // The wish's folding: French case and accent folding, every run outside a–z and 0–9 made one
    // space, framed with spaces, then the mérinos and demi-zip spellings made one word form each.
    static std::string terms(std::string_view text);
};

std::size_t hashValue(const StyleWish& wish);

}  // namespace brindlery::engine

template <>
struct std::hash<brindlery::engine::StyleWish> {
    std::size_t operator()(const brindlery::engine::StyleWish& wish) const {
        return brindlery::engine::hashValue(wish);
    }
};
