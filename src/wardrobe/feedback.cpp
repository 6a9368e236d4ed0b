/*
 * Turns a free French comment into garment settings by folding the text, cutting it into clauses
 * and words, and judging each word by the words around it. Findings gather over the whole comment
 * and reach a copy of the garment only at the end. For warmth, formality and waterproofing, two
 * different findings cancel out and the old value stays; for the category the last clause naming
 * one wins; seasons may be several, with exclusions removed from preferences. The patterns and
 * word tables are built on first use, then only read, and they match text in the folded form that
 * normalised gives.
 */
#include "wardrobe/feedback.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/text/regex.hpp"
#include "platform/text/text.hpp"

namespace brindlery::wardrobe {

namespace {

using model::Category;
using model::Garment;
using model::Season;
namespace text = platform::text;

// The texts searched are lower-case, accent-free letters joined by single spaces, so "\b" only
// falls on a space or an end.
struct Patterns {
    text::Regex naming{"^(ce |cet |cette |ces |(c est |ces |cest |il s agit d |c est bien )(un |une |des |de la ))"};
    // Meant for the words before the one being judged: a negating word counts if only the listed
    // filler words stand between it and the end. "pas pour l" before "hiver" negates it; "pas cher
    // pour l" does not, because "cher" is no filler.
    text::Regex negation{
        "\\b(pas|ni|sans|non|jamais|sauf|hors|aucunement|eviter|interdit|exclure|n[e]? (la |le |l )?porte plus)"
        "( (vraiment|tres|du|tout|trop|assez|forcement|pour|au|en|le|la|l|de|d|les|pendant|durant|cet|cette|a|porter))*$"};
    text::Regex notOnly{"\\bpas (que|qu|seulement|uniquement|exclusivement)( (en|l|au|pendant))*$"};
    text::Regex onlyBefore{"\\b(uniquement|seulement|exclusivement|que|qu)( (en|au|l|le|pendant|pour|durant|cet))*$"};
    text::Regex onlyAfter{"^(uniquement|seulement|exclusivement)\\b"};
    text::Regex doubt{"\\b(peut etre|peu|pas sur|pas certain|ignore si|sais pas si)$"};
    text::Regex intensifier{"\\b(tres|super|ultra|vraiment|hyper)$"};
    // This pattern and the next keep "fin" as a noun from being read as thin, as in "a la fin" or
    // "fin de saison".
    text::Regex preposition{"\\b(en|a la|pour la)$"};
    text::Regex complement{"^(de|du|d)\\b"};
    text::Regex weather{"\\b(il fait|temps|quand il fait|s il fait|meteo|climat|coloris|couleur)( tres)?$"};
    text::Regex auxiliary{
        "\\b(ai|as|a|avons|avez|ont|avais|avait|avaient|avoir|ayant|aurait|aurais|aura|ete)"
        "( (deja|jamais|toujours|pas|souvent|bien|aussi|parfois))*$"};
    text::Regex allYear{"\\b(toute l annee|toutes saisons|toutes les saisons)\\b"};
    text::Regex allYearDenied{"\\b(pas|jamais|sauf)\\b"};
};

// A local static is initialised once even if several threads make the first call together.
const Patterns& patterns() {
    static const Patterns p;
    return p;
}

// The keys are views and own no text, so they must outlive the table; the string literals used
// below do.
template <class V>
using WordTable = std::unordered_map<std::string_view, V>;

// Keys have to be lower case without accents, like "echarpe", or no folded word would match them.
// "pull" and "t shirt" are absent because statedCategory needs more than one word to settle them.
const WordTable<Category>& categoryWords() {
    static const WordTable<Category> table = [] {
        WordTable<Category> t;
        for (auto w : {"veste", "manteau", "caban", "doudoune", "blouson", "blazer"}) t[w] = Category::outerwear;
        for (auto w : {"pantalon", "pantlon", "pantaln", "jean", "jeans", "chino", "short", "jupe", "bas"})
            t[w] = Category::bottom;
        for (auto w : {"chemise", "chemisette", "polo", "tshirt", "haut", "debardeur"}) t[w] = Category::top;
        for (auto w : {"robe", "combinaison"}) t[w] = Category::onePiece;
        for (auto w : {"cardigan", "sweat", "gilet"}) t[w] = Category::knit;
        for (auto w : {"chaussures", "baskets", "bottines", "bottes", "sneakers"}) t[w] = Category::shoes;
        for (auto w : {"montre", "bonnet", "casquette", "ceinture", "echarpe"}) t[w] = Category::accessory;
        return t;
    }();
    return table;
}

// The values are the levels that formalityLabel in the comment block puts into words, from 0 for
// "Sport" to 3 for "Habillé".
const WordTable<std::int64_t>& formalityWords() {
    static const WordTable<std::int64_t> table = [] {
        WordTable<std::int64_t> t;
        for (auto w : {"sport", "sportif", "sportive", "sportswear"}) t[w] = 0;
        for (auto w : {"casual", "casuel", "decontracte", "decontractee"}) t[w] = 1;
        for (auto w : {"bureau", "soigne", "soignee", "professionnel", "professionnelle"}) t[w] = 2;
        for (auto w : {"habille", "habillee", "elegant", "elegante", "formel", "formelle"}) t[w] = 3;
        return t;
    }();
    return table;
}

bool oneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Joins the words from `from` up to but not including `to`. Equal bounds give an empty string, as
// happens for the words before the first one or after the last.
std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

std::vector<std::string> split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test includes s.size() so that a text ending in a separator yields a last empty part,
    // and an empty text yields one empty part.
    while (start <= s.size()) {
        std::size_t end = s.find(separator, start);
        if (end == std::string_view::npos) end = s.size();
        parts.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Seasons are always written in the calendar order, and an empty list is written absent.
std::optional<std::vector<Season>> ordered(const std::set<Season>& seasons) {
    // The set sorts by enumerator value, whereas toggleSeason follows model::seasonCases. The two
    // orders must agree, because FeedbackDraft::update compares the lists element by element and
    // would take another order for a change made by hand.
    if (seasons.empty()) return std::nullopt;
    return std::vector<Season>(seasons.begin(), seasons.end());
}

// Nothing comes back either when nothing was said or when the comment contradicts itself: "chaud"
// and "leger" give the set 1 and 3, so neither is used.
template <class T>
std::optional<T> single(const std::set<T>& values) {
    if (values.size() != 1) return std::nullopt;
    return *values.begin();
}

}  // namespace

std::string Feedback::normalised(std::string_view comment) {
    return text::lowercased(text::folded(comment, text::frenchSwitzerland), text::frenchSwitzerland);
}

// The piece must be the first word after the naming phrase. "c est un pull" leaves "pull" and
// gives knit, "c est un pull a col roule" gives top, and "c est un beau pull" gives nothing, since
// "beau" is in no table.
std::optional<Category> Feedback::statedCategory(std::string_view clause) {
    auto match = patterns().naming.firstMatch(clause);
    // The length of the match is used below as the place to cut the clause, which holds only for a
    // match starting at 0.
    if (!match || match->offset != 0) return std::nullopt;
    std::vector<std::string> rest;
    for (auto& w : split(clause.substr(match->text.size()), ' '))
        if (!w.empty()) rest.push_back(std::move(w));
    std::size_t first = 0;
    // "ces un pull" can match on "ces " alone, which leaves the article in front of the piece.
    if (!rest.empty() && oneOf(rest[0], {"un", "une", "des"})) first = 1;
    if (first >= rest.size()) return std::nullopt;
    const std::string& word = rest[first];
    // Splitting on non-letters turns "t-shirt" into two words, so the table entry "tshirt" covers
    // only the spelling in one word.
    if (word == "t" || word == "tee") {
        if (first + 1 < rest.size() && rest[first + 1] == "shirt") return Category::top;
        return std::nullopt;
    }
    if (word == "pull") {
        return clause.find("col roule") != std::string_view::npos ? Category::top : Category::knit;
    }
    auto it = categoryWords().find(word);
    if (it == categoryWords().end()) return std::nullopt;
    return it->second;
}

std::optional<Season> Feedback::season(std::string_view word, std::string_view before) {
    if (oneOf(word, {"printemps", "printemp", "printanier", "printaniere"})) return Season::spring;
    if (oneOf(word, {"estival", "estivale"})) return Season::summer;
    if (word == "ete") {
        // The auxiliary must directly precede, apart from a few adverbs: "j ai deja ete" names no
        // season, while in "j ai porte cet ete" the words "porte cet" intervene and summer is
        // read.
        if (patterns().auxiliary.contains(before)) return std::nullopt;
        return Season::summer;
    }
    if (oneOf(word, {"automne", "automnal", "automnale"})) return Season::autumn;
    if (oneOf(word, {"hiver", "hivernal", "hivernale"})) return Season::winter;
    return std::nullopt;
}

Garment Feedback::applying(std::string_view comment, const Garment& garment) {
    const Patterns& p = patterns();

    std::optional<Category> stated;
    std::set<std::int64_t> formality, warmth;
    std::set<bool> waterproof;
    std::set<Season> preferred, excluded;
    bool allYear = false, only = false;

    const std::string folded = normalised(comment);
    std::vector<std::string> clauses;
    {
        std::string current;
        for (char c : folded) {
            // A question mark does not separate clauses. It stays in the text so that the test
            // below can find it, and everything up to the next separator is skipped with it.
            if (c == '.' || c == '!' || c == ';' || c == '\n') {
                clauses.push_back(std::move(current));
                current.clear();
            } else {
                current += c;
            }
        }
        // The text after the last separator is a clause too, and the whole comment is one when it
        // holds no separator.
        clauses.push_back(std::move(current));
    }

    for (const std::string& clause : clauses) {
        // A question states nothing about the piece.
        if (clause.find('?') != std::string::npos) continue;
        const std::vector<std::string> words = text::splitWords(clause, text::isLetter);
        if (words.empty()) continue;
        const std::string clauseText = joined(words, 0, words.size());

        if (auto c = statedCategory(clauseText)) stated = c;
        // In "toute l annee sauf en hiver", "sauf" prevents the all-year reading and winter is
        // recorded as an exclusion in the loop below.
        if (p.allYear.contains(clauseText) && !p.allYearDenied.contains(clauseText)) allYear = true;

        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            // The guard keeps the unsigned index from wrapping when fewer than ten words come
            // before. The text after the word is limited to three words in the same way.
            const std::string before = joined(words, i >= 10 ? i - 10 : 0, i);
            const std::string after = joined(words, i + 1, std::min(words.size(), i + 4));
            const bool negated = p.negation.contains(before);

            if (auto s = season(word, before)) {
                // Has to come before the other tests: in "pas qu en hiver" the part "qu en" also
                // matches onlyBefore, which would make winter the sole season. Here the word is
                // simply passed over.
                if (p.notOnly.contains(before)) continue;
                if (negated) {
                    excluded.insert(*s);
                } else {
                    preferred.insert(*s);
                    if (p.onlyBefore.contains(before) || p.onlyAfter.contains(after)) only = true;
                }
                continue;
            }
            if (oneOf(word, {"impermeable", "impermeables", "waterproof", "etanche", "etanches"})) {
                // A negated word is still a statement here: "pas impermeable" records false. After
                // a doubt such as "peut etre" nothing is recorded.
                if (!p.doubt.contains(before)) waterproof.insert(!negated);
                continue;
            }
            // For formality and warmth a negation tells what the piece is not, without giving a
            // level, so the word is dropped.
            if (negated) continue;
            if (auto f = formalityWords().find(word); f != formalityWords().end()) {
                formality.insert(f->second);
                continue;
            }
            if (oneOf(word, {"leger", "legere", "fin", "fine"})) {
                if (p.preposition.contains(before) || p.complement.contains(after)) continue;
                // "leger" gives 1 and "tres leger" 0; on the warm side below, "chaud" gives 3 and
                // "tres chaud" 4.
                warmth.insert(p.intensifier.contains(before) ? 0 : 1);
                continue;
            }
            if (oneOf(word, {"chaud", "chaude", "epais", "epaisse"})) {
                // Skips words about the weather or a colour, as in "quand il fait chaud" or
                // "couleur chaude".
                if (p.weather.contains(before)) continue;
                warmth.insert(p.intensifier.contains(before) ? 4 : 3);
                continue;
            }
        }
    }

