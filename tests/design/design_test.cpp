/*
 * Pins the design layer to exact values: palette colours in both appearances, font bands, button
 * and icon looks, and the appearance picker. Components that need no window are tested by calling
 * body or makeBody and reading the modifiers of the returned Node. The rest mount a small View in
 * a Probe, which finds nodes by text or identifier and performs picks. The picker tests share a
 * defaults store in a temporary folder, so a choice made in the view is checked by reading its key
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/probe.hpp"

namespace brindlery::design {
namespace {

using namespace ui;

// Splits a 0xRRGGBB number into channels from 0 to 1: 0x101013 gives 16/255, 16/255 and 19/255.
// Alpha is fixed at 1, so the palette entries compared with it must be opaque.
Rgba hex(unsigned v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1}; }

TEST(Palette, EveryColourResolvesToItsPairAndUnspecifiedIsLight) {
    struct Case { const Color& color; const char* name; unsigned light, dark; };
    const Case cases[] = {
        {Palette::paper(), "paper", 0xF6F5F2, 0x101013},
        {Palette::surface(), "surface", 0xFFFFFF, 0x1C1C21},
        {Palette::photoSurface(), "photoSurface", 0xFFFFFF, 0x383840},
        {Palette::ink(), "ink", 0x101013, 0xF8F7F5},
        {Palette::muted(), "muted", 0x60606A, 0xBDBDC7},
        {Palette::forest(), "forest", 0x121216, 0xF5F5F7},
        {Palette::onForest(), "onForest", 0xFFFFFF, 0x18181B},
        {Palette::haze(), "haze", 0xE8EAFE, 0x282942},
        {Palette::flax(), "flax", 0xEAE9E6, 0x2B2B32},
        {Palette::ulvarBlue(), "ulvarBlue", 0x394DE8, 0xA9B4FF},
        {Palette::ulvarWash(), "ulvarWash", 0xE8EBFF, 0x272B4A},
        {Palette::copper(), "copper", 0x8A4E20, 0xF1B78B},
        {Palette::onCopper(), "onCopper", 0xFFFFFF, 0x38200D},
        {Palette::garmentShade(), "garmentShade", 0x171E1B, 0x040A07},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.color.name, c.name);
        EXPECT_EQ(c.color.resolve(ColorScheme::light), hex(c.light));
        EXPECT_EQ(c.color.resolve(ColorScheme::dark), hex(c.dark));
    }
    EXPECT_EQ(&Palette::ink(), &Palette::ink());  // made once, then shared
}

// A screen painted with the palette, under whatever appearance the environment gives.
class Painted : public View {
public:
    Node body(Context&) override { return VStack({Text("Bonjour").foreground(Palette::ink())}).background(Palette::paper()); }
};

TEST(Palette, UnspecifiedAppearanceDrawsLightAndSwitchingKeepsTheValues) {
    Painted root;
    Environment env;  // no preferred scheme: the system's, light by default
    Probe probe(root, env);
    const Node& text = probe.node("Bonjour");
    EXPECT_EQ(text.scheme, ColorScheme::light);
    EXPECT_EQ(text.mods.foreground->resolve(text.scheme), hex(0x101013));

    // The order matters: store the scheme in the window's environment, invalidate so the tree
    // counts as stale, then settle so it is rebuilt before the node is read.
    probe.window().environment().preferredColorScheme = ColorScheme::dark;
    probe.window().invalidate();
    probe.settle();
    // Looked up afresh, because text refers to a node of the earlier render and is not relied on
    // after the rebuild.
    const Node& dark = probe.node("Bonjour");
    EXPECT_EQ(dark.scheme, ColorScheme::dark);
    EXPECT_EQ(*dark.mods.foreground, Palette::ink());  // the same value, resolved the other way
    EXPECT_EQ(dark.mods.foreground->resolve(dark.scheme), hex(0xF8F7F5));
}

TEST(Fonts, BookBands) {
    struct Case { double size; Font expected; };
    // Most sizes sit on a band's lower edge or 0.1 under it, which shows that the edge belongs to
    // the upper band: 26 is still title, 25.9 already title2. Under 18 the size is passed on
    // unrounded, so 17.9 stays 17.9.
    const Case cases[] = {
        {40, Font::largeTitle.weighted(Weight::heavy)}, {32, Font::largeTitle.weighted(Weight::heavy)},
        {31.9, Font::title.weighted(Weight::heavy)},    {26, Font::title.weighted(Weight::heavy)},
        {25.9, Font::title2.weighted(Weight::bold)},    {21, Font::title2.weighted(Weight::bold)},
        {20.9, Font::title3.weighted(Weight::bold)},    {18, Font::title3.weighted(Weight::bold)},
        {17.9, Font::system(17.9, Weight::semibold)},   {11, Font::system(11, Weight::semibold)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(Fonts::book(c.size), c.expected);
    }
    EXPECT_FALSE(Fonts::book(17.9).style.has_value());  // fixed below 18
    EXPECT_EQ(Fonts::smallCaps(), Font::caption2.weighted(Weight::semibold));
}

TEST(CapsuleAction, PressedLookFollowsReduceMotion) {
    struct Case { bool pressed, reduceMotion; double opacity, scale, spring; };
    // Opacity depends on pressed alone and spring on reduceMotion alone; the scale needs both,
    // shrinking to 0.976 when pressed with motion allowed.
    const Case cases[] = {
        {false, false, 1, 1, 0.18}, {true, false, 0.8, 0.976, 0.18},
        {false, true, 1, 1, 0},     {true, true, 0.8, 1, 0},  // dimmed, not scaled, not animated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressed << c.reduceMotion);
        Node body = CapsuleAction{true}.makeBody(Text("Porter"), c.pressed, c.reduceMotion);
        EXPECT_DOUBLE_EQ(*body.mods.opacity, c.opacity);
        EXPECT_DOUBLE_EQ(*body.mods.scale, c.scale);
        ASSERT_TRUE(body.mods.pressEffect);
        EXPECT_DOUBLE_EQ(body.mods.pressEffect->springResponse, c.spring);
    }
}

TEST(CapsuleAction, FilledAndUnfilledColoursAndOneShrinkingLine) {
    // Nothing is measured here. The checks read the limits a layout would apply: one line, text
    // shrunk to no less than 80 percent, at least 50 high and as wide as the space offered.
    Node filled = CapsuleAction{true}.makeBody(Text("Un libellé vraiment très long pour un bouton"), false, false);
    EXPECT_EQ(*filled.mods.foreground, Palette::onForest());
    EXPECT_EQ(filled.mods.background->color, Palette::forest());
    EXPECT_EQ(filled.mods.background->shape.kind, ShapeKind::capsule);
    EXPECT_EQ(*filled.mods.lineLimit, 1);
    EXPECT_DOUBLE_EQ(*filled.mods.minimumScaleFactor, 0.8);
    EXPECT_EQ(filled.mods.frame->minHeight, 50);
    EXPECT_EQ(filled.mods.frame->maxWidth, infinity);
    EXPECT_EQ(*filled.mods.font, Font::subheadline.weighted(Weight::semibold));

    Node plain = CapsuleAction{false}.makeBody(Text("Annuler"), false, false);
    EXPECT_EQ(*plain.mods.foreground, Palette::forest());
    EXPECT_EQ(plain.mods.background->color, Palette::flax());
}

TEST(RoundIcon, ActiveLookAndGlyphCappedAtXxxLarge) {
    Node on = RoundIcon{"pin.fill", true}.body();
    Node off = RoundIcon{"pin.fill", false}.body();
    EXPECT_EQ(*on.mods.foreground, Palette::onForest());
    EXPECT_EQ(on.mods.background->color, Palette::forest());
    EXPECT_EQ(*off.mods.foreground, Palette::forest());
    EXPECT_EQ(off.mods.background->color, Palette::surface());
    for (const Node* n : {&on, &off}) {
        EXPECT_EQ(n->mods.background->shape.kind, ShapeKind::circle);
        EXPECT_EQ(*n->mods.background->stroke, Palette::ink().opacity(0.08));
        EXPECT_EQ(n->mods.frame->width, 40);
        EXPECT_EQ(n->mods.frame->height, 40);
    }
    // The sizes lie below, on and above the cap, which tells a clamp from a fixed assignment:
    // small must stay small, while accessibility5 comes down to xxxLarge.
    for (auto size : {DynamicTypeSize::small, DynamicTypeSize::xxxLarge, DynamicTypeSize::accessibility5}) {
        Environment env;
        env.textSize = size;
        // No window is involved, so the node's environment changes are run by hand, in list order,
        // on a fresh Environment.
        for (auto& change : on.behaviour->environment) change(env);
        EXPECT_EQ(env.textSize, std::min(size, DynamicTypeSize::xxxLarge));
    }
}

// The settings section inside a screen that hands it the user defaults.
class Settings : public View {
public:
    explicit Settings(platform::defaults::UserDefaults& d) : defaults(d) {}
    platform::defaults::UserDefaults& defaults;
    ThemeOptions options;
    Node body(Context&) override { return Embed(options).environmentObject(defaults); }
};

class ThemeOptionsTest : public testing::Test {
protected:
    static std::filesystem::path makeFolder() {
        auto f = std::filesystem::temp_directory_path() / ("design-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(f);
        return f;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder = makeFolder();  // before the store that lives in it
    // Declared before defaults, whose callback posts into it: members are built in this order and
    // destroyed in reverse, so the queue exists for the store's whole life. Neither test runs the
    // queued jobs.
    ManualQueue posted;
    platform::defaults::UserDefaults defaults{folder / "defaults.json",
                                              [this](std::function<void()> job) { posted.post(std::move(job)); }};
};

TEST_F(ThemeOptionsTest, ChoosingSombreWritesTwo) {
    Settings root(defaults);
    Probe probe(root);
    EXPECT_TRUE(probe.shows("Apparence"));
    EXPECT_EQ(probe.node("appearance").as<PickerSpec>()->selected, 0u);  // nothing stored: follow the system
    probe.pick("appearance", "Sombre");
    // Picker position and stored number coincide: Sombre is position 2 and stores 2. The write can
    // be read back at once, without draining posted.
    EXPECT_EQ(defaults.get<int>("Morvel.mode").value, 2);
    EXPECT_EQ(probe.node("appearance").as<PickerSpec>()->selected, 2u);
    probe.pick("appearance", "Système");
    EXPECT_EQ(defaults.get<int>("Morvel.mode").value, 0);
}

TEST_F(ThemeOptionsTest, StoredValueOutsideTheOptionsSelectsNoneAndMeansLight) {
    // One value just past the last option, one below the first and one further out. A new view and
    // probe each round make the picker start from the stored value.
    for (int stored : {3, -1, 7}) {
        defaults.set("Morvel.mode", std::int64_t{stored});
        Settings root(defaults);
        Probe probe(root);
        EXPECT_FALSE(probe.node("appearance").as<PickerSpec>()->selected.has_value()) << stored;
        EXPECT_EQ(themeScheme(stored), ColorScheme::light);
    }
    // Among the values tried, 0 alone forces no scheme; unknown numbers fall to light instead of
    // following the system.
    EXPECT_EQ(themeScheme(0), std::nullopt);
    EXPECT_EQ(themeScheme(1), ColorScheme::light);
    EXPECT_EQ(themeScheme(2), ColorScheme::dark);
}

}  // namespace
}  // namespace brindlery::design
