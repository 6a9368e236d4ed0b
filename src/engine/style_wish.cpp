/*
 * Turns a typed French wish into palette keys to prefer or avoid and an optional occasion, then
 * filters and scores garments with them. The text is folded to plain words framed by spaces, and
 * each key's synonyms are looked up as whole words, with the words just before deciding between
 * wanted and refused. Garments are folded the same way, but their words are tested by their
 * beginnings or by category, cut and warmth. The constructor does all the parsing; apply, bonus,
 * matches and summary just read its results.
 */
#include "engine/style_wish.hpp"

#include <algorithm>
#include <array>

#include "engine/text_prefix.hpp"
#include "model/hashing.hpp"
#include "platform/text/regex.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

namespace text = platform::text;
using model::Category;
using model::Garment;
using model::GarmentCut;
using model::Occasion;

namespace {

// Folding steps 1 to 3: French folding, every run outside a–z and 0–9 made one space, framed.
std::string plainTerms(std::string_view value) {
    // «T-shirt / bleu» becomes " t shirt bleu ". The frame lets a search for a word with a space
    // on each side succeed at both ends of the text too. Bytes outside ASCII that survive folding
    // count as gaps.
    const std::string folded = text::folded(value, text::frenchFrance);
    std::string out;
    out.reserve(folded.size() + 2);
    out.push_back(' ');
    bool inGap = false;
    for (char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (inGap) out.push_back(' ');
            inGap = false;
            out.push_back(c);
        } else {
            inGap = true;
        }
    }
    // A trailing gap adds its own space before the frame's, so «bleu!» ends in two spaces;
    // WordIndex skips such runs.
    if (inGap) out.push_back(' ');
    out.push_back(' ');
    return out;
}

// Swallows the words leading up to the fibre, so «pull en laine mérinos» shrinks to "merinos". A
// wish phrased that way therefore yields the key mérinos without also yielding pull.
const text::Regex& merinosSpelling() {
    static const text::Regex regex(R"(\b(?:pulls? (?:en )?)?(?:mailles? (?:en )?)?(?:laine )?merinos?\b)");
    return regex;
}

// Works on folded text, where «1/4 zip» has already become "1 4 zip". «Half zip», «demi-zippé» and
// «pull à col demi-zip» all end up as "demi zip".
const text::Regex& demiZipSpelling() {
    static const text::Regex regex(R"(\b(?:pulls? (?:a col )?)?\b(?:demi|half|quarter|1 [24]) ?zip(?:pee?s?)?\b)");
    return regex;
}

// Ends with a negation and at most two small words: «pas trop de», «evite les», «aucune couleur».
const text::Regex& negation() {
    // The final $ ties the negation to the key that follows. In «sans noir mais bleu» the text
    // before bleu ends in "noir mais", so noir is refused and bleu is wanted.
    static const text::Regex regex(
        R"(\b(sans|evite|eviter|pas|ni|sauf|exclure|aucun|aucune|zero)( de| du| d| le| la| les| des| un| une| trop| en| couleur){0,2}$)");
    return regex;
}

// How far before a key a negation may stand.
constexpr std::size_t negationWindow = 28;

// The words of a folded wish, sorted for lookup, so that each of the two hundred synonyms costs a
// binary search instead of a scan of the text.
class WordIndex {
public:
    // Stores views into the folded text, which must outlive the index.
    explicit WordIndex(std::string_view folded) {
        std::size_t i = 0;
        while (i < folded.size()) {
            if (folded[i] == ' ') {
                ++i;
                continue;
            }
            const std::size_t end = std::min(folded.find(' ', i), folded.size());
            words_.push_back(folded.substr(i, end - i));
            offsets_.push_back(i);
            i = end;
        }
        sorted_.reserve(words_.size());
        // Pairing each word with its position makes equal words sort in text order, which
        // lastOccurrence relies on.
        for (std::size_t w = 0; w < words_.size(); ++w) sorted_.emplace_back(words_[w], w);
        std::sort(sorted_.begin(), sorted_.end());
    }

