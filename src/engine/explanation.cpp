/*
 * Turns a finished look into French text: reasons, cautions, a headline and a compact context
 * summary. `explain` first reads each garment into a `Piece` and a `StyleCue`, then runs its rules
 * in a fixed order over those. A rule that names a garment takes the first match in the order of
 * `look.items`, so that order decides who is cited. Later rules may replace the headline or put
 * their sentence in front of earlier ones, so moving a block changes the result even when its
 * condition stays the same.
 */
#include "engine/explanation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/climate.hpp"
#include "engine/comment_signal.hpp"
#include "engine/stylist.hpp"
#include "engine/tone.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

using model::Category;
using model::Garment;
using model::GarmentCut;
using model::Occasion;
namespace text = platform::text;

namespace {

bool notBlank(char32_t c) { return !text::isWhitespaceOrNewline(c); }

}  // namespace

// Rebuilds the name from its words, so line feeds and repeated blanks become single spaces and the
// sentence stays on one line. A blank name falls back to the category label. The cut at 72 counts
// graphemes, so an accented letter or emoji is not split, and the guillemets come on top of that
// limit.
std::string quote(const Garment& garment) {
    std::string name;
    for (const std::string& word : text::splitWords(garment.name, notBlank)) {
        if (!name.empty()) name += ' ';
        name += word;
    }
    name = name.empty() ? std::string(model::label(garment.category)) : text::graphemePrefix(name, 72);
    return "« " + name + " »";
}

// The guard must come before `llround`, whose result is unspecified for a non-finite or
// unrepresentable value. Halves round away from zero: 12.5 gives 13, and -0.4 gives 0 without a
// minus sign.
std::string number(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 10000) return "?";
    return std::to_string(std::llround(value));
}

