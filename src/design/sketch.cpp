/*
 * Draws a garment from its category and texts alone. The folded texts choose a drawing, a body
 * colour and sometimes a trim; the drawing routines then work in a design space of about 100 by
 * 100, which mapping scales and centres in the target size. drawSketch joins these steps and hands
 * a Pen to the chosen routine. GarmentSketch::body records the result, converts it to canvas
 * commands with the transforms already applied, and adds a caption if there is room. The word
 * tables are compared with folded text, so their entries must be lower case and without accents.
 */
#include "design/sketch.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

#include "design/palette.hpp"
#include "platform/text/text.hpp"

namespace brindlery::design::sketch {

namespace {

namespace draw = platform::draw;
namespace text = platform::text;
using draw::Path;
using draw::Rgba;
using model::Category;

constexpr std::string_view locale = text::frenchSwitzerland;

struct ColorWord {
    std::string_view word;
    std::uint32_t color;
};

// The first matching row wins, so compound and specific words come before the plain ones.
constexpr std::array<ColorWord, 38> colorWords{{
    {"marine", 0x243857}, {"navy", 0x243857}, {"nuit", 0x1E304D}, {"royal", 0x2355A1}, {"ciel", 0xA8C7E5},
    {"denim", 0x517395}, {"indigo", 0x39517C}, {"bleu", 0x4B7197}, {"blue", 0x4B7197}, {"foret", 0x315445},
    {"sauge", 0x91A292}, {"olive", 0x767A49}, {"kaki", 0x7D8059}, {"vert", 0x498064}, {"bordeaux", 0x793041},
    {"corail", 0xDE7259}, {"rouge", 0xB53C3B}, {"rose", 0xEBAABC}, {"lilas", 0xB3A0D5}, {"violet", 0x816294},
    {"orange", 0xDB7747}, {"jaune", 0xDFB84E}, {"camel", 0xB58051}, {"marron", 0x744D39}, {"brun", 0x614237},
    {"chocolat", 0x513729}, {"taupe", 0x9C8777}, {"beige", 0xD2B899}, {"ecru", 0xE7DCC8}, {"ivoire", 0xF0EADF},
    {"creme", 0xF1E5D2}, {"blanc", 0xF6F5F0}, {"white", 0xF6F5F0}, {"gris clair", 0xBFC4C4},
    {"anthracite", 0x424649}, {"gris", 0x8C9093}, {"noir", 0x23262C}, {"black", 0x23262C},
}};

using Words = std::span<const std::string_view>;
// These two groups only decide two-tone garments. A bare "nuit" has a colour row above but does
// not count as navy here.
constexpr auto navyGroup = std::to_array<std::string_view>({"marine", "navy", "bleu nuit"});
constexpr auto creamGroup = std::to_array<std::string_view>({"ecru", "creme", "ivoire"});
// "cap" is left out because a substring match would also accept "cape"; isCap tests it as a whole
// word.
constexpr auto capWords = std::to_array<std::string_view>({"casquette", "baseball", "snapback"});
constexpr auto knitWords = std::to_array<std::string_view>({"pull", "maille", "merino", "laine", "tricot", "sweater"});
constexpr auto zipWords = std::to_array<std::string_view>({"zip", "camionneur", "fermeture eclair"});
// Outerwear and knits get long sleeves by category, so this list matters for tops. "longue" also
// catches "manches longues".
constexpr auto longSleeveWords = std::to_array<std::string_view>({"chemise", "longue", "sweat", "pull"});
constexpr auto collarWords = std::to_array<std::string_view>({"chemise", "polo"});
constexpr auto shortWords = std::to_array<std::string_view>({"short", "bermuda"});
constexpr auto watchWords = std::to_array<std::string_view>({"montre", "watch"});
constexpr auto hatWords = std::to_array<std::string_view>({"bonnet", "chapeau"});
constexpr auto scarfWords = std::to_array<std::string_view>({"echarpe", "foulard", "cravate"});
constexpr auto birdWords = std::to_array<std::string_view>({"oiseau", "geai", "bird", "jay", "aigle", "eagle", "hirondelle"});
// Unlike the other lists, these are compared with whole folded words, when embroidery looks for a
// word to print on a cap.
constexpr auto stopWords = std::to_array<std::string_view>({"cap", "baseball", "sport", "style", "noire", "noir", "bleue", "bleu", "mixte", "unie",
                          "logo", "unisexe", "unis", "coton", "homme", "femme", "brodee", "plate", "visiere",
                          "courbe", "snapback", "trucker", "taille", "ajustable", "filet", "en", "de", "et", "avec"});

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }
// A match inside a longer word counts: "short" also finds "shorts".
bool hasAny(std::string_view hay, Words words) {
    return std::any_of(words.begin(), words.end(), [hay](std::string_view w) { return contains(hay, w); });
}
// npos is the largest size_t, so min ignores words that are not found, and the result is npos only
// when none is.
std::size_t earliest(std::string_view hay, Words words) {
    std::size_t best = std::string_view::npos;
    for (auto w : words) best = std::min(best, hay.find(w));
    return best;
}

std::string fold(std::string_view s) { return text::folded(s, locale); }

// ---- colours of the drawing

Rgba darken(Rgba c, double f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
// Moves each channel the fraction f of the way to white: 0.2 with f 0.5 becomes 0.6. darken scales
// towards black instead; both keep alpha.
Rgba lighten(Rgba c, double f) { return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a}; }
// Translucent black and white, so seams and glints tint the fabric beneath and work over any body
// colour.
const Rgba shade{0, 0, 0, 0.29};
const Rgba highlight{1, 1, 1, 0.34};
const Rgba white{1, 1, 1, 1};

// What every drawing routine needs: the context and the body colour.
struct Pen {
    // A reference: the pen draws straight into the caller's context and must not outlive it.
    draw::Context& ctx;
    Rgba body;

