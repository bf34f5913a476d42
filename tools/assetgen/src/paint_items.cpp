// Things to pick up: books, shoes, clothes, the teddy, toys and rubbish,
// discs and DVD cases, the cleaning tools, bubbles, foam, dirt and dust.
#include <array>
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

// Draws one of three views. A lying book is two covers with pages between them; a standing one
// wider than 40 units shows its front, and a standing one of 40 or less shows its spine. The lying
// view returns before mark is looked at, so a mark has no effect there. In the front view an empty
// mark gives a star, on the spine it gives nothing.
void drawBook(Canvas& c, Box b, Colour colour, bool lying, std::string_view mark) {
    if (lying) {
        // The order makes the layers. The thick lower part starts at 0.25 of the height, the pages
        // cover 0.1 to 0.4, and the top cover, painted last, hides them down to 0.25, so a cream
        // strip from 0.25 to 0.4 stays in view.
        roundRect(c, b.part(0, 0.25, 1, 0.75), b.h * 0.12, colour);
        roundRect(c, b.part(0.05, 0.1, 0.9, 0.3), b.h * 0.08, cream, {-1, false, false});
        roundRect(c, b.part(0, 0.0, 1, 0.25), b.h * 0.1, colour, {-1, false, true});
        return;
    }
    // The limit is in canvas units, not a fraction, so the same book changes its view with the
    // size it is drawn at. A width of exactly 40 still gives the spine.
    if (b.w > 40) {
        // A book seen from the front: the pages' edge on the right, a
        // darker spine on the left, a label on the cover with the mark of
        // its row (a star when it has none).
        double r = std::min(b.w, b.h) * 0.12;
        // The page block reaches the right edge of b while the cover painted over it stops at 0.9
        // of the width. The last tenth stays cream, and the two page lines at 3.5% and 7% from the
        // right both fall inside it.
        roundRect(c, {b.x + b.w * 0.1, b.y + b.h * 0.04, b.w * 0.9, b.h * 0.92}, r, cream);
        for (int i = 1; i <= 2; ++i)
            strokeLine(c,
                       {{b.right() - b.w * 0.035 * i, b.y + b.h * 0.1},
                        {b.right() - b.w * 0.035 * i, b.bottom() - b.h * 0.1}},
                       1.5, hex(0xd9c9a8));
        Box cover{b.x, b.y, b.w * 0.9, b.h};
        roundRect(c, cover, r, colour);
        // The spine strip has the cover's height and corner radius, so its left corners follow the
        // cover's. It takes 0.2 of the cover's width, and the light bands below run from 0.04 to
        // 0.16, which keeps them on it.
        roundRect(c, {cover.x, cover.y, cover.w * 0.2, cover.h}, r, darker(colour, 0.18),
                  {-1, false, false});
        for (double fy : {0.16, 0.84})
            strokeLine(c,
                       {{cover.x + cover.w * 0.04, cover.y + cover.h * fy},
                        {cover.x + cover.w * 0.16, cover.y + cover.h * fy}},
                       std::max(2.0, b.w * 0.05), lighter(colour, 0.55));
        if (mark.empty()) {
            roundRect(c, cover.part(0.3, 0.3, 0.6, 0.32), 6, lighter(colour, 0.7),
                      {-1, false, false});
            star(c, cover.x + cover.w * 0.6, cover.y + cover.h * 0.46, cover.w * 0.17, yellow,
                 {2, false, false});
        } else {
            // The mark fills a larger label, big enough to tell at a glance.
            Box label = cover.part(0.27, 0.24, 0.66, 0.44);
            roundRect(c, label, 8, lighter(colour, 0.55), {-1, false, false});
            // The mark is sized by the label's shorter side so that it fits in both directions.
            // For a book of 100 by 120 the cover is 90 wide, the label 59.4 by 52.8, and the mark
            // gets 52.8 * 0.78, about 41.
            drawSortMark(c, mark, label.cx(), label.cy(), std::min(label.w, label.h) * 0.78);
        }
        return;
    }
    // The narrow view, a spine on a shelf. The two bands lie 0.18 of the height from either end
    // and leave the middle free for the mark, which is sized by the width because that is the
    // short side of an upright spine.
    roundRect(c, b, std::min(b.w, b.h) * 0.18, colour);
    double lw = std::max(2.0, b.w * 0.08);
    strokeLine(c, {{b.x + b.w * 0.2, b.y + b.h * 0.18}, {b.right() - b.w * 0.2, b.y + b.h * 0.18}},
               lw, lighter(colour, 0.6));
    strokeLine(c,
               {{b.x + b.w * 0.2, b.bottom() - b.h * 0.18},
                {b.right() - b.w * 0.2, b.bottom() - b.h * 0.18}},
               lw, lighter(colour, 0.6));
    if (!mark.empty()) drawSortMark(c, mark, b.cx(), b.cy(), b.w * 0.8);
}

// Draws a sneaker with its toe to the right and mirrors the whole drawing for facingLeft, so there
// is one set of coordinates to maintain. Layers go from back to front: shadow, upper, pattern,
// sole, toe cap, laces, badge. An empty pattern leaves the upper plain. The saved cairo state is
// restored at the end, so the mirroring does not reach the caller.
void drawShoe(Canvas& c, Box b, Colour colour, bool facingLeft, Colour accent,
              std::string_view pattern) {
    cairo_save(c.cr);
    if (facingLeft) {
        // Together the two calls map x to 2 * b.x + b.w - x, a mirror about the middle of b. With
        // b.x 4 and b.w 92, x 4 becomes 96 and 50 stays 50. The translation has to come before the
        // scale, since cairo applies the later call to the points first.
        cairo_translate(c.cr, b.x * 2 + b.w, 0);
        cairo_scale(c.cr, -1, 1);
    }
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.45, b.h * 0.08);
    // A friendly sneaker seen from the side, toe to the right.
    auto upper = [&] {
        // A high collar, so the shoe fills its picture's height.
        cairo_move_to(c.cr, b.x + b.w * 0.08, b.y + b.h * 0.06);
        // The path runs clockwise from the back of the collar: along the opening, down over the
        // instep to the toe, back along the bottom at 0.8 of the height and up the heel. It is
        // kept in a lambda because the fill and the pattern both need the same outline.
        cairo_line_to(c.cr, b.x + b.w * 0.4, b.y + b.h * 0.06);
        cairo_curve_to(c.cr, b.x + b.w * 0.48, b.y + b.h * 0.4, b.x + b.w * 0.7, b.y + b.h * 0.3,
                       b.x + b.w * 0.86, b.y + b.h * 0.5);
        cairo_curve_to(c.cr, b.x + b.w * 1.0, b.y + b.h * 0.62, b.x + b.w * 0.98, b.y + b.h * 0.8,
                       b.x + b.w * 0.9, b.y + b.h * 0.8);
        cairo_line_to(c.cr, b.x + b.w * 0.06, b.y + b.h * 0.8);
        cairo_curve_to(c.cr, b.x + b.w * 0.0, b.y + b.h * 0.6, b.x + b.w * 0.02, b.y + b.h * 0.2,
                       b.x + b.w * 0.08, b.y + b.h * 0.06);
        cairo_close_path(c.cr);
    };
    paintShape(c, upper, colour, b.h);
    // The pair's own pattern, so that shoes pair by more than colour.
    if (!pattern.empty()) fillPattern(c, pattern, upper, b, b.h * 0.26, patternInk(colour));
    // Painted after the upper and its pattern, so it covers their lower edge: the sole starts at
    // 0.74 of the height and the upper ends at 0.8. Moving it earlier would let the pattern run
    // over the sole.
    roundRect(c, b.part(0.02, 0.74, 0.98, 0.18), b.h * 0.08, white);
    // A toe cap, laces and the ankle badge.
    paintFlat(
        c,
        [&] {
            // The cap follows the toe a little inside the upper's outline and ends at 0.76, just
            // over the top of the sole. Its white is only 0.55 opaque, so the shoe's colour and
            // pattern still show through.
            cairo_move_to(c.cr, b.x + b.w * 0.8, b.y + b.h * 0.47);
            cairo_curve_to(c.cr, b.x + b.w * 0.97, b.y + b.h * 0.58, b.x + b.w * 0.97,
                           b.y + b.h * 0.76, b.x + b.w * 0.9, b.y + b.h * 0.76);
            cairo_line_to(c.cr, b.x + b.w * 0.74, b.y + b.h * 0.76);
            cairo_curve_to(c.cr, b.x + b.w * 0.72, b.y + b.h * 0.62, b.x + b.w * 0.74,
                           b.y + b.h * 0.5, b.x + b.w * 0.8, b.y + b.h * 0.47);
            cairo_close_path(c.cr);
        },
        withAlpha(white, 0.55), 0);
    // Each lace is shifted by 0.08 of the width and 0.08 of the height from the one before,
    // following the slope of the instep. The first starts at (0.34, 0.2) and the last at (0.58,
    // 0.44).
    for (int i = 0; i < 4; ++i)
        strokeLine(c,
                   {{b.x + b.w * (0.34 + i * 0.08), b.y + b.h * (0.2 + i * 0.08)},
                    {b.x + b.w * (0.45 + i * 0.08), b.y + b.h * (0.14 + i * 0.08)}},
                   std::max(2.0, b.h * 0.06), accent);
    circle(c, b.x + b.w * 0.2, b.y + b.h * 0.42, b.h * 0.1, accent, {1.5, false, false});
    cairo_restore(c.cr);
}

// Gives each shoe 0.47 of the width, from 0.02 to 0.49 and from 0.51 to 0.98, which leaves a gap
// of 0.02. Both toes point right, and both shoes get the same colours and pattern, so they read as
// one pair.
void drawShoePair(Canvas& c, Box b, Colour colour, Colour accent, std::string_view pattern) {
    // Side by side with a little room between them, not overlapping.
    drawShoe(c, b.part(0.02, 0.0, 0.47, 1.0), colour, false, accent, pattern);
    drawShoe(c, b.part(0.51, 0.0, 0.47, 1.0), colour, false, accent, pattern);
}

