// Buttons, the language pop-up frame, the progress strip, frame and fill,
// highlights and glows, and the invisible probe picture.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

// A round candy button: coloured disc, white ring, dark outline.
void roundButton(Canvas& c, Colour colour) {
    // The margin leaves room for the dark outline inside the picture. It is 5 percent of the width
    // but never under 4 pixels: a 200 pixel button gets r = 100 - 10 = 90, a 64 pixel one gets 32
    // - 4 = 28.
    double r = std::min(c.w, c.h) / 2 - std::max(4.0, c.w * 0.05);
    // The centre sits one pixel above the middle. The "button" painter passes the same c.h / 2 - 1
    // to icon(), so change both together or the icon drifts off the disc.
    double cx = c.w / 2, cy = c.h / 2 - 1;
    circle(c, cx, cy, r, colour);
    paintFlat(
        c, [&] { pathEllipse(c.cr, cx, cy, r * 0.84, r * 0.84); }, hex(0, 0), 0);
    // The pale ring is stroked by hand at 84 percent of the radius: with r = 90 it lies at 75.6
    // and is 5.4 wide. cairo_save does not cover the path, so cairo_new_path is what keeps
    // leftover segments out of the stroke.
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    pathEllipse(c.cr, cx, cy, r * 0.84, r * 0.84);
    setColour(c.cr, hex(0xffffff, 0.5));
    cairo_set_line_width(c.cr, std::max(2.0, r * 0.06));
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
}

// Shared by the music, sound_on and sound_off icons. All measures are fractions of s around (cx,
// cy), but the drawing is not symmetric: the body starts at -0.5s and the outer wave ends near
// +0.6s, which is why callers pass a centre shifted left.
void speaker(Canvas& c, double cx, double cy, double s, bool on) {
    paintShape(c,
               [&] {
                   pathRoundPolygon(c.cr,
                                    {{cx - s * 0.5, cy - s * 0.18},
                                     {cx - s * 0.2, cy - s * 0.18},
                                     {cx + s * 0.12, cy - s * 0.45},
                                     {cx + s * 0.12, cy + s * 0.45},
                                     {cx - s * 0.2, cy + s * 0.18},
                                     {cx - s * 0.5, cy + s * 0.18}},
                                    s * 0.06);
               },
               white, s, {-1, false, false});
    if (on) {
        for (int i = 1; i <= 2; ++i) {
            cairo_save(c.cr);
            cairo_new_path(c.cr);
            // The arcs are centred on the cone's mouth and open 54 degrees above and below the
            // horizontal, with radii 0.2s and 0.4s.
            cairo_arc(c.cr, cx + s * 0.12, cy, s * 0.2 * i, -0.3 * M_PI, 0.3 * M_PI);
            setColour(c.cr, kInk);
            cairo_set_line_width(c.cr, s * 0.16);
            cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
            // The preserved path is stroked again in white at half the width, so an ink rim stays
            // on both sides: for s = 100, 16 of ink under 8 of white leaves 4 each.
            cairo_stroke_preserve(c.cr);
            setColour(c.cr, white);
            cairo_set_line_width(c.cr, s * 0.08);
            cairo_stroke(c.cr);
            cairo_restore(c.cr);
        }
    } else {
        double x = cx + s * 0.38;
        // Both ink bars go down before both red ones. Drawn arm by arm, the second ink bar would
        // cut across the first red one where they meet.
        strokeLine(c, {{x - s * 0.16, cy - s * 0.16}, {x + s * 0.16, cy + s * 0.16}}, s * 0.16,
                   kInk);
        strokeLine(c, {{x - s * 0.16, cy + s * 0.16}, {x + s * 0.16, cy - s * 0.16}}, s * 0.16,
                   kInk);
        strokeLine(c, {{x - s * 0.16, cy - s * 0.16}, {x + s * 0.16, cy + s * 0.16}}, s * 0.08,
                   red);
        strokeLine(c, {{x - s * 0.16, cy + s * 0.16}, {x + s * 0.16, cy - s * 0.16}}, s * 0.08,
                   red);
    }
}

