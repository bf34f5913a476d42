// Furniture: bookcases, sofas, chairs, lamps, tables, windows, the TV and its
// cabinet, chandeliers, rugs, wall pictures, cupboards, beds, mirrors, racks,
// shelves, bins, boxes, baskets and hangers.
#include <algorithm>
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

// Draws each piece of furniture with Cairo from back to front, so later shapes hide the joints of
// earlier ones. Sizes are mostly fractions of the given box, which lets one function serve a lone
// picture and a crowded room. Clips, turns and line settings are wrapped in cairo_save and
// cairo_restore so that they do not leak into the next piece. The painters registered at the end
// read a picture's options, choose a box with margins and call the drawing functions. designBox
// turns a centre with y up into a top-left corner with y down: centre (100, 700), size 40 x 20
// gives x 80, y 58.
Box designBox(double cx, double cy, double w, double h) {
    return {cx - w / 2, 768 - cy - h / 2, w, h};
}

namespace {
// drawBookcase picks from this table modulo 8, its length, so the two must change together.
const Colour bookColours[] = {red, blue, yellow, green, pink, orange, purple, teal};
}

// Works in three layers: the darkened fill, the shadow inside a clip, and the outline last so that
// the shadow does not dull it. Other furniture draws its contents after calling this, since the
// fill would cover them.
void drawShelfBack(Canvas& c, Box b, double radius, Colour woodColour) {
    // The back of a compartment: warm and fairly light so that what stands
    // in it shows, with a soft shadow under the board above.
    roundRect(c, b, radius, darker(woodColour, 0.2), {-1, false, false});
    // A Cairo clip can only be narrowed, so the restore below is what lets later drawing leave the
    // compartment again.
    cairo_save(c.cr);
    pathRoundRect(c.cr, b, radius);
    cairo_clip(c.cr);
    // The shadow takes 35% of the height but at most 40 pixels: a compartment 100 high gets 35,
    // one 200 high gets 40 rather than 70. Tall compartments therefore keep a light back.
    double shade = std::min(b.h * 0.35, 40.0);
    // The gradient runs in the same coordinates as the box, from 30% opaque at its top to clear at
    // the end of the shadow. Cairo carries the last stop on beyond the gradient's end, so painting
    // the whole clip leaves the lower part as it was.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, b.y, 0, b.y + shade);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.12, 0.05, 0.2, 0.3);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.12, 0.05, 0.2, 0);
    cairo_set_source(c.cr, p);
    cairo_paint(c.cr);
    // The context holds its own reference to the source, so this gives up ours, which would
    // otherwise leak.
    cairo_pattern_destroy(p);
    cairo_restore(c.cr);
    // The fill is fully transparent, so this adds just the outline. It comes after the restore
    // because the clip would cut off the outer half of the line.
    paintFlat(
        c, [&] { pathRoundRect(c.cr, b, radius); }, hex(0, 0), c.line(std::min(b.w, b.h)));
}

// Fills three rows from top to bottom. A tidy row holds six upright books; messy rows hold at most
// three, four and five, with every second book leaning. Without books, messy changes nothing.
void drawBookcase(Canvas& c, Box b, Colour woodColour, bool messy, bool withBooks) {
    groundShadow(c, b.cx(), b.bottom() - b.h * 0.01, b.w * 0.55, b.h * 0.03);
    roundRect(c, b.part(0, 0.02, 1, 0.96), b.w * 0.06, woodColour);
    Box inner = b.part(0.1, 0.07, 0.8, 0.86);
    drawShelfBack(c, inner, b.w * 0.03, woodColour);
    int shelves = 3;
    for (int s = 0; s < shelves; ++s) {
        // `board` is the lower edge of the row, on which the books stand. With an inner height of
        // 300 the second row runs from 100 to 200 below the inner top.
        double top = inner.y + inner.h * s / shelves, hgt = inner.h / shelves;
        double board = top + hgt;
        if (withBooks) {
            double x = inner.x + inner.w * 0.05;
            int n = messy ? 3 + s : 6;
            // No book may start in the last tenth of the row. Six tidy books fit even at their
            // widest: each moves x on by at most 0.147 of the width, so the sixth starts by 0.785
            // and ends by 0.925.
            for (int i = 0; i < n && x < inner.right() - inner.w * 0.1; ++i) {
                double bw = inner.w * c.uniform(0.1, 0.14), bh = hgt * c.uniform(0.6, 0.82);
                // Each row starts three colours further on, so books above one another differ: the
                // rows begin with red, green and purple.
                Colour col = bookColours[(s * 3 + i) % 8];
                if (messy && i % 2 == 1) {
                    cairo_save(c.cr);
                    // The origin moves to the book's middle so that it turns about itself, which
                    // is why the box passed below is centred on zero. The angle of 0.35 radians is
                    // about 20 degrees, clockwise because y points down.
                    cairo_translate(c.cr, x + bw / 2, board - bh / 2);
                    cairo_rotate(c.cr, 0.35);
                    drawBook(c, {-bw / 2, -bh / 2, bw, bh}, col);
                    cairo_restore(c.cr);
                    // A leaning book takes up more width than an upright one, so x moves on by 1.9
                    // widths instead of 1.05.
                    x += bw * 1.9;
                } else {
                    drawBook(c, {x, board - bh - 2, bw, bh}, col);
                    x += bw * 1.05;
                }
            }
        }
        // The last row needs no board of its own because the bottom of the frame carries it. The
        // boards are drawn after the books and overlap the inner sides by 2 pixels, which hides
        // the joints.
        if (s < shelves - 1)
            roundRect(c, {inner.x - 2, board - hgt * 0.06, inner.w + 4, hgt * 0.1}, 3, woodColour,
                      {-1, false, true});
    }
}

// The body scales with the box, but the plant has a fixed size in pixels: its middle leaf reaches
// 50 pixels above the top of the box, so the box should not start at the picture's edge.
void drawLongBookcase(Canvas& c, Box b, Colour wood) {
    // Two rows of shelves on the left and on the right, a cupboard between.
    groundShadow(c, b.cx(), b.bottom() - 4, b.w * 0.52, b.h * 0.04);
    roundRect(c, b.part(0, 0, 1, 0.92), b.w * 0.025, wood);
    for (double fx : {0.04, 0.92})
        roundRect(c, b.part(fx, 0.86, 0.04, 0.14), 4, darker(wood, 0.2));
    Box left = b.part(0.05, 0.06, 0.34, 0.8), right = b.part(0.61, 0.06, 0.34, 0.8);
    // One board across the middle, from 0.46 to 0.54 of the height, splits each side into its two
    // rows. It is slightly wider than the opening so that it meets the frame without a gap.
    for (Box side : {left, right}) {
        roundRect(c, side, 8, darker(wood, 0.4), {-1, false, false});
        roundRect(c, side.part(-0.02, 0.46, 1.04, 0.08), 4, lighter(wood, 0.1), {-1, false, true});
    }
    Box mid = b.part(0.42, 0.12, 0.16, 0.68);
    roundRect(c, mid, 8, lighter(wood, 0.15));
    roundRect(c, mid.part(0.1, 0.06, 0.8, 0.4), 6, lighter(wood, 0.3));
    roundRect(c, mid.part(0.1, 0.54, 0.8, 0.4), 6, lighter(wood, 0.3));
    circle(c, mid.cx(), mid.y + mid.h * 0.28, mid.w * 0.06, yellow);
    circle(c, mid.cx(), mid.y + mid.h * 0.76, mid.w * 0.06, yellow);
    // A little plant on top.
    roundRect(c, {b.cx() - 22, b.y - 6, 44, 36}, 8, orange);
    // The middle leaf sits 10 pixels higher than the outer two, which gives the plant a rounded
    // top.
    for (int i = -1; i <= 1; ++i)
        ellipse(c, b.cx() + i * 16, b.y - 20 - (i == 0 ? 10 : 0), 12, 20, green);
}

// The order gives the depth: feet, backrest, seat, the two arms over the ends of both, then the
// front panel across the lower edge of the seat. The cushions come last and so lie on top of the
// cover when there is one.
void drawSofa(Canvas& c, Box b, Colour fabric, bool withCover) {
    groundShadow(c, b.cx(), b.bottom() - b.h * 0.03, b.w * 0.5, b.h * 0.06);
    for (double fx : {0.1, 0.84})
        roundRect(c, b.part(fx, 0.86, 0.06, 0.12), 4, woodDark);
    roundRect(c, b.part(0.08, 0.02, 0.84, 0.6), b.h * 0.16, fabric);
    roundRect(c, b.part(0.12, 0.5, 0.76, 0.3), b.h * 0.1, lighter(fabric, 0.18));
    roundRect(c, b.part(0.0, 0.3, 0.17, 0.58), b.h * 0.1, darker(fabric, 0.08));
    roundRect(c, b.part(0.83, 0.3, 0.17, 0.58), b.h * 0.1, darker(fabric, 0.08));
    roundRect(c, b.part(0.14, 0.64, 0.72, 0.24), b.h * 0.08, fabric);
    if (withCover) {
        // The cover is slightly see-through and ends at 0.62 of the height, the lower edge of the
        // backrest, so the arms and most of the seat stay in the fabric's own colour.
        roundRect(c, b.part(0.18, 0.12, 0.64, 0.5), b.h * 0.1, withAlpha(cream, 0.95));
        // The five dots run from 0.26 to 0.74 of the width, evenly about the middle, just above
        // the cover's lower edge.
        for (int i = 0; i < 5; ++i)
            circle(c, b.x + b.w * (0.26 + i * 0.12), b.y + b.h * 0.6, b.h * 0.03, pink);
    }
    roundRect(c, b.part(0.18, 0.2, 0.2, 0.3), b.h * 0.1, yellow);
    roundRect(c, b.part(0.62, 0.2, 0.2, 0.3), b.h * 0.1, lighter(fabric, 0.5));
}