// Picks the garment by comparing kind with fixed names. Outlines are given as fractions of b, so a
// garment stretches with its box, while corner radii and small details mostly follow s, the
// shorter side. A kind that matches no name falls through to the last branch and is drawn as a
// towel, so a misspelt name shows up as a towel, not as an error.
void drawClothing(Canvas& c, Box b, const std::string& kind, Colour colour, Colour accent) {
    cairo_t* cr = c.cr;
    // Turns fractions of b into canvas points and paints them as one closed, rounded shape. The
    // radius is not scaled here: callers pass it in canvas units, as a share of s. With b at (10,
    // 20) and 100 by 200 in size, the fraction (0.5, 0.25) becomes (60, 70).
    auto shape = [&](const std::vector<Point>& fractions, double radius) {
        std::vector<Point> pts;
        for (Point p : fractions)
            pts.push_back({b.x + p.x * b.w, b.y + p.y * b.h});
        paintShape(
            c, [&] { pathRoundPolygon(cr, pts, radius); }, colour, std::min(b.w, b.h));
    };
    double s = std::min(b.w, b.h);
    if (kind == "dress") {
        // Puffed sleeves, a fitted top, a bow at the waist and a wide skirt
        // with a scalloped hem.
        auto P = [&](double fx, double fy) { return Point{b.x + fx * b.w, b.y + fy * b.h}; };
        paintShape(
            c,
            [&] {
                // The dress is one path: the dip of the neckline from left to right, the right
                // side down through pts, the hem from right to left, then the left side up through
                // back. The sides mirror each other, so a change in pts needs its counterpart in
                // back.
                Point pts[] = {P(0.62, 0.05), P(0.8, 0.1),   P(0.86, 0.24),
                               P(0.7, 0.3),   P(0.66, 0.44), P(0.97, 0.88)};
                cairo_move_to(cr, P(0.38, 0.05).x, P(0.38, 0.05).y);
                cairo_curve_to(cr, P(0.44, 0.16).x, P(0.44, 0.16).y, P(0.56, 0.16).x,
                               P(0.56, 0.16).y, pts[0].x, pts[0].y);
                for (int i = 1; i < 6; ++i)
                    cairo_line_to(cr, pts[i].x, pts[i].y);
                const int scallops = 5;
                double r = 0.95 * b.w / scallops / 2;
                // Each arc runs from angle 0 to pi, which with y growing downwards is a half
                // circle hanging below the hem, drawn from right to left. Each radius is 0.095 of
                // the width and the centres go from 0.88 to 0.12 in steps of 0.19, so the arcs
                // meet end to end between 0.975 and 0.025.
                for (int i = 0; i < scallops; ++i) {
                    double cx = b.x + b.w * (0.975 - 0.95 * (i + 0.5) / scallops);
                    cairo_arc(cr, cx, b.y + b.h * 0.89, r, 0, M_PI);
                }
                Point back[] = {P(0.34, 0.44), P(0.3, 0.3), P(0.14, 0.24), P(0.2, 0.1)};
                for (Point q : back)
                    cairo_line_to(cr, q.x, q.y);
                cairo_close_path(cr);
            },
            colour, s);
        // The bow.
        for (int side : {-1, 1})
            paintShape(c,
                       [&] {
                           // One loop of the bow, a triangle with its tip at the middle of the
                           // waist. The value of side flips it, -1 for the left loop and 1 for the
                           // right.
                           pathRoundPolygon(cr,
                                            {{b.cx(), b.y + b.h * 0.43},
                                             {b.cx() + side * b.w * 0.14, b.y + b.h * 0.36},
                                             {b.cx() + side * b.w * 0.14, b.y + b.h * 0.5}},
                                            s * 0.03);
                       },
                       accent, s * 0.4, {-1, false, false});
        // The knot comes after the loops so that it hides the point where their tips meet.
        circle(c, b.cx(), b.y + b.h * 0.43, s * 0.05, accent, {-1, false, false});
        for (int i = 0; i < 3; ++i)
            circle(c, b.x + b.w * (0.32 + i * 0.18), b.y + b.h * (0.72 - (i % 2) * 0.08), s * 0.055,
                   lighter(colour, 0.6), {-1, false, false});
    } else if (kind == "shorts") {
        // The notch at (0.5, 0.45) splits the outline into two legs. The pants further down do the
        // same with a notch at 0.3, which gives longer legs.
        shape({{0.08, 0.05},
               {0.92, 0.05},
               {0.98, 0.92},
               {0.58, 0.92},
               {0.5, 0.45},
               {0.42, 0.92},
               {0.02, 0.92}},
              s * 0.08);
        roundRect(c, b.part(0.08, 0.05, 0.84, 0.14), 4, accent, {-1, false, false});
    } else if (kind == "shirt" || kind == "tshirt") {
        // Shirt and T-shirt share this outline: shoulders, a sleeve on each side, and a straight
        // body from 0.24 to 0.76 of the width. They differ in the front, a star for the T-shirt
        // and three buttons for the shirt.
        shape({{0.3, 0.05},
               {0.7, 0.05},
               {1.0, 0.28},
               {0.86, 0.45},
               {0.76, 0.38},
               {0.76, 0.96},
               {0.24, 0.96},
               {0.24, 0.38},
               {0.14, 0.45},
               {0.0, 0.28}},
              s * 0.07);
        // The neckline is the lower half of a circle centred on the top edge, since an arc from 0
        // to pi bulges downwards here. Painted after the shirt, it looks like an opening in the
        // accent colour.
        paintShape(c, [&] { cairo_arc(cr, b.cx(), b.y + b.h * 0.05, b.w * 0.12, 0, M_PI); }, accent,
                   s, {-1, false, false});
        if (kind == "tshirt")
            star(c, b.cx(), b.y + b.h * 0.55, s * 0.16, accent, {2, false, false});
        else
            for (int i = 0; i < 3; ++i)
                circle(c, b.cx(), b.y + b.h * (0.35 + i * 0.18), s * 0.04, accent,
                       {1, false, false});
    } else if (kind == "socks") {
        // The same sock twice, the second moved right by 0.42 of the width. The toe of the first
        // reaches 0.5, exactly where the back of the second starts (0.08 + 0.42), so a larger foot
        // or a smaller step would make them overlap.
        for (int k = 0; k < 2; ++k) {
            double ox = k * 0.42;
            shape({{0.08 + ox, 0.0},
                   {0.34 + ox, 0.0},
                   {0.34 + ox, 0.62},
                   {0.5 + ox, 0.78},
                   {0.46 + ox, 1.0},
                   {0.1 + ox, 1.0},
                   {0.08 + ox, 0.8}},
                  s * 0.07);
            roundRect(c, b.part(0.08 + ox, 0.0, 0.26, 0.16), 3, accent, {-1, false, false});
        }
    } else if (kind == "diaper") {
        paintShape(
            c,
            [&] {
                // A straight waist at 0.1 of the height, closed by two mirrored curves that meet
                // at the bottom middle. The fixed 2 units keep the lowest point off the edge of b.
                cairo_move_to(cr, b.x + b.w * 0.04, b.y + b.h * 0.1);
                cairo_line_to(cr, b.right() - b.w * 0.04, b.y + b.h * 0.1);
                cairo_curve_to(cr, b.right() - b.w * 0.04, b.y + b.h * 0.7, b.x + b.w * 0.72,
                               b.bottom() - 2, b.cx(), b.bottom() - 2);
                cairo_curve_to(cr, b.x + b.w * 0.28, b.bottom() - 2, b.x + b.w * 0.04,
                               b.y + b.h * 0.7, b.x + b.w * 0.04, b.y + b.h * 0.1);
                cairo_close_path(cr);
            },
            colour, s);
        // The side tabs are painted over the upper corners of the diaper, flush with the left and
        // right edges of b, so that they appear to wrap around from behind.
        roundRect(c, b.part(0.0, 0.06, 0.2, 0.2), 4, accent);
        roundRect(c, b.part(0.8, 0.06, 0.2, 0.2), 4, accent);
        for (int i = 0; i < 3; ++i)
            paintShape(
                c, [&] { pathHeart(cr, b.x + b.w * (0.3 + i * 0.2), b.y + b.h * 0.45, s * 0.14); },
                lighter(colour, 0.55), s, {-1, false, false});
    } else if (kind == "pants") {
        shape({{0.15, 0.02},
               {0.85, 0.02},
               {0.95, 0.98},
               {0.6, 0.98},
               {0.5, 0.3},
               {0.4, 0.98},
               {0.05, 0.98}},
              s * 0.07);
        roundRect(c, b.part(0.15, 0.02, 0.7, 0.1), 3, accent, {-1, false, false});
    } else if (kind == "skirt") {
        shape({{0.25, 0.1}, {0.75, 0.1}, {0.98, 0.9}, {0.02, 0.9}}, s * 0.1);
        // The waistband runs from 0.22 to 0.78 of the width, a little past the skirt's top edge at
        // 0.25 to 0.75, and so covers its upper corners.
        roundRect(c, b.part(0.22, 0.06, 0.56, 0.14), 4, accent);
    } else if (kind == "hat") {
        // A sun hat: a wide brim, a round crown with a ribbon and a bow.
        ellipse(c, b.cx(), b.y + b.h * 0.74, b.w * 0.48, b.h * 0.18, lighter(colour, 0.15));
        paintShape(
            c,
            [&] {
                // The arc from pi to 2 pi is the upper half of the circle, and closing the path
                // gives the crown a flat base. That base lies at 0.72 of the height, over the brim
                // centred at 0.74, so the crown has to be painted after the brim.
                cairo_arc(cr, b.cx(), b.y + b.h * 0.72, b.w * 0.28, M_PI, 2 * M_PI);
                cairo_close_path(cr);
            },
            colour, s);
        // The ribbon is a plain bar across the full width of b, and the clip to the crown's
        // outline gives it its curved ends. The new path drops any points left over, which would
        // otherwise become part of the clip. The restore ends the clip before the outline and the
        // bow, which reach past the crown.
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, b.cx(), b.y + b.h * 0.72, b.w * 0.28, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        cairo_clip(cr);
        roundRect(c, {b.x, b.y + b.h * 0.56, b.w, b.h * 0.14}, 2, accent, {0, false, false});
        cairo_restore(cr);
        // The ribbon has covered the inner half of the crown's line, so the same outline is
        // stroked again with a fully transparent fill.
        paintFlat(
            c,
            [&] {
                cairo_arc(cr, b.cx(), b.y + b.h * 0.72, b.w * 0.28, M_PI, 2 * M_PI);
                cairo_close_path(cr);
            },
            hex(0, 0), c.line(s));
        for (int side : {-1, 1})
            paintShape(c,
                       [&] {
                           // The bow sits right of the middle, at 0.7 of the width and halfway
                           // down the ribbon's bar: 0.56 plus half of 0.14 is 0.63.
                           double x = b.cx() + b.w * 0.2;
                           pathRoundPolygon(cr,
                                            {{x, b.y + b.h * 0.63},
                                             {x + side * b.w * 0.1, b.y + b.h * 0.55},
                                             {x + side * b.w * 0.1, b.y + b.h * 0.71}},
                                            2);
                       },
                       accent, s * 0.3, {-1, false, false});
    } else {  // towel
        // The towel is also what an unknown kind gets. Its three stripes lie at 0.3, 0.48 and 0.66
        // of the height, inside the cloth that spans 0.15 to 0.85.
        roundRect(c, b.part(0.05, 0.15, 0.9, 0.7), s * 0.12, colour);
        for (int i = 0; i < 3; ++i)
            strokeLine(c,
                       {{b.x + b.w * 0.1, b.y + b.h * (0.3 + i * 0.18)},
                        {b.right() - b.w * 0.1, b.y + b.h * (0.3 + i * 0.18)}},
                       std::max(2.0, s * 0.05), accent);
    }
}

