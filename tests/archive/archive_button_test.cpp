/*
 * Drives the import and export section through a ui::Probe, over a real Dressing whose files live
 * in a scratch folder. A test builds the store, then the Host, then the probe, since each takes
 * the one before it. An import goes from the file picker through a background reading to a
 * confirmation, then to a restore into the store; an export goes from a background build to the
 * file exporter and a closing notice. Tapping or completing through probe.window() leaves the
 * background work pending until probe.settle(), while the probe's own tap and completePicker
 * return with that work done.
 */
#include "archive/archive_button.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "archive/archive_issue.hpp"
#include "archive_fixture.hpp"
#include "design/palette.hpp"
#include "model/day_keys.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/probe.hpp"

namespace brindlery::archive {
namespace {

using model::Dressing;
using model::LibraryData;
using namespace testing;
namespace runtime = platform::runtime;

// Expected alike for bytes that are no ZIP, for an empty file and for a ZIP with foreign contents.
// The comparison is exact, typographic apostrophe and guillemets included.
const std::string formatText = "Choisis le ZIP d’origine créé par « Exporter mon dressing », sans le décompresser.";
// Expected when the library gains a garment between the reading of a backup and its confirmation.
const std::string occupiedText = "L’import nécessite un dressing et un carnet vides. Tes données restent intactes.";

// The embedding screen: hands the store's library to the section at every render.
class Host : public ui::View {
public:
    Host(runtime::Runtime& rt, Dressing& store, bool secondary) : button(rt), store_(store), secondary_(secondary) {
        // The button's data is assigned only in body(), so a change of the store has to ask for a
        // new render; otherwise the section would keep the library of the last one.
        watch_ = store.subscribe([this] {
            // Null until the first body(): a change made before then needs no invalidation, as the
            // first render reads the current data anyway.
            if (window_) window_->invalidate();
        });
    }
    ui::Node body(ui::Context& ctx) override {
        window_ = &ctx.window();
        button.data = store_.data();
        button.secondary = secondary_;
        return ui::Embed(button);
    }
    ArchiveButton button;

private:
    Dressing& store_;
    bool secondary_;
    ui::Window* window_ = nullptr;
    platform::observe::Token watch_;
};

// The host gives the button a runtime, the data and a style, but not the store; the store is
// offered through this environment instead.
ui::Environment withStore(Dressing& store) {
    ui::Environment env;
    env.set(store);
    return env;
}

class ArchiveButtonTest : public ::testing::Test {
protected:
    // In manual mode background work waits to be run, which is what lets a test look at the
    // "reading" and "preparing" states before they end.
    runtime::Runtime rt{runtime::RuntimeOptions::manualMode()};
    // The folder of the store under test. Backups take their photos from `elsewhere`, so a missing
    // documents/Photos proves that an import has written nothing yet.
    ScratchFolder documents;
    ScratchFolder elsewhere;

    // A backup made by the export from a wardrobe of two garments with photos, kept elsewhere.
    Bytes exportedBackup(LibraryData library = libraryWithPhotos(2)) {
        // The photos have to be on disk before build(), which reads them through the locator. Only
        // the photo list of the raw backup is used here, not its zip().
        storePhotos(elsewhere.path(), rawBackupOf(library));
        return ArchiveContents::build(library, locateIn(elsewhere.path()));
    }

    // Taps without letting the background work run, to look at the state in between.
    static void tapOnly(ui::Probe& probe, const std::string& element) {
        // A failed ASSERT returns from this helper only, so the calling test goes on to its next
        // check.
        ASSERT_TRUE(probe.window().tap(probe.handle(element)));
    }

    // Null when nothing is presented, hence the ASSERT_NE before each use of its kind.
    static const ui::Layer* topLayer(ui::Probe& probe) { return probe.top(); }
};

TEST_F(ArchiveButtonTest, ImportReadsConfirmsWithTheSummaryThenRestoresIntoTheStore) {
    const Bytes backup = exportedBackup();
    Dressing store(documents.path());
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));

    // An empty wardrobe offers the import only.
    EXPECT_TRUE(probe.exists("import-dressing"));
    EXPECT_FALSE(probe.exists("Exporter mon dressing"));

    ASSERT_TRUE(probe.tap("import-dressing"));
    EXPECT_TRUE(host.button.picking());
    ASSERT_NE(topLayer(probe), nullptr);
    EXPECT_EQ(topLayer(probe)->kind, ui::PresentationKind::fileImporter);
    EXPECT_EQ(probe.window().topPresentation()->contentTypes, std::vector<std::string>{"public.zip-archive"});