    // Points are a flat list of x and y in turn, so the list needs an even length.
    void stitch(const std::vector<double>& xy, Rgba color = shade, double width = 0.95) const {
        ctx.stroke(Path::polyline(xy, false), color, width, draw::LineCap::round, draw::LineJoin::round);
    }
    void stroke(const Path& p, Rgba color, double width) const {
        ctx.stroke(p, color, width, draw::LineCap::round, draw::LineJoin::round);
    }
    // Fabric: a soft diagonal gradient of the body colour with its outline.
    void cloth(const Path& p) const {
        // The gradient axis spans the full width of the shape but drops only 18 units around its
        // middle, which gives slanting bands of light and dark. It follows the bounds, so each
        // piece of cloth gets its own set of folds.
        const draw::Rect b = p.bounds();
        ctx.fill(p, draw::LinearGradient::evenly({b.minX(), b.midY() - 9}, {b.maxX(), b.midY() + 9},
                                                 {darken(body, 0.88), lighten(body, 0.17), lighten(body, 0.03),
                                                  darken(body, 0.88), lighten(body, 0.05), darken(body, 0.78)}));
        ctx.stroke(p, shade, 0.95, draw::LineCap::butt, draw::LineJoin::round);
    }
    void fill(const std::vector<double>& xy, Rgba color) const { ctx.fill(Path::polyline(xy, true), color); }
    // x and y are the corner of the disc's box, not its centre, so callers subtract the radius: a
    // button of radius 1.9 centred on 51.8 is passed as 49.9 with 3.8 across.
    void disc(double x, double y, double across, Rgba color) const {
        ctx.fill(Path().ellipse({x, y, across, across}), color);
    }
};

// Places a point at a distance from the centre line x = 50, on the left for sigma -1 and on the
// right for 1: offset 28 gives 22 and 78. Loops over both signs draw mirrored details from one set
// of numbers.
double sx(double sigma, double offset) { return 50 + offset * sigma; }

// The dark opening is filled first and the two leaves lie over its edges. A coat opens down to
// about 50 and a shirt to about 24; the front seam in upperBody starts at 51 or 23, so these
// depths must change together.
void collar(const Pen& pen, bool outer) {
    pen.fill({37, 10, 42, 6, 58, 6, 63, 10, 50, outer ? 49.0 : 24.0}, darken(pen.body, 0.61));
    for (double s : {-1.0, 1.0}) {
        const Path leaf = Path::polyline({sx(s, 12), 9, sx(s, 15), 22, sx(s, 9), 22, sx(s, 14), 26, 50, outer ? 52.0 : 23.0}, true);
        pen.ctx.fill(leaf, lighten(pen.body, 0.16));
        pen.ctx.stroke(leaf, shade, 0.85, draw::LineCap::butt, draw::LineJoin::round);
    }
}

// Draws every plain top, knit and coat from one outline. The cloth goes down first because all
// later details lie on it. The name must be folded, as it is searched for sleeve and collar words.
void upperBody(const Pen& pen, Category category, std::string_view name) {
    const bool outer = category == Category::outerwear;
    const bool longSleeves = outer || category == Category::knit || hasAny(name, longSleeveWords);
    const double hem = outer ? 95 : 88;
    // The left side only, from the shoulder along the outer sleeve to the cuff and back to the
    // armpit, which has to stay the last pair.
    const std::vector<double> half = longSleeves ? std::vector<double>{23, 15, 13, 22, 3, 79, 15, 82, 26, 39}
                                                 : std::vector<double>{23, 15, 14, 21, 3, 41, 19, 49, 26, 38};
    std::vector<double> outline{38, 9};
    outline.insert(outline.end(), half.begin(), half.end());
    for (double v : {24.0, hem - 2, 29.0, hem, 71.0, hem, 76.0, hem - 2}) outline.push_back(v);
    // Walks the left side backwards, one pair at a time, and mirrors x about 50, so the armpit at
    // (26, 39) becomes (74, 39). The reverse order carries the outline up the right side without
    // crossing itself.
    for (std::size_t i = half.size(); i >= 2; i -= 2) {
        outline.push_back(100 - half[i - 2]);
        outline.push_back(half[i - 1]);
    }
    for (double v : {62, 9, 60, 6, 40, 6}) outline.push_back(v);
    pen.cloth(Path::polyline(outline, true));

    for (double s : {-1.0, 1.0}) {
        pen.stitch({sx(s, 28), 17, sx(s, 25), 28, sx(s, 24), 39});
        // Ends of the cuff highlight, just above the sleeve's edge: on a long right sleeve it runs
        // from (95, 74) to (86, 76), while the cuff itself runs from (97, 79) to (85, 82).
        const double a = longSleeves ? 74 : 38, k = longSleeves ? 36 : 30, b = longSleeves ? 76 : 45;
        pen.stitch({sx(s, 45), a, sx(s, k), b}, highlight, 1.2);
        pen.fill({sx(s, 24), 38, sx(s, 21), 47, sx(s, 25), hem - 4}, shade);
        pen.stitch({sx(s, 20), 52, sx(s, 18), hem - 7}, Rgba{1, 1, 1, 0.13}, 1.5);
        if (outer) {
            pen.stitch({sx(s, 18), 63, sx(s, 9), 59}, shade, 3.4);
            pen.stitch({sx(s, 18), 64, sx(s, 9), 60}, highlight, 0.95);
        }
    }

    // Stops 7 units above the hem. A coat with hem 95 gets three buttons, at 56, 70 and 84; a
    // shirt with hem 88 gets five, from 29 to 73.
    auto buttons = [&](double first, double step, double radius) {
        for (double y = first; y <= hem - 7; y += step) {
            pen.disc(51.8 - radius, y - radius, radius * 2, darken(pen.body, 0.45));
            pen.disc(50.8, y - 1, 1.2, highlight);
        }
    };
    // Outerwear is tested first, so a coat keeps its deep collar whatever its name says. A knit
    // with "polo" in its name does get the shirt collar.
    if (outer) {
        collar(pen, true);
        pen.stitch({50, 51, 50, hem - 1}, shade, 1.5);
        buttons(56, 14, 1.9);
    } else if (hasAny(name, collarWords)) {
        collar(pen, false);
        pen.stitch({50, 23, 50, hem - 1}, shade, 1.5);
        buttons(29, 11, 1.3);
        pen.stitch({58, 32, 69, 32, 69, 41, 63, 44, 58, 41, 58, 32});
    } else {
        Path neck;
        neck.move(38, 8).quad(50, 31, 62, 8);
        pen.ctx.fill(neck, darken(pen.body, 0.55));
        pen.stroke(neck, lighten(pen.body, 0.23), 2);
    }

    // A knit is never outerwear, so its hem is 88 and the ribbing can use fixed heights, ending at
    // 87.
    if (category == Category::knit) {
        pen.stitch({26, 81, 74, 81});
        for (int x = 27; x <= 73; x += 2) pen.stitch({double(x), 81.8, double(x), 87}, highlight, 0.6);
    } else {
        pen.stitch({26, hem - 5, 50, hem - 3, 74, hem - 5});
    }
}

// Without a trim the collar takes the body colour and the chest band is left out.
void zipKnit(const Pen& pen, std::optional<std::uint32_t> trim) {
    const Path body = Path::polyline({36, 14, 19, 19, 13, 25, 8, 46, 3, 80, 5, 84, 18, 86, 23, 61, 23, 84, 26, 94, 74, 94,
                                      77, 84, 77, 61, 82, 86, 95, 84, 97, 80, 92, 46, 87, 25, 81, 19, 64, 14},
                                     true);
    pen.cloth(body);
    const Rgba collarColor = trim ? Rgba::hex(*trim) : pen.body;
    if (trim) {
        // The chest band is cut to the body; the collar above the body's top edge stays whole.
        const Rgba t = Rgba::hex(*trim);
        // The restore has to follow the band: a clip left in force would cut off the collar, which
        // rises to y 4 while the body starts at 14.
        pen.ctx.save();
        pen.ctx.clip(body);
        pen.ctx.fill(Path().roundedRect({0, 13, 100, 31}, 0, false),
                     draw::LinearGradient::evenly({10, 30}, {90, 30},
                                                  {darken(t, 0.82), lighten(t, 0.09), darken(t, 0.96), lighten(t, 0.1),
                                                   darken(t, 0.82)}));
        pen.stitch({10, 44, 90, 44}, shade, 0.7);
        pen.ctx.restore();
    }
    // Each rib is a dark line with a light one a unit to its right, which makes it look raised.
    // The tops follow the shoulder slope: 20 at the centre, 26.72 at x 26.
    for (int x = 26; x <= 74; x += 3) {
        const double top = 20 + 0.28 * std::abs(x - 50);
        pen.stitch({double(x), top, double(x), 85}, Rgba{0, 0, 0, 0.15}, 1);
        pen.stitch({double(x + 1), top, double(x + 1), 85}, Rgba{1, 1, 1, 0.16}, 0.85);
    }
    for (double s : {-1.0, 1.0}) {
        pen.stitch({sx(s, 14), 15, sx(s, 24), 32, sx(s, 27), 49, sx(s, 27), 79}, shade, 1.4);
        pen.stitch({sx(s, 15), 15, sx(s, 25), 32, sx(s, 28), 48}, highlight, 0.65);
        for (double k : {26, 29, 32, 35}) pen.stitch({sx(s, k), 29, sx(s, k + 10), 76}, Rgba{1, 1, 1, 0.17}, 0.95);
        pen.fill({sx(s, 33), 76, sx(s, 46), 74, sx(s, 45), 84, sx(s, 32), 86}, darken(pen.body, 0.9));
        pen.stitch({sx(s, 33), 76, sx(s, 46), 74}, shade, 1);
        // Six ribs across the cuff, each a third of a unit higher than the one before, because the
        // cuff slopes up from 76 to 74 towards its outer side.
        for (int i = 0; i < 6; ++i) {
            pen.stitch({sx(s, 2 * i + 34), 77 - i / 3.0, sx(s, 2 * i + 33), 85 - i / 3.0}, highlight, 0.7);
        }
    }
    pen.stitch({26, 85, 74, 85});
    for (int x = 27; x <= 73; x += 2) pen.stitch({double(x), 85.8, double(x), 93}, highlight, 0.6);

    // From here on the collar is painted back to front: outer band, dark inside, folded leaves,
    // then the zip. Each shape covers part of the one before it, so the order matters.
    const Path band = Path::polyline({35, 6, 41, 4, 59, 4, 65, 6, 64, 16, 54, 22, 46, 22, 36, 16}, true);
    pen.ctx.fill(band, darken(collarColor, 0.9));
    pen.ctx.stroke(band, shade, 1, draw::LineCap::butt, draw::LineJoin::round);
    pen.fill({36, 6, 44, 5, 56, 5, 64, 6, 50, 25}, darken(collarColor, 0.35));
    for (double s : {-1.0, 1.0}) {
        pen.fill({sx(s, 15), 6, sx(s, 5), 9, 50, 25, sx(s, 14), 16}, lighten(collarColor, 0.09));
        for (double t : {7, 9, 11, 13}) pen.stitch({sx(s, t), 10, sx(s, t - 1), 19 - 0.6 * (t - 7)}, highlight, 0.65);
    }
    pen.stitch({45, 10, 50, 24, 55, 10}, shade, 1.3);
    // The wide dark tape goes first, then the narrow metal line and the teeth on top of it; the
    // other way round the tape would hide them.
    pen.stitch({50, 22, 50, 48}, darken(collarColor, 0.32), 3.8);
    pen.stitch({50, 22, 50, 48}, Rgba::grey(0.74), 1.3);
    for (int y = 25; y <= 47; y += 2) pen.stitch({49, double(y), 51, double(y)}, shade, 0.7);
    pen.disc(47.9, 20.9, 4.2, Rgba::grey(0.91));
    pen.stitch({50, 23, 51.5, 30}, Rgba::grey(0.32), 2.9);
    pen.stitch({50, 23, 51.5, 29}, Rgba::grey(0.9), 1.5);
}

void waist(const Pen& pen) {
    pen.stitch({29, 11, 71, 11});
    pen.disc(48.5, 6.5, 3, darken(pen.body, 0.45));
    pen.stitch({37, 5, 37, 13}, highlight, 2);
    pen.stitch({63, 5, 63, 13}, highlight, 2);
}

// Shorts and trousers differ only in the hem, at 61 or 96. The fork stays at 32, and the side and
// hem stitches are measured from h, so they follow the length.
void trousers(const Pen& pen, bool shorts) {
    const double h = shorts ? 61 : 96;
    pen.cloth(Path::polyline({28, 5, 72, 5, 76, 25, 73, h, 55, h, 50, 32, 45, h, 27, h, 24, 25}, true));
    for (double s : {-1.0, 1.0}) {
        pen.stitch({sx(s, 14), 11, sx(s, 24), 23}, shade, 1.6);
        pen.stitch({sx(s, 12), 29, sx(s, 14), h - 4}, highlight, 0.9);
        pen.stitch({sx(s, 6), h - 4, sx(s, 22), h - 4});
    }
    pen.stitch({50, 10, 50, 26, 54, 22, 54, 10});
    waist(pen);
}

void skirt(const Pen& pen) {
    pen.cloth(Path::polyline({34, 10, 66, 10, 83, 80, 61, 84, 39, 84, 17, 80}, true));
    // The pleats fan out from the waist: the upper end keeps 0.58 of the lower end's distance from
    // the centre, so the one ending at x 27 starts at 36.66.
    for (double x : {27, 37, 50, 63, 73}) pen.stitch({(x - 50) * 0.58 + 50, 17, x, 80}, shade, 1.2);
    waist(pen);
}

void dress(const Pen& pen) {
    pen.cloth(Path::polyline({40, 5, 47, 6, 50, 17, 53, 6, 60, 5, 68, 21, 62, 40, 83, 91, 65, 95, 50, 96, 35, 95, 17, 91,
                              38, 40, 32, 21},
                             true));
    pen.fill({38, 37, 62, 37, 63, 43, 37, 43}, darken(pen.body, 0.76));
    for (double x : {28, 41, 59, 72}) pen.stitch({(x - 50) * 0.4 + 50, 44, x, 91}, highlight, 1.3);
    pen.stitch({20, 88, 36, 92, 64, 92, 80, 88});
}

void shoe(const Pen& pen) {
    pen.cloth(Path::polyline({5, 67, 7, 43, 14, 42, 22, 50, 31, 50, 39, 38, 47, 40, 61, 54, 77, 59, 83, 63, 84, 70, 4, 70}, true));
    pen.fill({4, 66, 57, 66, 83, 63, 84, 70, 74, 74, 5, 74}, Rgba{0.89, 0.87, 0.82, 1});
    pen.stitch({4, 66, 57, 66, 83, 63});
    pen.stitch({5, 73, 74, 73, 83, 70});
    pen.stitch({8, 49, 18, 51, 26, 65});
    pen.stitch({30, 64, 44, 51, 58, 58}, highlight, 1.5);
    // Three laces, each moved 4 to the right and 3.12 down from the last so that they follow the
    // slope of the instep.
    for (double d : {0, 4, 8}) pen.stitch({42 + d, 47 + 0.78 * d, 48 + d, 44 + 0.78 * d}, Rgba{1, 1, 1, 0.8}, 1.8);
}

void shoes(const Pen& pen) {
    // The far shoe is drawn first, shifted right and up, so the near one overlaps it. The restore
    // undoes the shift before the near shoe is drawn.
    pen.ctx.save();
    pen.ctx.translate(12, -15);
    shoe(pen);
    pen.ctx.restore();
    shoe(pen);
}

void baseballCap(const Pen& pen, std::uint32_t bodyHex, std::string_view nameAndNotes,
                 const std::optional<std::string>& word) {
    Path crown;
    crown.move(8, 60).cubic(7, 35, 20, 23, 42, 22).cubic(68, 21, 76, 34, 78, 59).quad(44, 76, 8, 60).close();
    pen.cloth(crown);
    // Each row holds the end point of a seam and the x of its curve's control point; all three
    // seams start at the top of the crown. A thin light copy 0.6 to the right gives the seam
    // depth.
    for (auto [x, y, cx] : std::array<std::array<double, 3>, 3>{{{13, 60, 16}, {34, 64, 30}, {72, 60, 69}}}) {
        Path seam;
        seam.move(42, 23).quad(cx, 28, x, y);
        pen.ctx.stroke(seam, shade, 1.5, draw::LineCap::round, draw::LineJoin::miter);
        Path lit;
        lit.move(42.6, 23).quad(cx + 0.6, 28, x + 0.6, y);
        pen.ctx.stroke(lit, highlight, 0.45, draw::LineCap::round, draw::LineJoin::miter);
    }
    for (double x : {25.45, 44.45, 61.45}) {
        pen.disc(x, 31.45, 3.1, lighten(pen.body, 0.26));
        pen.disc(x + 0.6, 32.05, 1.9, darken(pen.body, 0.3));
    }
    pen.ctx.fill(Path().ellipse({38, 20, 8, 4}), darken(pen.body, 0.85));
    Path sweat;
    sweat.move(9, 56).quad(21, 62, 34, 61);
    pen.stroke(sweat, highlight, 0.75);

    Path brim;
    brim.move(34, 63).quad(55, 53, 78, 56).cubic(88, 58, 94, 63, 96, 68).quad(94, 78, 63, 78).cubic(53, 77, 44, 65, 34, 63).close();
    pen.ctx.fill(brim, draw::LinearGradient::evenly({55, 57}, {63, 79},
                                                    {darken(pen.body, 0.55), darken(pen.body, 0.88), lighten(pen.body, 0.16)}));
    pen.ctx.stroke(brim, shade, 1.15, draw::LineCap::butt, draw::LineJoin::round);
    Path arc1, arc2, under;
    arc1.move(47, 65).quad(74, 58, 93, 68);
    arc2.move(47, 62.6).quad(74, 55.6, 93, 65.6);
    under.move(54, 74).quad(74, 81, 94, 70);
    pen.stroke(arc1, highlight, 0.65);
    pen.stroke(arc2, highlight, 0.65);
    pen.stroke(under, darken(pen.body, 0.5), 1.5);

    // The green byte alone serves as the measure of brightness. Navy 0x243857 has 56 and gets the
    // pale logo; white 0xF6F5F0 has 245 and gets a darkened body colour.
    const Rgba logo = ((bodyHex >> 8) & 0xFF) <= 162 ? Rgba{0.98, 0.96, 0.9, 1} : darken(pen.body, 0.24);
    // A bird word in the name or notes wins over the text, so such a cap shows the bird even when
    // embroidery found a word.
    if (hasAny(nameAndNotes, birdWords)) {
        pen.fill({41, 40, 49, 42, 55, 46, 61, 38, 67, 36, 61, 43, 58, 49, 55, 52, 49, 46}, logo);
        pen.stitch({53, 47, 47, 46, 42, 48}, logo, 1.1);
        pen.stitch({57, 48, 62, 46, 67, 47}, logo, 1.1);
    } else if (word) {
        const double count = static_cast<double>(text::graphemeCount(*word));
        // Longer words get smaller type: 3 letters are capped at 11, while 8 letters give 40 / 8 =
        // 5. The count cannot be zero, since embroidery returns only words of three or more
        // characters.
        pen.ctx.text(*word, {53, 46}, draw::TextStyle{std::min(40 / count, 11.0), draw::FontWeight::heavy, true, 0.6}, logo);
    }
}

void watch(const Pen& pen) {
    pen.cloth(Path().roundedRect({36, 5, 28, 90}, 6, true));
    // Three nested discs share the centre (50, 50): 24 + 26, 26 + 24 and 30 + 20 all give 50.
    pen.disc(24, 24, 52, darken(pen.body, 0.4));
    pen.disc(26, 26, 48, lighten(pen.body, 0.55));
    pen.disc(30, 30, 40, darken(pen.body, 0.57));
    for (int i = 0; i < 12; ++i) {
        // Twelve marks 30 degrees apart on a circle of radius 16. The final -1 turns each centre
        // into the corner that disc expects, so the first mark, centred on (66, 50), is passed as
        // (65, 49).
        const double angle = i * std::numbers::pi / 6;
        pen.disc(50 + 16 * std::cos(angle) - 1, 50 + 16 * std::sin(angle) - 1, 2, white);
    }
    pen.stitch({40, 43, 50, 50, 62, 40}, white, 2);
}

void hat(const Pen& pen) {
    Path crown;
    crown.move(17, 63).cubic(17, 4, 83, 4, 83, 63).close();
    pen.cloth(crown);
    pen.cloth(Path().roundedRect({14, 58, 72, 19}, 4, true));
    pen.stitch({17, 59, 83, 59});
    for (int x = 18; x <= 82; x += 2) pen.stitch({double(x), 59.8, double(x), 75}, highlight, 0.6);
}

void scarf(const Pen& pen) {
    pen.cloth(Path::polyline({24, 12, 44, 8, 69, 89, 52, 94}, true));
    pen.cloth(Path::polyline({53, 9, 74, 13, 41, 92, 23, 87}, true));
    pen.stitch({28, 76, 45, 81}, highlight, 3);
}

void bag(const Pen& pen) {
    Path handle;
    handle.move(32, 40).cubic(32, 5, 68, 5, 68, 40);
    // The handle comes before the body so that the cloth, which starts at y 34, covers its ends at
    // y 40.
    pen.stroke(handle, darken(pen.body, 0.88), 6);
    pen.cloth(Path::polyline({19, 34, 81, 34, 88, 84, 12, 84}, true));
    pen.stitch({21, 41, 50, 60, 79, 41}, shade, 2);
    pen.disc(46, 54, 8, Rgba{0.8, 0.66, 0.4, 1});
}

}  // namespace

