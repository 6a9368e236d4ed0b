/*
 * Checks the CSV catalogue and the ZIP that ArchiveContents makes of a library. The catalogue
 * tests format one garment and split the row back into cells with rowOf. The build tests write
 * photos into a scratch folder, build the archive, then read it back through DressingRestore or
 * straight from the ZIP directory. Failures come in two kinds: ExportError when a garment's photo
 * cannot be read, and ArchiveError when the finished archive would not pass the import.
 */
#include "archive/archive_contents.hpp"

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_issue.hpp"
#include "archive/dressing_restore.hpp"
#include "archive/stored_zip.hpp"
#include "archive_fixture.hpp"

namespace brindlery::archive {
namespace {

using model::Garment;
using namespace testing;

// Twenty-eight columns, without the byte order mark that comes before them. Tests address cells by
// zero-based position, so [1] is the name, [23] the origin of the uses and [25] the reference; a
// new column shifts those after it.
const std::string headerRow =
    "\"Identifiant\";\"Nom\";\"Catégorie\";\"Marque\";\"Couleur\";\"Chaleur (0–4)\";\"Style (0–3)\";"
    "\"Imperméable\";\"Favori\";\"Disponible\";\"Photo\";\"Notes\";\"Mes commentaires\";\"Saisons préférées\";"
    "\"Saisons exclues\";\"Classement vérifié\";\"Modèle\";\"Matière\";\"Détails\";\"Taille\";\"Repère\";"
    "\"Saisons indicatives\";\"Usages\";\"Origine des usages\";\"Coupe\";\"Référence\";\"Provenance\";\"Quantité\"\r\n";

// The cells of the single data row of a one-garment catalogue.
std::vector<std::string> rowOf(const Garment& g, bool eldro = false) {
    const std::string text = ArchiveContents::csv(std::vector<Garment>{g}, eldro);
    // Skips the three bytes of the UTF-8 mark, then the header. Both lengths are in bytes, so
    // accented letters need no special care.
    std::string row = text.substr(3 + headerRow.size());
    EXPECT_TRUE(row.ends_with("\r\n"));
    row.resize(row.size() - 2);
    std::vector<std::string> cells;
    std::size_t at = 0;
    while (at < row.size()) {
        EXPECT_EQ(row[at], '"');
        std::string cell;
        std::size_t i = at + 1;
        for (;; ++i) {
            // Two quotes in a row stand for one inside the cell; a single one closes it. For
            // "a""b";"c" the first cell reads a"b and closes at index 5, so the next one starts at
            // 7. The bound check lets the quote that ends the row count as a closing one.
            if (row[i] == '"' && i + 1 < row.size() && row[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (row[i] == '"') {
                break;
            } else {
                cell += row[i];
            }
        }
        cells.push_back(cell);
        at = i + 2;  // past the closing quote and the ";"
    }
    return cells;
}

TEST(CatalogueTest, StartsWithTheMarkAndEndsEveryRowWithCRLF) {
    const std::string text = ArchiveContents::csv(std::vector<Garment>{garment("a")}, false);
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF" + headerRow));
    EXPECT_TRUE(text.ends_with("\r\n"));
    // Pins the cells of a garment with only an id and a name: the category reads "Haut", numbers
    // are 0, it counts as available, and fields that are not set give empty quoted cells.
    EXPECT_EQ(text, "\xEF\xBB\xBF" + headerRow +
                        "\"a\";\"Pièce a\";\"Haut\";\"\";\"\";\"0\";\"0\";\"Non\";\"Non\";\"Oui\";\"\";\"\";\"\";\"\";"
                        "\"\";\"Non\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n");
}

TEST(CatalogueTest, WritesEveryColumnOfAFullGarment) {
    Garment g = garment("id-1", "x.png");
    g.category = model::Category::outerwear;
    g.brand = "Marque";
    g.color = "Bleu";
    g.warmth = 3;
    g.formality = 2;
    g.waterproof = true;
    g.favorite = true;
    g.available = false;
    g.notes = "n";
    g.feedback = "f";
    g.preferredSeasons = std::vector{model::Season::spring, model::Season::summer};
    // A list that is present but empty gives the same empty cell as a list that is not set.
    g.excludedSeasons = std::vector<model::Season>{};
    g.reviewed = true;
    g.modelName = "M";
    g.material = "Laine";
    g.details = "D";
    g.sizeLabel = "L";
    g.fitLabel = "Ample";
    g.quantityLabel = "2";
    model::WardrobeProfile profile;
    profile.number = 12;
    profile.seasons = {model::Season::winter};
    profile.labels = {"Ville", "Soir"};
    profile.cut = "droite";
    profile.reference = "REF";
    profile.evidence = "étiquette";
    g.profile = profile;
    // Seasons are joined with a comma and labels with a middle dot. The cut column joins two
    // sources, the garment's fitLabel and then the profile's cut.
    const std::vector<std::string> expected{"id-1", "Pièce id-1", "Veste ou manteau", "Marque", "Bleu", "3", "2", "Oui",
        "Oui", "Non", "Photos/x.png", "n", "f", "Printemps, Été", "", "Oui", "M", "Laine", "D", "L", "12", "Hiver",
        "Ville · Soir", "Suggestions d’Ulvar!", "Ample · droite", "REF", "étiquette", "2"};
    EXPECT_EQ(rowOf(g), expected);

    // The older wording changes the origin column only; a product code wins over the reference.
    auto eldro = expected;
    eldro[23] = "Suggestions d’Eldro";
    EXPECT_EQ(rowOf(g, true), eldro);
    g.productCode = "P1";
    // The flag also wins over the older wording: with eldro true, the origin now names Ostrel
    // instead of Eldro.
    g.profile->fromOstrel = true;
    EXPECT_EQ(rowOf(g)[25], "P1");
    EXPECT_EQ(rowOf(g, true)[23], "Saisons et styles d’Ostrel");
}

// A spreadsheet may run a cell that starts with =, +, - or @ as a formula, so such a cell gets a
// leading apostrophe. Leading blanks and line breaks are looked through, which is why "  =1+1" is
// guarded too; a sign further in, as in "a=b", or a cell of blanks alone is left as it is.
TEST(CatalogueTest, GuardsFormulasAndQuotesAsTheSpreadsheetNeeds) {
    const std::pair<std::string, std::string> cases[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"  =1+1", "'  =1+1"},
        {"\n@a", "'\n@a"},
        {"-3", "'-3"},
        {"+33 1", "'+33 1"},
        {"a=b", "a=b"},
        {"dit \"non\"", "dit \"non\""},
        {"a;b\nc", "a;b\nc"},
        {"   ", "   "},
    };
    for (const auto& [name, cell] : cases) {
        Garment g = garment("a");
        g.name = name;
        EXPECT_EQ(rowOf(g)[1], cell) << name;
    }
    Garment g = garment("a");
    g.name = "dit \"non\"";
    // rowOf undoes the doubling of quotes, so the doubled form has to be looked for in the raw
    // text.
    EXPECT_NE(ArchiveContents::csv(std::vector<Garment>{g}, false).find("\"dit \"\"non\"\"\""), std::string::npos);
}

std::vector<std::string> entryNames(const Bytes& bytes) {
    // The central directory lists the entries in archive order.
    const std::size_t E = bytes.size() - 22;
    // The directory's offset is stored low byte first: 10 02 00 00 (hex) means 0x210, or 528. The
    // top byte is widened before the shift so that it cannot reach the sign bit of an int.
    std::size_t C = bytes[E + 16] | bytes[E + 17] << 8 | bytes[E + 18] << 16 | std::size_t{bytes[E + 19]} << 24;
    std::vector<std::string> names;
    while (C < E) {
        const std::size_t n = bytes[C + 28] | bytes[C + 29] << 8;
        names.emplace_back(reinterpret_cast<const char*>(&bytes[C + 46]), n);
        // A directory record is 46 fixed bytes and then the name. Stepping by 46 + n holds as long
        // as entries carry no extra field or comment.
        C += 46 + n;
    }
    return names;
}

TEST(BuildTest, AGarmentWithoutPhotoGivesTheFourFixedEntries) {
    ScratchFolder folder;
    model::LibraryData library;
    library.garments.push_back(garment("a"));
    library.garments.back().notes = "https://exemple.fr/a";
    const Bytes bytes = ArchiveContents::build(library, locateIn(folder.path()));
    // The "Photos/" folder entry is written even when there is no photo to put in it.
    EXPECT_EQ(entryNames(bytes), (std::vector<std::string>{"brindlery.json", "garments.json", "catalogue.csv", "Photos/"}));

    const DressingRestore restored{bytes};
    EXPECT_EQ(restored.library(), library);
    // Pretty JSON with slashes left plain.
    const auto json = restored.zip().data("brindlery.json");
    const std::string text(json->begin(), json->end());
    // With escaped slashes the text would hold "https:\/\/" and this search would fail.
    EXPECT_NE(text.find("https://exemple.fr/a"), std::string::npos);
    EXPECT_NE(text.find('\n'), std::string::npos);
}

TEST(BuildTest, WritesEachPhotoOnceInPieceThenVariantOrder) {
    ScratchFolder folder;
    model::LibraryData library;
    library.garments.push_back(garment("a", "shared.png"));
    library.garments.push_back(garment("b", "shared.png"));
    library.garments.back().originalPhoto = "b-original.jpg";
    library.garments.push_back(garment("c", "c.png"));
    // The original repeats the main photo, so c.png must still give a single entry.
    library.garments.back().originalPhoto = "c.png";
    library.garments.back().editedPhoto = "c-edited.png";
    model::DiscardedGarment discarded;
    discarded.piece = garment("t", "trash.png");
    library.trash = std::vector{discarded};
    for (const char* name : {"shared.png", "c.png", "c-edited.png", "trash.png"}) {
        // The shade comes from the first letter, so c.png and c-edited.png have the same pixels.
        // Both are expected in the archive: repeats are recognised by name, not by content.
        writeBytes(folder.path() / "Photos" / name, png(3, 3, static_cast<std::uint8_t>(name[0])));
    }
    writeBytes(folder.path() / "Photos" / "b-original.jpg", jpeg());

    const Bytes bytes = ArchiveContents::build(library, locateIn(folder.path()));
    // The order shows one pass over the main photos of all pieces, trash included, then one over
    // the originals and one over the edited versions.
    EXPECT_EQ(entryNames(bytes), (std::vector<std::string>{"brindlery.json", "garments.json", "catalogue.csv", "Photos/",
                                     "Photos/shared.png", "Photos/c.png", "Photos/trash.png", "Photos/b-original.jpg",
                                     "Photos/c-edited.png"}));
    // The trashed piece is archived but not catalogued.
    const DressingRestore restored{bytes};
    const auto csv = restored.zip().data("catalogue.csv");
    EXPECT_EQ(std::string(csv->begin(), csv->end()).find("\"t\""), std::string::npos);
}

TEST(BuildTest, APhotoThatCannotBeReadNamesItsGarment) {
    ScratchFolder folder;
    writeBytes(folder.path() / "Photos" / "empty.png", {});
    writeBytes(folder.path() / "Photos" / "real.png", png());
    // The link points to a valid image, so being a link is the only reason left to refuse it.
    std::filesystem::create_symlink(folder.path() / "Photos" / "real.png", folder.path() / "Photos" / "link.png");
    // In turn: no file, a file of zero bytes, a symbolic link, and three names that are not plain
    // file names.
    for (const char* photo : {"missing.png", "empty.png", "link.png", "..", "a/b.png", "a:b.png"}) {
        model::LibraryData library;
        library.garments.push_back(garment("a", photo));
        library.garments.back().name = "Veste";
        try {
            ArchiveContents::build(library, locateIn(folder.path()));
            // Reached only when build() returns normally, which is a failure for each of these
            // names.
            ADD_FAILURE() << photo;
        } catch (const ExportError& error) {
            EXPECT_EQ(error.code(), ExportIssue::photo) << photo;
            EXPECT_STREQ(error.what(), "La photo de « Veste » est illisible. Vérifie la fiche avant de réessayer.");
        }
    }
}

TEST(BuildTest, TheFinalImportCheckRefusesWhatTheImportWould) {
    ScratchFolder folder;
    writeBytes(folder.path() / "Photos" / "a.gif", gif());
    writeBytes(folder.path() / "Photos" / "fake.png", bytesOf("pas une image"));
    // Here the photos can be read, so the error comes from the check of the finished archive: a
    // GIF is refused as format, text under a .png name as photo, and a warmth of 7, beyond the
    // catalogue's 0–4, as content.
    const struct {
        const char* photo;
        int warmth;
        ArchiveIssue issue;
    } cases[] = {{"a.gif", 0, ArchiveIssue::format}, {"fake.png", 0, ArchiveIssue::photo}, {nullptr, 7, ArchiveIssue::content}};
    for (const auto& c : cases) {
        model::LibraryData library;
        // A null name means a garment without a photo, so that the third case can fail on its
        // warmth alone.
        library.garments.push_back(garment("a", c.photo ? std::optional<std::string>(c.photo) : std::nullopt));
        library.garments.back().warmth = c.warmth;
        try {
            ArchiveContents::build(library, locateIn(folder.path()));
            ADD_FAILURE() << c.photo;
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.code(), c.issue);
        }
    }
}

}  // namespace
}  // namespace brindlery::archive
