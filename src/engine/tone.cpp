/*
 * Reads a garment's free texts by searching a folded copy for known French and English words. Two
 * readings stand side by side and do not consult each other: toneOf picks one colour family by
 * bare substring search, while the StyleCue constructor searches space-framed words for shade,
 * canonical colour, pattern and linen. For "bleu marine" the first answers neutral, the second a
 * dark shade named "bleu marine". The fromRaw specialisations at the end invert the rawValue
 * functions.
 */
#include "engine/tone.hpp"

#include <utility>

#include "engine/text_prefix.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

namespace text = platform::text;

// ---------------------------------------------------------------------------------------------
// Tone

std::string_view rawValue(Tone tone) {
    switch (tone) {
        case Tone::neutral: return "neutral";
        case Tone::blue: return "blue";
        case Tone::green: return "green";
        case Tone::red: return "red";
        case Tone::yellow: return "yellow";
        case Tone::violet: return "violet";
        case Tone::mixed: return "mixed";
        case Tone::unknown: return "unknown";
    }
    // Reached only by a value outside the enumerators. With no default label above, a compiler can
    // warn when a new tone lacks its case.
    return "unknown";
}

namespace {

using Words = std::span<const std::string_view>;

// These entries are compared with folded text, so each must itself be lower-case and accent-free
// or it could never be found. Fragments are enough: "multicol" catches both "multicolore" and
// "multicolor".
constexpr std::string_view mixedWords[] = {"multicol", "imprime", "pattern"};
constexpr std::string_view neutralWords[] = {"noir", "blanc", "gris", "beige", "marine", "navy", "ecru", "creme",
    "ivoire", "taupe", "camel", "marron", "brun", "black", "white", "grey", "gray", "brown", "cream", "anthracite"};
constexpr std::string_view blueWords[] = {"bleu", "blue", "denim", "indigo", "turquoise"};
constexpr std::string_view greenWords[] = {"vert", "green", "olive", "kaki", "khaki"};
constexpr std::string_view redWords[] = {"rouge", "bordeaux", "rose", "pink", "red", "burgundy", "corail"};
constexpr std::string_view yellowWords[] = {"jaune", "yellow", "moutarde", "orange", "ocre"};
constexpr std::string_view violetWords[] = {"violet", "mauve", "purple", "lilas"};

// The span borrows its words from the constant arrays above, which last as long as the program.
struct ToneRow {
    Tone tone;
    Words words;
};

// Tested in order: a multicolour mention wins over any colour, neutrals over hues ("bleu marine"
// is a neutral navy).
constexpr ToneRow toneRows[] = {
    {Tone::mixed, mixedWords},
    {Tone::neutral, neutralWords},
    {Tone::blue, blueWords},
    {Tone::green, greenWords},
    {Tone::red, redWords},
    {Tone::yellow, yellowWords},
    {Tone::violet, violetWords},
};

bool containsAny(std::string_view haystack, Words words) {
    for (std::string_view word : words) {
        if (haystack.find(word) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

Tone toneOf(std::string_view color) {
    const std::string lowered = text::folded(color);
    // The first row with a hit decides and later rows are not read: "rose et noir" gives neutral,
    // because "noir" sits in the neutral row, ahead of the red one.
    for (const ToneRow& row : toneRows) {
        if (containsAny(lowered, row.words)) return row.tone;
    }
    return Tone::unknown;
}

// ---------------------------------------------------------------------------------------------
// StyleCue

std::string_view rawValue(StyleCue::Shade shade) {
    switch (shade) {
        case StyleCue::Shade::light: return "light";
        case StyleCue::Shade::dark: return "dark";
        case StyleCue::Shade::other: return "other";
    }
    return "other";
}

namespace {

// The spaces belong to each entry and ask for a whole word in framed text: " clair " is found in "
// bleu clair " but not in " eclair ".
constexpr std::string_view lightWords[] = {
    " blanc ", " ecru ", " ivoire ", " creme ", " beige ", " clair ", " ciel ", " sable ", " white "};
constexpr std::string_view darkWords[] = {
    " noir ", " marine ", " nuit ", " anthracite ", " fonce ", " sombre ", " foret ", " black ", " navy "};
// A trailing space asks for the whole word; without it any word beginning so matches.
constexpr std::string_view patternWords[] = {
    " motif", " imprime", " rayure", " raye ", " rayee ", " carreaux ", " motifs ", " fleuri"};
constexpr std::string_view linenWords[] = {" lin ", " linen "};

// Limits count user-perceived characters, not bytes, and apply before the text is folded.
constexpr std::size_t colorLength = 120;
constexpr std::size_t nameLength = 128;
constexpr std::size_t materialLength = 160;

std::string prefixWords(std::string_view value, std::size_t length) {
    // characterPrefix may return a view into this string, so it has to live until words() has
    // built its own result.
    std::string cut;
    return StyleCue::words(detail::characterPrefix(value, length, cut));
}

}  // namespace

std::string StyleCue::words(std::string_view value) { return text::framedWords(value, text::frenchFrance); }

std::span<const StyleCue::Color> StyleCue::colors() {
    static const std::vector<Color> table = [] {
        // Compound names stand before their parts so that "bleu marine" is not read as "bleu".
        const std::string_view names[] = {"bleu marine", "bleu nuit", "bleu ciel", "bleu clair", "bleu foncé",
            "vert forêt", "gris clair", "gris foncé", "anthracite", "marine", "indigo", "bleu", "blanc", "écru",
            "ivoire", "crème", "noir", "gris", "beige", "sable", "camel", "marron", "cognac", "brun", "bordeaux",
            "rouge", "rose", "orange", "jaune", "ocre", "vert", "olive", "kaki", "violet", "lilas", "argenté",
            "doré"};
        std::vector<Color> built;
        built.reserve(std::size(names));
        // Keys pass through the same words() as garment text, so "bleu foncé" is stored as " bleu
        // fonce " and still matches a text typed without the accent, while the name keeps it for
        // display.
        for (std::string_view name : names) built.push_back({words(name), std::string(name)});
        return built;
    }();
    return table;
}

StyleCue::StyleCue(const model::Garment& garment) {
    const std::string colorWords = prefixWords(garment.color, colorLength);
    const std::string nameWords = prefixWords(garment.name, nameLength);
    // A missing material reads as empty text, which holds no linen word, so linen stays false.
    const std::string materialWords = prefixWords(garment.material.value_or(std::string()), materialLength);

    const bool light = containsAny(colorWords, lightWords);
    const bool dark = containsAny(colorWords, darkWords);
    // A text naming both ends has no single shade, and the colour table is skipped: "noir et
    // blanc" hits " noir " and " blanc ", giving other and "bicolore".
    if (light && dark) {
        shade = Shade::other;
        color = "bicolore";
    } else {
        shade = light ? Shade::light : dark ? Shade::dark : Shade::other;
        // Table order decides, not position in the text. "Vert foncé" is dark, matches no compound
        // entry and so is named "vert". When no key is found, the colour stays absent.
        for (const Color& entry : colors()) {
            if (colorWords.find(entry.key) != std::string::npos) {
                color = entry.name;
                break;
            }
        }
    }
    pattern = containsAny(nameWords, patternWords);
    linen = containsAny(materialWords, linenWords);
}

bool StyleCue::complementary(model::GarmentCut a, model::GarmentCut b) {
    using model::GarmentCut;
    // Oversized with slim passes; slim with regular fails, because both count as fitted.
    const auto loose = [](GarmentCut c) { return c == GarmentCut::relaxed || c == GarmentCut::oversized; };
    const auto fitted = [](GarmentCut c) { return c == GarmentCut::slim || c == GarmentCut::regular; };
    return (loose(a) && fitted(b)) || (fitted(a) && loose(b));
}

}  // namespace brindlery::engine

namespace brindlery::model {

// Inverts rawValue by trying each case, so spelling and letter case must match exactly. A tone
// left out of toneCases could not be read back.
template <>
std::optional<engine::Tone> fromRaw<engine::Tone>(std::string_view raw) {
    for (engine::Tone tone : engine::toneCases) {
        if (engine::rawValue(tone) == raw) return tone;
    }
    return std::nullopt;
}

template <>
std::optional<engine::StyleCue::Shade> fromRaw<engine::StyleCue::Shade>(std::string_view raw) {
    for (engine::StyleCue::Shade shade : engine::shadeCases) {
        if (engine::rawValue(shade) == raw) return shade;
    }
    return std::nullopt;
}

}  // namespace brindlery::model