namespace {

// Starts on Sunday because the calendar's weekday, less one, is the index.
constexpr std::array<std::string_view, 7> weekdayNames{"dimanche", "lundi", "mardi", "mercredi", "jeudi",
    "vendredi", "samedi"};
// Indexed by warmth 0 to 4; the words are feminine to agree with « pièce ».
constexpr std::array<std::string_view, 5> warmthWords{"très légère", "légère", "de mi-saison", "chaude",
    "très chaude"};
// Both formality tables are indexed by 0 to 3. This one agrees with « note » in a sentence; the
// next is masculine and serves the context summary.
constexpr std::array<std::string_view, 4> sentenceFormality{"sportive", "décontractée", "soignée", "habillée"};
constexpr std::array<std::string_view, 4> contextFormality{"sport", "décontracté", "soigné", "habillé"};

// The phrases carry their article because they are placed straight after « pour ».
std::string_view occasionPhrase(Occasion occasion) {
    switch (occasion) {
        case Occasion::office: return "le bureau";
        case Occasion::smart: return "une tenue habillée";
        case Occasion::casual: return "une journée décontractée";
        case Occasion::sport: return "le sport";
    }
    return "";
}

bool isMain(Category c) { return c == Category::top || c == Category::bottom || c == Category::onePiece; }
bool isMainOrShoes(Category c) { return isMain(c) || c == Category::shoes; }

// An absent list and an empty one both answer false, so callers that must tell « no preference »
// from « other seasons » have to test the list themselves.
bool holdsSeason(const std::optional<std::vector<model::Season>>& seasons, model::Season season) {
    return seasons && std::find(seasons->begin(), seasons->end(), season) != seasons->end();
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string lowerCutName(GarmentCut cut) { return text::lowercased(model::label(cut)); }

// What the explanation reads of each piece, computed once per call.
struct Piece {
    // Points into `look.items`, so a `Piece` is valid only while the look is alive and unchanged.
    const Garment* garment;
    CommentSignal signal;
    GarmentCut cut;
    std::vector<std::string> wishes;
};

}  // namespace

// An empty look is accepted: it yields no reasons, but still a headline, the weather line of the
// context and whatever cautions the forecast, the missing categories or the wish call for.
StyleExplanation Stylist::explain(const model::Look& look, const model::Forecast& forecast, Occasion occasion,
                                  model::Date date, const std::vector<std::string>& recentIDs,
                                  const std::set<std::string>& pinnedIDs, const StyleWish& wish) {
    StyleExplanation out;
    std::vector<std::string>& reasons = out.reasons;
    std::vector<std::string>& cautions = out.cautions;
    // The last sentence inserted leads the list: the wish, handled near the end, comes before the
    // top and bottom sentence.
    const auto insertFirst = [&](std::string sentence) { reasons.insert(reasons.begin(), std::move(sentence)); };

    const model::Season season = model::seasonForDate(date);
    const Climate climate(forecast, season);
    // The day name depends on the device's time zone: near midnight the same date can fall on
    // another weekday elsewhere.
    const int weekday = platform::dates::components(date, platform::dates::deviceTimeZone()).weekday;
    const std::string day(weekdayNames[static_cast<std::size_t>(std::clamp(weekday, 1, 7) - 1)]);
    const std::string temps = number(climate.low) + " à " + number(climate.high) + " °C";
    const std::string wind = number(forecast.wind) + " km/h";
    // Clamped for display only; the rain rule below compares the raw forecast value.
    const std::string rain = std::to_string(std::clamp<std::int64_t>(forecast.rain, 0, 100));
    std::vector<std::string> missingNames;
    for (Category c : look.missing) missingNames.emplace_back(model::label(c));
    const std::string missingText = joined(missingNames, ", ");
    // Either test is enough: a high of 12 with a felt temperature of 1 counts as very cold.
    const bool veryCold = climate.high <= 8 || climate.feel <= 2;
    const int target = formalityTarget(occasion);

    std::vector<Piece> pieces;
    pieces.reserve(look.items.size());
    // Keyed by views of the garments' identifiers. `cueOf` uses `at`, which throws for an unknown
    // identifier, so it must be given garments of this look only. Two items with the same
    // identifier would share the cue of the later one.
    std::map<std::string_view, StyleCue> cues;
    for (const Garment& g : look.items) {
        pieces.push_back(Piece{&g, commentSignalOf(g, occasion), model::garmentCut(g.fitLabel), wish.matches(g)});
        cues.insert_or_assign(g.id, StyleCue(g));
    }
    const auto cueOf = [&](const Garment& g) -> const StyleCue& { return cues.at(g.id); };
    // Returns a pointer into `pieces`, or null when nothing matches. The vector must not grow
    // after this point, or the pointers kept below would dangle.
    const auto first = [&](auto&& test) -> const Piece* {
        for (const Piece& p : pieces) {
            if (test(p)) return &p;
        }
        return nullptr;
    };
    const auto firstOf = [&](Category c) {
        return first([c](const Piece& p) { return p.garment->category == c; });
    };
    const Piece* top = firstOf(Category::top);
    const Piece* bottom = firstOf(Category::bottom);
    const Piece* outerwear = firstOf(Category::outerwear);
    const Piece* knit = firstOf(Category::knit);
    const Piece* shoes = firstOf(Category::shoes);
    // The coat comes before the knit, being the outer of the two and the one to take off first.
    const Piece* layer = outerwear ? outerwear : knit;
    const std::unordered_set<std::string_view> recent(recentIDs.begin(), recentIDs.end());
    const auto q = [](const Piece* p) { return quote(*p->garment); };

    // This is the default. The rain, layering, and top and bottom rules overwrite it in that
    // order, and the last one that applies wins: a waterproof coat on a wet day sets the rain
    // headline, but a light top over a dark bottom then replaces it, while the rain sentence stays
    // among the reasons.
    out.headline = "La tenue de " + day;

    // General cautions.
    if (const Piece* p = first([&](const Piece& p) { return holdsSeason(p.garment->excludedSeasons, season); })) {
        // One garment is named even if several are excluded; the context summary marks the
        // exclusion piece by piece.
        cautions.push_back(q(p) + " figure dans cette tenue malgré ton exclusion pour cette saison.");
    }
    if (const Piece* p = first([](const Piece& p) { return p.signal == CommentSignal::warning; })) {
        cautions.push_back("Ton commentaire déconseille " + q(p) + " pour ce contexte.");
    }
    if (!look.missing.empty()) {
        cautions.push_back("À compléter avec les éléments manquants (" + text::lowercased(missingText) + ").");
    }
    if (const Piece* p = first([](const Piece& p) { return !p.garment->available; })) {
        cautions.push_back(q(p) + " est actuellement indisponible.");
    }
    // Formality 0 is the sport level, so a single main piece or pair of shoes at another level is
    // enough. Coats and knits are not tested.
    if (occasion == Occasion::sport && first([](const Piece& p) {
            return isMainOrShoes(p.garment->category) && p.garment->formality != 0;
        })) {
        cautions.push_back("Tenue de détente proposée. Toutes les pièces ne sont pas classées pour le sport.");
    }

    // Cold and heat.
    if (veryCold) {
        // Judges the coat alone: a warm knit underneath does not lift this caution.
        if (outerwear && outerwear->garment->warmth <= 2) {
            cautions.push_back(q(outerwear) + " risque de ne pas suffire par ce froid. Prévois une couche chaude.");
        } else if (!outerwear &&
                   std::find(look.missing.begin(), look.missing.end(), Category::outerwear) == look.missing.end()) {
            // Reached only when no coat is present and none is listed as missing; a missing one is
            // already announced by the caution on missing pieces.
            cautions.push_back("De " + temps + " sans manteau dans cette tenue. Prévois une couche chaude.");
        }
    }
    if (climate.high >= 25) {
        if (const Piece* p = first([](const Piece& p) {
                return isMainOrShoes(p.garment->category) && p.garment->warmth > 2;
            })) {
            cautions.push_back("Avec " + number(climate.high) + " °C au plus chaud, " + q(p) +
                               " risque de tenir chaud.");
        }
    }

    // Snow, else rain.
    if (climate.snow) {
        // Snow takes the whole weather slot: on a snowy day neither the waterproof coat nor the
        // umbrella is mentioned here, even if rain is also expected.
        cautions.push_back("Neige annoncée, vérifie l’adhérence de tes chaussures.");
    } else if (climate.wet) {
        if (outerwear && outerwear->garment->waterproof) {
            // Below 45 the sentence speaks of showers without a figure; from 45 on it quotes the
            // percentage, so 60 reads « 60 % de risque de pluie ».
            const std::string lead = forecast.rain < 45 ? std::string("Des averses annoncées")
                                                        : rain + " % de risque de pluie";
            reasons.push_back(lead + " ce " + day + ". " + q(outerwear) + " est indiquée comme imperméable.");
            out.headline = "Une couche pour la pluie";
        } else if (const Piece* u = first([](const Piece& p) { return isUmbrella(*p.garment); })) {
            reasons.push_back("Pour les averses, garde ton parapluie " + q(u) + " à portée de main.");
        } else {
            cautions.push_back("Pluie possible sans veste indiquée comme imperméable. Pense au parapluie.");
        }
    }

    // One layering or temperature reason.
    const Piece* light = climate.high >= 25
        ? first([](const Piece& p) { return isMain(p.garment->category) && p.garment->warmth <= 1; })
        : nullptr;
    // Each piece is compared with the level its own category calls for, so a top and shoes may
    // need different warmth to match. The match must be exact, and it is used only if the earlier
    // branches of the chain below all fail.
    const Piece* fitting = first([&](const Piece& p) {
        return isMainOrShoes(p.garment->category) && p.garment->warmth == climate.warmth(p.garment->category);
    });
    // The first branch that holds supplies the only sentence of this chain. Both the swing and the
    // high count: 8 to 19 °C qualifies with a swing of 11, while 4 to 15 °C has the same swing but
    // stays too cool to suggest removing a layer.
    if (layer && climate.high - climate.low >= 10 && climate.high >= 16) {
        reasons.push_back("De " + temps + " ce " + day + ". Retire " + q(layer) + " quand la température monte.");
        out.headline = "Une couche à retirer";
    } else if (veryCold && outerwear && knit) {
        reasons.push_back("De " + temps + " ce " + day + ", superpose " + q(knit) + " et " + q(outerwear) + ".");
        out.headline = "Deux couches pour le froid";
    } else if (climate.windy && layer) {
        // Leaves the headline as it was, like the last branch of this chain.
        reasons.push_back("Avec un vent annoncé à " + wind + ", garde " + q(layer) + " en couche supplémentaire.");
    } else if (light) {
        // Linen is mentioned only when the cue found it; otherwise the sentence rests on the
        // warmth level that selected the piece.
        const std::string card = cueOf(*light->garment).linen ? "Sa fiche mentionne du lin."
                                                              : "Sa fiche la classe parmi les pièces légères.";
        reasons.push_back("Jusqu’à " + number(climate.high) + " °C ce " + day + ". J’ai retenu " + q(light) + ". " +
                          card);
        out.headline = "De la légèreté pour " + day;
    } else if (fitting) {
        // The clamp keeps the index inside the five words whatever the garment's warmth holds.
        const std::int64_t w = std::clamp<std::int64_t>(fitting->garment->warmth, 0, 4);
        reasons.push_back("Ce " + day + ", de " + temps + ", je mise sur une pièce " +
                          std::string(warmthWords[static_cast<std::size_t>(w)]) + " comme " + q(fitting) + ".");
    }

    // Top and bottom together.
    if (top && bottom) {
        using Shade = StyleCue::Shade;
        const StyleCue& topCue = cueOf(*top->garment);
        const StyleCue& bottomCue = cueOf(*bottom->garment);
        // Contrast, shared colour and neutral with colour are tried in that order, and at most one
        // gives a sentence. A light and a dark shade therefore win even when both pieces have the
        // same colour name.
        if ((topCue.shade == Shade::light && bottomCue.shade == Shade::dark) ||
            (topCue.shade == Shade::dark && bottomCue.shade == Shade::light)) {
            // The sentence starts with the light piece whichever of the two it is, so the roles
            // are sorted out first.
            const bool topLight = topCue.shade == Shade::light;
            const Piece* lightPiece = topLight ? top : bottom;
            const Piece* darkPiece = topLight ? bottom : top;
            insertFirst(q(lightPiece) + " apporte une touche claire qui contraste avec " + q(darkPiece) + ".");
            out.headline = "Contraste clair et foncé";
        } else if (topCue.color && bottomCue.color && *topCue.color != "bicolore" && *bottomCue.color != "bicolore") {
            // Both colours are known here and neither is « bicolore », which names no single
            // shade: two such pieces could be equal as text without sharing a colour.
            if (*topCue.color == *bottomCue.color) {
                insertFirst("Associe " + q(top) + " et " + q(bottom) +
                            " pour garder la même dominante de couleur en haut et en bas.");
                out.headline = "Ton sur ton";
            } else {
                const Tone topTone = toneOf(top->garment->color);
                const Tone bottomTone = toneOf(bottom->garment->color);
                // Comparing the two neutral tests with `!=` asks for exactly one neutral piece.
                // Unknown tones are ruled out first, since they would otherwise pass for the
                // coloured side.
                if (topTone != Tone::unknown && bottomTone != Tone::unknown &&
                    (topTone == Tone::neutral) != (bottomTone == Tone::neutral)) {
                    const Piece* neutral = topTone == Tone::neutral ? top : bottom;
                    const Piece* other = neutral == top ? bottom : top;
                    insertFirst("La teinte neutre de " + q(neutral) + " laisse ressortir la couleur de " + q(other) +
                                ".");
                    out.headline = "Une touche de couleur";
                }
            }
        }
        // Separate from the colour chain, so one outfit can get both a colour sentence and a cut
        // sentence.
        if (StyleCue::complementary(top->cut, bottom->cut)) {
            // If the top is neither oversized nor relaxed, the bottom is taken as the loose side.
            // This relies on `complementary` accepting only pairs with a loose piece, so a new
            // kind of pair there needs a look here.
            const bool topLoose = top->cut == GarmentCut::oversized || top->cut == GarmentCut::relaxed;
            const Piece* loose = topLoose ? top : bottom;
            const Piece* other = topLoose ? bottom : top;
            reasons.push_back("La coupe " + lowerCutName(loose->cut) + " de " + q(loose) +
                              " s’équilibre avec la coupe " + lowerCutName(other->cut) + " de " + q(other) + ".");
        }
    }

    // Shoes echoing a colour.
    if (shoes) {
        const std::optional<std::string>& colour = cueOf(*shoes->garment).color;
        if (colour && *colour != "bicolore") {
            // Narrower than the shoe term of `costAdding`, which accepts an echo from whatever
            // piece is already present: here only a top, a bottom or a one-piece can be named. The
            // colour is known at this point, so pieces without one cannot match.
            if (const Piece* p = first([&](const Piece& p) {
                    return isMain(p.garment->category) && cueOf(*p.garment).color == colour;
                })) {
                reasons.push_back(q(shoes) + " reprend la teinte de " + q(p) + " pour créer un rappel de couleur.");
            }
        }
    }

    // A slim layer over an oversized piece.
    if (const Piece* slim = first([](const Piece& p) {
            return (p.garment->category == Category::knit || p.garment->category == Category::outerwear) &&
                   p.cut == GarmentCut::slim;
        })) {
        // Mirrors the penalty of 5 in `costAdding`. An oversized knit under a slim coat counts as
        // well as an oversized top, and the slim piece cannot match itself.
        if (first([](const Piece& p) {
                return (p.garment->category == Category::top || p.garment->category == Category::knit) &&
                       p.cut == GarmentCut::oversized;
            })) {
            cautions.push_back("Vérifie que la coupe ajustée de " + q(slim) +
                               " laisse de la place pour la couche oversize.");
        }
    }

    // The occasion.
    const std::string phrase(occasionPhrase(occasion));
    // The user's own comment outranks the formality level: the formality sentence appears only
    // when no main piece or shoes carry a favourable comment.
    if (const Piece* p = first([](const Piece& p) {
            return isMainOrShoes(p.garment->category) && p.signal == CommentSignal::preference;
        })) {
        reasons.push_back("Ton commentaire recommande " + q(p) + " pour " + phrase + ".");
    } else if (const Piece* f = first([&](const Piece& p) {
                   return isMainOrShoes(p.garment->category) && p.garment->formality == target;
               })) {
        // The target doubles as the table index, so it must stay within 0 to 3: the office aims at
        // 2 and reads « une note soignée ».
        reasons.push_back("Pour " + phrase + ", " + q(f) + " donne une note " +
                          std::string(sentenceFormality[static_cast<std::size_t>(target)]) + " à l’ensemble.");
    }

    // The user's own settings.
    if (const Piece* p = first([&](const Piece& p) { return pinnedIDs.count(p.garment->id) != 0; })) {
        reasons.push_back("Tenue composée autour de " + q(p) + ", que tu as épinglée.");
    }
    // An absent or empty list means no preference and triggers neither branch. One piece outside
    // its preferred seasons is enough to suppress the praise of another that fits.
    if (const Piece* p = first([&](const Piece& p) {
            const auto& preferred = p.garment->preferredSeasons;
            return preferred && !preferred->empty() && !holdsSeason(preferred, season);
        })) {
        cautions.push_back(q(p) + " est hors de tes saisons préférées.");
    } else if (const Piece* s = first([&](const Piece& p) { return holdsSeason(p.garment->preferredSeasons, season); })) {
        reasons.push_back(q(s) + " fait partie de tes préférences de saison.");
    }
    if (const Piece* p = first([](const Piece& p) { return p.garment->favorite; })) {
        reasons.push_back(q(p) + " fait partie de tes favoris.");
    }
    // Without any history every piece would pass as new, so the sentence needs at least one recent
    // entry.
    if (!recent.empty()) {
        if (const Piece* p = first([&](const Piece& p) {
                return isMain(p.garment->category) && recent.count(p.garment->id) == 0;
            })) {
            reasons.push_back("Pour varier, " + q(p) + " ne figurait pas dans tes sélections récentes.");
        }
    }

    // The wish.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    for (const std::string& key : wish.prefer) {
        // Sorts the wished keys into met and unmet while keeping the wish's own order; one
        // matching piece is enough to meet a key.
        const bool met = first([&](const Piece& p) {
            return std::find(p.wishes.begin(), p.wishes.end(), key) != p.wishes.end();
        });
        (met ? present : absent).push_back(key);
    }
    if (!present.empty()) {
        const std::string& key = present.front();
        // Cannot be null: the key is in `present` because this same search found a piece above.
        // Only the first met key gets a sentence; the others appear in the context.
        const Piece* p = first([&](const Piece& p) {
            return std::find(p.wishes.begin(), p.wishes.end(), key) != p.wishes.end();
        });
        insertFirst("Pour ton envie « " + key + " », j’ai retenu " + q(p) + ".");
    }
    if (!absent.empty()) {
        cautions.push_back("Cette tenue ne reprend pas toute ta demande (" + joined(absent, ", ") + ").");
    }

