/*
 * Checks path geometry, the recording context and bitmap rendering by comparing results with
 * values worked out by hand. The path tests look at elements and bounds without drawing. The
 * render tests pass a drawing callback to renderBitmap and sample the bytes it returns through one
 * pixel helper. Recording and rendering meet in the replay test, where one drawing runs both
 * directly and through recorded operations and must give identical bytes.
 */
#include <gtest/gtest.h>

#include "platform/draw/draw.hpp"

namespace brindlery::platform::draw {
namespace {

// Channels are widened from bytes to int so that tolerance checks and failure messages work on
// plain numbers.
struct Pixel {
    int r, g, b, a;
};
// Rows are found through bytesPerRow, not width * 4, so padded rows would still be read correctly.
// Nothing checks x and y, so callers must stay inside the bitmap.
Pixel at(const image::Bitmap& bm, int x, int y) {
    const auto* p = bm.pixels.data() + static_cast<std::size_t>(y) * bm.bytesPerRow + static_cast<std::size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(PathTest, BoundsFollowCurvesNotTheirControls) {
    Path cubic;
    // At the middle of the curve y is (63 + 3*4 + 3*4 + 63) / 8 = 18.75, which is the minimum
    // expected below.
    cubic.move(17, 63).cubic(17, 4, 83, 4, 83, 63);
    const Rect b = cubic.bounds();
    EXPECT_DOUBLE_EQ(b.minX(), 17);
    EXPECT_DOUBLE_EQ(b.maxX(), 83);
    EXPECT_NEAR(b.minY(), 18.75, 1e-9);  // the curve's top, well below its controls at y 4
    EXPECT_DOUBLE_EQ(b.maxY(), 63);

    Path quad;
    // The quadratic peaks halfway too: (8 + 2*31 + 8) / 4 = 19.5, although its control point is at
    // y 31.
    quad.move(38, 8).quad(50, 31, 62, 8);
    EXPECT_NEAR(quad.bounds().maxY(), 19.5, 1e-9);

    Path e;
    e.ellipse({24, 24, 52, 52});
    EXPECT_NEAR(e.bounds().x, 24, 1e-9);
    EXPECT_NEAR(e.bounds().width, 52, 1e-9);
    EXPECT_EQ(Path().bounds(), Rect{});
}

TEST(PathTest, RoundedRectanglesStayInsideTheirRectangle) {
    for (bool continuous : {false, true}) {
        // Radius 500 is far more than half of the 28 wide side, so it must be limited or the
        // outline would leave the rectangle.
        for (double radius : {0.0, 6.0, 500.0}) {
            Path p;
            p.roundedRect({36, 5, 28, 90}, radius, continuous);
            const Rect b = p.bounds();
            EXPECT_NEAR(b.minX(), 36, 1e-9);
            EXPECT_NEAR(b.maxX(), 64, 1e-9);
            EXPECT_NEAR(b.minY(), 5, 1e-9);
            EXPECT_NEAR(b.maxY(), 95, 1e-9);
        }
    }
    Path none;
    // A rectangle without width must add no elements at all, not a degenerate outline.
    none.roundedRect({0, 0, 0, 10}, 3);
    EXPECT_TRUE(none.empty());
}

TEST(PathTest, PolylineClosesOnRequestAndIgnoresAnOddCoordinate) {
    // The numbers pair up as (1,2) and (3,4), and the lone 5 is dropped. Two points plus the close
    // make three elements.
    const Path p = Path::polyline({1, 2, 3, 4, 5}, true);
    ASSERT_EQ(p.elements().size(), 3u);
    EXPECT_EQ(p.elements()[1].p[0], (Point{3, 4}));
    EXPECT_EQ(p.elements()[2].op, PathOp::close);
}

TEST(RecordingTest, KeepsTransformAndAlphaOfEachOperationAndRestoresThem) {
    RecordingContext ctx;
    ctx.save();
    ctx.translate(10, 20);
    ctx.scale(2, 2);
    ctx.setAlpha(0.5);
    ctx.fill(Path::polyline({0, 0, 1, 0, 1, 1}, true), Rgba::hex(0xFF0000));
    ctx.restore();
    ctx.restore();  // unmatched: ignored
    ctx.stroke(Path::polyline({0, 0, 1, 1}, false), Rgba{}, 2, LineCap::round, LineJoin::round);
    const auto& ops = ctx.operations();
    // Eight calls leave four operations. Transform and alpha changes are carried by the operations
    // that follow them, and the unmatched restore leaves no entry.
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[1].kind, OperationKind::fill);
    // The scale applies before the translation: (1*2 + 10, 1*2 + 20) = (12, 22).
    EXPECT_EQ(ops[1].transform.apply({1, 1}), (Point{12, 22}));
    EXPECT_DOUBLE_EQ(ops[1].alpha, 0.5);
    EXPECT_EQ(ops[3].transform, Transform{});
    EXPECT_DOUBLE_EQ(ops[3].alpha, 1);
    EXPECT_EQ(ctx.paintCount(), 2u);
}

TEST(RenderTest, FillsWithTheNonZeroRuleAndStraightAlpha) {
    const auto bm = renderBitmap(20, 10, [](Context& c) {
        // Two squares wound the same way: the overlap stays filled under the non-zero rule.
        Path p = Path::polyline({0, 0, 12, 0, 12, 10, 0, 10}, true);
        p.move(8, 0).line(20, 0).line(20, 10).line(8, 10).close();
        c.setAlpha(0.5);
        c.fill(p, Rgba::hex(0x2040C0));
    });
    ASSERT_EQ(bm.width, 20);
    // Columns 2 and 18 lie in one square each, column 10 in the overlap from 8 to 12, which must
    // not be painted twice as dark.
    for (int x : {2, 10, 18}) {
        const Pixel px = at(bm, x, 5);
        // Alpha 0.5 gives about 128 while the colour stays at full strength. Premultiplied bytes
        // would show red near 0x10 instead of 0x20.
        EXPECT_NEAR(px.a, 128, 1);
        EXPECT_NEAR(px.r, 0x20, 2);
        EXPECT_NEAR(px.b, 0xC0, 2);
    }
}

TEST(RenderTest, GradientClipTransformAndShadow) {
    const auto bm = renderBitmap(40, 40, [](Context& c) {
        c.save();
        c.translate(10, 10);
        c.scale(2, 2);
        // The 10 unit clip covers device pixels 10 to 30 after the transform, and the gradient
        // runs over the same span. Pixel 11 is therefore near black and pixel 28 near white.
        c.clip(Path().roundedRect({0, 0, 10, 10}, 0, false));
        c.fill(Path().roundedRect({-100, -100, 200, 200}, 0, false),
               LinearGradient::evenly({0, 5}, {10, 5}, {Rgba::hex(0x000000), Rgba::hex(0xFFFFFF)}));
        c.restore();
    }, Shadow{Rgba{0, 0, 0, 1}, 2, 0, 4});
    EXPECT_EQ(at(bm, 5, 5).a, 0);          // clipped away
    EXPECT_LT(at(bm, 11, 20).r, 40);       // dark start of the gradient
    EXPECT_GT(at(bm, 28, 20).r, 215);      // light end
    EXPECT_EQ(at(bm, 20, 20).a, 255);
    const Pixel below = at(bm, 20, 32);    // under the drawing: only the shadow
    EXPECT_GT(below.a, 60);
    EXPECT_EQ(below.r, 0);
    EXPECT_EQ(at(bm, 20, 3).a, 0);         // the shadow falls downwards only
}

TEST(RenderTest, TextIsCentredOnItsPoint) {
    const auto bm = renderBitmap(80, 40, [](Context& c) {
        c.text("NY", {40, 20}, TextStyle{16, FontWeight::heavy, true, 0.6}, Rgba{});
    });
    int minX = 80, maxX = -1, minY = 40, maxY = -1;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            // The threshold leaves out faint antialiased edges, which would widen the measured
            // box.
            if (at(bm, x, y).a > 100) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    // Without this stop the starting values would pass as centred: (80 - 1) / 2 = 39.5 and (40 -
    // 1) / 2 = 19.5 are both within the tolerances.
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_NEAR((minX + maxX) / 2.0, 40, 3);
    EXPECT_NEAR((minY + maxY) / 2.0, 20, 4);
}

TEST(RenderTest, ReplayOfARecordingPaintsTheSamePixels) {
    auto drawing = [](Context& c) {
        // These two calls stand outside save and restore, so the stroke after the restore still
        // depends on them and replay has to reproduce that.
        c.translate(4, 2);
        c.scale(3, 3);
        c.save();
        c.clip(Path().ellipse({0, 0, 8, 8}));
        c.fill(Path().roundedRect({0, 0, 8, 8}, 2), Rgba::hex(0x498064));
        c.restore();
        c.stroke(Path::polyline({0, 9, 8, 9}, false), Rgba::hex(0x793041), 1, LineCap::round, LineJoin::round);
    };
    RecordingContext rec;
    drawing(rec);
    const auto direct = renderBitmap(32, 32, drawing);
    const auto replayed = renderBitmap(32, 32, [&rec](Context& c) { replay(rec.operations(), c); });
    EXPECT_EQ(direct.pixels, replayed.pixels);
}

TEST(RenderTest, RefusesEmptyOrHugeCanvasesAndSurvivesAZeroScale) {
    auto nothing = [](Context&) {};
    EXPECT_THROW(renderBitmap(0, 10, nothing), image::ImageError);
    EXPECT_THROW(renderBitmap(10, 100000, nothing), image::ImageError);
    const auto bm = renderBitmap(4, 4, [](Context& c) {
        // A zero scale has no inverse, so the fill must end quietly and leave the canvas
        // transparent.
        c.scale(0, 0);
        c.fill(Path().roundedRect({0, 0, 4, 4}, 0), Rgba{});
    });
    EXPECT_EQ(at(bm, 2, 2).a, 0);
}

}  // namespace
}  // namespace brindlery::platform::draw
