/*
 * Turns the window's tree of interface nodes into one HTML string, with modifiers written as
 * inline CSS. A Writer walks the tree: tree applies a node's environment changes, node picks the
 * markup for its kind, and common writes the shared attributes and style and closes the start tag.
 * Scheme and text size travel down beside the environment so that a node writes them just where
 * they change. Palette colours are gathered during the walk, so the style element is built after
 * it and placed in front. renderWindow reuses one Writer for the base and each layer above it.
 */
#include "shell/html.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "shell/html_text.hpp"
#include "shell/icons.hpp"

namespace brindlery::shell {

using namespace ui;

namespace {

// Point sizes of the text styles at the default text size.
double styleSize(TextStyle s) {
    // These values are multiplied by the --ts variable in common, so a title of 28 is drawn at
    // 31.36 px where the scale is 1.12.
    switch (s) {
        case TextStyle::largeTitle: return 34;
        case TextStyle::title: return 28;
        case TextStyle::title2: return 22;
        case TextStyle::title3: return 20;
        case TextStyle::headline: return 17;
        case TextStyle::body: return 17;
        case TextStyle::callout: return 16;
        case TextStyle::subheadline: return 15;
        case TextStyle::footnote: return 13;
        case TextStyle::caption: return 12;
        case TextStyle::caption2: return 11;
    }
    return 17;
}

int cssWeight(Weight w) {
    switch (w) {
        case Weight::regular: return 400;
        case Weight::medium: return 500;
        case Weight::semibold: return 600;
        case Weight::bold: return 700;
        case Weight::heavy: return 800;
    }
    return 400;
}

// Gives the align-items value of a stack, which acts across its direction. An edge along the
// direction has no effect there and gives center: top in a column is "center", in a row
// "flex-start".
const char* flexAlign(Alignment a, bool vertical) {
    // For a column the cross axis is horizontal (leading/trailing); for a row it is vertical.
    switch (a) {
        case Alignment::leading: case Alignment::topLeading: case Alignment::bottomLeading:
            return vertical ? "flex-start" : "center";
        case Alignment::trailing: case Alignment::topTrailing: case Alignment::bottomTrailing:
            return vertical ? "flex-end" : "center";
        case Alignment::top: return vertical ? "center" : "flex-start";
        case Alignment::bottom: return vertical ? "center" : "flex-end";
        case Alignment::center: return "center";
    }
    return "center";
}

// Splits an alignment into its horizontal half; verticalOf gives the other. topLeading yields
// flex-start from both, bottom yields center here and flex-end there. Grid placement and the flex
// box of a framed node need the two halves apart.
const char* horizontalOf(Alignment a) {
    switch (a) {
        case Alignment::leading: case Alignment::topLeading: case Alignment::bottomLeading: return "flex-start";
        case Alignment::trailing: case Alignment::topTrailing: case Alignment::bottomTrailing: return "flex-end";
        default: return "center";
    }
}

const char* verticalOf(Alignment a) {
    switch (a) {
        case Alignment::top: case Alignment::topLeading: case Alignment::topTrailing: return "flex-start";
        case Alignment::bottom: case Alignment::bottomLeading: case Alignment::bottomTrailing: return "flex-end";
        default: return "center";
    }
}

const char* schemeName(ColorScheme s) { return s == ColorScheme::dark ? "dark" : "light"; }

// How the parent lays out the node being written: down, across, or layered (none, used for zstack
// and grid cells). frame needs it because filling the width takes a different CSS property in each
// case.
enum class Axis2 { none, column, row };

// The two values of one palette variable; a Pair is written once into the light rule and once into
// the dark rule.
struct Pair {
    Rgba light, dark;
};

// Appends the markup of one or more trees to out and collects the palette they use. begin has to
// name the root before tree is called on it, since common writes the inherited foreground at that
// node. paletteStyle gives the full set only after the last tree.
class Writer {
public:
    std::string out;

    void tree(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme parentScheme,
              DynamicTypeSize parentSize) {
        if (n.handle.empty() && &n != rootNode_) {
            // Not rendered by the window (a collapsed disclosure, an unselected tab's content).
        }
        const Environment* e = &env;
        // The environment is copied only when the node changes it. The changes run on the copy, so
        // siblings keep the parent's values, and e stays valid because local lives until node
        // returns.
        std::optional<Environment> local;
        if (n.behaviour && !n.behaviour->environment.empty()) {
            local = env;
            for (const auto& change : n.behaviour->environment) change(*local);
            e = &*local;
        }
        node(n, *e, parentAxis, parentScheme, parentSize);
    }

    void begin(const Node* root) { rootNode_ = root; }

    // The palette variables used by this render, for both schemes.
    std::string paletteStyle() const {
        // Complete only after the last tree, because color adds entries as it meets them. The same
        // keys go into both rules, so changing data-scheme on an element swaps the variables for
        // what lies below it.
        std::string css = "<style id=\"bry-palette\">";
        for (int pass = 0; pass < 2; ++pass) {
            css += pass == 0 ? "[data-scheme=light]{" : "[data-scheme=dark]{";
            for (const auto& [key, pair] : palette_) {
                css += "--c-";
                css += key;
                css += ':';
                appendRgba(css, pass == 0 ? pair.light : pair.dark);
                css += ';';
            }
            css += '}';
        }
        css += "</style>";
        return css;
    }

private:
    const Node* rootNode_ = nullptr;
    // Variable name without its "--c-" prefix, mapped to its values. The sorted map makes the
    // rules come out in key order, whatever order the colours were met in.
    std::map<std::string, Pair> palette_;

    static void appendNumber(std::string& s, double v) {
        // fmt would print "inf" or "nan", which are not CSS numbers. Callers that give infinity a
        // meaning, such as frame and the grid columns, must test for it first, or it prints as 0.
        if (!std::isfinite(v)) v = 0;
        // Two decimals are finer than a pixel and keep renders stable.
        double r = std::round(v * 100) / 100;
        if (r == 0) r = 0;  // no "-0"
        // fmt writes a '.' whatever the C locale, as CSS requires.
        fmt::format_to(std::back_inserter(s), "{}", r);
    }
    void num(double v) { appendNumber(out, v); }
    void px(double v) {
        num(v);
        out += "px";
    }

    static void appendRgba(std::string& s, const Rgba& c) {
        // Maps 0..1 to 0..255 with rounding and clips the rest: 0.5 is 127.5 and gives 128, hex
        // 80.
        auto channel = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        // An opaque colour takes the short hex form; anything else needs rgba with its alpha, as
        // in "rgba(255,0,0,0.5)".
        if (c.a >= 1) {
            fmt::format_to(std::back_inserter(s), "#{:02x}{:02x}{:02x}", channel(c.r), channel(c.g), channel(c.b));
        } else {
            fmt::format_to(std::back_inserter(s), "rgba({},{},{},", channel(c.r), channel(c.g), channel(c.b));
            appendNumber(s, std::clamp(c.a, 0.0, 1.0));
            s += ')';
        }
    }

