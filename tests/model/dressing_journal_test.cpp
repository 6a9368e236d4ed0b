/*
 * Follows outfits through the wardrobe store: planned, worn, kept as favourites, reviewed and
 * revised. The fixture fixes the present at 10 March 2025, 15:00, and loads each starting library
 * through a real file, so the expectations cover decoding as well. The journal is a list in which
 * a later entry for a day takes over from an earlier one. Queries such as records, last, recent
 * and reviewable are derived from that list and the garments, while save, confirm and revise
 * change them.
 */
#include <gtest/gtest.h>

#include "model/day_keys.hpp"
#include "model/dressing.hpp"
#include "dressing_fixture.hpp"

using namespace brindlery::model;
using namespace brindlery::model::testing;

namespace {

// Moves the day to its local start, the form in which the store keeps it, so tests may pass any
// hour. The fixed default for whenSaved keeps records comparable.
SavedFit fitOn(std::string id, Date day, std::vector<std::string> pieces, bool worn = true, Date whenSaved = Date{}) {
    SavedFit fit;
    fit.id = std::move(id);
    fit.day = shifted(day, 0);
    fit.pieces = std::move(pieces);
    fit.whenSaved = whenSaved;
    fit.worn = worn;
    return fit;
}

std::vector<std::string> idsOf(const std::vector<SavedFit>& fits) {
    std::vector<std::string> ids;
    for (const auto& fit : fits) ids.push_back(fit.id);
    return ids;
}

std::vector<std::string> idsOf(const std::vector<Garment>& garments) {
    std::vector<std::string> ids;
    for (const auto& g : garments) ids.push_back(g.id);
    return ids;
}

class DressingJournal : public ::testing::Test {
protected:
    PinnedClock clock{2025, 3, 10, 15};
    ScratchFolder folder;

    // Goes through the encoded file rather than injecting data, so the library must satisfy the
    // store's loading checks. Calling it twice in one test would overwrite the first store's file.
    Dressing storeWith(const LibraryData& library) {
        writeText(folder.file(), encodeLibrary(library));
        return Dressing(folder.path());
    }
};

TEST_F(DressingJournal, OneRecordPerDayTheLastRecordedNewestDayFirst) {
    LibraryData library = libraryWith({"A", "B", "C"});
    const Date day8 = clock.at(2025, 3, 8, 9);
    const Date day9 = clock.at(2025, 3, 9, 9);
    library.journal = {
        fitOn("late-9", day9, {"A"}, true, Date{900}),
        fitOn("first-8", day8, {"A"}, true, Date{500}),
        fitOn("second-8", clock.at(2025, 3, 8, 20), {"B"}, true, Date{100}),  // saved "earlier" but recorded later
    };
    Dressing store = storeWith(library);
    // Position in the journal decides, not whenSaved: "second-8" has the smaller time, 100 against
    // 500, but stands later and so wins its day. The result is then ordered by day, which puts the
    // 9th first although it was recorded before both others.
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{"late-9", "second-8"}));
    // Any hour of the day finds its record. The assertion is fatal because the next line
    // dereferences the result.
    ASSERT_TRUE(store.last(clock.at(2025, 3, 8, 23)));
    EXPECT_EQ(store.last(clock.at(2025, 3, 8, 23))->id, "second-8");
    EXPECT_FALSE(store.last(clock.at(2025, 3, 7)));
}

TEST_F(DressingJournal, PiecesFindTrashedOnesUnavailableAndSkipUnknown) {
    LibraryData library = libraryWith({"A", "B"});
    library.trash = std::vector<DiscardedGarment>{DiscardedGarment{garment("T"), 0, Date{1}}};
    Dressing store = storeWith(library);
    // The answer follows the request, repeats included. A trashed piece is still found, so that
    // old outfits can be shown, but marked unavailable. An id found nowhere is left out, so
    // positions in the result need not match those of the request.
    const auto found = store.pieces({"B", "T", "nope", "B"});
    ASSERT_EQ(idsOf(found), (std::vector<std::string>{"B", "T", "B"}));
    EXPECT_TRUE(found[0].available);
    EXPECT_FALSE(found[1].available);
}