// Draws either the teddy or, with outlineOnly, a dashed silhouette of its body, head and ears. The
// silhouette repeats the centres and radii used for those parts in the full drawing, so the two
// line up in the same box. Change one and the other has to follow. In the outline mode fur is not
// used.
void drawTeddy(Canvas& c, Box b, Colour fur, bool outlineOnly) {
    double s = std::min(b.w, b.h);
    if (outlineOnly) {
        // A dashed silhouette, where the teddy belongs.
        auto sil = [&] {
            pathEllipse(c.cr, b.cx(), b.y + b.h * 0.68, b.w * 0.34, b.h * 0.3);
            pathEllipse(c.cr, b.cx(), b.y + b.h * 0.3, b.w * 0.3, b.h * 0.25);
            pathEllipse(c.cr, b.cx() - b.w * 0.27, b.y + b.h * 0.1, b.w * 0.12, b.w * 0.12);
            pathEllipse(c.cr, b.cx() + b.w * 0.27, b.y + b.h * 0.1, b.w * 0.12, b.w * 0.12);
        };
        // The fill rule, line width and dash set below belong to the cairo state. Saving it here
        // keeps the dashes from showing up in whatever is drawn next.
        cairo_save(c.cr);
        cairo_new_path(c.cr);
        sil();
        // All four ellipses are in one path and are filled in a single step. With the winding rule
        // their overlaps count as inside, and the half transparent fill does not get darker where
        // head and body meet. An even-odd rule would leave holes there.
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_WINDING);
        setColour(c.cr, hex(0x3b2a45, 0.45));
        // The preserving fill keeps the path, because the dashed stroke below uses it again.
        cairo_fill_preserve(c.cr);
        setColour(c.cr, hex(0xffffff, 0.95));
        cairo_set_line_width(c.cr, std::max(3.0, s * 0.05));
        // The first number is the length of a dash, the second the gap. For s = 100 that is 8
        // units on and 5 off.
        double dash[] = {s * 0.08, s * 0.05};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
        return;
    }
    groundShadow(c, b.cx(), b.bottom() - 3, b.w * 0.4, b.h * 0.05);
    // The teddy is built from back to front. The ears come before the head, which then hides their
    // lower inner parts, and the head comes after the body so that it overlaps the chest. Muzzle,
    // face and bow have to follow the head to stay visible.
    circle(c, b.cx() - b.w * 0.27, b.y + b.h * 0.1, b.w * 0.12, fur);
    circle(c, b.cx() + b.w * 0.27, b.y + b.h * 0.1, b.w * 0.12, fur);
    ellipse(c, b.cx(), b.y + b.h * 0.68, b.w * 0.34, b.h * 0.3, fur);
    ellipse(c, b.cx(), b.y + b.h * 0.72, b.w * 0.2, b.h * 0.18, lighter(fur, 0.4),
            {-1, false, false});
    circle(c, b.cx() - b.w * 0.3, b.y + b.h * 0.88, b.w * 0.12, fur);
    circle(c, b.cx() + b.w * 0.3, b.y + b.h * 0.88, b.w * 0.12, fur);
    ellipse(c, b.cx(), b.y + b.h * 0.3, b.w * 0.3, b.h * 0.25, fur);
    ellipse(c, b.cx(), b.y + b.h * 0.38, b.w * 0.12, b.h * 0.08, lighter(fur, 0.45),
            {1.5, false, false});
    cuteFace(c, b.cx(), b.y + b.h * 0.3, s * 0.34);
    paintShape(c,
               [&] {
                   // Both loops of the bow are in one path. They are mirrored triangles whose tips
                   // meet at the middle of b, at 0.54 of the height, where the head ends and the
                   // chest begins.
                   pathRoundPolygon(c.cr,
                                    {{b.cx() - b.w * 0.14, b.y + b.h * 0.48},
                                     {b.cx(), b.y + b.h * 0.54},
                                     {b.cx() - b.w * 0.14, b.y + b.h * 0.6}},
                                    2);
                   pathRoundPolygon(c.cr,
                                    {{b.cx() + b.w * 0.14, b.y + b.h * 0.48},
                                     {b.cx(), b.y + b.h * 0.54},
                                     {b.cx() + b.w * 0.14, b.y + b.h * 0.6}},
                                    2);
               },
               red, s * 0.5, {-1, false, false});
}

