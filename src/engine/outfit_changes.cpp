/*
 * Checks hand edits of an outfit against the composition rules, lists the garments that may fill a
 * slot, and words in French what is still missing. Garments are boiled down to Pieces of flags,
 * and firstConflict judges a list of those; listing, applying, removing and the final verdict
 * share that judge, so apply accepts what options offered as long as the value has not changed in
 * between. The constructor reads the inventory's texts once, in inventory order, and candidates
 * looks the readings up by index. When remove or apply refuses, the outfit stays as it was.
 */
#include "engine/outfit_changes.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_set>

#include "engine/garment_words.hpp"
#include "platform/text/text.hpp"

namespace brindlery::engine {

using model::Category;
using model::Garment;
namespace text = platform::text;

namespace {

// The identifier is recorded before availability is tested, so an unavailable piece still claims
// it: with availableOnly, an unavailable "a", an available "a" and an available "b" leave just
// "b". Input order is kept.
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

// The word test handed to splitWords: punctuation belongs to a word, so "t-shirt" stays one search
// word.
bool notWhitespace(char32_t c) { return !text::isWhitespace(c); }

// What the composition rules need of one piece, its words already read.
struct Piece {
    Category category = Category::top;
    bool watch = false;
    bool knitLookingTop = false;
    bool sporty = false;
    bool tailored = false;
};

// The first broken composition rule of the pieces, in their order, or null.
const char* firstConflict(const std::vector<Piece>& pieces) {
    bool watchSeen = false;
    bool otherAccessorySeen = false;
    // One flag per category, indexed by the enumerator's value; a value of 7 or more would land
    // outside the array. The accessory's own flag stays false, because accessories are tracked by
    // the two flags above.
    std::array<bool, 7> categorySeen{};
    bool knitLookingTop = false;
    bool sporty = false;
    bool tailored = false;
    for (const Piece& p : pieces) {
        // Accessories have two places, one for a watch and one for anything else: a watch with a
        // scarf passes, two scarves do not.
        if (p.category == Category::accessory) {
            bool& seen = p.watch ? watchSeen : otherAccessorySeen;
            if (seen) return "Garde une seule montre et un seul autre accessoire.";
            seen = true;
        } else {
            bool& seen = categorySeen[static_cast<std::size_t>(p.category)];
            if (seen) return "Deux pièces occupent la même place. Retire l’une d’elles.";
            seen = true;
        }
        // These facts are gathered over the whole list because the rules after the loop concern
        // pairs of pieces that may come in either order. A duplicate returns from inside the loop,
        // so its message wins over the later ones.
        knitLookingTop = knitLookingTop || p.knitLookingTop;
        sporty = sporty || p.sporty;
        tailored = tailored || p.tailored;
    }
    const auto seen = [&](Category c) { return categorySeen[static_cast<std::size_t>(c)]; };
    if (seen(Category::onePiece) && (seen(Category::top) || seen(Category::bottom))) {
        return "Choisis une pièce unique ou un haut avec un bas.";
    }
    // A top named «Pull» next to a piece of category knit breaks this rule; either one alone
    // passes.
    if (knitLookingTop && seen(Category::knit)) return "Garde une seule épaisseur de maille.";
    if (sporty && tailored) return "Remplace la pièce de sport ou la veste de costume.";
    return nullptr;
}

// Compares the fields from which read() derives its flags and search text. Whatever else read() or
// wordHits() comes to use must be compared here too, or readingAt would hand out an outdated
// reading.
bool sameTexts(const Garment& g, std::string_view name, std::string_view brand, std::string_view color,
               Category category) {
    return g.category == category && g.name == name && g.brand == brand && g.color == color;
}

// Which fixed word lists the piece's lower-cased texts hit; each list counts only for its category.
struct WordHits {
    bool watch = false;
    bool knitLookingTop = false;
    bool sportswear = false;
    bool tailored = false;
};

// Sportswear words count in every category, so a top called «Hoodie» is both sportswear and a
// knit-looking top.
WordHits wordHits(const Garment& g) {
    const std::string name = text::lowercased(g.name);
    WordHits hits;
    hits.sportswear = words::containsAny(name, words::sportswear);
    if (g.category == Category::accessory) {
        // The space between name and brand keeps a listed word from forming across the two.
        hits.watch = words::containsAny(name + " " + text::lowercased(g.brand), words::watch);
    }
    if (g.category == Category::top) hits.knitLookingTop = words::containsAny(name, words::knitLookingTop);
    if (g.category == Category::outerwear) hits.tailored = words::containsAny(name, words::tailoredOuterwear);
    return hits;
}

}  // namespace

OutfitChanges::Reading OutfitChanges::read(const Garment& garment) {
    Reading r;
    r.name = garment.name;
    r.brand = garment.brand;
    r.color = garment.color;
    r.category = garment.category;
    // Joined with spaces so that a search word, itself free of whitespace, cannot match across the
    // end of one text and the start of the next.
    r.searched = text::folded(garment.name + " " + garment.brand + " " + garment.color, text::frenchSwitzerland);
    const WordHits hits = wordHits(garment);
    r.watch = hits.watch;
    r.knitLookingTop = hits.knitLookingTop;
    r.sportswear = hits.sportswear;
    r.tailored = hits.tailored;
    return r;
}

namespace {

// A bottom of formality 0 counts as sporty whatever its name. Formality is taken from the garment
// itself, not from a stored reading, because sameTexts does not compare it and a change would go
// unnoticed.
Piece pieceOf(const Garment& g, bool watch, bool knitLookingTop, bool sportswear, bool tailored) {
    return Piece{g.category, watch, knitLookingTop, sportswear || (g.category == Category::bottom && g.formality == 0),
                 tailored};
}

// The rule facts of a piece, read from its texts (outfit pieces: few, and they change with every edit).
Piece pieceOf(const Garment& g) {
    const WordHits hits = wordHits(g);
    return pieceOf(g, hits.watch, hits.knitLookingTop, hits.sportswear, hits.tailored);
}

std::vector<Piece> piecesOf(const std::vector<Garment>& items) {
    std::vector<Piece> pieces;
    // One place more than the outfit needs, for the slot that candidates appends when a piece is
    // being added.
    pieces.reserve(items.size() + 1);
    for (const Garment& g : items) pieces.push_back(pieceOf(g));
    return pieces;
}

}  // namespace

// In the initialisers, the names in parentheses are the parameters, not the members. The readings
// must be taken after inventory is filled, since entry i describes inventory[i]; copies of this
// value then share them through the pointer.
OutfitChanges::OutfitChanges(const std::vector<Garment>& items, const std::vector<Garment>& wardrobe, bool history)
    : items(firstOfEachID(items, false)), inventory(firstOfEachID(wardrobe, !history)), history(history) {
    auto readings = std::make_shared<std::vector<Reading>>();
    readings->reserve(inventory.size());
    for (const Garment& g : inventory) readings->push_back(read(g));
    readings_.inventory = std::move(readings);
}

// Null when the value was default-constructed, when the inventory has grown past the readings, or
// when the garment at this index no longer has the texts that were read. The caller then reads the
// garment afresh.
const OutfitChanges::Reading* OutfitChanges::readingAt(std::size_t index, const Garment& garment) const {
    const auto& readings = readings_.inventory;
    if (!readings || index >= readings->size()) return nullptr;
    const Reading& r = (*readings)[index];
    return sameTexts(garment, r.name, r.brand, r.color, r.category) ? &r : nullptr;
}

std::optional<std::string> OutfitChanges::conflict(const std::vector<Garment>& items) {
    if (const char* found = firstConflict(piecesOf(items))) return std::string(found);
    return std::nullopt;
}

// Empty when the piece to replace is no longer in the outfit; proposed and candidates both treat
// that as a refusal.
std::optional<Category> OutfitChanges::slotCategory(const Target& target) const {
    if (target.kind == Target::Kind::add) return target.category;
    for (const Garment& g : items) {
        if (g.id == target.id) return g.category;
    }
    return std::nullopt;
}

// Builds the edited outfit on a copy. A garment already worn is refused, which also rules out
// replacing a piece with itself.
std::optional<std::vector<Garment>> OutfitChanges::proposed(const Garment& garment, const Target& target) const {
    const std::optional<Category> category = slotCategory(target);
    if (!category || garment.category != *category || holdsID(items, garment.id)) return std::nullopt;
    std::vector<Garment> next = items;
    if (target.kind == Target::Kind::add) {
        next.push_back(garment);
    } else {
        // The new garment takes the old one's position, so display order survives a replacement.
        for (Garment& g : next) {
            if (g.id == target.id) {
                g = garment;
                break;
            }
        }
    }
    // The whole outfit is judged, not just the new piece: with two pairs of shoes in it, adding a
    // knit is refused until one pair is gone.
    if (conflict(next)) return std::nullopt;
    return next;
}

std::vector<Garment> OutfitChanges::options(const Target& target, std::string_view matching) const {
    return candidates(target, matching, false);
}

std::vector<Garment> OutfitChanges::candidates(const Target& target, std::string_view matching, bool firstOnly) const {
    std::vector<Garment> found;
    const std::optional<Category> category = slotCategory(target);
    if (!category) return found;
    std::vector<std::string> searched = text::splitWords(matching, notWhitespace);
    // An empty folded word must end the search here, because find("") succeeds at position 0 and
    // the word would let every garment through.
    for (std::string& word : searched) {
        word = text::folded(word, text::frenchSwitzerland);
        if (word.empty()) return found;  // a word of marks only is contained nowhere
    }

    // The outfit as the slot's garment would leave it: every candidate is checked on a copy of
    // the pieces' facts, so no garment list is copied and no name is read twice.
    std::vector<Piece> outfit = piecesOf(items);
    // The slot's index. For an addition it is the place emplace_back creates; for a replacement
    // the loop must find the piece, since slotCategory has just found the same identifier.
    std::size_t at = outfit.size();
    if (target.kind == Target::Kind::add) {
        outfit.emplace_back();
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].id == target.id) {
                at = i;
                break;
            }
        }
    }

    for (std::size_t i = 0; i < inventory.size(); ++i) {
        const Garment& g = inventory[i];
        if (g.category != *category || holdsID(items, g.id)) continue;
        // Holds a reading made on the spot, so that the pointer r stays valid until the end of
        // this iteration.
        std::optional<Reading> fresh;
        const Reading* r = readingAt(i, g);
        if (!r) r = &fresh.emplace(read(g));
        const bool all = std::all_of(searched.begin(), searched.end(), [&](const std::string& word) {
            return r->searched.find(word) != std::string::npos;
        });
        if (!all) continue;
        // Overwrites the previous candidate's facts, so nothing has to be restored after a
        // refusal.
        outfit[at] = pieceOf(g, r->watch, r->knitLookingTop, r->sportswear, r->tailored);
        if (firstConflict(outfit)) continue;
        found.push_back(g);
        if (firstOnly) break;
    }
    return found;
}

