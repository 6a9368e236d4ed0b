/*
 * Reads event titles as styles, and words and schedules the messages about the next day's outfit.
 * recommendation checks the weather, takes the planned outfit or asks the engine for one, and
 * composes a Message. schedule then compares messages with the earlier, pending and delivered ids
 * and returns what to add, what is stale and what history to keep. It changes nothing itself, so
 * the caller must act on the result.
 */
#include "planning/planning_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/stylist.hpp"
#include "model/day_keys.hpp"
#include "platform/text/text.hpp"

namespace brindlery::planning {

namespace text = platform::text;
using model::Category;

// Keywords are in lower case without accents because eventStyle compares them with folded words.
// Only whole words match, hence both "client" and "clients". The order in which the rows are
// walked is also the ranking that strongest uses.
const PlanningRules::Markers& PlanningRules::markers() {
    static const Markers table{
        {Occasion::smart,
         {"mariage", "wedding", "ceremonie", "gala", "cocktail", "bapteme", "funerailles", "enterrement", "vernissage",
          "opera", "reception", "fiancailles", "bal", "soiree", "chic"}},
        {Occasion::office,
         {"client", "clients", "reunion", "bureau", "conference", "meeting", "entretien", "travail", "office", "board",
          "comite", "presentation", "interview", "seminaire", "business", "congres", "workshop", "investisseurs",
          "deplacement", "pitch"}},
        {Occasion::sport,
         {"sport", "tennis", "padel", "foot", "football", "match", "course", "running", "run", "jogging", "yoga",
          "pilates", "gym", "piscine", "natation", "velo", "fitness", "entrainement", "escalade", "basket",
          "musculation", "ski", "randonnee", "squash"}},
        {Occasion::casual,
         {"brunch", "barbecue", "pique", "balade", "cinema", "promenade", "vacances", "repos", "amis", "shopping",
          "plage", "weekend", "teletravail"}},
    };
    return table;
}

const std::unordered_set<std::string>& PlanningRules::cancellationWords() {
    static const std::unordered_set<std::string> words{"annule", "annulee", "canceled", "cancelled",
                                                       "declined", "reporte", "reportee"};
    return words;
}

std::string PlanningRules::identifier(std::string_view dayKey) {
    std::string id(eveningPrefix);
    id += dayKey;
    return id;
}

std::optional<Occasion> PlanningRules::eventStyle(std::string_view title) {
    const auto words = text::splitWords(text::folded(title, text::frenchSwitzerland), text::isLetterOrDigit);
    const auto& cancelled = cancellationWords();
    // A cancellation word anywhere in the title wins, so this pass covers all words before a style
    // is looked for: "Réunion annulée" gives none, although "reunion" is a keyword.
    for (const auto& w : words) {
        if (cancelled.count(w) != 0) return std::nullopt;
    }
    // With the rows in the outer loop, the table's order decides between two matching styles, not
    // the word order of the title.
    for (const auto& [style, keywords] : markers()) {
        for (const auto& w : words) {
            if (keywords.count(w) != 0) return style;
        }
    }
    return std::nullopt;
}

std::optional<Occasion> PlanningRules::strongest(const std::set<Occasion>& styles) {
    for (const auto& row : markers()) {
        if (styles.count(row.first) != 0) return row.first;
    }
    return std::nullopt;
}

std::string PlanningRules::pieceName(const model::Garment& garment) {
    // Runs of white space become one space; the ends are trimmed.
    std::string collapsed;
    // A gap is only noted, then written before the next visible character; this is what drops a
    // trailing space.
    bool gap = false;
    const std::string_view name = garment.name;
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = text::decodeUTF8(name, at);
        if (text::isWhitespaceOrNewline(c)) {
            gap = true;
            continue;
        }
        if (gap && !collapsed.empty()) collapsed += ' ';
        gap = false;
        text::appendUTF8(collapsed, c);
    }
    if (collapsed.empty()) return std::string(model::label(garment.category));
    // Counting graphemes keeps an accent or emoji from being cut apart. A name of 30 stays whole;
    // one of 31 becomes 29 plus the ellipsis, 30 again.
    if (text::graphemeCount(collapsed) > 30) return text::graphemePrefix(collapsed, 29) + "…";
    return collapsed;
}

