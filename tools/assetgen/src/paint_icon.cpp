// The game's icon, shown in the desktop's menu and on the window: a little
// pink house with a smiling round window, a broom leaning on its wall and a
// sparkle, on a soft sky tile with rounded corners.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

// The sky tile the house stands on; the corners stay transparent so the
// icon sits well on any menu.
void tile(Canvas& c) {
    Box b = c.full().inset(c.w * 0.03);
    double radius = c.w * 0.2;
    cairo_save(c.cr);
    pathRoundRect(c.cr, b, radius);
    cairo_clip(c.cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, b.y, 0, b.bottom());
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.62, 0.84, 1.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.88, 0.96, 1.0);
    cairo_set_source(c.cr, sky);
    cairo_paint(c.cr);
    cairo_pattern_destroy(sky);
    // A lawn across the bottom.
    ellipse(c, b.cx(), b.bottom() + b.h * 0.1, b.w * 0.75, b.h * 0.3, hex(0x8ee08a),
            {-1, false, true});
    cairo_restore(c.cr);
    paintFlat(
        c, [&] { pathRoundRect(c.cr, b, radius); }, hex(0, 0), c.line(c.w));
}

void house(Canvas& c) {
    const double s = c.w;
    groundShadow(c, s * 0.46, s * 0.83, s * 0.3, s * 0.04);
    // Chimney first, so the roof covers its foot.
    roundRect(c, {s * 0.25, s * 0.22, s * 0.09, s * 0.18}, s * 0.02, hex(0xb0654a));
    // Walls.
    Box wall{s * 0.2, s * 0.44, s * 0.52, s * 0.39};
    roundRect(c, wall, s * 0.05, c.colour(0, hex(0xffb3c7)));
    // Roof.
    paintShape(
        c,
        [&] {
            pathRoundPolygon(
                c.cr, {{s * 0.1, s * 0.49}, {s * 0.46, s * 0.16}, {s * 0.82, s * 0.49}}, s * 0.05);
        },
        c.colour(1, red), s);
    circle(c, s * 0.46, s * 0.35, s * 0.055, cream);
    star(c, s * 0.46, s * 0.355, s * 0.035, yellow);
    // Door.
    roundRect(c, {s * 0.26, s * 0.6, s * 0.14, s * 0.23}, s * 0.035, wood);
    circle(c, s * 0.37, s * 0.72, s * 0.014, yellow, {s * 0.006, false, false});
    // A round window that smiles.
    circle(c, s * 0.56, s * 0.62, s * 0.08, glass);
    cuteFace(c, s * 0.56, s * 0.63, s * 0.09);
}

// A broom leaning on the right wall: a wooden handle and a straw head with a
// red band.
void broom(Canvas& c) {
    const double s = c.w;
    cairo_save(c.cr);
    cairo_translate(c.cr, s * 0.8, s * 0.86);
    cairo_rotate(c.cr, -0.28);
    roundRect(c, {-s * 0.022, -s * 0.66, s * 0.044, s * 0.56}, s * 0.022, woodLight);
    paintShape(
        c,
        [&] {
            pathRoundPolygon(
                c.cr,
                {{-s * 0.06, -s * 0.16}, {s * 0.06, -s * 0.16}, {s * 0.11, 0}, {-s * 0.11, 0}},
                s * 0.02);
        },
        yellow, s * 0.3);
    for (int i = -3; i <= 3; ++i)
        strokeLine(c, {{i * s * 0.012, -s * 0.11}, {i * s * 0.026, -s * 0.015}}, s * 0.008,
                   darker(yellow, 0.25));
    roundRect(c, {-s * 0.07, -s * 0.19, s * 0.14, s * 0.05}, s * 0.02, red);
    cairo_restore(c.cr);
}

}  // namespace

void registerIconPainters(PainterRegistry& r) {
    r.add("game_icon", [](Canvas& c) {
        tile(c);
        house(c);
        broom(c);
        sparkleGlint(c, c.w * 0.14, c.h * 0.16, c.w * 0.07, white);
        sparkleGlint(c, c.w * 0.84, c.h * 0.3, c.w * 0.045, white);
    });
}

}  // namespace assetgen