// (x, y) is the centre of the note's head, not of the whole note; the stem rises s above it,
// starting just inside the head's right side, and the flag reaches x + 0.6s.
void note(Canvas& c, double x, double y, double s, Colour colour) {
    ellipse(c, x, y, s * 0.32, s * 0.24, colour, {std::max(1.5, s * 0.08), false, false});
    strokeLine(c, {{x + s * 0.26, y}, {x + s * 0.26, y - s}}, std::max(2.0, s * 0.12), kInk);
    strokeLine(c, {{x + s * 0.26, y - s}, {x + s * 0.6, y - s * 0.75}}, std::max(2.0, s * 0.12),
               kInk);
}

// Draws the picture named by kind, about s wide, around (cx, cy). The name must match exactly: an
// unknown one passes through the whole chain and draws nothing, so a button would show a bare disc
// with no error.
void icon(Canvas& c, const std::string& kind, double cx, double cy, double s) {
    ShapeStyle iconStyle{std::max(2.0, s * 0.07), false, false};
    if (kind == "play") {
        paintShape(
            c,
            [&] {
                // The triangle reaches 0.48s to the right but only 0.3s to the left. Its corners
                // average to -0.04s, so its weight sits nearly in the middle of the disc.
                pathRoundPolygon(c.cr,
                                 {{cx - s * 0.3, cy - s * 0.45},
                                  {cx + s * 0.48, cy},
                                  {cx - s * 0.3, cy + s * 0.45}},
                                 s * 0.1);
            },
            white, s, iconStyle);
    } else if (kind == "home") {
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{cx, cy - s * 0.5},
                                  {cx + s * 0.5, cy - s * 0.02},
                                  {cx + s * 0.34, cy - s * 0.02},
                                  {cx + s * 0.34, cy + s * 0.45},
                                  {cx - s * 0.34, cy + s * 0.45},
                                  {cx - s * 0.34, cy - s * 0.02},
                                  {cx - s * 0.5, cy - s * 0.02}},
                                 s * 0.06);
            },
            white, s, iconStyle);
        // The door ends at 0.12s + 0.33s = 0.45s below the centre, the same line as the foot of
        // the walls.
        roundRect(c, {cx - s * 0.1, cy + s * 0.12, s * 0.2, s * 0.33}, s * 0.05, red, iconStyle);
    } else if (kind == "gear") {
        paintShape(
            c,
            [&] {
                std::vector<Point> pts;
                for (int i = 0; i < 32; ++i) {
                    // Points are 11.25 degrees apart and change radius in pairs: i = 0, 1 lie on
                    // the outer circle, 2, 3 on the inner, 4, 5 on the outer again. Thirty-two
                    // points therefore make eight flat-topped teeth.
                    double a = i * M_PI / 16, r = (i / 2) % 2 ? s * 0.36 : s * 0.5;
                    pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
                }
                pathRoundPolygon(c.cr, pts, s * 0.03);
                // The new sub-path stops cairo from joining the gear's edge to the hole with a
                // line. The arc runs against the direction of the teeth, so under the winding rule
                // the two cancel and the middle stays open.
                cairo_new_sub_path(c.cr);
                cairo_arc_negative(c.cr, cx, cy, s * 0.16, 2 * M_PI, 0);
            },
            white, s, iconStyle);
    } else if (kind == "back") {
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{cx - s * 0.5, cy},
                                  {cx - s * 0.02, cy - s * 0.46},
                                  {cx - s * 0.02, cy - s * 0.2},
                                  {cx + s * 0.48, cy - s * 0.2},
                                  {cx + s * 0.48, cy + s * 0.2},
                                  {cx - s * 0.02, cy + s * 0.2},
                                  {cx - s * 0.02, cy + s * 0.46}},
                                 s * 0.07);
            },
            white, s, iconStyle);
    } else if (kind == "close") {
        for (int k = 0; k < 2; ++k) {
            double d = s * 0.32;
            Point a{cx - d, cy - d}, b{cx + d, cy + d};
            // The second pass swaps to the other diagonal. In each arm, 0.3s of ink under 0.18s of
            // white leaves a rim of 0.06s per side.
            if (k) a = {cx - d, cy + d}, b = {cx + d, cy - d};
            strokeLine(c, {a, b}, s * 0.3, kInk);
            strokeLine(c, {a, b}, s * 0.18, white);
        }
    } else if (kind == "globe") {
        circle(c, cx, cy, s * 0.46, hex(0x8fd3ff), iconStyle);
        // The land is clipped to the disc because the lower right patch reaches about 0.48s from
        // the centre, past the globe's 0.46s. The restore drops the clip before the grid lines are
        // drawn.
        cairo_save(c.cr);
        pathEllipse(c.cr, cx, cy, s * 0.46, s * 0.46);
        cairo_clip(c.cr);
        ellipse(c, cx - s * 0.18, cy - s * 0.1, s * 0.2, s * 0.26, green, {0, false, false});
        ellipse(c, cx + s * 0.25, cy + s * 0.2, s * 0.18, s * 0.14, green, {0, false, false});
        cairo_restore(c.cr);
        // The fill colour has zero alpha, so these two ellipses add only their outlines and the
        // land stays visible beneath.
        paintFlat(
            c, [&] { pathEllipse(c.cr, cx, cy, s * 0.46, s * 0.2); }, hex(0, 0), s * 0.05);
        paintFlat(
            c, [&] { pathEllipse(c.cr, cx, cy, s * 0.2, s * 0.46); }, hex(0, 0), s * 0.05);
        strokeLine(c, {{cx - s * 0.46, cy}, {cx + s * 0.46, cy}}, s * 0.05, kInk);
    } else if (kind == "music") {
        // The speaker is smaller and moved left to make room, yet its outer wave still ends near
        // +0.36s, where the note's head lies. The note is drawn second so that it stays on top.
        speaker(c, cx - s * 0.12, cy, s * 0.8, true);
        note(c, cx + s * 0.32, cy - s * 0.05, s * 0.4, yellow);
    } else if (kind == "sound_on") {
        speaker(c, cx - s * 0.08, cy, s * 0.9, true);
    } else if (kind == "sound_off") {
        speaker(c, cx - s * 0.12, cy, s * 0.9, false);
    }
}