// Draws the toy or piece of rubbish named by kind inside b. The colour is the main colour for some
// kinds only: blocks, xylophone, banana, paper and apple_core have fixed colours and ignore it. A
// kind that matches no name becomes a star with a face.
void drawToy(Canvas& c, Box b, const std::string& kind, Colour colour) {
    cairo_t* cr = c.cr;
    double s = std::min(b.w, b.h);
    if (kind == "ball") {
        // A beach ball: coloured segments meeting at a white cap.
        double r = s * 0.45;
        circle(c, b.cx(), b.cy(), r, white);
        const Colour segments[] = {colour, yellow, blue};
        // The wedges are drawn with straight sides and far too long, and the clip to the ball
        // gives them their round edge. Their outer corners lie 2 r from the centre, and the chord
        // between two of them still passes at about 1.73 r, so no gap shows at the rim.
        cairo_save(cr);
        pathEllipse(cr, b.cx(), b.cy(), r, r);
        cairo_clip(cr);
        for (int i = 0; i < 3; ++i) {
            // Each wedge is 60 degrees wide and the next starts 120 degrees on, so white stripes
            // as wide as the coloured ones stay between them. The 0.3 radians turn the whole
            // pattern a little.
            double a0 = i * 2 * M_PI / 3 + 0.3, a1 = a0 + M_PI / 3;
            cairo_new_path(cr);
            // The wedges meet off the centre, up and to the left, which makes the ball look turned
            // towards the viewer. The white cap below is placed at the same point and hides the
            // join.
            cairo_move_to(cr, b.cx() - r * 0.25, b.cy() - r * 0.3);
            cairo_line_to(cr, b.cx() + std::cos(a0) * r * 2, b.cy() + std::sin(a0) * r * 2);
            cairo_line_to(cr, b.cx() + std::cos(a1) * r * 2, b.cy() + std::sin(a1) * r * 2);
            cairo_close_path(cr);
            setColour(cr, segments[i]);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        circle(c, b.cx() - r * 0.25, b.cy() - r * 0.3, r * 0.16, white, {1.5, false, false});
        ellipse(c, b.cx() + r * 0.35, b.cy() - r * 0.45, r * 0.16, r * 0.1, hex(0xffffff, 0.8),
                {0, false, false});
        // The coloured wedges have covered the inner half of the ball's line, so the outline is
        // drawn once more without a fill.
        paintFlat(
            c, [&] { pathEllipse(cr, b.cx(), b.cy(), r, r); }, hex(0, 0), c.line(s));
    } else if (kind == "duck") {
        ellipse(c, b.cx(), b.y + b.h * 0.68, b.w * 0.42, b.h * 0.26, colour);
        circle(c, b.cx() + b.w * 0.18, b.y + b.h * 0.32, s * 0.24, colour);
        paintShape(
            c,
            [&] {
                // The beak starts inside the head and runs out to the right edge of b. It is
                // painted after the head, so its base lies on top of it.
                pathRoundPolygon(cr,
                                 {{b.cx() + b.w * 0.36, b.y + b.h * 0.3},
                                  {b.right(), b.y + b.h * 0.38},
                                  {b.cx() + b.w * 0.36, b.y + b.h * 0.44}},
                                 3);
            },
            orange, s * 0.4);
        circle(c, b.cx() + b.w * 0.22, b.y + b.h * 0.27, s * 0.05, kInk, {0, false, false});
        ellipse(c, b.cx() - b.w * 0.05, b.y + b.h * 0.62, b.w * 0.18, b.h * 0.1,
                lighter(colour, 0.4), {1.5, false, false});
    } else if (kind == "car") {
        roundRect(c, b.part(0.05, 0.38, 0.9, 0.36), s * 0.12, colour);
        roundRect(c, b.part(0.25, 0.12, 0.5, 0.34), s * 0.12, colour);
        roundRect(c, b.part(0.32, 0.18, 0.16, 0.2), 4, glass, {-1, false, false});
        roundRect(c, b.part(0.52, 0.18, 0.16, 0.2), 4, glass, {-1, false, false});
        for (double fx : {0.27, 0.73}) {
            // Each wheel is a dark disc with a grey hub, centred at 0.76 of the height. The car's
            // body ends at 0.74, so a little more than half of the wheel stands out below it.
            circle(c, b.x + b.w * fx, b.y + b.h * 0.76, s * 0.16, kInk);
            circle(c, b.x + b.w * fx, b.y + b.h * 0.76, s * 0.07, grey, {-1, false, false});
        }
    } else if (kind == "blocks") {
        // Three squares of 0.46, two below and one resting on them with its lower edge at 0.5. The
        // letters go to the middles of the squares: 0.02 + 0.23 gives x 0.25 for the A, and 0.5 +
        // 0.23 gives y 0.73.
        roundRect(c, b.part(0.02, 0.5, 0.46, 0.46), 6, red);
        roundRect(c, b.part(0.52, 0.5, 0.46, 0.46), 6, blue);
        roundRect(c, b.part(0.27, 0.04, 0.46, 0.46), 6, yellow);
        drawText(c, "A", b.x + b.w * 0.25, b.y + b.h * 0.73, s * 0.34, s, s, {});
        drawText(c, "B", b.x + b.w * 0.75, b.y + b.h * 0.73, s * 0.34, s, s, {});
        drawText(c, "C", b.cx(), b.y + b.h * 0.27, s * 0.34, s, s, {});
    } else if (kind == "rocket") {
        paintShape(
            c,
            [&] {
                // The hull runs from the nose down the right side, across the flat base at 0.78 of
                // the height and up the mirrored left side. The flame's ellipse further down spans
                // 0.78 to 0.98, so it starts just where the base ends.
                cairo_move_to(cr, b.cx(), b.y + 2);
                cairo_curve_to(cr, b.cx() + b.w * 0.3, b.y + b.h * 0.2, b.cx() + b.w * 0.22,
                               b.y + b.h * 0.6, b.cx() + b.w * 0.18, b.y + b.h * 0.78);
                cairo_line_to(cr, b.cx() - b.w * 0.18, b.y + b.h * 0.78);
                cairo_curve_to(cr, b.cx() - b.w * 0.22, b.y + b.h * 0.6, b.cx() - b.w * 0.3,
                               b.y + b.h * 0.2, b.cx(), b.y + 2);
                cairo_close_path(cr);
            },
            colour, s);
        circle(c, b.cx(), b.y + b.h * 0.36, s * 0.1, glass);
        roundRect(c, b.part(0.14, 0.62, 0.16, 0.3), 4, red);
        roundRect(c, b.part(0.7, 0.62, 0.16, 0.3), 4, red);
        ellipse(c, b.cx(), b.y + b.h * 0.88, b.w * 0.1, b.h * 0.1, orange);
    } else if (kind == "train") {
        roundRect(c, b.part(0.05, 0.35, 0.6, 0.4), 6, colour);
        roundRect(c, b.part(0.5, 0.12, 0.4, 0.63), 6, red);
        roundRect(c, b.part(0.58, 0.2, 0.24, 0.2), 4, glass, {-1, false, false});
        roundRect(c, b.part(0.14, 0.15, 0.14, 0.22), 3, kInk);
        for (double fx : {0.2, 0.48, 0.76})
            circle(c, b.x + b.w * fx, b.y + b.h * 0.8, s * 0.13, yellow);
    } else if (kind == "xylophone") {
        const Colour bars[] = {red, orange, yellow, green, blue};
        // Each bar starts 0.06 lower than the one before and is 0.12 shorter, so all of them stay
        // centred on half the height. The first covers 0.12 to 0.88, the last 0.36 to 0.64.
        for (int i = 0; i < 5; ++i)
            roundRect(c,
                      {b.x + b.w * (0.04 + i * 0.19), b.y + b.h * (0.12 + i * 0.06), b.w * 0.16,
                       b.h * (0.76 - i * 0.12)},
                      4, bars[i]);
    } else if (kind == "doll") {
        // The doll wears the dress from drawClothing in the lower part of the box, with the toy's
        // colour as the dress colour. The head comes next and covers the neckline, then the hair,
        // a half disc slightly larger than the head, and the face last so that the hair cannot
        // cover it.
        drawClothing(c, b.part(0.2, 0.42, 0.6, 0.55), "dress", colour, yellow);
        circle(c, b.cx(), b.y + b.h * 0.26, s * 0.22, skin);
        paintShape(
            c, [&] { cairo_arc(cr, b.cx(), b.y + b.h * 0.24, s * 0.24, M_PI, 2 * M_PI); },
            hex(0x8a4b2a), s);
        cuteFace(c, b.cx(), b.y + b.h * 0.28, s * 0.22);
    } else if (kind == "banana") {
        paintShape(
            c,
            [&] {
                // Two curves between the same two tips. The first bulges down to form the outer
                // side, the second comes back with a flatter bulge for the inner side, and the
                // space between them is the banana.
                cairo_move_to(cr, b.x + b.w * 0.08, b.y + b.h * 0.35);
                cairo_curve_to(cr, b.x + b.w * 0.3, b.y + b.h * 0.95, b.x + b.w * 0.75,
                               b.y + b.h * 0.9, b.x + b.w * 0.95, b.y + b.h * 0.25);
                cairo_curve_to(cr, b.x + b.w * 0.7, b.y + b.h * 0.65, b.x + b.w * 0.35,
                               b.y + b.h * 0.65, b.x + b.w * 0.08, b.y + b.h * 0.35);
                cairo_close_path(cr);
            },
            yellow, s);
        // A peel flap and a brown tip: it is rubbish.
        paintShape(
            c,
            [&] {
                pathRoundPolygon(cr,
                                 {{b.x + b.w * 0.5, b.y + b.h * 0.68},
                                  {b.x + b.w * 0.44, b.y + b.h * 0.98},
                                  {b.x + b.w * 0.62, b.y + b.h * 0.7}},
                                 3);
            },
            darker(yellow, 0.1), s * 0.3);
        circle(c, b.x + b.w * 0.95, b.y + b.h * 0.25, s * 0.06, hex(0x6b4226));
        for (int i = 0; i < 3; ++i)
            circle(c, b.x + b.w * (0.35 + i * 0.15), b.y + b.h * 0.7, s * 0.03, hex(0x8b5a2b),
                   {0, false, false});
    } else if (kind == "paper") {
        // A crumpled ball of paper: jagged outline, grey folds, a line of writing.
        std::vector<Point> edge;
        // Fourteen corners take turns between radius 0.46 s and 0.36 s, squeezed to 0.9 in height.
        // The count has to stay even: with an odd one the last corner and the first would both be
        // outer ones and the jagged edge would have a flat spot.
        for (int i = 0; i < 14; ++i) {
            double a = i * 2 * M_PI / 14, r = s * (i % 2 ? 0.36 : 0.46);
            edge.push_back({b.cx() + std::cos(a) * r, b.cy() + std::sin(a) * r * 0.9});
        }
        paintShape(
            c, [&] { pathRoundPolygon(cr, edge, s * 0.04); }, hex(0xf4f1ea), s);
        // Five folds run outwards from near the middle, 1.3 radians apart, which is close to a
        // fifth of a turn. The middle point of each is turned by another 0.5 radians, so every
        // fold has a kink.
        for (int i = 0; i < 5; ++i) {
            double a = i * 1.3 + 0.4;
            strokeLine(
                c,
                {{b.cx() + std::cos(a) * s * 0.08, b.cy() + std::sin(a) * s * 0.08},
                 {b.cx() + std::cos(a + 0.5) * s * 0.24, b.cy() + std::sin(a + 0.5) * s * 0.2},
                 {b.cx() + std::cos(a) * s * 0.38, b.cy() + std::sin(a) * s * 0.34}},
                2, hex(0xa9a3b4));
        }
        strokeLine(c,
                   {{b.cx() - s * 0.2, b.cy() + s * 0.15}, {b.cx() + s * 0.05, b.cy() + s * 0.12}},
                   2, hex(0x7fb3e0));
    } else if (kind == "juice") {
        roundRect(c, b.part(0.22, 0.2, 0.56, 0.76), 6, colour);
        roundRect(c, b.part(0.3, 0.45, 0.4, 0.3), 4, white, {-1, false, false});
        circle(c, b.cx(), b.y + b.h * 0.6, s * 0.1, orange, {1.5, false, false});
        // The straw is drawn twice, ink at width 5 and pink at width 3, which leaves a dark rim of
        // 1 unit on each side. These widths are fixed and do not grow with the box.
        strokeLine(c, {{b.x + b.w * 0.6, b.y + b.h * 0.22}, {b.x + b.w * 0.72, b.y + b.h * 0.02}},
                   5, kInk);
        strokeLine(c, {{b.x + b.w * 0.6, b.y + b.h * 0.22}, {b.x + b.w * 0.72, b.y + b.h * 0.02}},
                   3, pink);
    } else if (kind == "apple_core") {
        paintShape(
            c,
            [&] {
                // Each of the four curves has both its control points in one place, which pulls
                // its middle inwards. On the right side the ends are at 0.72 and the control
                // points at 0.55, so the curve passes 0.5925 halfway down; the left side mirrors
                // this and the core gets its narrow waist.
                cairo_move_to(cr, b.x + b.w * 0.28, b.y + b.h * 0.15);
                cairo_curve_to(cr, b.x + b.w * 0.5, b.y + b.h * 0.25, b.x + b.w * 0.5,
                               b.y + b.h * 0.25, b.x + b.w * 0.72, b.y + b.h * 0.15);
                cairo_curve_to(cr, b.x + b.w * 0.55, b.y + b.h * 0.5, b.x + b.w * 0.55,
                               b.y + b.h * 0.5, b.x + b.w * 0.72, b.y + b.h * 0.88);
                cairo_curve_to(cr, b.x + b.w * 0.5, b.y + b.h * 0.8, b.x + b.w * 0.5,
                               b.y + b.h * 0.8, b.x + b.w * 0.28, b.y + b.h * 0.88);
                cairo_curve_to(cr, b.x + b.w * 0.45, b.y + b.h * 0.5, b.x + b.w * 0.45,
                               b.y + b.h * 0.5, b.x + b.w * 0.28, b.y + b.h * 0.15);
                cairo_close_path(cr);
            },
            hex(0xfff1c4), s);
        // The red ends are painted over the core and hide its upper and lower edges. The stalk
        // comes after them, since it starts inside the upper one.
        ellipse(c, b.cx(), b.y + b.h * 0.12, b.w * 0.24, b.h * 0.08, red);
        ellipse(c, b.cx(), b.y + b.h * 0.9, b.w * 0.24, b.h * 0.08, red);
        strokeLine(c, {{b.cx(), b.y + b.h * 0.06}, {b.cx() + 3, b.y}}, 4, hex(0x6b4226));
        circle(c, b.cx(), b.y + b.h * 0.45, s * 0.04, hex(0x3b2418), {0, false, false});
        circle(c, b.cx(), b.y + b.h * 0.57, s * 0.04, hex(0x3b2418), {0, false, false});
    } else if (kind == "can") {
        roundRect(c, b.part(0.28, 0.12, 0.44, 0.8), 8, colour);
        roundRect(c, b.part(0.28, 0.4, 0.44, 0.2), 2, white, {-1, false, false});
        ellipse(c, b.cx(), b.y + b.h * 0.13, b.w * 0.22, b.h * 0.05, grey);
    } else if (kind == "ring") {
        paintShape(
            c,
            [&] {
                // The hole comes from direction, not from a second colour. The inner circle runs
                // from 2 pi back to 0, against the outer one, so under cairo's default winding
                // rule the two cancel out and the background shows through. The new sub-path
                // prevents a line from the outer circle to the inner one.
                pathEllipse(cr, b.cx(), b.cy(), s * 0.45, s * 0.45);
                cairo_new_sub_path(cr);
                cairo_arc_negative(cr, b.cx(), b.cy(), s * 0.2, 2 * M_PI, 0);
            },
            colour, s);
        circle(c, b.cx() + s * 0.2, b.cy() - s * 0.3, s * 0.1, white, {0, false, false});
    } else {  // star toy
        // The fallback for a kind that matched none of the names above.
        star(c, b.cx(), b.cy(), s * 0.46, colour);
        cuteFace(c, b.cx(), b.cy() + s * 0.04, s * 0.3);
    }
}

// Draws a disc that fits the shorter side of b: a pale plate, a coloured sheen, the label, a small
// star and a white centre. The centre is painted white and not cut out, so the background does not
// show through it.
void drawDisc(Canvas& c, Box b, Colour label) {
    double r = std::min(b.w, b.h) * 0.46;
    circle(c, b.cx(), b.cy(), r, hex(0xe3e8f5));
    // Painting a source fills the whole clip area, so the clip to the plate is what keeps the
    // sheen round. It is lifted again before the label is drawn.
    cairo_save(c.cr);
    pathEllipse(c.cr, b.cx(), b.cy(), r, r);
    cairo_clip(c.cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(b.x, b.y, b.right(), b.bottom());
    // The stops are between 0.4 and 0.5 opaque, so the plate stays visible under the pink, blue
    // and yellow. Outside the range 0.2 to 0.8 cairo continues the nearest stop's colour.
    cairo_pattern_add_color_stop_rgba(p, 0.2, 1, 0.6, 0.8, 0.4);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0.6, 0.9, 1, 0.5);
    cairo_pattern_add_color_stop_rgba(p, 0.8, 1, 1, 0.6, 0.4);
    cairo_set_source(c.cr, p);
    cairo_paint(c.cr);
    // The context holds its own reference to the pattern as its source, so this gives up just the
    // reference created here.
    cairo_pattern_destroy(p);
    cairo_restore(c.cr);
    circle(c, b.cx(), b.cy(), r * 0.5, label, {std::max(1.5, r * 0.05), false, false});
    star(c, b.cx() + r * 0.24, b.cy() - r * 0.22, r * 0.14, white, {1, false, false});
    circle(c, b.cx(), b.cy(), r * 0.14, white, {std::max(1.5, r * 0.05), false, false});
    // The sheen was painted over the inner half of the plate's line, so the rim is stroked again
    // at the end.
    paintFlat(
        c, [&] { pathEllipse(c.cr, b.cx(), b.cy(), r, r); }, hex(0, 0), c.line(2 * r));
}

// The cover, a darker spine over its left 0.22, a white disc with its hole in the cover's colour,
// and a strip for the title. The hole is simply painted in the colour of the case, so both have to
// change together.
void drawDvdCase(Canvas& c, Box b, Colour colour) {
    roundRect(c, b, std::min(b.w, b.h) * 0.15, colour);
    roundRect(c, b.part(0.0, 0.0, 0.22, 1.0), std::min(b.w, b.h) * 0.12, darker(colour, 0.15),
              {-1, false, false});
    circle(c, b.x + b.w * 0.6, b.y + b.h * 0.42, std::min(b.w, b.h) * 0.22, white,
           {1.5, false, false});
    circle(c, b.x + b.w * 0.6, b.y + b.h * 0.42, std::min(b.w, b.h) * 0.07, colour,
           {1, false, false});
    roundRect(c, b.part(0.35, 0.72, 0.5, 0.1), 2, lighter(colour, 0.5), {-1, false, false});
}

// Builds the bottle from the body upwards and adds the parts that vary last. Without withTrigger
// the trigger is left out, which lets a separately drawn one take its place; the "trigger" painter
// draws the same shape. With pressed, droplets appear at the nozzle.
void drawSprayBottle(Canvas& c, Box b, Colour liquid, bool pressed, bool withTrigger) {
    // Nozzle at the top left; the bottle body below; the trigger hangs under
    // the nozzle.
    Box body = b.part(0.2, 0.36, 0.7, 0.62);
    groundShadow(c, body.cx(), b.bottom() - 3, body.w * 0.55, b.h * 0.03);
    paintShape(
        c,
        [&] {
            pathRoundPolygon(c.cr,
                             {{body.x + body.w * 0.22, body.y},
                              {body.right() - body.w * 0.22, body.y},
                              {body.right(), body.y + body.h * 0.25},
                              {body.right(), body.bottom()},
                              {body.x, body.bottom()},
                              {body.x, body.y + body.h * 0.25}},
                             body.w * 0.18);
        },
        withAlpha(lighter(liquid, 0.5), 1), body.w);
    cairo_save(c.cr);
    // The liquid fills the body from 0.35 to 0.95 of its height and leaves 0.08 free on each side,
    // so a paler margin of the bottle shows around it like glass.
    pathRoundRect(c.cr, body.part(0.08, 0.35, 0.84, 0.6), body.w * 0.15);
    setColour(c.cr, withAlpha(liquid, 0.85));
    cairo_fill(c.cr);
    cairo_restore(c.cr);
    roundRect(c, body.part(0.18, 0.45, 0.64, 0.3), 6, white, {-1, false, false});
    paintShape(c, [&] { pathHeart(c.cr, body.cx(), body.y + body.h * 0.58, body.w * 0.2); }, pink,
               20, {-1, false, false});
    // The neck spans 0.26 to 0.38 of the height. It overlaps the top of the body at 0.36, and the
    // head, painted afterwards and ending at 0.27, overlaps the neck, so no gap opens at either
    // joint.
    roundRect(c, b.part(0.36, 0.26, 0.4, 0.12), 5, hex(0x7b6cf6));  // neck
    // Head with the nozzle pointing left.
    paintShape(
        c,
        [&] {
            pathRoundPolygon(c.cr,
                             {{b.x + b.w * 0.06, b.y + b.h * 0.04},
                              {b.x + b.w * 0.8, b.y + b.h * 0.02},
                              {b.x + b.w * 0.86, b.y + b.h * 0.14},
                              {b.x + b.w * 0.78, b.y + b.h * 0.27},
                              {b.x + b.w * 0.36, b.y + b.h * 0.27},
                              {b.x + b.w * 0.06, b.y + b.h * 0.14}},
                             b.w * 0.08);
        },
        hex(0x7b6cf6), b.w * 0.6);
    roundRect(c, b.part(0.0, 0.05, 0.12, 0.08), 3, hex(0xffd23f));
    // The top of the trigger lies at 0.12 of the height, still on the head, so it must be painted
    // after the head. It gets the same colour, which drawTrigger darkens a little to set the two
    // apart.
    if (withTrigger) drawTrigger(c, b.part(0.22, 0.12, 0.2, 0.22), hex(0x7b6cf6));
    // Each droplet moves 2 units further left and 0.03 of the height down. The 2 units are fixed,
    // so the last one is centred 0.04 of the width minus 8 from the left edge: for a width of 100
    // that is 4 units outside b.
    if (pressed)
        for (int i = 0; i < 5; ++i)
            circle(c, b.x + b.w * 0.04 - i * 2, b.y + b.h * (0.02 + i * 0.03), b.w * 0.025,
                   hex(0xdff4ff, 0.9), {1, false, false});
}

// The path runs along a flat top edge and then down two curves to a tip near the bottom. Both the
// "trigger" painter and the complete bottle use it, so a change here reaches both pictures.
void drawTrigger(Canvas& c, Box b, Colour colour) {
    paintShape(
        c,
        [&] {
            cairo_move_to(c.cr, b.x + b.w * 0.3, b.y);
            cairo_line_to(c.cr, b.right() - b.w * 0.05, b.y);
            cairo_curve_to(c.cr, b.right() - b.w * 0.1, b.y + b.h * 0.5, b.right(), b.bottom(),
                           b.x + b.w * 0.45, b.bottom() - 2);
            cairo_curve_to(c.cr, b.x + b.w * 0.2, b.y + b.h * 0.7, b.x + b.w * 0.45,
                           b.y + b.h * 0.4, b.x + b.w * 0.3, b.y);
            cairo_close_path(c.cr);
        },
        darker(colour, 0.1), b.w);
}

void drawSqueegee(Canvas& c, Box b, Colour colour, bool wet) {
    // Blade across the middle, where the window task wipes (under the finger that
    // holds the tool by its centre), handle down to the bottom.
    roundRect(c, b.part(0.42, 0.5, 0.16, 0.48), b.w * 0.08, colour);
    // The parts are painted from the back to the front: handle, grip, yellow bar, blade. The bar
    // spans 0.42 to 0.56 of the height and hides the handle's upper end at 0.5, and the blade's
    // lower edge at 0.43 overlaps the bar by a hair.
    roundRect(c, b.part(0.36, 0.84, 0.28, 0.14), b.w * 0.08, darker(colour, 0.15));
    roundRect(c, b.part(0.04, 0.42, 0.92, 0.14), b.h * 0.05, hex(0xffd23f));
    roundRect(c, b.part(0.02, 0.34, 0.96, 0.09), b.h * 0.04, hex(0x4b4b5e));
    if (wet)
        for (int i = 0; i < 4; ++i)
            circle(c, b.x + b.w * (0.15 + i * 0.23), b.y + b.h * 0.35, b.w * 0.05, hex(0xdff4ff),
                   {1.5, false, false});
}

void drawVacuum(Canvas& c, Box b, Colour colour) {
    // An upright cleaner: a loop handle at the top right, the body with a
    // see-through dust tank, a hose at its back, and the wide floor head at
    // the bottom, a little left of the centre, where it sucks up the dust.
    const Colour metal = hex(0xb8b2c2), rubber = hex(0x4b4b5e);
    // These are the two ends of the machine's slanted axis. The handle tube starts at grip, and
    // the lower joint ends at neck, on the top edge of the floor head.
    Point grip{b.x + b.w * 0.74, b.y + b.h * 0.09}, neck{b.x + b.w * 0.5, b.y + b.h * 0.8};
    groundShadow(c, b.x + b.w * 0.42, b.bottom() - 4, b.w * 0.44, b.h * 0.04);
    // The hose, behind everything.
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    cairo_move_to(c.cr, b.x + b.w * 0.82, b.y + b.h * 0.4);
    // The hose leaves the body's right side, swings out almost to the edge of b and returns at the
    // height of the floor head. Being first, both its ends disappear under the body and the head.
    cairo_curve_to(c.cr, b.x + b.w * 1.0, b.y + b.h * 0.5, b.x + b.w * 0.98, b.y + b.h * 0.78,
                   b.x + b.w * 0.7, b.y + b.h * 0.84);
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    setColour(c.cr, kInk);
    cairo_set_line_width(c.cr, b.w * 0.09);
    // One path is stroked twice, so it has to survive the first stroke. Ink at 0.09 of the width
    // under grey at 0.055 leaves a rim on both sides: at a width of 100, 1.75 units each.
    cairo_stroke_preserve(c.cr);
    setColour(c.cr, hex(0x8a7a96));
    cairo_set_line_width(c.cr, b.w * 0.055);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    // The handle tube and its loop grip.
    strokeLine(c, {grip, {b.x + b.w * 0.62, b.y + b.h * 0.34}}, b.w * 0.1, kInk);
    // The lighter tube over the wider dark one. The loop grip and the body are painted later and
    // cover its two round ends.
    strokeLine(c, {grip, {b.x + b.w * 0.62, b.y + b.h * 0.34}}, b.w * 0.06, metal);
    paintShape(
        c,
        [&] {
            Box loop{b.x + b.w * 0.6, b.y + b.h * 0.0, b.w * 0.34, b.h * 0.12};
            pathRoundRect(c.cr, loop, loop.h * 0.5);
            Box hole = loop.inset(loop.h * 0.28);
            cairo_new_sub_path(c.cr);
            cairo_move_to(c.cr, hole.x + hole.h * 0.5, hole.y);
            // The inner outline goes from the top round the left end to the bottom and then round
            // the right end, against the direction of the outer one. Under the winding rule this
            // turns it into a hole. With plain cairo_arc calls the grip would be filled solid.
            cairo_arc_negative(c.cr, hole.x + hole.h * 0.5, hole.cy(), hole.h * 0.5, -M_PI / 2,
                               M_PI / 2);
            cairo_arc_negative(c.cr, hole.right() - hole.h * 0.5, hole.cy(), hole.h * 0.5, M_PI / 2,
                               -M_PI / 2);
            cairo_close_path(c.cr);
        },
        rubber, b.w * 0.3);
    // The neck down to the floor head.
    strokeLine(c, {{b.x + b.w * 0.56, b.y + b.h * 0.7}, neck}, b.w * 0.14, kInk);
    // The joint begins at 0.7 of the height, inside the body that ends at 0.76, and stops at the
    // head's top edge at 0.8. Body and head are painted after it and hide both ends.
    strokeLine(c, {{b.x + b.w * 0.56, b.y + b.h * 0.7}, neck}, b.w * 0.09, darker(colour, 0.2));
    // The body with its dust tank.
    Box body = b.part(0.36, 0.28, 0.48, 0.48);
    roundRect(c, body, body.w * 0.36, colour);
    Box tank = body.part(0.18, 0.14, 0.64, 0.46);
    roundRect(c, tank, tank.w * 0.3, hex(0xdff4ff), {-1, false, false});
    // Everything inside the tank is drawn under a clip with the tank's own rounded outline. The
    // heap of dust is an ellipse centred on the tank's bottom edge, so just its upper half shows,
    // and the specks lie on that half. The restore ends the clip before the button and the floor
    // head.
    cairo_save(c.cr);
    pathRoundRect(c.cr, tank, tank.w * 0.3);
    cairo_clip(c.cr);
    ellipse(c, tank.cx(), tank.bottom(), tank.w * 0.55, tank.h * 0.42, hex(0xa89a8c),
            {0, false, false});
    for (int i = 0; i < 4; ++i)
        circle(c, tank.x + tank.w * (0.2 + i * 0.2), tank.bottom() - tank.h * 0.18, tank.w * 0.05,
               hex(0x6b5f55), {0, false, false});
    strokeLine(c,
               {{tank.x + tank.w * 0.25, tank.y + tank.h * 0.2},
                {tank.x + tank.w * 0.25, tank.y + tank.h * 0.5}},
               tank.w * 0.1, hex(0xffffff, 0.8));
    cairo_restore(c.cr);
    circle(c, body.cx(), body.y + body.h * 0.78, body.w * 0.1, yellow);
    // The floor head: a wide nose with a rubber lip and a wheel behind.
    Box head = b.part(0.06, 0.8, 0.64, 0.15);
    // The floor head comes after the body and the joint, so it lies in front of them. The lip, the
    // light and the wheel follow and are placed on or next to it.
    roundRect(c, head, head.h * 0.45, darker(colour, 0.12));
    roundRect(c, head.part(0.06, 0.58, 0.88, 0.3), head.h * 0.15, rubber, {-1, false, false});
    circle(c, head.x + head.w * 0.18, head.y + head.h * 0.36, head.h * 0.13, lighter(colour, 0.5),
           {-1, false, false});
    circle(c, b.x + b.w * 0.78, b.y + b.h * 0.9, b.w * 0.08, rubber);
    circle(c, b.x + b.w * 0.78, b.y + b.h * 0.9, b.w * 0.03, metal, {0, false, false});
}

// Paints the cloth in layers: the coloured shape, then checks and folds clipped to it, then a
// dashed seam a little further in. The sizes follow cloth, which leaves 0.06 of b free on each
// side as room for the wavy edges and the outline.
void drawNapkin(Canvas& c, Box b, Colour colour) {
    // A soft checked cleaning cloth, a little scrunched in the hand: rounded
    // all round with a stitched hem and two soft folds, not a sheet of paper
    // with a turned-down corner.
    Box cloth = b.part(0.06, 0.06, 0.88, 0.88);
    auto shape = [&] {
        cairo_new_sub_path(c.cr);
        const double x0 = cloth.x, y0 = cloth.y, x1 = cloth.right(), y1 = cloth.bottom();
        // On each side the first control point is moved one way by this amount and the second the
        // other way, which bends the side into a gentle S. A larger value makes the cloth look
        // more scrunched.
        const double bulge = cloth.w * 0.05;
        cairo_move_to(c.cr, x0 + cloth.w * 0.2, y0);
        cairo_curve_to(c.cr, cloth.cx() - cloth.w * 0.1, y0 + bulge, cloth.cx() + cloth.w * 0.1,
                       y0 - bulge, x1 - cloth.w * 0.2, y0);
        // Both control points lie on the corner itself, so the curve is drawn towards it without
        // reaching it. The other three corners are rounded in the same way.
        cairo_curve_to(c.cr, x1, y0, x1, y0, x1, y0 + cloth.h * 0.2);
        cairo_curve_to(c.cr, x1 - bulge, cloth.cy() - cloth.h * 0.1, x1 + bulge,
                       cloth.cy() + cloth.h * 0.1, x1, y1 - cloth.h * 0.2);
        cairo_curve_to(c.cr, x1, y1, x1, y1, x1 - cloth.w * 0.2, y1);
        cairo_curve_to(c.cr, cloth.cx() + cloth.w * 0.1, y1 - bulge, cloth.cx() - cloth.w * 0.1,
                       y1 + bulge, x0 + cloth.w * 0.2, y1);
        cairo_curve_to(c.cr, x0, y1, x0, y1, x0, y1 - cloth.h * 0.2);
        cairo_curve_to(c.cr, x0 + bulge, cloth.cy() + cloth.h * 0.1, x0 - bulge,
                       cloth.cy() - cloth.h * 0.1, x0, y0 + cloth.h * 0.2);
        cairo_curve_to(c.cr, x0, y0, x0, y0, x0 + cloth.w * 0.2, y0);
        cairo_close_path(c.cr);
    };
    paintShape(c, shape, colour, b.w);
    // The same outline now serves as a clip, because the bands are plain rectangles as long as the
    // cloth and would stick out at the wavy edges and round corners.
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    shape();
    cairo_clip(c.cr);
    for (int i = 0; i < 4; ++i) {
        // The bands are centred at 0.125, 0.375, 0.625 and 0.875 of the cloth, each 0.12 wide. One
        // pass adds a column and a row and fills them together.
        double t = (i + 0.5) / 4;
        setColour(c.cr, withAlpha(white, 0.35));
        cairo_rectangle(c.cr, cloth.x + cloth.w * t - cloth.w * 0.06, cloth.y, cloth.w * 0.12,
                        cloth.h);
        cairo_rectangle(c.cr, cloth.x, cloth.y + cloth.h * t - cloth.h * 0.06, cloth.w,
                        cloth.h * 0.12);
        cairo_fill(c.cr);
    }
    // Two soft folds where the hand scrunches it.
    for (double f : {0.38, 0.62}) {
        cairo_new_path(c.cr);
        // Each fold runs from the lower left to the upper right and is pulled towards the point
        // (f, f). For f = 0.38 it goes from (0.18, 0.63) to (0.63, 0.18), and the second fold is
        // the same line moved by 0.24.
        cairo_move_to(c.cr, cloth.x + cloth.w * (f - 0.2), cloth.y + cloth.h * (f + 0.25));
        cairo_curve_to(c.cr, cloth.x + cloth.w * f, cloth.y + cloth.h * f, cloth.x + cloth.w * f,
                       cloth.y + cloth.h * f, cloth.x + cloth.w * (f + 0.25),
                       cloth.y + cloth.h * (f - 0.2));
        setColour(c.cr, withAlpha(darker(colour, 0.3), 0.7));
        cairo_set_line_width(c.cr, std::max(2.0, b.w * 0.03));
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr);
    }
    cairo_restore(c.cr);
    cairo_save(c.cr);
    // The seam is drawn after the clip is gone and keeps 0.1 of the cloth's width from its edge.
    // At a width of 100 its stitches are 5 units long with gaps of 3.5, and the restore takes the
    // dash setting away again.
    pathRoundRect(c.cr, cloth.inset(cloth.w * 0.1), cloth.w * 0.16);
    setColour(c.cr, withAlpha(white, 0.9));
    cairo_set_line_width(c.cr, std::max(1.5, b.w * 0.025));
    double dash[] = {b.w * 0.05, b.w * 0.035};
    cairo_set_dash(c.cr, dash, 2, 0);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
}