// Besides the substring list, this accepts "cap" standing alone between spaces: "cap noir" passes,
// "cape noire" does not. Clamping end to the size makes the last word work like the others, and
// the step past it then ends the loop.
bool isCap(std::string_view foldedName) {
    if (hasAny(foldedName, capWords)) return true;
    std::size_t start = 0;
    while (start <= foldedName.size()) {
        const std::size_t end = std::min(foldedName.find(' ', start), foldedName.size());
        if (foldedName.substr(start, end - start) == "cap") return true;
        start = end + 1;
    }
    return false;
}

// Expects folded texts. The colour text is searched before the name, so a name only matters when
// the colour holds no known word; "jean" and then a neutral tone are the last resorts.
Yarn yarn(std::string_view foldedColor, std::string_view foldedName, Category category) {
    Yarn y;
    auto row = [](std::string_view s) -> std::optional<std::uint32_t> {
        // Table order decides, not the order of words in the text: "bleu marine" gives marine,
        // because its row comes before bleu.
        for (const auto& cw : colorWords) {
            if (contains(s, cw.word)) return cw.color;
        }
        return std::nullopt;
    };
    auto found = row(foldedColor);
    if (!found) found = row(foldedName);
    y.body = found ? *found : (contains(foldedName, "jean") ? 0x526E8D : 0x82968D);
    if (category == Category::top || category == Category::knit) {
        std::string both(foldedColor);
        both += ' ';
        both += foldedName;
        // A top or knit that mentions both navy and cream becomes two-toned, and the one named
        // first is the body. Colour "ecru" with name "pull marine" joins to "ecru pull marine":
        // cream at 0 beats navy at 10, so the body is cream and the trim navy. This replaces the
        // colour found above.
        const std::size_t navy = earliest(both, navyGroup), cream = earliest(both, creamGroup);
        if (navy != std::string::npos && cream != std::string::npos) {
            y.body = navy < cream ? 0x1B2D48 : 0xEEE6D5;
            y.trim = navy < cream ? 0xEEE6D5 : 0x1B2D48;
        }
    }
    return y;
}