    // The offset of the leading space of the last whole-word occurrence of `phrase` (words
    // joined by single spaces), or npos. Words stand between single spaces, so this is the
    // last occurrence of the phrase framed by spaces.
    std::size_t lastOccurrence(std::string_view phrase) const {
        // Looks up the phrase's first word and compares any further words in place. For "t shirt"
        // in " t shirt bleu " it finds "t" at offset 1, checks "shirt" next to it and returns 0.
        const std::size_t gap = phrase.find(' ');
        const std::string_view first = phrase.substr(0, gap);
        const auto low = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair{first, std::size_t{0}});
        auto high = low;
        while (high != sorted_.end() && high->first == first) ++high;
        // Walks the equal words backwards, so the first hit is the last one in the text.
        for (auto at = high; at != low;) {
            --at;
            if (gap == std::string_view::npos || follows(at->second + 1, phrase.substr(gap + 1))) {
                // The subtraction needs a space before the word; the frame put there by plainTerms
                // guarantees one even for the first word.
                return offsets_[at->second] - 1;
            }
        }
        return std::string_view::npos;
    }

private:
    // Whether the words from `from` on spell `rest`, each one space after the one before.
    bool follows(std::size_t from, std::string_view rest) const {
        // The caller passes a position of at least 1, so from - 1 is valid. The offset test
        // demands exactly one space between neighbours, as a literal search for the phrase would.
        while (true) {
            if (from >= words_.size()) return false;
            if (offsets_[from] != offsets_[from - 1] + words_[from - 1].size() + 1) return false;
            const std::size_t gap = rest.find(' ');
            if (words_[from] != rest.substr(0, gap)) return false;
            if (gap == std::string_view::npos) return true;
            rest.remove_prefix(gap + 1);
            ++from;
        }
    }

    std::vector<std::string_view> words_;
    std::vector<std::size_t> offsets_;
    std::vector<std::pair<std::string_view, std::size_t>> sorted_;
};

// +1 when the last whole-word occurrence of the first synonym found is not negated, -1 when it
// is, 0 when no synonym occurs.
int polarity(std::string_view folded, const WordIndex& index, const std::vector<std::string>& synonyms) {
    // Synonym order matters: the first one present decides and the rest are not looked at. For
    // «pas de bleu» the key's leading space is at 7, the text before it is " pas de", and the
    // result is -1.
    for (const std::string& synonym : synonyms) {
        const std::size_t at = index.lastOccurrence(synonym);
        if (at == std::string_view::npos) continue;
        const std::size_t from = at > negationWindow ? at - negationWindow : 0;
        return negation().contains(folded.substr(from, at - from)) ? -1 : +1;
    }
    return 0;
}

struct OccasionWords {
    Occasion occasion;
    std::vector<std::string> words;
};

// List order is priority, since the constructor takes the first occasion that is wanted: «tennis
// au bureau» gives sport, not office.
const std::vector<OccasionWords>& occasionWords() {
    static const std::vector<OccasionWords> lists = {
        {Occasion::sport, {"sport", "sportif", "sportive", "tennis", "running", "fitness", "yoga", "salle"}},
        {Occasion::smart, {"chic", "habille", "habillee", "formel", "mariage", "gala", "elegant", "elegante",
                              "cocktail", "raffine", "soiree"}},
        {Occasion::casual, {"decontracte", "decontractee", "detente", "chill", "relax", "cool", "casual",
                               "week end", "weekend", "brunch", "tranquille", "promenade"}},
        {Occasion::office, {"bureau", "travail", "reunion", "client", "professionnel", "pro", "entretien",
                               "business"}},
    };
    return lists;
}

// A term string "has" a word when one of its words begins with it.
bool has(const std::string& terms, std::string_view word) {
    // The leading space pins the match to the start of a word: "ray" finds "rayures" but not
    // "crayon". It relies on the frame, without which the first word would be missed.
    std::string probe;
    probe.reserve(word.size() + 1);
    probe.append(1, ' ').append(word);
    return terms.find(probe) != std::string::npos;
}

bool hasAny(const std::string& terms, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return has(terms, w); });
}

bool hasAny(const std::string& terms, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return has(terms, w); });
}

// The garment's texts, each folded on first use only: a key test needs one or two of them.
class GarmentTerms {
public:
    // Keeps a reference, so the garment must outlive this object. One instance is meant to serve
    // all the keys tested on a garment, so that no text is folded twice.
    explicit GarmentTerms(const Garment& garment) : garment_(garment) {}