    static bool cssName(std::string_view name) {
        return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
    }

    // A palette colour becomes a variable, so a scheme switch needs no new values; a literal (or a
    // name we cannot use as a variable) is resolved here.
    void color(const Color& c, ColorScheme scheme) {
        // The name goes unescaped into the style attribute and the style element, so cssName
        // admits just letters, digits, '-' and '_'.
        if (cssName(c.name)) {
            std::string key = c.name;
            // Alpha is part of the key, so one name at two opacities gives two variables: "ink"
            // with alpha 0.6 light and 0.5 dark becomes "ink-a600-500".
            if (c.light.a != 1 || c.dark.a != 1)
                key += fmt::format("-a{}-{}", std::lround(c.light.a * 1000), std::lround(c.dark.a * 1000));
            // try_emplace keeps an existing entry. If the key already stands for other values, the
            // variable would show the wrong colour, so the code falls through to a literal for the
            // current scheme.
            auto [it, added] = palette_.try_emplace(key, Pair{c.light, c.dark});
            if (added || (it->second.light == c.light && it->second.dark == c.dark)) {
                out += "var(--c-";
                out += key;
                out += ')';
                return;
            }
        }
        appendRgba(out, c.resolve(scheme));
    }

    // Only the value is escaped; the name must be a plain literal. A start tag has to be open,
    // since this writes into it.
    void attr(std::string_view name, std::string_view value) {
        out += ' ';
        out += name;
        out += "=\"";
        appendEscaped(out, value);
        out += '"';
    }

    // Leaves the start tag open so that attributes can follow; common ends it.
    void open(const char* tag, std::string_view cls) {
        out += '<';
        out += tag;
        out += " class=\"";
        out += cls;
        out += '"';
    }

    // Attributes and the style of a node; ends with the start tag's '>'.
    void common(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme parentScheme,
                DynamicTypeSize parentSize, bool tintedControl, std::string_view extraStyle = {}) {
        const auto& m = n.mods;
        // Some controls write the handle again on an inner element, such as each segment of a
        // picker or the two buttons of a stepper.
        if (!n.handle.empty() && n.interactive()) attr("data-h", n.handle);
        // The attribute selects the light or dark palette rule for the whole subtree, so it is
        // needed only where the scheme differs from the parent's.
        if (n.scheme != parentScheme) attr("data-scheme", schemeName(n.scheme));
        if (!m.accessibility.identifier.empty()) attr("data-id", m.accessibility.identifier);
        if (!m.accessibility.label.empty()) attr("aria-label", m.accessibility.label);
        if (!m.accessibility.hint.empty()) attr("title", m.accessibility.hint);
        if (m.accessibility.has(Trait::header)) out += " role=\"heading\"";
        if (m.accessibility.has(Trait::selected)) out += " aria-selected=\"true\"";
        if (m.minimumScaleFactor && *m.minimumScaleFactor < 1) {
            out += " data-min-scale=\"";
            num(*m.minimumScaleFactor);
            out += '"';
        }
        if (n.disabledInTree && n.interactive()) out += " disabled aria-disabled=\"true\"";

        // o is the same string as out, so pieces added through num, px and color land in order
        // between the pieces added here.
        std::string& o = out;
        // Remembered so that an empty style attribute can be taken back at the end.
        const std::size_t mark = o.size();
        o += " style=\"";
        const std::size_t bodyStart = o.size();
        o += extraStyle;
        // CSS variables are inherited, so --ts is set where the size changes and holds for the
        // nodes below.
        if (env.textSize != parentSize) {
            o += "--ts:";
            num(textScale(env.textSize));
            o += ';';
        }
        if (m.font) {
            const Font& f = *m.font;
            o += "font-size:";
            // A text style scales with the text size through --ts; an explicit size stays fixed,
            // and one of zero or less becomes 17.
            if (f.style) {
                o += "calc(";
                num(styleSize(*f.style));
                o += "px*var(--ts))";
            } else {
                px(f.size > 0 ? f.size : 17);
            }
            o += ';';
            // A weight modifier wins over the font's own weight. A headline with no such modifier
            // and the font at regular is drawn semibold (600).
            Weight w = m.weight.value_or(f.weight);
            if (f.style == TextStyle::headline && !m.weight && f.weight == Weight::regular) w = Weight::semibold;
            o += "font-weight:" + std::to_string(cssWeight(w)) + ';';
            if (f.design == Design::rounded) o += "font-family:ui-rounded,system-ui,sans-serif;";
            if (f.design == Design::monospaced) o += "font-family:ui-monospace,monospace;";
            if (f.monospacedDigits) o += "font-variant-numeric:tabular-nums;";
        } else if (m.weight) {
            o += "font-weight:" + std::to_string(cssWeight(*m.weight)) + ';';
        }
        // The first match decides: the node's own foreground, then for a tinted control its tint,
        // the environment's tint or the page's default tint, and last the environment's
        // foreground.
        if (m.foreground) {
            o += "color:";
            color(*m.foreground, n.scheme);
            o += ';';
        } else if (tintedControl) {
            o += "color:";
            if (m.tint) color(*m.tint, n.scheme);
            else if (env.tint) color(*env.tint, n.scheme);
            else o += "var(--bry-tint)";
            o += ';';
        } else if (env.foreground && (n.scheme != parentScheme || &n == rootNode_)) {
            // Below the root the browser inherits the colour. It has to be written again at a
            // scheme change, because what is inherited is the value already resolved for the outer
            // scheme, not the variable.
            o += "color:";
            color(*env.foreground, n.scheme);
            o += ';';
        }
        if (m.padding) {
            o += "padding:";
            // CSS order is top, right, bottom, left, so trailing is written as right and leading
            // as left.
            px(m.padding->top);
            o += ' ';
            px(m.padding->trailing);
            o += ' ';
            px(m.padding->bottom);
            o += ' ';
            px(m.padding->leading);
            o += ';';
        }
        if (m.frame) frame(*m.frame, n, parentAxis);
        if (m.background) {
            const auto& b = *m.background;
            o += "background:";
            color(b.color, n.scheme);
            o += ';';
            radius(b.shape);
            // An inset shadow draws the stroke inside the edge and takes no layout space, which a
            // border would.
            if (b.stroke && b.strokeWidth > 0) {
                o += "box-shadow:inset 0 0 0 ";
                px(b.strokeWidth);
                o += ' ';
                color(*b.stroke, n.scheme);
                o += ';';
            }
        }
        // Comes after the background so that this radius replaces the one its shape wrote;
        // overflow:hidden cuts the content to the rounded edge.
        if (m.cornerRadius) {
            o += "border-radius:";
            px(*m.cornerRadius);
            o += ";overflow:hidden;";
        }
        if (m.opacity && *m.opacity != 1) {
            o += "opacity:";
            num(*m.opacity);
            o += ';';
        }
        if (m.scale && *m.scale != 1) {
            o += "transform:scale(";
            num(*m.scale);
            o += ");";
        }
        if (m.shadow) {
            // drop-shadow follows the drawn outline, and box-shadow is already used for the stroke
            // above; a second box-shadow would replace it.
            o += "filter:drop-shadow(";
            px(m.shadow->x);
            o += ' ';
            px(m.shadow->y);
            o += ' ';
            px(m.shadow->radius);
            o += ' ';
            color(m.shadow->color, n.scheme);
            o += ");";
        }
        if (m.lineLimit) {
            if (*m.lineLimit <= 1) {
                o += "white-space:nowrap;overflow:hidden;text-overflow:ellipsis;";
            } else {
                // This display value comes after the one frame may have written, and within one
                // style attribute the last one counts.
                o += "display:-webkit-box;-webkit-box-orient:vertical;overflow:hidden;-webkit-line-clamp:";
                o += std::to_string(*m.lineLimit);
                o += ';';
            }
        }
        // Passed to the page as variables; node adds the class "press" to a button that has them.
        if (m.pressEffect) {
            o += "--press-o:";
            num(m.pressEffect->opacity);
            o += ";--press-s:";
            num(m.pressEffect->scale);
            o += ";--press-t:";
            num(m.pressEffect->springResponse);
            o += "s;";
        }
        // Keeps the node's place in the layout, unlike display:none.
        if (m.hidden) o += "visibility:hidden;";
        // Nothing was added since bodyStart, so the text is cut back to before the style attribute
        // and the tag stays without it.
        if (o.size() == bodyStart) o.resize(mark);
        else o += '"';
        o += '>';
    }