Yarn yarn(const model::Garment& item) { return yarn(fold(item.color), fold(item.name), item.category); }

// Tests run from the specific to the general and the first match wins, so their order is part of
// the result. The cap test applies to accessories only.
Drawing drawing(const model::Garment& item) {
    const std::string name = fold(item.name);
    const Category c = item.category;
    if (c == Category::accessory && isCap(name)) return Drawing::cap;
    // A top needs a knit word in its name, while a knit qualifies by category. The notes are
    // searched for zip words only, so "laine" in the notes does not make a top a knit.
    if ((c == Category::top && hasAny(name, knitWords)) || c == Category::knit) {
        return hasAny(name + " " + fold(item.notes), zipWords) ? Drawing::zipKnit : Drawing::upperBody;
    }
    switch (c) {
        case Category::top:
        case Category::outerwear:
        case Category::knit: return Drawing::upperBody;
        case Category::bottom:
            // Tested before the shorts, so a name with both "jupe" and "short" is drawn as a
            // skirt.
            if (contains(name, "jupe")) return Drawing::skirt;
            return hasAny(name, shortWords) ? Drawing::shorts : Drawing::trousers;
        case Category::onePiece: return Drawing::dress;
        case Category::shoes: return Drawing::shoes;
        case Category::accessory: break;
    }
    // Any accessory that matches none of these lists is drawn as a bag.
    if (hasAny(name, watchWords)) return Drawing::watch;
    if (hasAny(name, hatWords)) return Drawing::hat;
    if (hasAny(name, scarfWords)) return Drawing::scarf;
    return Drawing::bag;
}