    const Garment& garment() const { return garment_; }

    const std::string& color() {
        if (!color_) color_ = plainTerms(garment_.color);
        return *color_;
    }
    const std::string& name() {
        if (!name_) name_ = plainTerms(garment_.name);
        return *name_;
    }
    // Name, material and model joined, with the mérinos and demi-zip spellings unified.
    const std::string& piece() {
        // Goes through StyleWish::terms, as the wish does, so both sides spell mérinos and
        // demi-zip alike. Material and model are added only when present.
        if (!piece_) {
            std::string joined = garment_.name;
            for (const auto* part : {&garment_.material, &garment_.modelName}) {
                if (*part) joined.append(1, ' ').append(**part);
            }
            piece_ = StyleWish::terms(joined);
        }
        return *piece_;
    }
    GarmentCut cut() {
        if (!cut_) cut_ = model::garmentCut(garment_.fitLabel);
        return *cut_;
    }

private:
    const Garment& garment_;
    std::optional<std::string> color_;
    std::optional<std::string> name_;
    std::optional<std::string> piece_;
    std::optional<GarmentCut> cut_;
};

// The key rules; `index` is the key's position in the palette.
bool matchesEntry(std::size_t index, const StyleWish::Entry& entry, GarmentTerms& terms) {
    // Keys with a rule of their own return early; the rest fall through to the synonym test at the
    // end. The accented literals must match the palette's keys byte for byte.
    const Garment& garment = terms.garment();
    const std::string_view key = entry.key;
    if (key == "chaussettes") return garment.isSocks();
    if (key == "casquette") return garment.isBaseballCap();
    if (key == "maille") return garment.category == Category::knit;
    if (key == "mérinos") return terms.piece().find(" merinos ") != std::string::npos;
    if (key == "demi-zip") return terms.piece().find(" demi zip ") != std::string::npos;

    // A lambda, so the cut is worked out only for the keys that ask for it.
    const auto loose = [&] {
        const GarmentCut cut = terms.cut();
        return cut == GarmentCut::relaxed || cut == GarmentCut::oversized;
    };
    // Needs a quiet colour and a name without a pattern: a navy shirt named «Chemise à rayures»
    // fails on "rayure".
    if (key == "sobre") {
        return hasAny(terms.color(), {"marine", "noir", "gris", "blanc", "beige", "ecru", "anthracite"}) &&
               !hasAny(terms.name(), {"motif", "brod", "rayure", "raye", "imprime", "inscription"});
    }
    if (key == "clair") return hasAny(terms.color(), {"blanc", "ecru", "beige", "clair", "creme", "ciel", "rose"});
    if (key == "sombre") return hasAny(terms.color(), {"marine", "noir", "anthracite", "fonce", "foret"});
    if (key == "manteau") return garment.category == Category::outerwear;
    if (key == "bonnet") {
        return garment.category == Category::accessory && hasAny(terms.name(), {"bonnet", "beanie"});
    }
    if (key == "motif") return hasAny(terms.name(), {"motif", "ray", "imprim", "inscription", "carreaux"});
    // Warmth 2 is neither warm nor light, so it satisfies neither this key nor the next.
    if (key == "chaud") return garment.warmth > 2;
    if (key == "leger") return garment.warmth < 2;
    if (key == "confort") {
        return loose() || hasAny(terms.name(), {"baskets", "ample", "droit", "t shirt", "sweat", "cordon",
                                                   "cardigan", "maille"});
    }
    if (key == "ample") return loose();
    if (key == "ajusté") return terms.cut() == GarmentCut::slim;
    if (key == "oversize") return terms.cut() == GarmentCut::oversized;
    if (key == "droit") return terms.cut() == GarmentCut::regular;
    if (key == "chemise") {
        // "chemisette" begins with "chemise", so the prefix test alone would accept it.
        return has(terms.name(), "chemise") && terms.name().find("chemisette") == std::string::npos;
    }
    // The colour keys read the colour, every other key the name.
    constexpr std::size_t colourKeys = 9;
    // Positions 0 to 8 are the entries from bleu to rouge. Moving or inserting an entry among them
    // changes which text is read, so colourKeys has to follow. Synonyms count as word beginnings
    // here, so "blanc" also finds "blanche".
    return hasAny(index < colourKeys ? terms.color() : terms.name(), entry.synonyms);
}

