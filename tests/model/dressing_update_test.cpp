/*
 * Drives Dressing::update against real files, with and without an image, and checks the library,
 * the photo folder and the alert together. A successful update with an image leaves a freshly
 * named PNG under Photos and a garment that refers to it. When the update is refused or a write
 * fails, the library must stay equal to its earlier copy, no new photo may remain and the alert
 * must give the reason. Most tests start from a stocked store on its own scratch folder, and some
 * replace the library writer to make saving fail on demand.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/dressing.hpp"
#include "model/dressing_library.hpp"
#include "model/photos.hpp"
#include "platform/base/error.hpp"
#include "platform/crypto/random.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"
#include "platform/image/codec.hpp"
#include "dressing_fixture.hpp"

using namespace brindlery;
using namespace brindlery::model;
using namespace brindlery::model::testing;
namespace fs = std::filesystem;
namespace files = brindlery::platform::files;
namespace image = brindlery::platform::image;

namespace {

// Builds a small opaque image in which only the first byte of each pixel depends on the shade, so
// different shades give different pixels at the same size.
image::Bitmap picture(std::uint8_t shade = 120) {
    image::Bitmap b = image::makeBitmap(6, 4);
    for (std::size_t i = 0; i < b.pixels.size(); i += 4) {
        b.pixels[i] = shade;
        b.pixels[i + 1] = 40;
        b.pixels[i + 2] = 200;
        b.pixels[i + 3] = 255;
    }
    return b;
}

std::vector<std::string> photoFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // Iterating a folder that does not exist would throw, so a missing Photos folder counts as
    // holding no files. The order of the names is unspecified, which is harmless while callers
    // compare at most one.
    if (!fs::exists(folder / "Photos")) return names;
    for (const auto& entry : fs::directory_iterator(folder / "Photos")) names.push_back(entry.path().filename().string());
    return names;
}

// A store holding garments A and B, written to disk.
struct Stocked {
    // Stocking already goes through the given writer, so a writer meant to fail must still succeed
    // while this constructor runs.
    explicit Stocked(LibraryWriter writer = {}) : store(folder.path(), std::move(writer)) {
        store.change([](LibraryData& library) { library.garments = libraryWith({"A", "B"}).garments; });
    }
    // Must be declared before the store: members are built in this order, and the store's
    // constructor needs the folder's path. Destruction runs in reverse, so the folder outlives the
    // store.
    ScratchFolder folder;
    Dressing store;
};

TEST(DressingUpdate, NewGarmentWithImageGetsANewPngAndComesFirst) {
    Stocked s;
    const image::Bitmap bitmap = picture();
    s.store.update(garment("C"), &bitmap);

    EXPECT_EQ(s.store.alert(), std::nullopt);
    ASSERT_EQ(s.store.data().garments.size(), 3u);
    const Garment& saved = s.store.data().garments.front();
    EXPECT_EQ(saved.id, "C");
    ASSERT_TRUE(saved.photo);
    const std::string& name = *saved.photo;
    // A UUID of 36 characters plus the 4 of ".png" makes 40. The canonicalUUID check below also
    // requires the name to be in canonical form already.
    ASSERT_EQ(name.size(), 40u);
    EXPECT_EQ(name.substr(36), ".png");
    EXPECT_EQ(platform::crypto::canonicalUUID(name.substr(0, 36)), name.substr(0, 36));
    EXPECT_EQ(photoFiles(s.folder.path()), std::vector<std::string>{name});
    const Bytes onDisk = files::readFile(s.folder.path() / "Photos" / name, 1 << 20);
    EXPECT_EQ(onDisk, image::encodePng(bitmap));

    // The photo is found where the store wrote it, and the file's library refers to it.
    EXPECT_EQ(Photos::path(saved, s.folder.path()), s.folder.path() / "Photos" / name);
    // A second store on the same folder sees only what reached the disk, so this shows that the
    // reference was saved and not just held in memory.
    Dressing reloaded(s.folder.path());
    EXPECT_EQ(reloaded.data().garments.front().photo, name);
}

TEST(DressingUpdate, ExistingGarmentIsReplacedInPlace) {
    Stocked s;
    const image::Bitmap first = picture(10);
    Garment b = garment("B");
    s.store.update(b, &first);
    const std::string firstName = *s.store.data().garments[1].photo;

    // Without an image the photo stays as given.
    b = s.store.data().garments[1];
    b.name = "Veste du dimanche";
    s.store.update(b);
    ASSERT_EQ(s.store.data().garments.size(), 2u);
    EXPECT_EQ(s.store.data().garments[1].name, "Veste du dimanche");
    EXPECT_EQ(s.store.data().garments[1].photo, firstName);

    // A second image gets a second name; the previous file stays.
    const image::Bitmap second = picture(200);
    // The garment passed here still carries the first photo's name, so the new image must override
    // it.
    s.store.update(b, &second);
    const std::string secondName = *s.store.data().garments[1].photo;
    EXPECT_NE(secondName, firstName);
    EXPECT_TRUE(fs::exists(s.folder.path() / "Photos" / firstName));
    EXPECT_TRUE(fs::exists(s.folder.path() / "Photos" / secondName));
    EXPECT_EQ(s.store.data().garments[0].id, "A");
    EXPECT_EQ(s.store.alert(), std::nullopt);
}

TEST(DressingUpdate, PieceInTheTrashIsRefusedBeforeAnyPhoto) {
    Stocked s;
    // This calls the free function inside a change, so B is in the trash without going through the
    // store's own removal.
    s.store.change([](LibraryData& library) { moveToTrash(library, "B", Date{}); });
    const LibraryData before = s.store.data();
    const image::Bitmap bitmap = picture();
    s.store.update(garment("B"), &bitmap);
    EXPECT_EQ(s.store.alert(), std::string(dressing_text::pieceInTrash));
    EXPECT_EQ(s.store.data(), before);
    // Even the folder must be absent, which shows that the refusal comes before any photo work.
    EXPECT_FALSE(fs::exists(s.folder.path() / "Photos"));
}

TEST(DressingUpdate, PhotoThatCannotBeSavedLeavesTheLibraryAlone) {
    {
        // "Photos" taken by a plain file: the folder cannot be made.
        Stocked s;
        writeText(s.folder.path() / "Photos", "not a folder");
        const LibraryData before = s.store.data();
        const image::Bitmap bitmap = picture();
        s.store.update(garment("C"), &bitmap);
        ASSERT_TRUE(s.store.alert());
        // A match at position 0 makes this a prefix test, since further detail may follow the
        // fixed message.
        EXPECT_EQ(s.store.alert()->rfind(std::string(dressing_text::photoNotSaved) +
                                             files::message(files::FileIssue::folderFailed), 0),
                  0u)
            << *s.store.alert();
        EXPECT_EQ(s.store.data(), before);
    }
    {
        // A bitmap the encoder refuses is the unknown write failure.
        Stocked s;
        const LibraryData before = s.store.data();
        // The header promises 4 rows of 16 bytes, or 64 bytes, but no pixels are supplied.
        image::Bitmap broken;
        broken.width = 4;
        broken.height = 4;
        broken.bytesPerRow = 16;
        s.store.update(garment("C"), &broken);
        EXPECT_EQ(s.store.alert(), std::string(dressing_text::photoNotSaved) +
                                       files::message(files::FileIssue::unknownWrite));
        EXPECT_EQ(s.store.data(), before);
        EXPECT_TRUE(photoFiles(s.folder.path()).empty());
    }
}

TEST(DressingUpdate, RefusedChangeRemovesTheNewPhoto) {
    // Declared before the store because the writer holds a reference to it for as long as the
    // store lives.
    bool failing = false;
    Stocked s([&](const fs::path& file, std::string_view bytes) {
        if (failing) throw Error<files::FileIssue>(files::FileIssue::writeFailed, "No space left on device");
        files::writeAtomically(file, bytes);
    });
    // One photo is saved while writing still works, so the last check can tell removing the new
    // file from emptying the folder.
    const image::Bitmap keep = picture(10);
    s.store.update(garment("A"), &keep);
    const std::vector<std::string> kept = photoFiles(s.folder.path());
    ASSERT_EQ(kept.size(), 1u);
    const LibraryData before = s.store.data();

    failing = true;
    const image::Bitmap bitmap = picture(200);
    s.store.update(garment("C"), &bitmap);
    // The alert joins three parts: the store's prefix, the message for the issue and the detail
    // carried by the error.
    EXPECT_EQ(s.store.alert(), std::string(dressing_text::saveFailed) +
                                   files::message(files::FileIssue::writeFailed) + "No space left on device");
    EXPECT_EQ(s.store.data(), before);
    EXPECT_EQ(photoFiles(s.folder.path()), kept);
}

TEST(DressingUpdate, ReadOnlyStoreKeepsNoPhoto) {
    ScratchFolder folder;
    // The unreadable text must be in place before the store is constructed, as the store reads the
    // file at that point. Stocked is no use here, since it begins with an empty folder and a
    // successful save.
    writeText(folder.file(), "{ not json");
    Dressing store(folder.path());
    ASSERT_TRUE(store.protectedRead());
    const image::Bitmap bitmap = picture();
    store.update(garment("C"), &bitmap);
    EXPECT_EQ(store.alert(), std::string(dressing_text::readOnly));
    EXPECT_TRUE(photoFiles(folder.path()).empty());
    EXPECT_TRUE(store.data().garments.empty());
    // The unreadable file must keep its exact contents, so that the refused update does not
    // destroy what the user had.
    EXPECT_EQ(readText(folder.file()), "{ not json");
}

}  // namespace