    // Reading: the label shows the progress and the button takes no second tap.
    ASSERT_TRUE(probe.window().completePicker(ui::Picked{"sauvegarde.zip", backup}));
    // The picker was answered through the window, so the reading has not run yet and this state
    // can be observed.
    EXPECT_FALSE(host.button.picking());
    EXPECT_TRUE(host.button.importing());
    EXPECT_TRUE(probe.shows("Lecture du dressing…"));
    EXPECT_FALSE(probe.shows("Importer un dressing"));
    EXPECT_TRUE(probe.node("import-dressing").disabledInTree);

    // Confirming: what the backup holds, before anything is written.
    probe.settle();
    // Progress stops while the question is open: importing() is true during the reading and again
    // during the restore, not in between.
    EXPECT_FALSE(host.button.importing());
    ASSERT_TRUE(host.button.preview());
    ASSERT_NE(topLayer(probe), nullptr);
    EXPECT_EQ(topLayer(probe)->kind, ui::PresentationKind::alert);
    EXPECT_TRUE(probe.shows("Importer ce dressing ?"));
    // Two pieces and two photos because libraryWithPhotos(2) gives g0 and g1 one file each, g0.png
    // and g1.png.
    EXPECT_TRUE(probe.shows("2 pièces · 2 photos\n\nTes notes et tes réglages seront conservés. Aucun envoi en ligne."));
    EXPECT_TRUE(store.data().emptyForRestore());
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "Photos"));

    // Restoring: the preview is gone and the row keeps showing progress until the store answers.
    tapOnly(probe, "Importer");
    EXPECT_FALSE(host.button.preview());
    EXPECT_TRUE(host.button.importing());
    EXPECT_TRUE(probe.shows("Lecture du dressing…"));
    EXPECT_TRUE(probe.node("import-dressing").disabledInTree);

    probe.settle();
    EXPECT_FALSE(host.button.importing());
    EXPECT_FALSE(host.button.resultText());
    // Compared with a fresh reading of the same bytes, so the store must hold exactly what the
    // restore makes of the backup.
    EXPECT_EQ(store.data(), DressingRestore(backup).library());
    EXPECT_TRUE(store.archiveReceipt());  // the application shows its banner from this
    EXPECT_TRUE(std::filesystem::exists(documents.path() / "Photos" / "g0.png"));
    // No message of our own; the import row gives way to the export.
    EXPECT_EQ(topLayer(probe), nullptr);
    EXPECT_FALSE(probe.exists("import-dressing"));
    EXPECT_TRUE(probe.exists("Exporter mon dressing"));
}

// Covers both ways out, at the picker and at the confirmation. Each must leave the button enabled
// and show no result, since a cancellation is not an error.
TEST_F(ArchiveButtonTest, CancellingThePickOrTheConfirmationChangesNothing) {
    const Bytes backup = exportedBackup();
    Dressing store(documents.path());
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));

    ASSERT_TRUE(probe.tap("import-dressing"));
    // No value stands for a picker closed without a choice.
    probe.completePicker(std::nullopt);
    EXPECT_FALSE(host.button.picking());
    EXPECT_FALSE(host.button.importing());
    EXPECT_FALSE(host.button.resultText());
    EXPECT_EQ(topLayer(probe), nullptr);
    EXPECT_FALSE(probe.node("import-dressing").disabledInTree);

    ASSERT_TRUE(probe.tap("import-dressing"));
    probe.completePicker(ui::Picked{"sauvegarde.zip", backup});
    ASSERT_TRUE(host.button.preview());
    ASSERT_TRUE(probe.tap("Annuler"));
    EXPECT_FALSE(host.button.preview());
    EXPECT_FALSE(host.button.importing());
    EXPECT_FALSE(host.button.resultText());
    EXPECT_EQ(topLayer(probe), nullptr);
    EXPECT_TRUE(store.data().emptyForRestore());
    EXPECT_FALSE(store.archiveReceipt());
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "Photos"));
    EXPECT_FALSE(probe.node("import-dressing").disabledInTree);
}