// Picks the word to print on a cap by going through the name from its last word back. In
// "Casquette Ocean noire", "noire" is a stop word and "Ocean" passes, which gives "OCEAN". If
// every word is rejected, the cap stays blank.
std::optional<std::string> embroidery(const model::Garment& item) {
    const auto words = text::splitWords(item.name, text::isLetter);
    const std::string brand = fold(item.brand);
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        const std::size_t n = text::graphemeCount(*it);
        if (n < 3 || n > 8) continue;
        const std::string f = fold(*it);
        if (std::find(stopWords.begin(), stopWords.end(), f) != stopWords.end()) continue;
        // The two tests look in opposite directions: a word is dropped if the brand contains it,
        // or if it contains a colour word itself.
        if (contains(brand, f)) continue;
        if (std::any_of(colorWords.begin(), colorWords.end(), [&f](const ColorWord& cw) { return contains(f, cw.word); })) {
            continue;
        }
        // The folded form served only for the comparisons; the word is uppercased from its
        // original spelling.
        return text::uppercased(*it, locale);
    }
    return std::nullopt;
}

// Drawings that leave part of the square empty claim a smaller box and so come out larger: 72 wide
// for bottoms and one-pieces, 64 high for shoes and caps. Trousers in 144 by 200 get min(2, 2) *
// 0.97 = 1.94, and dx = 72 - 97 = -25 puts design x 50 at 72, the centre.
std::optional<Mapping> mapping(const model::Garment& item, double width, double height) {
    const Category c = item.category;
    const double designWidth = (c == Category::bottom || c == Category::onePiece) ? 72 : 100;
    const double designHeight = (c == Category::shoes || drawing(item) == Drawing::cap) ? 64 : 100;
    const double s = std::min(width / designWidth, height / designHeight) * 0.97;
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(s > 0) || !std::isfinite(s)) return std::nullopt;
    return Mapping{s, width / 2 - 50 * s, height / 2 - 50 * s};
}