// Scatters count bubbles at random places and sizes; a count of zero or less draws none. Each is a
// pale disc with a blue rim, a highlight at the upper left and a faint spot at the lower right.
void drawBubbles(Canvas& c, Box b, int count) {
    for (int i = 0; i < count; ++i) {
        double r = std::min(b.w, b.h) * c.uniform(0.14, 0.26);
        // The centre keeps one radius away from the edges, so the disc stays inside b. The largest
        // radius is 0.26 of the shorter side and takes up 0.52 of it, so the range for the centre
        // cannot turn around. Raising the radius limit to 0.5 or more would break that.
        double x = c.uniform(b.x + r, b.right() - r), y = c.uniform(b.y + r, b.bottom() - r);
        circle(c, x, y, r, hex(0xf4fbff, 0.85),
               {std::max(1.5, r * 0.1), false, false, hex(0x7fb3e0)});
        ellipse(c, x - r * 0.35, y - r * 0.35, r * 0.25, r * 0.16, hex(0xffffff, 0.95),
                {0, false, false});
        circle(c, x + r * 0.3, y + r * 0.35, r * 0.08, hex(0xb0d8ff, 0.9), {0, false, false});
    }
}

// Draws a layer of overlapping puffs as one sheet with the given opacity, then a few small bubbles
// on top. The alpha applies to the sheet; the bubbles keep their own fixed opacity.
void drawFoam(Canvas& c, Box b, double alpha) {
    std::vector<std::array<double, 3>> puffs;
    for (int i = 0; i < 40; ++i) {
        double r = std::min(b.w, b.h) * c.uniform(0.12, 0.2);
        // The places are chosen once and stored as x, y and radius, because two passes need them.
        // Drawing new random values in the second pass would put the shading somewhere else than
        // the puffs.
        puffs.push_back({c.uniform(b.x + r, b.right() - r), c.uniform(b.y + r, b.bottom() - r), r});
    }
    cairo_save(c.cr);
    // The puffs are painted opaque into a temporary group, which is then laid down once with
    // alpha. Giving each puff the alpha instead would make the foam denser wherever two of them
    // overlap.
    cairo_push_group(c.cr);
    for (auto& p : puffs) {
        setColour(c.cr, hex(0xffffff));
        cairo_arc(c.cr, p[0], p[1], p[2], 0, 2 * M_PI);
        cairo_fill(c.cr);
    }
    // A second pass, after all white bodies are down. In a single loop a later puff could cover
    // the shadow and highlight of an earlier one.
    for (auto& p : puffs) {
        setColour(c.cr, hex(0xd6ecff));
        cairo_arc(c.cr, p[0] + p[2] * 0.3, p[1] + p[2] * 0.3, p[2] * 0.35, 0, 2 * M_PI);
        cairo_fill(c.cr);
        setColour(c.cr, hex(0xffffff));
        cairo_arc(c.cr, p[0] - p[2] * 0.35, p[1] - p[2] * 0.35, p[2] * 0.2, 0, 2 * M_PI);
        cairo_fill(c.cr);
    }
    cairo_pop_group_to_source(c.cr);
    // This paints the finished group, which the line above has made the source. The restore that
    // follows brings back the earlier source.
    cairo_paint_with_alpha(c.cr, alpha);
    cairo_restore(c.cr);
    for (int i = 0; i < 14; ++i) {
        double r = std::min(b.w, b.h) * c.uniform(0.03, 0.07);
        circle(c, c.uniform(b.x + r, b.right() - r), c.uniform(b.y + r, b.bottom() - r), r,
               hex(0xffffff, 0.7), {1.5, false, false, hex(0x8fc0ea)});
    }
}

