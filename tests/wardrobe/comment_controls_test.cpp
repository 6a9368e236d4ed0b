/*
 * Checks how a typed comment steers a garment's settings while hand-made changes keep priority.
 * FeedbackDraft is tested alone first: it starts from the stored garment, and each update takes
 * the whole comment plus the current garment and returns the next one, so tests pass the result
 * back in. The season and preview helpers follow, then the complete FeedbackFields block inside
 * Host, driven through a probe.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ui/probe.hpp"
#include "wardrobe/comment_controls.hpp"
#include "wardrobe/feedback.hpp"

namespace brindlery::wardrobe {
namespace {

using model::Category;
using model::Garment;
using model::Season;
using Seasons = std::optional<std::vector<Season>>;

// Warmth 2 and formality 1 show as "Mi-saison" and "Décontracté", the starting labels in the
// previews below. No seasons are set.
Garment knit(std::optional<std::string> comment = std::nullopt) {
    Garment g;
    g.id = "k";
    g.name = "Pull";
    g.category = Category::knit;
    g.warmth = 2;
    g.formality = 1;
    g.feedback = comment;
    return g;
}

// The editor that embeds the block and owns the garment being edited.
class Host : public ui::View {
public:
    explicit Host(Garment g) : piece(std::move(g)), fields(ui::Binding<Garment>::to(piece)) {}
    ui::Node body(ui::Context&) override { return ui::Embed(fields); }
    // Declared before fields because fields is built with a binding to it; edits made in the block
    // show up here.
    Garment piece;
    FeedbackFields fields;
};

TEST(FeedbackDraft, RetypingTheStoredCommentKeepsTheStoredSettings) {
    Garment stored = Feedback::applying("très chaud", knit());
    FeedbackDraft draft(stored);
    // Reading the stored text again gives the settings already stored, so nothing changes and
    // nothing is taken for a change by hand.
    EXPECT_EQ(draft.update("très chaud", stored), stored);
    EXPECT_TRUE(draft.manual.empty());
}

TEST(FeedbackDraft, SettingsThatDifferFromTheStoredCommentCountAsHandMade) {
    Garment stored = Feedback::applying("très chaud", knit());
    stored.warmth = 1;  // set by hand after the comment
    FeedbackDraft draft(stored);
    // The stored comment implies warmth 4 but the garment says 1, so warmth counts as manual and
    // stays. Formality still matched, so "habillé" may raise it to 3.
    Garment r = draft.update("très chaud, habillé", stored);
    EXPECT_EQ(r.warmth, 1);
    EXPECT_EQ(r.formality, 3);
    EXPECT_EQ(draft.manual, std::set<SteeredField>{SteeredField::warmth});
}

TEST(FeedbackDraft, HandChangesWinAndDeletingTheCommentRestoresTheRest) {
    const Garment original = knit();
    FeedbackDraft draft(original);
    Garment g = draft.update("chaud", original);
    EXPECT_EQ(g.warmth, 3);
    g.warmth = 0;  // the user picks the warmth by hand
    // The previous update returned warmth 3 and the garment now says 0; that difference is how the
    // draft learns the user changed it, so "chaud" no longer applies.
    g = draft.update("chaud, sport, en hiver", g);
    EXPECT_EQ(g.warmth, 0);
    EXPECT_EQ(g.formality, 0);
    EXPECT_EQ(g.preferredSeasons, Seasons({Season::winter}));

    toggleSeason(g, Season::summer, false);  // a chip: the seasons are the user's now
    // "uniquement" would normally exclude the three other seasons, but the chip made both season
    // lists the user's, so the comment leaves them alone.
    g = draft.update("chaud, sport, en hiver, uniquement", g);
    EXPECT_EQ(g.preferredSeasons, Seasons({Season::summer, Season::winter}));

    // An empty comment is stored as no comment. Formality, steered to 0 by "sport", returns to its
    // original 1; warmth and seasons were set by hand and stay.
    g = draft.update("", g);
    EXPECT_EQ(g.feedback, std::nullopt);
    EXPECT_EQ(g.formality, original.formality);
    EXPECT_EQ(g.warmth, 0);
    EXPECT_EQ(g.preferredSeasons, Seasons({Season::summer, Season::winter}));
}

TEST(CommentControls, ChipsMoveSeasonsBetweenRows) {
    Garment g = knit();
    g.preferredSeasons = std::vector<Season>{Season::summer, Season::winter};
    // true targets the exclusion row. Summer leaves the preferred list as it enters the excluded
    // one, so it is never in both; a second tap removes it, and a list left empty becomes nullopt.
    toggleSeason(g, Season::summer, true);
    EXPECT_EQ(g.preferredSeasons, Seasons({Season::winter}));
    EXPECT_EQ(g.excludedSeasons, Seasons({Season::summer}));
    EXPECT_EQ(exclusionTitle(g), "Saisons exclues · été");
    toggleSeason(g, Season::summer, true);
    EXPECT_EQ(g.excludedSeasons, std::nullopt);
    EXPECT_EQ(exclusionTitle(g), "Exclure certaines saisons");
    toggleSeason(g, Season::winter, false);
    EXPECT_EQ(g.preferredSeasons, std::nullopt);
}

TEST(CommentControls, PreviewLabels) {
    Garment before = knit();
    Garment now = Feedback::applying("pull très chaud", before);
    // A setting that changed shows both labels around an arrow; one that did not shows its label
    // once.
    EXPECT_EQ(settingsPreview(before, now), "Mi-saison → Très chaud · Décontracté · Non imperméable");
    now.category = Category::outerwear;
    // 9 is off the warmth scale and shows as "À préciser" instead of the nearest label.
    now.warmth = 9;
    EXPECT_EQ(settingsPreview(before, now), "Maille → Veste ou manteau · Mi-saison → À préciser · Décontracté · Non imperméable");
}

TEST(CommentControls, TypingSteersTheCallersGarmentAndShowsThePreview) {
    Host host(knit());
    ui::Probe probe(host);
    EXPECT_FALSE(probe.exists("Aperçu des réglages. Mi-saison · Décontracté · Non imperméable"));

    ASSERT_TRUE(probe.type("piece.feedback", "Très chaud, uniquement en hiver"));
    EXPECT_EQ(host.piece.warmth, 4);
    EXPECT_EQ(host.piece.excludedSeasons, Seasons({Season::spring, Season::summer, Season::autumn}));
    EXPECT_TRUE(probe.exists("Aperçu des réglages. Mi-saison → Très chaud · Décontracté · Non imperméable"));
    EXPECT_FALSE(probe.exists("piece.prefer.winter"));  // the seasons start folded away
    ASSERT_TRUE(probe.tap("Saisons"));
    EXPECT_TRUE(probe.shows("Saisons exclues · printemps, été, automne"));

    const ui::Node& winter = probe.node("piece.prefer.winter");
    EXPECT_TRUE(winter.mods.accessibility.has(ui::Trait::selected));
    EXPECT_EQ(winter.mods.accessibility.label, "Préférer Hiver");

    // Excluding winter removes it from the preferred list and leaves all four seasons excluded. It
    // is also a change by hand, which takes the seasons away from the comment.
    ASSERT_TRUE(probe.tap("piece.exclude.winter"));
    EXPECT_EQ(host.piece.preferredSeasons, std::nullopt);
    EXPECT_EQ(host.piece.excludedSeasons, Seasons({Season::spring, Season::summer, Season::autumn, Season::winter}));
    // The comment no longer steers the seasons; it still steers the warmth.
    ASSERT_TRUE(probe.type("piece.feedback", "léger, uniquement en été"));
    EXPECT_EQ(host.piece.warmth, 1);
    // Had the comment still steered the seasons, summer would have left this list and become the
    // preferred one.
    EXPECT_EQ(host.piece.excludedSeasons, Seasons({Season::spring, Season::summer, Season::autumn, Season::winter}));
}

}  // namespace
}  // namespace brindlery::wardrobe