    void radius(const Shape& s) {
        // Browsers shrink radii that do not fit, so 9999px gives half-round ends at any usual
        // size. 50% gives a circle only on a square box and an ellipse otherwise.
        switch (s.kind) {
            case ShapeKind::rectangle: break;
            case ShapeKind::roundedRectangle:
                out += "border-radius:";
                px(s.cornerRadius);
                out += ';';
                break;
            case ShapeKind::capsule: out += "border-radius:9999px;"; break;
            case ShapeKind::circle: out += "border-radius:50%;"; break;
        }
    }

    void frame(const Frame& f, const Node& n, Axis2 parentAxis) {
        std::string& o = out;
        // flex-shrink:0 keeps the fixed size when the parent row or column runs short of room.
        if (f.width) { o += "width:"; px(*f.width); o += ";flex-shrink:0;"; }
        if (f.height) { o += "height:"; px(*f.height); o += ";flex-shrink:0;"; }
        if (f.minWidth) { o += "min-width:"; px(*f.minWidth); o += ';'; }
        if (f.minHeight) { o += "min-height:"; px(*f.minHeight); o += ';'; }
        // Filling a side: in a row or column it is the flex axis or the cross axis; in a layered
        // stack (a grid cell) the width is the inline axis and the height the block axis.
        if (f.maxWidth) {
            // An infinite maximum means: take all the room. It must be caught here, since px would
            // print it as 0. For the width that is growing in a row and stretching across a
            // column; for the height below it is the reverse.
            if (std::isinf(*f.maxWidth)) {
                o += parentAxis == Axis2::row      ? "flex-grow:1;"
                     : parentAxis == Axis2::none ? "justify-self:stretch;"
                                                 : "align-self:stretch;";
            } else { o += "max-width:"; px(*f.maxWidth); o += ';'; }
        }
        if (f.maxHeight) {
            if (std::isinf(*f.maxHeight)) {
                o += parentAxis == Axis2::row      ? "align-self:stretch;"
                     : parentAxis == Axis2::none ? "align-self:stretch;"
                                                 : "flex-grow:1;";
            } else { o += "max-height:"; px(*f.maxHeight); o += ';'; }
        }
        // Stacks already got their alignment through extraStyle, and a later align-items here
        // would replace it. Other nodes become a flex box so that their content can be placed
        // inside the frame.
        const bool stack = n.kind == NodeKind::vstack || n.kind == NodeKind::hstack || n.kind == NodeKind::zstack;
        if (!stack) {
            o += "display:flex;justify-content:";
            o += horizontalOf(f.alignment);
            o += ";align-items:";
            o += verticalOf(f.alignment);
            o += ';';
            if (f.alignment == Alignment::center) o += "text-align:center;";
        }
    }

    void children(const Node& n, const Environment& env, Axis2 axis, Slot only = Slot::content) {
        // Writes the children of one slot, by default the content; labels, headers and footers are
        // fetched by their owners through slotChild. The node's own scheme and text size go along
        // as the parent's, so that each child writes just what differs.
        for (const auto& c : n.children)
            if (c.slot == only) tree(c, env, axis, n.scheme, env.textSize);
    }

    const Node* slotChild(const Node& n, Slot s) const {
        for (const auto& c : n.children)
            if (c.slot == s) return &c;
        return nullptr;
    }

    void textOrLabel(const Node& n, const Environment& env) {
        if (const Node* label = slotChild(n, Slot::label)) tree(*label, env, Axis2::row, n.scheme, env.textSize);
        else appendEscaped(out, n.text);
    }

    void stackStyle(std::string& style, const Node& n, bool vertical) {
        // Works with a missing spec too: centre alignment and a gap of 8 px.
        const auto* s = n.as<StackSpec>();
        style += "align-items:";
        style += flexAlign(s ? s->alignment : Alignment::center, vertical);
        style += ";gap:";
        appendNumber(style, s && s->spacing ? *s->spacing : 8);
        style += "px;";
    }

