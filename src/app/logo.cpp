/*
 * Computes the brand mark as vector paths and builds the still and animated views that show it.
 * The outlines are laid out in a fixed design space, sheared as they are recorded, then copied,
 * scaled and shifted into the requested area for each drawing. The loading view derives its frame
 * from the time since its first render, and a coroutine invalidates the window at intervals to
 * bring about the next one. Contour direction matters: the non-zero rule tells solid shapes from
 * holes by it.
 */
#include "app/logo.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "platform/runtime/runtime.hpp"
#include "ui/window.hpp"

namespace brindlery::app {

using ui::CanvasCommand;
using ui::CanvasOp;

namespace {

constexpr double slant = 0.065;
constexpr double pivotY = 166;
constexpr double designHeight = 354;
constexpr double designWidth = 1024;
constexpr double centreY = 163;
// Control-point distance of a quarter ellipse drawn with one cubic curve.
constexpr double kappa = 0.5522847498307936;

// Builds outlines with the forward lean applied to every point, control points included (a shear
// is affine, so the curves stay exact).
class Outline {
public:
    explicit Outline(std::vector<CanvasCommand>& out) : out_(out) {}

    Outline& move(double x, double y) { return add(CanvasOp::move, {x, y}); }
    Outline& line(double x, double y) { return add(CanvasOp::line, {x, y}); }
    Outline& cubic(double ax, double ay, double bx, double by, double x, double y) {
        return add(CanvasOp::cubic, {ax, ay, bx, by, x, y});
    }
    Outline& close() {
        // Bypasses add(), which would take the unused v[0] and v[1] for a point and shear it.
        CanvasCommand c;
        c.op = CanvasOp::close;
        out_.push_back(c);
        return *this;
    }
    Outline& rect(double x0, double y0, double x1, double y1) {
        // Goes right along the top edge first, which is clockwise with y down as long as x0 < x1
        // and y0 < y1. Overlaps with a clockwise oval, as in the stem of the a, thus stay filled.
        return move(x0, y0).line(x1, y0).line(x1, y1).line(x0, y1).close();
    }
    // An oval of four cubic curves; the inner contour of a ring runs the other way, so that the
    // non-zero rule leaves it empty.
    Outline& oval(double cx, double cy, double rx, double ry, bool clockwise) {
        const double kx = rx * kappa, ky = ry * kappa;
        if (clockwise) {
            move(cx, cy - ry);
            cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
            cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
            cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
            cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        } else {
            move(cx, cy - ry);
            cubic(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
            cubic(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
            cubic(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
            cubic(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
        }
        return close();
    }

private:
    Outline& add(CanvasOp op, std::array<double, 6> v) {
        const int points = op == CanvasOp::cubic ? 3 : 1;
        // Only x changes. At y = 100 a point moves (166 − 100) × 0.065 = 4.29 to the right; at y =
        // 300 it moves 8.71 to the left.
        for (int i = 0; i < points; ++i) v[2 * i] += (pivotY - v[2 * i + 1]) * slant;
        CanvasCommand c;
        c.op = op;
        c.v = v;
        out_.push_back(c);
        return *this;
    }
    std::vector<CanvasCommand>& out_;
};

// Asks for one render per frame, at most 45 a second, until cancelled.
platform::runtime::Task<void> timeline(platform::runtime::Runtime* rt, ui::Window* window) {
    for (;;) {
        // About 22.2 ms. The loop has no exit of its own, so cancelling this sleep is what ends
        // it.
        co_await rt->sleep(std::chrono::nanoseconds(1'000'000'000 / 45));
        window->invalidate();
    }
}

}  // namespace

EldroSign::Outlines EldroSign::paths(bool compact) {
    Outlines o;
    Outline l(o.letters);
    // Stroke weight of the stems.
    const double t = compact ? 58 : 46;

    // u
    const double u = -480, uw = 150;
    l.move(u, 100).line(u + t, 100).line(u + t, 220);
    l.cubic(u + t, 252, u + uw - t, 252, u + uw - t, 220);
    l.line(u + uw - t, 100).line(u + uw, 100).line(u + uw, 230);
    // At its middle this cubic is three quarters of the way to its control points: the outer bowl
    // bottoms out at 230 + 0.75 × 92 = 299, the inner one above at 244.
    l.cubic(u + uw, 322, u, 322, u, 230).close();
    // l
    l.rect(-300, -18, -300 + t, 300);
    // v
    const double v = -215, vw = 150;
    l.move(v, 100).line(v + t, 100).line(v + vw / 2, 240).line(v + vw - t, 100).line(v + vw, 100);
    l.line(v + vw / 2 + t / 2, 300).line(v + vw / 2 - t / 2, 300).close();
    // a: the bowl's two ovals, then the stem
    const double ax = 30, ay = 200, rx = 78, ry = 100;
    l.oval(ax, ay, rx, ry, true);
    // The counter is shifted left, so the wall is 0.65t thick on the left and 0.95t on the right:
    // 37.7 and 55.1 units when t is 58.
    l.oval(ax - t * 0.15, ay, rx - t * 0.8, ry - t * 0.75, false);
    l.rect(ax + rx - t * 0.7, 100, ax + rx + t * 0.3, 300);
    // r: stem and shoulder
    const double r = 160;
    l.rect(r, 100, r + t, 300);
    l.move(r + t, 160).cubic(r + t, 112, r + t + 40, 96, r + t + 96, 100);
    l.line(r + t + 96, 100 + t * 0.8).cubic(r + t + 52, 100 + t * 0.7, r + t, 136, r + t, 200).close();
    // !: the bar, then the dot, a circle 80 units across
    const double e = 370;
    l.move(e, -18).line(e + t + 8, -18).line(e + t - 6, 200).line(e + 14, 200).close();
    // Centred under the bar, whose top and bottom edges share the midpoint e + (t + 8) / 2 before
    // the shear.
    l.oval(e + (t + 8) / 2, 258, 40, 40, true);

    // The swash under the word, with its counter.
    Outline c(o.center);
    c.move(-470, 322).cubic(-200, 300, 200, 300, 470, 316).cubic(200, 342, -200, 342, -470, 322).close();
    // Follows its lower edge first, against the direction of the contour above, so the windings
    // cancel and this part stays open.
    c.move(-300, 323).cubic(-100, 331, 100, 331, 300, 319).cubic(100, 313, -100, 313, -300, 323).close();
    return o;
}

const EldroSign::Outlines& EldroSign::logo() {
    // Independent of size and phase, so one shared copy serves every drawing and draw() only has
    // to transform it.
    static const Outlines built = paths(true);
    return built;
}

double EldroSign::breathing(std::optional<double> phase) {
    if (!phase) return 1;
    // Falls from 1 at phase 0 to 0.936 at 0.5 and returns to 1 at phase 1, so the mark only ever
    // shrinks from its resting size.
    return 1 - 0.032 * (1 - std::cos(2 * std::numbers::pi * *phase));
}

double EldroSign::scale(double width, double height, std::optional<double> phase) {
    // In a square area the width is the limit: for 80 × 80 at rest, min(0.147, 0.078) gives 0.078
    // points per unit.
    return std::min(height * 0.65 / designHeight, width / designWidth) * breathing(phase);
}

std::vector<CanvasCommand> EldroSign::draw(double width, double height, std::optional<double> phase) {
    std::vector<CanvasCommand> out;
    ui::CanvasPath ground;
    ground.move(0, 0).line(width, 0).line(width, height).line(0, height).close().fill(ui::Color::grey(1));
    out = ground.take();

    const double s = scale(width, height, phase);
    const double ox = width / 2, oy = height / 2 - centreY * s;
    const auto& mark = logo();
    out.reserve(out.size() + mark.letters.size() + mark.center.size() + 1);
    for (const auto* part : {&mark.letters, &mark.center}) {
        // Taken by value: the shared outlines must keep their design coordinates.
        for (CanvasCommand c : *part) {
            const int points = c.op == CanvasOp::cubic ? 3 : (c.op == CanvasOp::close ? 0 : 1);
            for (int i = 0; i < points; ++i) {
                c.v[2 * i] = ox + c.v[2 * i] * s;
                c.v[2 * i + 1] = oy + c.v[2 * i + 1] * s;
            }
            out.push_back(c);
        }
    }
    // Both outlines in one fill, so the non-zero rule applies across them.
    CanvasCommand fill;
    fill.op = CanvasOp::fill;
    fill.color = ui::Color::grey(0);
    out.push_back(fill);
    return out;
}

ui::Node EldroMark::body() const {
    // draw() paints its white ground right into the square's corners; cornerRadius is what trims
    // them.
    return ui::Canvas(EldroSign::draw(side, side, phase))
        .frame(side, side)
        .background(ui::Color::grey(1), ui::Shape{ui::ShapeKind::roundedRectangle, corner, true})
        .cornerRadius(corner)
        .accessibilityLabel(std::string(EldroSign::name))
        .trait(ui::Trait::image);
}

ui::Node EldroSignature::body() const {
    const double side = compact ? 68 : 132;
    return ui::VStack({
                          EldroMark{std::nullopt, compact ? 15.0 : 29.0, side}.body(),
                          ui::Text("Tout ce qui te va.")
                              .font(design::Fonts::book(compact ? 18 : 26))
                              .foreground(design::Palette::ink())
                              .lineLimit(2)
                              .minimumScaleFactor(0.88),
                      })
        .alignment(ui::Alignment::center)
        .spacing(compact ? 8 : 17)
        .accessibilityLabel("Ulvar! Tout ce qui te va.")
        .id("eldro.signature");
}

double LoomProgress::phaseAt(double elapsedSeconds, bool reduceMotion) {
    // One breath lasts 2.15 s. The phase is not wrapped at 1, since it only feeds cosines.
    return reduceMotion ? 0.5 : elapsedSeconds / 2.15;
}

double LoomProgress::dotOpacity(double phase, int index) {
    // Stays between 0.17 and 0.93. Each dot peaks 0.132 of a phase, about 0.28 s, after the one
    // before it. At the fixed phase 0.5 the three show 0.66, 0.22 and 0.28.
    return 0.55 + 0.38 * std::cos(10 * phase - 1.32 * index);
}

ui::Node LoomProgress::frame(const std::string& title, double phase, bool reduceMotion) {
    std::vector<ui::Node> dots;
    for (int i = 0; i < 3; ++i) {
        dots.push_back(ui::Group({})
                           .frame(5, 5)
                           .background(design::Palette::forest(), ui::Shape{ui::ShapeKind::circle})
                           .opacity(dotOpacity(phase, i)));
    }
    ui::EdgeInsets markPadding;
    markPadding.top = markPadding.bottom = 3;
    ui::EdgeInsets dotsPadding;
    dotsPadding.top = 4;
    // Under reduce motion the mark gets no phase and stays at full size; passing 0.5 would freeze
    // it at its smallest.
    return ui::VStack({
                          EldroMark{reduceMotion ? std::nullopt : std::optional<double>(phase), 18, 80}.body().padding(
                              markPadding),
                          ui::Text(title).font(design::Fonts::book(19)).foreground(design::Palette::ink()),
                          ui::HStack(std::move(dots)).spacing(5).padding(dotsPadding),
                      })
        .alignment(ui::Alignment::center)
        .spacing(9)
        .accessibilityLabel(title)
        .trait(ui::Trait::updatesFrequently);
}

ui::Node LoomProgress::body(ui::Context& ctx) {
    auto* rt = ctx.env().find<platform::runtime::Runtime>();
    const bool reduce = ctx.env().reduceMotion;
    // Set on the first render only, so later renders continue the same animation.
    if (rt && !start_) start_ = rt->clock().now();
    // Without a runtime the elapsed time stays 0 and no task is attached, so the view holds still.
    double elapsed = 0;
    if (rt) elapsed = std::chrono::duration<double>(rt->clock().now() - *start_).count();
    ui::Node node = frame(title, phaseAt(elapsed, reduce), reduce);
    if (rt && !reduce) {
        // The timeline: one render per frame interval, for as long as the view is shown.
        ui::Window* window = &ctx.window();
        // Keyed on `reduce`, which stays the same from frame to frame, so the renders this task
        // causes do not ask for a new one.
        node.task(reduce, ui::runtimeTask([rt, window] { return timeline(rt, window); }));
    }
    return node;
}

}  // namespace brindlery::app