    Garment result = garment;
    // Set before the seasons are handled, because the warmth hint below depends on the category
    // the comment may just have changed.
    if (stated) result.category = *stated;

    const bool seasonsRead = !preferred.empty() || !excluded.empty();
    // With no season read, both lists stay as they were unless the comment says all year, which
    // clears them. Once one is read, both lists are replaced, so an exclusion alone also clears
    // the old preferences.
    if (preferred.empty()) {
        if (excluded.empty()) {
            if (allYear) {
                result.preferredSeasons.reset();
                result.excludedSeasons.reset();
            }
        } else {
            result.preferredSeasons.reset();
            result.excludedSeasons = ordered(excluded);
        }
    } else {
        // An exclusion wins over a preference.
        for (Season s : excluded) preferred.erase(s);
        // "seulement en hiver" prefers winter and excludes every other season. Exclusions read
        // earlier are not lost by the clear, as they were just removed from preferred and so fall
        // in the complement. Without the emptiness test, a comment whose preferences were all
        // excluded would rule out every season.
        if (only && !preferred.empty()) {
            excluded.clear();
            for (Season s : model::seasonCases)
                if (!preferred.count(s)) excluded.insert(s);
        }
        result.preferredSeasons = ordered(preferred);
        result.excludedSeasons = ordered(excluded);
    }

    // The season alone hints at the warmth when the comment says nothing of it. The preferred
    // seasons compared are the ones kept after the exclusions.
    if (seasonsRead && warmth.empty() && result.category != Category::accessory) {
        // Summer alone only lowers the warmth: 3 becomes 1, and 0 stays 0. Winter alone only
        // raises it, and just for knitwear and outerwear: 1 becomes 3, and 4 stays 4.
        // Contradictory warmth words also block this hint, since the set is then not empty.
        if (preferred == std::set<Season>{Season::summer}) {
            result.warmth = std::min<std::int64_t>(result.warmth, 1);
        } else if (preferred == std::set<Season>{Season::winter} &&
                   (result.category == Category::knit || result.category == Category::outerwear)) {
            result.warmth = std::max<std::int64_t>(result.warmth, 3);
        }
    }

    if (auto f = single(formality)) result.formality = *f;
    if (auto w = single(warmth)) result.warmth = *w;
    if (auto w = single(waterproof)) result.waterproof = *w;
    result.feedback = std::string(comment);
    return result;
}

}  // namespace brindlery::wardrobe
