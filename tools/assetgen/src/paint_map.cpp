// The level map: the tall sky-and-garden background, the house of three
// floors (its frame, the three rooms seen through the cut-away wall, the floor
// strips), the clouds.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

void sky(Canvas& c, double top, double bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.76, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.94, 1.0);
    cairo_set_source(c.cr, p);
    cairo_rectangle(c.cr, 0, top, c.w, bottom - top);
    cairo_fill(c.cr);
    cairo_pattern_destroy(p);
}

// A small room seen through the cut-away wall of the house.
void miniRoom(Canvas& c, const std::string& kind) {
    Box b = c.full();
    Colour wall = kind == "shoes"    ? hex(0xbfeec9)
                  : kind == "living" ? hex(0xfff0b8)
                                     : hex(0xe3d4ff);
    roundRect(c, b.inset(4), 18, wall, {5, false, false});
    double floorY = b.h * 0.72;
    cairo_save(c.cr);
    pathRoundRect(c.cr, b.inset(6), 16);
    cairo_clip(c.cr);
    setColour(c.cr, hex(0xd9a066));
    cairo_rectangle(c.cr, 0, floorY, b.w, b.h);
    cairo_fill(c.cr);
    for (int i = 0; i < 9; ++i) {
        setColour(c.cr, hex(0xffffff, 0.25));
        cairo_rectangle(c.cr, 20 + i * 80, 0, 14, floorY);
        cairo_fill(c.cr);
    }
    cairo_restore(c.cr);
    auto at = [&](double fx, double fy, double fw, double fh) { return b.part(fx, fy, fw, fh); };
    if (kind == "shoes") {
        drawSofa(c, at(0.3, 0.32, 0.36, 0.46), orange);
        drawFilledShoeRack(c, at(0.74, 0.3, 0.2, 0.46));
        drawChair(c, at(0.06, 0.36, 0.12, 0.42), wood, red);
        drawWallPicture(c, at(0.42, 0.08, 0.12, 0.2), yellow, "icecream");
        drawChandelier(c, at(0.12, 0.02, 0.1, 0.2), pink, false);
    } else if (kind == "living") {
        drawBookcase(c, at(0.05, 0.1, 0.15, 0.66), wood, false);
        drawTvCabinet(c, at(0.28, 0.56, 0.22, 0.2), wood, "tidy");
        drawTv(c, at(0.31, 0.32, 0.16, 0.2), false);
        drawFloorLamp(c, at(0.56, 0.26, 0.07, 0.5), yellow);
        drawSofa(c, at(0.68, 0.42, 0.28, 0.36), teal);
        drawWindow(c, at(0.7, 0.06, 0.2, 0.3), white, 0);
    } else {
        drawCupboard(c, at(0.05, 0.12, 0.16, 0.64), wood, false);
        drawMirror(c, at(0.52, 0.08, 0.12, 0.3), pink, 0);
        drawBed(c, at(0.62, 0.4, 0.34, 0.4), purple);
        drawWallPicture(c, at(0.3, 0.1, 0.14, 0.2), teal, "flower");
        drawRug(c, at(0.26, 0.78, 0.3, 0.14), pink);
    }
    paintFlat(
        c, [&] { pathRoundRect(c.cr, b.inset(4), 18); }, hex(0, 0), 6);
}

}  // namespace

