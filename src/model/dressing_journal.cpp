// The journal readers, saving outfits, the review of worn pieces and the correction of a record.

#include <algorithm>
#include <exception>
#include <set>
#include <unordered_set>

#include "model/day_keys.hpp"
#include "model/dressing.hpp"
#include "platform/crypto/random.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/text/text.hpp"

namespace brindlery::model {

namespace dates = platform::dates;

namespace {

int reviewPosition(Category category) {
    switch (category) {
        case Category::outerwear: return 0;
        case Category::bottom: return 1;
        case Category::top: return 2;
        case Category::onePiece: return 3;
        case Category::knit: return 4;
        case Category::shoes: return 5;
        case Category::accessory: return 6;
    }
    return 9;
}

std::vector<std::string> idsOf(const std::vector<Garment>& garments) {
    std::vector<std::string> ids;
    ids.reserve(garments.size());
    for (const auto& garment : garments) ids.push_back(garment.id);
    return ids;
}

void removeAll(std::string& text, std::string_view part) {
    // An empty part is found at every position and erases nothing, so the loop below would never
    // end.
    if (part.empty()) return;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

}  // namespace

// Yields one record per day, the latest appended. save, confirm and revise all append to the
// journal, so walking it backwards meets a day's newest entry first, and the set of day keys
// rejects the older ones.
std::vector<SavedFit> Dressing::records() const {
    std::vector<SavedFit> kept;
    std::unordered_set<std::string> seen;
    const auto& journal = data_.journal;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (seen.insert(dayKey(it->day)).second) kept.push_back(*it);
    }
    // Append order is not day order: after saving Tuesday and then Monday, the backward walk gives
    // Monday first, and the sort puts Tuesday in front.
    std::stable_sort(kept.begin(), kept.end(), [](const SavedFit& a, const SavedFit& b) { return a.day > b.day; });
    return kept;
}

// Scans from the back for the same reason as records, but matches calendar days in the device's
// time zone, so the hour in date does not matter.
std::optional<SavedFit> Dressing::last(Date date) const {
    const dates::TimeZone zone = dates::deviceTimeZone();
    const auto& journal = data_.journal;
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        if (dates::isSameDay(it->day, date, zone)) return *it;
    }
    return std::nullopt;
}

// Results follow the order of ids, looking in the garments before the trash. An id found in
// neither is left out, so a result shorter than ids means something is unknown; revise depends on
// that.
std::vector<Garment> Dressing::pieces(const std::vector<std::string>& ids) const {
    std::vector<Garment> found;
    found.reserve(ids.size());
    for (const auto& id : ids) {
        const auto& garments = data_.garments;
        const auto garment = std::find_if(garments.begin(), garments.end(), [&](const Garment& g) { return g.id == id; });
        if (garment != garments.end()) {
            found.push_back(*garment);
            continue;
        }
        if (!data_.trash) continue;
        const auto& trash = *data_.trash;
        const auto entry = std::find_if(trash.begin(), trash.end(), [&](const DiscardedGarment& d) { return d.piece.id == id; });
        if (entry != trash.end()) {
            Garment piece = entry->piece;
            // Only the copy is marked; the trash entry keeps its own flag for a later restore.
            piece.available = false;
            found.push_back(std::move(piece));
        }
    }
    return found;
}

std::vector<std::string> Dressing::recent(Date date) const {
    const Date dayStart = shifted(date, 0);
    const Date windowStart = shifted(date, -5);
    const Date todayStart = shifted(Date::now(), 0);
    std::vector<std::string> worn;
    for (const auto& fit : records()) {
        // For the 10th, the window runs from the 5th to the 9th: the day itself is excluded, the
        // first day included.
        if (!(fit.day < dayStart) || fit.day < windowStart) continue;
        // A record not worn counts as a plan while its day is today or ahead, and stops counting
        // once that day has passed.
        if (!fit.worn && fit.day < todayStart) continue;
        worn.insert(worn.end(), fit.pieces.begin(), fit.pieces.end());
    }
    return worn;
}

std::vector<Garment> Dressing::reviewable(const std::vector<Garment>& garments, Date date) const {
    if (data_.walkthrough == false) return {};
    std::vector<Garment> asked;
    for (const auto& garment : garments) {
        if (garment.reviewed == true || garment.category == Category::accessory) continue;
        if (data_.later) {
            const auto again = data_.later->find(garment.id);
            // A postponed piece returns on the stored date itself: put off until the 10th, it is
            // skipped on the 9th and asked about on the 10th.
            if (again != data_.later->end() && !(again->second <= date)) continue;
        }
        asked.push_back(garment);
    }
    std::stable_sort(asked.begin(), asked.end(), [](const Garment& a, const Garment& b) {
        return reviewPosition(a.category) < reviewPosition(b.category);
    });
    return asked;
}