    void node(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        switch (n.kind) {
            case NodeKind::group:
            case NodeKind::view: {
                // The scheme and text size must match as well, because the element is what would
                // carry data-scheme and --ts.
                const bool plain = n.mods == Modifiers{} && n.scheme == ps && env.textSize == pz;
                if (plain) {
                    // A group adds nothing to the layout: its children sit in the parent's stack.
                    for (const auto& c : n.children) tree(c, env, parentAxis, n.scheme, env.textSize);
                    return;
                }
                open("div", "g");
                common(n, env, parentAxis, ps, pz, false);
                children(n, env, parentAxis);
                out += "</div>";
                return;
            }
            case NodeKind::vstack:
            case NodeKind::hstack: {
                const bool v = n.kind == NodeKind::vstack;
                std::string style;
                stackStyle(style, n, v);
                open("div", v ? "v" : "h");
                common(n, env, parentAxis, ps, pz, false, style);
                children(n, env, v ? Axis2::column : Axis2::row);
                out += "</div>";
                return;
            }
            case NodeKind::zstack: {
                const auto* s = n.as<StackSpec>();
                std::string style = "place-items:";
                Alignment a = s ? s->alignment : Alignment::center;
                // place-items takes the vertical value first: top gives "flex-start center".
                style += verticalOf(a);
                style += ' ';
                style += horizontalOf(a);
                style += ';';
                open("div", "z");
                common(n, env, parentAxis, ps, pz, false, style);
                // none tells frame that the children are layered, so filling the width becomes
                // justify-self.
                children(n, env, Axis2::none);
                out += "</div>";
                return;
            }
            case NodeKind::text:
                open("span", "t");
                common(n, env, parentAxis, ps, pz, false);
                appendEscaped(out, n.text);
                out += "</span>";
                return;
            case NodeKind::label: {
                open("span", "lbl");
                common(n, env, parentAxis, ps, pz, false);
                const auto* l = n.as<LabelSpec>();
                if (l && !l->systemImage.empty()) out += iconSvg(l->systemImage);
                out += "<span>";
                appendEscaped(out, n.text);
                out += "</span></span>";
                return;
            }
            case NodeKind::image: image(n, env, parentAxis, ps, pz); return;
            case NodeKind::button: {
                const auto* b = n.as<ButtonSpec>();
                std::string cls = "b";
                if (b && b->role == ButtonRole::destructive) cls += " destructive";
                if (n.mods.pressEffect) cls += " press";
                out += "<button type=\"button\"";
                out += " class=\"" + cls + '"';
                common(n, env, parentAxis, ps, pz, !n.mods.foreground);
                textOrLabel(n, env);
                out += "</button>";
                return;
            }
            case NodeKind::toggle: {
                const auto* t = n.as<ToggleSpec>();
                open("label", "toggle");
                common(n, env, parentAxis, ps, pz, false);
                out += "<span class=\"t\">";
                appendEscaped(out, n.text);
                // The checkbox inside carries the handle and the disabled state, since HTML gives
                // a label neither a checked nor a disabled state.
                out += "</span><input type=\"checkbox\" role=\"switch\"";
                attr("data-h", n.handle);
                if (t && t->isOn) out += " checked";
                if (n.disabledInTree) out += " disabled";
                out += "></label>";
                return;
            }
            case NodeKind::textField:
            case NodeKind::secureField: {
                const auto* t = n.as<TextFieldSpec>();
                // True only with a spec present, so the branches below use t without a test when
                // area is set.
                const bool area = n.kind == NodeKind::textField && t && t->axis == Axis::vertical;
                if (area) {
                    out += "<textarea class=\"field\"";
                    attr("rows", std::to_string(std::max(1, t->minLines)));
                } else {
                    out += "<input class=\"field\"";
                    out += n.kind == NodeKind::secureField ? " type=\"password\"" : " type=\"text\"";
                    // An input holds its text in an attribute, a textarea between its tags, so the
                    // area's value follows after common has closed the start tag.
                    if (t) attr("value", t->value);
                }
                if (t) attr("placeholder", t->placeholder);
                if (t && t->submit) out += " data-submit";
                common(n, env, parentAxis, ps, pz, false);
                if (area) {
                    appendEscaped(out, t->value);
                    out += "</textarea>";
                }
                return;
            }
            case NodeKind::picker: picker(n, env, parentAxis, ps, pz); return;
            case NodeKind::stepper: {
                const auto* s = n.as<StepperSpec>();
                open("div", "stepper");
                common(n, env, parentAxis, ps, pz, false);
                out += "<span class=\"t\">";
                appendEscaped(out, n.text);
                out += "</span>";
                // Each button carries the value it would set, already held to the range: value 3,
                // step 2, range 0 to 4 gives 1 and 4, not 5. At a bound the button that would go
                // past it is disabled.
                for (int dir : {-1, 1}) {
                    out += "<button type=\"button\" class=\"b step\"";
                    attr("data-h", n.handle);
                    out += " data-value=\"";
                    num(std::min(std::max(s->value + dir * s->step, s->lower), s->upper));
                    out += '"';
                    const bool atEnd = dir < 0 ? s->value <= s->lower : s->value >= s->upper;
                    if (n.disabledInTree || atEnd) out += " disabled";
                    out += dir < 0 ? " aria-label=\"Moins\">−</button>" : " aria-label=\"Plus\">+</button>";
                }
                out += "</div>";
                return;
            }
            case NodeKind::slider: {
                const auto* s = n.as<SliderSpec>();
                out += "<input type=\"range\" class=\"slider\"";
                out += " min=\"";
                num(s->lower);
                out += "\" max=\"";
                num(s->upper);
                out += "\" step=\"";
                // "any" lets the slider take values between steps when no step is set.
                if (s->step > 0) num(s->step);
                else out += "any";
                out += "\" value=\"";
                num(s->value);
                out += '"';
                common(n, env, parentAxis, ps, pz, false);
                return;
            }
            case NodeKind::menu: {
                // A details element opens and closes in the browser itself; the summary is its
                // button.
                out += "<details class=\"menu\"";
                common(n, env, parentAxis, ps, pz, false);
                out += "<summary class=\"b\">";
                textOrLabel(n, env);
                out += "</summary><div class=\"menu-items\">";
                children(n, env, Axis2::column);
                out += "</div></details>";
                return;
            }
            case NodeKind::list:
                open("div", "list");
                common(n, env, parentAxis, ps, pz, false);
                children(n, env, Axis2::column);
                out += "</div>";
                return;
            case NodeKind::section:
                open("section", "sec");
                common(n, env, parentAxis, ps, pz, false);
                // Header and footer are found by slot, so their position among the children does
                // not matter; children below skips them.
                if (const Node* h = slotChild(n, Slot::header)) {
                    out += "<header>";
                    tree(*h, env, Axis2::column, n.scheme, env.textSize);
                    out += "</header>";
                }
                out += "<div class=\"rows\">";
                children(n, env, Axis2::column);
                out += "</div>";
                if (const Node* f = slotChild(n, Slot::footer)) {
                    out += "<footer>";
                    tree(*f, env, Axis2::column, n.scheme, env.textSize);
                    out += "</footer>";
                }
                out += "</section>";
                return;
            case NodeKind::scrollView: {
                const auto* s = n.as<ScrollSpec>();
                const bool horizontal = s && s->axis == Axis::horizontal;
                open("div", horizontal ? "scroll hscroll" : "scroll");
                common(n, env, parentAxis, ps, pz, false);
                // The refresh button carries the scroll view's handle, as refreshing is part of
                // that node's spec.
                if (s && s->refresh) {
                    out += "<button type=\"button\" class=\"b refresh\" data-refresh";
                    attr("data-h", n.handle);
                    out += " aria-label=\"Actualiser\">";
                    out += iconSvg("arrow.triangle.2.circlepath");
                    out += "</button>";
                }
                children(n, env, horizontal ? Axis2::row : Axis2::column);
                out += "</div>";
                return;
            }
            case NodeKind::grid: {
                const auto* g = n.as<GridSpec>();
                // Builds one track per column, each followed by a space. A flexible column of at
                // least 80 without upper limit gives "minmax(80px,1fr) ".
                std::string style = "grid-template-columns:";
                for (const auto& c : g->columns) {
                    switch (c.kind) {
                        case GridItemKind::fixed: appendNumber(style, c.minimum); style += "px "; break;
                        case GridItemKind::flexible:
                            style += "minmax(";
                            appendNumber(style, c.minimum);
                            style += "px,";
                            if (std::isinf(c.maximum)) style += "1fr";
                            else { appendNumber(style, c.maximum); style += "px"; }
                            style += ") ";
                            break;
                        case GridItemKind::adaptive:
                            // The browser decides how many columns fit: at a minimum of 100 and a
                            // gap of 8, a width of 330 holds three (316) and not four (424).
                            style += "repeat(auto-fill,minmax(";
                            appendNumber(style, c.minimum);
                            style += "px,1fr)) ";
                            break;
                    }
                }
                // An empty column list would leave the property without a value, so one full-width
                // column is written.
                if (g->columns.empty()) style += "1fr";
                style += ";gap:";
                appendNumber(style, g->spacing.value_or(8));
                style += "px;";
                open("div", "grid");
                common(n, env, parentAxis, ps, pz, false, style);
                children(n, env, Axis2::none);
                out += "</div>";
                return;
            }
            case NodeKind::spacer:
                open("div", "spacer");
                common(n, env, parentAxis, ps, pz, false);
                out += "</div>";
                return;
            case NodeKind::divider:
                open("hr", "divider");
                common(n, env, parentAxis, ps, pz, false);
                return;
            case NodeKind::progress: {
                const auto* p = n.as<ProgressSpec>();
                open("div", "progress");
                common(n, env, parentAxis, ps, pz, false);
                // A known fraction gives a bar, held to 0..1; without one a spinner is shown.
                if (p && p->fraction) {
                    out += "<progress max=\"1\" value=\"";
                    num(std::clamp(*p->fraction, 0.0, 1.0));
                    out += "\"></progress>";
                } else {
                    out += "<span class=\"spinner\" role=\"progressbar\"></span>";
                }
                if (!n.text.empty()) {
                    out += "<span class=\"t\">";
                    appendEscaped(out, n.text);
                    out += "</span>";
                }
                out += "</div>";
                return;
            }
            case NodeKind::contentUnavailable: {
                const auto* c = n.as<ContentUnavailableSpec>();
                open("div", "unavailable");
                common(n, env, parentAxis, ps, pz, false);
                if (c && !c->systemImage.empty()) out += iconSvg(c->systemImage);
                out += "<span class=\"t title\">";
                appendEscaped(out, n.text);
                out += "</span>";
                if (c && !c->description.empty()) {
                    out += "<span class=\"t desc\">";
                    appendEscaped(out, c->description);
                    out += "</span>";
                }
                children(n, env, Axis2::column);
                out += "</div>";
                return;
            }
            case NodeKind::disclosureGroup: {
                const auto* d = n.as<DisclosureSpec>();
                open("div", "disclosure");
                attr("data-expanded", d && d->expanded ? "true" : "false");
                out += "><button type=\"button\" class=\"b\"";
                attr("data-h", n.handle);
                if (n.disabledInTree) out += " disabled";
                out += '>';
                appendEscaped(out, n.text);
                out += iconSvg(d && d->expanded ? "chevron.up" : "chevron.down");
                out += "</button><div class=\"v disclosure-content\">";
                children(n, env, Axis2::column);
                out += "</div></div>";
                return;
            }
            case NodeKind::link:
                // The address never reaches the page: the window opens it, so no script URL can run.
                out += "<a href=\"#\" class=\"link\"";
                common(n, env, parentAxis, ps, pz, !n.mods.foreground);
                appendEscaped(out, n.text);
                out += "</a>";
                return;
            case NodeKind::canvas: canvas(n, env, parentAxis, ps, pz); return;
            case NodeKind::sceneView:
                open("div", "scene");
                common(n, env, parentAxis, ps, pz, false);
                out += "</div>";
                return;
            case NodeKind::tabView: tabView(n, env, parentAxis, ps, pz); return;
            case NodeKind::tab:
                // Reached only through tabView; a stray tab shows its content.
                children(n, env, parentAxis);
                return;
            case NodeKind::navigationStack: navigation(n, env, parentAxis, ps, pz); return;
            case NodeKind::toolbarItem:
                // Items of a navigation stack are written by navigation; here the content alone is
                // written, as a row.
                children(n, env, Axis2::row);
                return;
        }
    }