TEST_F(ArchiveButtonTest, AFileThatIsNotOurBackupEndsInTheImportAlertWithItsText) {
    // A ZIP of another tool: our layout, then one entry too many.
    Bytes foreign;
    {
        // The container is well formed but its single entry is notes.txt, so it is the contents
        // that get refused, with the same text as bytes that are no ZIP at all.
        StoredZIP writer;
        writer.append("notes.txt", spanOf("bonjour"));
        foreign = writer.finish();
    }
    const struct {
        const char* what;
        Bytes bytes;
        std::string text;
    } cases[] = {
        {"not a ZIP", bytesOf("pas un zip"), formatText},
        {"empty file", Bytes{}, formatText},
        {"another tool's ZIP", foreign, formatText},
    };
    // Every case gets its own store, host and probe, so that no alert or preview carries over to
    // the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dressing store(documents.path());
        Host host(rt, store, false);
        ui::Probe probe(host, rt, withStore(store));
        ASSERT_TRUE(probe.tap("import-dressing"));
        probe.completePicker(ui::Picked{"x.zip", c.bytes});
        EXPECT_FALSE(host.button.importing());
        EXPECT_FALSE(host.button.preview());
        // Equal only if there is a text at all. An ASSERT, because tapping "OK" below needs the
        // alert to be up.
        ASSERT_EQ(host.button.resultText(), c.text);
        EXPECT_TRUE(probe.shows("Import du dressing"));
        EXPECT_TRUE(probe.shows(c.text));
        // The import adds no prefix of its own; "OK" closes the alert.
        ASSERT_TRUE(probe.tap("OK"));
        EXPECT_FALSE(host.button.resultText());
        EXPECT_EQ(topLayer(probe), nullptr);
    }
}

TEST_F(ArchiveButtonTest, ALibraryFilledMeanwhileRefusesTheConfirmedRestore) {
    const Bytes backup = exportedBackup();
    Dressing store(documents.path());
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));
    ASSERT_TRUE(probe.tap("import-dressing"));
    probe.completePicker(ui::Picked{"sauvegarde.zip", backup});
    ASSERT_TRUE(host.button.preview());

    // The preview was read while the wardrobe was empty. The garment arrives after that, and the
    // confirmation stays up across the new render, so the refusal has to come from the restore
    // itself.
    store.change([](LibraryData& l) { l.garments.push_back(garment("mine")); });
    probe.settle();
    // Taken after the change, so that the later comparison shows "mine" survived and nothing of
    // the backup was added.
    const LibraryData before = store.data();
    ASSERT_TRUE(probe.tap("Importer"));
    EXPECT_FALSE(host.button.importing());
    EXPECT_EQ(host.button.resultText(), occupiedText);
    EXPECT_TRUE(probe.shows(occupiedText));
    EXPECT_EQ(store.data(), before);
    EXPECT_FALSE(store.archiveReceipt());
}

TEST_F(ArchiveButtonTest, ExportBuildsOffTheMainThreadThenHandsTheZIPToTheExporter) {
    const LibraryData library = libraryWithPhotos(2);
    // The export reads the photos from the store's own folder, so they must be there before the
    // button is tapped.
    storePhotos(documents.path(), rawBackupOf(library));
    Dressing store(documents.path());
    store.change([&](LibraryData& l) { l = library; });
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));

    EXPECT_FALSE(probe.exists("import-dressing"));
    EXPECT_EQ(probe.window().find(probe.handle("Exporter mon dressing"))->mods.accessibility.hint,
              "Enregistrer une copie avec les photos dans Fichiers.");

    tapOnly(probe, "Exporter mon dressing");
    EXPECT_TRUE(host.button.preparing());
    EXPECT_TRUE(probe.shows("Préparation du ZIP…"));
    // The export button is found by its visible label, so the handle changes with it while the ZIP
    // is being built.
    EXPECT_TRUE(probe.node("Préparation du ZIP…").disabledInTree);
    // A tap on the disabled button is refused, which prevents a second build from starting.
    EXPECT_FALSE(probe.window().tap(probe.handle("Préparation du ZIP…")));

    probe.settle();
    EXPECT_FALSE(host.button.preparing());
    EXPECT_TRUE(host.button.exporting());
    ASSERT_TRUE(host.button.archive());
    ASSERT_NE(topLayer(probe), nullptr);
    ASSERT_EQ(topLayer(probe)->kind, ui::PresentationKind::fileExporter);
    // Copied, because the presentation goes away once the export completes and the name is still
    // needed for the notice.
    const ui::Picked document = *probe.window().topPresentation()->document;

    // "Ulvar!-" and the moment in the device's zone; the download adds the ZIP extension.
    const auto now = platform::dates::Date::fromTimePoint(rt.clock().wallNow());
    // The time part has no separators: 7:08:09 on 6 May 2024 gives "Ulvar!-2024-05-06-070809.zip".
    EXPECT_EQ(document.name, "Ulvar!-" + model::shortDate(now, "yyyy-MM-dd-HHmmss") + ".zip");
    // Checks the shape on its own, since the expected name above comes from shortDate and would
    // follow a mistake in it.
    EXPECT_TRUE(std::regex_match(document.name, std::regex(R"(Ulvar!-\d{4}-\d{2}-\d{2}-\d{6}\.zip)"))) << document.name;
    EXPECT_EQ(DressingRestore(document.bytes).library(), store.data());

    probe.completeExport(true);
    EXPECT_FALSE(host.button.exporting());
    EXPECT_FALSE(host.button.archive());
    EXPECT_TRUE(probe.shows("Export du dressing"));
    // The notice repeats the full file name, ".zip" included.
    EXPECT_EQ(host.button.notice(), document.name + " enregistré dans Fichiers.");
    EXPECT_TRUE(probe.shows(document.name + " enregistré dans Fichiers."));
    ASSERT_TRUE(probe.tap("OK"));
    EXPECT_FALSE(host.button.notice());
    EXPECT_FALSE(probe.node("Exporter mon dressing").disabledInTree);
}