void registerMapPainters(PainterRegistry& r) {
    r.add("map_background", [](Canvas& c) {
        sky(c, 0, c.h);
        circle(c, 880, 140, 70, yellow);
        cuteFace(c, 880, 145, 60);
        for (int i = 0; i < 10; ++i)
            paintShape(c,
                       [&] {
                           pathCloud(c.cr, c.uniform(40, c.w - 40), c.uniform(60, c.h * 0.55),
                                     c.uniform(60, 100), c.uniform(22, 34), 6, 0.4, i);
                       },
                       hex(0xffffff), 50, {0, false, false});
        // The house's chimney stands behind its roof, its top right under where the
        // map puts the smoke (design (380, 1490); this picture's top is design 1840).
        const double smokeX = 380, chimneyTop = c.h - 1490 + 10;
        roundRect(c, {smokeX - 30, chimneyTop + 6, 60, 280}, 8, hex(0xb0654a));
        roundRect(c, {smokeX - 40, chimneyTop, 80, 26}, 8, hex(0x8f4d38));
        // Hills and the lawn at the foot of the house.
        ellipse(c, 150, c.h - 120, 420, 260, hex(0x7ed87a), {-1, false, true});
        ellipse(c, 900, c.h - 110, 460, 240, hex(0x6cc96b), {-1, false, true});
        setColour(c.cr, hex(0x5cc96b));
        cairo_rectangle(c.cr, 0, c.h - 170, c.w, 170);
        cairo_fill(c.cr);
        for (int i = 0; i < 16; ++i) {
            double x = 30 + i * 64, y = c.h - c.uniform(40, 140);
            const Colour flowers[] = {red, yellow, pink, white};
            for (int p = 0; p < 5; ++p)
                circle(c, x + std::cos(p * 1.256) * 7, y + std::sin(p * 1.256) * 7, 6,
                       flowers[i % 4], {1.5, false, false});
            circle(c, x, y, 4, orange, {1, false, false});
        }
        // Stepping stones from the house's door (design x 512, y 67) down
        // into the lawn.
        for (int i = 0; i < 3; ++i)
            ellipse(c, 512 + (i % 2 ? 14 : -10), c.h - 52 + i * 20, 30 + i * 4, 9, hex(0xe2dbe8),
                    {2.5, false, false});
        // Trees either side.
        for (double x : {60.0, 964.0}) {
            roundRect(c, {x - 14, c.h - 420, 28, 260}, 10, woodDark);
            for (int k = 0; k < 3; ++k)
                circle(c, x + (k - 1) * 36, c.h - 430 - (k == 1 ? 50 : 0), 60, green);
        }
    });
    r.add("map_house", [](Canvas& c) {
        // Outer walls and roof (the chimney stands behind it, in the background
        // picture); the three rooms are laid over the wall as separate pictures.
        double wallTop = c.h - 1050 + 37;  // design y 1050 is the eave
        Colour wall = c.colour(0, hex(0xffb3c7));
        roundRect(c, {30, wallTop, c.w - 60, c.h - wallTop - 30}, 26, wall);
        for (int i = 0; i < 14; ++i)
            for (int j = 0; j < 2; ++j)
                roundRect(c, {44 + j * (c.w - 118), wallTop + 40 + i * 70, 30, 20}, 6,
                          lighter(wall, 0.3), {2, false, false});
        // The front door under the bottom room: the room hides its top, its
        // lower part with the knob shows through the gap in the hedge.
        roundRect(c, {332, c.h - 140, 96, 112}, 16, wood);
        roundRect(c, {344, c.h - 128, 72, 90}, 10, lighter(wood, 0.22), {-1, false, false});
        circle(c, 404, c.h - 54, 6, yellow, {2, false, false});
        roundRect(c, {318, c.h - 36, 124, 14}, 6, hex(0xc9c2d0), {3, false, false});  // step
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr, {{0, wallTop + 20}, {c.w / 2, 70}, {c.w, wallTop + 20}}, 30);
            },
            c.colour(1, red), 300);
        // Rows of tiles, each line kept inside the roof's slopes.
        for (int i = 0; i < 5; ++i) {
            double y = 70.0 + (i + 1) * 52;
            double half = (y - 70) / (wallTop + 20 - 70) * c.w / 2 - 24;
            strokeLine(c, {{c.w / 2 - half, y}, {c.w / 2 + half, y}}, 5, hex(0xffffff, 0.25));
        }
        circle(c, c.w / 2, 230, 56, cream);
        star(c, c.w / 2, 232, 36, yellow);
    });
    r.add("map_room", [](Canvas& c) { miniRoom(c, c.option("room", "living")); });
    r.add("map_strip", [](Canvas& c) {
        Colour col = c.colour(0, hex(0xc98a4b));
        if (c.has("grass")) {
            // A hedge of round bushes with flowers along the front of the
            // house; its bottom edge runs off the picture into the lawn.
            // A gap in the middle, in front of the house's door.
            const double gapLeft = 448, gapRight = 576, bump = 46;
            auto hedge = [&](double from, double to) {
                cairo_new_sub_path(c.cr);
                cairo_move_to(c.cr, from, c.h + 10);
                int n = static_cast<int>(std::round((to - from) / bump));
                double step = (to - from) / n;
                for (int i = 0; i < n; ++i)
                    cairo_arc(c.cr, from + (i + 0.5) * step, c.h * 0.5, step * 0.56, M_PI * 1.05,
                              M_PI * 1.95);
                cairo_line_to(c.cr, to, c.h + 10);
                cairo_close_path(c.cr);
            };
            paintShape(c, [&] { hedge(-10, gapLeft); }, hex(0x4fb85e), c.h, {4, false, true});
            paintShape(c, [&] { hedge(gapRight, c.w + 10); }, hex(0x4fb85e), c.h, {4, false, true});
            const Colour flowers[] = {pink, yellow, white, red};
            for (int i = 0; i < 22; ++i) {
                double x = 22 + i * 46.5 + (i % 2) * 8, y = c.h * (0.45 + (i % 3) * 0.14);
                if (x > gapLeft - 8 && x < gapRight + 8) continue;
                for (int p = 0; p < 5; ++p)
                    circle(c, x + std::cos(p * 1.256) * 4.5, y + std::sin(p * 1.256) * 4.5, 4,
                           flowers[i % 4], {1, false, false});
                circle(c, x, y, 2.5, orange, {0, false, false});
            }
            return;
        }
        roundRect(c, c.full().inset(3), c.h * 0.45, col);
        for (double x = 30; x < c.w - 20; x += 60)
            circle(c, x, c.h / 2, c.h * 0.16, lighter(col, 0.4), {1.5, false, false});
    });
    r.add("cloud", [](Canvas& c) {
        paintShape(
            c, [&] { pathCloud(c.cr, c.w / 2, c.h * 0.55, c.w * 0.46, c.h * 0.36, 6, 0.45, 0.4); },
            white, c.h, {4});
        cuteFace(c, c.w / 2, c.h * 0.58, c.h * 0.34);
    });
}

}  // namespace assetgen