std::vector<std::string> PlanningRules::weatherWords(const model::Forecast& f, bool planned) {
    std::vector<std::string> words;
    // The two may come swapped: low 11.2 and high 3.6 still give "4 à 11 °C".
    const auto lo = std::llround(std::min(f.low, f.high));
    const auto hi = std::llround(std::max(f.low, f.high));
    words.push_back(fmt::format("{} à {} °C", lo, hi));
    const auto code = f.code;
    // The first match wins, so this chain adds one word at most: code 0 with rain 40 gives "pluie
    // 40 %", not "soleil", and code 61 with rain 0 gives plain "pluie". Code 3 with rain 10 adds
    // nothing.
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        words.emplace_back("neige");
    else if (code >= 95 && code <= 99)
        words.emplace_back("orage");
    else if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82))
        words.push_back(f.rain > 0 ? fmt::format("pluie {} %", f.rain) : std::string("pluie"));
    else if (f.rain >= 25)
        words.push_back(fmt::format("pluie {} %", f.rain));
    else if (code == 0)
        words.emplace_back("soleil");
    if (f.wind >= 30) words.emplace_back("vent fort");
    if (planned) words.emplace_back("tenue prévue");
    return words;
}

namespace {

// Keeps NaN and infinite temperatures away from the rounding in weatherWords. A low above the high
// is accepted, and wind only has to be finite.
bool usable(const model::Forecast& f) {
    auto inRange = [](double v) { return std::isfinite(v) && v >= -100 && v <= 100; };
    return inRange(f.low) && inRange(f.high) && std::isfinite(f.wind) && f.rain >= 0 && f.rain <= 100;
}

bool complete(const std::vector<model::Garment>& pieces) {
    bool top = false, bottom = false, onePiece = false, shoes = false;
    for (const auto& g : pieces) {
        top |= g.category == Category::top;
        bottom |= g.category == Category::bottom;
        onePiece |= g.category == Category::onePiece;
        shoes |= g.category == Category::shoes;
    }
    return shoes && (onePiece || (top && bottom));
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::optional<PlanningRules::Message> PlanningRules::recommendation(const Input& input,
                                                                    const std::vector<model::Garment>& wardrobe,
                                                                    const engine::Accords& styling) {
    if (!usable(input.weather)) return std::nullopt;

    // The empty test is needed because all_of is true for an empty list. One unavailable piece
    // discards the whole plan and leaves the choice to the engine.
    const bool planned = !input.planned.empty() &&
                         std::all_of(input.planned.begin(), input.planned.end(), [](const auto& g) { return g.available; });
    std::vector<model::Garment> engineChoice;
    if (!planned) {
        const engine::StyleWish wish(input.wish);
        auto looks = engine::Stylist::looks(wardrobe, input.weather, input.occasion, input.date, input.recent, {}, 8,
                                            styling, wish);
        // Only the first look counts: if it lacks a category, the later ones are not tried.
        if (looks.empty() || !looks.front().missing.empty()) return std::nullopt;
        engineChoice = std::move(looks.front().items);
    }
    const auto& pieces = planned ? input.planned : engineChoice;
    if (!complete(pieces)) return std::nullopt;

    std::string title = "Demain, ";
    title += model::shortDate(input.date, "EEEE d MMM");
    title += " · ";
    title += model::label(input.occasion);

    std::vector<std::string> names;
    // Names follow this fixed order, one per category: with two tops, only the first in `pieces`
    // is named.
    for (Category c : {Category::onePiece, Category::top, Category::bottom, Category::knit, Category::outerwear,
                       Category::shoes}) {
        auto it = std::find_if(pieces.begin(), pieces.end(), [c](const auto& g) { return g.category == c; });
        if (it != pieces.end()) names.push_back(pieceName(*it));
    }

    std::string body = joined(weatherWords(input.weather, planned), " · ");
    body += '\n';
    body += joined(names, " · ");
    return Message{input.dayKey, input.fire, std::move(title), std::move(body)};
}

PlanningRules::Schedule PlanningRules::schedule(const std::vector<Message>& messages, Date now,
                                                const std::map<std::string, double>& previous,
                                                const std::set<std::string>& pending,
                                                const std::set<std::string>& delivered) {
    Schedule out;
    const double nowUnix = now.unixTime();
    for (const auto& [id, fired] : previous) {
        // Drops times still in the future and those at least historySeconds old.
        if (fired <= nowUnix && nowUnix - fired < historySeconds) out.history.emplace(id, fired);
    }
    std::set<std::string> taken;
    for (const auto& m : messages) {
        auto id = identifier(m.target);
        if (!(m.fire > now)) continue;
        if (delivered.count(id) != 0) continue;
        // An id in the history is skipped once it is no longer pending; while still pending, it
        // goes through again with the new message.
        if (out.history.count(id) != 0 && pending.count(id) == 0) continue;
        // Inserted last, so a message skipped above does not use up its id. Of two messages for
        // the same day, the first wins.
        if (!taken.insert(id).second) continue;
        out.upcoming.push_back(m);
    }
    for (const auto& id : pending) {
        // Pending ids without the prefix are left alone. One whose message was skipped above, for
        // instance because its time has passed, is stale too.
        if (id.compare(0, eveningPrefix.size(), eveningPrefix) == 0 && taken.count(id) == 0) out.stale.insert(id);
    }
    return out;
}

}  // namespace brindlery::planning