    void image(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        const auto* img = n.as<ImageSpec>();
        // An image node without a spec writes nothing, not even an empty element.
        if (!img) return;
        switch (img->source) {
            case ImageSource::system:
                open("span", "img sym");
                common(n, env, parentAxis, ps, pz, false);
                out += iconSvg(img->name);
                out += "</span>";
                return;
            case ImageSource::photo: {
                std::string cls = "img photo";
                if (img->resizable) cls += img->mode == ContentMode::fill ? " fill" : " fit";
                out += "<img class=\"" + cls + "\" alt=\"\" draggable=\"false\"";
                // The name is percent-encoded, so a '/', '?' or '#' in it stays part of the last
                // path segment.
                std::string src = "/photo/";
                appendPercentEncoded(src, img->name);
                attr("src", src);
                common(n, env, parentAxis, ps, pz, false);
                return;
            }
            case ImageSource::bitmap:
                open("span", "img bitmap");
                attr("data-key", img->name);
                common(n, env, parentAxis, ps, pz, false);
                out += "</span>";
                return;
        }
    }

    static void appendPercentEncoded(std::string& s, std::string_view name) {
        static constexpr char digits[] = "0123456789ABCDEF";
        // Reading bytes as unsigned keeps c >> 4 within 0..15 for non-ASCII names: "é" gives
        // "%C3%A9".
        for (unsigned char c : name) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                c == '.' || c == '~') {
                s += static_cast<char>(c);
            } else {
                s += '%';
                s += digits[c >> 4];
                s += digits[c & 15];
            }
        }
    }