// Unlike on the sofa, the seat is drawn after the arms. It spans 0.18 to 0.82 of the width while
// the arms end at 0.24 and 0.76, so it hides their inner edges.
void drawArmchair(Canvas& c, Box b, Colour fabric) {
    groundShadow(c, b.cx(), b.bottom() - b.h * 0.03, b.w * 0.48, b.h * 0.06);
    for (double fx : {0.12, 0.8})
        roundRect(c, b.part(fx, 0.86, 0.08, 0.13), 4, woodDark);
    roundRect(c, b.part(0.12, 0.0, 0.76, 0.62), b.w * 0.18, fabric);
    roundRect(c, b.part(0.0, 0.34, 0.24, 0.54), b.w * 0.1, darker(fabric, 0.08));
    roundRect(c, b.part(0.76, 0.34, 0.24, 0.54), b.w * 0.1, darker(fabric, 0.08));
    roundRect(c, b.part(0.18, 0.58, 0.64, 0.3), b.w * 0.1, lighter(fabric, 0.15));
    ellipse(c, b.cx(), b.y + b.h * 0.3, b.w * 0.18, b.h * 0.12, pink);
}

// The legs start at 0.55 of the height, behind the seat board that covers 0.5 to 0.64, so their
// rounded tops do not show. The cushion in turn overlaps the board's upper edge.
void drawChair(Canvas& c, Box b, Colour woodColour, Colour cushion) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.45, b.h * 0.04);
    roundRect(c, b.part(0.18, 0.0, 0.64, 0.5), b.w * 0.16, woodColour);
    roundRect(c, b.part(0.28, 0.08, 0.44, 0.32), b.w * 0.1, lighter(cushion, 0.3));
    for (double fx : {0.16, 0.76})
        roundRect(c, b.part(fx, 0.55, 0.08, 0.45), 4, darker(woodColour, 0.15));
    roundRect(c, b.part(0.08, 0.5, 0.84, 0.14), b.w * 0.06, woodColour);
    roundRect(c, b.part(0.12, 0.44, 0.76, 0.1), b.w * 0.05, cushion);
}

// The glow goes down first so that the lamp stands in front of its own light. Its radius is
// measured against the canvas, so the box must be in plain canvas pixels and not under a moved or
// turned origin.
void drawFloorLamp(Canvas& c, Box b, Colour shade) {
    // The glow fades out before the picture's edges, so no straight cut shows.
    const double gy = b.y + b.h * 0.16;
    // The smallest of the wanted size and the distances to the left, right and top edges. A canvas
    // of 112 x 312 with a box inset by 6 offers 90, 55, 55 and 53, so the radius is 53.
    glow(c, b.cx(), gy, std::min({b.w * 0.9, b.cx() - 1, c.w - b.cx() - 1, gy - 1}),
         hex(0xfff3b0, 0.55));
    groundShadow(c, b.cx(), b.bottom() - 4, b.w * 0.45, b.h * 0.025);
    roundRect(c, {b.cx() - b.w * 0.05, b.y + b.h * 0.25, b.w * 0.1, b.h * 0.7}, 3, hex(0x8a7a96));
    ellipse(c, b.cx(), b.bottom() - b.h * 0.04, b.w * 0.36, b.h * 0.035, hex(0x8a7a96));
    // The shade reaches down to 0.27 of the height and the pole starts at 0.25, so drawing the
    // shade later hides the pole's end.
    paintShape(
        c,
        [&] {
            pathRoundPolygon(c.cr,
                             {{b.x + b.w * 0.25, b.y + b.h * 0.02},
                              {b.x + b.w * 0.75, b.y + b.h * 0.02},
                              {b.x + b.w * 0.98, b.y + b.h * 0.27},
                              {b.x + b.w * 0.02, b.y + b.h * 0.27}},
                             b.w * 0.08);
        },
        shade, b.w);
    for (int i = 0; i < 4; ++i)
        circle(c, b.x + b.w * (0.25 + i * 0.17), b.y + b.h * 0.18, b.w * 0.05, lighter(shade, 0.6),
               {0, false, false});
}

// The lower half of the box is the table, the upper half belongs to what stands on it. The topper
// \"clock\" draws an alarm clock; any other text, including an empty one, draws the vase of
// flowers.
void drawSideTable(Canvas& c, Box b, Colour woodColour, const std::string& topper) {
    Box table = b.part(0.1, 0.5, 0.8, 0.5);
    groundShadow(c, table.cx(), table.bottom() - 3, table.w * 0.5, table.h * 0.06);
    for (double fx : {0.12, 0.78})
        roundRect(c, table.part(fx, 0.15, 0.1, 0.85), 4, darker(woodColour, 0.1));
    roundRect(c, table.part(0.02, 0.1, 0.96, 0.3), 6, lighter(woodColour, 0.1));
    // The table top is drawn after the legs and the drawer front, covering the upper edges of the
    // front.
    roundRect(c, table.part(0.0, 0.0, 1.0, 0.14), 6, woodColour);
    Box top = b.part(0.2, 0.0, 0.6, 0.5);
    if (topper == "clock") {
        roundRect(c, top.part(0.1, 0.05, 0.8, 0.95), top.w * 0.25, orange);
        circle(c, top.cx(), top.y + top.h * 0.5, top.w * 0.3, cream);
        strokeLine(c, {{top.cx(), top.y + top.h * 0.5}, {top.cx(), top.y + top.h * 0.3}}, 3, kInk);
        strokeLine(
            c, {{top.cx(), top.y + top.h * 0.5}, {top.cx() + top.w * 0.15, top.y + top.h * 0.55}},
            3, kInk);
        circle(c, top.x + top.w * 0.25, top.y + top.h * 0.06, top.w * 0.1, yellow);
        circle(c, top.x + top.w * 0.75, top.y + top.h * 0.06, top.w * 0.1, yellow);
    } else {
        roundRect(c, top.part(0.3, 0.55, 0.4, 0.45), top.w * 0.1, blue);
        strokeLine(c, {{top.cx(), top.y + top.h * 0.6}, {top.cx(), top.y + top.h * 0.25}}, 3,
                   darker(green, 0.2));
        strokeLine(c, {{top.cx(), top.y + top.h * 0.6}, {top.x + top.w * 0.3, top.y + top.h * 0.3}},
                   3, darker(green, 0.2));
        strokeLine(c,
                   {{top.cx(), top.y + top.h * 0.6}, {top.x + top.w * 0.7, top.y + top.h * 0.32}},
                   3, darker(green, 0.2));
        const Colour petals[] = {red, yellow, pink};
        Point heads[] = {{top.cx(), top.y + top.h * 0.18},
                         {top.x + top.w * 0.25, top.y + top.h * 0.28},
                         {top.x + top.w * 0.75, top.y + top.h * 0.3}};
        // Five petals sit 72 degrees apart round each head. Both offsets use the width, so the
        // ring stays round when the box is not square, and the orange centre comes last to cover
        // where the petals meet.
        for (int i = 0; i < 3; ++i) {
            for (int p = 0; p < 5; ++p) {
                double a = p * 2 * M_PI / 5;
                circle(c, heads[i].x + std::cos(a) * top.w * 0.09,
                       heads[i].y + std::sin(a) * top.w * 0.09, top.w * 0.08, petals[i],
                       {-1, false, false});
            }
            circle(c, heads[i].x, heads[i].y, top.w * 0.06, orange, {-1, false, false});
        }
    }
}

// The view, the shines and the dirt are painted inside a clip of the pane; the bars, sill and
// curtains follow outside it. Zero dirt adds the shines, a positive amount adds dirt, and a
// negative one adds neither. The sill and curtains stick out 4% of the width on both sides, so the
// caller has to leave a margin.
void drawWindow(Canvas& c, Box b, Colour frame, int dirt, bool curtains) {
    roundRect(c, b, b.w * 0.06, frame);
    Box glassBox = b.inset(b.w * 0.08);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, glassBox.y, 0, glassBox.bottom());
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.55, 0.82, 1.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.85, 0.95, 1.0);
    cairo_save(c.cr);
    // The hills below are centred on the bottom edge of the pane and reach past it; this clip cuts
    // off whatever would cover the frame.
    pathRoundRect(c.cr, glassBox, b.w * 0.03);
    cairo_clip(c.cr);
    cairo_set_source(c.cr, sky);
    cairo_paint(c.cr);
    cairo_pattern_destroy(sky);
    ellipse(c, glassBox.x + glassBox.w * 0.3, glassBox.bottom(), glassBox.w * 0.6, glassBox.h * 0.2,
            green, {-1, false, true});
    ellipse(c, glassBox.right() - glassBox.w * 0.1, glassBox.bottom(), glassBox.w * 0.5,
            glassBox.h * 0.28, lighter(green, 0.2), {-1, false, true});
    circle(c, glassBox.right() - glassBox.w * 0.22, glassBox.y + glassBox.h * 0.22,
           glassBox.w * 0.1, yellow, {-1, false, false});
    paintShape(c,
               [&] {
                   pathCloud(c.cr, glassBox.x + glassBox.w * 0.3, glassBox.y + glassBox.h * 0.3,
                             glassBox.w * 0.16, glassBox.h * 0.07, 5, 0.4);
               },
               white, 30, {-1, false, false});
    // Two diagonal shines on clean glass.
    if (dirt == 0) {
        strokeLine(c,
                   {{glassBox.x + glassBox.w * 0.15, glassBox.y + glassBox.h * 0.45},
                    {glassBox.x + glassBox.w * 0.45, glassBox.y + glassBox.h * 0.1}},
                   glassBox.w * 0.06, hex(0xffffff, 0.55));
        strokeLine(c,
                   {{glassBox.x + glassBox.w * 0.3, glassBox.y + glassBox.h * 0.5},
                    {glassBox.x + glassBox.w * 0.5, glassBox.y + glassBox.h * 0.27}},
                   glassBox.w * 0.03, hex(0xffffff, 0.55));
    }
    // This has to come before the restore, while the clip still keeps the dirt off the frame.
    if (dirt > 0) drawDirt(c, glassBox, dirt);
    cairo_restore(c.cr);
    // The cross bars follow the view and the dirt so that neither covers them, and they split the
    // pane into four.
    roundRect(c, {b.cx() - b.w * 0.03, glassBox.y, b.w * 0.06, glassBox.h}, 3, frame,
              {-1, false, false});
    roundRect(c, {glassBox.x, b.cy() - b.h * 0.03, glassBox.w, b.h * 0.06}, 3, frame,
              {-1, false, false});
    roundRect(c, {b.x - b.w * 0.04, b.bottom() - b.h * 0.08, b.w * 1.08, b.h * 0.09}, 5,
              lighter(frame, 0.2));
    if (curtains) {
        for (int side = 0; side < 2; ++side) {
            // The left curtain starts 0.04 of the width outside the box. The right one starts 0.18
            // inside and is 0.22 wide, so it ends 0.04 outside as well.
            double x = side ? b.right() - b.w * 0.18 : b.x - b.w * 0.04;
            roundRect(c, {x, b.y - b.h * 0.04, b.w * 0.22, b.h * 0.9}, b.w * 0.08, pink);
        }
    }
}

