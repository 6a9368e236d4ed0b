#pragma once
// The brand mark, drawn from vector outlines so that it can breathe while something loads: the
// wordmark's outlines and their drawing (EldroSign), the mark in a rounded tile (EldroMark), the
// mark above the tagline (EldroSignature) and the loading view (LoomProgress).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/clock.hpp"
#include "ui/canvas.hpp"
#include "ui/view.hpp"

namespace brindlery::app {

struct EldroSign {
    static constexpr std::string_view name = "Ulvar!";

    // Path commands (move, line, cubic, close) in the design space: y points down, the wordmark is
    // 354 units tall (y from about -18 to 338) and leans forward by 0.065 × (166 − y).
    struct Outlines {
        std::vector<ui::CanvasCommand> letters;  // letters, the two ovals of the bowl, the 80-unit dot
        std::vector<ui::CanvasCommand> center;   // the swash, with its inner counter
    };

    // `compact` is the heavier variant, the one the mark uses.
    static Outlines paths(bool compact);
    // paths(true), built once.
    static const Outlines& logo();

    // 1 without a phase, else 1 − 0.032 × (1 − cos 2π·phase).
    static double breathing(std::optional<double> phase);
    // Points per design unit in a w × h area: min(0.65·h / 354, w / 1024) × breathing.
    static double scale(double width, double height, std::optional<double> phase);
    // The area filled white, then the wordmark in black with the design point (0, 163) at the
    // centre, as canvas commands in the area's points.
    static std::vector<ui::CanvasCommand> draw(double width, double height, std::optional<double> phase);
};

// The mark in a white tile with continuous corners, one accessibility element named "Ulvar!".
struct EldroMark {
    std::optional<double> phase;
    double corner = 18;
    double side = 80;  // the tile is drawn square

    ui::Node body() const;
};

// The mark above the tagline "Tout ce qui te va.".
struct EldroSignature {
    bool compact = false;

    ui::Node body() const;
};

// The loading view: the breathing mark, the title and three pulsing dots. It moves at up to 45
// frames a second while shown, on the clock of the runtime the environment provides, and stands
// still under reduce motion (or without a runtime).
class LoomProgress : public ui::View {
public:
    explicit LoomProgress(std::string title = {}) : title(std::move(title)) {}

    std::string title;

    // (elapsed seconds) / 2.15, or 0.5 under reduce motion.
    static double phaseAt(double elapsedSeconds, bool reduceMotion);
    // 0.55 + 0.38 × cos(10·phase − 1.32·i).
    static double dotOpacity(double phase, int index);
    // The view for one frame.
    static ui::Node frame(const std::string& title, double phase, bool reduceMotion);

    ui::Node body(ui::Context& ctx) override;

private:
    std::optional<platform::runtime::TimePoint> start_;
};

}  // namespace brindlery::app