    void picker(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        const auto* p = n.as<PickerSpec>();
        if (!p) return;
        if (p->style == PickerStyle::segmented) {
            open("div", "seg");
            out += " role=\"radiogroup\"";
            if (!p->labelHidden) attr("aria-label", n.text);
            common(n, env, parentAxis, ps, pz, false);
            for (std::size_t i = 0; i < p->options.size(); ++i) {
                // selected is optional; an empty one equals no index, so no segment is marked.
                const bool on = p->selected == i;
                out += "<button type=\"button\" role=\"radio\" class=\"b seg-option\"";
                // All segments share the picker's handle, and data-option tells them apart by
                // index.
                attr("data-h", n.handle);
                attr("data-option", std::to_string(i));
                out += on ? " aria-checked=\"true\"" : " aria-checked=\"false\"";
                if (n.disabledInTree) out += " disabled";
                out += '>';
                if (!p->options[i].systemImage.empty()) out += iconSvg(p->options[i].systemImage);
                appendEscaped(out, p->options[i].title);
                out += "</button>";
            }
            out += "</div>";
            return;
        }
        open("label", "pick");
        // The label's tag is closed by hand; common is called on the select, which is the
        // interactive element.
        out += '>';
        if (!p->labelHidden) {
            out += "<span class=\"t\">";
            appendEscaped(out, n.text);
            out += "</span>";
        }
        out += "<select class=\"picker\"";
        common(n, env, parentAxis, ps, pz, true);
        // With no selection a browser would show the first option as if it were chosen; this
        // hidden empty one takes its place.
        if (!p->selected) out += "<option value=\"\" selected disabled hidden></option>";
        for (std::size_t i = 0; i < p->options.size(); ++i) {
            out += "<option value=\"" + std::to_string(i) + '"';
            if (p->selected == i) out += " selected";
            out += '>';
            appendEscaped(out, p->options[i].title);
            out += "</option>";
        }
        out += "</select></label>";
    }

    void canvas(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        // Replays the drawing commands as SVG. Path commands gather in d, and fill, stroke,
        // gradient and clip each write d out and clear it, so a second fill needs a new path. Text
        // leaves d alone.
        const auto* c = n.as<CanvasSpec>();
        open("div", "canvas");
        common(n, env, parentAxis, ps, pz, false);
        out += "<svg overflow=\"visible\" width=\"100%\" height=\"100%\"";
        // The viewBox lets the drawing scale with the element while keeping its proportions,
        // centred. It needs a size above zero; without one, coordinates are plain pixels.
        if (c && c->width > 0 && c->height > 0) {
            out += " viewBox=\"0 0 ";
            num(c->width);
            out += ' ';
            num(c->height);
            out += "\" preserveAspectRatio=\"xMidYMid meet\"";
        }
        out += '>';
        std::string d;
        auto p = [&d](double v) {
            appendNumber(d, v);
            d += ' ';
        };
        // Gradients and clips need ids unique in the page: the node's handle names them.
        int defs = 0;
        // Characters other than letters and digits become '_', and defs counts up within the
        // canvas: the first id for the handle "a/b" is "cva_b-0".
        auto defId = [&n, &defs] {
            std::string id = "cv";
            for (char ch : n.handle) id += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
            id += '-' + std::to_string(defs++);
            return id;
        };
        // Groups opened since each save; a clip opens one in the current entry.
        std::vector<int> groups{0};
        auto pathEnd = [&d] {
            if (!d.empty() && d.back() == ' ') d.pop_back();
        };
        // The conditional yields a temporary list, which lives as long as the loop; a node without
        // a spec runs it zero times.
        for (const auto& cmd : c ? c->commands : std::vector<CanvasCommand>{}) {
            const auto& v = cmd.v;
            switch (cmd.op) {
                case CanvasOp::move: d += 'M'; p(v[0]); p(v[1]); break;
                case CanvasOp::line: d += 'L'; p(v[0]); p(v[1]); break;
                case CanvasOp::quad: d += 'Q'; p(v[0]); p(v[1]); p(v[2]); p(v[3]); break;
                case CanvasOp::cubic: d += 'C'; for (int i = 0; i < 6; ++i) p(v[i]); break;
                case CanvasOp::close: d += "Z "; break;
                case CanvasOp::ellipse: {
                    // v holds the box as x, y, width, height. Two half arcs are used because SVG
                    // draws nothing for an arc that ends where it starts. Box 0 0 10 6 goes from
                    // (0,3) to (10,3) and back.
                    const double rx = v[2] / 2, ry = v[3] / 2, cx = v[0] + rx, cy = v[1] + ry;
                    d += 'M'; p(cx - rx); p(cy);
                    d += 'A'; p(rx); p(ry); d += "0 1 0 "; p(cx + rx); p(cy);
                    d += 'A'; p(rx); p(ry); d += "0 1 0 "; p(cx - rx); p(cy);
                    d += "Z ";
                    break;
                }
                case CanvasOp::roundedRect: {
                    const double x = v[0], y = v[1], w = v[2], h = v[3];
                    // A radius beyond half the shorter side would make the corners overlap: 20 by
                    // 10 with radius 8 uses 5. std::clamp needs its lower bound not above the
                    // upper, so width and height must not be negative.
                    const double r = std::clamp(v[4], 0.0, std::min(w, h) / 2);
                    // Clockwise from the end of the top-left corner, one edge and one arc at a
                    // time; sweep flag 1 makes the arcs bulge outwards.
                    d += 'M'; p(x + r); p(y);
                    d += 'H'; p(x + w - r);
                    d += 'A'; p(r); p(r); d += "0 0 1 "; p(x + w); p(y + r);
                    d += 'V'; p(y + h - r);
                    d += 'A'; p(r); p(r); d += "0 0 1 "; p(x + w - r); p(y + h);
                    d += 'H'; p(x + r);
                    d += 'A'; p(r); p(r); d += "0 0 1 "; p(x); p(y + h - r);
                    d += 'V'; p(y + r);
                    d += 'A'; p(r); p(r); d += "0 0 1 "; p(x + r); p(y);
                    d += "Z ";
                    break;
                }
                case CanvasOp::gradient: {
                    pathEnd();
                    const std::string id = defId();
                    // userSpaceOnUse puts the end points in the same coordinates as the path; the
                    // SVG default would take them as fractions of its bounding box.
                    out += "<defs><linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"";
                    num(v[0]);
                    out += "\" y1=\"";
                    num(v[1]);
                    out += "\" x2=\"";
                    num(v[2]);
                    out += "\" y2=\"";
                    num(v[3]);
                    out += "\">";
                    for (const auto& stop : cmd.stops) {
                        out += "<stop offset=\"";
                        num(std::clamp(stop.location, 0.0, 1.0));
                        out += "\" stop-color=\"";
                        color(stop.color, n.scheme);
                        out += "\"/>";
                    }
                    out += "</linearGradient></defs><path d=\"";
                    out += d;
                    out += "\" fill=\"url(#" + id + ")\"/>";
                    d.clear();
                    break;
                }
                case CanvasOp::clip: {
                    pathEnd();
                    const std::string id = defId();
                    out += "<defs><clipPath id=\"" + id + "\"><path d=\"";
                    out += d;
                    // The group stays open so that later drawing falls under the clip; the count
                    // in groups tells the matching restore, or the end, how many to close.
                    out += "\"/></clipPath></defs><g clip-path=\"url(#" + id + ")\">";
                    ++groups.back();
                    d.clear();
                    break;
                }
                case CanvasOp::save: groups.push_back(0); break;
                case CanvasOp::restore:
                    // The first entry belongs to the canvas itself and is kept, so a restore
                    // without a save does nothing. After save, clip, clip, a restore closes two
                    // groups.
                    if (groups.size() > 1) {
                        for (int i = 0; i < groups.back(); ++i) out += "</g>";
                        groups.pop_back();
                    }
                    break;
                case CanvasOp::text: {
                    // The point is the middle of the text in both directions. v[2] is the letter
                    // spacing, written only when it is not zero.
                    out += "<text x=\"";
                    num(v[0]);
                    out += "\" y=\"";
                    num(v[1]);
                    out += "\" text-anchor=\"middle\" dominant-baseline=\"central\" font-size=\"";
                    num(cmd.font.size > 0 ? cmd.font.size : 17);
                    out += "\" font-weight=\"" + std::to_string(cssWeight(cmd.font.weight)) + '"';
                    if (cmd.font.design == Design::rounded) out += " font-family=\"ui-rounded,system-ui,sans-serif\"";
                    if (v[2] != 0) {
                        out += " letter-spacing=\"";
                        num(v[2]);
                        out += '"';
                    }
                    out += " fill=\"";
                    color(cmd.color, n.scheme);
                    out += "\">";
                    appendEscaped(out, cmd.text);
                    out += "</text>";
                    break;
                }
                case CanvasOp::fill:
                case CanvasOp::stroke: {
                    pathEnd();
                    out += "<path d=\"";
                    out += d;
                    out += '"';
                    if (cmd.op == CanvasOp::fill) {
                        out += " fill=\"";
                        color(cmd.color, n.scheme);
                        out += '"';
                    } else {
                        out += " fill=\"none\" stroke=\"";
                        color(cmd.color, n.scheme);
                        out += "\" stroke-width=\"";
                        num(cmd.width);
                        out += '"';
                        // Indexed by the enumerator's value, so each table must follow the
                        // declaration order of its enumeration.
                        static constexpr const char* caps[] = {"butt", "round", "square"};
                        static constexpr const char* joins[] = {"miter", "round", "bevel"};
                        out += " stroke-linecap=\"";
                        out += caps[static_cast<int>(cmd.cap)];
                        out += "\" stroke-linejoin=\"";
                        out += joins[static_cast<int>(cmd.join)];
                        out += '"';
                    }
                    out += "/>";
                    d.clear();
                    break;
                }
            }
        }
        // Saves that were not restored still have open groups; closing the sum over all entries
        // keeps the markup balanced.
        for (int count : groups) {
            for (int i = 0; i < count; ++i) out += "</g>";
        }
        out += "</svg></div>";
    }

