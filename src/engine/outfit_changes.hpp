#pragma once
// Hand edits of one outfit: the editor offers only the pieces that keep the outfit wearable,
// refuses changes that would break it, and names in French what still stops it from being saved.
//
// A plain value: the editor keeps a copy of it for its one-step undo.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/garment.hpp"

namespace brindlery::engine {

struct OutfitChanges {
    // The slot being edited: a piece of the outfit being replaced, or a new piece of a category.
    struct Target {
        enum class Kind { replace, add };
        Kind kind = Kind::add;
        std::string id;                                            // replace only
        model::Category category = model::Category::top;           // add only

        static Target replace(std::string id) { return Target{Kind::replace, std::move(id), model::Category::top}; }
        static Target add(model::Category category) { return Target{Kind::add, {}, category}; }

        bool operator==(const Target&) const = default;
    };

    std::vector<model::Garment> items;      // the outfit, in display order, identifiers unique
    std::vector<model::Garment> inventory;  // what may enter it, in wardrobe order, identifiers unique
    bool history = false;                   // a past outfit: unavailable pieces stay usable

    OutfitChanges() = default;
    // Keeps the first piece of each identifier; the inventory keeps only available garments unless
    // the outfit lies in the past.
    OutfitChanges(const std::vector<model::Garment>& items, const std::vector<model::Garment>& wardrobe,
                  bool history);

    // The garments that may fill the slot, filtered by every whitespace-separated word of `matching`
    // (case- and accent-insensitive, in name, brand and colour).
    std::vector<model::Garment> options(const Target& target, std::string_view matching) const;
    // The categories that can be added now, in category order.
    std::vector<model::Category> additions() const;
    bool canRemove(const model::Garment& garment) const;
    // Takes the piece out when allowed; otherwise nothing changes.
    void remove(std::string_view id);
    // Puts the inventory garment into the slot; false when refused (nothing changes then).
    bool apply(std::string_view id, const Target& target);
    std::optional<model::Garment> selected(const Target& target) const;
    // What stops the outfit from being saved, or nothing.
    std::optional<std::string> issue() const;

    bool operator==(const OutfitChanges&) const = default;

private:
    // What the rules read of a garment's texts: its folded search text and which fixed word lists
    // its lower-cased name (and, for an accessory, brand) hits. Case mapping and folding cost far
    // more than the rules themselves, and the editor asks for the candidates at every keystroke.
    struct Reading {
        std::string name, brand, color;  // the texts read, to tell a garment changed since
        model::Category category = model::Category::top;
        std::string searched;  // folded "name brand colour"
        bool watch = false, knitLookingTop = false, sportswear = false, tailored = false;
    };

    // The readings of `inventory`, taken once when the value is built and shared by its copies;
    // an entry serves only while the garment at its place has the same texts and category, so a
    // later change to the public fields never gives a stale answer. Not part of the value.
    struct Readings {
        std::shared_ptr<const std::vector<Reading>> inventory;
        bool operator==(const Readings&) const { return true; }
    };
    Readings readings_;

    static std::optional<std::string> conflict(const std::vector<model::Garment>& items);
    std::optional<std::vector<model::Garment>> proposed(const model::Garment& garment, const Target& target) const;
    std::optional<model::Category> slotCategory(const Target& target) const;
    // The candidates for the slot; stops at the first one when `firstOnly`.
    std::vector<model::Garment> candidates(const Target& target, std::string_view matching, bool firstOnly) const;
    static Reading read(const model::Garment& garment);
    const Reading* readingAt(std::size_t index, const model::Garment& garment) const;
};

}  // namespace brindlery::engine

template <>
struct std::hash<brindlery::engine::OutfitChanges::Target> {
    std::size_t operator()(const brindlery::engine::OutfitChanges::Target& t) const {
        std::size_t h = std::hash<std::string>{}(t.id);
        h ^= static_cast<std::size_t>(t.kind) * 0x9e3779b97f4a7c15ULL;
        h ^= static_cast<std::size_t>(t.category) << 7;
        return h;
    }
};