// The antennae are drawn first because both start at 0.2 of the height, behind the body whose top
// is at 0.16; just their upper parts remain in sight. The small lamp on the panel is green when
// the set is on and red when it is off.
void drawTv(Canvas& c, Box b, bool on) {
    // A friendly box TV: two antennae with knobs, a screen on the left, a
    // panel with two dials on the right, short feet.
    const Colour body = hex(0x6a5a7a), bodyDark = hex(0x4b3f58);
    double lw = std::max(2.0, b.h * 0.035);
    Point top{b.cx(), b.y + b.h * 0.2};
    for (double fx : {0.3, 0.74}) {
        Point tip{b.x + b.w * fx, b.y + b.h * 0.03};
        // The dark line is 3 pixels wider than the light one laid over it, which leaves an edge of
        // 1.5 pixels on either side.
        strokeLine(c, {top, tip}, lw + 3, kInk);
        strokeLine(c, {top, tip}, lw, hex(0xb8b2c2));
        circle(c, tip.x, tip.y, b.h * 0.035, red, {1.5, false, false});
    }
    for (double fx : {0.16, 0.76})
        roundRect(c, b.part(fx, 0.86, 0.08, 0.13), 3, bodyDark);
    roundRect(c, b.part(0.0, 0.16, 1.0, 0.74), b.h * 0.12, body);
    roundRect(c, b.part(0.03, 0.2, 0.94, 0.08), b.h * 0.04, lighter(body, 0.25), {0, false, false});
    Box screen = b.part(0.06, 0.24, 0.68, 0.58);
    Box panel = b.part(0.78, 0.24, 0.17, 0.58);
    roundRect(c, panel, b.h * 0.05, bodyDark, {-1, false, false});
    for (int i = 0; i < 2; ++i) {
        double cy = panel.y + panel.h * (0.27 + i * 0.36);
        // The radius fits the narrower of the panel's two directions. The dials' centres are 0.36
        // of the panel height apart and a radius is at most 0.16 of it, so the dials cannot touch
        // each other.
        circle(c, panel.cx(), cy, std::min(panel.w * 0.36, panel.h * 0.16), i ? orange : yellow,
               {std::max(1.0, lw * 0.6), false, false});
    }
    if (!on) {
        roundRect(c, screen, b.h * 0.08, hex(0x2c2a3a), {-1, false, false});
        strokeLine(c,
                   {{screen.x + screen.w * 0.12, screen.y + screen.h * 0.7},
                    {screen.x + screen.w * 0.32, screen.y + screen.h * 0.25}},
                   screen.w * 0.05, hex(0xffffff, 0.2));
        strokeLine(c,
                   {{screen.x + screen.w * 0.26, screen.y + screen.h * 0.72},
                    {screen.x + screen.w * 0.38, screen.y + screen.h * 0.45}},
                   screen.w * 0.03, hex(0xffffff, 0.16));
    } else {
        // Drawn before the clip and wider than the screen, so the light spills over the body round
        // it; the picture then covers its middle.
        glow(c, screen.cx(), screen.cy(), screen.w * 0.62, hex(0xfff6b0, 0.5));
        cairo_save(c.cr);
        pathRoundRect(c.cr, screen, b.h * 0.08);
        cairo_clip(c.cr);
        const Colour bands[] = {red, orange, yellow, green, blue, purple};
        for (int i = 0; i < 6; ++i) {
            setColour(c.cr, lighter(bands[i], 0.2));
            // Each band is a pixel wider than its sixth of the screen so that no seam shows
            // between neighbours. The next band covers the extra pixel, and the clip cuts the last
            // one.
            cairo_rectangle(c.cr, screen.x + screen.w * i / 6, screen.y, screen.w / 6 + 1,
                            screen.h);
            cairo_fill(c.cr);
        }
        setColour(c.cr, hex(0x8fd3ff));
        // The rectangle is as high as the whole screen although it starts at 0.62 of it; the clip
        // cuts off the rest.
        cairo_rectangle(c.cr, screen.x, screen.y + screen.h * 0.62, screen.w, screen.h);
        cairo_fill(c.cr);
        ellipse(c, screen.cx(), screen.bottom(), screen.w * 0.5, screen.h * 0.2, green,
                {-1, false, false});
        circle(c, screen.cx(), screen.y + screen.h * 0.5, screen.h * 0.28, yellow,
               {-1, false, true});
        cuteFace(c, screen.cx(), screen.y + screen.h * 0.52, screen.h * 0.32);
        cairo_restore(c.cr);
        paintFlat(
            c, [&] { pathRoundRect(c.cr, screen, b.h * 0.08); }, hex(0, 0), c.line(b.h) * 0.8);
    }
    circle(c, panel.cx(), panel.bottom() - panel.h * 0.08, b.h * 0.03, on ? green : red,
           {1, false, false});
}

// The mode \"tidy\" fills the rack with seven upright cases and \"messy\" leaves three standing,
// one leaning and the rest of the mess in front. Any other text leaves the rack empty.
void drawTvCabinet(Canvas& c, Box b, Colour woodColour, const std::string& mode) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.52, b.h * 0.05);
    for (double fx : {0.06, 0.88})
        roundRect(c, b.part(fx, 0.9, 0.06, 0.1), 3, darker(woodColour, 0.2));
    roundRect(c, b.part(0, 0.05, 1, 0.87), b.h * 0.08, woodColour);
    roundRect(c, b.part(-0.02, 0.0, 1.04, 0.12), b.h * 0.05, lighter(woodColour, 0.15));
    Box rack = b.part(0.05, 0.2, 0.9, 0.64);
    drawShelfBack(c, rack, b.h * 0.05, woodColour);
    const Colour cases[] = {red, blue, green, yellow, purple, orange, pink};
    if (mode == "tidy") {
        // With a step of 0.135 the last case starts at 0.85 and ends at 0.96, leaving the same
        // 0.04 free at both ends. Another number of cases needs a new step.
        for (int i = 0; i < 7; ++i)
            drawDvdCase(c, rack.part(0.04 + i * 0.135, 0.08, 0.11, 0.88), cases[i]);
    } else if (mode == "messy") {
        for (int i = 0; i < 3; ++i)
            drawDvdCase(c, rack.part(0.06 + i * 0.13, 0.08, 0.11, 0.88), cases[i]);
        cairo_save(c.cr);
        // The origin lies inside the case, so it leans where it stands, by 0.6 radians or about 34
        // degrees.
        cairo_translate(c.cr, rack.x + rack.w * 0.62, rack.y + rack.h * 0.55);
        cairo_rotate(c.cr, 0.6);
        drawDvdCase(c, {-rack.w * 0.06, -rack.h * 0.44, rack.w * 0.11, rack.h * 0.88}, cases[3]);
        cairo_restore(c.cr);
        // Discs and cases fallen out in front; the discs are the task's
        // silver ones.
        const Colour disc = hex(0xc9d2e0);
        // The discs take both sides from the cabinet's height so that they stay round however wide
        // the cabinet is. They are drawn over the rack because they lie in front of it.
        drawDisc(c, {b.x + b.w * 0.55, b.y + b.h * 0.62, b.h * 0.42, b.h * 0.42}, disc);
        drawDisc(c, {b.x + b.w * 0.72, b.y + b.h * 0.5, b.h * 0.45, b.h * 0.45}, disc);
        cairo_save(c.cr);
        cairo_translate(c.cr, b.x + b.w * 0.22, b.y + b.h * 0.82);
        // About 74 degrees anticlockwise, so the case lies almost flat on its side.
        cairo_rotate(c.cr, -1.3);
        drawDvdCase(c, {-b.h * 0.15, -b.h * 0.28, b.h * 0.3, b.h * 0.56}, cases[6]);
        cairo_restore(c.cr);
        drawDisc(c, {b.x + b.w * 0.02, b.y + b.h * 0.55, b.h * 0.4, b.h * 0.4}, disc);
    }
}

