#pragma once
// The wardrobe store: the one place that reads and writes the library file "brindlery.json", and
// the library every screen reads.
//
// Three rules hold for every operation:
// - write first, publish after: a change is applied to a copy, checked, encoded and written; only a
//   successful write makes the copy the published library;
// - failures are not thrown: one French sentence goes to the published `alert`;
// - a library file that cannot be read is never touched: the store then runs read-only until the
//   next launch.
//
// The store lives on the main queue: construct it, call it and observe it from there only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/dressing_library.hpp"
#include "model/garment.hpp"
#include "model/library.hpp"
#include "model/validation.hpp"
#include "platform/observe/observable.hpp"

namespace brindlery::platform::image {
struct Bitmap;
}

namespace brindlery::model {

// Puts the library file's bytes in place, whole or not at all; throws a std::exception whose
// `what()` is a French description on failure. The store's own writer is the atomic replace-write
// of the file layer; tests hand in failing or counting writers.
using LibraryWriter = std::function<void(const std::filesystem::path& file, std::string_view bytes)>;

// The store's fixed failure sentences.
namespace dressing_text {
inline constexpr std::string_view loadFailed = "Lecture de la bibliothèque impossible. Les données restent intactes. ";
inline constexpr std::string_view readOnly = "La bibliothèque est en lecture seule. Relance l’application.";
inline constexpr std::string_view duplicateID =
    "Une fiche existe déjà dans le dressing ou la corbeille. Aucun changement enregistré.";
inline constexpr std::string_view badRoutine =
    "La semaine type doit compter sept jours. Aucun changement enregistré.";
inline constexpr std::string_view saveFailed = "Enregistrement impossible. ";
inline constexpr std::string_view selectionChanged =
    "La sélection de cette date a changé. Rouvre le carnet avant de la corriger.";
inline constexpr std::string_view pieceInTrash = "Cette pièce est dans la corbeille. Restaure-la pour la modifier.";
inline constexpr std::string_view photoNotSaved = "Photo non enregistrée. ";
}  // namespace dressing_text

class Dressing : public platform::observe::Observable {
public:
    static constexpr std::string_view fileName = "brindlery.json";
    // Larger than any library the app can make (the backup caps a wardrobe far below this), small
    // enough that a stray huge file cannot exhaust memory.
    static constexpr std::size_t maxFileBytes = 512u * 1024u * 1024u;

    // Loads the library file of `folder` before returning. Without `writer`, changes are written with
    // the file layer's atomic replace-write.
    explicit Dressing(std::filesystem::path folder, LibraryWriter writer = {});

    // Published fields: every assignment notifies the subscribers.
    const LibraryData& data() const noexcept { return data_; }
    const std::optional<std::string>& alert() const noexcept { return alert_; }
    // The application entry clears the alert when the user closes it; the store never does.
    void setAlert(std::optional<std::string> text);
    // A fresh UUID text after each successful backup restore, shown as a banner while set.
    const std::optional<std::string>& archiveReceipt() const noexcept { return archiveReceipt_; }
    void setArchiveReceipt(std::optional<std::string> receipt);
    // The piece just moved to the trash, offered for undo; the undo banner may clear it.
    const std::optional<DiscardedGarment>& undoRemoval() const noexcept { return undoRemoval_; }
    void setUndoRemoval(std::optional<DiscardedGarment> removal);

    const std::filesystem::path& folder() const noexcept { return folder_; }
    std::filesystem::path libraryFile() const { return folder_ / fileName; }
    // True after a failed load: every change is refused until the next launch.
    bool protectedRead() const noexcept { return protectedRead_; }

    // The door through which every modification passes. `mutation` is called at most once, on a copy
    // of the library; the copy is published only once it passed the checks and was written. A
    // mutation that throws leaves everything as it was and the exception goes to the caller.
    using Mutation = std::function<void(LibraryData&)>;
    void change(const Mutation& mutation);

    // Saves `garment` in place (or first, when new). With `image`, the picture is first written as a
    // new PNG in "Photos" and becomes the garment's photo; without, the photo stays as given. A piece
    // in the trash cannot be edited.
    void update(const Garment& garment, const platform::image::Bitmap* image = nullptr);

    // ---- Journal, favourites and review -------------------------------------------------------

    // One outfit per day (the last recorded for it), newest day first.
    std::vector<SavedFit> records() const;
    // The outfit that counts for the local day holding `date`.
    std::optional<SavedFit> last(Date date) const;
    // The garments for these identifiers, in order; a trashed piece comes marked unavailable, an
    // unknown identifier gives nothing.
    std::vector<Garment> pieces(const std::vector<std::string>& ids) const;
    // The pieces worn in the five days before `date` (and, for a later day, those planned from
    // today on); duplicates kept.
    std::vector<std::string> recent(Date date) const;
    // The pieces of `garments` worth a question on `date`, in review order of categories.
    std::vector<Garment> reviewable(const std::vector<Garment>& garments, Date date) const;

    // Records `look` for the day of `day` in the journal, or keeps it among the favourites (once per
    // set of pieces).
    void save(const Look& look, Date day, Occasion occasion, const Forecast& weather, bool worn, bool favorite);
    // Applies the review's corrections, postpones the questions left unanswered by a week, and
    // records the worn outfit — all in one change.
    void confirm(const Validation& validation, const std::vector<Garment>& corrections);
    // Corrects a recorded outfit (a new journal record for its day) or a favourite (in place).
    void revise(const SavedFit& fit, const std::vector<Garment>& items, Occasion occasion, bool favorite);

    // ---- Trash ----------------------------------------------------------------------------------

    // True when the piece is now first in the trash and offered for undo.
    bool moveToTrash(const Garment& piece);
    // True when the piece of this removal is back among the garments.
    bool restore(const DiscardedGarment& removal);

    // Installs a checked backup: `restoring` makes the library to install from the published one
    // (and throws to refuse). False, with nothing written, when the store is read-only or its file
    // does not hold exactly the empty library shown; otherwise written, published and receipted.
    bool restoreArchive(const std::function<LibraryData(const LibraryData&)>& restoring);

private:
    void load();
    // The body of change(): true when the new library was written and published.
    bool commit(const Mutation& mutation);
    void fail(std::string text);

    std::filesystem::path folder_;
    LibraryWriter writer_;
    LibraryData data_;
    std::optional<std::string> alert_;
    std::optional<std::string> archiveReceipt_;
    std::optional<DiscardedGarment> undoRemoval_;
    bool protectedRead_ = false;
};

}  // namespace brindlery::model
