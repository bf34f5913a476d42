// The dirt of the cleaning tasks, painted where the game counts it (and the bin
// the dust task tosses its heaps into, drawn round its mouth): each
// smudge lies under the spot where the tool's working point ticks one patch,
// so wiping the smudge ticks the patch and ticking every patch leaves the glass
// or floor visibly clean. The spots are the tasks' design points, turned into
// picture pixels by where and how large each picture is drawn.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {
namespace {

using namespace palette;

struct Spot {
    double x, y;  // design units
};

// The floor's fourteen patches, where the vacuum's nozzle ticks them.
constexpr Spot kFloorPatches[] = {{365, 353}, {540, 347}, {674, 348}, {353, 253}, {493, 261},
                                  {643, 261}, {828, 313}, {752, 271}, {954, 318}, {428, 148},
                                  {297, 178}, {676, 167}, {552, 165}, {815, 178}};
// The floor picture's centre on the screen.
constexpr Spot kFloorPictureAt{605, 252};

// The window's nine patches; the eraser works at the finger, 10 right of and 80
// below the point that ticks a patch.
constexpr Spot kWindowPatches[] = {{400, 598}, {618, 589}, {351, 453}, {515, 455}, {671, 446},
                                   {350, 290}, {517, 272}, {652, 273}, {512, 648}};
constexpr Spot kWindowEraserFromProbe{10, -80};
// The foam picture's centre, and how much wider than its pixels it is drawn.
constexpr Spot kFoamPictureAt{516, 421};
constexpr double kFoamWidth = 1.5;

// The mirror's fourteen bubbles and the dust picture's centre.
constexpr Spot kMirrorBubbles[] = {{454, 549}, {556, 572}, {430, 420}, {528, 457}, {456, 313},
                                   {558, 360}, {621, 442}, {534, 283}, {500, 489}, {501, 369},
                                   {483, 256}, {620, 329}, {410, 495}, {609, 511}};
constexpr Spot kMirrorDustAt{522, 430};

// A design point in the pixels of a picture drawn centred at `at`, `widen`
// times as wide as it is.
Point inPicture(const Canvas& c, Spot design, Spot at, double widen = 1) {
    return {c.w / 2 + (design.x - at.x) / widen, c.h / 2 - (design.y - at.y)};
}

const Colour kDustGrey = hex(0x8c7f72);

// A flat smudge of dust with crumbs on it: a film, a darker core, specks.
void smudge(Canvas& c, Point p, double rx, double ry, Colour base) {
    paintFlat(
        c, [&] { pathCloud(c.cr, p.x, p.y, rx, ry, 9, 0.16, c.uniform(0, 3)); },
        withAlpha(base, 0.62), 0);
    paintFlat(
        c,
        [&] {
            pathCloud(c.cr, p.x + c.uniform(-0.15, 0.15) * rx, p.y, rx * 0.62, ry * 0.6, 7, 0.25,
                      c.uniform(0, 3));
        },
        withAlpha(darker(base, 0.12), 0.5), 0);
    for (int i = 0; i < 9; ++i) {
        const double a = c.uniform(0, 2 * M_PI), d = std::sqrt(c.uniform(0, 0.8));
        dustCrumb(c, p.x + std::cos(a) * d * rx, p.y + std::sin(a) * d * ry, c.uniform(2.0, 4.5),
                  hex(0x5e554c, 0.85));
    }
}

void floorSmudges(Canvas& c) {
    const double rx = c.optionNumber("rx", 40), ry = c.optionNumber("ry", 32);
    for (Spot s : kFloorPatches)
        smudge(c, inPicture(c, s, kFloorPictureAt), rx * c.uniform(0.95, 1.05),
               ry * c.uniform(0.95, 1.05), mix(kDustGrey, hex(0xa89a8c), c.uniform(0, 1)));
}

// Smudges of foam, one under each patch, drawn narrow because the picture is
// stretched when it is stamped.
void windowFoam(Canvas& c) {
    const double r = c.optionNumber("r", 34);
    for (Spot s : kWindowPatches) {
        const Point p =
            inPicture(c, {s.x + kWindowEraserFromProbe.x, s.y + kWindowEraserFromProbe.y},
                      kFoamPictureAt, kFoamWidth);
        const double rx = r / kFoamWidth, ry = r;
        paintFlat(
            c, [&] { pathCloud(c.cr, p.x, p.y, rx, ry, 8, 0.2, c.uniform(0, 3)); }, hex(0xffffff),
            0);
        for (int i = 0; i < 6; ++i) {
            const double a = c.uniform(0, 2 * M_PI), d = c.uniform(0.2, 0.7);
            circle(c, p.x + std::cos(a) * d * rx, p.y + std::sin(a) * d * ry,
                   ry * c.uniform(0.12, 0.22) / kFoamWidth, hex(0xd6ecff), {0, false, false});
        }
    }
}

// Dust on the mirror only where a bubble will cover it.
void mirrorDust(Canvas& c) {
    const double rx = c.optionNumber("rx", 30), ry = c.optionNumber("ry", 26);
    cairo_save(c.cr);
    pathRoundRect(c.cr, c.full(), std::min(c.w, c.h) * 0.45);  // the oval glass
    cairo_clip(c.cr);
    for (Spot s : kMirrorBubbles)
        smudge(c, inPicture(c, s, kMirrorDustAt), rx, ry,
               mix(hex(0x8a7a62), hex(0x6b6458), c.uniform(0, 1)));
    cairo_restore(c.cr);
}

// A round clump of soap bubbles: one soft lather with bubbles on it, opaque
// enough to hide the dust under it.
void soapBubbles(Canvas& c) {
    const double cx = c.w / 2, cy = c.h / 2;
    paintFlat(
        c, [&] { pathCloud(c.cr, cx, cy, c.w * 0.44, c.h * 0.43, 9, 0.14, 0.5); },
        hex(0xf4fbff, 0.96), 2, hex(0x7fb3e0));
    for (int i = 0; i < 7; ++i) {
        const double r = std::min(c.w, c.h) * c.uniform(0.1, 0.18);
        const double a = c.uniform(0, 2 * M_PI), d = c.uniform(0, 0.55);
        const double x = cx + std::cos(a) * d * c.w * 0.4, y = cy + std::sin(a) * d * c.h * 0.4;
        circle(c, x, y, r, hex(0xffffff, 0.9),
               {std::max(1.5, r * 0.1), false, false, hex(0x7fb3e0)});
        ellipse(c, x - r * 0.35, y - r * 0.35, r * 0.25, r * 0.16, hex(0xffffff),
                {0, false, false});
    }
}

// The floor spot of the living room, small: flat smudges and crumbs.
void floorSpot(Canvas& c) {
    const Point spots[] = {{0.2, 0.55}, {0.46, 0.4}, {0.78, 0.58}, {0.44, 0.7}, {0.7, 0.3}};
    for (Point s : spots)
        smudge(c, {c.w * s.x, c.h * s.y}, c.w * c.uniform(0.15, 0.19), c.h * c.uniform(0.2, 0.26),
               mix(kDustGrey, hex(0xa89a8c), c.uniform(0, 1)));
}

// The dust task's bin: a swing-top bin whose open flap is exactly the mouth a
// heap must touch to be tossed (design units: lower left (858, 265), 40 x 30),
// on a bin drawn centred at (850, 249).
constexpr Spot kBinAt{850, 249};
constexpr Spot kMouthLowerLeft{858, 265};
constexpr double kMouthWidth = 40, kMouthHeight = 30;

void swingBin(Canvas& c) {
    const Colour colour = c.colour(0, teal);
    const Point mouthTopLeft =
        inPicture(c, {kMouthLowerLeft.x, kMouthLowerLeft.y + kMouthHeight}, kBinAt);
    const Box mouth{mouthTopLeft.x, mouthTopLeft.y, kMouthWidth, kMouthHeight};
    const double cx = mouth.cx(), halfWidth = mouth.w * 1.3;
    const double lidTop = mouth.y - mouth.h * 0.9, bodyTop = mouth.bottom() + 4;
    const double bottom = c.h - 6;
    groundShadow(c, cx, bottom - 2, halfWidth * 1.05, 6);
    // The body, a little narrower at the foot.
    paintShape(
        c,
        [&] {
            pathRoundPolygon(c.cr,
                             {{cx - halfWidth, bodyTop},
                              {cx + halfWidth, bodyTop},
                              {cx + halfWidth * 0.82, bottom},
                              {cx - halfWidth * 0.82, bottom}},
                             halfWidth * 0.2);
        },
        colour, halfWidth * 2);
    for (int side = -1; side <= 1; side += 2)
        strokeLine(c,
                   {{cx + side * halfWidth * 0.55, bodyTop + 16},
                    {cx + side * halfWidth * 0.48, bottom - 14}},
                   3, darker(colour, 0.22));
    // The dome lid over the top of the body.
    paintShape(
        c,
        [&] {
            cairo_move_to(c.cr, cx - halfWidth * 1.04, bodyTop + 4);
            cairo_curve_to(c.cr, cx - halfWidth * 1.04, lidTop - 6, cx + halfWidth * 1.04,
                           lidTop - 6, cx + halfWidth * 1.04, bodyTop + 4);
            cairo_close_path(c.cr);
        },
        lighter(colour, 0.15), halfWidth * 2);
    // The open flap: the dark mouth, the flap swung in at its top.
    roundRect(c, mouth, 6, darker(colour, 0.6), {2.5, false, false});
    paintFlat(
        c,
        [&] {
            cairo_move_to(c.cr, mouth.x + 3, mouth.y + 2);
            cairo_line_to(c.cr, mouth.right() - 3, mouth.y + 2);
            cairo_line_to(c.cr, mouth.right() - 7, mouth.y + mouth.h * 0.45);
            cairo_line_to(c.cr, mouth.x + 7, mouth.y + mouth.h * 0.45);
            cairo_close_path(c.cr);
        },
        lighter(colour, 0.35), 2);
    // The sticker: an apple core on a white badge, for rubbish.
    const double r = halfWidth * 0.42, sy = (bodyTop + bottom) / 2 + 6;
    circle(c, cx, sy, r, white);
    drawToy(c, {cx - r * 0.6, sy - r * 0.75, r * 1.2, r * 1.5}, "apple_core", red);
}

}  // namespace

void registerDirtPainters(PainterRegistry& r) {
    r.add("swing_bin", swingBin);
    r.add("floor_smudges", floorSmudges);
    r.add("window_foam", windowFoam);
    r.add("mirror_dust", mirrorDust);
    r.add("soap_bubbles", soapBubbles);
    r.add("floor_spot", floorSpot);
}

}  // namespace assetgen