// Draws the cord first, then the glow, the shade over both, and the hanging hearts last. The glow
// is measured against the canvas, so the box must be in plain canvas pixels.
void drawChandelier(Canvas& c, Box b, Colour colour, bool butterflies, double hookY) {
    // With a hook, the lamp hangs from a knob on the wall at that height, so
    // that a banner over the picture's top never looks like what holds it.
    if (hookY > 0) {
        const double top = hookY + 2;
        // The new box is worked out from the old one before it replaces it, so the bottom stays
        // where it was and the lamp becomes shorter and narrower. With hookY 40, a box from 6 to
        // 194 becomes one from 42 to 194.
        b = {b.x + b.w * 0.08, top, b.w * 0.84, b.bottom() - top};
    }
    strokeLine(c, {{b.cx(), b.y}, {b.cx(), b.y + b.h * 0.35}}, std::max(3.0, b.w * 0.03), kInk);
    // The cord starts 2 pixels below the knob's centre, so a knob of radius 6 drawn after it
    // covers the cord's end.
    if (hookY > 0) circle(c, b.cx(), hookY, 6, woodDark, {2.5, false, false});
    // The glow stays whole inside the picture.
    const double gy = b.y + b.h * 0.62;
    // Takes the bottom edge into account as well as the sides and the top, because the glow's
    // centre is low in the box.
    const double gr = std::min({b.w * 0.55, b.cx() - 1, c.w - b.cx() - 1, gy - 1, c.h - gy - 1});
    glow(c, b.cx(), gy, gr, hex(0xfff3b0, 0.5));
    paintShape(
        c,
        [&] {
            cairo_move_to(c.cr, b.x + b.w * 0.12, b.y + b.h * 0.62);
            cairo_curve_to(c.cr, b.x + b.w * 0.15, b.y + b.h * 0.3, b.x + b.w * 0.85,
                           b.y + b.h * 0.3, b.x + b.w * 0.88, b.y + b.h * 0.62);
            cairo_close_path(c.cr);
        },
        colour, b.w);
    // The five cords run from 0.16 to 0.84 of the width. Every second one is longer by 0.08 of the
    // height, and its heart drops by the same amount, so a change to one offset must be made to
    // both.
    for (int i = 0; i < 5; ++i) {
        double x = b.x + b.w * (0.16 + i * 0.17);
        strokeLine(c, {{x, b.y + b.h * 0.62}, {x, b.y + b.h * (0.74 + (i % 2) * 0.08)}}, 2, kInk);
        paintShape(
            c, [&] { pathHeart(c.cr, x, b.y + b.h * (0.8 + (i % 2) * 0.08), b.w * 0.09); },
            i % 2 ? yellow : lighter(colour, 0.4), b.w * 0.12);
    }
    if (butterflies) {
        for (int i = 0; i < 2; ++i) {
            // Both wings and the body are sized by the width alone, so the butterflies keep their
            // shape in a tall or flat box.
            double x = b.x + b.w * (i ? 0.86 : 0.12), y = b.y + b.h * (i ? 0.25 : 0.3);
            ellipse(c, x - b.w * 0.05, y, b.w * 0.06, b.w * 0.08, i ? pink : teal);
            ellipse(c, x + b.w * 0.05, y, b.w * 0.06, b.w * 0.08, i ? pink : teal);
            ellipse(c, x, y, b.w * 0.015, b.w * 0.06, kInk, {0, false, false});
        }
    }
}

// The ellipse stops 3 pixels short of the box on all sides to leave room for its outline, so
// callers may pass the full picture without an inset.
void drawRug(Canvas& c, Box b, Colour colour) {
    ellipse(c, b.cx(), b.cy(), b.w / 2 - 3, b.h / 2 - 3, colour, {-1, false, true});
    paintFlat(
        c, [&] { pathEllipse(c.cr, b.cx(), b.cy(), b.w * 0.38, b.h * 0.34); }, hex(0, 0), 0);
    cairo_save(c.cr);
    setColour(c.cr, lighter(colour, 0.45));
    cairo_set_line_width(c.cr, std::max(3.0, b.h * 0.05));
    // One dash and one gap as fractions of the width: 12 pixels on and 10 off for a rug 400 wide.
    // The dash pattern belongs to the saved state, so the restore keeps it off later lines.
    double dash[] = {b.w * 0.03, b.w * 0.025};
    cairo_set_dash(c.cr, dash, 2, 0);
    pathEllipse(c.cr, b.cx(), b.cy(), b.w * 0.38, b.h * 0.32);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
}

// Draws the frame, then the subject inside a clip of the inner pane, then the pane's outline over
// both. A subject that matches none of the names gives the balloon.
void drawWallPicture(Canvas& c, Box b, Colour frame, const std::string& subject) {
    roundRect(c, b, b.w * 0.08, frame);
    // The rim follows the shorter side, so it is equally wide all round: a frame of 100 x 80 has a
    // rim of 10.4.
    Box in = b.inset(std::min(b.w, b.h) * 0.13);
    roundRect(c, in, b.w * 0.04, hex(0xe8f7ff), {-1, false, false});
    cairo_save(c.cr);
    pathRoundRect(c.cr, in, b.w * 0.04);
    cairo_clip(c.cr);
    if (subject == "icecream") {
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{in.cx() - in.w * 0.18, in.y + in.h * 0.5},
                                  {in.cx() + in.w * 0.18, in.y + in.h * 0.5},
                                  {in.cx(), in.y + in.h * 0.95}},
                                 4);
            },
            orange, in.w);
        // The cone is already drawn, so the two lower scoops cover its top edge, the third scoop
        // rests on both, and the red ball goes on last.
        circle(c, in.cx() - in.w * 0.1, in.y + in.h * 0.42, in.w * 0.17, pink);
        circle(c, in.cx() + in.w * 0.1, in.y + in.h * 0.4, in.w * 0.17, hex(0x9be7c4));
        circle(c, in.cx(), in.y + in.h * 0.24, in.w * 0.16, hex(0xfff0c8));
        circle(c, in.cx(), in.y + in.h * 0.08, in.w * 0.06, red);
    } else if (subject == "house") {
        ellipse(c, in.cx(), in.bottom(), in.w * 0.7, in.h * 0.25, green, {-1, false, false});
        roundRect(c, in.part(0.3, 0.45, 0.4, 0.4), 4, yellow);
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{in.x + in.w * 0.22, in.y + in.h * 0.5},
                                  {in.cx(), in.y + in.h * 0.18},
                                  {in.x + in.w * 0.78, in.y + in.h * 0.5}},
                                 4);
            },
            red, in.w);
        circle(c, in.x + in.w * 0.82, in.y + in.h * 0.2, in.w * 0.1, orange);
    } else if (subject == "flower") {
        ellipse(c, in.cx(), in.bottom(), in.w * 0.7, in.h * 0.2, green, {-1, false, false});
        strokeLine(c, {{in.cx(), in.bottom()}, {in.cx(), in.y + in.h * 0.4}}, 3,
                   darker(green, 0.3));
        // Six petals 60 degrees apart, with both offsets taken from the width so that the flower
        // stays round in a frame that is not square.
        for (int p = 0; p < 6; ++p) {
            double a = p * M_PI / 3;
            circle(c, in.cx() + std::cos(a) * in.w * 0.14,
                   in.y + in.h * 0.38 + std::sin(a) * in.w * 0.14, in.w * 0.11, pink,
                   {-1, false, false});
        }
        circle(c, in.cx(), in.y + in.h * 0.38, in.w * 0.09, yellow, {-1, false, false});
    } else if (subject == "sun") {
        circle(c, in.cx(), in.cy(), std::min(in.w, in.h) * 0.25, yellow);
        cuteFace(c, in.cx(), in.cy(), std::min(in.w, in.h) * 0.25);
    } else {  // balloon
        circle(c, in.cx(), in.y + in.h * 0.4, std::min(in.w, in.h) * 0.25, red);
        strokeLine(c, {{in.cx(), in.y + in.h * 0.65}, {in.cx() + 5, in.bottom()}}, 2, kInk);
    }
    cairo_restore(c.cr);
    // Drawn after the restore so that the full width of the line shows and covers the cut edge of
    // the subject.
    paintFlat(
        c, [&] { pathRoundRect(c.cr, in, b.w * 0.04); }, hex(0, 0), c.line(b.w) * 0.7);
}

// The closed cupboard is finished by an early return; all below it belongs to the open one. Open
// doors reach 0.28 of the width past both sides of the box, so the caller must pass a narrower
// box.
void drawCupboard(Canvas& c, Box b, Colour woodColour, bool openMessy) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.5, b.h * 0.03);
    for (double fx : {0.08, 0.84})
        roundRect(c, b.part(fx, 0.94, 0.08, 0.06), 3, darker(woodColour, 0.2));
    roundRect(c, b.part(0, 0.0, 1, 0.95), b.w * 0.08, woodColour);
    roundRect(c, b.part(-0.03, 0.0, 1.06, 0.07), b.w * 0.05, lighter(woodColour, 0.15));
    Box inside = b.part(0.08, 0.1, 0.84, 0.8);
    if (!openMessy) {
        roundRect(c, inside.part(0, 0, 0.49, 1), b.w * 0.05, lighter(woodColour, 0.12));
        roundRect(c, inside.part(0.51, 0, 0.49, 1), b.w * 0.05, lighter(woodColour, 0.12));
        // The fractions are the handles' centres; taking off half their width of 0.06 places them
        // evenly on both sides of the gap between the doors.
        for (double fx : {0.4, 0.6})
            roundRect(c, inside.part(fx - 0.03, 0.42, 0.06, 0.16), 4, yellow);
        paintShape(
            c,
            [&] {
                pathHeart(c.cr, inside.x + inside.w * 0.25, inside.y + inside.h * 0.2,
                          inside.w * 0.16);
            },
            pink, 20);
        paintShape(
            c,
            [&] {
                pathStar(c.cr, inside.x + inside.w * 0.75, inside.y + inside.h * 0.2,
                         inside.w * 0.1, inside.w * 0.05, 5);
            },
            yellow, 20);
        return;
    }
    drawShelfBack(c, inside, b.w * 0.04, woodColour);
    // Open doors on both sides.
    roundRect(c, {b.x - b.w * 0.28, inside.y, b.w * 0.3, inside.h}, b.w * 0.05,
              lighter(woodColour, 0.12));
    // Overlaps the body by 0.02 of the width so that no gap shows at the hinge, which leaves 0.28
    // standing out.
    roundRect(c, {b.right() - b.w * 0.02, inside.y, b.w * 0.3, inside.h}, b.w * 0.05,
              lighter(woodColour, 0.12));
    // The rail is drawn before the clothes, so they hang in front of it.
    strokeLine(c,
               {{inside.x + 4, inside.y + inside.h * 0.12},
                {inside.right() - 4, inside.y + inside.h * 0.12}},
               4, grey);
    // This shelf parts the hanging clothes from the heap: the shorts and socks below start at 0.66
    // of the height or lower.
    roundRect(c, inside.part(-0.01, 0.6, 1.02, 0.05), 3, woodColour, {-1, false, false});
    // Clothes hanging anyhow, and a heap at the bottom.
    drawClothing(c, inside.part(0.05, 0.1, 0.4, 0.45), "dress", pink, yellow);
    cairo_save(c.cr);
    cairo_translate(c.cr, inside.x + inside.w * 0.7, inside.y + inside.h * 0.34);
    // The shirt turns about its own middle by about 29 degrees; its box is centred on the origin
    // for that reason.
    cairo_rotate(c.cr, 0.5);
    drawClothing(c, {-inside.w * 0.2, -inside.h * 0.2, inside.w * 0.4, inside.h * 0.4}, "shirt",
                 blue, white);
    cairo_restore(c.cr);
    drawClothing(c, inside.part(0.0, 0.7, 0.5, 0.3), "shorts", green, yellow);
    drawClothing(c, inside.part(0.45, 0.66, 0.55, 0.34), "socks", red, white);
}

