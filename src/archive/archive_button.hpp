#pragma once
// The backup section other screens embed: a row that imports a backup into an empty wardrobe and a
// row that exports the whole wardrobe as a ZIP file.
//
// Reading a backup and building one run off the main thread; the labels show their progress, a
// restore waits for the user's confirmation of what the backup holds, and every outcome ends in one
// of two alerts. A successful restore shows nothing here: the application's banner answers the
// store's new receipt. While one operation runs, the other row cannot start a second.

#include <memory>
#include <optional>
#include <string>

#include "archive/dressing_restore.hpp"
#include "archive/dressing_zip.hpp"
#include "model/dressing.hpp"
#include "model/library.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/view.hpp"

namespace brindlery::archive {

namespace archive_text {
inline constexpr std::string_view importTitle = "Importer un dressing";
inline constexpr std::string_view importReading = "Lecture du dressing…";
inline constexpr std::string_view importAlert = "Import du dressing";
inline constexpr std::string_view confirmTitle = "Importer ce dressing ?";
inline constexpr std::string_view confirmImport = "Importer";
inline constexpr std::string_view confirmCancel = "Annuler";
inline constexpr std::string_view exportTitle = "Exporter mon dressing";
inline constexpr std::string_view exportPreparing = "Préparation du ZIP…";
inline constexpr std::string_view exportHint = "Enregistrer une copie avec les photos dans Fichiers.";
inline constexpr std::string_view exportAlert = "Export du dressing";
inline constexpr std::string_view trashNote = "La sauvegarde inclut aussi les pièces de la corbeille et leurs photos.";
inline constexpr std::string_view buildFailed = "Export impossible. ";
inline constexpr std::string_view savedSuffix = " enregistré dans Fichiers.";
inline constexpr std::string_view ok = "OK";
inline constexpr std::string_view importID = "import-dressing";
}  // namespace archive_text

class ArchiveButton : public ui::View {
public:
    // Reads and builds on `rt`'s background pool; the store comes from the environment.
    explicit ArchiveButton(platform::runtime::Runtime& rt) : rt_(rt) {}

    // Inputs, set by the embedding screen before each render: the store's published library, and
    // whether the import button takes the unfilled capsule (the screen's secondary action).
    model::LibraryData data;
    bool secondary = false;

    ui::Node body(ui::Context& ctx) override;

    // The view state, for the embedding screen and tests.
    bool picking() const noexcept { return picking_; }
    bool importing() const noexcept { return importing_; }
    const std::optional<DressingRestore>& preview() const noexcept { return preview_; }
    const std::optional<std::string>& resultText() const noexcept { return resultText_; }
    const std::optional<DressingZIP>& archive() const noexcept { return archive_; }
    bool preparing() const noexcept { return preparing_; }
    bool exporting() const noexcept { return exporting_; }
    const std::optional<std::string>& notice() const noexcept { return notice_; }

private:
    using Life = std::weak_ptr<char>;

    ui::Node importRow(const ui::Environment& env);
    ui::Node exportBlock();
    void picked(std::optional<ui::Picked> file);
    void confirm();
    void startExport();
    void exported(bool saved, const std::string& fileName);
    void changed();
    model::Dressing& db() const;

    platform::runtime::Task<void> read(Life life, Bytes bytes);
    platform::runtime::Task<void> restore(Life life, DressingRestore backup);
    platform::runtime::Task<void> build(Life life, model::LibraryData library, std::filesystem::path documents);

    platform::runtime::Runtime& rt_;
    model::Dressing* db_ = nullptr;
    ui::Window* window_ = nullptr;

    bool picking_ = false;
    bool importing_ = false;
    std::optional<DressingRestore> preview_;
    std::optional<std::string> resultText_;
    std::optional<DressingZIP> archive_;
    bool preparing_ = false;
    bool exporting_ = false;
    std::optional<std::string> notice_;

    // The backup the confirmation held while its alert closes: the alert clears `preview_` before
    // the chosen button's action runs.
    std::optional<DressingRestore> closing_;
    platform::runtime::Task<void> importTask_;
    platform::runtime::Task<void> exportTask_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace brindlery::archive