// Takes the full height, before the caption's share is removed.
bool showsCaption(const model::Garment& item, bool showName, double width, double height) {
    return showName && width >= 95 && height >= 98 && !item.name.empty();
}

// Draws nothing when mapping finds no usable scale. Otherwise the save and restore pair leaves the
// caller's transform as it was.
void drawSketch(platform::draw::Context& ctx, const model::Garment& item, double width, double height) {
    const auto m = mapping(item, width, height);
    if (!m) return;
    const Yarn y = yarn(item);
    const Pen pen{ctx, Rgba::hex(y.body)};
    const std::string name = fold(item.name);
    ctx.save();
    // The offsets are in target units, so the translation has to come before the scale, which
    // would otherwise multiply them.
    ctx.translate(m->dx, m->dy);
    ctx.scale(m->scale, m->scale);
    switch (drawing(item)) {
        case Drawing::cap: baseballCap(pen, y.body, name + " " + fold(item.notes), embroidery(item)); break;
        case Drawing::zipKnit: zipKnit(pen, y.trim); break;
        case Drawing::upperBody: upperBody(pen, item.category, name); break;
        case Drawing::skirt: skirt(pen); break;
        case Drawing::trousers: trousers(pen, false); break;
        case Drawing::shorts: trousers(pen, true); break;
        case Drawing::dress: dress(pen); break;
        case Drawing::shoes: shoes(pen); break;
        case Drawing::watch: watch(pen); break;
        case Drawing::hat: hat(pen); break;
        case Drawing::scarf: scarf(pen); break;
        case Drawing::bag: bag(pen); break;
    }
    ctx.restore();
}

