#include "engine/outfit_changes.hpp"

#include <gtest/gtest.h>

#include "outfit_fixtures.hpp"

using namespace brindlery::engine;
using brindlery::engine::testing::wearable;
using brindlery::model::Category;
using brindlery::model::Garment;
using Target = OutfitChanges::Target;

namespace {

const Garment shirt = wearable("top", Category::top, "Chemise blanche", 1, 2, "Blanc");
const Garment tee = wearable("tee", Category::top, "T-shirt blanc");
const Garment sweat = wearable("sweat", Category::top, "Sweat gris");
const Garment hoodie = wearable("hoodie", Category::top, "Hoodie");
const Garment colRoule = wearable("colroule", Category::top, "Col roule");
const Garment trousers = wearable("bottom", Category::bottom, "Pantalon marine", 1, 2, "Bleu marine");
const Garment joggers = wearable("joggers", Category::bottom, "Pantalon souple", 1, 0);
const Garment dress = wearable("dress", Category::onePiece, "Robe midi");
const Garment jumper = wearable("knit", Category::knit, "Cardigan");
const Garment blazer = wearable("blazer", Category::outerwear, "Blazer marine");
const Garment shoes = wearable("shoes", Category::shoes, "Derbies");
const Garment belt = wearable("belt", Category::accessory, "Ceinture");
const Garment scarf = wearable("scarf", Category::accessory, "Foulard");
const Garment watch = [] {
    Garment g = wearable("watch", Category::accessory, "Forerunner");
    g.brand = "Garmin";
    return g;
}();
const Garment secondWatch = wearable("watch2", Category::accessory, "Montre acier");

std::vector<std::string> ids(const std::vector<Garment>& garments) {
    std::vector<std::string> out;
    for (const Garment& g : garments) out.push_back(g.id);
    return out;
}

TEST(OutfitChangesTest, IssuesInTheirOrder) {
    Garment unavailable = shoes;
    unavailable.available = false;
    struct Case {
        std::vector<Garment> items;
        std::vector<Garment> wardrobe;
        std::optional<std::string> issue;
    };
    const std::vector<Garment> all{shirt, trousers, dress, shoes};
    const Case cases[] = {
        {{shirt, trousers, unavailable}, all, "Remplace les pièces indisponibles pour porter cette tenue."},
        {{dress, shirt, shoes}, all, "Choisis une pièce unique ou un haut avec un bas."},
        {{shirt, tee, trousers, shoes}, all, "Deux pièces occupent la même place. Retire l’une d’elles."},
        {{watch, secondWatch}, all, "Garde une seule montre et un seul autre accessoire."},
        {{belt, scarf}, all, "Garde une seule montre et un seul autre accessoire."},
        {{sweat, jumper, trousers, shoes}, all, "Garde une seule épaisseur de maille."},
        {{shirt, joggers, blazer, shoes}, all, "Remplace la pièce de sport ou la veste de costume."},
        {{hoodie, trousers, blazer, shoes}, all, "Remplace la pièce de sport ou la veste de costume."},
        {{dress}, all, "Ajoute une paire de chaussures."},
        {{shirt, trousers}, all, "Ajoute une paire de chaussures."},
        {{shirt, shoes}, all, "Ajoute un bas pour compléter la tenue."},
        {{trousers}, all, "Ajoute un haut pour compléter la tenue."},
        {{}, all, "Ajoute une pièce unique ou un haut et un bas."},
        {{shoes}, {shirt, shoes}, "Ajoute un haut et un bas."},
        {{shirt, trousers, shoes}, all, std::nullopt},
        {{tee, jumper, trousers, shoes}, all, std::nullopt},
        {{colRoule, jumper, trousers, shoes}, all, std::nullopt},  // words are searched as written
        {{dress, shoes, watch, belt}, all, std::nullopt},
    };
    for (const Case& c : cases) {
        const OutfitChanges changes(c.items, c.wardrobe, false);
        EXPECT_EQ(changes.issue(), c.issue) << ::testing::PrintToString(ids(c.items));
    }
}

TEST(OutfitChangesTest, HistoryKeepsUnavailablePieces) {
    Garment worn = shoes;
    worn.available = false;
    Garment other = wearable("shoes2", Category::shoes, "Baskets");
    other.available = false;
    const OutfitChanges future({shirt, trousers, worn}, {shirt, trousers, worn, other}, false);
    EXPECT_EQ(future.issue(), "Remplace les pièces indisponibles pour porter cette tenue.");
    EXPECT_TRUE(future.options(Target::replace("shoes"), "").empty());

    const OutfitChanges past({shirt, trousers, worn}, {shirt, trousers, worn, other}, true);
    EXPECT_EQ(past.issue(), std::nullopt);
    EXPECT_EQ(ids(past.options(Target::replace("shoes"), "")), std::vector<std::string>{"shoes2"});
}

TEST(OutfitChangesTest, OptionsKeepTheOutfitValid) {
    const std::vector<Garment> wardrobe{shirt, tee, sweat, trousers, dress, jumper, shoes, watch, secondWatch, belt};
    OutfitChanges changes({dress, shoes, watch}, wardrobe, false);
    EXPECT_TRUE(changes.options(Target::add(Category::top), "").empty());
    EXPECT_EQ(changes.additions(), (std::vector<Category>{Category::knit, Category::accessory}));
    // A second watch is refused, a belt next to the watch is fine.
    EXPECT_EQ(ids(changes.options(Target::add(Category::accessory), "")), std::vector<std::string>{"belt"});
    EXPECT_EQ(ids(changes.options(Target::replace("watch"), "")), (std::vector<std::string>{"watch2", "belt"}));
    EXPECT_TRUE(changes.options(Target::replace("nothing"), "").empty());

    OutfitChanges knitted({tee, trousers, jumper, shoes}, wardrobe, false);
    // The jumper is there: a knit-looking top cannot replace the tee.
    EXPECT_EQ(ids(knitted.options(Target::replace("tee"), "")), std::vector<std::string>{"top"});
}

TEST(OutfitChangesTest, SearchWordsMatchNameBrandAndColour) {
    Garment linen = wearable("l1", Category::top, "Chemise en lin", 1, 1, "Bleu ciel");
    Garment cotton = wearable("l2", Category::top, "Chemise coton", 1, 1, "Bleu");
    Garment branded = wearable("l3", Category::top, "Chemise", 1, 1, "bleu");
    branded.brand = "Lin & Co";
    const OutfitChanges changes({}, {linen, cotton, branded}, false);
    EXPECT_EQ(ids(changes.options(Target::add(Category::top), "bleu LIN")), (std::vector<std::string>{"l1", "l3"}));
    EXPECT_EQ(ids(changes.options(Target::add(Category::top), "  BLÉU  ")), (std::vector<std::string>{"l1", "l2", "l3"}));
    EXPECT_TRUE(changes.options(Target::add(Category::top), "laine").empty());
}

TEST(OutfitChangesTest, ApplyRemoveAndSelected) {
    const std::vector<Garment> wardrobe{shirt, tee, trousers, shoes, jumper, belt};
    OutfitChanges changes({shirt, trousers, shoes}, wardrobe, false);
    const OutfitChanges before = changes;

    EXPECT_FALSE(changes.apply("unknown", Target::add(Category::top)));
    EXPECT_FALSE(changes.apply("tee", Target::add(Category::top)));  // a second top
    EXPECT_FALSE(changes.apply("shoes", Target::replace("top")));    // wrong category
    EXPECT_EQ(changes, before);

    EXPECT_TRUE(changes.apply("tee", Target::replace("top")));
    EXPECT_EQ(ids(changes.items), (std::vector<std::string>{"tee", "bottom", "shoes"}));
    EXPECT_EQ(changes.selected(Target::replace("tee")), tee);
    EXPECT_EQ(changes.selected(Target::add(Category::top)), std::nullopt);

    EXPECT_TRUE(changes.apply("knit", Target::add(Category::knit)));
    EXPECT_TRUE(changes.canRemove(jumper));
    changes.remove("knit");
    EXPECT_EQ(ids(changes.items), (std::vector<std::string>{"tee", "bottom", "shoes"}));

    // Without a one-piece in the wardrobe the base and shoes stay.
    EXPECT_FALSE(changes.canRemove(shoes));
    EXPECT_FALSE(changes.canRemove(tee));
    changes.remove("shoes");
    changes.remove("missing");
    EXPECT_EQ(changes.items.size(), 3U);
}

TEST(OutfitChangesTest, RemovalFollowsTheWardrobeAndConflicts) {
    const OutfitChanges valid({shirt, trousers, shoes}, {shirt, trousers, shoes, dress}, false);
    EXPECT_TRUE(valid.canRemove(shirt));  // a dress could take over
    EXPECT_FALSE(valid.canRemove(shoes));

    const OutfitChanges clash({dress, shirt, shoes}, {dress, shirt, shoes}, false);
    EXPECT_TRUE(clash.canRemove(shoes));
    EXPECT_TRUE(clash.canRemove(dress));

    const OutfitChanges onePiece({dress, shoes}, {dress, shirt, trousers, shoes}, false);
    EXPECT_TRUE(onePiece.canRemove(dress));
    EXPECT_FALSE(OutfitChanges({dress, shoes}, {dress, shirt, shoes}, false).canRemove(dress));
}

TEST(OutfitChangesTest, FirstPieceOfEachIdentifierWins) {
    Garment copy = shirt;
    copy.name = "Copie";
    Garment hidden = tee;
    hidden.available = false;
    const OutfitChanges changes({shirt, copy}, {shirt, copy, hidden}, false);
    ASSERT_EQ(changes.items.size(), 1U);
    EXPECT_EQ(changes.items[0].name, "Chemise blanche");
    EXPECT_EQ(ids(changes.inventory), std::vector<std::string>{"top"});
}

}  // namespace

// The texts of the inventory are read once when the value is built; a garment changed afterwards
// through the public fields must still be searched by its new name.
TEST(OutfitChanges, SearchFollowsAGarmentRenamedAfterwards) {
    OutfitChanges changes({tee, trousers, shoes}, {tee, trousers, shoes, sweat, hoodie}, false);
    const Target slot = Target::replace(tee.id);
    EXPECT_EQ(ids(changes.options(slot, "sweat")), std::vector<std::string>{"sweat"});
    for (Garment& g : changes.inventory) {
        if (g.id == "hoodie") g.name = "Sweat à capuche";
    }
    EXPECT_EQ(ids(changes.options(slot, "sweat")), (std::vector<std::string>{"sweat", "hoodie"}));
    EXPECT_EQ(ids(changes.options(slot, "capuche")), std::vector<std::string>{"hoodie"});
}