    void tabView(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        const auto* tv = n.as<TabViewSpec>();
        open("div", "tabs");
        common(n, env, parentAxis, ps, pz, false);
        out += "<div class=\"tab-content v\">";
        // Only the selected tab's content is written; the bar below gets a button for each tab,
        // with the tab's own handle.
        for (const auto& c : n.children) {
            const auto* t = c.as<TabSpec>();
            if (t && tv && t->tag == tv->selection) children(c, env, Axis2::column);
        }
        out += "</div><nav class=\"tabbar\">";
        for (const auto& c : n.children) {
            const auto* t = c.as<TabSpec>();
            if (!t) continue;
            const bool on = tv && t->tag == tv->selection;
            out += "<button type=\"button\" class=\"b tab-item\"";
            attr("data-h", c.handle);
            if (!c.mods.accessibility.identifier.empty()) attr("data-id", c.mods.accessibility.identifier);
            out += on ? " aria-selected=\"true\">" : " aria-selected=\"false\">";
            out += iconSvg(t->systemImage);
            out += "<span>";
            appendEscaped(out, c.text);
            out += "</span></button>";
        }
        out += "</nav></div>";
    }

    void navigation(const Node& n, const Environment& env, Axis2 parentAxis, ColorScheme ps, DynamicTypeSize pz) {
        // The title comes from the content's navigation title: the first one found below.
        std::string title;
        // Depth first, node before children, and the first title that is not empty ends the
        // search. A nested navigation stack is not entered, so its title stays its own.
        // std::function is needed because a lambda cannot call itself by name.
        std::function<void(const Node&)> findTitle = [&](const Node& c) {
            if (!title.empty()) return;
            if (const auto* spec = c.as<NavigationSpec>(); spec && !spec->title.empty()) title = spec->title;
            for (const auto& k : c.children)
                if (k.kind != NodeKind::navigationStack) findTitle(k);
        };
        findTitle(n);
        open("div", "nav");
        common(n, env, parentAxis, ps, pz, false);
        out += "<header class=\"navbar\"><div class=\"nav-lead h\">";
        // Runs over the same children twice, once per side: cancellation items go to the leading
        // side, and items keep their order.
        auto items = [&](bool lead) {
            for (const auto& c : n.children) {
                const auto* t = c.as<ToolbarItemSpec>();
                if (!t) continue;
                const bool isLead = t->placement == ToolbarPlacement::cancellation;
                if (t->placement == ToolbarPlacement::principal) continue;
                if (lead == isLead) children(c, env, Axis2::row);
            }
        };
        items(true);
        out += "</div><div class=\"nav-title t\" role=\"heading\">";
        appendEscaped(out, title);
        out += "</div><div class=\"nav-trail h\">";
        items(false);
        out += "</div></header><div class=\"nav-content v\">";
        for (const auto& c : n.children)
            if (c.kind != NodeKind::toolbarItem) tree(c, env, Axis2::column, n.scheme, env.textSize);
        out += "</div></div>";
    }
};

// The environment a presentation's content sees: the presenter's, replayed from the root.
Environment environmentAt(const Node& root, const std::string& handle, Environment env) {
    // Walks from the root towards the presenter, applying each node's changes in the order tree
    // would. env is a copy, so the caller's stays as it was. If no child leads further, the result
    // so far is returned.
    const Node* n = &root;
    while (n) {
        // Applied before the handle test, so the presenter's own changes count too.
        if (n->behaviour)
            for (const auto& change : n->behaviour->environment) change(env);
        if (n->handle == handle) break;
        const Node* next = nullptr;
        for (const auto& c : n->children) {
            // Handles are paths with '/' between the steps. The character after the prefix must be
            // a '/', or "a/1" would be taken as an ancestor of "a/10".
            if (!c.handle.empty() && handle.compare(0, c.handle.size(), c.handle) == 0 &&
                (handle.size() == c.handle.size() || handle[c.handle.size()] == '/')) {
                next = &c;
                break;
            }
        }
        n = next;
    }
    return env;
}

const char* layerClass(PresentationKind k) {
    switch (k) {
        case PresentationKind::sheet: return "layer sheet";
        case PresentationKind::fullScreenCover: return "layer cover";
        case PresentationKind::alert: return "layer alert";
        case PresentationKind::confirmationDialog: return "layer dialog";
        case PresentationKind::fileImporter: return "layer picker";
        case PresentationKind::fileExporter: return "layer exporter";
        case PresentationKind::photoPicker: return "layer picker";
        case PresentationKind::camera: return "layer picker";
    }
    return "layer";
}