// Replays a recording as canvas commands in the same order. Each point goes through the transform
// stored with its operation, so the output needs no transforms of its own; save and restore are
// still passed on because they limit the reach of a clip.
std::vector<ui::CanvasCommand> canvasCommands(const std::vector<platform::draw::Operation>& operations) {
    ui::CanvasPath out;
    auto color = [](const Rgba& c, double alpha) { return ui::Color::rgb(c.r, c.g, c.b, c.a * alpha); };
    auto path = [&out](const draw::Operation& op) {
        auto m = [&op](draw::Point p) { return op.transform.apply(p); };
        for (const auto& el : op.path.elements()) {
            switch (el.op) {
                case draw::PathOp::move: { auto p = m(el.p[0]); out.move(p.x, p.y); break; }
                case draw::PathOp::line: { auto p = m(el.p[0]); out.line(p.x, p.y); break; }
                case draw::PathOp::quad: {
                    auto c = m(el.p[0]), p = m(el.p[1]);
                    out.quad(c.x, c.y, p.x, p.y);
                    break;
                }
                case draw::PathOp::cubic: {
                    auto c1 = m(el.p[0]), c2 = m(el.p[1]), p = m(el.p[2]);
                    out.cubic(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
                    break;
                }
                case draw::PathOp::close: out.close(); break;
            }
        }
    };
    auto cap = [](draw::LineCap c) {
        return c == draw::LineCap::round ? ui::LineCap::round : c == draw::LineCap::square ? ui::LineCap::square : ui::LineCap::butt;
    };
    auto join = [](draw::LineJoin j) {
        return j == draw::LineJoin::round ? ui::LineJoin::round : j == draw::LineJoin::bevel ? ui::LineJoin::bevel : ui::LineJoin::miter;
    };
    // The factor k is the square root of the transform's determinant, which translation does not
    // affect. At a scale of 1.94, k is 1.94 and a 0.95 outline becomes about 1.84 wide.
    for (const auto& op : operations) {
        // The drawings scale uniformly, so one factor maps widths and sizes.
        const double k = std::sqrt(std::abs(op.transform.a * op.transform.d - op.transform.b * op.transform.c));
        switch (op.kind) {
            case draw::OperationKind::save: out.save(); break;
            case draw::OperationKind::restore: out.restore(); break;
            case draw::OperationKind::fill: path(op); out.fill(color(op.color, op.alpha)); break;
            case draw::OperationKind::stroke:
                path(op);
                out.stroke(color(op.color, op.alpha), op.width * k, cap(op.cap), join(op.join));
                break;
            case draw::OperationKind::clip: path(op); out.clip(); break;
            case draw::OperationKind::gradient: {
                path(op);
                // Only the end points of the axis need mapping; stop locations are relative to it
                // and stay as they are.
                const auto a = op.transform.apply(op.gradient.start), b = op.transform.apply(op.gradient.end);
                std::vector<ui::CanvasStop> stops;
                for (const auto& s : op.gradient.stops) stops.push_back({s.location, color(s.color, op.alpha)});
                out.gradient(a.x, a.y, b.x, b.y, std::move(stops));
                break;
            }
            case draw::OperationKind::text: {
                const auto at = op.transform.apply(op.at);
                ui::Font font = ui::Font::system(op.style.size * k,
                                                 op.style.weight == draw::FontWeight::heavy ? ui::Weight::heavy : ui::Weight::regular,
                                                 op.style.rounded ? ui::Design::rounded : ui::Design::standard);
                out.text(op.text, at.x, at.y, font, color(op.color, op.alpha), op.style.letterSpacing * k);
                break;
            }
        }
    }
    return out.take();
}

}  // namespace brindlery::design::sketch