TEST_F(DressingJournal, RecentCountsWornDaysOfTheWindowAndPlannedDaysFromToday) {
    LibraryData library = libraryWith({"A", "B", "C", "D", "E", "F"});
    library.journal = {
        fitOn("six days ago", clock.at(2025, 3, 4), {"A"}),
        fitOn("five days ago", clock.at(2025, 3, 5), {"B"}),
        fitOn("planned, never worn", clock.at(2025, 3, 7), {"C"}, false),
        fitOn("yesterday", clock.at(2025, 3, 9), {"D", "D"}),
        fitOn("today", clock.at(2025, 3, 10), {"E"}),
        fitOn("planned tomorrow", clock.at(2025, 3, 11), {"F"}, false),
    };
    Dressing store = storeWith(library);
    // The window is the five days before the given one, here the 5th to the 9th. The 4th is too
    // old, today itself is not counted, and the 7th was planned without being worn. Days come
    // newest first, and a piece listed twice in an outfit appears twice.
    EXPECT_EQ(store.recent(clock.now()), (std::vector<std::string>{"D", "D", "B"}));
    // The day after tomorrow: the window starts on the 7th; today and tomorrow count even unworn.
    EXPECT_EQ(store.recent(clock.at(2025, 3, 12)), (std::vector<std::string>{"F", "E", "D", "D"}));
}