// Both states share the posts, rail and mattress and differ just in the pillow and the blanket.
// The frame is in the palette's wood; the colour passed in is the blanket's alone.
void drawBed(Canvas& c, Box b, Colour blanket, bool messy) {
    // Seen from the side: a tall headboard on the left, a lower footboard on
    // the right, the frame rail between them, the mattress, a pillow and the
    // blanket hanging over the side.
    groundShadow(c, b.cx(), b.bottom() - 4, b.w * 0.52, b.h * 0.05);
    const Colour frame = wood;
    for (double fx : {0.03, 0.88})
        roundRect(c, b.part(fx, 0.86, 0.09, 0.14), 3, woodDark);
    // Draws one end board: straight sides under a half circle whose radius is half the board's
    // width. With y pointing down, the arc from pi to two pi runs from the left over the top to
    // the right.
    auto post = [&](Box p) {
        paintShape(
            c,
            [&] {
                double r = p.w * 0.5;
                cairo_new_sub_path(c.cr);
                cairo_arc(c.cr, p.x + r, p.y + r, r, M_PI, 2 * M_PI);
                cairo_line_to(c.cr, p.right(), p.bottom() - 4);
                cairo_line_to(c.cr, p.x, p.bottom() - 4);
                cairo_close_path(c.cr);
            },
            frame, p.w);
    };
    // The boards start at different heights, 0.04 and 0.32, but both end at 0.9 of the box, so
    // they stand level.
    Box head = b.part(0.0, 0.04, 0.15, 0.86), foot = b.part(0.85, 0.32, 0.15, 0.58);
    post(head);
    post(foot);
    roundRect(c, head.part(0.22, 0.3, 0.56, 0.4), head.w * 0.2, lighter(frame, 0.25),
              {-1, false, false});
    paintShape(
        c, [&] { pathHeart(c.cr, head.cx(), head.y + head.h * 0.2, head.w * 0.36); }, pink,
        head.w * 0.5);
    roundRect(c, foot.part(0.22, 0.3, 0.56, 0.3), foot.w * 0.2, lighter(frame, 0.25),
              {-1, false, false});
    // The rail and the mattress on it.
    roundRect(c, b.part(0.1, 0.7, 0.8, 0.14), b.h * 0.04, darker(frame, 0.08));
    roundRect(c, b.part(0.11, 0.5, 0.78, 0.22), b.h * 0.08, white);
    strokeLine(c, {{b.x + b.w * 0.14, b.y + b.h * 0.66}, {b.x + b.w * 0.86, b.y + b.h * 0.66}},
               std::max(2.0, b.h * 0.015), hex(0xd9e6f2));
    Colour pillow = lighter(blue, 0.62);
    if (messy) {
        // The pillow knocked askew, the blanket crumpled and sliding off.
        cairo_save(c.cr);
        cairo_translate(c.cr, b.x + b.w * 0.26, b.y + b.h * 0.42);
        // A turn of about 20 degrees anticlockwise, the opposite way to the leaning books, about
        // the pillow's own middle.
        cairo_rotate(c.cr, -0.35);
        roundRect(c, {-b.w * 0.1, -b.h * 0.08, b.w * 0.2, b.h * 0.16}, b.h * 0.08, pillow);
        cairo_restore(c.cr);
        // The duvet: a soft heap of lumps on the mattress that slides off
        // the front in a drape with a wavy hem and one corner turned up.
        auto at = [&](double fx, double fy) { return Point{b.x + b.w * fx, b.y + b.h * fy}; };
        auto curve = [&](Point p1, Point p2, Point p3) {
            cairo_curve_to(c.cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
        };
        // Traces the outline clockwise: over the lumps from left to right, down the right side,
        // back along the hem to the left, and up to the start. The points are fractions of the
        // bed's box, so the drape keeps its place on the mattress at any size.
        auto duvet = [&] {
            Point start = at(0.32, 0.53);
            cairo_new_sub_path(c.cr);
            cairo_move_to(c.cr, start.x, start.y);
            const double lumps[][2] = {{0.45, 0.46}, {0.58, 0.48}, {0.72, 0.44}, {0.86, 0.48}};
            // These repeat the fractions of `start`, because the first lump's control point is
            // measured from them; they must be changed together.
            double x0 = 0.32, y0 = 0.53;
            for (auto& l : lumps) {
                // Both control points lie 0.06 above the ends of their piece, which makes each
                // piece bulge upwards. The end point then becomes the start of the next lump.
                curve(at(x0 + 0.02, y0 - 0.06), at(l[0] - 0.04, l[1] - 0.06), at(l[0], l[1]));
                x0 = l[0];
                y0 = l[1];
            }
            curve(at(0.92, 0.52), at(0.93, 0.7), at(0.89, 0.86));
            const double hem[] = {0.76, 0.63, 0.5, 0.37};
            double hx = 0.89;
            for (int i = 0; i < 4; ++i) {
                // Each scallop sags 0.05 below its own level, and the level rises by 0.012 per
                // step, from 0.86 to 0.824, so the hem slopes up gently towards the left.
                double y = 0.86 - i * 0.012;
                curve(at(hx - 0.03, y + 0.05), at(hem[i] + 0.03, y + 0.05), at(hem[i], y - 0.01));
                hx = hem[i];
            }
            curve(at(0.33, 0.76), at(0.29, 0.62), start);
            cairo_close_path(c.cr);
        };
        paintShape(c, duvet, blanket, b.h);
        // Soft folds running down the drape.
        for (int i = 0; i < 3; ++i) {
            double x = 0.52 + i * 0.12;
            cairo_save(c.cr);
            // These lines are stroked directly with Cairo, so the path must be emptied first or a
            // leftover one would be stroked with them.
            cairo_new_path(c.cr);
            Point p0 = at(x - 0.02, 0.56), p3 = at(x + 0.01, 0.8);
            cairo_move_to(c.cr, p0.x, p0.y);
            curve(at(x + 0.03, 0.62), at(x - 0.03, 0.72), p3);
            setColour(c.cr, darker(blanket, 0.22));
            cairo_set_line_width(c.cr, std::max(2.0, b.h * 0.016));
            cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(c.cr);
            cairo_restore(c.cr);
        }
        // The turned-up corner shows the lighter underside.
        paintShape(c,
                   [&] {
                       // Painted after the duvet and its folds, because it lies over the lower
                       // left part of the drape. The closing line from p2 back to p0 forms its
                       // lower edge.
                       Point p0 = at(0.38, 0.82), p1 = at(0.44, 0.72), p2 = at(0.5, 0.84);
                       cairo_new_sub_path(c.cr);
                       cairo_move_to(c.cr, p0.x, p0.y);
                       curve(at(0.39, 0.77), at(0.41, 0.74), p1);
                       curve(at(0.46, 0.78), at(0.49, 0.81), p2);
                       cairo_close_path(c.cr);
                   },
                   lighter(blanket, 0.55), b.h * 0.3, {-1, false, false});
        for (int i = 0; i < 3; ++i)
            paintShape(c,
                       [&] {
                           // The middle heart sits 0.08 lower than the other two, so the pattern
                           // looks uneven on the crumpled cloth; the tidy blanket has its hearts
                           // in one line.
                           pathHeart(c.cr, b.x + b.w * (0.58 + i * 0.12),
                                     b.y + b.h * (0.6 + (i % 2) * 0.08), b.h * 0.08);
                       },
                       lighter(blanket, 0.5), 20, {-1, false, false});
    } else {
        roundRect(c, b.part(0.14, 0.38, 0.22, 0.16), b.h * 0.08, pillow);
        // The blanket over the mattress, hanging a little over the rail,
        // its top folded back in a lighter band.
        roundRect(c, b.part(0.34, 0.46, 0.54, 0.36), b.h * 0.08, blanket);
        // Starts 0.02 to the left of the blanket and is drawn after it, so it hides the blanket's
        // left edge and looks folded over.
        roundRect(c, b.part(0.32, 0.45, 0.1, 0.37), b.h * 0.05, lighter(blanket, 0.45));
        for (int i = 0; i < 3; ++i)
            paintShape(c,
                       [&] {
                           pathHeart(c.cr, b.x + b.w * (0.53 + i * 0.12), b.y + b.h * 0.62,
                                     b.h * 0.1);
                       },
                       lighter(blanket, 0.5), 20, {-1, false, false});
        strokeLine(c, {{b.x + b.w * 0.44, b.y + b.h * 0.76}, {b.x + b.w * 0.86, b.y + b.h * 0.76}},
                   std::max(2.0, b.h * 0.015), darker(blanket, 0.2));
    }
    // The knobs come last, on the rounded tops of the two end boards.
    circle(c, head.cx(), head.y + head.w * 0.1, head.w * 0.2, yellow);
    circle(c, foot.cx(), foot.y + foot.w * 0.1, foot.w * 0.2, yellow);
}

// Frame, glass, shines and dust are laid down in that order, with the last three clipped to the
// pane. Unlike in drawWindow, the shines appear with any amount of dust, which is painted over
// them.
void drawMirror(Canvas& c, Box b, Colour frame, int dust, bool shiny) {
    roundRect(c, b, std::min(b.w, b.h) * 0.45, frame);
    Box g = b.inset(std::min(b.w, b.h) * 0.1);
    // The mirror dust picture in paint_dirt.cpp clips its smudges with the same 0.45 of the
    // shorter side; change both together to keep the shapes alike.
    double r = std::min(g.w, g.h) * 0.45;
    cairo_save(c.cr);
    pathRoundRect(c.cr, g, r);
    cairo_clip(c.cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(g.x, g.y, g.right(), g.bottom());
    cairo_pattern_add_color_stop_rgb(p, 0, 0.8, 0.94, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.82, 0.96);
    cairo_set_source(c.cr, p);
    cairo_paint(c.cr);
    cairo_pattern_destroy(p);
    strokeLine(c, {{g.x + g.w * 0.15, g.y + g.h * 0.4}, {g.x + g.w * 0.5, g.y + g.h * 0.1}},
               g.w * 0.08, hex(0xffffff, 0.6));
    strokeLine(c, {{g.x + g.w * 0.3, g.y + g.h * 0.5}, {g.x + g.w * 0.65, g.y + g.h * 0.2}},
               g.w * 0.04, hex(0xffffff, 0.6));
    if (dust > 0) drawDirt(c, g, dust);
    cairo_restore(c.cr);
    paintFlat(
        c, [&] { pathRoundRect(c.cr, g, r); }, hex(0, 0), c.line(b.w) * 0.7);
    if (shiny) {
        // The glints are drawn after the clip has been lifted, so their points are not cut at the
        // edge of the glass, and over the dust if there is some.
        sparkleGlint(c, g.x + g.w * 0.75, g.y + g.h * 0.25, g.w * 0.12, white);
        sparkleGlint(c, g.x + g.w * 0.25, g.y + g.h * 0.7, g.w * 0.08, white);
    }
    circle(c, b.cx(), b.y + b.h * 0.02, b.w * 0.08, pink);
}

// A centre post and boards at each third of the height make two columns of three compartments.
// drawFilledShoeRack places its shoes to suit this layout.
void drawShoeRack(Canvas& c, Box b, Colour woodColour) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.5, b.h * 0.03);
    roundRect(c, b.part(0, 0.02, 1, 0.96), b.w * 0.05, woodColour);
    Box in = b.part(0.06, 0.08, 0.88, 0.86);
    drawShelfBack(c, in, b.w * 0.03, woodColour);
    roundRect(c, {in.cx() - in.w * 0.02, in.y, in.w * 0.04, in.h}, 3, woodColour,
              {-1, false, false});
    // Counts from 1 because the boards are the floors of the rows; the third one lies along the
    // bottom of the rack.
    for (int s = 1; s <= 3; ++s)
        roundRect(c, {in.x - 4, in.y + in.h * s / 3 - in.h * 0.035, in.w + 8, in.h * 0.05}, 4,
                  lighter(woodColour, 0.1), {-1, false, true});
    paintShape(
        c, [&] { pathHeart(c.cr, b.cx(), b.y + b.h * 0.03, b.w * 0.08); }, red, 20);
}

