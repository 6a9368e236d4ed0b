/*
 * Matches garments against styling looks by a hash of their category, name and colour, so a base
 * can refer to pieces without knowing their identifiers. Codes are computed from the garments at
 * each request and compared with the pieces and advice keys the base holds. A suggestion comes
 * from a complete look first, then from advice on a single garment. An Influence translates looks
 * from codes back to identifiers once, and its bonus then works on identifiers alone. The JSON
 * functions write a base out and read it back.
 */
#include "engine/accords.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/crypto/digest.hpp"
#include "platform/json/reader.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

namespace text = platform::text;
namespace json = platform::json;
using model::Category;
using model::Garment;
using model::Occasion;

const Accords& Accords::empty() {
    static const Accords base;
    return base;
}

const Accords& Accords::current() {
    static const Accords base = empty();
    return base;
}

// The folded fields are joined in a fixed order with | between them and then hashed. Changing the
// order, separator or folding changes the codes, so pieces and advice keys already stored in a
// base would stop matching. Brand and formality play no part: garments alike in these three fields
// share a code.
std::string Accords::code(const Garment& garment) {
    const auto part = [](std::string_view value) { return text::lowercased(text::trimmed(value)); };
    std::string joined = part(model::rawValue(garment.category));
    joined.append(1, '|').append(part(garment.name)).append(1, '|').append(part(garment.color));
    return platform::crypto::sha256Hex(joined);
}

std::optional<Accords::Suggestion> Accords::suggestion(const std::vector<Garment>& garments,
                                                       Occasion occasion) const {
    if (looks.empty() && !advice) return std::nullopt;
    // Kept in step with garments, index for index, because the advice lookup below finds a
    // garment's code by its position.
    std::vector<std::string> codes;
    codes.reserve(garments.size());
    for (const Garment& garment : garments) codes.push_back(code(garment));
    const std::unordered_set<std::string> present(codes.begin(), codes.end());

    for (const Ensemble& look : looks) {
        if (look.occasion != occasion) continue;
        // Order and extra garments don't matter, and a look with an empty pieces list counts as
        // complete for any wardrobe.
        const bool complete = std::all_of(look.pieces.begin(), look.pieces.end(),
                                          [&](const std::string& piece) { return present.count(piece) > 0; });
        if (complete) return Suggestion{look.title, look.tip, source};
    }

    if (advice) {
        // Only the first piece of each main category is looked up, in this order.
        for (Category category : {Category::top, Category::onePiece, Category::knit, Category::bottom,
                                  Category::outerwear}) {
            const auto first = std::find_if(garments.begin(), garments.end(),
                                            [&](const Garment& g) { return g.category == category; });
            if (first == garments.end()) continue;
            const auto found = advice->find(codes[static_cast<std::size_t>(first - garments.begin())]);
            if (found != advice->end()) return Suggestion{"Le détail", found->second, adviceSource.value_or(source)};
        }
    }
    return std::nullopt;
}

Accords::Influence::Influence(const Accords& styling, const std::vector<Garment>& items, Occasion occasion) {
    const bool any = std::any_of(styling.looks.begin(), styling.looks.end(),
                                 [&](const Ensemble& look) { return look.occasion == occasion; });
    if (!any) return;

    // The identifier of the one garment that has a code; a code two garments share names no one.
    std::unordered_map<std::string, std::optional<std::string>> owner;
    for (const Garment& garment : items) {
        // A second garment with the same code clears the identifier but keeps the key, so a third
        // one finds the key taken and can't become the owner.
        auto [at, inserted] = owner.try_emplace(code(garment), garment.id);
        if (!inserted) at->second.reset();
    }
    for (const Ensemble& look : styling.looks) {
        if (look.occasion != occasion) continue;
        std::set<std::string> group;
        for (const std::string& piece : look.pieces) {
            const auto found = owner.find(piece);
            if (found != owner.end() && found->second) group.insert(*found->second);
        }
        // Smaller groups could never earn a bonus, which starts at two matches. The set has
        // already merged a piece listed twice.
        if (group.size() >= 2) groups.push_back(std::move(group));
    }
}

// Takes the best single group rather than a sum over groups. With groups {a, b} and {b, c, d}, the
// ids a, b, c match two in each, so the result is 1.3, not more.
double Accords::Influence::bonus(const std::vector<std::string>& ids) const {
    if (ids.size() < 2) return 0.0;
    std::size_t best = 0;
    for (const auto& group : groups) {
        const auto count = static_cast<std::size_t>(
            std::count_if(ids.begin(), ids.end(), [&](const std::string& id) { return group.count(id) > 0; }));
        best = std::max(best, count);
    }
    if (best >= 4) return 3.6;
    if (best == 3) return 2.7;
    if (best == 2) return 1.3;
    return 0.0;
}

// ---------------------------------------------------------------------------------------------
// JSON

json::Value toJson(const Accords::Ensemble& ensemble) {
    json::Value out = json::Value::object();
    out["occasion"] = model::rawValue(ensemble.occasion);
    out["title"] = ensemble.title;
    out["tip"] = ensemble.tip;
    out["pieces"] = ensemble.pieces;
    return out;
}

json::Value toJson(const Accords& accords) {
    json::Value out = json::Value::object();
    out["version"] = accords.version;
    out["source"] = accords.source;
    json::Value looks = json::Value::array();
    for (const auto& look : accords.looks) looks.push_back(toJson(look));
    out["looks"] = std::move(looks);
    if (accords.advice) out["advice"] = *accords.advice;
    if (accords.adviceSource) out["adviceSource"] = *accords.adviceSource;
    return out;
}

namespace {

Accords::Ensemble ensembleFrom(const json::Reader& r) {
    return {
        .occasion = r.requiredEnum<Occasion>("occasion", model::fromRaw<Occasion>),
        .title = r.required<std::string>("title"),
        .tip = r.required<std::string>("tip"),
        .pieces = r.required<std::vector<std::string>>("pieces"),
    };
}

}  // namespace

Accords::Ensemble ensembleFromJson(const json::Value& value, const json::Path& path) {
    return ensembleFrom(json::Reader(value, path));
}

Accords accordsFromJson(const json::Value& value, const json::Path& path) {
    const json::Reader r(value, path);
    Accords out;
    out.version = r.required<std::int64_t>("version");
    out.source = r.required<std::string>("source");
    // ensembleFrom takes a Reader so that arrayOf can apply it to each element; ensembleFromJson
    // wraps the same function for a lone value.
    out.looks = r.required("looks", json::arrayOf(ensembleFrom));
    out.advice = r.optional<std::map<std::string, std::string>>("advice");
    out.adviceSource = r.optional<std::string>("adviceSource");
    return out;
}

}  // namespace brindlery::engine