// Each round adds a smudge and three small splashes of the same colour around it. An amount of
// zero or less leaves the glass as it is.
void drawDirt(Canvas& c, Box b, int amount) {
    // Brown-grey smudges and splats over glass.
    for (int i = 0; i < amount; ++i) {
        double r = std::min(b.w, b.h) * c.uniform(0.06, 0.16);
        // The centre may lie anywhere in b, right up to the edge, so smudges can reach past it. A
        // caller that needs a clean border has to set a clip first, as the "dirt" painter does for
        // rounded glass.
        double x = c.uniform(b.x, b.right()), y = c.uniform(b.y, b.bottom());
        // The colour is a random blend of two browns, chosen once per round so that the splashes
        // match their smudge.
        Colour col = mix(hex(0x8a7a62), hex(0x6b6458), c.uniform(0, 1));
        cairo_save(c.cr);
        paintFlat(
            c, [&] { pathCloud(c.cr, x, y, r, r * c.uniform(0.6, 1.0), 6, 0.4, c.uniform(0, 3)); },
            withAlpha(col, c.uniform(0.35, 0.6)), 0);
        cairo_restore(c.cr);
        // A splash lies at most 1.4 r from the smudge's centre in each direction, so some fall on
        // the smudge and some beside it.
        for (int k = 0; k < 3; ++k)
            circle(c, x + c.uniform(-r, r) * 1.4, y + c.uniform(-r, r) * 1.4,
                   r * c.uniform(0.1, 0.22), withAlpha(col, 0.6), {0, false, false});
    }
}