    // Guarantees at least one reason for a look that has pieces. It must stay after the other
    // rules that add reasons, or it would speak too early.
    if (!pieces.empty() && reasons.empty()) {
        reasons.push_back("Pour " + phrase + " ce " + day + ", pars de " + q(&pieces.front()) + ".");
    }

    // The advisor's summary.
    std::vector<std::string> lines;
    // The trailing comma belongs to the fragment, so on a dry day both disappear together. Snow
    // wins over rain, as in the cautions.
    std::string weather = climate.snow ? "neige annoncée, " : climate.wet ? "pluie possible, " : "";
    lines.push_back(day + ", " + std::string(model::label(occasion)) + ", " + std::string(model::label(season)) +
                    ", " + temps + ", " + weather + "précipitations " + rain + " %, vent " + wind);
    if (!present.empty()) lines.push_back("Envies présentes (" + joined(present, ", ") + ")");
    if (!absent.empty()) lines.push_back("Envies non repérées (" + joined(absent, ", ") + ")");
    if (!wish.avoid.empty()) lines.push_back("À éviter (" + joined(wish.avoid, ", ") + ")");
    if (!look.missing.empty()) lines.push_back("Manque (" + missingText + ")");
    // The summary describes the first ten pieces at most, whereas the rules above consider the
    // whole look.
    for (std::size_t i = 0; i < pieces.size() && i < 10; ++i) {
        const Piece& p = pieces[i];
        const Garment& g = *p.garment;
        const StyleCue& cue = cueOf(g);
        std::vector<std::string> parts{std::string(model::label(g.category))};
        if (cue.color) parts.push_back(*cue.color);
        if (cue.pattern) parts.emplace_back("motif");
        if (cue.linen) parts.emplace_back("lin");
        if (p.cut != GarmentCut::unknown) parts.push_back("coupe " + lowerCutName(p.cut));
        // A warmth outside 0 to 4 is left out rather than clamped, so the summary does not show an
        // invented level.
        if (g.warmth >= 0 && g.warmth <= 4) parts.push_back(fmt::format("chaleur {}/4", g.warmth));
        // The range check also protects the lookup in the four-entry table.
        if (g.formality >= 0 && g.formality <= 3) {
            parts.emplace_back(contextFormality[static_cast<std::size_t>(g.formality)]);
        }
        if (g.waterproof) parts.emplace_back("imperméable");
        if (g.favorite) parts.emplace_back("favori");
        if (!g.available) parts.emplace_back("indisponible");
        if (pinnedIDs.count(g.id) != 0) parts.emplace_back("épinglé");
        if (recent.count(g.id) != 0) parts.emplace_back("sélection récente");
        if (holdsSeason(g.preferredSeasons, season)) parts.emplace_back("saison préférée");
        if (holdsSeason(g.excludedSeasons, season)) parts.emplace_back("saison exclue");
        if (p.signal == CommentSignal::preference) parts.emplace_back("préféré pour ce contexte");
        if (p.signal == CommentSignal::warning) parts.emplace_back("déconseillé pour ce contexte");
        lines.push_back(joined(parts, ", "));
    }
    // Lines are separated by a full stop and a space, with nothing added after the last one.
    out.context = joined(lines, ". ");
    return out;
}

}  // namespace brindlery::engine
