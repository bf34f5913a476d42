// Pictures with words: the title logos ("Tidy Tot Home" in eleven languages),
// the language buttons (each language's own name) and the splash. Text is
// shaped by Pango with Debian's Noto fonts, so Arabic joins, Devanagari
// forms its clusters and the CJK scripts get their own faces.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

// The face for a script; Pango falls back through the list for anything else.
std::string familyFor(const std::string& script) {
    if (script == "zh") return "Noto Sans CJK SC, Noto Sans";
    if (script == "ja") return "Noto Sans CJK JP, Noto Sans";
    if (script == "ko") return "Noto Sans CJK KR, Noto Sans";
    if (script == "ar") return "Noto Sans Arabic, Noto Naskh Arabic, Noto Sans";
    if (script == "hi") return "Noto Sans Devanagari, Noto Sans";
    return "Noto Sans, Noto Sans CJK SC";
}

// The label is "script=xx text words..." ; '/' in the text breaks the line.
std::string labelText(const Canvas& c) {
    std::string label = c.row.label;
    size_t space = label.find(' ');
    std::string text = label.rfind("script=", 0) == 0 && space != std::string::npos
                           ? label.substr(space + 1)
                           : label;
    for (char& ch : text)
        if (ch == '/') ch = '\n';
    return text;
}

void logo(Canvas& c, Box b, const std::string& text, const std::string& script) {
    // A little house as the badge: a red roof with a chimney and a heart in
    // its gable over a cream wall, and the name on the wall in bubbly letters.
    double roofBottom = b.y + b.h * 0.47;
    roundRect(c, {b.x + b.w * 0.72, b.y + b.h * 0.02, b.w * 0.07, b.h * 0.26}, 4, hex(0xb0654a));
    roundRect(c, {b.x + b.w * 0.705, b.y, b.w * 0.1, b.h * 0.07}, 4, hex(0x8f4d38));
    paintShape(c,
               [&] {
                   pathRoundPolygon(
                       c.cr,
                       {{b.x, roofBottom}, {b.cx(), b.y + b.h * 0.02}, {b.right(), roofBottom}},
                       b.h * 0.05);
               },
               red, b.h, {6});
    // Two shine lines across the roof, each ending short of the roof's
    // outline: the roof is as wide at a height as the apex is far above it.
    const double apex = b.y + b.h * 0.02;
    for (int i = 1; i <= 2; ++i) {
        double y = apex + (roofBottom - apex) * i / 3.2;
        double half = (y - apex) / (roofBottom - apex) * b.w * 0.5 - 20;
        strokeLine(c, {{b.cx() - half, y}, {b.cx() + half, y}}, 4, hex(0xffffff, 0.3));
    }
    paintShape(c, [&] { pathHeart(c.cr, b.cx(), b.y + b.h * 0.19, b.h * 0.13); }, pink, b.h * 0.2,
               {3});
    Box wall{b.x + b.w * 0.08, b.y + b.h * 0.38, b.w * 0.84, b.h * 0.61};
    roundRect(c, wall, b.h * 0.12, hex(0xfff8e8), {6});
    TextStyle t;
    t.family = familyFor(script);
    t.weight = 900;
    t.fill = hex(0xffd23f);
    t.fillBottom = hex(0xff8a3d);
    t.outline = kInk;
    t.outlineWidth = std::max(5.0, b.h * 0.03);
    t.halo = white;
    t.haloWidth = 3;
    t.rightToLeft = script == "ar";
    drawText(c, text, wall.cx(), wall.cy() - wall.h * 0.03, b.h * 0.4, wall.w * 0.9, wall.h * 0.84,
             t);
    sparkleGlint(c, b.x + b.w * 0.12, b.y + b.h * 0.24, b.h * 0.07, yellow);
    sparkleGlint(c, b.right() - b.w * 0.04, b.bottom() - b.h * 0.12, b.h * 0.06, pink);
}

}  // namespace

void registerTextPainters(PainterRegistry& r) {
    r.add("title_logo",
          [](Canvas& c) { logo(c, c.full().inset(8), labelText(c), c.option("script", "en")); });
    r.add("language_button", [](Canvas& c) {
        Box b = c.full().inset(8);
        Colour col = c.colour(0, blue);
        roundRect(c, b, b.h * 0.3, col, {6});
        roundRect(c, b.inset(b.h * 0.09), b.h * 0.22, lighter(col, 0.25), {0, false, false});
        TextStyle t;
        t.family = familyFor(c.option("script", "en"));
        t.weight = 800;
        t.fill = white;
        t.outlineWidth = 4;
        t.rightToLeft = c.option("script") == "ar";
        drawText(c, labelText(c), b.cx(), b.cy(), b.h * 0.42, b.w * 0.84, b.h * 0.7, t);
    });
    r.add("splash", [](Canvas& c) {
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, c.h);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.82, 1.0);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.86, 0.95, 1.0);
        cairo_set_source(c.cr, sky);
        cairo_paint(c.cr);
        cairo_pattern_destroy(sky);
        for (int i = 0; i < 4; ++i)
            paintShape(
                c, [&] { pathCloud(c.cr, 120 + i * 260, 90 + (i % 2) * 50, 90, 34, 6, 0.4, i); },
                white, 60, {-1, false, false});
        ellipse(c, 260, c.h + 60, 520, 230, green, {-1, false, true});
        ellipse(c, 820, c.h + 80, 520, 260, lighter(green, 0.2), {-1, false, true});
        logo(c, {212, 170, 600, 300}, "Tidy Tot\nHome", "en");
        PictureRow babyRow = c.row;
        cairo_save(c.cr);
        cairo_translate(c.cr, 760, 470);
        drawBaby(c, {0, 0, 200, 280});
        cairo_restore(c.cr);
        cairo_save(c.cr);
        cairo_translate(c.cr, 120, 500);
        drawTeddy(c, {0, 0, 130, 150}, hex(0xc98a4b));
        cairo_restore(c.cr);
        for (int i = 0; i < 12; ++i)
            sparkleGlint(c, c.uniform(40, c.w - 40), c.uniform(40, c.h * 0.55), c.uniform(8, 18),
                         hex(0xffffff, 0.9));
    });
}

}  // namespace assetgen