void Dressing::save(const Look& look, Date day, Occasion occasion, const Forecast& weather, bool worn, bool favorite) {
    SavedFit fit;
    try {
        fit.id = platform::crypto::makeUUID();
    } catch (const std::exception& error) {
        fail(std::string(dressing_text::saveFailed) + error.what());
        return;
    }
    fit.day = shifted(day, 0);
    fit.pieces = idsOf(look.items);
    fit.occasion = occasion;
    fit.whenSaved = Date::now();
    fit.forecast = weather;
    fit.worn = worn;
    change([&](LibraryData& library) {
        if (!favorite) {
            library.journal.push_back(std::move(fit));
            return;
        }
        // Sets make order irrelevant: shirt with jeans equals jeans with shirt, whatever the
        // occasion, and is not stored twice as a favorite.
        const std::set<std::string> wanted(fit.pieces.begin(), fit.pieces.end());
        const bool known = std::any_of(library.saved.begin(), library.saved.end(), [&](const SavedFit& kept) {
            return std::set<std::string>(kept.pieces.begin(), kept.pieces.end()) == wanted;
        });
        if (!known) library.saved.push_back(std::move(fit));
    });
}

// Corrections, postponed questions and the worn outfit go into a single change, so they are
// applied to the same library value. The identifier is made beforehand because that step can
// throw, and nothing has been altered by then.
void Dressing::confirm(const Validation& validation, const std::vector<Garment>& corrections) {
    SavedFit fit;
    try {
        fit.id = platform::crypto::makeUUID();
    } catch (const std::exception& error) {
        fail(std::string(dressing_text::saveFailed) + error.what());
        return;
    }
    fit.day = shifted(validation.day, 0);
    fit.pieces = idsOf(validation.look.items);
    fit.occasion = validation.occasion;
    fit.forecast = validation.weather;
    fit.whenSaved = Date::now();
    fit.worn = true;
    const Date askAgain = shifted(validation.day, 7);

    change([&](LibraryData& library) {
        std::unordered_set<std::string> corrected;
        for (const auto& correction : corrections) {
            auto& garments = library.garments;
            const auto stored = std::find_if(garments.begin(), garments.end(),
                                             [&](const Garment& g) { return g.id == correction.id; });
            // The piece may have gone to the trash while the panel was open.
            if (stored == garments.end()) continue;
            Garment updated = correction;
            updated.brand = platform::text::trimmed(updated.brand);
            // The check note goes only when a different, non-blank brand was entered. Trimming
            // comes first, so adding spaces around the old brand does not count as an answer.
            if (updated.brand != stored->brand && !updated.brand.empty()) {
                removeAll(updated.notes, brandCheckNote);
                updated.notes = platform::text::trimmed(updated.notes);
            }
            updated.reviewed = true;
            // Recorded before the move below, which may leave the identifier in updated empty.
            corrected.insert(updated.id);
            *stored = std::move(updated);
        }
        if (!library.later) library.later.emplace();
        for (const auto& question : validation.questions) {
            // Questions without an applied correction wait until seven days after the validated
            // day: validated on the 3rd, asked again from the 10th. A correction skipped above is
            // not in the set, so its question is postponed too.
            if (corrected.count(question.id) == 0) (*library.later)[question.id] = askAgain;
        }
        library.journal.push_back(std::move(fit));
    });
}

// A favorite is edited in place and keeps its identifier. A journal record is never rewritten: a
// new one is appended for the same day, and records and last then prefer it.
void Dressing::revise(const SavedFit& fit, const std::vector<Garment>& items, Occasion occasion, bool favorite) {
    const std::vector<std::string> ids = idsOf(items);
    if (ids.empty()) return;
    if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size()) return;
    // pieces drops unknown ids, so three ids that resolve to two garments are refused. Trashed
    // pieces still resolve and are accepted.
    if (pieces(ids).size() != ids.size()) return;

    if (favorite) {
        change([&](LibraryData& library) {
            const auto kept = std::find_if(library.saved.begin(), library.saved.end(),
                                           [&](const SavedFit& s) { return s.id == fit.id; });
            if (kept == library.saved.end()) return;
            kept->pieces = ids;
            kept->occasion = occasion;
        });
        return;
    }

    const std::optional<SavedFit> current = last(fit.day);
    // Only the day's newest record may be revised. Each revision gets a new identifier, so a
    // second attempt from the same old copy ends here.
    if (!current || current->id != fit.id) {
        fail(std::string(dressing_text::selectionChanged));
        return;
    }
    SavedFit revised;
    try {
        revised.id = platform::crypto::makeUUID();
    } catch (const std::exception& error) {
        fail(std::string(dressing_text::saveFailed) + error.what());
        return;
    }
    // The day's own record is the reference, not the caller's copy of it.
    revised.day = current->day;
    revised.pieces = ids;
    revised.occasion = occasion;
    revised.whenSaved = Date::now();
    revised.forecast = current->forecast;
    revised.worn = current->worn;
    const bool newStyle = occasion != current->occasion;
    const std::string key = dayKey(current->day);
    change([&](LibraryData& library) {
        library.journal.push_back(std::move(revised));
        // The day's stored occasion is touched only when the revision changes it.
        if (newStyle) library.occasions[key] = occasion;
    });
}

}  // namespace brindlery::model
