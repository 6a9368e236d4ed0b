/*
 * Builds vector paths, measures them, and keeps drawing calls as data that can be played into
 * another context. The shape builders end in the few element-adding methods, which make sure that
 * a non-empty path starts with a move; the bounds calculation relies on that. The recorder stamps
 * each operation with the current transform and alpha, while paths stay in local coordinates. The
 * replay turns those stamps back into calls on the target, and passes recorded saves and restores
 * through so that clips end where they did.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/draw/draw.hpp"

namespace brindlery::platform::draw {

// Bits above the low 24 are ignored. 0xFF8000 gives r = 1, g = 128 / 255, about 0.502, and b = 0.
Rgba Rgba::hex(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Path& Path::move(double x, double y) {
    elements_.push_back({PathOp::move, {Point{x, y}}});
    // The start of the sub-path is kept because closing brings the current point back to it.
    current_ = start_ = {x, y};
    return *this;
}

Path& Path::line(double x, double y) {
    // With nothing to draw from, the first point only opens the path, so no line is added.
    if (elements_.empty()) return move(x, y);
    elements_.push_back({PathOp::line, {Point{x, y}}});
    current_ = {x, y};
    return *this;
}

Path& Path::quad(double cx, double cy, double x, double y) {
    // On an empty path the curve starts at its own control point. Unlike a first line, the curve
    // is still added after the move.
    if (elements_.empty()) move(cx, cy);
    elements_.push_back({PathOp::quad, {Point{cx, cy}, Point{x, y}}});
    current_ = {x, y};
    return *this;
}

Path& Path::cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (elements_.empty()) move(c1x, c1y);
    elements_.push_back({PathOp::cubic, {Point{c1x, c1y}, Point{c2x, c2y}, Point{x, y}}});
    current_ = {x, y};
    return *this;
}

Path& Path::close() {
    // An empty path stays empty and a second close in a row adds nothing, so a close always has a
    // move somewhere before it.
    if (!elements_.empty() && elements_.back().op != PathOp::close) {
        elements_.push_back({PathOp::close, {}});
        current_ = start_;
    }
    return *this;
}

Path& Path::ellipse(const Rect& r) {
    // Four cubic quarters; 0.5523 is the usual constant that keeps a quarter within 0.03 % of a circle.
    constexpr double k = 0.5522847498;
    const double rx = r.width / 2, ry = r.height / 2, cx = r.midX(), cy = r.midY();
    move(cx - rx, cy);
    cubic(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    cubic(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
    cubic(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    cubic(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    return close();
}

Path& Path::roundedRect(const Rect& r, double radius, bool continuous) {
    const double half = std::min(r.width, r.height) / 2;
    // A rectangle without area leaves the path as it was. This also ensures that the clamp below
    // gets a positive upper limit, as std::clamp requires low ≤ high.
    if (half <= 0) return *this;
    radius = std::clamp(radius, 0.0, half);
    // A continuous corner leaves the side about 1.53 radii before the corner and bends with its
    // controls close to the corner; a circular one leaves at one radius with the circle's controls.
    const double reach = continuous ? std::min(radius * 1.52866, half) : radius;
    // The pull is the distance of each control point from the corner. For a 100 × 40 rectangle
    // with radius 10, a continuous corner has reach 15.29 and pull 3.06. With radius 20 the reach
    // would be 30.57, but is capped at 20 so that the straight sides never run backwards.
    const double pull = continuous ? reach * 0.2 : radius * (1 - 0.5522847498);
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    move(x0 + reach, y0);
    line(x1 - reach, y0);
    cubic(x1 - pull, y0, x1, y0 + pull, x1, y0 + reach);
    line(x1, y1 - reach);
    cubic(x1, y1 - pull, x1 - pull, y1, x1 - reach, y1);
    line(x0 + reach, y1);
    cubic(x0 + pull, y1, x0, y1 - pull, x0, y1 - reach);
    line(x0, y0 + reach);
    cubic(x0, y0 + pull, x0 + pull, y0, x0 + reach, y0);
    return close();
}

// The radius is half the shorter side, so the two short ends become half circles: at 100 × 40, the
// top edge is straight from 20 to 80.
Path& Path::capsule(const Rect& r) { return roundedRect(r, std::min(r.width, r.height) / 2, false); }

Path Path::polyline(const std::vector<double>& coordinates, bool closed) {
    Path p;
    // Comparing i + 1 with the size, not i with size - 1, avoids unsigned wrap-around on an empty
    // list. Five numbers give two points, since at i = 4 the pair is incomplete.
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        if (i == 0) p.move(coordinates[0], coordinates[1]);
        else p.line(coordinates[i], coordinates[i + 1]);
    }
    if (closed) p.close();
    return p;
}

namespace {

struct Extent {
    // Starting from opposite infinities lets the first point set all four limits. The members
    // initialise in declaration order, so minX must come before minY, and maxX before maxY.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -std::numeric_limits<double>::infinity(), maxY = maxX;
    void add(Point p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
};

// Parameters in (0, 1) where the derivative of one coordinate of a cubic vanishes.
void cubicRoots(double p0, double p1, double p2, double p3, std::vector<double>& out) {
    // One third of the derivative is a t² + b t + c. For the values 0, 1, 1, 0 this gives a = 0, b
    // = -2, c = 1, so the only root is t = 0.5, where the curve reaches 0.75.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto keep = [&out](double t) {
        // The ends are left out because the caller adds the end points itself.
        if (t > 0 && t < 1) out.push_back(t);
    };
    // Without a quadratic term the general formula would divide by zero. If b vanishes too, the
    // derivative is constant and there is no turning point to report.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) keep(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    // With no real root the coordinate runs one way only, so its extremes are at the ends.
    if (disc < 0) return;
    const double s = std::sqrt(disc);
    keep((-b + s) / (2 * a));
    keep((-b - s) / (2 * a));
}

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

}  // namespace

Rect Path::bounds() const {
    // Without this return, the untouched infinities of the extent would end up in the result.
    if (elements_.empty()) return {};
    Extent e;
    Point current{}, start{};
    // One buffer serves all curves, so it has to be cleared before each. Roots for x and y can
    // share it: every parameter gives a point on the curve, so an extra one cannot enlarge the
    // box.
    std::vector<double> ts;
    for (const auto& el : elements_) {
        switch (el.op) {
            case PathOp::move:
                current = start = el.p[0];
                e.add(current);
                break;
            case PathOp::line:
                current = el.p[0];
                e.add(current);
                break;
            case PathOp::quad: {
                // A quadratic is the cubic with controls two thirds of the way to its control.
                const Point q = el.p[0], end = el.p[1];
                // With start 0, control 3 and end 0, both cubic controls are 2. The turning point
                // is then at t = 0.5 with value 1.5, the same as on the quadratic.
                const Point c1{current.x + 2.0 / 3 * (q.x - current.x), current.y + 2.0 / 3 * (q.y - current.y)};
                const Point c2{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)};
                ts.clear();
                cubicRoots(current.x, c1.x, c2.x, end.x, ts);
                cubicRoots(current.y, c1.y, c2.y, end.y, ts);
                for (double t : ts) e.add(cubicAt(current, c1, c2, end, t));
                e.add(end);
                current = end;
                break;
            }
            case PathOp::cubic: {
                ts.clear();
                cubicRoots(current.x, el.p[0].x, el.p[1].x, el.p[2].x, ts);
                cubicRoots(current.y, el.p[0].y, el.p[1].y, el.p[2].y, ts);
                for (double t : ts) e.add(cubicAt(current, el.p[0], el.p[1], el.p[2], t));
                e.add(el.p[2]);
                current = el.p[2];
                break;
            }
            case PathOp::close:
                // Nothing is added to the extent, as the closing line ends at a start point
                // already counted. Only the current point moves, for a curve that follows without
                // a new move.
                current = start;
                break;
        }
    }
    return {e.minX, e.minY, e.maxX - e.minX, e.maxY - e.minY};
}

LinearGradient LinearGradient::evenly(Point start, Point end, const std::vector<Rgba>& colors) {
    LinearGradient g{start, end, {}};
    const std::size_t n = colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Three colours land at 0, 0.5 and 1. A single colour is put at 0, as n - 1 would
        // otherwise make this 0 / 0.
        g.stops.push_back({n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1), colors[i]});
    }
    return g;
}

// The offset is in local units, so it passes through the existing matrix: after a scale of 2,
// moving by 5 adds 10 to tx.
Transform Transform::translated(double dx, double dy) const {
    Transform t = *this;
    t.tx += a * dx + c * dy;
    t.ty += b * dx + d * dy;
    return t;
}

// The new scale acts on points before the existing transform, so tx and ty stay and the local
// origin does not move.
Transform Transform::scaled(double sx, double sy) const {
    Transform t = *this;
    t.a *= sx;
    t.b *= sx;
    t.c *= sy;
    t.d *= sy;
    return t;
}

// ---- recording

Operation RecordingContext::make(OperationKind kind) const {
    Operation op;
    op.kind = kind;
    op.transform = state_.transform;
    op.alpha = state_.alpha;
    return op;
}

void RecordingContext::save() {
    stack_.push_back(state_);
    operations_.push_back(make(OperationKind::save));
}

void RecordingContext::restore() {
    // An unmatched restore is not recorded either, so a replay never restores more often than the
    // recording saved.
    if (stack_.empty()) return;
    // The state is taken back before the operation is made, so the recorded restore carries the
    // outer transform and alpha.
    state_ = stack_.back();
    stack_.pop_back();
    operations_.push_back(make(OperationKind::restore));
}

void RecordingContext::translate(double dx, double dy) { state_.transform = state_.transform.translated(dx, dy); }
void RecordingContext::scale(double sx, double sy) { state_.transform = state_.transform.scaled(sx, sy); }
// Replaces the alpha rather than multiplying it; an outer value returns only through a restore.
void RecordingContext::setAlpha(double alpha) { state_.alpha = std::clamp(alpha, 0.0, 1.0); }

void RecordingContext::fill(const Path& path, const Rgba& color) {
    Operation op = make(OperationKind::fill);
    op.path = path;
    op.color = color;
    operations_.push_back(std::move(op));
}

void RecordingContext::fill(const Path& path, const LinearGradient& gradient) {
    Operation op = make(OperationKind::gradient);
    op.path = path;
    op.gradient = gradient;
    operations_.push_back(std::move(op));
}

void RecordingContext::stroke(const Path& path, const Rgba& color, double width, LineCap cap, LineJoin join) {
    Operation op = make(OperationKind::stroke);
    op.path = path;
    op.color = color;
    op.width = width;
    op.cap = cap;
    op.join = join;
    operations_.push_back(std::move(op));
}

// The recorder's state holds no clip, so only the recorded saves and restores tell how long this
// one lasts.
void RecordingContext::clip(const Path& path) {
    Operation op = make(OperationKind::clip);
    op.path = path;
    operations_.push_back(std::move(op));
}

void RecordingContext::text(std::string_view text, Point centre, const TextStyle& style, const Rgba& color) {
    Operation op = make(OperationKind::text);
    // The text is copied because the operation outlives the call, while a view may not.
    op.text = std::string(text);
    op.at = centre;
    op.style = style;
    op.color = color;
    operations_.push_back(std::move(op));
}

std::size_t RecordingContext::paintCount() const {
    return static_cast<std::size_t>(std::count_if(operations_.begin(), operations_.end(), [](const Operation& op) {
        return op.kind == OperationKind::fill || op.kind == OperationKind::gradient ||
               op.kind == OperationKind::stroke || op.kind == OperationKind::text;
    }));
}

void replay(const std::vector<Operation>& operations, Context& into) {
    // Each operation carries its absolute transform; a replay sets it by undoing nothing: it wraps
    // every operation in its own save, so the target's own transform is the base.
    for (const auto& op : operations) {
        switch (op.kind) {
            // Passed straight through, so that a clip replayed between them ends at the matching
            // restore. The continue applies to the loop and skips the painting steps below.
            case OperationKind::save: into.save(); continue;
            case OperationKind::restore: into.restore(); continue;
            default: break;
        }
        const bool clip = op.kind == OperationKind::clip;
        if (!clip) into.save();
        into.setAlpha(op.alpha);
        // Transforms here are translations and scales only, which this pair rebuilds exactly;
        // a clip has to stay in force after the operation, so it is not wrapped, and its path is
        // mapped point by point instead.
        if (clip) {
            Path mapped;
            for (const auto& el : op.path.elements()) {
                // Mapping the control points is enough: an affine transform of a Bézier curve is
                // the curve of its transformed points.
                auto m = [&op](Point p) { return op.transform.apply(p); };
                switch (el.op) {
                    case PathOp::move: { auto p = m(el.p[0]); mapped.move(p.x, p.y); break; }
                    case PathOp::line: { auto p = m(el.p[0]); mapped.line(p.x, p.y); break; }
                    case PathOp::quad: {
                        auto c = m(el.p[0]), p = m(el.p[1]);
                        mapped.quad(c.x, c.y, p.x, p.y);
                        break;
                    }
                    case PathOp::cubic: {
                        auto c1 = m(el.p[0]), c2 = m(el.p[1]), p = m(el.p[2]);
                        mapped.cubic(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
                        break;
                    }
                    case PathOp::close: mapped.close(); break;
                }
            }
            into.clip(mapped);
            continue;
        }
        // The move has to come before the scale. With tx = 10 and a = 2, the point 3 lands at 16;
        // scaling first would double the offset and give 26. Only tx, ty, a and d are used, so b
        // and c have to be zero.
        into.translate(op.transform.tx, op.transform.ty);
        into.scale(op.transform.a, op.transform.d);
        switch (op.kind) {
            case OperationKind::fill: into.fill(op.path, op.color); break;
            case OperationKind::gradient: into.fill(op.path, op.gradient); break;
            case OperationKind::stroke: into.stroke(op.path, op.color, op.width, op.cap, op.join); break;
            case OperationKind::text: into.text(op.text, op.at, op.style, op.color); break;
            default: break;
        }
        into.restore();
    }
}

}  // namespace brindlery::platform::draw
