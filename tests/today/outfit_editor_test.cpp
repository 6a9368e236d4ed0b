/*
 * Drives an outfit-editing sheet through simulated taps, typing and picks, then checks the draft,
 * the visible nodes and what gets saved. Apart from the subtitle test, each test builds an Editor,
 * whose host presents an OutfitEditor and whose probe acts on the rendered tree by node id or
 * French label. Saves arrive through a callback that appends to a vector, so saving can be told
 * apart from closing. The garments at the top are shared constants; a test that needs another
 * state builds its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sheet_host.hpp"
#include "today/outfit_editor.hpp"
#include "ui/probe.hpp"

namespace brindlery::today {
namespace {

using model::Category;
using model::Garment;
using model::Occasion;
using sheet_testing::garment;
using sheet_testing::SheetHost;

Garment described(Garment g, std::string brand, std::string color) {
    g.brand = std::move(brand);
    g.color = std::move(color);
    return g;
}

// Brands and colours matter to the search and subtitle tests: only t3 has both "Arpin" and "ciel",
// and polo has an empty brand so that its colour stands alone.
const Garment shirt = described(garment("t1", Category::top, "Chemise oxford"), "Arpin", "blanc");
const Garment polo = described(garment("t2", Category::top, "Polo piqué"), "", "marine");
const Garment tee = described(garment("t3", Category::top, "Chemise lin"), "Arpin", "bleu ciel");
const Garment chino = described(garment("b1", Category::bottom, "Chino"), "", "beige");
const Garment jeans = described(garment("b2", Category::bottom, "Jean brut"), "", "indigo");
const Garment derbies = described(garment("s1", Category::shoes, "Derbies"), "", "noir");
const Garment coat = described(garment("o1", Category::outerwear, "Caban"), "", "marine");

std::vector<Garment> wardrobe() { return {shirt, polo, tee, chino, jeans, derbies, coat}; }

struct Saved {
    std::vector<Garment> items;
    Occasion style;
};

// The factory and the save callback capture this, so an Editor must stay where it was built: a
// copy or move would leave them pointing at the old object. The constructor arguments are captured
// by value because the factory may run after the constructor has returned.
struct Editor {
    Editor(std::vector<Garment> items, std::vector<Garment> closet = wardrobe(), bool history = false,
           std::optional<std::string> focus = std::nullopt)
        : host([=, this] {
              return std::make_unique<OutfitEditor>(items, closet, history, Occasion::office, focus,
                                                    [this](const std::vector<Garment>& g, Occasion o) {
                                                        saves.push_back({g, o});
                                                    });
          }),
          probe(host) {}

    // Valid only while the sheet is up: the host sets view to null when the sheet closes, so ids()
    // and checks on the draft must come before that.
    OutfitEditor& editor() { return *host.view; }
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& g : editor().draft().items) out.push_back(g.id);
        return out;
    }
    bool saveEnabled() { return !probe.node("outfit-save").disabledInTree; }
    // The title must belong to an empty-state node, since the result of the cast is dereferenced
    // straight away.
    std::string emptyState(const std::string& title) {
        return probe.node(title).as<ui::ContentUnavailableSpec>()->description;
    }

    // Declared in order of dependence: the callback writes to saves, and probe is built on host.
    // Destruction runs the other way, so saves outlives the view that may call back into it.
    std::vector<Saved> saves;
    SheetHost<OutfitEditor> host;
    ui::Probe probe;
};

using Ids = std::vector<std::string>;

TEST(OutfitEditor, FocusOpensTheReplacementOnlyForAPieceOfTheOutfit) {
    Editor focused({shirt, chino, derbies}, wardrobe(), false, "b1");
    EXPECT_EQ(focused.editor().target(), OutfitEditor::Target::replace("b1"));
    EXPECT_TRUE(focused.probe.shows("REMPLACER"));
    EXPECT_TRUE(focused.probe.exists("outfit-pick-b2"));

    // This id is in neither the outfit nor the wardrobe, so the editor falls back to the list of
    // pieces instead of opening a replacement.
    Editor stranger({shirt, chino, derbies}, wardrobe(), false, "nowhere");
    EXPECT_FALSE(stranger.editor().target());
    EXPECT_TRUE(stranger.probe.shows("Les pièces"));
}

TEST(OutfitEditor, DuplicatesDroppedAloneAreNoChange) {
    Editor e({shirt, chino, shirt, derbies});
    // The second t1 goes and the first keeps its place. The comparison for changes has to start
    // from the list without duplicates, otherwise four pieces against three would count as an
    // edit.
    EXPECT_EQ(e.ids(), (Ids{"t1", "b1", "s1"}));
    EXPECT_FALSE(e.editor().changed());
    EXPECT_FALSE(e.saveEnabled());
    EXPECT_TRUE(e.probe.dismiss());
}

TEST(OutfitEditor, ReplacingAndComingBackIsNoChangeAndSwipingIsRefusedInBetween) {
    Editor e({shirt, chino, derbies});
    e.probe.tap("outfit-focus-b1");
    e.probe.tap("outfit-pick-b2");
    // The new piece takes the slot of the old one, here the middle, instead of going to the end.
    EXPECT_EQ(e.ids(), (Ids{"t1", "b2", "s1"}));
    EXPECT_FALSE(e.editor().target());  // back to the composition
    EXPECT_TRUE(e.saveEnabled());
    EXPECT_FALSE(e.probe.dismiss());
    EXPECT_TRUE(e.host.shown);

    // The slot is now addressed by the id of its new occupant, b2. Putting b1 back restores the
    // starting list, so changed() reflects the difference from the start and not whether anything
    // was ever tapped.
    e.probe.tap("outfit-focus-b2");
    e.probe.tap("outfit-pick-b1");
    EXPECT_FALSE(e.editor().changed());
    EXPECT_FALSE(e.saveEnabled());
    EXPECT_TRUE(e.probe.dismiss());
}

TEST(OutfitEditor, SavesOnceWithPiecesAndStyleThenCloses) {
    Editor e({shirt, chino, derbies});
    e.probe.tap("outfit-focus-t1");
    // An unchanged draft cannot be saved, so a swap comes first.
    e.probe.tap("outfit-pick-t2");
    // Two taps within one frame, before the sheet has gone.
    const auto action = e.probe.node("outfit-save").as<ui::ButtonSpec>()->action;
    // The action was copied out of the node, so the second call repeats the very same closure even
    // if the first has already asked the sheet to close.
    action();
    action();
    // Lets the closing finish before host.shown is read.
    e.probe.settle();
    ASSERT_EQ(e.saves.size(), 1u);
    EXPECT_EQ(e.saves[0].items, (std::vector<Garment>{polo, chino, derbies}));
    EXPECT_EQ(e.saves[0].style, Occasion::office);
    EXPECT_FALSE(e.host.shown);
}

TEST(OutfitEditor, CancelHandsNothingBack) {
    Editor e({shirt, chino, derbies});
    e.probe.tap("outfit-focus-t1");
    e.probe.tap("outfit-pick-t2");
    // Cancel closes even a changed draft, whereas a swipe would be refused at this point.
    e.probe.tap("outfit-cancel");
    EXPECT_FALSE(e.host.shown);
    EXPECT_TRUE(e.saves.empty());
}

TEST(OutfitEditor, RemoveThenUndoOnce) {
    Editor e({shirt, coat, chino, derbies});
    e.probe.tap("outfit-focus-o1");
    e.probe.tap("outfit-remove");
    EXPECT_EQ(e.ids(), (Ids{"t1", "b1", "s1"}));
    EXPECT_TRUE(e.probe.exists("outfit-undo"));
    e.probe.tap("outfit-undo");
    // The coat returns to its old index 1, not to the end. The undo offer then disappears, so
    // there is a single step back.
    EXPECT_EQ(e.ids(), (Ids{"t1", "o1", "b1", "s1"}));
    EXPECT_FALSE(e.probe.exists("outfit-undo"));

    // Shoes can never leave; a top only beside a one-piece.
    e.probe.tap("outfit-focus-s1");
    EXPECT_FALSE(e.probe.exists("outfit-remove"));
}

TEST(OutfitEditor, AddMenuOffersWhatFitsAndAddsIt) {
    Editor e({shirt, chino, derbies});
    e.probe.tap("Veste ou manteau");
    EXPECT_TRUE(e.probe.shows("AJOUTER"));
    e.probe.tap("outfit-pick-o1");
    // An added piece goes to the end, after the shoes, unlike a replacement, which keeps its slot.
    EXPECT_EQ(e.ids(), (Ids{"t1", "b1", "s1", "o1"}));
    EXPECT_TRUE(e.saveEnabled());
}

TEST(OutfitEditor, SearchNeedsEveryTermAndSpacesShowEverything) {
    Editor e({shirt, chino, derbies}, wardrobe(), false, "t1");
    // Terms ignore case and may match different fields: "ARPIN" is found in the brand and "ciel"
    // in the colour of t3. Polo has neither.
    e.probe.type("outfit-search", "ARPIN ciel");
    EXPECT_TRUE(e.probe.exists("outfit-pick-t3"));
    EXPECT_FALSE(e.probe.exists("outfit-pick-t2"));

    e.probe.type("outfit-search", "velours");
    EXPECT_TRUE(e.probe.shows("Aucun résultat"));
    e.probe.tap("Afficher toutes les pièces");
    EXPECT_TRUE(e.probe.exists("outfit-pick-t2"));

    // Three spaces contain no term, so nothing is filtered out.
    e.probe.type("outfit-search", "   ");
    EXPECT_TRUE(e.probe.exists("outfit-pick-t2"));
    EXPECT_TRUE(e.probe.exists("outfit-pick-t3"));
}

TEST(OutfitEditor, NoCandidateExplainsWhyAndGoesBack) {
    // The closet holds just the outfit itself, and the piece being replaced is no candidate for
    // its own slot, which leaves the list empty.
    Editor e({shirt, chino, derbies}, {shirt, chino, derbies}, false, "t1");
    EXPECT_TRUE(e.probe.shows("Aucune autre pièce compatible"));
    EXPECT_EQ(e.emptyState("Aucune autre pièce compatible"),
              "Seules les pièces disponibles qui vont avec le reste de la tenue sont affichées.");
    e.probe.tap("Revenir à la tenue");
    EXPECT_FALSE(e.editor().target());

    // With a knit in the outfit, the explanation for a top points to the knit instead of giving
    // the general reason.
    Garment pull = garment("k1", Category::knit, "Pull mérinos");
    Editor knitted({shirt, pull, chino, derbies}, {shirt, pull, chino, derbies}, false, "t1");
    EXPECT_EQ(knitted.emptyState("Aucune autre pièce compatible"),
              "Pour choisir un col roulé ou un pull, retire d’abord la maille.");

    // In history mode the text no longer speaks of available pieces, because unavailable ones are
    // accepted there.
    Editor history({shirt, chino, derbies}, {shirt, chino, derbies}, true, "t1");
    EXPECT_EQ(history.emptyState("Aucune autre pièce compatible"),
              "Tu peux garder cette pièce ou modifier le reste de la tenue.");
}

TEST(OutfitEditor, EachIssueIsShownAndBlocksSaving) {
    // Both watches share the accessory category with other accessories, and garment() fills no
    // other field that would mark a watch, so the name has to carry it. The same goes for "Pull
    // marin", a top that counts as a layer of knitwear.
    Garment watch1 = garment("a1", Category::accessory, "Montre acier");
    Garment watch2 = garment("a2", Category::accessory, "Montre de plongée");
    Garment dress = garment("d1", Category::onePiece, "Robe");
    Garment topPull = garment("t9", Category::top, "Pull marin");
    Garment knit = garment("k1", Category::knit, "Cardigan");
    Garment jogging = garment("b9", Category::bottom, "Short");
    // garment() gives formality 1; this case lowers it to 0 to set the shorts against the blazer.
    jogging.formality = 0;
    Garment blazer = garment("o9", Category::outerwear, "Blazer");
    Garment gone = garment("t8", Category::top, "Chemise trouée");
    gone.available = false;

    struct Case {
        std::vector<Garment> items;
        std::string issue;
    };
    const std::vector<Case> cases{
        {{shirt, chino, derbies, watch1, watch2}, "Garde une seule montre et un seul autre accessoire."},
        {{shirt, polo, chino, derbies}, "Deux pièces occupent la même place. Retire l’une d’elles."},
        {{dress, shirt, derbies}, "Choisis une pièce unique ou un haut avec un bas."},
        {{topPull, knit, chino, derbies}, "Garde une seule épaisseur de maille."},
        {{shirt, jogging, blazer, derbies}, "Remplace la pièce de sport ou la veste de costume."},
        {{gone, chino, derbies}, "Remplace les pièces indisponibles pour porter cette tenue."},
        {{shirt, derbies}, "Ajoute un bas pour compléter la tenue."},
        {{shirt, chino}, "Ajoute une paire de chaussures."},
    };
    for (const auto& c : cases) {
        std::vector<Garment> closet = wardrobe();
        // Adds the pieces of the case so that the closet knows them all. Some, such as shirt, are
        // then in it twice.
        closet.insert(closet.end(), c.items.begin(), c.items.end());
        Editor e(c.items, closet);
        // Stops here if the node is missing, since the next line reads its text.
        ASSERT_TRUE(e.probe.exists("outfit-issue")) << c.issue;
        EXPECT_EQ(e.probe.node("outfit-issue").text, c.issue);
        EXPECT_FALSE(e.saveEnabled()) << c.issue;
    }

    // Settling the conflict opens saving: the second watch leaves.
    std::vector<Garment> closet = wardrobe();
    closet.push_back(watch1);
    closet.push_back(watch2);
    Editor e({shirt, chino, derbies, watch1, watch2}, closet);
    // Removing a2 leaves one watch, which clears the issue and also makes the draft differ from
    // the start; saving needs both.
    e.probe.tap("outfit-focus-a2");
    e.probe.tap("outfit-remove");
    EXPECT_FALSE(e.probe.exists("outfit-issue"));
    EXPECT_TRUE(e.saveEnabled());
}

TEST(OutfitEditor, HistoryAcceptsUnavailablePiecesAndChangesTheStyle) {
    Garment old = described(garment("t8", Category::top, "Chemise rayée"), "", "");
    old.available = false;
    std::vector<Garment> closet = wardrobe();
    closet.push_back(old);

    // The same closet without history mode serves as the contrast: t8 is not offered and there is
    // no style to pick.
    Editor proposal({shirt, chino, derbies}, closet, false, "t1");
    EXPECT_FALSE(proposal.probe.exists("outfit-pick-t8"));
    EXPECT_FALSE(proposal.probe.exists("outfit-style"));

    Editor e({shirt, chino, derbies}, closet, true, "t1");
    // The label joins the name and the subtitle. With brand and colour empty, the subtitle falls
    // back to the category, "Haut", after the word for unavailable.
    EXPECT_EQ(e.probe.node("outfit-pick-t8").mods.accessibility.label,
              "Choisir Chemise rayée, Indisponible · Haut");
    e.probe.tap("outfit-pick-t8");
    // Outside history mode an unavailable top raises an issue, as the case with gone shows.
    EXPECT_FALSE(e.probe.exists("outfit-issue"));
    e.probe.pick("Style", "Sport");
    e.probe.tap("outfit-save");
    ASSERT_EQ(e.saves.size(), 1u);
    EXPECT_EQ(e.saves[0].style, Occasion::sport);
    EXPECT_EQ(e.saves[0].items.front().id, "t8");
}

TEST(OutfitEditor, UndoLeavesTheStyleAlone) {
    Editor e({shirt, chino, derbies}, wardrobe(), true);
    e.probe.pick("Style", "Habillé");
    e.probe.tap("outfit-focus-b1");
    e.probe.tap("outfit-pick-b2");
    e.probe.tap("outfit-undo");
    // The pieces are back to the start, so the style, smart instead of office, is the one
    // remaining difference that keeps saving open.
    EXPECT_EQ(e.ids(), (Ids{"t1", "b1", "s1"}));
    EXPECT_EQ(e.editor().style(), Occasion::smart);
    EXPECT_TRUE(e.saveEnabled());  // the style alone is a change
}

TEST(OutfitEditor, Subtitles) {
    Garment bare = garment("s9", Category::shoes, "Tennis");
    bare.available = false;
    // Brand and colour are joined by a dot and an empty one is skipped together with its
    // separator. With neither, the category stands in, and unavailability goes first.
    EXPECT_EQ(OutfitEditor::subtitle(shirt), "Arpin · blanc");
    EXPECT_EQ(OutfitEditor::subtitle(polo), "marine");
    EXPECT_EQ(OutfitEditor::subtitle(bare), "Indisponible · Chaussures");
}

}  // namespace
}  // namespace brindlery::today