TEST_F(DressingJournal, SaveRecordsTheDayOrKeepsOneFavouritePerSetOfPieces) {
    Dressing store = storeWith(libraryWith({"A", "B", "C"}));
    const Forecast weather{1, 9, 30, 12, 3};
    store.save(lookOf({"A", "B"}), clock.at(2025, 3, 11, 18), Occasion::smart, weather, false, false);
    ASSERT_EQ(store.data().journal.size(), 1u);
    // A reference into the store's data, so it is read before the next save publishes a new state.
    const SavedFit& planned = store.data().journal[0];
    // The look was saved for 18:00, but a record belongs to the day and keeps its first moment.
    EXPECT_EQ(planned.day, clock.at(2025, 3, 11, 0));
    EXPECT_EQ(planned.pieces, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(planned.occasion, Occasion::smart);
    EXPECT_EQ(planned.forecast, weather);
    EXPECT_EQ(planned.whenSaved, clock.now());
    EXPECT_FALSE(planned.worn);
    // 36 characters is the length of a UUID written with its hyphens.
    EXPECT_EQ(planned.id.size(), 36u);

    store.save(lookOf({"A", "B", "C"}), clock.now(), Occasion::casual, weather, false, true);
    // The same set as the line above, in another order and with "A" repeated, so it adds no second
    // favourite. Three saves therefore leave two favourites. The last argument sends them to the
    // favourites, which is why the journal still has its single record.
    store.save(lookOf({"C", "A", "B", "A"}), clock.now(), Occasion::casual, weather, false, true);
    store.save(lookOf({"A", "C"}), clock.now(), Occasion::casual, weather, false, true);
    EXPECT_EQ(store.data().saved.size(), 2u);
    EXPECT_EQ(store.data().journal.size(), 1u);
    EXPECT_FALSE(store.alert());
}

TEST_F(DressingJournal, ReviewableAsksUnreviewedNonAccessoriesInReviewOrder) {
    LibraryData library;
    Garment top = garment("top", Category::top);
    Garment coat = garment("coat", Category::outerwear);
    Garment shoes = garment("shoes", Category::shoes);
    Garment bag = garment("bag", Category::accessory);
    Garment done = garment("done", Category::bottom);
    done.reviewed = true;
    Garment trousers = garment("trousers", Category::bottom);
    library.garments = {top, coat, shoes, bag, done, trousers};
    // The trousers are put off until the start of the 17th. They are missing an hour before and
    // asked about at that exact moment, so the limit itself counts as due.
    library.later = std::map<std::string, Date>{{"trousers", clock.at(2025, 3, 17, 0)}};
    Dressing store = storeWith(library);
    const std::vector<Garment> look{top, coat, shoes, bag, done, trousers};

    // The result has its own order, whatever the order of the look: outerwear, bottoms, tops,
    // shoes. The bag is left out as an accessory and "done" because it was already reviewed.
    EXPECT_EQ(idsOf(store.reviewable(look, clock.at(2025, 3, 16, 23))),
              (std::vector<std::string>{"coat", "top", "shoes"}));
    EXPECT_EQ(idsOf(store.reviewable(look, clock.at(2025, 3, 17, 0))),
              (std::vector<std::string>{"coat", "trousers", "top", "shoes"}));

    // Turning the walkthrough off silences the questions altogether, even for pieces that are due.
    store.change([](LibraryData& l) { l.walkthrough = false; });
    EXPECT_TRUE(store.reviewable(look, clock.now()).empty());
}

TEST_F(DressingJournal, ConfirmAppliesCorrectionsPostponesTheRestAndRecordsTheDay) {
    LibraryData library;
    Garment blank = garment("blank");
    // The brand-check note is one line among others, so that its removal can be told apart from
    // clearing all notes.
    blank.notes = std::string(brandCheckNote) + "\nDoublure.";
    Garment same = garment("same");
    same.brand = "Lumen";
    same.notes = std::string(brandCheckNote);
    Garment asked = garment("asked", Category::knit);
    Garment untouched = garment("untouched");
    library.garments = {blank, same, asked, untouched};
    Dressing store = storeWith(library);

    Garment fixedBlank = blank;
    fixedBlank.brand = "  Ostrel \n";
    Garment fixedSame = same;
    // Once trimmed, this equals the stored brand, so it must not count as a brand change. The new
    // colour makes sure the rest of the correction is still applied.
    fixedSame.brand = " Lumen ";
    fixedSame.color = "bleu";
    Garment gone = garment("gone");

    Validation validation;
    validation.day = clock.at(2025, 3, 10, 15);
    validation.look = lookOf({"blank", "same", "asked"});
    validation.occasion = Occasion::sport;
    validation.weather = Forecast{2, 8, 10, 5, 1};
    validation.questions = {blank, same, asked};
    // Three questions are asked and two of them answered. The third correction names a garment
    // that the library does not have, and it must be ignored rather than added, hence the count of
    // four below.
    store.confirm(validation, {fixedBlank, fixedSame, gone});
    ASSERT_FALSE(store.alert());

    const auto& garments = store.data().garments;
    EXPECT_EQ(garments[0].brand, "Ostrel");
    // A changed brand settles the brand check, so its line goes and the user's own note stays.
    EXPECT_EQ(garments[0].notes, "Doublure.");
    EXPECT_EQ(garments[0].reviewed, true);
    EXPECT_EQ(garments[1].brand, "Lumen");
    EXPECT_EQ(garments[1].notes, std::string(brandCheckNote));  // brand unchanged: notes as carried
    EXPECT_EQ(garments[1].color, "bleu");
    EXPECT_EQ(garments[1].reviewed, true);
    EXPECT_EQ(garments[2], asked);
    EXPECT_EQ(garments.size(), 4u);

    ASSERT_TRUE(store.data().later);
    // "asked" got no answer, so it comes back seven days after the validated day, at the start of
    // the 17th. The two answered pieces have no entry.
    EXPECT_EQ(*store.data().later, (std::map<std::string, Date>{{"asked", clock.at(2025, 3, 17, 0)}}));
    EXPECT_TRUE(store.reviewable({asked}, clock.at(2025, 3, 16, 20)).empty());
    EXPECT_EQ(store.reviewable({asked}, clock.at(2025, 3, 17, 0)).size(), 1u);

    ASSERT_EQ(store.data().journal.size(), 1u);
    const SavedFit& worn = store.data().journal[0];
    EXPECT_EQ(worn.day, clock.at(2025, 3, 10, 0));
    EXPECT_EQ(worn.pieces, (std::vector<std::string>{"blank", "same", "asked"}));
    EXPECT_EQ(worn.occasion, Occasion::sport);
    EXPECT_EQ(worn.forecast, validation.weather);
    EXPECT_TRUE(worn.worn);

    // Without questions the map still comes to exist.
    ScratchFolder other;
    Dressing empty(other.path());
    empty.confirm(Validation{}, {});
    EXPECT_TRUE(empty.data().later && empty.data().later->empty());
}

TEST_F(DressingJournal, ConfirmKeepsNothingWhenTheChangeFails) {
    Dressing store = storeWith(libraryWith({"A"}));
    // The store has loaded by now, so it is not read-only, and the failure comes from the write
    // itself. Corrections, the postponement and the day's record belong to one change: if the file
    // cannot be written, not one of them may show in the data.
    std::filesystem::remove(folder.file());
    std::filesystem::create_directory(folder.file());  // the write can no longer take the name
    Validation validation;
    validation.day = clock.now();
    validation.look = lookOf({"A"});
    validation.questions = {garment("A")};
    Garment fixed = garment("A");
    fixed.brand = "Lumen";
    const LibraryData before = store.data();
    store.confirm(validation, {fixed});
    ASSERT_TRUE(store.alert());
    // rfind with position 0 tests whether the alert starts with the fixed text. The cause that
    // follows depends on the system and is not compared.
    EXPECT_EQ(store.alert()->rfind(std::string(dressing_text::saveFailed), 0), 0u);
    EXPECT_EQ(store.data(), before);
}

TEST_F(DressingJournal, ReviseAddsARecordForTheDayOrEditsTheFavourite) {
    LibraryData library = libraryWith({"A", "B", "C"});
    SavedFit yesterday = fitOn("Y", clock.at(2025, 3, 9), {"A", "B"});
    yesterday.occasion = Occasion::office;
    yesterday.forecast = Forecast{3, 7, 50, 20, 61};
    SavedFit older = fitOn("O", clock.at(2025, 3, 8), {"A"});
    SavedFit favourite = fitOn("F", clock.at(2025, 3, 1), {"A"}, false, Date{42});
    library.journal = {older, yesterday};
    library.saved = {favourite};
    Dressing store = storeWith(library);

    // With false at the end, a revision is a new journal entry for the same day and not an edit of
    // the old one. Day, forecast and the worn flag carry over, while the id and the saving time
    // are new. The chosen occasion is also stored under the day's key.
    store.revise(yesterday, {garment("C"), garment("A")}, Occasion::casual, false);
    ASSERT_FALSE(store.alert());
    ASSERT_EQ(store.data().journal.size(), 3u);
    const SavedFit& revised = store.data().journal.back();
    EXPECT_NE(revised.id, "Y");
    EXPECT_EQ(revised.day, yesterday.day);
    EXPECT_EQ(revised.pieces, (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(revised.occasion, Occasion::casual);
    EXPECT_EQ(revised.forecast, yesterday.forecast);
    EXPECT_EQ(revised.worn, yesterday.worn);
    EXPECT_EQ(revised.whenSaved, clock.now());
    EXPECT_EQ(store.data().occasions.at("2025-03-09"), Occasion::casual);
    EXPECT_EQ(store.last(yesterday.day)->id, revised.id);

    // The old record no longer counts for its day.
    store.revise(yesterday, {garment("B")}, Occasion::casual, false);
    // The first revision is now the latest record of the 9th, so "Y" is out of date. Revising from
    // it is refused with an alert, as it would otherwise overwrite the newer choice.
    EXPECT_EQ(store.alert(), std::string(dressing_text::selectionChanged));
    EXPECT_EQ(store.data().journal.size(), 3u);

    store.revise(favourite, {garment("B"), garment("C")}, Occasion::sport, true);
    ASSERT_EQ(store.data().saved.size(), 1u);
    // A favourite is edited in place: pieces and occasion change, while id, day and whenSaved
    // stay, unlike the journal revision above.
    SavedFit expected = favourite;
    expected.pieces = {"B", "C"};
    expected.occasion = Occasion::sport;
    EXPECT_EQ(store.data().saved[0], expected);
}

TEST_F(DressingJournal, ReviseRefusesBadPieceListsSilently) {
    LibraryData library = libraryWith({"A", "B"});
    SavedFit today = fitOn("T", clock.now(), {"A"});
    library.journal = {today};
    Dressing store = storeWith(library);
    const std::string bytes = readText(folder.file());
    // An empty list, a repeated piece and an id unknown to the library. They are refused for a day
    // and for a favourite alike, without an alert and without writing the file.
    const std::vector<std::vector<Garment>> refused{{}, {garment("A"), garment("A")}, {garment("A"), garment("X")}};
    for (const auto& items : refused) {
        store.revise(today, items, Occasion::sport, false);
        store.revise(today, items, Occasion::sport, true);
    }
    EXPECT_FALSE(store.alert());
    EXPECT_EQ(readText(folder.file()), bytes);
}

}  // namespace