// The shoe slots are worked out here separately from the compartments in drawShoeRack, so a change
// to its boards or margins has to be carried over by hand.
void drawFilledShoeRack(Canvas& c, Box b) {
    drawShoeRack(c, b.part(0.04, 0.04, 0.92, 0.94), wood);
    Box in = b.part(0.09, 0.08, 0.82, 0.84);
    for (int i = 0; i < 6; ++i) {
        // i % 2 is the column and the whole-number i / 2 the row, which matches the order of
        // kShoePairs. With an inner area of 300 x 300, pair 3 is at column 1, row 1: x 158.4, y
        // 114.7, size 133.2 x 62.2.
        Box slot{in.x + (i % 2) * in.w / 2 + in.w * 0.028, in.y + (i / 2) * in.h / 3 + in.h * 0.049,
                 in.w / 2 - in.w * 0.056, in.h / 3 - in.h * 0.126};
        drawShoePair(c, slot, kShoePairs[i].body, kShoePairs[i].accent, kShoePairs[i].pattern);
    }
}

// Legs first, then the apron that hides their tops, then the table top over the apron. The three
// drawer fronts run from 0.15 to 0.85 of the width, evenly about the middle.
void drawLongTable(Canvas& c, Box b, Colour woodColour) {
    groundShadow(c, b.cx(), b.bottom() - 4, b.w * 0.5, b.h * 0.06);
    for (double fx : {0.04, 0.9})
        roundRect(c, b.part(fx, 0.3, 0.06, 0.7), 5, darker(woodColour, 0.15));
    roundRect(c, b.part(0.02, 0.28, 0.96, 0.2), 6, darker(woodColour, 0.05));
    roundRect(c, b.part(0, 0.0, 1, 0.32), 10, woodColour);
    for (int i = 0; i < 3; ++i)
        roundRect(c, b.part(0.15 + i * 0.26, 0.32, 0.18, 0.12), 4, lighter(woodColour, 0.25));
}

// The upright and the board cross in the middle and make four compartments. They are 10 and 12
// pixels thick at every size, unlike the frame, which scales with the width.
void drawClothShelf(Canvas& c, Box b, Colour woodColour) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.5, b.h * 0.03);
    roundRect(c, b, b.w * 0.05, woodColour);
    Box in = b.inset(b.w * 0.05);
    drawShelfBack(c, in, b.w * 0.03, woodColour);
    roundRect(c, {in.cx() - 5, in.y, 10, in.h}, 3, woodColour, {-1, false, false});
    roundRect(c, {in.x - 3, in.cy() - 6, in.w + 6, 12}, 4, lighter(woodColour, 0.1),
              {-1, false, true});
}

void drawDustbin(Canvas& c, Box b, Colour colour) {
    // A pedal bin with its lid flipped open at the back, the dark opening
    // showing, ribs down its side and a crumpled-paper sticker on the front.
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.45, b.h * 0.04);
    // The lid stands ajar, lifted at the front and hinged at the back right.
    cairo_save(c.cr);
    // The origin is the hinge and the lid is drawn to the left of it, so a positive turn lifts the
    // free end: on a bin 100 wide, by about 19 pixels. The lid is drawn before the body, which
    // then stands in front of it.
    cairo_translate(c.cr, b.x + b.w * 0.96, b.y + b.h * 0.21);
    cairo_rotate(c.cr, 0.2);
    paintShape(
        c,
        [&] {
            cairo_move_to(c.cr, -b.w * 0.96, 0);
            cairo_curve_to(c.cr, -b.w * 0.9, -b.h * 0.12, -b.w * 0.06, -b.h * 0.12, 0, 0);
            cairo_close_path(c.cr);
        },
        darker(colour, 0.05), b.w);
    roundRect(c, {-b.w * 0.58, -b.h * 0.105, b.w * 0.2, b.h * 0.04}, b.h * 0.02,
              lighter(colour, 0.3));
    cairo_restore(c.cr);
    paintShape(
        c,
        [&] {
            // The body narrows from 0.84 of the width at the top to 0.6 at the foot.
            pathRoundPolygon(c.cr,
                             {{b.x + b.w * 0.08, b.y + b.h * 0.24},
                              {b.x + b.w * 0.92, b.y + b.h * 0.24},
                              {b.x + b.w * 0.8, b.y + b.h * 0.98},
                              {b.x + b.w * 0.2, b.y + b.h * 0.98}},
                             b.w * 0.1);
        },
        colour, b.w);
    // The ribs lean inwards by 0.04 to follow the taper: the left one runs from 0.24 to 0.28, the
    // right one from 0.76 to 0.72.
    for (int i = 0; i < 2; ++i) {
        double fx = i ? 0.76 : 0.24;
        strokeLine(c,
                   {{b.x + b.w * fx, b.y + b.h * 0.36},
                    {b.x + b.w * (fx + (i ? -0.04 : 0.04)), b.y + b.h * 0.88}},
                   std::max(3.0, b.w * 0.04), darker(colour, 0.22));
    }
    // The dark opening is laid over the top edge of the body, and the rim then crosses its middle,
    // leaving dark strips above and below.
    ellipse(c, b.cx(), b.y + b.h * 0.24, b.w * 0.47, b.h * 0.07, darker(colour, 0.55));
    roundRect(c, b.part(0.02, 0.2, 0.96, 0.08), b.h * 0.04, lighter(colour, 0.2),
              {-1, false, true});
    roundRect(c, b.part(0.38, 0.93, 0.24, 0.06), 3, darker(colour, 0.3));  // pedal
    // The sticker: an apple core on a white badge, for rubbish.
    double r = b.w * 0.21, cx = b.cx(), cy = b.y + b.h * 0.6;
    circle(c, cx, cy, r, white);
    // The corners of this box are 0.96 of the radius from the centre, so the whole sticker fits in
    // the white badge.
    drawToy(c, {cx - r * 0.6, cy - r * 0.75, r * 1.2, r * 1.5}, "apple_core", red);
}