// Builds the mound as a list of points, fills and outlines it, and then adds tufts, strands,
// crumbs, a hair and motes. The shape and much of the detail use random values from the canvas,
// and the colours are lighter or darker versions of colour. The heap keeps its own margins, so
// callers can pass the full picture.
void drawDustHeap(Canvas& c, Box b, Colour colour) {
    // A soft, fuzzy mound of dust: a furry edge, lighter on top, a grey
    // (not black) outline, fluff sticking out, crumbs and a hair, and motes
    // floating over it.
    groundShadow(c, b.cx(), b.bottom() - b.h * 0.13, b.w * 0.48, b.h * 0.11);
    const double baseY = b.bottom() - b.h * 0.14, left = b.x + b.w * 0.06,
                 right = b.right() - b.w * 0.06, topY = b.y + b.h * 0.3;
    // Each heap gets its own lumps.
    const double lumps = c.uniform(5.0, 7.5), phase = c.uniform(0, M_PI),
                 height = c.uniform(0.85, 1.1);
    // The outline has two parts: 91 points along the top from left to right, then 7 along the
    // floor from right to left. The strands further down pick their roots by index, so the top
    // part has to come first.
    std::vector<Point> edge;
    const int n = 90;
    for (int i = 0; i <= n; ++i) {
        double t = static_cast<double>(i) / n;
        double x = left + (right - left) * t;
        // The exponent below 1 makes the flanks steep and the top broad: at t = 0.1 the sine is
        // 0.31 but the dome already 0.49. Here t has to stay between 0 and 1, since a negative
        // sine would give NaN.
        double dome = std::pow(std::sin(M_PI * t), 0.6);
        // The absolute value turns the wave into a row of round lumps. Multiplying by dome lets
        // them fade out towards both ends, where the heap is flat.
        double bumps = std::fabs(std::sin(M_PI * t * lumps + phase)) * b.h * 0.07 * dome;
        // Every second point is moved up and the others down by 0.012 of the height, which makes
        // the edge look furry.
        double fuzz = (i % 2 ? 1.0 : -1.0) * b.h * 0.012;
        // y grows downwards, so height and bumps are subtracted from the floor line. For a height
        // of 100 the floor is at 86 and the dome at most 56 * 1.1, about 62; with 7 for the lumps
        // and 1 for the fuzz the peak stays near 16, still inside b.
        edge.push_back({x, baseY - (baseY - topY) * dome * height - bumps + fuzz});
    }
    for (int i = 1; i < 8; ++i) {
        // Walks back from right to left at slightly changing depth below the floor line, so that
        // the underside is uneven too and the polygon closes without crossing itself.
        double t = 1 - i / 8.0;
        edge.push_back({left + (right - left) * t, baseY + b.h * (i % 2 ? 0.035 : 0.015)});
    }
    auto mound = [&] { pathRoundPolygon(c.cr, edge, b.h * 0.01); };
    Colour outline = darker(colour, 0.45);
    cairo_save(c.cr);
    cairo_new_path(c.cr);
    mound();
    // The gradient runs from the nominal top down to the floor line, light to dark. Lumps that
    // rise above topY simply keep the lightest colour.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, topY, 0, baseY);
    Colour top = lighter(colour, 0.35), bottom = darker(colour, 0.12);
    cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c.cr, fill);
    // The path is kept for the outline stroke below, so the edge and the fill match exactly.
    cairo_fill_preserve(c.cr);
    cairo_pattern_destroy(fill);
    setColour(c.cr, outline);
    cairo_set_line_width(c.cr, std::max(2.0, b.h * 0.04));
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(c.cr);
    cairo_restore(c.cr);
    // Soft lighter tufts inside.
    for (int i = 0; i < 4; ++i)
        paintFlat(
            c,
            [&] {
                pathCloud(c.cr, b.x + b.w * (0.3 + i * 0.14), b.y + b.h * (0.5 + (i % 2) * 0.1),
                          b.w * 0.07, b.h * 0.07, 5, 0.35, i);
            },
            withAlpha(lighter(colour, 0.5), 0.8), 0);
    // Fluff strands curling out of the top.
    for (int i = 0; i < 3; ++i) {
        // The indices 22, 45 and 68 lie at about a quarter, half and three quarters of the 91
        // points along the top. If n changes, these numbers have to change with it, or the strands
        // will move along the edge or down to the floor.
        const Point& p = edge[static_cast<size_t>(22 + i * 23)];
        // The values -0.5, 0 and 0.5 make the left strand lean left, the middle one stand almost
        // upright and the right one lean right. Each begins 0.02 of the height below the edge, so
        // its root lies on the mound.
        double dir = (i - 1) * 0.5;
        cairo_save(c.cr);
        cairo_new_path(c.cr);
        cairo_move_to(c.cr, p.x, p.y + b.h * 0.02);
        cairo_curve_to(c.cr, p.x + std::sin(dir) * b.h * 0.12, p.y - b.h * 0.08,
                       p.x + std::sin(dir) * b.h * 0.2 + b.h * 0.05, p.y - b.h * 0.06,
                       p.x + std::sin(dir) * b.h * 0.16 + b.h * 0.06, p.y - b.h * 0.14);
        setColour(c.cr, outline);
        cairo_set_line_width(c.cr, std::max(1.5, b.h * 0.025));
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
    }
    // Crumbs in the fluff, a hair curling up at one side; crumbs are stretched
    // bits, not dots, and the hair is steep, so nothing reads as a face.
    for (int i = 0; i < 9; ++i)
        dustCrumb(c, c.uniform(b.x + b.w * 0.2, b.right() - b.w * 0.2),
                  c.uniform(b.y + b.h * 0.5, baseY - b.h * 0.05), b.h * c.uniform(0.03, 0.05),
                  darker(colour, c.uniform(0.35, 0.55)));
    // The hair stands at 0.22 to 0.3 of the width, or with even odds at the mirrored place, 0.7 to
    // 0.78. Either way it keeps clear of the middle.
    double hairX = c.uniform(0.22, 0.3) * b.w;
    if (c.uniform(0, 1) < 0.5) hairX = b.w - hairX;
    strokeLine(c,
               {{b.x + hairX - b.w * 0.03, b.y + b.h * 0.8},
                {b.x + hairX + b.w * 0.02, b.y + b.h * 0.68},
                {b.x + hairX - b.w * 0.01, b.y + b.h * 0.58},
                {b.x + hairX + b.w * 0.04, b.y + b.h * 0.46}},
               std::max(1.2, b.h * 0.015), darker(colour, 0.6));
    // Crumbs on the floor and motes in the air.
    for (int i = 0; i < 5; ++i)
        dustCrumb(c, c.uniform(b.x + b.w * 0.03, b.right() - b.w * 0.03),
                  b.bottom() - b.h * c.uniform(0.04, 0.1), b.h * 0.03, darker(colour, 0.3));
    // The motes are spread evenly from 0.22 to 0.79 of the width and alternate between two
    // heights, 0.07 and 0.16, near the top of the picture.
    for (int i = 0; i < 4; ++i)
        circle(c, b.x + b.w * (0.22 + i * 0.19), b.y + b.h * (0.07 + (i % 2) * 0.09), b.h * 0.03,
               withAlpha(lighter(colour, 0.2), 0.85), {1, false, false, darker(colour, 0.35)});
}

