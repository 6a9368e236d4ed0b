/*
 * Checks the sheet where the user types a wish for the day, and the function that stores that
 * wish. The editor tests host a real `MoodEditor`, type and tap through a probe, then look at the
 * field's text, the list of submitted texts and whether the sheet is still shown. The last test
 * needs no screen: it runs `storeWish` on library data through a table of cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/style_wish.hpp"
#include "model/day_keys.hpp"
#include "platform/text/text.hpp"
#include "sheet_host.hpp"
#include "today/mood_editor.hpp"
#include "ui/probe.hpp"

namespace brindlery::today {
namespace {

using model::Occasion;
using sheet_testing::SheetHost;

const model::Date day = model::Date::fromUnix(1767225600);  // 2026-01-01 00:00 UTC

struct Editor {
    // The submit callback captures `this`, so an `Editor` must stay where it was built.
    // `submitted` is declared before `host` so that it exists before the view and outlives it.
    explicit Editor(std::string initial)
        : host([this, initial] {
              return std::make_unique<MoodEditor>(day, initial, [this](const std::string& t) { submitted.push_back(t); });
          }),
          probe(host) {}

    std::vector<std::string> submitted;
    SheetHost<MoodEditor> host;
    ui::Probe probe;
};

TEST(MoodEditor, OpensEmptyWithNothingToSubmitOrClear) {
    Editor e("");
    EXPECT_EQ(e.host.view->text(), "");
    EXPECT_FALSE(e.probe.exists("mood-read"));
    EXPECT_FALSE(e.probe.exists("Effacer"));
    EXPECT_TRUE(e.probe.shows("Revenir au style du jour"));
    // The button is labelled for going back to the day's style, but with nothing stored and
    // nothing typed there is no change to submit, so the tap is refused.
    EXPECT_FALSE(e.probe.tap("mood-go"));
    EXPECT_TRUE(e.submitted.empty());
    EXPECT_TRUE(e.host.shown);
}

TEST(MoodEditor, SpacesOnlyClearAStoredWishButNeverSubmitAnEmptyDay) {
    for (const std::string& initial : {std::string{}, std::string{"bleu"}}) {
        Editor e(initial);
        e.probe.type("mood-text", "   ");
        // Spaces count as text for the clear button but not for the parser, which is why no
        // reading is shown.
        EXPECT_TRUE(e.probe.exists("Effacer"));
        EXPECT_FALSE(e.probe.exists("mood-read"));
        EXPECT_TRUE(e.probe.shows("Revenir au style du jour"));
        // With "bleu" stored, the blank text is a real change: it is submitted as "" and closes
        // the sheet. With nothing stored the tap is refused.
        EXPECT_EQ(e.probe.tap("mood-go"), !initial.empty()) << initial;
        if (!initial.empty()) {
            EXPECT_EQ(e.submitted, std::vector<std::string>{""});
            EXPECT_FALSE(e.host.shown);
        }
    }
}

TEST(MoodEditor, ShowsWhatTheParserRecognisedAndSubmitsTheTrimmedText) {
    Editor e("");
    const std::string typed = "  Chic, en bleu, sans baskets \n";
    // The expected reading comes from the parser itself, so the test does not depend on the
    // summary's wording. The trimmed text is checked against a literal further down.
    const engine::StyleWish wish(typed);
    ASSERT_FALSE(wish.summary().empty());
    e.probe.type("mood-text", typed);
    EXPECT_EQ(e.probe.node("mood-read").text, wish.summary());
    EXPECT_TRUE(e.probe.shows("Composer ma tenue"));
    EXPECT_TRUE(e.probe.tap("mood-go"));
    EXPECT_EQ(e.submitted, std::vector<std::string>{wish.raw});
    EXPECT_EQ(wish.raw, "Chic, en bleu, sans baskets");
    EXPECT_FALSE(e.host.shown);
}

TEST(MoodEditor, AnUnrecognisedTextAsksForMoreAndCannotBeSubmitted) {
    Editor e("bleu");
    e.probe.type("mood-text", "zzz qqq");
    // Guards the sample: if the parser ever found a style in it, the rest of the test would prove
    // nothing.
    ASSERT_FALSE(engine::StyleWish("zzz qqq").occasion);
    EXPECT_EQ(e.probe.node("mood-read").text, "Précise un style, une couleur ou une pièce à éviter.");
    // The refusal holds although a wish is already stored; unreadable text must not overwrite it.
    EXPECT_FALSE(e.probe.tap("mood-go"));
    EXPECT_TRUE(e.submitted.empty());
}

TEST(MoodEditor, KeepsTheFirst220CharactersWithoutSplittingAnAccent) {
    Editor e("");
    std::string pasted;
    for (int i = 0; i < 300; ++i) pasted += "e\u0301";  // é written as two scalars
    e.probe.type("mood-text", pasted);
    const std::string& kept = e.host.view->text();
    EXPECT_EQ(platform::text::graphemeCount(kept), 220u);
    // In UTF-8 each character here takes 1 byte for the letter and 2 for the accent, so 220
    // characters are 660 bytes. Counting scalars instead would keep 110.
    EXPECT_EQ(kept.size(), 220u * 3);
}

TEST(MoodEditor, ExamplesFillTheFieldAndStoreNothing) {
    Editor e("");
    e.probe.type("mood-text", "bleu");
    EXPECT_TRUE(e.host.view->focused());
    // An example replaces what was typed instead of adding to it, and takes the focus off the
    // field.
    e.probe.tap("Décontracté et confortable");
    EXPECT_EQ(e.host.view->text(), "Décontracté et confortable");
    EXPECT_FALSE(e.host.view->focused());
    EXPECT_TRUE(e.submitted.empty());
    EXPECT_TRUE(e.host.shown);
}

TEST(MoodEditor, ClearThenBackToTheDayStyleSubmitsTheEmptyText) {
    Editor e("sport");
    e.probe.tap("Effacer");
    EXPECT_EQ(e.host.view->text(), "");
    EXPECT_FALSE(e.probe.exists("Effacer"));
    EXPECT_TRUE(e.host.shown);  // clearing neither submits nor closes
    // The stored wish was "sport", so the emptied field differs from it and may be submitted.
    EXPECT_TRUE(e.probe.tap("mood-go"));
    EXPECT_EQ(e.submitted, std::vector<std::string>{""});
}

TEST(MoodEditor, CancelClosesWithoutSubmitting) {
    Editor e("bleu");
    e.probe.type("mood-text", "sport");
    e.probe.tap("Annuler");
    EXPECT_FALSE(e.host.shown);
    EXPECT_TRUE(e.submitted.empty());
}

TEST(StoreWish, SetsKeepsOrRemovesTheDayStyle) {
    const std::string k = "2026-01-01";
    const engine::StyleWish sporty("sport");
    const engine::StyleWish colour("bleu");
    // The table below rests on these two facts: "sport" names a style, "bleu" only a colour.
    ASSERT_EQ(sporty.occasion, Occasion::sport);
    ASSERT_FALSE(colour.occasion);

    struct Case {
        const char* what;
        std::optional<Occasion> before;  // the day's explicit style
        engine::StyleWish previous;
        std::string text;
        std::optional<Occasion> after;
    };
    // A style equal to the one the previous wish named counts as set by that wish, so it goes when
    // the new wish names none. Previous "sport" with style sport ends with no style; previous
    // "sport" with style smart keeps smart, because that came from the menu. An empty text drops
    // the style either way.
    const std::vector<Case> cases{
        {"a wish naming a style replaces the menu's", Occasion::office, {}, "sport", Occasion::sport},
        {"a wish naming none drops the style the last wish set", Occasion::sport, sporty, "bleu", std::nullopt},
        {"a style picked in the menu survives a wish naming none", Occasion::smart, sporty, "bleu", Occasion::smart},
        {"no style stays no style", std::nullopt, colour, "bleu", std::nullopt},
        {"an emptied wish drops even a picked style", Occasion::smart, colour, "", std::nullopt},
    };
    for (const auto& c : cases) {
        model::LibraryData data;
        data.occasions["2026-01-02"] = Occasion::casual;  // another day is never touched
        // A day without an explicit style has no entry at all, which the lookup after the call
        // turns back into `nullopt`.
        if (c.before) data.occasions[k] = *c.before;
        storeWish(data, k, c.text, c.previous);
        const auto it = data.occasions.find(k);
        EXPECT_EQ(it == data.occasions.end() ? std::nullopt : std::optional(it->second), c.after) << c.what;
        EXPECT_EQ(data.occasions.at("2026-01-02"), Occasion::casual) << c.what;
        // The map of wishes must exist even after an emptied wish; only the day's entry is absent
        // then.
        ASSERT_TRUE(data.moods) << c.what;
        EXPECT_EQ(data.moods->count(k), c.text.empty() ? 0u : 1u) << c.what;
    }
}

}  // namespace
}  // namespace brindlery::today