// The palette position of a key, or none.
std::optional<std::size_t> paletteIndex(std::string_view key) {
    const auto entries = StyleWish::palette();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) return i;
    }
    return std::nullopt;
}

// A key that is not in the palette matches no garment.
bool matchesKey(std::string_view key, GarmentTerms& terms) {
    const auto index = paletteIndex(key);
    return index && matchesEntry(*index, StyleWish::palette()[*index], terms);
}

}  // namespace

// The span points at a static list and stays valid after the call. Entry order carries meaning:
// the colours must come first for matchesEntry, and prefer and avoid inherit this order. Synonyms
// are compared with folded words, so "t shirt" is written without its hyphen.
std::span<const StyleWish::Entry> StyleWish::palette() {
    static const std::vector<Entry> entries = {
        {"bleu", {"bleu", "marine", "navy", "indigo", "denim"}},
        {"noir", {"noir", "black"}},
        {"blanc", {"blanc", "ecru", "ivoire", "creme"}},
        {"gris", {"gris", "anthracite"}},
        {"beige", {"beige", "sable", "camel"}},
        {"rose", {"rose", "corail"}},
        {"vert", {"vert", "kaki", "olive"}},
        {"marron", {"marron", "brun", "cognac"}},
        {"rouge", {"rouge", "bordeaux"}},
        {"sobre", {"sobre", "neutre", "minimaliste", "discret"}},
        {"clair", {"clair", "lumineux"}},
        {"sombre", {"sombre", "fonce"}},
        {"baskets", {"baskets", "basket", "sneakers", "sneaker"}},
        {"bottines", {"bottes", "bottines", "bottine"}},
        {"chemise", {"chemise", "chemises"}},
        {"pull", {"pull", "pulls"}},
        {"jean", {"jeans", "jean"}},
        {"blazer", {"blazer"}},
        {"polo", {"polo"}},
        {"t shirt", {"t shirt", "tee shirt", "tshirt"}},
        {"chino", {"chino"}},
        {"cardigan", {"cardigan", "gilet"}},
        {"caban", {"caban"}},
        {"manteau", {"manteau", "veste", "blouson"}},
        {"montre", {"montre"}},
        {"casquette", {"casquette", "casquettes", "baseball cap", "cap", "snapback", "trucker"}},
        {"bonnet", {"bonnet", "bonnets", "beanie"}},
        {"chaussettes", {"chaussettes", "chaussette", "socquettes", "socquette", "socks"}},
        {"maille", {"maille", "mailles"}},
        {"mérinos", {"merinos"}},
        {"demi-zip", {"demi zip"}},
        {"motif", {"motifs", "motif", "imprime", "imprimes", "rayures", "rayé", "raye", "rayes", "rayee", "rayees"}},
        {"chaud", {"chaud", "frileux", "bien couvert"}},
        {"leger", {"leger", "legere", "aere"}},
        {"confort", {"confort", "confortable", "confortables", "cosy", "marcher", "a l aise"}},
        {"ample", {"ample", "amples", "large", "relaxed"}},
        {"ajusté", {"ajuste", "ajustee", "slim", "pres du corps"}},
        {"oversize", {"oversize", "oversized"}},
        {"droit", {"droit", "droite", "regular"}},
    };
    return entries;
}

// Serves both the wish and the garment's joined texts. The replacements start and end at word
// boundaries, so the surrounding spaces stay and " merinos " can still be found as a framed word.
std::string StyleWish::terms(std::string_view value) {
    std::string out = plainTerms(value);
    // Both spellings contain the letters they are made of; most texts have neither.
    if (out.find("merino") != std::string::npos) out = merinosSpelling().replacingAll(out, "merinos");
    if (out.find("zip") != std::string::npos) out = demiZipSpelling().replacingAll(out, "demi zip");
    return out;
}