void drawToyBox(Canvas& c, Box b, Colour colour) {
    // The chest stands in the right part of its picture, so toys lying left of
    // it on the floor stay in sight; its rim is the mouth the toys drop into and
    // its lid leans open behind it, whole inside the picture. Nothing peeks out:
    // only the toys the child puts away go in.
    Box body{b.x + b.w * 0.32, b.y + b.h * 0.12, b.w * 0.68, b.h * 0.88};
    // From here on, x positions are taken from the chest and not from the box, so the left 32% of
    // the picture stays empty.
    groundShadow(c, body.cx(), body.bottom() - 3, body.w * 0.52, b.h * 0.05);
    paintShape(c,
               [&] {
                   // The lid stands on the chest's top edge and fills the 12% of the height above
                   // it, stopping a pixel short of the box.
                   pathRoundPolygon(c.cr,
                                    {{body.x + body.w * 0.2, body.y + 1},
                                     {body.x + body.w * 0.28, b.y + 1},
                                     {body.right() - body.w * 0.06, b.y + 1},
                                     {body.right() - body.w * 0.02, body.y + 1}},
                                    5);
               },
               darker(colour, 0.1), 40, {-1, false, true});
    // The body starts lower, at 0.04 of the chest, and the rim is laid over both, so this dark
    // strip reads as the opening behind the rim.
    roundRect(c, body.part(0.04, 0.0, 0.92, 0.1), 4, darker(colour, 0.55), {-1, false, false});
    roundRect(c, body.part(0, 0.04, 1, 0.96), body.w * 0.08, colour);
    // The rim sticks out 3 pixels on both sides and so passes the right edge of the box; the
    // painter's inset of 6 leaves room for it.
    roundRect(c, {body.x - 3, body.y, body.w + 6, b.h * 0.1}, 6, lighter(colour, 0.25),
              {-1, false, true});
    const double mid = body.y + body.h * 0.56;
    star(c, body.x + body.w * 0.2, mid, body.w * 0.12, yellow);
    circle(c, body.x + body.w * 0.5, mid, body.w * 0.1, lighter(blue, 0.3));
    paintShape(
        c, [&] { pathHeart(c.cr, body.x + body.w * 0.8, mid, body.w * 0.24); }, pink, 30);
}
// With frontOnly, the shadow and the opening are left out, so this picture can be laid over things
// in the basket without hiding what is above the rim. frontTop is the fraction of the height at
// which the front wall begins; the opening is placed for the default of 0.3.
void drawBasket(Canvas& c, Box b, Colour colour, bool frontOnly, double frontTop) {
    // The basket's front wall covers the lower part; the rim is its top edge.
    Box front = b.part(0.02, frontTop, 0.96, 1 - frontTop);
    if (!frontOnly) {
        groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.5, b.h * 0.05);
        ellipse(c, b.cx(), b.y + b.h * 0.3, b.w * 0.48, b.h * 0.22, darker(colour, 0.2));
        ellipse(c, b.cx(), b.y + b.h * 0.32, b.w * 0.42, b.h * 0.16, darker(colour, 0.5),
                {-1, false, false});
    }
    // Kept as a function because the same outline is needed twice, once for the painted wall and
    // once as the clip for the weave.
    auto path = [&] {
        cairo_move_to(c.cr, front.x, front.y);
        cairo_curve_to(c.cr, front.x + front.w * 0.3, front.y + front.h * 0.12,
                       front.right() - front.w * 0.3, front.y + front.h * 0.12, front.right(),
                       front.y);
        cairo_line_to(c.cr, front.right() - front.w * 0.08, front.bottom());
        cairo_line_to(c.cr, front.x + front.w * 0.08, front.bottom());
        cairo_close_path(c.cr);
    };
    paintShape(c, path, colour, b.h, {-1, !frontOnly, true});
    cairo_save(c.cr);
    // The outline only starts a new piece and does not clear the path, so the path is emptied here
    // to keep anything left over out of the clip.
    cairo_new_path(c.cr);
    path();
    cairo_clip(c.cr);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 9; ++i) {
            // Odd rows shift by half a step like bricks. Dividing by 8.5 puts the last stitch of
            // an odd row, (8 + 0.5) / 8.5, right on the edge, where the clip halves it.
            double x = front.x + front.w * (i + (row % 2) * 0.5) / 8.5;
            double y = front.y + front.h * (0.25 + row * 0.2);
            ellipse(c, x, y, front.w * 0.04, front.h * 0.06, darker(colour, 0.15),
                    {1.5, false, false});
        }
    cairo_restore(c.cr);
    roundRect(c, {front.x - 4, front.y - b.h * 0.04, front.w + 8, b.h * 0.1}, b.h * 0.05,
              lighter(colour, 0.25));
    // Handles.
    for (double fx : {0.0, 1.0})
        circle(c, front.x + front.w * fx, front.y + front.h * 0.3, b.h * 0.06, darker(colour, 0.1));
}

// The open box is smaller and moved to the right to make room for the lid on its left. The closed
// one fills most of the width under a lid with a bow.
void drawGiftBox(Canvas& c, Box b, Colour colour, bool open) {
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.45, b.h * 0.05);
    Box body = open ? b.part(0.3, 0.4, 0.68, 0.58) : b.part(0.06, 0.32, 0.88, 0.66);
    roundRect(c, body, b.w * 0.05, colour);
    roundRect(c, {body.cx() - body.w * 0.08, body.y, body.w * 0.16, body.h}, 3, yellow,
              {-1, false, true});
    if (open) {
        ellipse(c, body.cx(), body.y + 4, body.w * 0.45, body.h * 0.08, darker(colour, 0.55),
                {-1, false, false});
        cairo_save(c.cr);
        // The lid hinges on the body's top left corner and is drawn to the left of it, so the
        // negative turn of about 52 degrees makes its far end slope down beside the box.
        cairo_translate(c.cr, body.x, body.y);
        cairo_rotate(c.cr, -0.9);
        roundRect(c, {-body.w * 0.98, -b.h * 0.18, body.w * 1.0, b.h * 0.2}, 6,
                  lighter(colour, 0.1));
        cairo_restore(c.cr);
    } else {
        roundRect(c, b.part(0.0, 0.2, 1.0, 0.18), b.w * 0.05, lighter(colour, 0.1));
        // The ribbon's 0.14 of the box is almost the width of the ribbon on the body, 0.16 of
        // 0.88, so the two look like one band.
        roundRect(c, {b.cx() - b.w * 0.07, b.y + b.h * 0.2, b.w * 0.14, b.h * 0.18}, 3, yellow,
                  {-1, false, true});
        ellipse(c, b.cx() - b.w * 0.16, b.y + b.h * 0.13, b.w * 0.16, b.h * 0.09, yellow);
        ellipse(c, b.cx() + b.w * 0.16, b.y + b.h * 0.13, b.w * 0.16, b.h * 0.09, yellow);
        circle(c, b.cx(), b.y + b.h * 0.17, b.w * 0.06, orange);
    }
}

// The storage box of the bed task, closed or open, drawn at one place of the
// screen: the label's "at=X,Y" is the design point the picture is centred on,
// so the closed and the open picture put the same box on the same pixels and
// the open one, shown over the closed one, hides it whole. A carton with flaps
// and a gift sticker: where the gift goes, and nothing like a wrapped gift.
void drawStorageBox(Canvas& c, Colour colour, bool open) {
    // Without the option the picture would be centred on design point (0, 0), and the box, whose
    // place is fixed below, would fall far outside an ordinary picture.
    const std::string at = c.option("at", "0,0");
    // stod stops at the first character that is not part of the number, so \"930,250\" gives 930
    // here and 250 from behind the comma. Text without a number makes it throw.
    const double sx = std::stod(at), sy = std::stod(at.substr(at.find(',') + 1));
    // Design x to picture x, design y (up) to picture y (down).
    auto px = [&](double dx) { return dx - (sx - c.w / 2); };
    auto py = [&](double dy) { return (sy + c.h / 2) - dy; };
    // The box has a fixed place and size in design units, one per pixel. For a picture of 120 x
    // 140 centred on (930, 250), its corner comes to x 20, y 30, and it covers 82 x 78 pixels from
    // there.
    const Box body{px(890), py(290), 82, 78};
    groundShadow(c, body.cx(), body.bottom() - 2, body.w * 0.55, 5);
    if (open) {
        // Flaps folded out to both sides, the dark inside between them.
        for (int side : {-1, 1}) {
            // `side` mirrors one flap into the other. Each is 0.36 of the width wide at its foot,
            // about 29.5 pixels from its hinge towards the middle, which leaves 17 pixels between
            // them; they rise 24 pixels above the body, so the picture needs that much room there.
            const double hinge = side < 0 ? body.x + 3 : body.right() - 3;
            paintShape(c,
                       [&] {
                           pathRoundPolygon(c.cr,
                                            {{hinge, body.y + 2},
                                             {hinge + side * 3, body.y - 24},
                                             {hinge - side * body.w * 0.3, body.y - 21},
                                             {hinge - side * body.w * 0.36, body.y + 2}},
                                            3);
                       },
                       lighter(colour, 0.12), 40, {-1, false, true});
        }
    }
    // Painted after the flaps so that the body covers their lower ends. Its outline is the same
    // open and closed, and the overlay depends on that.
    roundRect(c, body, 7, colour);
    if (open) {
        roundRect(c, {body.x + 5, body.y + 3, body.w - 10, 13}, 4, darker(colour, 0.6),
                  {-1, false, false});
    } else {
        // The two closed flaps meet in the middle under a strip of tape, all
        // inside the outline the open box covers.
        roundRect(c, {body.x + 3, body.y + 3, body.w - 6, 13}, 4, lighter(colour, 0.15),
                  {-1, false, false});
        roundRect(c, {body.cx() - 7, body.y + 2, 14, 24}, 2, withAlpha(hex(0xfff4dc), 0.9),
                  {1.5, false, false});
    }
    // The sticker on the front: a little gift in a white circle.
    const double cx = body.cx(), cy = body.y + body.h * 0.6, r = 17;
    // The sticker has fixed pixel sizes to go with the fixed box; the bow ends 14.5 pixels above
    // its centre, inside the radius of 17.
    circle(c, cx, cy, r, hex(0xffffff), {2, false, false});
    roundRect(c, {cx - 9, cy - 5, 18, 14}, 2, red, {1.5, false, false});
    roundRect(c, {cx - 11, cy - 10, 22, 6}, 2, red, {1.5, false, false});
    strokeLine(c, {{cx, cy - 10}, {cx, cy + 9}}, 3, yellow);
    ellipse(c, cx - 4, cy - 12, 4, 2.5, yellow, {1.2, false, false});
    ellipse(c, cx + 4, cy - 12, 4, 2.5, yellow, {1.2, false, false});
}

