/*
 * Checks how pieces move between the garment list and the trash, first through the free functions
 * on a bare LibraryData, then through a Dressing store that saves to a scratch folder. A removal
 * records the piece, its index and the time. The store also holds that record as an undo offer,
 * and restoring uses the recorded index against the list as it stands at that moment. The store
 * tests read their expected removal times from the fixture's pinned clock.
 */
#include <gtest/gtest.h>

#include "model/dressing.hpp"
#include "model/dressing_library.hpp"
#include "dressing_fixture.hpp"
#include "platform/files/files.hpp"

using namespace brindlery::model;
using namespace brindlery::model::testing;

namespace {

std::vector<std::string> idsOf(const std::vector<Garment>& garments) {
    std::vector<std::string> ids;
    for (const auto& g : garments) ids.push_back(g.id);
    return ids;
}

TEST(TrashEdits, RemovedPieceGoesFirstAndComesBackWhereItWas) {
    LibraryData library = libraryWith({"A", "B", "C", "D", "E"});
    moveToTrash(library, "C", Date{100});
    moveToTrash(library, "A", Date{200});
    ASSERT_TRUE(library.trash);
    ASSERT_EQ(library.trash->size(), 2u);
    // The newest removal sits at the front, and each index is the one held at its own removal: C
    // left ABCDE from 2, then A left ABDE from 0.
    EXPECT_EQ((*library.trash)[0], (DiscardedGarment{garment("A"), 0, Date{200}}));
    EXPECT_EQ((*library.trash)[1], (DiscardedGarment{garment("C"), 2, Date{100}}));
    EXPECT_EQ(idsOf(library.garments), (std::vector<std::string>{"B", "D", "E"}));

    // Unknown ids and repeated removals must be complete no-ops, so the whole library is compared,
    // including the date already stored for A.
    const LibraryData before = library;
    moveToTrash(library, "nope", Date{300});
    moveToTrash(library, "A", Date{300});  // already in the trash
    restorePiece(library, "nope");
    EXPECT_EQ(library, before);

    // C returns to index 2 of the current list B, D, E, which puts it after D rather than between
    // B and D.
    restorePiece(library, "C");
    EXPECT_EQ(idsOf(library.garments), (std::vector<std::string>{"B", "D", "C", "E"}));
    restorePiece(library, "A");
    EXPECT_EQ(idsOf(library.garments), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    EXPECT_FALSE(library.trash);  // the last restore drops the trash altogether
}

TEST(TrashEdits, StoredPositionsAreClampedToTheList) {
    struct Case {
        std::int64_t previousIndex;
        std::vector<std::string> expected;
    };
    // With four garments the valid insertion points are 0 to 4, so 7 becomes 4 and -3 becomes 0.
    // The two extremes check that clamping copes with the whole 64-bit range.
    for (const Case& c : std::vector<Case>{{7, {"A", "B", "C", "D", "T"}},
                                           {-3, {"T", "A", "B", "C", "D"}},
                                           {INT64_MAX, {"A", "B", "C", "D", "T"}},
                                           {INT64_MIN, {"T", "A", "B", "C", "D"}}}) {
        LibraryData library = libraryWith({"A", "B", "C", "D"});
        library.trash = std::vector<DiscardedGarment>{DiscardedGarment{garment("T"), c.previousIndex, Date{1}}};
        restorePiece(library, "T");
        EXPECT_EQ(idsOf(library.garments), c.expected) << c.previousIndex;
    }
}

class DressingTrash : public ::testing::Test {
protected:
    PinnedClock clock{2025, 3, 10, 15};
    ScratchFolder folder;
};

TEST_F(DressingTrash, MoveAndUndoThroughTheStore) {
    Dressing store(folder.path());
    store.change([](LibraryData& l) { l = libraryWith({"A", "B", "C", "D", "E"}); });

    EXPECT_TRUE(store.moveToTrash(garment("C")));
    EXPECT_TRUE(store.moveToTrash(garment("A")));
    ASSERT_TRUE(store.undoRemoval());
    // The time is part of the compared record, so this equality holds only because the clock stays
    // pinned across both removals.
    EXPECT_EQ(*store.undoRemoval(), (DiscardedGarment{garment("A"), 0, clock.now()}));
    EXPECT_FALSE(store.moveToTrash(garment("A")));  // no longer a garment
    EXPECT_FALSE(store.moveToTrash(garment("nope")));

    // Restoring another piece leaves the offer; restoring the offered one clears it.
    const DiscardedGarment c = (*store.data().trash)[1];
    EXPECT_TRUE(store.restore(c));
    EXPECT_TRUE(store.undoRemoval());
    EXPECT_TRUE(store.restore(*store.undoRemoval()));
    EXPECT_FALSE(store.undoRemoval());
    // Each comes back at its index in the list as it is then, not as it was.
    EXPECT_EQ(idsOf(store.data().garments), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    EXPECT_FALSE(store.data().trash);
    // An absent trash is left out of the saved file altogether, not written as null or an empty
    // list.
    EXPECT_EQ(readText(folder.file()).find("\"trash\""), std::string::npos);
    EXPECT_FALSE(store.restore(c));  // nothing left in the trash
}

TEST_F(DressingTrash, AnOfferFromAnOlderRemovalDoesNothing) {
    Dressing store(folder.path());
    store.change([](LibraryData& l) { l = libraryWith({"A", "B"}); });
    ASSERT_TRUE(store.moveToTrash(garment("A")));
    // This copy keeps the first removal's time, which is what sets it apart from the second
    // removal of the same piece.
    const DiscardedGarment first = *store.undoRemoval();
    ASSERT_TRUE(store.restore(first));
    {
        // Removing A again on another day gives a record with the same id and index 0 but a
        // different time, so a match on id alone would wrongly accept the old offer.
        PinnedClock later{2025, 3, 11, 9};
        ASSERT_TRUE(store.moveToTrash(garment("A")));
    }
    const LibraryData before = store.data();
    EXPECT_FALSE(store.restore(first));
    EXPECT_EQ(store.data(), before);
    EXPECT_FALSE(store.restore(DiscardedGarment{garment("B"), 0, first.deletedAt}));  // not in the trash
}

TEST_F(DressingTrash, AFailedWriteKeepsThePieceAndTheOffer) {
    // The writer captures this flag by reference, so the setup can be saved normally and later
    // writes made to fail.
    bool failing = false;
    Dressing store(folder.path(), [&](const std::filesystem::path& file, std::string_view bytes) {
        if (failing) throw std::runtime_error("Disque plein.");
        brindlery::platform::files::writeAtomically(file, bytes);
    });
    store.change([](LibraryData& l) { l = libraryWith({"A", "B"}); });
    ASSERT_TRUE(store.moveToTrash(garment("A")));
    const auto offer = store.undoRemoval();

    failing = true;
    EXPECT_FALSE(store.moveToTrash(garment("B")));
    // A is already in the trash from the successful removal, so B alone remains if the failed one
    // was not kept in memory.
    EXPECT_EQ(idsOf(store.data().garments), (std::vector<std::string>{"B"}));
    EXPECT_EQ(store.undoRemoval(), offer);
    // The text of the writer's exception is appended directly to the fixed prefix.
    EXPECT_EQ(store.alert(), std::string(dressing_text::saveFailed) + "Disque plein.");

    EXPECT_FALSE(store.restore(*offer));
    EXPECT_EQ(store.undoRemoval(), offer);
    EXPECT_EQ(store.data().trash->size(), 1u);
}

}  // namespace
