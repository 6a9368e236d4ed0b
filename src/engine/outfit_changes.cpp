#include "engine/outfit_changes.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "engine/garment_words.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

using model::Category;
using model::Garment;
namespace text = platform::text;

namespace {

std::vector<Garment> firstOfEachID(const std::vector<Garment>& garments, bool availableOnly) {
    std::vector<Garment> kept;
    std::unordered_set<std::string> seen;
    for (const Garment& g : garments) {
        if (!seen.insert(g.id).second) continue;
        if (availableOnly && !g.available) continue;
        kept.push_back(g);
    }
    return kept;
}

bool holds(const std::vector<Garment>& garments, Category category) {
    return std::any_of(garments.begin(), garments.end(), [&](const Garment& g) { return g.category == category; });
}

bool holdsID(const std::vector<Garment>& garments, std::string_view id) {
    return std::any_of(garments.begin(), garments.end(), [&](const Garment& g) { return g.id == id; });
}

bool notWhitespace(char32_t c) { return !text::isWhitespace(c); }

}  // namespace

OutfitChanges::OutfitChanges(const std::vector<Garment>& items, const std::vector<Garment>& wardrobe, bool history)
    : items(firstOfEachID(items, false)), inventory(firstOfEachID(wardrobe, !history)), history(history) {}

std::optional<std::string> OutfitChanges::conflict(const std::vector<Garment>& items) {
    bool watchSeen = false;
    bool otherAccessorySeen = false;
    std::array<bool, 7> categorySeen{};
    bool knitLookingTop = false;
    bool sporty = false;
    bool tailored = false;
    for (const Garment& g : items) {
        const std::string name = text::lowercased(g.name);
        if (g.category == Category::accessory) {
            const std::string nameAndBrand = name + " " + text::lowercased(g.brand);
            bool& seen = words::containsAny(nameAndBrand, words::watch) ? watchSeen : otherAccessorySeen;
            if (seen) return std::string("Garde une seule montre et un seul autre accessoire.");
            seen = true;
        } else {
            bool& seen = categorySeen[static_cast<std::size_t>(g.category)];
            if (seen) return std::string("Deux pièces occupent la même place. Retire l’une d’elles.");
            seen = true;
        }
        if (g.category == Category::top && words::containsAny(name, words::knitLookingTop)) knitLookingTop = true;
        if (g.category == Category::bottom && g.formality == 0) sporty = true;
        if (words::containsAny(name, words::sportswear)) sporty = true;
        if (g.category == Category::outerwear && words::containsAny(name, words::tailoredOuterwear)) tailored = true;
    }
    const auto seen = [&](Category c) { return categorySeen[static_cast<std::size_t>(c)]; };
    if (seen(Category::onePiece) && (seen(Category::top) || seen(Category::bottom))) {
        return std::string("Choisis une pièce unique ou un haut avec un bas.");
    }
    if (knitLookingTop && seen(Category::knit)) return std::string("Garde une seule épaisseur de maille.");
    if (sporty && tailored) return std::string("Remplace la pièce de sport ou la veste de costume.");
    return std::nullopt;
}

std::optional<Category> OutfitChanges::slotCategory(const Target& target) const {
    if (target.kind == Target::Kind::add) return target.category;
    for (const Garment& g : items) {
        if (g.id == target.id) return g.category;
    }
    return std::nullopt;
}

std::optional<std::vector<Garment>> OutfitChanges::proposed(const Garment& garment, const Target& target) const {
    const std::optional<Category> category = slotCategory(target);
    if (!category || garment.category != *category || holdsID(items, garment.id)) return std::nullopt;
    std::vector<Garment> next = items;
    if (target.kind == Target::Kind::add) {
        next.push_back(garment);
    } else {
        for (Garment& g : next) {
            if (g.id == target.id) {
                g = garment;
                break;
            }
        }
    }
    if (conflict(next)) return std::nullopt;
    return next;
}

std::vector<Garment> OutfitChanges::options(const Target& target, std::string_view matching) const {
    std::vector<Garment> found;
    const std::optional<Category> category = slotCategory(target);
    if (!category) return found;
    const std::vector<std::string> searched = text::splitWords(matching, notWhitespace);
    for (const Garment& g : inventory) {
        if (g.category != *category || holdsID(items, g.id)) continue;
        if (!searched.empty()) {
            const std::string haystack = g.name + " " + g.brand + " " + g.color;
            const bool all = std::all_of(searched.begin(), searched.end(), [&](const std::string& word) {
                return text::localizedStandardContains(haystack, word, text::frenchSwitzerland);
            });
            if (!all) continue;
        }
        if (proposed(g, target)) found.push_back(g);
    }
    return found;
}

std::vector<Category> OutfitChanges::additions() const {
    std::vector<Category> found;
    for (Category c : model::categoryCases) {
        if (c != Category::accessory && holds(items, c)) continue;
        if (!options(Target::add(c), "").empty()) found.push_back(c);
    }
    return found;
}

bool OutfitChanges::canRemove(const Garment& garment) const {
    switch (garment.category) {
        case Category::knit:
        case Category::outerwear:
        case Category::accessory:
            return true;
        case Category::top:
        case Category::bottom:
            return holds(inventory, Category::onePiece) || conflict(items).has_value();
        case Category::onePiece:
            return (holds(inventory, Category::top) && holds(inventory, Category::bottom)) ||
                   conflict(items).has_value();
        case Category::shoes:
            return conflict(items).has_value();
    }
    return false;
}

void OutfitChanges::remove(std::string_view id) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const Garment& g) { return g.id == id; });
    if (it == items.end() || !canRemove(*it)) return;
    items.erase(it);
}

bool OutfitChanges::apply(std::string_view id, const Target& target) {
    const auto it = std::find_if(inventory.begin(), inventory.end(), [&](const Garment& g) { return g.id == id; });
    if (it == inventory.end()) return false;
    std::optional<std::vector<Garment>> next = proposed(*it, target);
    if (!next) return false;
    items = std::move(*next);
    return true;
}

std::optional<Garment> OutfitChanges::selected(const Target& target) const {
    if (target.kind != Target::Kind::replace) return std::nullopt;
    for (const Garment& g : items) {
        if (g.id == target.id) return g;
    }
    return std::nullopt;
}

std::optional<std::string> OutfitChanges::issue() const {
    if (!history && std::any_of(items.begin(), items.end(), [](const Garment& g) { return !g.available; })) {
        return std::string("Remplace les pièces indisponibles pour porter cette tenue.");
    }
    if (std::optional<std::string> found = conflict(items)) return found;
    const bool onePiece = holds(items, Category::onePiece);
    const bool top = holds(items, Category::top);
    const bool bottom = holds(items, Category::bottom);
    if (onePiece || (top && bottom)) {
        if (!holds(items, Category::shoes)) return std::string("Ajoute une paire de chaussures.");
        return std::nullopt;
    }
    if (top) return std::string("Ajoute un bas pour compléter la tenue.");
    if (bottom) return std::string("Ajoute un haut pour compléter la tenue.");
    if (holds(inventory, Category::onePiece)) return std::string("Ajoute une pièce unique ou un haut et un bas.");
    return std::string("Ajoute un haut et un bas.");
}

}  // namespace brindlery::engine
