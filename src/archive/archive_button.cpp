#include "archive/archive_button.hpp"

#include <exception>
#include <new>
#include <utility>

#include "archive/archive_contents.hpp"
#include "archive/restore_archive.hpp"
#include "design/controls.hpp"
#include "design/palette.hpp"
#include "model/dressing_library.hpp"
#include "model/photos.hpp"
#include "ui/error.hpp"
#include "ui/window.hpp"

namespace brindlery::archive {

namespace rtm = platform::runtime;
using namespace archive_text;

namespace {

// The text an alert shows for a failure: every error of ours carries its French sentence.
std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "Mémoire insuffisante pour traiter le dressing.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Une erreur inattendue est survenue.";
    }
}

bool cancelled(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const rtm::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

ui::Node progressRow(std::string_view text) {
    return ui::HStack({ui::ProgressView(), ui::Text(std::string(text))}).alignment(ui::Alignment::center);
}

}  // namespace

void ArchiveButton::changed() {
    if (window_) window_->invalidate();
}

model::Dressing& ArchiveButton::db() const {
    if (!db_) throw ui::UiFailure(ui::UiError::missingStore, " (Dressing)");
    return *db_;
}

// ---- body ----------------------------------------------------------------------------------------

ui::Node ArchiveButton::body(ui::Context& ctx) {
    window_ = &ctx.window();
    db_ = &ctx.store<model::Dressing>();

    const bool showImport = data.emptyForRestore() || importing_;
    const bool showExport = !model::inventoryIDs(data).empty();

    ui::Node stack = ui::VStack({ui::When(showImport, importRow(ctx.env())), ui::When(showExport, exportBlock())})
                         .spacing(12)
                         .alignment(ui::Alignment::center);

    stack.alert(std::string(importAlert), ui::isPresent(ui::Binding<std::optional<std::string>>::to(resultText_)),
                {ui::AlertButton{std::string(ok), ui::ButtonRole::normal, {}}}, resultText_.value_or(std::string{}));

    // Closing the confirmation by either button hands the backup to `closing_` for that button.
    ui::Binding<bool> confirming([this] { return preview_.has_value(); },
                                 [this](bool on) {
                                     if (on || !preview_) return;
                                     closing_ = std::move(preview_);
                                     preview_.reset();
                                 });
    stack.alert(std::string(confirmTitle), confirming,
                {ui::AlertButton{std::string(confirmImport), ui::ButtonRole::normal, [this] { confirm(); }},
                 ui::AlertButton{std::string(confirmCancel), ui::ButtonRole::cancel, [this] { closing_.reset(); }}},
                preview_ ? preview_->summary() : std::string{});

    stack.fileImporter(ui::Binding<bool>::to(picking_), {std::string(DressingZIP::importType)},
                       [this](std::optional<ui::Picked> file) { picked(std::move(file)); });

    // Only while there is something to save: the document is a copy of the whole archive.
    if (archive_) {
        const std::string name = archive_->fileName();
        stack.fileExporter(ui::Binding<bool>::to(exporting_), archive_->document(),
                           [this, name](bool saved) { exported(saved, name); });
    }

    stack.alert(std::string(exportAlert), ui::isPresent(ui::Binding<std::optional<std::string>>::to(notice_)),
                {ui::AlertButton{std::string(ok), ui::ButtonRole::normal, {}}}, notice_.value_or(std::string{}));
    return stack;
}

ui::Node ArchiveButton::importRow(const ui::Environment& env) {
    ui::Node label = importing_ ? progressRow(importReading)
                                : ui::Label(std::string(importTitle), "square.and.arrow.down");
    const bool disabled = importing_ || preparing_ || exporting_ || preview_.has_value();
    return design::CapsuleAction{!secondary}
        .button(std::move(label), [this] { picking_ = true; }, env)
        .id(std::string(importID))
        .disabled(disabled);
}