TEST_F(ArchiveButtonTest, ACancelledExporterShowsNothingAndDropsTheArchive) {
    const LibraryData library = libraryWithPhotos(1);
    storePhotos(documents.path(), rawBackupOf(library));
    Dressing store(documents.path());
    store.change([&](LibraryData& l) { l = library; });
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));

    // This tap also runs the build, so the archive is ready and the exporter is up on the next
    // line.
    ASSERT_TRUE(probe.tap("Exporter mon dressing"));
    ASSERT_TRUE(host.button.archive());
    // Dismissing the exporter must release the archive as a completed export does, but without a
    // notice.
    ASSERT_TRUE(probe.dismiss());
    EXPECT_FALSE(host.button.exporting());
    EXPECT_FALSE(host.button.archive());
    EXPECT_FALSE(host.button.notice());
    EXPECT_EQ(topLayer(probe), nullptr);
    EXPECT_FALSE(probe.node("Exporter mon dressing").disabledInTree);
}

TEST_F(ArchiveButtonTest, ABuildFailureIsPrefixedInTheExportAlert) {
    // The garment names a photo that is not on disk.
    Dressing store(documents.path());
    // No storePhotos here: g0.png is named by the garment and exists nowhere in the folder.
    store.change([](LibraryData& l) { l = libraryWithPhotos(1); });
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));

    ASSERT_TRUE(probe.tap("Exporter mon dressing"));
    EXPECT_FALSE(host.button.preparing());
    EXPECT_FALSE(host.button.exporting());
    EXPECT_FALSE(host.button.archive());
    // The first sentence is the button's prefix; the rest is the ExportError text, with the name
    // that garment("g0") gives the piece.
    const std::string text =
        "Export impossible. La photo de « Pièce g0 » est illisible. Vérifie la fiche avant de réessayer.";
    EXPECT_EQ(host.button.notice(), text);
    EXPECT_TRUE(probe.shows("Export du dressing"));
    EXPECT_TRUE(probe.shows(text));
}

TEST_F(ArchiveButtonTest, TheTrashNoteAndTheImportStyleFollowTheLibraryAndTheScreen) {
    for (const bool secondary : {false, true}) {
        SCOPED_TRACE(secondary);
        ScratchFolder folder;
        Dressing empty(folder.path());
        Host host(rt, empty, secondary);
        ui::Probe probe(host, rt, withStore(empty));
        const ui::Node& button = probe.node("import-dressing");
        // The background sits on the button's first child, so these two assertions guard the
        // colour check that follows.
        ASSERT_FALSE(button.children.empty());
        ASSERT_TRUE(button.children[0].mods.background);
        EXPECT_EQ(button.children[0].mods.background->color,
                  secondary ? design::Palette::flax() : design::Palette::forest());
    }

    // A wardrobe whose only piece is in the trash: the export, with its note, and no import.
    Dressing store(documents.path());
    // No garments, but one discarded piece. The trash alone is enough to withdraw the import and
    // offer the export.
    store.change([](LibraryData& l) { l.trash = std::vector<model::DiscardedGarment>{{garment("old"), 0, {}}}; });
    Host host(rt, store, false);
    ui::Probe probe(host, rt, withStore(store));
    EXPECT_FALSE(probe.exists("import-dressing"));
    EXPECT_TRUE(probe.exists("Exporter mon dressing"));
    EXPECT_TRUE(probe.shows("La sauvegarde inclut aussi les pièces de la corbeille et leurs photos."));

    // Both edits are made in one change, so the store never publishes a library that is empty of
    // garments and trash.
    store.change([](LibraryData& l) {
        l.garments.push_back(garment("new"));
        l.trash.reset();
    });
    probe.settle();
    EXPECT_TRUE(probe.exists("Exporter mon dressing"));
    EXPECT_FALSE(probe.shows("La sauvegarde inclut aussi les pièces de la corbeille et leurs photos."));
}

}  // namespace
}  // namespace brindlery::archive
