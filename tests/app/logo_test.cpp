/*
 * Checks the drawn mark and the progress view by measuring their canvas commands instead of
 * comparing images. contours() splits a command list into closed shapes and bounds() measures
 * them, so the tests can state sizes and ratios in numbers. The drawing tests rely on a fixed
 * layout: the first six commands paint the background and the mark starts at index 6. The last
 * test runs the view on a manual clock, with and without reduced motion.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "app/logo.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/probe.hpp"

namespace brindlery::app {
namespace {

using ui::CanvasCommand;
using ui::CanvasOp;

// Starts inside out, with the minimum at 1e9 and the maximum at -1e9, so the first point added
// sets all four sides. A box without points stays inside out.
struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

// The end points of the commands (control points left out), from `from` on.
Box bounds(const std::vector<CanvasCommand>& cmds, std::size_t from = 0) {
    Box b;
    for (std::size_t i = from; i < cmds.size(); ++i) {
        const auto& c = cmds[i];
        // Moves and lines keep their point in v[0] and v[1]. A cubic's end point is in v[4] and
        // v[5], after its two control points. Closes and fills add nothing.
        if (c.op == CanvasOp::move || c.op == CanvasOp::line) b.add(c.v[0], c.v[1]);
        if (c.op == CanvasOp::cubic) b.add(c.v[4], c.v[5]);
    }
    return b;
}

// Contours: each starts with a move and ends with a close, made of lines and cubics only.
std::vector<std::vector<CanvasCommand>> contours(const std::vector<CanvasCommand>& cmds) {
    std::vector<std::vector<CanvasCommand>> out;
    for (const auto& c : cmds) {
        // A move opens a new contour, so the following commands are collected there up to the next
        // move.
        if (c.op == CanvasOp::move) out.emplace_back();
        EXPECT_FALSE(out.empty()) << "a contour starts with a move";
        // Without an open contour back() would be undefined, so the command is skipped once the
        // failure is recorded.
        if (out.empty()) continue;
        out.back().push_back(c);
    }
    return out;
}

TEST(EldroSign, OutlinesAreClosedContoursWithinTheDesignSpace) {
    for (bool compact : {true, false}) {
        const auto o = EldroSign::paths(compact);
        for (const auto* part : {&o.letters, &o.center}) {
            for (const auto& contour : contours(*part)) {
                EXPECT_EQ(contour.back().op, CanvasOp::close);
                for (const auto& c : contour)
                    EXPECT_TRUE(c.op == CanvasOp::move || c.op == CanvasOp::line || c.op == CanvasOp::cubic ||
                                c.op == CanvasOp::close);
            }
        }
        Box all = bounds(o.letters);
        const Box c = bounds(o.center);
        // Two opposite corners are enough to take in the whole box of the centre part.
        all.add(c.x0, c.y0), all.add(c.x1, c.y1);
        EXPECT_NEAR(all.y0, -18, 1);
        EXPECT_LE(all.y1, 338);
        EXPECT_GT(all.y1, 320);
        // The outline may span -512 to 512, the same 1024 units that the width is divided by in
        // the size test.
        EXPECT_GE(all.x0, -512);
        EXPECT_LE(all.x1, 512);
        EXPECT_EQ(contours(o.center).size(), 2u) << "the swash and its counter";
    }
    // The compact variant is the heavier one, and the one the mark uses.
    EXPECT_EQ(EldroSign::logo().letters, EldroSign::paths(true).letters);
    EXPECT_NE(EldroSign::paths(false).letters, EldroSign::paths(true).letters);
}

TEST(EldroSign, TheDotIsACircleEightyUnitsAcrossUnderTheLean) {
    const auto all = contours(EldroSign::paths(true).letters);
    // Four-cubic contours are the ovals: the bowl's two and the dot.
    std::vector<Box> ovals;
    for (const auto& c : all) {
        // Six commands are one move, four cubics and one close, which picks out the ovals and
        // leaves out shapes that also have lines.
        if (c.size() == 6 && std::count_if(c.begin(), c.end(), [](auto& x) { return x.op == CanvasOp::cubic; }) == 4)
            ovals.push_back(bounds(c));
    }
    ASSERT_EQ(ovals.size(), 3u);
    // Relies on the dot being the last oval in the outline.
    const Box& dot = ovals.back();
    // The lean only shifts points sideways, so the height is exact. The width may differ from 80
    // by 80 × 0.065 = 5.2, which the tolerance of 6 below allows.
    EXPECT_NEAR(dot.y1 - dot.y0, 80, 1e-9);
    // The lean moves the top and bottom points sideways by 80 × 0.065 between them.
    EXPECT_NEAR(dot.x1 - dot.x0, 80, 6);
}

TEST(EldroSign, BreathingAndTheSideThatDecidesTheSize) {
    // No phase means full size, like phase 0. The mark is smallest at 0.5 and back to full size at
    // 1, so one breath runs into the next without a jump.
    EXPECT_DOUBLE_EQ(EldroSign::breathing(std::nullopt), 1);
    EXPECT_DOUBLE_EQ(EldroSign::breathing(0.0), 1);
    EXPECT_NEAR(EldroSign::breathing(0.5), 0.936, 1e-12);
    EXPECT_NEAR(EldroSign::breathing(1.0), 1, 1e-12);
    // Wide and flat: the height decides; narrow and tall: the width.
    EXPECT_DOUBLE_EQ(EldroSign::scale(2000, 100, std::nullopt), 100 * 0.65 / 354);
    // The smaller candidate wins: 100 / 1024 is about 0.098, against 2000 * 0.65 / 354, about
    // 3.67, for the height. In the wide case above it is 0.18 from the height against 1.95 from
    // the width.
    EXPECT_DOUBLE_EQ(EldroSign::scale(100, 2000, std::nullopt), 100.0 / 1024);
}

TEST(EldroSign, DrawingFillsWhiteThenTheMarkCentredInBlack) {
    const auto full = EldroSign::draw(80, 80, std::nullopt);
    ASSERT_GE(full.size(), 6u);
    // The background outline closes at index 4 and is filled at index 5, so the mark begins at
    // index 6.
    EXPECT_EQ(full[4].op, CanvasOp::close);
    EXPECT_EQ(full[5].op, CanvasOp::fill);
    EXPECT_EQ(full[5].color, ui::Color::grey(1));
    EXPECT_EQ(full.back().op, CanvasOp::fill);
    EXPECT_EQ(full.back().color, ui::Color::grey(0));
    EXPECT_EQ(std::count_if(full.begin(), full.end(), [](auto& c) { return c.op == CanvasOp::fill; }), 2)
        << "letters and swash in one fill, for the non-zero rule across them";

    // Measured from index 6, since the background would otherwise hide the size of the mark.
    const Box a = bounds(full, 6), b = bounds(EldroSign::draw(80, 80, 0.5), 6);
    EXPECT_NEAR((b.x1 - b.x0) / (a.x1 - a.x0), 0.936, 1e-9);
    // Breathing shrinks around the centre, where the design point (0, 163) sits.
    const double s = EldroSign::scale(80, 80, std::nullopt);
    // At 80 by 80 the width decides: s = 80 / 1024 = 0.078. The top edge is then expected at 40 -
    // 181 * 0.078, about 25.9.
    EXPECT_NEAR(a.y0, 40 + (-18 - 163) * s, 0.5);
}

TEST(LoomProgress, PhaseAndDotOpacities) {
    // The end of a 2.15 second breath gives phase 1. Under reduced motion the phase is 0.5 here,
    // not a position taken from the elapsed 7 seconds.
    EXPECT_DOUBLE_EQ(LoomProgress::phaseAt(2.15, false), 1);
    EXPECT_DOUBLE_EQ(LoomProgress::phaseAt(7, true), 0.5);
    const double first[] = {0.930, 0.644, 0.217}, still[] = {0.658, 0.224, 0.280};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(LoomProgress::dotOpacity(0, i), first[i], 5e-4) << i;
        EXPECT_NEAR(LoomProgress::dotOpacity(0.5, i), still[i], 5e-4) << i;
    }
}

TEST(LoomProgress, MovesOnTheClockAndStandsStillUnderReduceMotion) {
    platform::runtime::Runtime rt(platform::runtime::RuntimeOptions::manualMode());
    LoomProgress loom("Ta tenue prend forme");
    // Puts the view in a window and supplies the runtime as an environment object.
    struct Root : ui::View {
        explicit Root(LoomProgress& l, platform::runtime::Runtime& r) : loom(l), rt(r) {}
        ui::Node body(ui::Context&) override { return ui::Embed(loom).environmentObject(rt); }
        LoomProgress& loom;
        platform::runtime::Runtime& rt;
    } root(loom, rt);
    // Finds the canvas by its label and measures the mark without the background. A missing canvas
    // records a failure and gives 0 instead of reading through a null pointer.
    auto markWidth = [](ui::Probe& p) {
        const auto* c = p.node("Ulvar!").as<ui::CanvasSpec>();
        EXPECT_NE(c, nullptr);
        if (!c) return 0.0;
        const Box b = bounds(c->commands, 6);
        return b.x1 - b.x0;
    };
    {
        ui::Probe probe(root, rt);
        probe.settle();
        EXPECT_TRUE(probe.exists("Ta tenue prend forme"));
        const double full = markWidth(probe);
        // Half of the 2.15 second breath, so the phase is 0.5 and the width factor 0.936.
        probe.advance(1.075);
        EXPECT_NEAR(markWidth(probe) / full, 0.936, 0.002) << "smallest half-way through a breath";
    }
    // A second runtime with its own clock, so the pending count below cannot include frames asked
    // for by the moving view.
    platform::runtime::Runtime quiet(platform::runtime::RuntimeOptions::manualMode());
    ui::Environment env;
    env.reduceMotion = true;
    LoomProgress still("Un instant");
    Root stillRoot(still, quiet);
    ui::Probe probe(stillRoot, quiet, env);
    probe.settle();
    const double before = markWidth(probe);
    EXPECT_EQ(quiet.virtualClock().pendingCount(), 0u) << "no frames asked for under reduce motion";
    probe.advance(1.0);
    EXPECT_DOUBLE_EQ(markWidth(probe), before);
}

}  // namespace
}  // namespace brindlery::app