ui::Node ArchiveButton::exportBlock() {
    const bool hasTrash = data.trash && !data.trash->empty();
    ui::Node note = ui::Label(std::string(trashNote), "info.circle")
                        .font(ui::Font::footnote)
                        .foreground(design::Palette::muted());
    ui::Node label = preparing_ ? progressRow(exportPreparing)
                                : ui::Label(std::string(exportTitle), "square.and.arrow.up");
    const bool disabled = preparing_ || exporting_ || picking_ || importing_ || preview_.has_value();
    ui::Node button = ui::Button(std::move(label), [this] { startExport(); })
                          .accessibilityHint(std::string(exportHint))
                          .disabled(disabled);
    return ui::VStack({ui::When(hasTrash, std::move(note)), std::move(button)});
}

// ---- import ----------------------------------------------------------------------------------------

void ArchiveButton::picked(std::optional<ui::Picked> file) {
    // No file: the user cancelled the importer, which is not worth a message.
    if (!file) return;
    importing_ = true;
    importTask_ = read(life_, std::move(file->bytes));
}

rtm::Task<void> ArchiveButton::read(Life life, Bytes bytes) {
    std::optional<DressingRestore> backup;
    std::exception_ptr failure;
    try {
        // The upload is already in memory, so the archive's own checks (size caps, layout) are the
        // whole read; the reader refuses an empty or oversized file as it refuses a bad layout.
        // The job and its task are named locals: g++ 12 destroys temporaries inside a co_await
        // expression twice.
        auto check = [bytes = std::move(bytes)]() mutable { return DressingRestore(std::move(bytes)); };
        rtm::Task<DressingRestore> checking = rt_.background(rtm::Priority::userInitiated, std::move(check));
        backup = co_await std::move(checking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    if (backup) preview_ = std::move(backup);
    else if (!cancelled(failure)) resultText_ = describe(failure);
    importing_ = false;
    changed();
}

void ArchiveButton::confirm() {
    if (!closing_) return;
    DressingRestore backup = std::move(*closing_);
    closing_.reset();
    importing_ = true;
    importTask_ = restore(life_, std::move(backup));
}

rtm::Task<void> ArchiveButton::restore(Life life, DressingRestore backup) {
    model::Dressing& store = db();
    std::exception_ptr failure;
    try {
        rtm::Task<void> installing = restoreArchive(rt_, store, std::move(backup));
        co_await std::move(installing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    if (failure && !cancelled(failure)) resultText_ = describe(failure);
    importing_ = false;
    changed();
}

// ---- export ----------------------------------------------------------------------------------------

void ArchiveButton::startExport() {
    preparing_ = true;
    // The library as it is at the tap: later changes belong to the next export.
    exportTask_ = build(life_, data, db().folder());
}

rtm::Task<void> ArchiveButton::build(Life life, model::LibraryData library, std::filesystem::path documents) {
    std::optional<Bytes> bytes;
    std::exception_ptr failure;
    try {
        auto make = [library = std::move(library), documents = std::move(documents)] {
            return ArchiveContents::build(library, [&documents](const model::Garment& g) {
                return model::Photos::path(g, documents);
            });
        };
        rtm::Task<Bytes> building = rt_.background(rtm::Priority::userInitiated, std::move(make));
        bytes = co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    if (life.expired()) co_return;
    if (bytes) {
        const auto now = platform::dates::Date::fromTimePoint(rt_.clock().wallNow());
        archive_ = DressingZIP{std::move(*bytes), DressingZIP::nameFor(now)};
        exporting_ = true;
    } else if (!cancelled(failure)) {
        notice_ = std::string(buildFailed) + describe(failure);
    }
    preparing_ = false;
    changed();
}

void ArchiveButton::exported(bool saved, const std::string& fileName) {
    archive_.reset();
    // Not saved: the user closed the exporter, which shows nothing.
    if (saved) notice_ = fileName + std::string(savedSuffix);
}

}  // namespace brindlery::archive