StyleWish::StyleWish(std::string_view typed) {
    const std::string trimmed = text::trimmed(typed);
    std::string cut;
    raw = detail::characterPrefix(trimmed, maximumLength, cut);
    // A blank wish leaves both key lists empty and no occasion, so apply then returns all garments
    // and bonus gives 0.
    if (raw.empty()) return;
    const std::string folded = terms(raw);
    const WordIndex index(folded);

    // A key lands in at most one of the two lists. Their order is the palette's, not the typed
    // one: «jean et polo noir» gives noir, jean, polo.
    for (const Entry& entry : palette()) {
        const int sign = polarity(folded, index, entry.synonyms);
        if (sign < 0) avoid.push_back(entry.key);
        if (sign > 0) prefer.push_back(entry.key);
    }

    // Both phrasings name the office's smart-casual dress code, not either occasion on its own.
    if (folded.find(" smart casual ") != std::string::npos || folded.find(" chic decontracte ") != std::string::npos) {
        // Must come before the lists below, where "chic" would choose smart and "casual" would
        // choose casual.
        occasion = Occasion::office;
        return;
    }
    for (const OccasionWords& list : occasionWords()) {
        // A refused occasion is passed over rather than ending the search: «pas chic, bureau»
        // skips smart and reaches office.
        if (polarity(folded, index, list.words) > 0) {
            occasion = list.occasion;
            return;
        }
    }
}

// One avoided key is enough to drop a garment. Preferred keys play no part here; they act through
// bonus.
std::vector<Garment> StyleWish::apply(const std::vector<Garment>& garments) const {
    if (avoid.empty()) return garments;
    std::vector<Garment> kept;
    kept.reserve(garments.size());
    for (const Garment& garment : garments) {
        GarmentTerms terms(garment);
        const bool excluded = std::any_of(avoid.begin(), avoid.end(),
                                          [&](const std::string& key) { return matchesKey(key, terms); });
        if (!excluded) kept.push_back(garment);
    }
    return kept;
}

// Each preferred key the garment meets adds keyBonus, and the sum is capped at maximumBonus, so a
// long wish cannot outgrow that limit.
double StyleWish::bonus(const Garment& garment) const {
    if (prefer.empty()) return 0.0;
    GarmentTerms terms(garment);
    double sum = 0.0;
    for (const std::string& key : prefer) {
        if (matchesKey(key, terms)) sum += keyBonus;
    }
    return std::min(sum, maximumBonus);
}

// The preferred keys behind bonus, in palette order; the list is not shortened when the bonus
// reaches its cap.
std::vector<std::string> StyleWish::matches(const Garment& garment) const {
    std::vector<std::string> found;
    if (prefer.empty()) return found;
    GarmentTerms terms(garment);
    for (const std::string& key : prefer) {
        if (matchesKey(key, terms)) found.push_back(key);
    }
    return found;
}

bool StyleWish::matches(std::string_view key, const Garment& garment) {
    GarmentTerms terms(garment);
    return matchesKey(key, terms);
}

// Joins up to three parts with " · ": the occasion, the first three preferred keys and all the
// avoided ones, as in «Sans noir ni rouge». It is empty when nothing in the wish was recognised,
// even if raw holds text.
std::string StyleWish::summary() const {
    std::vector<std::string> parts;
    if (occasion) parts.emplace_back(model::label(*occasion));
    if (!prefer.empty()) {
        std::string keys;
        const std::size_t shown = std::min<std::size_t>(prefer.size(), 3);
        for (std::size_t i = 0; i < shown; ++i) {
            if (i) keys += ", ";
            keys += prefer[i];
        }
        parts.push_back(text::capitalized(keys, text::frenchFrance));
    }
    if (!avoid.empty()) {
        std::string excluded = "Sans ";
        for (std::size_t i = 0; i < avoid.size(); ++i) {
            if (i) excluded += " ni ";
            excluded += avoid[i];
        }
        parts.push_back(std::move(excluded));
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += " · ";
        out += parts[i];
    }
    return out;
}

// Covers the four fields the constructor fills.
std::size_t hashValue(const StyleWish& wish) {
    model::detail::Hasher hasher;
    hasher.add(wish.raw).add(wish.occasion).add(wish.prefer).add(wish.avoid);
    return hasher.value();
}

}  // namespace brindlery::engine
