#pragma once
// 2D drawing: paths, paints and the contexts that draw them.
//
// A `Context` is what a drawing routine paints into. Three kinds exist: the cairo context (pixels,
// through `renderBitmap`), and the recording context, which keeps every operation with the
// transform and alpha in force, so tests read geometry back and other renderers (the web shell's
// SVG) replay it. Coordinates are points with y growing downwards. Fills use the non-zero rule and
// are anti-aliased.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/bitmap.hpp"

namespace brindlery::platform::draw {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midY() const { return y + height / 2; }
    bool operator==(const Rect&) const = default;
};

// sRGB channels 0…1, straight alpha.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    static Rgba grey(double white, double alpha = 1) { return {white, white, white, alpha}; }
    // 0xRRGGBB.
    static Rgba hex(std::uint32_t rgb, double alpha = 1);
    bool operator==(const Rgba&) const = default;
};

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

enum class PathOp { move, line, quad, cubic, close };

struct PathElement {
    PathOp op = PathOp::move;
    // move/line: p[0]; quad: control p[0], end p[1]; cubic: controls p[0], p[1], end p[2].
    std::array<Point, 3> p{};
    bool operator==(const PathElement&) const = default;
};

class Path {
public:
    Path& move(double x, double y);
    Path& line(double x, double y);
    Path& quad(double cx, double cy, double x, double y);
    Path& cubic(double c1x, double c1y, double c2x, double c2y, double x, double y);
    Path& close();
    // Closed sub-paths of cubic curves, clockwise from the leftmost point.
    Path& ellipse(const Rect& r);
    // Corners of radius `radius` (clamped to half the shorter side). Continuous corners start
    // further along the sides and bend gradually, without the kink of a circular arc.
    Path& roundedRect(const Rect& r, double radius, bool continuous = true);
    Path& capsule(const Rect& r);

    // Straight segments through x0, y0, x1, y1, …, closed when asked. An odd trailing number is
    // ignored.
    static Path polyline(const std::vector<double>& coordinates, bool closed);

    const std::vector<PathElement>& elements() const noexcept { return elements_; }
    bool empty() const noexcept { return elements_.empty(); }
    // The smallest rectangle holding every point of the path (curve extremes, not control points).
    // The zero rectangle for an empty path.
    Rect bounds() const;

    bool operator==(const Path&) const = default;

private:
    std::vector<PathElement> elements_;
    Point current_{}, start_{};
};

struct GradientStop {
    double location = 0;  // 0…1 along the gradient line
    Rgba color;
    bool operator==(const GradientStop&) const = default;
};

// Colours along the line from `start` to `end`, held beyond both ends.
struct LinearGradient {
    Point start, end;
    std::vector<GradientStop> stops;
    // Colours spread evenly from 0 to 1.
    static LinearGradient evenly(Point start, Point end, const std::vector<Rgba>& colors);
    bool operator==(const LinearGradient&) const = default;
};

enum class FontWeight { regular, medium, semibold, bold, heavy };

struct TextStyle {
    double size = 12;
    FontWeight weight = FontWeight::regular;
    bool rounded = false;        // the rounded design of the system font
    double letterSpacing = 0;    // points added after each character
    bool operator==(const TextStyle&) const = default;
};

struct Shadow {
    Rgba color;
    double radius = 0;  // blur radius, points
    double x = 0, y = 0;
    bool operator==(const Shadow&) const = default;
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Transform translated(double dx, double dy) const;
    Transform scaled(double sx, double sy) const;
    bool operator==(const Transform&) const = default;
};

class Context {
public:
    virtual ~Context() = default;

    // The graphics state is the transform, the alpha and the clip.
    virtual void save() = 0;
    // Without a matching save, does nothing.
    virtual void restore() = 0;
    virtual void translate(double dx, double dy) = 0;
    virtual void scale(double sx, double sy) = 0;
    // The opacity applied to every later paint, 0…1.
    virtual void setAlpha(double alpha) = 0;

    virtual void fill(const Path& path, const Rgba& color) = 0;
    virtual void fill(const Path& path, const LinearGradient& gradient) = 0;
    virtual void stroke(const Path& path, const Rgba& color, double width, LineCap cap = LineCap::butt,
                        LineJoin join = LineJoin::miter) = 0;
    // Intersects the clip with the path (non-zero rule).
    virtual void clip(const Path& path) = 0;
    // One line of text centred on `centre`, horizontally and vertically.
    virtual void text(std::string_view text, Point centre, const TextStyle& style, const Rgba& color) = 0;
};

enum class OperationKind { fill, gradient, stroke, clip, text, save, restore };

// One recorded operation, with the state in force when it was made. Transforms and alpha are kept
// as state rather than as operations of their own, so a replay needs no matrix stack.
struct Operation {
    OperationKind kind = OperationKind::fill;
    Path path;
    Rgba color;
    LinearGradient gradient;
    double width = 0;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    std::string text;
    Point at;
    TextStyle style;
    Transform transform;
    double alpha = 1;
    bool operator==(const Operation&) const = default;
};

class RecordingContext final : public Context {
public:
    void save() override;
    void restore() override;
    void translate(double dx, double dy) override;
    void scale(double sx, double sy) override;
    void setAlpha(double alpha) override;
    void fill(const Path& path, const Rgba& color) override;
    void fill(const Path& path, const LinearGradient& gradient) override;
    void stroke(const Path& path, const Rgba& color, double width, LineCap cap, LineJoin join) override;
    void clip(const Path& path) override;
    void text(std::string_view text, Point centre, const TextStyle& style, const Rgba& color) override;

    const std::vector<Operation>& operations() const noexcept { return operations_; }
    const Transform& transform() const noexcept { return state_.transform; }
    double alpha() const noexcept { return state_.alpha; }
    // Paint operations only (fills, gradients, strokes, texts).
    std::size_t paintCount() const;

private:
    struct State {
        Transform transform;
        double alpha = 1;
    };
    Operation make(OperationKind kind) const;
    State state_;
    std::vector<State> stack_;
    std::vector<Operation> operations_;
};

// Replays recorded operations into another context.
void replay(const std::vector<Operation>& operations, Context& into);

// Paints `draw` into a transparent bitmap of `width` × `height` pixels, `pixelScale` pixels per
// point. With a shadow, the whole drawing casts it: its alpha, blurred by the radius and offset,
// tinted, under the drawing. Throws image's badRequest for a size below 1.
image::Bitmap renderBitmap(int width, int height, const std::function<void(Context&)>& draw,
                           std::optional<Shadow> shadow = std::nullopt, double pixelScale = 1);

}  // namespace brindlery::platform::draw
