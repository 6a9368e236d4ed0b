/*
 * Draws shapes and text with cairo and Pango and hands back a bitmap of straight RGBA bytes.
 * renderBitmap() creates the surface, lets the caller's function paint through a CairoContext,
 * then reads the pixels back, puts an optional blurred shadow under them and divides out the
 * alpha. The context keeps its own alpha next to cairo's state and multiplies it into the colours
 * it sets. Pixel work runs on premultiplied floats, one plane per channel, until the last loop.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/draw/draw.hpp"

namespace brindlery::platform::draw {

namespace {

// Larger canvases are no picture this program draws, and would only exhaust memory.
constexpr int maxSide = 8192;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

void trace(cairo_t* cr, const Path& path) {
    // Drops any path cairo still holds, so that only the elements of `path` are used.
    cairo_new_path(cr);
    for (const auto& el : path.elements()) {
        switch (el.op) {
            case PathOp::move: cairo_move_to(cr, el.p[0].x, el.p[0].y); break;
            case PathOp::line: cairo_line_to(cr, el.p[0].x, el.p[0].y); break;
            case PathOp::quad: {
                double x0 = 0, y0 = 0;
                // cairo has no quadratic curve, so it is raised to a cubic that starts at the
                // point the previous element left. Each control point lies two thirds of the way
                // from an end point to the quadratic one: from (0, 0) by (3, 3) to (6, 0) gives
                // (2, 2) and (4, 2).
                cairo_get_current_point(cr, &x0, &y0);
                const Point q = el.p[0], e = el.p[1];
                cairo_curve_to(cr, x0 + 2.0 / 3 * (q.x - x0), y0 + 2.0 / 3 * (q.y - y0), e.x + 2.0 / 3 * (q.x - e.x),
                               e.y + 2.0 / 3 * (q.y - e.y), e.x, e.y);
                break;
            }
            case PathOp::cubic:
                cairo_curve_to(cr, el.p[0].x, el.p[0].y, el.p[1].x, el.p[1].y, el.p[2].x, el.p[2].y);
                break;
            case PathOp::close: cairo_close_path(cr); break;
        }
    }
}

// Pango tries the names in order, so a missing font falls back to the next and at last to the
// generic family.
const char* family(const TextStyle& style) {
    return style.rounded ? "Nunito, Varela Round, M PLUS Rounded 1c, DejaVu Sans, sans-serif"
                         : "DejaVu Sans, sans-serif";
}

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
        case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
        case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold: return PANGO_WEIGHT_BOLD;
        case FontWeight::heavy: return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

// Paints through cairo. Alpha is applied per paint (a group per paint would cost a surface each).
class CairoContext final : public Context {
public:
    // The context is borrowed: the caller keeps it alive longer than this object and destroys it.
    explicit CairoContext(cairo_t* cr) : cr_(cr) {
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
    }

    void save() override {
        cairo_save(cr_);
        // cairo knows nothing of alpha_, so this stack has to move in step with cairo_save() and
        // cairo_restore().
        alphas_.push_back(alpha_);
    }
    void restore() override {
        // An unmatched restore is ignored; cairo would otherwise enter an error state that stops
        // all later drawing.
        if (alphas_.empty()) return;
        cairo_restore(cr_);
        alpha_ = alphas_.back();
        alphas_.pop_back();
    }
    void translate(double dx, double dy) override { cairo_translate(cr_, dx, dy); }
    void scale(double sx, double sy) override {
        // A zero scale makes cairo's matrix singular and the context unusable; nothing can be
        // drawn at that scale anyway.
        if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) {
            degenerate_ = true;
            return;
        }
        cairo_scale(cr_, sx, sy);
    }
    // Replaces the current alpha rather than multiplying it, so nested calls do not add up.
    void setAlpha(double alpha) override { alpha_ = std::clamp(alpha, 0.0, 1.0); }

    void fill(const Path& path, const Rgba& color) override {
        if (degenerate_) return;
        trace(cr_, path);
        source(color);
        cairo_fill(cr_);
    }

    void fill(const Path& path, const LinearGradient& gradient) override {
        if (degenerate_) return;
        trace(cr_, path);
        cairo_pattern_t* p = cairo_pattern_create_linear(gradient.start.x, gradient.start.y, gradient.end.x, gradient.end.y);
        for (const auto& s : gradient.stops) {
            cairo_pattern_add_color_stop_rgba(p, s.location, s.color.r, s.color.g, s.color.b, s.color.a * alpha_);
        }
        // Outside the span from start to end the nearest end colour continues, rather than nothing
        // being painted.
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        cairo_set_source(cr_, p);
        cairo_fill(cr_);
        // cairo_set_source() holds its own reference, so ours can be dropped here.
        cairo_pattern_destroy(p);
    }

    void stroke(const Path& path, const Rgba& color, double width, LineCap cap, LineJoin join) override {
        if (degenerate_) return;
        trace(cr_, path);
        source(color);
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr_, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                 : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr_);
    }

    void clip(const Path& path) override {
        if (degenerate_) return;
        trace(cr_, path);
        // Narrows the clip already in force; it widens again only through the restore() of an
        // earlier save().
        cairo_clip(cr_);
    }

    void text(std::string_view text, Point centre, const TextStyle& style, const Rgba& color) override {
        // Written as a negation so that a NaN size is refused too.
        if (degenerate_ || text.empty() || !(style.size > 0)) return;
        PangoLayout* layout = pango_cairo_create_layout(cr_);
        PangoFontDescription* font = pango_font_description_from_string(family(style));
        // An absolute size ignores the font resolution, so it is in the same units as path
        // coordinates. Pango counts in steps of 1/PANGO_SCALE.
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_font_description_set_weight(font, pangoWeight(style.weight));
        pango_layout_set_font_description(layout, font);
        // The layout has made its own copy of the description.
        pango_font_description_free(font);
        if (style.letterSpacing != 0) {
            PangoAttrList* attrs = pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        // The length is passed because a string_view need not end in a zero byte.
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle ink{}, logical{};
        pango_layout_get_extents(layout, &ink, &logical);
        // Centring uses the logical box, not the ink, so text does not shift with the shapes of
        // its letters. A 40 by 20 box centred on (100, 50) starts at (80, 40).
        const double w = logical.width / static_cast<double>(PANGO_SCALE);
        const double h = logical.height / static_cast<double>(PANGO_SCALE);
        source(color);
        cairo_move_to(cr_, centre.x - w / 2, centre.y - h / 2);
        pango_cairo_show_layout(cr_, layout);
        g_object_unref(layout);
    }

private:
    void source(const Rgba& c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a * alpha_); }

    cairo_t* cr_;
    double alpha_ = 1;
    bool degenerate_ = false;
    std::vector<double> alphas_;
};

// Three box blurs of one channel approach a Gaussian of standard deviation sigma.
void blurAlpha(std::vector<float>& a, int w, int h, double sigma) {
    if (sigma <= 0) return;
    // Three boxes of width d have a joint variance of (d² - 1) / 4, so d = sqrt(4 * sigma² + 1)
    // and r = (d - 1) / 2. Sigma 2 gives 1.56, rounded to 2, a box of 5 pixels. The minimum of 1
    // keeps a small sigma from doing nothing.
    const int r = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<float> tmp(a.size());
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> float& {
                return horizontal ? a[static_cast<std::size_t>(l) * w + i] : a[static_cast<std::size_t>(i) * w + l];
            };
            double sum = 0;
            for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < n) ? at(i) : 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t idx = horizontal ? static_cast<std::size_t>(l) * w + i : static_cast<std::size_t>(i) * w + l;
                // Results go to tmp because the window still has to subtract the unblurred values
                // in `a`.
                tmp[idx] = static_cast<float>(sum / (2 * r + 1));
                const int out = i - r, in = i + r + 1;
                if (out >= 0 && out < n) sum -= at(out);
                if (in >= 0 && in < n) sum += at(in);
            }
        }
        a.swap(tmp);
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

}  // namespace

image::Bitmap renderBitmap(int width, int height, const std::function<void(Context&)>& draw,
                           std::optional<Shadow> shadow, double pixelScale) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide || !(pixelScale > 0)) {
        throw image::ImageError(image::ImageIssue::badRequest);
    }
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw image::ImageError(image::ImageIssue::badRequest);
    {
        Cairo cr(cairo_create(surface.get()));
        // This scales the drawing, not the canvas: a 200 by 100 bitmap at scale 2 offers 100 by 50
        // units.
        cairo_scale(cr.get(), pixelScale, pixelScale);
        CairoContext ctx(cr.get());
        draw(ctx);
    }
    // cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());

    // Premultiplied native-endian ARGB words; straight RGBA bytes out.
    std::vector<float> r(static_cast<std::size_t>(width) * height), g(r.size()), b(r.size()), a(r.size());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4, so each row is located by it.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = row[x];
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            a[i] = ((px >> 24) & 0xFF) / 255.0f;
            r[i] = ((px >> 16) & 0xFF) / 255.0f;
            g[i] = ((px >> 8) & 0xFF) / 255.0f;
            b[i] = (px & 0xFF) / 255.0f;
        }
    }
    if (shadow && shadow->color.a > 0) {
        // The shadow is the drawing's alpha, moved, blurred and tinted, composited under it.
        std::vector<float> s(a.size(), 0.0f);
        const int dx = static_cast<int>(std::lround(shadow->x * pixelScale));
        const int dy = static_cast<int>(std::lround(shadow->y * pixelScale));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int sx = x - dx, sy = y - dy;
                // Pixels whose source falls outside the canvas keep the zero they were filled
                // with.
                if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                    s[static_cast<std::size_t>(y) * width + x] = a[static_cast<std::size_t>(sy) * width + sx];
                }
            }
        }
        // The radius counts as two standard deviations, in pixels: 8 at scale 2 gives a sigma of
        // 8.
        blurAlpha(s, width, height, shadow->radius * pixelScale / 2);
        const auto& c = shadow->color;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const float sa = s[i] * static_cast<float>(c.a);
            // The shadow shows only where the drawing leaves room. With a drawing alpha of 0.5 and
            // a shadow alpha of 0.4 it adds 0.2, giving 0.7; an opaque pixel stays as it is.
            const float keep = 1 - a[i];
            r[i] += static_cast<float>(c.r) * sa * keep;
            g[i] += static_cast<float>(c.g) * sa * keep;
            b[i] += static_cast<float>(c.b) * sa * keep;
            a[i] += sa * keep;
        }
    }
    image::Bitmap out = image::makeBitmap(width, height);
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        std::uint8_t* px = out.pixels.data() + i * 4;
        // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
        // division by zero.
        if (a[i] <= 0) {
            px[0] = px[1] = px[2] = px[3] = 0;
            continue;
        }
        // Dividing by alpha undoes the premultiplication: the word 0x80800000 comes out as 255, 0,
        // 0, 128.
        px[0] = byte(r[i] / a[i]);
        px[1] = byte(g[i] / a[i]);
        px[2] = byte(b[i] / a[i]);
        px[3] = byte(a[i]);
    }
    return out;
}

}  // namespace brindlery::platform::draw

// fontconfig (under pango) keeps its font caches for the whole process and frees them at no point;
// the leak checker of the sanitizer builds would otherwise report them at every exit.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its unmangled name, hence extern "C", and reads one
    // suppression per line.
    return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}