void drawHanger(Canvas& c, Box b, Colour colour) {
    double lw = std::max(5.0, b.w * 0.035);
    // Hook from the top-left corner's rail, then a triangle whose bar is near the bottom.
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    // Runs from the left over the top and down past the right side, 234 degrees in all, which
    // leaves the hook open at the lower left.
    cairo_arc(c.cr, b.cx(), b.y + b.h * 0.16, b.h * 0.1, M_PI, 2.3 * M_PI);
    setColour(c.cr, kInk);
    cairo_set_line_width(c.cr, lw + 4);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    // Keeps the path, so the narrower grey stroke follows the same curve and leaves a dark edge of
    // 2 pixels on either side.
    cairo_stroke_preserve(c.cr);
    setColour(c.cr, grey);
    cairo_set_line_width(c.cr, lw);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    // The first point is repeated at the end to close the triangle, since a line through the
    // points would otherwise stop at the lower left corner.
    std::vector<Point> tri = {{b.cx(), b.y + b.h * 0.3},
                              {b.right() - lw, b.bottom() - lw * 1.5},
                              {b.x + lw, b.bottom() - lw * 1.5},
                              {b.cx(), b.y + b.h * 0.3}};
    // Both dark strokes come before both coloured ones; finishing one part at a time would leave a
    // dark line across the joint of neck and triangle.
    strokeLine(c, {{b.cx(), b.y + b.h * 0.24}, {b.cx(), b.y + b.h * 0.32}}, lw + 4, kInk);
    strokeLine(c, tri, lw + 4, kInk);
    strokeLine(c, tri, lw, colour);
    strokeLine(c, {{b.cx(), b.y + b.h * 0.24}, {b.cx(), b.y + b.h * 0.32}}, lw, colour);
}

namespace {

// The first colour given for the picture, or the piece's usual colour when there is none.
Colour c0(Canvas& c, Colour fallback) {
    return c.colour(0, fallback);
}

}  // namespace

// Each entry turns a picture's options into arguments and picks a box inside the canvas. The
// margins matter: outlines, shadows, rims and curtains reach past the boxes given to the drawing
// functions.
void registerFurniturePainters(PainterRegistry& r) {
    r.add("bookcase", [](Canvas& c) {
        // \"empty\" outweighs \"messy\", because the mess consists of the books alone.
        drawBookcase(c, c.full().inset(6), c0(c, wood), c.has("messy"), !c.has("empty"));
    });
    r.add("messy_bookcase", [](Canvas& c) {
        // The living-room bookcase with a fallen pink book at its foot and
        // books lying on top (those two are separate pictures); its top
        // edge is high in the picture so that the books on it touch it.
        drawBookcase(c, c.full().part(0.02, 0.0, 0.96, 0.98), c0(c, wood), true);
    });
    r.add("long_bookcase", [](Canvas& c) {
        drawLongBookcase(c, c.full().part(0.01, 0.08, 0.98, 0.9), c0(c, wood));
    });
    r.add("sofa", [](Canvas& c) { drawSofa(c, c.full().inset(6), c0(c, orange), c.has("cover")); });
    r.add("armchair", [](Canvas& c) { drawArmchair(c, c.full().inset(6), c0(c, teal)); });
    r.add("chair",
          [](Canvas& c) { drawChair(c, c.full().inset(6), c0(c, wood), c.colour(1, red)); });
    r.add("floor_lamp", [](Canvas& c) { drawFloorLamp(c, c.full().inset(6), c0(c, yellow)); });
    r.add("side_table", [](Canvas& c) {
        drawSideTable(c, c.full().inset(6), c0(c, wood), c.option("top", "flower"));
    });
    r.add("window", [](Canvas& c) {
        // The cast drops the fraction, so a dirt value below 1 counts as clean glass and gets the
        // shines.
        drawWindow(c, c.full().inset(8), c0(c, white), static_cast<int>(c.optionNumber("dirt", 0)),
                   c.has("curtains"));
    });
    r.add("tv", [](Canvas& c) { drawTv(c, c.full().inset(6), c.has("on")); });
    r.add("tv_cabinet", [](Canvas& c) {
        // The default \"empty\" is not a name drawTvCabinet looks for; it works because unknown
        // modes leave the rack bare.
        drawTvCabinet(c, c.full().inset(6), c0(c, wood), c.option("mode", "empty"));
    });
    r.add("chandelier", [](Canvas& c) {
        drawChandelier(c, c.full().inset(6), c0(c, pink), c.has("butterflies"),
                       c.optionNumber("hook", 0));
    });
    r.add("rug", [](Canvas& c) { drawRug(c, c.full(), c0(c, pink)); });
    r.add("wall_picture", [](Canvas& c) {
        drawWallPicture(c, c.full().inset(6), c0(c, orange), c.option("subject", "house"));
    });
    r.add("wall_pictures", [](Canvas& c) {
        // A group of frames; "crooked" tilts them as if they had slipped.
        bool crooked = c.has("crooked");
        const char* subjects[] = {"flower", "sun", "balloon"};
        const Colour frames[] = {pink, yellow, teal};
        int n = static_cast<int>(c.optionNumber("count", 3));
        // A count of zero or less draws nothing, and the division by n inside the loop is then
        // never reached. With three frames on a canvas 300 wide, each has a column of 100 and a
        // box of 88.
        for (int i = 0; i < n; ++i) {
            double fw = c.w / n;
            Box b{i * fw + 6, 8 + (i % 2) * c.h * 0.08, fw - 12, c.h * 0.82};
            cairo_save(c.cr);
            cairo_translate(c.cr, b.cx(), b.cy());
            cairo_rotate(c.cr, crooked ? (i % 2 ? 0.35 : -0.3) : 0);
            // A tilted frame needs more room than a straight one, so crooked frames are drawn
            // smaller in the same column.
            double k = crooked ? 0.72 : 0.9;
            // Colours and subjects repeat after three. The count shifts the first colour: three
            // frames start with pink, two start with teal, so groups of different size do not look
            // the same.
            drawWallPicture(c, {-b.w / 2 * k, -b.h / 2 * k, b.w * k, b.h * k}, frames[(i + n) % 3],
                            subjects[i % 3]);
            cairo_restore(c.cr);
        }
    });
    r.add("cupboard", [](Canvas& c) {
        bool open = c.has("open");
        // Open doors add 0.28 of the box's width on both sides. With a box 0.64 wide starting at
        // 0.18 that is 0.179, so the doors end just inside the picture.
        Box b =
            open ? c.full().part(0.18, 0.03, 0.64, 0.95) : c.full().part(0.04, 0.03, 0.92, 0.95);
        drawCupboard(c, b, c0(c, wood), open);
    });
    r.add("bed", [](Canvas& c) { drawBed(c, c.full().inset(6), c0(c, blue), c.has("messy")); });
    r.add("mirror", [](Canvas& c) {
        drawMirror(c, c.full().inset(6), c0(c, pink), static_cast<int>(c.optionNumber("dust", 0)),
                   c.has("shiny"));
    });
    r.add("shoe_rack",
          [](Canvas& c) { drawShoeRack(c, c.full().part(0.02, 0.04, 0.96, 0.95), c0(c, wood)); });
    r.add("long_table", [](Canvas& c) { drawLongTable(c, c.full().inset(4), c0(c, wood)); });
    r.add("dustbin", [](Canvas& c) { drawDustbin(c, c.full().inset(6), c0(c, green)); });
    r.add("toy_box", [](Canvas& c) { drawToyBox(c, c.full().inset(6), c0(c, blue)); });
    r.add("speaker", [](Canvas& c) {
        // A little loudspeaker box that stands on the player: a room thing,
        // nothing like the round sound button.
        Box b = c.full().part(0.14, 0.06, 0.72, 0.9);
        groundShadow(c, b.cx(), b.bottom() - 2, b.w * 0.5, b.h * 0.05);
        roundRect(c, b, b.w * 0.12, c0(c, woodDark));
        circle(c, b.cx(), b.y + b.h * 0.27, b.w * 0.16, hex(0x4a3f55), {-1, false, false});
        circle(c, b.cx(), b.y + b.h * 0.66, b.w * 0.3, hex(0x4a3f55), {-1, false, false});
        circle(c, b.cx(), b.y + b.h * 0.66, b.w * 0.1, grey, {1.5, false, false});
    });
    r.add("potted_plant", [](Canvas& c) {
        // A pot with three leaves: decoration, not something to pick up.
        Box b = c.full().inset(3);
        Colour leaf = c0(c, green);
        // The leaves fan out by half a radian to the left and right, with the upright one lighter
        // and a little higher. The pot is drawn after them and hides their lower ends.
        for (int i = -1; i <= 1; ++i) {
            cairo_save(c.cr);
            cairo_translate(c.cr, b.cx() + i * b.w * 0.2, b.y + b.h * 0.3 + (i ? 3 : -2));
            cairo_rotate(c.cr, i * 0.5);
            ellipse(c, 0, 0, b.w * 0.13, b.h * 0.26, i ? leaf : lighter(leaf, 0.15));
            cairo_restore(c.cr);
        }
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{b.x + b.w * 0.18, b.y + b.h * 0.5},
                                  {b.right() - b.w * 0.18, b.y + b.h * 0.5},
                                  {b.right() - b.w * 0.28, b.bottom()},
                                  {b.x + b.w * 0.28, b.bottom()}},
                                 3);
            },
            orange, b.h);
        roundRect(c, {b.x + b.w * 0.14, b.y + b.h * 0.46, b.w * 0.72, b.h * 0.14}, 3,
                  lighter(orange, 0.2), {-1, false, false});
    });
    r.add("basket", [](Canvas& c) {
        drawBasket(c, c.full().inset(6), c0(c, woodLight), c.has("front"),
                   c.optionNumber("top", 0.3));
    });
    // Takes no box, unlike its neighbours: the place on the canvas follows from the \"at\" option
    // and the canvas size.
    r.add("storage_box", [](Canvas& c) { drawStorageBox(c, c0(c, hex(0xe8a85c)), c.has("open")); });
    r.add("gift_box",
          [](Canvas& c) { drawGiftBox(c, c.full().inset(6), c0(c, purple), c.has("open")); });
    r.add("hanger", [](Canvas& c) { drawHanger(c, c.full().inset(4), c0(c, blue)); });
}

}  // namespace assetgen
