/*
 * Drives a ValidationPanel the way a user would, through a ui::Probe. The Panel fixture builds the
 * panel inside a SheetHost with three garments to confirm, and its submit callback appends every
 * list the panel hands back to submits. Tests tap, type or pick by identifier or visible label,
 * then compare submits, ready(), focus() and the host's shown flag. The runtime is in manual mode,
 * so delays elapse when a test calls advance.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "sheet_host.hpp"
#include "today/validation_panel.hpp"
#include "ui/probe.hpp"

namespace brindlery::today {
namespace {

using model::Category;
using model::Garment;
using model::Season;
using sheet_testing::garment;
using sheet_testing::SheetHost;

// Builds a fresh value on each call, so a test can call it again to get an untouched reference to
// compare results with.
model::Validation threeQuestions() {
    model::Validation v;
    v.id = "v1";
    v.questions = {garment("t", Category::top, "Chemise"), garment("b", Category::bottom, "Chino"),
                   garment("s", Category::shoes, "Derbies")};
    // Copied after questions is filled, so the look holds the same three pieces; the other way
    // round it would be empty.
    v.look.items = v.questions;
    return v;
}

struct Panel {
    // The host's factory captures this and writes to submits, so the fixture must stay where it
    // was built. The probe comes last because it needs the finished host, and it shares one
    // runtime with the environment, which keeps the panel and the test on the same clock.
    Panel() : rt(platform::runtime::RuntimeOptions::manualMode()), host([this] {
                  return std::make_unique<ValidationPanel>(threeQuestions(), [this](const std::vector<Garment>& g) {
                      submits.push_back(g);
                  });
              }) {
        ui::Environment env;
        env.set(rt);
        probe = std::make_unique<ui::Probe>(host, rt, env);
    }

    std::vector<std::string> idsOf(const std::vector<Garment>& list) const {
        std::vector<std::string> ids;
        for (const auto& g : list) ids.push_back(g.id);
        return ids;
    }
    // Dereferences host.view, so the host must have made its view first.
    ValidationPanel& panel() { return *host.view; }

    // Declaration order matters: rt and submits exist before the host that uses them, and
    // destruction runs backwards, so the probe goes before the host and runtime it was given.
    platform::runtime::Runtime rt;
    std::vector<std::vector<Garment>> submits;
    SheetHost<ValidationPanel> host;
    std::unique_ptr<ui::Probe> probe;
};

// Validating without details is one submit holding an empty list. Closing the sheet differs: it
// makes no submit at all.
TEST(ValidationPanel, UntouchedItValidatesWithoutDetailsAndStaysForTheCaller) {
    Panel p;
    EXPECT_TRUE(p.probe->shows("Valider sans préciser"));
    // With nothing confirmed the counter is absent rather than reading "0 sur 3".
    EXPECT_FALSE(p.probe->exists("review-count"));
    EXPECT_TRUE(p.probe->tap("accept-review"));
    ASSERT_EQ(p.submits.size(), 1u);
    EXPECT_TRUE(p.submits[0].empty());
    EXPECT_TRUE(p.host.shown);  // the caller records, then closes
}

TEST(ValidationPanel, EverythingRightHandsBackEveryPieceAndRefusesASwipe) {
    Panel p;
    p.probe->toggle("review-everything", true);
    EXPECT_TRUE(p.probe->shows("Valider la tenue"));
    EXPECT_EQ(p.probe->node("review-count").text, "3 sur 3 confirmées");
    // Three pieces wait to be handed back, so a swipe would lose them; the sheet refuses it and
    // stays shown.
    EXPECT_FALSE(p.probe->dismiss());
    EXPECT_TRUE(p.host.shown);
    p.probe->tap("accept-review");
    ASSERT_EQ(p.submits.size(), 1u);
    EXPECT_EQ(p.idsOf(p.submits[0]), (std::vector<std::string>{"t", "b", "s"}));
    EXPECT_EQ(p.submits[0], threeQuestions().questions);  // unchanged copies
}

TEST(ValidationPanel, AChangeSetBackLeavesTheListAgain) {
    Panel p;
    p.probe->tap("review-bottom");
    EXPECT_EQ(p.panel().focus(), "b");
    p.probe->pick("Chaleur", "Chaud");
    // "Chaud" differs from the warmth the piece came with, which is enough to list it without
    // pressing the confirm button.
    EXPECT_EQ(p.idsOf(p.panel().ready()), std::vector<std::string>{"b"});
    EXPECT_EQ(p.probe->node("review-count").text, "1 sur 3 confirmées");
    EXPECT_FALSE(p.probe->dismiss());

    // Picking the starting warmth again makes the piece equal to its original, so the list
    // empties, the counter goes and the swipe works again.
    p.probe->pick("Chaleur", "Mi-saison");
    EXPECT_TRUE(p.panel().ready().empty());
    EXPECT_FALSE(p.probe->exists("review-count"));
    EXPECT_TRUE(p.probe->dismiss());
    EXPECT_FALSE(p.host.shown);
    EXPECT_TRUE(p.submits.empty());  // closing hands nothing back
}

TEST(ValidationPanel, ConfirmingTrimsTheBrandWhileAnUnconfirmedEditKeepsItsSpaces) {
    Panel p;
    p.probe->tap("review-top");
    p.probe->type("review-brand", "  Arpin \n");
    p.probe->tap("Ces détails sont justes");
    EXPECT_FALSE(p.panel().focus());  // the card closed

    p.probe->tap("review-shoes");
    p.probe->type("review-brand", " Paraboot ");
    // Submits while the shoes card is still open and unconfirmed: the edit goes along as typed.
    // The untouched "b" is left out, hence the ids t and s.
    p.probe->tap("accept-review");
    ASSERT_EQ(p.submits.size(), 1u);
    ASSERT_EQ(p.idsOf(p.submits[0]), (std::vector<std::string>{"t", "s"}));
    EXPECT_EQ(p.submits[0][0].brand, "Arpin");
    EXPECT_EQ(p.submits[0][1].brand, " Paraboot ");
}

// A piece can be ready without differing from its original: confirming it counts on its own, and
// the copy handed back still equals the question.
TEST(ValidationPanel, ConfirmingAnUntouchedPieceHandsItBack) {
    Panel p;
    p.probe->tap("review-shoes");
    p.probe->tap("Ces détails sont justes");
    EXPECT_EQ(p.idsOf(p.panel().ready()), std::vector<std::string>{"s"});
    EXPECT_EQ(p.panel().ready()[0], threeQuestions().questions[2]);
}

TEST(ValidationPanel, OneCardOpenAtATimeAndItScrollsUpAQuarterSecondLater) {
    Panel p;
    p.probe->tap("review-top");
    p.probe->tap("review-shoes");
    EXPECT_EQ(p.panel().focus(), "s");
    // Both taps happen at virtual time 0. At 0.2 s nothing has scrolled; at 0.2 + 0.05 = 0.25 s
    // the panel scrolls to "s", the card open by then.
    EXPECT_FALSE(p.panel().scrolledTo());
    p.probe->advance(0.2);
    EXPECT_FALSE(p.panel().scrolledTo());
    p.probe->advance(0.05);
    EXPECT_EQ(p.panel().scrolledTo(), "s");

    p.probe->tap("review-shoes");  // a second tap closes it
    EXPECT_FALSE(p.panel().focus());
}

TEST(ValidationPanel, TheCommentBlockEditsThePanelsCopy) {
    Panel p;
    p.probe->tap("review-top");
    p.probe->type("piece.feedback", "très chaud");
    // The typed comment lands on the panel's own piece, and that change alone makes the piece
    // ready.
    EXPECT_EQ(p.panel().pieces()[0].feedback, "très chaud");
    EXPECT_EQ(p.idsOf(p.panel().ready()), std::vector<std::string>{"t"});
}

TEST(ValidationPanel, SummaryClampsStyleAndWarmthAndListsPreferredSeasons) {
    struct Case {
        std::int64_t formality, warmth;
        std::optional<std::vector<Season>> seasons;
        std::string text;
    };
    // Values beyond the scale take the nearest end label: 7 reads "Habillé", -3 reads "Très
    // léger". Absent seasons and an empty season list both leave the season part out.
    const std::vector<Case> cases{
        {1, 2, std::vector<Season>{Season::spring, Season::autumn}, "Décontracté · Mi-saison · Printemps · Automne"},
        {7, 9, std::nullopt, "Habillé · Très chaud"},
        {-1, -3, std::vector<Season>{}, "Sport · Très léger"},
    };
    for (const auto& c : cases) {
        Garment g = garment("g", Category::top);
        g.formality = c.formality;
        g.warmth = c.warmth;
        g.preferredSeasons = c.seasons;
        EXPECT_EQ(ValidationPanel::summary(g), c.text);
    }
}

}  // namespace
}  // namespace brindlery::today