// A corner radius of half the height gives round ends. The frame, its trough and the fill all use
// this shape, so their ends stay parallel at different insets.
void progressShape(Canvas& c, Box b) {
    pathRoundRect(c.cr, b, b.h / 2);
}

}  // namespace

// The lambdas capture nothing: each painter takes its size, colours and options from the Canvas it
// is handed, so registering draws nothing and one painter can serve many pictures.
void registerUiPainters(PainterRegistry& r) {
    r.add("button", [](Canvas& c) {
        roundButton(c, c.colour(0, green));
        // Half the smaller side keeps the icon within the pale ring: on a 200 pixel button the
        // gear reaches 50 from the centre, the ring lies at 75.6.
        icon(c, c.option("icon", "play"), c.w / 2, c.h / 2 - 1, std::min(c.w, c.h) * 0.5);
    });
    r.add("oval_shadow",
          [](Canvas& c) { groundShadow(c, c.w / 2, c.h / 2, c.w / 2, c.h / 2, 0.4); });
    r.add("dim_backdrop", [](Canvas& c) {
        setColour(c.cr, c.colour(0, hex(0x2a1838, 0.55)));
        cairo_paint(c.cr);
    });
    r.add("popup_box", [](Canvas& c) {
        Box b = c.full().inset(10);
        roundRect(c, b, 48, c.colour(0, hex(0xfff4dc)), {7});
        Box in = b.inset(22);
        // The dashed seam lies 10 + 22 = 32 pixels from the picture's edge. Dash and line width
        // belong to cairo's state, so the save and restore keep them from the stars drawn next.
        cairo_save(c.cr);
        setColour(c.cr, withAlpha(c.colour(1, hex(0xffb86b)), 0.9));
        cairo_set_line_width(c.cr, 6);
        double dash[] = {18, 12};
        cairo_set_dash(c.cr, dash, 2, 0);
        pathRoundRect(c.cr, in, 32);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
        for (Point p : {Point{b.x + 30, b.y + 30}, Point{b.right() - 30, b.bottom() - 30},
                        Point{b.x + 30, b.bottom() - 30}})
            star(c, p.x, p.y, 18, yellow);
        // The grid of eleven buttons leaves its last place free: a few faint
        // flat stars, small and without outlines, that no one takes for a
        // twelfth button.
        const Colour faint = withAlpha(c.colour(1, hex(0xffb86b)), 0.55);
        // Positions are fractions of the whole picture, sizes are pixels. On a 1000 by 800 picture
        // the first star sits at (780, 664); a larger picture moves the stars but does not enlarge
        // them.
        const Point stars[] = {{0.78, 0.83}, {0.85, 0.88}, {0.83, 0.8}};
        const double sizes[] = {16, 11, 8};
        for (int i = 0; i < 3; ++i)
            paintFlat(
                c,
                [&] {
                    pathStar(c.cr, c.w * stars[i].x, c.h * stars[i].y, sizes[i], sizes[i] * 0.45,
                             5);
                },
                faint, 0);
    });
    r.add("progress_strip", [](Canvas& c) {
        // A ribbon banner that holds the bar.
        Box b = c.full().inset(4);
        Colour col = c.colour(0, hex(0xff7eb6));
        // The two tails are painted first and the band over them. Each tail is 12 percent of the
        // width and the band starts at 6 percent, so it hides the inner half: at b.w = 500 the
        // left tail spans 0 to 60 and the band begins at 30.
        for (int side : {0, 1}) {
            double x = side ? b.right() - b.w * 0.12 : b.x;
            paintShape(
                c,
                [&] {
                    double x0 = x, x1 = x + b.w * 0.12;
                    // The notch is cut into the outer edge, so each side needs its own point list.
                    // Its tip is at 60 percent of the height, midway between the tail's top at 20
                    // and its foot at 100.
                    if (side)
                        pathRoundPolygon(c.cr,
                                         {{x0, b.y + b.h * 0.2},
                                          {x1, b.y + b.h * 0.2},
                                          {x1 - b.w * 0.04, b.y + b.h * 0.6},
                                          {x1, b.bottom()},
                                          {x0, b.bottom()}},
                                         4);
                    else
                        pathRoundPolygon(c.cr,
                                         {{x0, b.y + b.h * 0.2},
                                          {x1, b.y + b.h * 0.2},
                                          {x1, b.bottom()},
                                          {x0, b.bottom()},
                                          {x0 + b.w * 0.04, b.y + b.h * 0.6}},
                                         4);
                },
                darker(col, 0.15), b.h);
        }
        roundRect(c, b.part(0.06, 0.0, 0.88, 0.85), b.h * 0.35, col);
        for (double fx : {0.1, 0.9})
            star(c, b.x + b.w * fx, b.y + b.h * 0.42, b.h * 0.2, yellow, {2, false, false});
    });
    r.add("progress_frame", [](Canvas& c) {
        // The trough lies 3 + 5 = 8 pixels in, the same inset as progress_fill. With pictures of
        // equal size the fill covers the trough exactly; change these numbers together.
        Box b = c.full().inset(3);
        paintShape(c, [&] { progressShape(c, b); }, hex(0xffffff), b.h, {4, false, false});
        paintFlat(
            c, [&] { progressShape(c, b.inset(5)); }, hex(0xe8dff0), 0);
    });
    r.add("progress_fill", [](Canvas& c) {
        // Candy stripes inside the frame's border; the bar shows its left part.
        Box b = c.full().inset(8);
        // The clip keeps the base colour, stripes and shine inside the round ends, so each can be
        // drawn as a plain oversized shape. It lasts until the restore.
        cairo_save(c.cr);
        progressShape(c, b);
        cairo_clip(c.cr);
        setColour(c.cr, c.colour(0, green));
        cairo_paint(c.cr);
        setColour(c.cr, lighter(c.colour(0, green), 0.35));
        // Each stripe leans right by the full height, so the loop starts at -c.h to cover the top
        // left corner. With c.h = 40 the first one runs from -40..-29 at the bottom to 0..11 at
        // the top. The step of 22 leaves gaps as wide as the stripes.
        for (double x = -c.h; x < c.w + c.h; x += 22) {
            cairo_move_to(c.cr, x, c.h);
            cairo_line_to(c.cr, x + 11, c.h);
            cairo_line_to(c.cr, x + 11 + c.h, 0);
            cairo_line_to(c.cr, x + c.h, 0);
            cairo_close_path(c.cr);
        }
        cairo_fill(c.cr);
        setColour(c.cr, hex(0xffffff, 0.45));
        cairo_rectangle(c.cr, b.x, b.y + 2, b.w, b.h * 0.25);
        cairo_fill(c.cr);
        cairo_restore(c.cr);
    });
    r.add("row_highlight", [](Canvas& c) {
        Colour col = c.colour(0, yellow);
        Box b = c.full().inset(10);
        cairo_save(c.cr);
        // The soft edge is built from faint strokes that move inward by 3 and get thinner by 2. At
        // the box's own edge four of them overlap, which gives about 40 percent cover (1 -
        // 0.88^4), fading to both sides.
        for (int i = 0; i < 6; ++i) {
            pathRoundRect(c.cr, b.inset(-6 + i * 3), 26);
            setColour(c.cr, withAlpha(lighter(col, 0.3), 0.12));
            cairo_set_line_width(c.cr, 14 - i * 2);
            cairo_stroke(c.cr);
        }
        pathRoundRect(c.cr, b, 24);
        setColour(c.cr, withAlpha(col, 0.18));
        // The path is kept for the dashed border. The dash is set only now, after the glow
        // strokes, which have to be solid.
        cairo_fill_preserve(c.cr);
        setColour(c.cr, white);
        cairo_set_line_width(c.cr, 5);
        double dash[] = {14, 9};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
        // An arrow pointing down into the row.
        double ax = c.w / 2;
        // Drawn after the restore, so the arrow's outline is not dashed, and after the border,
        // which it covers at the top. Its size is in fixed pixels and does not follow the picture.
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{ax - 22, 4},
                                  {ax + 22, 4},
                                  {ax + 22, 22},
                                  {ax + 36, 22},
                                  {ax, 50},
                                  {ax - 36, 22},
                                  {ax - 22, 22}},
                                 5);
            },
            col, 40);
        // The row's mark, the same as on its books.
        if (std::string mark = c.option("symbol"); !mark.empty()) drawSortMark(c, mark, ax, 22, 28);
    });
    r.add("soft_glow", [](Canvas& c) {
        Colour col = c.colour(0, hex(0xfff39a, 0.9));
        cairo_save(c.cr);
        // Moving and scaling first turns the picture into a unit circle, so a round gradient comes
        // out as an ellipse: at 300 by 200, radius 1 becomes 150 across and 100 down. The source
        // must be set after the scaling, as cairo fixes a pattern to the coordinates in force at
        // that moment.
        cairo_translate(c.cr, c.w / 2, c.h / 2);
        cairo_scale(c.cr, c.w / 2, c.h / 2);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, col.a);
        cairo_pattern_add_color_stop_rgba(p, 0.6, col.r, col.g, col.b, col.a * 0.55);
        // The last stop keeps the colour and drops only the alpha, so the rim fades out without a
        // change of tint.
        cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 0);
        cairo_set_source(c.cr, p);
        cairo_arc(c.cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(c.cr);
        cairo_pattern_destroy(p);
        cairo_restore(c.cr);
    });
    r.add("target_hint", [](Canvas& c) {
        Colour col = c.colour(0, yellow);
        double r0 = std::min(c.w, c.h) / 2;
        glow(c, c.w / 2, c.h / 2, r0, withAlpha(lighter(col, 0.3), 0.7));
        cairo_save(c.cr);
        pathEllipse(c.cr, c.w / 2, c.h / 2, r0 * 0.7, r0 * 0.7);
        setColour(c.cr, kInk);
        cairo_set_line_width(c.cr, 12);
        // The solid ink ring stays under the dashed white one and shows through its gaps, with 3
        // pixels on either side. Setting the dash before this stroke would break up the ink too.
        cairo_stroke_preserve(c.cr);
        setColour(c.cr, white);
        cairo_set_line_width(c.cr, 6);
        double dash[] = {16, 10};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
        star(c, c.w / 2, c.h / 2, r0 * 0.25, col);
    });
    r.add("probe", [](Canvas& c) {
        // Never shown: screens use its box to test where a tool is.
        circle(c, c.w / 2, c.h / 2, std::min(c.w, c.h) / 2 - 3, hex(0xff4f8b, 0.35),
               {3, false, false});
    });
    r.add("app_icon", [](Canvas& c) {
        roundRect(c, c.full().inset(3), c.w * 0.22, hex(0x8fd3ff), {2.5});
        // Sizes come from the width alone, so this expects a square picture. The house reaches
        // 0.5s up but 0.45s down; the 2 pixel shift makes up for that at around 100 pixels.
        icon(c, "home", c.w / 2, c.h / 2 + 2, c.w * 0.62);
        star(c, c.w * 0.76, c.h * 0.24, c.w * 0.12, yellow, {1.5, false, false});
    });
    r.add("light_rays", [](Canvas& c) {
        // Soft rays fanning up from behind the title's house; mostly
        // transparent. The picture stands with its bottom centre at (335, 358)
        // over the logo at (323, 438), so the rays and glints keep out of the
        // roof, chimney and sign (with room for the logo's wave) and only
        // light the sky above it.
        Colour col = c.colour(0, hex(0xfff6c2, 0.35));
        double ox = c.w / 2, oy = c.h;
        // Adds the silhouette to the current path without clearing it, so it can be combined with
        // the rectangle below or stand alone for the glint test. The inner points are absolute
        // pixels: if the picture's size or place over the logo changes, they must be worked out
        // again.
        auto keepOut = [&] {
            cairo_move_to(c.cr, 0, c.h);
            for (Point p : {Point{0, 325}, Point{288, 199}, Point{388, 243}, Point{388, 194},
                            Point{466, 194}, Point{466, 277}, Point{c.w, 336}, Point{c.w, c.h}})
                cairo_line_to(c.cr, p.x, p.y);
            cairo_close_path(c.cr);
        };
        cairo_save(c.cr);
        cairo_rectangle(c.cr, 0, 0, c.w, c.h);
        keepOut();
        // Under the even-odd rule a point inside both the rectangle and the silhouette counts
        // twice and is left out. The clip is thus everything but the silhouette.
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(c.cr);
        for (int i = 0; i < 9; ++i) {
            // Angle -pi/2 points up, as y grows downward. Nine rays spread 0.68 radians, about 39
            // degrees, to either side of i = 4; each is 0.1 wide with gaps of 0.07.
            double a = -M_PI / 2 + (i - 4) * 0.17;
            cairo_pattern_t* p =
                cairo_pattern_create_linear(ox, oy, ox + std::cos(a) * c.h, oy + std::sin(a) * c.h);
            // Before the first stop the colour holds at full strength, then it fades to nothing at
            // a distance of c.h. The wedges run on to 1.2 times that, where the gradient is
            // already clear, so their straight ends do not show.
            cairo_pattern_add_color_stop_rgba(p, 0.45, col.r, col.g, col.b, col.a);
            cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 0);
            cairo_set_source(c.cr, p);
            cairo_move_to(c.cr, ox, oy);
            cairo_line_to(c.cr, ox + std::cos(a - 0.05) * c.h * 1.2,
                          oy + std::sin(a - 0.05) * c.h * 1.2);
            cairo_line_to(c.cr, ox + std::cos(a + 0.05) * c.h * 1.2,
                          oy + std::sin(a + 0.05) * c.h * 1.2);
            cairo_close_path(c.cr);
            cairo_fill(c.cr);
            cairo_pattern_destroy(p);
        }
        // The restore lifts the clip and the fill rule, but not the path. The silhouette is laid
        // down again, alone, because cairo_in_fill tests the current path.
        cairo_restore(c.cr);
        cairo_new_path(c.cr);
        keepOut();
        // Places are drawn at random and thrown away if they touch the silhouette. The limit of
        // 200 tries ensures the loop ends, so fewer than seven glints are possible. A rejected try
        // still uses three random numbers, so changing the silhouette also shifts the later
        // glints.
        for (int placed = 0, tries = 0; placed < 7 && tries < 200; ++tries) {
            const double x = c.uniform(c.w * 0.1, c.w * 0.9), y = c.uniform(c.h * 0.05, c.h * 0.7);
            const double r = c.uniform(8, 16);
            bool clear = true;
            // Tests the centre and the four tips. At (300, 190) the roof line lies near y = 204:
            // with r = 10 the lowest tip is at 200 and passes, with r = 16 it is at 206 and the
            // place is rejected.
            for (Point d : {Point{0, 0}, Point{r, 0}, Point{-r, 0}, Point{0, r}, Point{0, -r}})
                clear = clear && !cairo_in_fill(c.cr, x + d.x, y + d.y);
            if (!clear) continue;
            // The silhouette is cleared so that it cannot mix with the path the glint draws, then
            // rebuilt for the next test.
            cairo_new_path(c.cr);
            sparkleGlint(c, x, y, r, hex(0xffffff, 0.8));
            cairo_new_path(c.cr);
            keepOut();
            ++placed;
        }
        // Leaves no silhouette behind in the context for whatever is drawn next.
        cairo_new_path(c.cr);
    });
}

}  // namespace assetgen