// Throws six shoes into b, one from each of the first six entries of kShoePairs, so that table
// must hold at least six. Later shoes lie over earlier ones, and since the spots go roughly from
// the bottom upwards, the upper shoes cover the lower ones.
void drawShoePile(Canvas& c, Box b) {
    double sw = b.w * 0.42, sh = b.h * 0.34;
    // Upper left corners as fractions of b. A shoe is 0.42 wide and 0.34 high, so x up to 0.58 and
    // y up to 0.66 keep an unturned shoe inside.
    Point spots[] = {{0.05, 0.6}, {0.5, 0.62}, {0.25, 0.38}, {0.55, 0.3}, {0.0, 0.2}, {0.38, 0.05}};
    for (int i = 0; i < 6; ++i) {
        cairo_save(c.cr);
        double cx = b.x + b.w * spots[i].x + sw / 2, cy = b.y + b.h * spots[i].y + sh / 2;
        // The origin moves to the middle of the shoe and the shoe is drawn in a box centred on it,
        // so it turns about its own middle. The angles repeat as -0.4, 0 and 0.4 radians, about 23
        // degrees either way, while i % 2 flips every second shoe.
        cairo_translate(c.cr, cx, cy);
        cairo_rotate(c.cr, (i % 3 - 1) * 0.4);
        drawShoe(c, {-sw / 2, -sh / 2, sw, sh}, kShoePairs[i].body, i % 2, kShoePairs[i].accent,
                 kShoePairs[i].pattern);
        cairo_restore(c.cr);
    }
}

// Connects each picture's name with a small function that reads the options, fills in defaults and
// calls the matching draw function. Most leave a margin around the box so that outlines are not
// cut off at the picture's edge.
void registerItemPainters(PainterRegistry& r) {
    r.add("book", [](Canvas& c) {
        // A lying book sits at the screen's left edge in the living room: it
        // keeps to the right of its picture so that all of it shows.
        Box b = c.has("lying") ? c.full().part(0.2, 0.06, 0.76, 0.88)
                               : c.full().inset(std::min(c.w, c.h) * 0.06);
        drawBook(c, b, c.colour(0, red), c.has("lying"), c.option("symbol"));
    });
    r.add("books_pile", [](Canvas& c) {
        // Stacked down to the picture's bottom edge, which rests on the
        // bookcase's top.
        const Colour cols[] = {blue, yellow, green};
        // The lowest book comes first and ends at 0.66 + 0.34 = 1.0, the bottom edge. Each further
        // one is 0.3 higher but 0.34 tall, so it overlaps the book below by 0.04 and no gap shows,
        // and it is shifted right by 0.03.
        for (int i = 0; i < 3; ++i)
            drawBook(c, {c.w * (0.08 + i * 0.03), c.h * (0.66 - i * 0.3), c.w * 0.8, c.h * 0.34},
                     cols[i], true);
    });
    r.add("shoe", [](Canvas& c) {
        drawShoe(c, c.full().inset(4), c.colour(0, red), c.has("left"), c.colour(1, white),
                 c.option("pattern"));
    });
    r.add("shoe_pair", [](Canvas& c) {
        drawShoePair(c, c.full().inset(4), c.colour(0, red), c.colour(1, white),
                     c.option("pattern"));
    });
    r.add("shoe_pile", [](Canvas& c) {
        // The shoe room's empty shoe rack with the shoes tumbled out in
        // front of it: the tidy rack later stands in the same place.
        drawShoeRack(c, c.full().part(0.06, 0.02, 0.88, 0.9), wood);
        drawShoePile(c, c.full().part(0.0, 0.22, 1.0, 0.78).inset(4));
    });
    r.add("clothing", [](Canvas& c) {
        Box b = c.full().inset(std::min(c.w, c.h) * 0.06);
        if (c.has("hung")) {
            // Hung on a hanger: the garment starts at its picture's top edge,
            // which the game puts against the hanger's bar.
            b.h = c.h - b.x;
            b.y = 3 - b.h * 0.05;
        }
        // "tossed=DEG": dropped anywhere, not put away: turned askew and
        // crumpled, so that a cloth lying on a shelf or a bed still reads as
        // untidy.
        const double tossed = c.optionNumber("tossed", 0);
        cairo_save(c.cr);
        if (tossed != 0) {
            // Cairo applies these to the points in reverse: the middle goes to the origin, then
            // comes the shrinking, the turn and the way back. The 0.9 makes up for the room a
            // turned shape needs: a box of 88 turned by 10 degrees spans about 102, and after
            // scaling 92.
            cairo_translate(c.cr, c.w / 2, c.h / 2);
            cairo_rotate(c.cr, tossed * M_PI / 180);
            cairo_scale(c.cr, 0.9, 0.9);
            cairo_translate(c.cr, -c.w / 2, -c.h / 2);
        }
        drawClothing(c, b, c.option("kind", "shirt"), c.colour(0, pink), c.colour(1, yellow));
        // The creases are drawn before the restore, so they turn and shrink along with the cloth.
        // They use the same default pink as the garment, so a change to one default has to be made
        // in both places.
        if (tossed != 0) {
            const Colour crease = darker(c.colour(0, pink), 0.3);
            const double s = std::min(b.w, b.h);
            strokeLine(c,
                       {{b.cx() - s * 0.22, b.cy() + s * 0.05},
                        {b.cx() - s * 0.08, b.cy() + s * 0.12},
                        {b.cx() + s * 0.02, b.cy() + s * 0.02}},
                       2.2, crease);
            strokeLine(
                c, {{b.cx() + s * 0.08, b.cy() + s * 0.2}, {b.cx() + s * 0.2, b.cy() + s * 0.26}},
                2.2, crease);
        }
        cairo_restore(c.cr);
    });
    r.add("teddy", [](Canvas& c) {
        drawTeddy(c, c.full().inset(4), c.colour(0, hex(0xc98a4b)), c.has("outline"));
    });
    r.add("toy", [](Canvas& c) {
        drawToy(c, c.full().inset(std::min(c.w, c.h) * 0.06), c.option("kind", "ball"),
                c.colour(0, red));
    });
    r.add("disc", [](Canvas& c) { drawDisc(c, c.full().inset(2), c.colour(0, red)); });
    r.add("dvd_case", [](Canvas& c) { drawDvdCase(c, c.full().inset(4), c.colour(0, blue)); });
    r.add("spray_bottle", [](Canvas& c) {
        // The trigger is there unless "no_trigger" is given, so the option is turned around before
        // it is passed on.
        drawSprayBottle(c, c.full().inset(4), c.colour(0, hex(0x59c3ff)), c.has("pressed"),
                        !c.has("no_trigger"));
    });
    r.add("trigger",
          [](Canvas& c) { drawTrigger(c, c.full().inset(3), c.colour(0, hex(0x7b6cf6))); });
    r.add("squeegee",
          [](Canvas& c) { drawSqueegee(c, c.full().inset(4), c.colour(0, blue), c.has("wet")); });
    r.add("vacuum", [](Canvas& c) { drawVacuum(c, c.full().inset(4), c.colour(0, red)); });
    r.add("napkin", [](Canvas& c) { drawNapkin(c, c.full().inset(4), c.colour(0, pink)); });
    r.add("bubbles", [](Canvas& c) {
        // The count is cut to a whole number, so 7.9 draws 7 bubbles.
        drawBubbles(c, c.full(), static_cast<int>(c.optionNumber("count", 7)));
    });
    r.add("foam", [](Canvas& c) { drawFoam(c, c.full(), c.optionNumber("alpha", 1.0)); });
    r.add("dirt", [](Canvas& c) {
        // "round=" clips the dirt to the rounded glass it lies on.
        double round = c.optionNumber("round", 0);
        cairo_save(c.cr);
        if (round > 0) {
            // The value of round is a fraction of the shorter side: 0.2 on a picture of 100 by 60
            // gives corners of radius 12. Zero, the default, sets no clip, and the dirt can then
            // reach into the corners.
            pathRoundRect(c.cr, c.full(), std::min(c.w, c.h) * round);
            cairo_clip(c.cr);
        }
        drawDirt(c, c.full(), static_cast<int>(c.optionNumber("amount", 20)));
        cairo_restore(c.cr);
    });
    r.add("dust_heap", [](Canvas& c) { drawDustHeap(c, c.full(), c.colour(0, dust)); });
    r.add("dust_puff", [](Canvas& c) {
        dustCloud(c, c.w / 2, c.h / 2, c.w * 0.42, c.h * 0.38, c.colour(0, hex(0xc4b8ac)), 5);
    });
}

}  // namespace assetgen