// A category is offered when at least one inventory garment would pass, so a one-piece is not
// offered while a top or bottom is worn. Accessories skip the first test because a watch and
// another accessory may be worn together.
std::vector<Category> OutfitChanges::additions() const {
    std::vector<Category> found;
    for (Category c : model::categoryCases) {
        if (c != Category::accessory && holds(items, c)) continue;
        if (!candidates(Target::add(c), "", true).empty()) found.push_back(c);
    }
    return found;
}

// Pieces an outfit can do without may always go. A top or bottom may go if the inventory has a
// one-piece to take its place, and a one-piece if there are both a top and a bottom. Otherwise an
// essential piece, shoes included, can be removed only while the outfit breaks a rule, which gives
// a way out of a conflict.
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

// The garment must come from the inventory. The outfit is assigned only after proposed has
// accepted the change, so a refusal leaves no half-made edit.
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

// The order sets which message is shown: unavailable pieces first, then broken rules, then missing
// pieces. A past outfit skips the availability test.
std::optional<std::string> OutfitChanges::issue() const {
    if (!history && std::any_of(items.begin(), items.end(), [](const Garment& g) { return !g.available; })) {
        return std::string("Remplace les pièces indisponibles pour porter cette tenue.");
    }
    if (std::optional<std::string> found = conflict(items)) return found;
    const bool onePiece = holds(items, Category::onePiece);
    const bool top = holds(items, Category::top);
    const bool bottom = holds(items, Category::bottom);
    // No rule is broken at this point, so a one-piece stands without top or bottom. A knit does
    // not count as a top: knit, bottom and shoes still ask for «un haut».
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