namespace brindlery::design {

ui::Node GarmentSketch::body() const {
    const bool caption = sketch::showsCaption(item, showName, width, height);
    // Caption space comes off the canvas height, clamped at zero. A height of zero is harmless, as
    // mapping then yields nothing and the recording stays empty.
    const double canvasHeight = std::max(0.0, caption ? height - sketch::captionHeight : height);
    platform::draw::RecordingContext rec;
    sketch::drawSketch(rec, item, width, canvasHeight);
    ui::Node canvas = ui::Canvas(sketch::canvasCommands(rec.operations()));
    // Gives the canvas the same size the commands were computed for, so that sketch and canvas
    // coordinates agree.
    if (auto* spec = canvas.as<ui::CanvasSpec>()) {
        spec->width = width;
        spec->height = canvasHeight;
    }
    canvas.frame(width, canvasHeight)
        .shadow(ui::Shadow{ui::Color::dynamic("", {0, 0, 0, 0.13}, {1, 1, 1, 0.25}), 1.7, 0, 1.4});
    std::vector<ui::Node> rows;
    rows.push_back(std::move(canvas));
    if (caption) {
        rows.push_back(ui::Text(item.name)
                           .font(ui::Font::caption2)
                           .fontWeight(ui::Weight::medium)
                           .lineLimit(1)
                           .minimumScaleFactor(0.86)
                           .foreground(Palette::ink())
                           .padding(ui::EdgeInsets::horizontal(2)));
    }
    return ui::VStack(std::move(rows)).spacing(3);
}

}  // namespace brindlery::design
