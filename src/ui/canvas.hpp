#pragma once
// Vector drawings as data: a list of path and paint commands, in the canvas's own points. The web
// shell turns them into inline SVG; tests read them back to check geometry without pixels.

#include <array>
#include <string>
#include <vector>

#include "ui/style.hpp"

namespace brindlery::ui {

enum class CanvasOp {
    move, line, quad, cubic, close, ellipse, roundedRect, fill, stroke,
    gradient,  // fills the path with a linear gradient
    clip,      // clips later commands to the path, until the matching restore
    save, restore, text
};
enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

struct CanvasStop {
    double location = 0;
    Color color;
    bool operator==(const CanvasStop&) const = default;
};

struct CanvasCommand {
    CanvasOp op = CanvasOp::move;
    // move/line: x y; quad: cx cy x y; cubic: c1x c1y c2x c2y x y; ellipse: x y w h;
    // roundedRect: x y w h radius continuous(0/1); gradient: x1 y1 x2 y2;
    // text: centre x, centre y, letter spacing
    std::array<double, 6> v{};
    Color color;  // fill, stroke, text
    double width = 1;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    std::vector<CanvasStop> stops;  // gradient
    std::string text;
    Font font;  // text
    bool operator==(const CanvasCommand&) const = default;
};

class CanvasPath {
public:
    CanvasPath& move(double x, double y) { return add(CanvasOp::move, {x, y}); }
    CanvasPath& line(double x, double y) { return add(CanvasOp::line, {x, y}); }
    CanvasPath& quad(double cx, double cy, double x, double y) { return add(CanvasOp::quad, {cx, cy, x, y}); }
    CanvasPath& cubic(double c1x, double c1y, double c2x, double c2y, double x, double y) {
        return add(CanvasOp::cubic, {c1x, c1y, c2x, c2y, x, y});
    }
    CanvasPath& close() { return add(CanvasOp::close, {}); }
    CanvasPath& ellipse(double x, double y, double w, double h) { return add(CanvasOp::ellipse, {x, y, w, h}); }
    CanvasPath& roundedRect(double x, double y, double w, double h, double radius, bool continuous = true) {
        return add(CanvasOp::roundedRect, {x, y, w, h, radius, continuous ? 1.0 : 0.0});
    }
    // Paint the path built so far; the next command starts a new path.
    CanvasPath& fill(Color c) {
        CanvasCommand cmd;
        cmd.op = CanvasOp::fill;
        cmd.color = std::move(c);
        commands_.push_back(std::move(cmd));
        return *this;
    }
    CanvasPath& stroke(Color c, double width, LineCap cap = LineCap::butt, LineJoin join = LineJoin::miter) {
        CanvasCommand cmd;
        cmd.op = CanvasOp::stroke;
        cmd.color = std::move(c);
        cmd.width = width;
        cmd.cap = cap;
        cmd.join = join;
        commands_.push_back(std::move(cmd));
        return *this;
    }
    CanvasPath& gradient(double x1, double y1, double x2, double y2, std::vector<CanvasStop> stops) {
        add(CanvasOp::gradient, {x1, y1, x2, y2});
        commands_.back().stops = std::move(stops);
        return *this;
    }
    CanvasPath& clip() { return add(CanvasOp::clip, {}); }
    CanvasPath& save() { return add(CanvasOp::save, {}); }
    CanvasPath& restore() { return add(CanvasOp::restore, {}); }
    // One line centred on (x, y).
    CanvasPath& text(std::string s, double x, double y, Font font, Color c, double letterSpacing = 0) {
        add(CanvasOp::text, {x, y, letterSpacing});
        auto& cmd = commands_.back();
        cmd.text = std::move(s);
        cmd.font = font;
        cmd.color = std::move(c);
        return *this;
    }
    const std::vector<CanvasCommand>& commands() const noexcept { return commands_; }
    std::vector<CanvasCommand> take() { return std::move(commands_); }

private:
    CanvasPath& add(CanvasOp op, std::array<double, 6> v) {
        CanvasCommand cmd;
        cmd.op = op;
        cmd.v = v;
        commands_.push_back(std::move(cmd));
        return *this;
    }
    std::vector<CanvasCommand> commands_;
};

}  // namespace brindlery::ui