// What the platform would show for pickers and the exporter: a file input or a download.
void systemPanel(std::string& out, const Layer& layer, const Presentation* p) {
    auto cancel = [&out] { out += "<button type=\"button\" class=\"b\" data-dismiss>Annuler</button>"; };
    switch (layer.kind) {
        case PresentationKind::fileImporter:
        case PresentationKind::photoPicker:
        case PresentationKind::camera: {
            out += "<form class=\"upload v\"><label class=\"b upload-choose\">";
            out += layer.kind == PresentationKind::camera        ? "Prendre une photo"
                   : layer.kind == PresentationKind::photoPicker ? "Choisir une photo"
                                                                 : "Choisir un fichier";
            out += "<input type=\"file\" name=\"file\" data-upload";
            if (layer.kind == PresentationKind::fileImporter) {
                std::string accept;
                for (const auto& t : p ? p->contentTypes : std::vector<std::string>{}) {
                    // Types without a counterpart here give an empty string and are skipped.
                    // "public.json" with "com.adobe.pdf" gives
                    // ".json,application/json,.pdf,application/pdf".
                    std::string_view a = t == "public.json"          ? ".json,application/json"
                                         : t == "public.image"       ? "image/*"
                                         : t == "public.zip-archive" ? ".zip,application/zip"
                                         : t == "com.adobe.pdf"      ? ".pdf,application/pdf"
                                                                     : "";
                    if (a.empty()) continue;
                    if (!accept.empty()) accept += ',';
                    accept += a;
                }
                // With no known type the attribute is left out, so the browser offers any file.
                if (!accept.empty()) {
                    out += " accept=\"";
                    appendEscaped(out, accept);
                    out += '"';
                }
            } else {
                out += " accept=\"image/*\"";
                // Asks a phone for its rear camera; a browser without one shows the usual file
                // choice.
                if (layer.kind == PresentationKind::camera) out += " capture=\"environment\"";
            }
            out += "></label>";
            cancel();
            out += "</form>";
            return;
        }
        case PresentationKind::fileExporter:
            out += "<div class=\"export v\"><a class=\"b\" href=\"/download\" data-export";
            // Without a document the download attribute, which suggests the file name, is left
            // out.
            if (p && p->document) {
                out += " download=\"";
                appendEscaped(out, p->document->name);
                out += '"';
            }
            out += ">Enregistrer le fichier</a>";
            cancel();
            out += "</div>";
            return;
        default:
            return;
    }
}

void rootOpen(std::string& out, const Environment& env, ColorScheme scheme) {
    out += "<div id=\"bry-root\" data-scheme=\"";
    out += schemeName(scheme);
    out += "\" style=\"--ts:";
    // This --ts is the base all sizes refer to; nodes further down set it again where their size
    // differs.
    fmt::format_to(std::back_inserter(out), "{}", textScale(env.textSize));
    out += "\"";
    out += env.reduceMotion ? " data-reduce-motion" : "";
    out += '>';
}

}  // namespace

double textScale(DynamicTypeSize size) {
    // Indexed by the enumerator's value, so the order must follow DynamicTypeSize; the fourth
    // entry, 1.0, leaves the sizes of styleSize unchanged. A value beyond the table gives 1.0.
    static constexpr double scales[] = {0.82, 0.88, 0.94, 1.0, 1.12, 1.24, 1.35, 1.65, 1.94, 2.35, 2.76, 3.12};
    auto i = static_cast<std::size_t>(size);
    return i < std::size(scales) ? scales[i] : 1.0;
}

std::string renderTree(const Node& root, const Environment& env) {
    Writer w;
    w.out.reserve(64 * 1024);
    w.begin(&root);
    // Scheme and size are given as the parent's, because rootOpen writes the same values on the
    // element around the tree.
    w.tree(root, env, Axis2::column, env.colorScheme(), env.textSize);
    std::string out;
    out.reserve(w.out.size() + 1024);
    rootOpen(out, env, env.colorScheme());
    out += w.paletteStyle();
    out += "<div class=\"layer base v\">";
    out += w.out;
    out += "</div></div>";
    return out;
}

std::string renderWindow(Window& window) {
    const Environment& base = window.environment();
    const Node& root = window.tree();
    Writer w;
    w.out.reserve(64 * 1024);
    // The window's root is a holder; what is drawn is its first child, and without one the base
    // layer stays empty.
    const Node* content = root.children.empty() ? nullptr : &root.children.front();
    const ColorScheme rootScheme = content ? content->scheme : base.colorScheme();
    w.out += "<div class=\"layer base v\"";
    // inert blocks focus and clicks, so only the topmost layer takes input; the same attribute
    // goes on covered layers below.
    if (!window.layers().empty()) w.out += " inert";
    w.out += '>';
    if (content) {
        w.begin(content);
        w.tree(*content, base, Axis2::column, rootScheme, base.textSize);
    }
    w.out += "</div>";
    const auto& layers = window.layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        // The layer is written beside the base, not inside the presenter, so the page passes
        // nothing down from there; the presenter's environment has to be worked out again.
        Environment env = content ? environmentAt(*content, layer.presenter, base) : base;
        w.out += "<div class=\"";
        w.out += layerClass(layer.kind);
        w.out += "\" data-layer=\"";
        appendEscaped(w.out, layer.id);
        w.out += '"';
        if (layer.dismissDisabled) w.out += " data-no-dismiss";
        if (i + 1 < layers.size()) w.out += " inert";
        w.out += "><div class=\"layer-body v\"";
        // Content with an empty handle takes the scheme of the presenter's environment instead of
        // its own.
        const ColorScheme scheme = layer.content.handle.empty() ? env.colorScheme() : layer.content.scheme;
        if (scheme != rootScheme) {
            w.out += " data-scheme=\"";
            w.out += schemeName(scheme);
            w.out += '"';
        }
        w.out += '>';
        // Each layer is a root of its own, so common writes the environment's foreground on its
        // content; otherwise the text would take the colour around the layer.
        w.begin(&layer.content);
        // The size around a layer is the one rootOpen wrote, so base.textSize is the parent size
        // even if the presenter's environment has another.
        w.tree(layer.content, env, Axis2::column, scheme, base.textSize);
        // topPresentation belongs to the last layer; for those below, the panel is written without
        // type filter or file name.
        systemPanel(w.out, layer, i + 1 == layers.size() ? window.topPresentation() : nullptr);
        w.out += "</div></div>";
    }
    // Assembled last, when the palette holds the colours of the base and all layers.
    std::string out;
    out.reserve(w.out.size() + 1024);
    rootOpen(out, base, rootScheme);
    out += w.paletteStyle();
    out += w.out;
    out += "</div>";
    return out;
}

}  // namespace brindlery::shell
