// Drawing helpers: colours, rounded paths, shaded outlined shapes, shadows,
// glows and Pango text.
#include "draw.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fingerprint.h"

namespace assetgen {

// Draws shapes, textures and text through a Canvas, which joins a Cairo context to a picture row's
// size, colours, label options and a random generator seeded from its name. The path helpers add
// an outline to the current path and paint nothing. paintShape and paintFlat take such an outline
// as a callable, because filling or stroking uses the path up and each pass has to trace it again.
// The ready-made shapes are thin layers over these two. Helpers that draw random numbers share the
// canvas's generator, so the order of calls affects the result.
const Colour kInk = {0x3b / 255.0, 0x2a / 255.0, 0x45 / 255.0, 1};

Colour hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

// A straight blend of all four channels: t = 0 gives a, t = 1 gives b. t is not clamped, so values
// outside 0..1 overshoot.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The white takes over c's alpha, so blending towards it leaves the opacity as it was.
Colour lighter(Colour c, double t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
// Blends towards a deep purple, not black, again keeping the alpha.
Colour darker(Colour c, double t) {
    return mix(c, {0.12, 0.06, 0.18, c.a}, t);
}
Colour withAlpha(Colour c, double alpha) {
    return {c.r, c.g, c.b, alpha};
}

// The seed is the low 32 bits of the name's hash. Drawing the same row again repeats its random
// details, and renaming a row changes them.
Canvas::Canvas(cairo_t* context, const PictureRow& r)
    : cr(context), w(r.width), h(r.height), row(r), rng(static_cast<uint32_t>(hashBytes(r.name))) {}

Colour Canvas::colour(size_t i, Colour fallback) const {
    return i < row.colours.size() ? row.colours[i] : fallback;
}

// Compares whole words of the label, separated by white space: "big" does not match "bigger".
bool Canvas::has(std::string_view word) const {
    std::istringstream in(row.label);
    std::string w;
    while (in >> w)
        if (w == word) return true;
    return false;
}

// Finds the first word of the form key=value. Searching for the prefix from position 0 accepts it
// at the start of the word and nowhere else.
std::string Canvas::option(std::string_view key, std::string_view fallback) const {
    std::istringstream in(row.label);
    std::string w;
    std::string prefix = std::string(key) + "=";
    while (in >> w)
        if (w.rfind(prefix, 0) == 0) return w.substr(prefix.size());
    return std::string(fallback);
}

double Canvas::optionNumber(std::string_view key, double fallback) const {
    std::string v = option(key);
    if (v.empty()) return fallback;
    // std::stod accepts a leading number, so "12px" reads as 12. Text without one, or a number out
    // of range, throws and gives the fallback.
    try {
        return std::stod(v);
    } catch (const std::exception&) {
        return fallback;
    }
}

// An outline width of 4.5% of the size, held between 2 and 6: size 100 gives 4.5, size 40 gives 2
// and size 200 gives 6.
double Canvas::line(double size) const {
    return std::clamp(size * 0.045, 2.0, 6.0);
}

// Moves the generator on. An extra call in the middle of a drawing changes the random values of
// whatever is drawn after it.
double Canvas::uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

void setColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void pathRoundRect(cairo_t* cr, Box b, double r) {
    // Half the shorter side is the largest radius that fits; a 40 x 20 box asked for 30 gets 10,
    // which makes its ends half circles. Cairo joins the four arcs below with straight sides.
    r = std::max(0.0, std::min({r, b.w / 2, b.h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void pathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale cannot be inverted and would put the whole context into an error state, so a
    // flat ellipse adds nothing to the path.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // Restoring before anyone strokes keeps the pen round: the path keeps its stretched shape, but
    // a line drawn along it has an even width.
    cairo_restore(cr);
}

// Places 2 x points corners, alternating between the outer and inner radius. Five points give ten
// corners 36 degrees apart, and the -90 degree offset turns the first tip upwards.
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation) {
    std::vector<Point> p;
    for (int i = 0; i < points * 2; ++i) {
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double r = i % 2 ? inner : outer;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    pathRoundPolygon(cr, p, outer * 0.08);
}

// Cuts each corner back along both its sides and bridges the gap with a curve pulled towards the
// corner. Neighbouring points must differ, since the side lengths are divisors. Fewer than three
// points add nothing.
void pathRoundPolygon(cairo_t* cr, const std::vector<Point>& pts, double radius) {
    size_t n = pts.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
        Point a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
        double la = std::hypot(a.x - b.x, a.y - b.y), lc = std::hypot(c.x - b.x, c.y - b.y);
        // Half a side at most, so that the cuts from its two ends cannot overlap.
        double r = std::min({radius, la / 2, lc / 2});
        Point p1{b.x + (a.x - b.x) / la * r, b.y + (a.y - b.y) / la * r};
        Point p2{b.x + (c.x - b.x) / lc * r, b.y + (c.y - b.y) / lc * r};
        if (i == 0)
            cairo_move_to(cr, p1.x, p1.y);
        else
            cairo_line_to(cr, p1.x, p1.y);
        cairo_curve_to(cr, b.x, b.y, b.x, b.y, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

// Traces an ellipse whose radius swells once per bump, in 16 straight steps for each. The sine's
// absolute value repeats after a full turn for a whole number of bumps, so the outline meets
// itself whatever the phase.
void pathCloud(cairo_t* cr, double cx, double cy, double rx, double ry, int bumps, double bumpiness,
               double phase) {
    cairo_new_sub_path(cr);
    const int steps = bumps * 16;
    for (int i = 0; i <= steps; ++i) {
        double a = 2 * M_PI * i / steps;
        double bump = 1 + bumpiness * std::fabs(std::sin(bumps * a / 2 + phase));
        // 0.64 is about the mean of |sin|, so this division keeps the average radius near rx and
        // ry. With bumpiness 0.28 the edge runs from 0.85 to 1.09 times the radius.
        double x = cx + rx * bump * std::cos(a) / (1 + bumpiness * 0.64);
        double y = cy + ry * bump * std::sin(a) / (1 + bumpiness * 0.64);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Two mirrored curves run from the tip at 0.45 s below the centre to the notch at 0.3 s above it
// and back.
void pathHeart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.05, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.05, cx,
                   cy + s * 0.45);
    cairo_close_path(cr);
}

namespace {

// Fakes a blur with four faint passes whose strokes shrink from 3.3 to 0.6 times the offset. They
// overlap most in the middle, so the shadow is darkest there and thins out towards its edge.
void shadowPass(Canvas& c, const PathFn& path, double size) {
    cairo_t* cr = c.cr;
    double off = std::clamp(size * 0.035, 1.5, 5.0);
    cairo_save(cr);
    cairo_translate(cr, off * 0.4, off);
    for (int i = 3; i >= 0; --i) {
        cairo_new_path(cr);
        path();
        cairo_set_source_rgba(cr, 0.12, 0.05, 0.2, 0.055);
        cairo_set_line_width(cr, off * (0.6 + i * 0.9));
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace

// Works from back to front: shadow, fill, shading, outline. A negative style.outline asks for a
// width derived from size; zero leaves the outline out. The path callable runs several times and
// must trace the same shape each time, so it must not draw random numbers itself.
void paintShape(Canvas& c, const PathFn& path, Colour fill, double size, ShapeStyle style) {
    cairo_t* cr = c.cr;
    double outline = style.outline >= 0 ? style.outline : c.line(size);
    cairo_save(cr);
    if (style.shadow) shadowPass(c, path, size);
    cairo_new_path(cr);
    path();
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    if (style.shading) {
        double s = std::max(2.0, size * 0.09);
        cairo_save(cr);
        // Holds both shading bands inside the shape, since the layers below are painted over the
        // full clip area.
        cairo_clip_preserve(cr);
        // A darker crescent along the bottom ...
        cairo_push_group(cr);
        setColour(cr, darker(fill, 0.22));
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_translate(cr, 0, -s);
        // The path has to be traced anew, because a translation moves points added after it and
        // not those already there.
        cairo_new_path(cr);
        path();
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.55 * fill.a);
        // ... and a lighter one along the top.
        cairo_push_group(cr);
        setColour(cr, lighter(fill, 0.55));
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // The same trick with the shape moved down, by less, so the light band is thinner: 6.3
        // pixels for size 100.
        cairo_translate(cr, 0, s * 0.7);
        cairo_new_path(cr);
        path();
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.5 * fill.a);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    path();
    if (outline > 0) {
        setColour(cr, style.ink);
        // The stroke is centred on the edge, so half of its width lies outside the shape; allow
        // for this near the picture's border.
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // Cairo's restore does not bring back or clear the path, so it is emptied here. Otherwise,
    // with no outline, the shape would leak into the caller's next drawing.
    cairo_new_path(cr);
    cairo_restore(cr);
}

// One fill and an optional outline, without shadow or shading. The fill keeps the path when an
// outline follows, so the callable runs once.
void paintFlat(Canvas& c, const PathFn& path, Colour fill, double outline, Colour ink) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    path();
    setColour(cr, fill);
    if (outline > 0) {
        cairo_fill_preserve(cr);
        setColour(cr, ink);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void strokeLine(Canvas& c, const std::vector<Point>& pts, double width, Colour colour, bool round) {
    if (pts.size() < 2) return;
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x, pts[i].y);
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The shorter side serves as the size, so a long thin bar gets a thin outline and shallow shading
// to match.
void roundRect(Canvas& c, Box b, double radius, Colour fill, ShapeStyle style) {
    paintShape(
        c, [&] { pathRoundRect(c.cr, b, radius); }, fill, std::min(b.w, b.h), style);
}

void ellipse(Canvas& c, double cx, double cy, double rx, double ry, Colour fill, ShapeStyle style) {
    paintShape(
        c, [&] { pathEllipse(c.cr, cx, cy, rx, ry); }, fill, 2 * std::min(rx, ry), style);
}

void circle(Canvas& c, double cx, double cy, double r, Colour fill, ShapeStyle style) {
    ellipse(c, cx, cy, r, r, fill, style);
}

void star(Canvas& c, double cx, double cy, double outer, Colour fill, ShapeStyle style) {
    paintShape(
        c, [&] { pathStar(c.cr, cx, cy, outer, outer * 0.48, 5); }, fill, outer * 1.4, style);
}

void groundShadow(Canvas& c, double cx, double cy, double rx, double ry, double alpha) {
    if (rx <= 0 || ry <= 0) return;
    cairo_t* cr = c.cr;
    cairo_save(cr);
    // Stretching a unit circle turns the radial gradient into an ellipse along with it, which is
    // why gradient and arc both use radius 1.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.12, 0.05, 0.2, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.12, 0.05, 0.2, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.12, 0.05, 0.2, 0);
    cairo_set_source(cr, p);
    // The arc joins whatever path is current, so callers should arrive with an empty one, as
    // paintShape leaves it.
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void glow(Canvas& c, double cx, double cy, double r, Colour colour) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, colour.r, colour.g, colour.b, colour.a);
    // Falls to 45% strength at 45% of the radius, where an even fade would still have 55%, so the
    // light gathers at the centre.
    cairo_pattern_add_color_stop_rgba(p, 0.45, colour.r, colour.g, colour.b, colour.a * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// All measures scale with s: for s = 100 the eyes sit 28 either side of the centre. Both
// highlights are shifted the same way, up and to the right, so that the eyes look lit from one
// side.
void cuteFace(Canvas& c, double cx, double cy, double s) {
    cairo_t* cr = c.cr;
    ShapeStyle flat{0, false, false};
    circle(c, cx - s * 0.28, cy - s * 0.05, s * 0.1, kInk, flat);
    circle(c, cx + s * 0.28, cy - s * 0.05, s * 0.1, kInk, flat);
    circle(c, cx - s * 0.25, cy - s * 0.09, s * 0.035, hex(0xffffff), flat);
    circle(c, cx + s * 0.31, cy - s * 0.09, s * 0.035, hex(0xffffff), flat);
    ellipse(c, cx - s * 0.45, cy + s * 0.12, s * 0.1, s * 0.06, hex(0xff7fa0, 0.6), flat);
    ellipse(c, cx + s * 0.45, cy + s * 0.12, s * 0.1, s * 0.06, hex(0xff7fa0, 0.6), flat);
    cairo_save(cr);
    cairo_new_path(cr);
    // Angles grow clockwise on screen because y points down, so 27 to 153 degrees is the lower
    // part of the circle: a smile.
    cairo_arc(cr, cx, cy + s * 0.05, s * 0.16, 0.15 * M_PI, 0.85 * M_PI);
    setColour(cr, kInk);
    cairo_set_line_width(cr, std::max(1.5, s * 0.06));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void dustCloud(Canvas& c, double cx, double cy, double rx, double ry, Colour base, int specks) {
    // Drawn once, before painting. Taken inside the callable, each pass of paintShape would get a
    // different outline.
    double phase = c.uniform(0, 3);
    // A grey-brown edge rather than the ink outline: dust is soft.
    paintShape(c, [&] { pathCloud(c.cr, cx, cy, rx, ry, 7, 0.28, phase); }, base,
               2 * std::min(rx, ry),
               {std::max(2.0, std::min(rx, ry) * 0.09), true, true, darker(base, 0.45)});
    for (int i = 0; i < specks; ++i) {
        // The square root spreads specks evenly over the area instead of crowding them inwards.
        // Starting at 0.15 keeps them at least 0.39 of the way out from the middle.
        double a = c.uniform(0, 2 * M_PI), d = std::sqrt(c.uniform(0.15, 1));
        double r = c.uniform(0.05, 0.09) * std::min(rx, ry) * 1.4;
        dustCrumb(c, cx + std::cos(a) * d * rx * 0.75, cy + std::sin(a) * d * ry * 0.7, r,
                  darker(base, c.uniform(0.25, 0.5)));
    }
}

void dustCrumb(Canvas& c, double cx, double cy, double r, Colour colour) {
    // A lopsided, stretched bit at a random angle: round specks side by side
    // read as a pair of eyes.
    double angle = c.uniform(0, M_PI), stretch = c.uniform(1.8, 2.6);
    std::vector<Point> corners;
    for (int k = 0; k < 4; ++k) {
        // The jitter of at most 0.3 radians is well under half a quarter turn, so the corners keep
        // their order and the outline does not cross itself.
        double t = angle + k * M_PI / 2 + c.uniform(-0.3, 0.3);
        // Even corners form the long axis and odd ones the short: with r = 10 and stretch 2 they
        // reach 12 and 5.5 before the random variation.
        double len = r * (k % 2 ? 0.55 : stretch * 0.6) * c.uniform(0.8, 1.2);
        corners.push_back({cx + std::cos(t) * len, cy + std::sin(t) * len});
    }
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    pathRoundPolygon(c.cr, corners, r * 0.25);
    setColour(c.cr, colour);
    cairo_fill(c.cr);
    cairo_restore(c.cr);
}

// Four curves link the tips, with control points only 0.12 r from the centre on each axis; this
// draws the sides inwards and leaves thin points.
void sparkleGlint(Canvas& c, double cx, double cy, double r, Colour colour) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Centres the text on (cx, cy), shrinking it in steps of 6% until it fits the given box, and
// returns the font size reached. The search gives up below size 6 or after 40 tries, and text that
// is still too large is drawn anyway.
double drawText(Canvas& c, const std::string& text, double cx, double cy, double size,
                double maxWidth, double maxHeight, const TextStyle& style) {
    cairo_t* cr = c.cr;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    if (style.rightToLeft) pango_layout_set_auto_dir(layout, TRUE);
    PangoRectangle ink, logical;
    double used = size;
    for (int attempt = 0; attempt < 40; ++attempt) {
        PangoFontDescription* font = pango_font_description_from_string(style.family.c_str());
        pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
        // An absolute size is in drawing units and not points, so it does not depend on a screen
        // resolution.
        pango_font_description_set_absolute_size(font, used * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        double margin = style.outlineWidth + style.haloWidth;
        if ((ink.width + margin <= maxWidth && ink.height + margin <= maxHeight) || used < 6) break;
        used *= 0.94;
    }
    // Centres the visible glyphs, not the line box with its room for ascenders and descenders.
    // With ink.x = 2, ink.width = 40 and cx = 100 the layout starts at 78 and the ink covers 80 to
    // 120.
    double x = cx - (ink.x + ink.width / 2.0);
    double y = cy - (ink.y + ink.height / 2.0);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.haloWidth > 0 && style.halo.a > 0) {
        setColour(cr, style.halo);
        // Doubled because half of a stroke falls inside the letters, where the fill covers it
        // later. An outline of 3 and a halo of 2 give a width of 10, which reaches 5 beyond the
        // glyphs.
        cairo_set_line_width(cr, 2 * (style.outlineWidth + style.haloWidth));
        cairo_stroke_preserve(cr);
    }
    if (style.outlineWidth > 0) {
        // A soft shadow under the outline, then the outline itself.
        cairo_save(cr);
        cairo_translate(cr, 0, style.outlineWidth * 0.5);
        cairo_set_source_rgba(cr, 0.12, 0.05, 0.2, 0.35);
        cairo_set_line_width(cr, 2 * style.outlineWidth);
        cairo_stroke_preserve(cr);
        cairo_restore(cr);
        setColour(cr, style.outline);
        cairo_set_line_width(cr, 2 * style.outlineWidth);
        cairo_stroke_preserve(cr);
    }
    // A visible fillBottom switches to a gradient, which spans the ink's height so that both end
    // colours show on the letters themselves.
    if (style.fillBottom.a > 0) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y + ink.y, 0, y + ink.y + ink.height);
        cairo_pattern_add_color_stop_rgba(p, 0, style.fill.r, style.fill.g, style.fill.b,
                                          style.fill.a);
        cairo_pattern_add_color_stop_rgba(p, 1, style.fillBottom.r, style.fillBottom.g,
                                          style.fillBottom.b, style.fillBottom.a);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {
        setColour(cr, style.fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    g_object_unref(layout);
    return used;
}

// Draws one of four marks inside a square of the given size; a name that matches none draws
// nothing.
void drawSortMark(Canvas& c, std::string_view mark, double cx, double cy, double size) {
    cairo_t* cr = c.cr;
    const double r = size / 2, ink = std::max(1.5, size * 0.07);
    if (mark == "moon") {
        paintFlat(
            c,
            [&] {
                cairo_new_sub_path(cr);
                // Runs round the left of the large circle, then back along a smaller one set to
                // the right, in the opposite direction. This cuts the crescent out with its
                // opening to the right.
                cairo_arc(cr, cx, cy, r, 0.35 * M_PI, 1.65 * M_PI);
                cairo_arc_negative(cr, cx + r * 0.42, cy - r * 0.1, r * 0.78, 1.52 * M_PI,
                                   0.52 * M_PI);
                cairo_close_path(cr);
            },
            hex(0xffffff), ink);
    } else if (mark == "heart") {
        paintFlat(
            c, [&] { pathHeart(cr, cx, cy + r * 0.1, size * 0.95); }, hex(0xffffff), ink);
    } else if (mark == "flower") {
        paintFlat(
            c,
            [&] {
                for (int i = 0; i < 5; ++i) {
                    double a = -M_PI / 2 + i * 2 * M_PI / 5;
                    // Starts each petal afresh; without it Cairo would link the circles with
                    // straight lines that the outline would show. The yellow disc painted later
                    // hides the petals' inner ends.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, cx + r * 0.55 * std::cos(a), cy + r * 0.55 * std::sin(a),
                              r * 0.42, 0, 2 * M_PI);
                }
            },
            hex(0xffffff), ink);
        circle(c, cx, cy, r * 0.3, hex(0xffd23f), {ink, false, false});
    } else if (mark == "sun") {
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            // Each ray is a wide dark line under a narrower white one, which leaves an edge of
            // 0.75 ink on either side.
            strokeLine(c,
                       {{cx + r * 0.62 * std::cos(a), cy + r * 0.62 * std::sin(a)},
                        {cx + r * 0.98 * std::cos(a), cy + r * 0.98 * std::sin(a)}},
                       ink * 2.6, kInk);
            strokeLine(c,
                       {{cx + r * 0.62 * std::cos(a), cy + r * 0.62 * std::sin(a)},
                        {cx + r * 0.98 * std::cos(a), cy + r * 0.98 * std::sin(a)}},
                       ink * 1.1, hex(0xffffff));
        }
        circle(c, cx, cy, r * 0.5, hex(0xffffff), {ink, false, false});
    }
}

Colour patternInk(Colour body) {
    // Weighs the channels by how bright they look to the eye. Yellow 0xffd23f comes to about 0.82
    // and gets a darker pattern; kInk comes to about 0.19 and gets a lighter one.
    const double luma = 0.2126 * body.r + 0.7152 * body.g + 0.0722 * body.b;
    return luma > 0.45 ? darker(body, 0.32) : lighter(body, 0.5);
}

// Repeats a motif over extent, clipped to the outline that area traces. cell is the spacing and
// must be above zero, as the counts are divided by it.
void fillPattern(Canvas& c, std::string_view pattern, const PathFn& area, Box extent, double cell,
                 Colour ink) {
    cairo_t* cr = c.cr;
    cairo_save(cr);
    cairo_new_path(cr);
    area();
    cairo_clip(cr);
    cairo_new_path(cr);
    setColour(cr, ink);
    // The two spare columns cover the cut-off remainder and the half-cell shift of odd rows: a
    // width of 100 with cell 20 gives 7.
    const int cols = static_cast<int>(extent.w / cell) + 2;
    const int rows = static_cast<int>(extent.h / cell) + 2;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            const double x = extent.x + (col + (row % 2) * 0.5) * cell;
            const double y = extent.y + row * cell;
            if (pattern == "dots") {
                // Keeps neighbouring dots from being joined by lines. The motifs gather in one
                // path that is filled once, after the loops.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, cell * 0.2, 0, 2 * M_PI);
            } else if (pattern == "stars") {
                pathStar(cr, x, y, cell * 0.3, cell * 0.13, 5);
            } else if (pattern == "hearts") {
                pathHeart(cr, x, y, cell * 0.5);
            }
        }
    if (pattern == "stripes") {
        for (int i = -rows; i < cols + rows; ++i) {
            const double x = extent.x + i * cell * 0.7;
            cairo_move_to(cr, x, extent.y);
            // Moves as far sideways as it goes down, so the stripes lean at 45 degrees whatever
            // the extent's shape.
            cairo_line_to(cr, x + extent.h, extent.bottom());
        }
        cairo_set_line_width(cr, cell * 0.22);
        cairo_stroke(cr);
    } else if (pattern == "zigzag") {
        for (int row = 0; row < rows; ++row) {
            const double y = extent.y + row * cell * 0.8;
            cairo_move_to(cr, extent.x, y);
            for (int col = 0; col <= cols * 2; ++col)
                cairo_line_to(cr, extent.x + col * cell * 0.5, y + (col % 2 ? cell * 0.3 : 0));
        }
        cairo_set_line_width(cr, cell * 0.13);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else if (pattern == "checks") {
        for (int row = 0; row < rows * 2; ++row)
            for (int col = 0; col < cols * 2; ++col)
                if ((row + col) % 2 == 0)
                    cairo_rectangle(cr, extent.x + col * cell * 0.5, extent.y + row * cell * 0.5,
                                    cell * 0.5, cell * 0.5);
        cairo_fill(cr);
    } else {
        // Fills the dots, stars or hearts collected above. For an unknown pattern the path is
        // empty and nothing is painted.
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace assetgen
