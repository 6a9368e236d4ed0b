/*
 * Exercises the actions around the proposal shown on the morning screen: wearing or planning it,
 * keeping, sharing, swapping pieces, stating a wish and consulting the companion. Tests start the
 * screen on a sample wardrobe, tap through a probe, then compare the screen's fields, the host's
 * pins and the stored library. Where a test writes a field or a pin directly, `refresh()` redraws
 * the screen before the next look at it. Looks are often copied first, because saving or editing
 * replaces the proposals they came from.
 */
#include <algorithm>
#include <cmath>

#include "today/morning.hpp"
#include "today_fixture.hpp"

namespace brindlery::today::testing {
namespace {

using model::Look;
using model::Occasion;
using model::SavedFit;

std::vector<std::string> idsOf(const std::vector<Garment>& items) {
    std::vector<std::string> ids;
    for (const auto& g : items) ids.push_back(g.id);
    return ids;
}

// Returns a pointer into `look`, so the look must outlive its use. It is null when no piece has
// that category.
const Garment* firstOf(const Look& look, Category category) {
    for (const auto& g : look.items)
        if (g.category == category) return &g;
    return nullptr;
}

class MorningSheetsTest : public TodayTest {
protected:
    // Re-renders after a change made behind the screen's back (its own fields, the host's pins).
    void refresh() {
        probe->window().invalidate();
        probe->settle();
    }
    // Starts from the fixture's record for today and moves it `days` ahead; the id follows the
    // offset, so 3 gives "saved-3".
    SavedFit savedOn(int days, std::vector<std::string> pieces, bool worn) {
        SavedFit fit = savedToday(std::move(pieces));
        fit.id = "saved-" + std::to_string(days);
        fit.day = model::shifted(today(), days);
        fit.worn = worn;
        return fit;
    }
    bool disabled(const std::string& id) { return probe->node(id).disabledInTree; }
};

TEST_F(MorningSheetsTest, WearingTodayWithPiecesToReviewOpensThePanelAndItsSubmitRecordsTheOutfit) {
    start(wardrobe());
    Morning& m = screen();
    // The pin shows the difference between the two ways out of the panel: cancelling keeps it,
    // saving clears it.
    host->pins = {"t1"};
    refresh();
    // A copy, since the run that follows the save replaces the proposals.
    const Look look = *m.chosen();
    ASSERT_TRUE(probe->shows("Je la porte"));

    ASSERT_TRUE(probe->tap("choose"));
    ASSERT_TRUE(m.review);
    EXPECT_TRUE(db->data().journal.empty());  // nothing saved before the panel's submit
    auto asked = idsOf(m.review->questions);
    auto worn0 = idsOf(look.items);
    // The panel may ask in another order than the look lists its pieces, so both lists are sorted
    // before comparing.
    std::sort(asked.begin(), asked.end());
    std::sort(worn0.begin(), worn0.end());
    EXPECT_EQ(asked, worn0);  // no accessory here, none reviewed yet
    EXPECT_EQ(m.review->occasion, Occasion::office);
    EXPECT_EQ(m.review->weather, mild());

    // Closing the panel records nothing.
    ASSERT_TRUE(probe->tap("Annuler"));
    EXPECT_FALSE(m.review);
    EXPECT_TRUE(db->data().journal.empty());
    EXPECT_EQ(host->pins, std::set<std::string>{"t1"});

    ASSERT_TRUE(probe->tap("choose"));
    // Submitted with no question answered: the outfit is still recorded, and its pieces are put
    // off instead of being marked as reviewed.
    ASSERT_TRUE(probe->tap("accept-review"));
    EXPECT_FALSE(m.review);
    ASSERT_EQ(db->data().journal.size(), 1u);
    const SavedFit& worn = db->data().journal.front();
    EXPECT_TRUE(worn.worn);
    EXPECT_EQ(worn.day, today());
    EXPECT_EQ(worn.pieces, idsOf(look.items));
    EXPECT_TRUE(host->pins.empty());
    // The unanswered questions come back in a week.
    ASSERT_TRUE(db->data().later);
    EXPECT_EQ(db->data().later->size(), look.items.size());

    // The fresh run puts the worn outfit first, and the button says so.
    ASSERT_TRUE(m.chosen());
    EXPECT_EQ(m.chosen()->id(), look.id());
    EXPECT_TRUE(probe->shows("Portée"));
    // With the button disabled, the same outfit cannot be recorded a second time from here.
    EXPECT_TRUE(disabled("choose"));
}

TEST_F(MorningSheetsTest, WearingTodayWithoutReviewSavesAtOnce) {
    auto library = wardrobe();
    // Turning the walkthrough off removes the review step, so one tap goes straight to the
    // journal.
    library.walkthrough = false;
    start(library);
    Morning& m = screen();
    const Look look = *m.chosen();
    ASSERT_TRUE(probe->tap("choose"));
    EXPECT_FALSE(m.review);
    ASSERT_EQ(db->data().journal.size(), 1u);
    EXPECT_TRUE(db->data().journal.front().worn);
    EXPECT_EQ(m.chosen()->id(), look.id());
    EXPECT_TRUE(probe->shows("Portée"));
    EXPECT_TRUE(disabled("choose"));
    const auto& haptics = probe->log().haptics;
    EXPECT_NE(std::find(haptics.begin(), haptics.end(), ui::Haptic::success), haptics.end());
}

TEST_F(MorningSheetsTest, PlanningALaterDayIsNotWornAndAsksNothing) {
    start(wardrobe());
    Morning& m = screen();
    ASSERT_TRUE(probe->tap("day-3"));
    ASSERT_TRUE(probe->shows("Planifier"));
    ASSERT_TRUE(probe->tap("choose"));
    // The same wardrobe opens the panel when today's look is worn, so its absence here is due to
    // the later day.
    EXPECT_FALSE(m.review);
    ASSERT_EQ(db->data().journal.size(), 1u);
    EXPECT_FALSE(db->data().journal.front().worn);
    EXPECT_EQ(db->data().journal.front().day, model::shifted(today(), 3));
    EXPECT_TRUE(probe->shows("Planifiée"));
}

TEST_F(MorningSheetsTest, ADayHoldingAnotherOutfitAsksBeforeReplacingIt) {
    auto library = wardrobe();
    library.walkthrough = false;
    library.journal = {savedToday({"t1", "b1", "s1"})};  // planned, not worn
    start(library);
    Morning& m = screen();
    Look planned;
    planned.items = {piece("t1", Category::top), piece("b1", Category::bottom), piece("s1", Category::shoes)};
    // Ids are compared against a look built by hand, which proves that the planned outfit is the
    // one on screen before anything is varied.
    ASSERT_EQ(m.chosen()->id(), planned.id());
    // Without a second proposal, "vary" would have nothing else to show.
    ASSERT_GE(m.suggestions.size(), 2u);

    ASSERT_TRUE(probe->tap("vary"));
    const Look other = *m.chosen();
    ASSERT_TRUE(probe->tap("choose"));
    // The day already holds other pieces, so the first tap only asks. Cancelling leaves the
    // journal at one record.
    EXPECT_TRUE(m.confirming);
    EXPECT_TRUE(probe->shows("Une tenue existe déjà pour cette date."));
    ASSERT_TRUE(probe->tap("Annuler"));
    EXPECT_EQ(db->data().journal.size(), 1u);

    ASSERT_TRUE(probe->tap("choose"));
    ASSERT_TRUE(probe->tap("Choisir cette tenue à la place"));
    // Replacing appends a record and leaves the earlier one in place, so the journal grows to 2
    // and the last record is the new choice.
    ASSERT_EQ(db->data().journal.size(), 2u);
    EXPECT_EQ(db->data().journal.back().pieces, idsOf(other.items));

    // The same pieces as the day's planned outfit are worn at once.
    db->change([](model::LibraryData& d) { d.journal.erase(d.journal.begin() + 1); });
    probe->settle();
    ASSERT_EQ(m.index, 0);
    ASSERT_TRUE(probe->tap("choose"));
    EXPECT_FALSE(m.confirming);
    EXPECT_TRUE(db->data().journal.back().worn);
    EXPECT_TRUE(probe->shows("Portée"));
}

TEST_F(MorningSheetsTest, AFavouriteIsKeptOnceWhateverThePieceOrder) {
    start(wardrobe());
    Morning& m = screen();
    const Look look = *m.chosen();
    ASSERT_TRUE(probe->tap("Garder dans le carnet"));
    ASSERT_EQ(db->data().saved.size(), 1u);
    EXPECT_FALSE(db->data().saved.front().worn);
    EXPECT_TRUE(probe->exists("Dans le carnet"));
    EXPECT_TRUE(probe->node("Dans le carnet").disabledInTree);

    Look reversed = look;
    std::reverse(reversed.items.begin(), reversed.items.end());
    EXPECT_TRUE(m.isFavourite(reversed));
    // Called directly because the button is now disabled. The reversed look must be recognised as
    // already kept, so the count stays at 1.
    m.keepFavourite(reversed);
    EXPECT_EQ(db->data().saved.size(), 1u);
}

TEST_F(MorningSheetsTest, SharingIsOfferedForTomorrowAndForTodayOnceWorn) {
    struct Case {
        int days;
        bool worn;
        bool offered;
    };
    // Today's outfit can be shared once worn and tomorrow's while still planned; three days ahead
    // neither state is enough.
    for (const Case c : {Case{0, false, false}, Case{0, true, true}, Case{1, false, true}, Case{3, false, false},
                         Case{3, true, false}}) {
        SCOPED_TRACE(std::to_string(c.days) + (c.worn ? " worn" : " planned"));
        auto library = wardrobe();
        library.journal = {savedOn(c.days, {"t1", "b1", "s1"}, c.worn)};
        start(library);
        host->offset = c.days;
        refresh();
        // Makes sure the day's record is on screen, so that a missing button is due to the sharing
        // rule and not to a missing outfit.
        ASSERT_TRUE(screen().shownRecord());
        EXPECT_EQ(probe->exists("share-my-look"), c.offered);
        if (c.offered) {
            ASSERT_TRUE(probe->tap("share-my-look"));
            EXPECT_EQ(screen().shareFit, library.journal.front());
        }
    }
}

TEST_F(MorningSheetsTest, ProposalsWrapAroundAndSwipesNeedAMostlyHorizontalDrag) {
    start(wardrobe());
    Morning& m = screen();
    const int count = static_cast<int>(m.suggestions.size());
    ASSERT_GE(count, 3);
    m.index = count - 1;
    m.next(1);
    EXPECT_EQ(m.index, 0);
    m.next(-1);
    EXPECT_EQ(m.index, count - 1);
    // Only the range is checked afterwards: a stale index has to become valid, whichever proposal
    // that turns out to be.
    m.index = count + 5;  // out of range, as the fitting room may leave it
    m.next(1);
    EXPECT_GE(m.index, 0);
    EXPECT_LT(m.index, count);

    struct Drag {
        double w, h;
        int moved;
    };
    // For a width of 100, a height of 80 is refused and 70 accepted, so the limit on height over
    // width lies between 0.7 and 0.8. A drag to the left moves forward, one to the right moves
    // back, and a purely vertical one does nothing.
    for (const Drag d : {Drag{-100, 80, 0}, Drag{-100, 70, 1}, Drag{100, 70, -1}, Drag{0, 300, 0}}) {
        // Starting from 1 with at least three proposals leaves a neighbour on both sides, so no
        // case here depends on wrapping.
        m.index = 1;
        m.swipe(d.w, d.h);
        EXPECT_EQ(m.index, 1 + d.moved) << d.w << " " << d.h;
    }

    // With a single proposal there is nothing to move to: the button disappears and even a wide
    // swipe keeps the index.
    m.suggestions.resize(1);
    m.index = 0;
    refresh();
    EXPECT_FALSE(probe->exists("vary"));
    m.swipe(-200, 0);
    EXPECT_EQ(m.index, 0);
}

TEST_F(MorningSheetsTest, AnIncompleteLookOffersToCompleteTheWardrobe) {
    start(wardrobe());
    Morning& m = screen();
    Look partial;
    partial.items = {piece("t1", Category::top), piece("b1", Category::bottom)};
    partial.missing = {Category::shoes, Category::outerwear};
    // The proposal is swapped in directly. The redraw keeps it because the inputs of the last run
    // have not changed.
    m.suggestions = {partial};
    m.index = 0;
    refresh();
    EXPECT_FALSE(probe->exists("choose"));
    // The missing categories are read out in the order the look lists them.
    EXPECT_EQ(probe->node("complete-dressing").mods.accessibility.value, "Chaussures, Veste ou manteau");
    ASSERT_TRUE(probe->tap("complete-dressing"));
    EXPECT_EQ(host->dressingOpened, 1);
}

TEST_F(MorningSheetsTest, EditingTheShownLookKeepsItOnScreenAndDropsAReplacedPin) {
    start(wardrobe());
    Morning& m = screen();
    // Copied out of the look, since saving the edit replaces that proposal.
    const Garment bottom = *firstOf(*m.chosen(), Category::bottom);
    // Pinning the piece about to be replaced lets the test see its pin dropped on saving.
    host->pins = {bottom.id};
    refresh();
    const Look before = *m.chosen();
    const int shownAt = m.index;
    // Any bottom but the current one will do: b2 when b1 is shown, otherwise b1.
    const std::string other = bottom.id == "b1" ? "b2" : "b1";

    ASSERT_TRUE(probe->tap("edit-suggestion"));
    ASSERT_TRUE(m.editor);
    // No journal entry is attached, so saving changes the proposal on screen and leaves the
    // journal empty.
    EXPECT_FALSE(m.editor->entry);
    ASSERT_TRUE(probe->tap("outfit-focus-" + bottom.id));
    ASSERT_TRUE(probe->tap("outfit-pick-" + other));
    EXPECT_FALSE(probe->dismiss());  // unsaved changes: the sheet stays
    ASSERT_TRUE(probe->tap("outfit-save"));
    EXPECT_FALSE(m.editor);

    EXPECT_TRUE(host->pins.empty());
    EXPECT_EQ(m.index, shownAt);
    const Look& edited = m.suggestions[static_cast<std::size_t>(m.index)];
    EXPECT_EQ(firstOf(edited, Category::bottom)->id, other);
    EXPECT_EQ(edited.reasons, std::vector<std::string>{"Tenue personnalisée. Les autres pièces restent inchangées."});
    // The score is carried over from the look before the edit; it is not computed again for the
    // new pieces.
    EXPECT_EQ(edited.score, before.score);
    EXPECT_TRUE(db->data().journal.empty());
}

TEST_F(MorningSheetsTest, TheDraftWarnsAboutRainColdAndSeasonInThatOrder) {
    start(wardrobe());
    Morning& m = screen();
    Garment shirt = piece("t1", Category::top);
    // The fixture's day falls in summer, so this shirt triggers the season warning.
    shirt.excludedSeasons = std::vector<model::Season>{model::Season::summer};  // June
    Garment rainCoat = piece("o1", Category::outerwear);
    rainCoat.waterproof = true;
    rainCoat.warmth = 2;
    Garment warmCoat = piece("o2", Category::outerwear);
    warmCoat.warmth = 3;
    const std::string custom = "Tenue personnalisée. Les autres pièces restent inchangées.";
    const std::string rain = "Pluie possible, pense au parapluie.";
    const std::string cold = "Matin froid, pense à une couche chaude.";
    const std::string season = "Une pièce choisie est d’habitude exclue pour cette saison.";

    struct Case {
        Forecast weather;
        std::vector<Garment> items;
        std::vector<std::string> reasons;
    };
    // Limits from the rows: a first value of 5 or 5.9 brings the cold warning and 6 does not; a
    // third value of 45 brings the rain warning and 44 does not. In row three the waterproof coat
    // silences the rain at 80, but its warmth of 2 leaves the cold warning. In row four a warmth
    // of 3 silences the cold and the rain warning stays. Later checks go in front, hence season,
    // cold, rain, then the fixed sentence.
    const std::vector<Case> cases{
        {{5, 10, 45, 8, 61}, {shirt, piece("b1", Category::bottom)}, {season, cold, rain, custom}},
        {{6, 10, 44, 8, 61}, {piece("t2", Category::top)}, {custom}},
        {{5.9, 10, 80, 8, 61}, {piece("t2", Category::top), rainCoat}, {cold, custom}},
        {{5, 10, 80, 8, 61}, {piece("t2", Category::top), warmCoat}, {rain, custom}},
    };
    for (const auto& c : cases) {
        // New manual weather starts a new run, so each case applies its draft to a fresh proposal
        // and not to the one edited before.
        db->change([&](model::LibraryData& d) { d.manual[m.dayKey()] = c.weather; });
        probe->settle();
        ASSERT_FALSE(m.suggestions.empty());
        m.applyDraft(c.items);
        EXPECT_EQ(m.suggestions[static_cast<std::size_t>(m.index)].reasons, c.reasons) << c.weather.rain;
    }
    // A draft for an index outside the list has no proposal to change, so the list must stay as it
    // is.
    m.index = 99;
    const auto untouched = m.suggestions;
    m.applyDraft({shirt});
    EXPECT_EQ(m.suggestions, untouched);
}

TEST_F(MorningSheetsTest, ReplacingFromTheGarmentSheetOpensTheEditorOnceTheSheetHasGone) {
    auto library = wardrobe();
    library.journal = {savedToday({"t1", "b1", "s1"})};
    start(library);
    Morning& m = screen();
    // A small replacement for the garment sheet that shows the pin state and exposes both
    // callbacks as buttons, so the test can fire them without the real sheet.
    screen().sheets.detail = [this](const std::string& id, bool pinned, auto replace, auto action) {
        const Garment g = db->pieces({id}).front();
        return ui::VStack({ui::Text(pinned ? "Épinglée" : "Libre"),
                           ui::Button("Remplacer cette pièce", [replace, g] { replace(g); }),
                           ui::Button("Épingler", [action, g] { action(g); })});
    };
    ASSERT_TRUE(m.shownRecord());
    ASSERT_TRUE(probe->tap("Pantalon gris"));
    ASSERT_TRUE(probe->shows("Libre"));
    ASSERT_TRUE(probe->tap("Épingler"));
    EXPECT_EQ(host->pins, std::set<std::string>{"b1"});
    // The same action toggles: the first tap pinned the piece, this one releases it.
    ASSERT_TRUE(probe->tap("Épingler"));
    EXPECT_TRUE(host->pins.empty());

    ASSERT_TRUE(probe->tap("Remplacer cette pièce"));
    // Choosing to replace only notes the swap while the garment sheet is up. The editor appears
    // once that sheet has been dismissed, and the note is cleared then.
    EXPECT_TRUE(m.pendingSwap);
    EXPECT_FALSE(m.editor);
    ASSERT_TRUE(probe->dismiss());
    ASSERT_TRUE(m.editor);
    EXPECT_FALSE(m.pendingSwap);
    // The editor opens with the piece already selected, so the test can pick its replacement
    // without focusing it first.
    EXPECT_EQ(m.editor->focus, "b1");
    ASSERT_TRUE(m.editor->entry);  // the day's saved outfit is corrected
    EXPECT_EQ(m.editor->entry->id, "saved-1");
    EXPECT_TRUE(probe->shows("REMPLACER"));

    // Correcting the saved outfit appends a record for the day and empties the pins.
    host->pins = {"t1"};
    ASSERT_TRUE(probe->tap("outfit-pick-b2"));
    ASSERT_TRUE(probe->tap("outfit-save"));
    ASSERT_EQ(db->data().journal.size(), 2u);
    // The new piece takes the old one's position; the other two keep theirs.
    EXPECT_EQ(db->data().journal.back().pieces, (std::vector<std::string>{"t1", "b2", "s1"}));
    EXPECT_TRUE(host->pins.empty());
}

TEST_F(MorningSheetsTest, AWishStoresTextAndStyleAndAsksForAFreshProposal) {
    start(wardrobe());
    Morning& m = screen();
    const int generation = m.generation;
    ASSERT_TRUE(probe->tap("open-mood"));
    ASSERT_TRUE(probe->type("mood-text", "sport"));
    ASSERT_TRUE(probe->tap("mood-go"));
    EXPECT_FALSE(m.showMood);
    // The counter is part of the run's inputs, so raising it forces a new proposal even when
    // nothing else has changed.
    EXPECT_EQ(m.generation, generation + 1);
    ASSERT_TRUE(db->data().moods);
    EXPECT_EQ(db->data().moods->at(m.dayKey()), "sport");
    // "sport" also names a style, so the day's style is stored next to the text. A wish naming
    // only a colour would store the text alone.
    EXPECT_EQ(db->data().occasions.at(m.dayKey()), Occasion::sport);
    EXPECT_TRUE(m.busy);  // the fresh proposal takes its time
    // Long enough to pass the loader's minimum stay, which applies to requested proposals.
    probe->advance(1.35);
    EXPECT_FALSE(m.busy);
    EXPECT_FALSE(m.suggestions.empty());
    EXPECT_EQ(probe->node("open-mood").mods.accessibility.value, "sport");
}

TEST_F(MorningSheetsTest, TheExplanationFollowsTheShownLookAndTheWeatherSource) {
    start(wardrobe());
    Morning& m = screen();
    ASSERT_TRUE(probe->tap("look-explanation"));
    EXPECT_TRUE(m.expanded);
    EXPECT_TRUE(probe->shows(m.explain(*m.chosen(), mild()).headline));
    // The source line belongs to fetched forecasts. Once manual weather is entered for the day,
    // below, it must no longer be shown.
    EXPECT_TRUE(probe->exists("Prévisions et ressenti · Open-Meteo"));
    ASSERT_TRUE(probe->tap("close-explanation"));
    EXPECT_FALSE(m.expanded);

    // Opened by hand this time, to show that moving to another proposal closes the explanation,
    // which would otherwise describe the wrong look.
    m.expanded = true;
    m.next(1);  // another look closes it
    refresh();
    EXPECT_FALSE(m.expanded);

    db->change([&](model::LibraryData& d) { d.manual[m.dayKey()] = mild(); });
    probe->settle();
    ASSERT_TRUE(probe->tap("look-explanation"));
    EXPECT_FALSE(probe->exists("Prévisions et ressenti · Open-Meteo"));
}

TEST_F(MorningSheetsTest, TheCompanionMayOnlyChooseAProposalOnScreen) {
    start(wardrobe());
    Morning& m = screen();
    std::function<void(int)> select;
    // Keeps the selection callback so the test can choose later, as the companion would, and
    // checks that the context handed over is the screen's own.
    screen().sheets.companion = [&](const std::vector<Look>&, Occasion, const Forecast&,
                                    const std::map<std::string, std::string>& context, std::function<void(int)> s) {
        EXPECT_EQ(context, m.context(mild()));
        select = std::move(s);
        return ui::Text("Styliste");
    };
    // Leaves the valid indexes 0 to 2. The callback ignores 4, so the index stays at 0, and then
    // accepts 2.
    m.suggestions.resize(3);
    ASSERT_TRUE(probe->tap("open-advisor"));
    ASSERT_TRUE(select);
    select(4);
    EXPECT_EQ(m.index, 0);
    select(2);
    EXPECT_EQ(m.index, 2);
}

}  // namespace
}  // namespace brindlery::today::testing
