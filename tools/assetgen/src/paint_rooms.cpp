// Backgrounds (1024 x 768) and the composed pictures of the screens: the
// rooms' walls and floors with what belongs to each scene, the bookcase and
// shoe stand of the sorting tasks, the TV stand, the messy corners that the
// hubs use as hotspots and their tidy counterparts.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

enum class Pattern { Stripes, Dots, Hearts, Stars, Tiles, Flowers, Plain };

Pattern patternNamed(const std::string& name) {
    if (name == "dots") return Pattern::Dots;
    if (name == "hearts") return Pattern::Hearts;
    if (name == "stars") return Pattern::Stars;
    if (name == "tiles") return Pattern::Tiles;
    if (name == "flowers") return Pattern::Flowers;
    if (name == "plain") return Pattern::Plain;
    return Pattern::Stripes;
}

// Wall above design height `floorY`, wooden floor below, a skirting board.
void wallAndFloor(Canvas& c, double floorY, Colour wall, Colour floor, Pattern pattern) {
    double fy = c.h - floorY;
    setColour(c.cr, wall);
    cairo_paint(c.cr);
    Colour mark = lighter(wall, 0.35);
    switch (pattern) {
        case Pattern::Stripes:
            for (double x = 0; x < c.w; x += 64) {
                setColour(c.cr, mark);
                cairo_rectangle(c.cr, x, 0, 28, fy);
                cairo_fill(c.cr);
            }
            break;
        case Pattern::Dots:
            for (double y = 30; y < fy; y += 60)
                for (double x = 30 + (static_cast<int>(y / 60) % 2) * 30; x < c.w; x += 60)
                    circle(c, x, y, 9, mark, {0, false, false});
            break;
        case Pattern::Hearts:
            for (double y = 40; y < fy; y += 80)
                for (double x = 40 + (static_cast<int>(y / 80) % 2) * 40; x < c.w; x += 80)
                    paintFlat(
                        c, [&] { pathHeart(c.cr, x, y, 22); }, mark, 0);
            break;
        case Pattern::Stars:
            for (double y = 40; y < fy; y += 90)
                for (double x = 45 + (static_cast<int>(y / 90) % 2) * 45; x < c.w; x += 90)
                    paintFlat(
                        c, [&] { pathStar(c.cr, x, y, 14, 6, 5); }, mark, 0);
            break;
        case Pattern::Tiles:
            for (double y = 0; y < fy; y += 48)
                for (double x = 0; x < c.w; x += 48) {
                    cairo_rectangle(c.cr, x + 2, y + 2, 44, 44);
                    setColour(c.cr,
                              (static_cast<int>(x / 48 + y / 48) % 2) ? mark : lighter(wall, 0.15));
                    cairo_fill(c.cr);
                }
            break;
        case Pattern::Flowers:
            // Soft stripes with little four-petal flowers between them.
            for (double x = 0; x < c.w; x += 96) {
                setColour(c.cr, mark);
                cairo_rectangle(c.cr, x, 0, 40, fy);
                cairo_fill(c.cr);
            }
            for (double y = 40; y < fy; y += 84)
                for (double x = 68 + (static_cast<int>(y / 84) % 2) * 48; x < c.w; x += 96) {
                    for (int p = 0; p < 4; ++p)
                        circle(c, x + std::cos(p * M_PI / 2) * 7, y + std::sin(p * M_PI / 2) * 7, 6,
                               darker(wall, 0.06), {0, false, false});
                    circle(c, x, y, 4, lighter(wall, 0.5), {0, false, false});
                }
            break;
        case Pattern::Plain:
            break;
    }
    // Floor boards.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, fy, 0, c.h);
    cairo_pattern_add_color_stop_rgb(p, 0, darker(floor, 0.1).r, darker(floor, 0.1).g,
                                     darker(floor, 0.1).b);
    cairo_pattern_add_color_stop_rgb(p, 1, lighter(floor, 0.15).r, lighter(floor, 0.15).g,
                                     lighter(floor, 0.15).b);
    cairo_set_source(c.cr, p);
    cairo_rectangle(c.cr, 0, fy, c.w, c.h - fy);
    cairo_fill(c.cr);
    cairo_pattern_destroy(p);
    for (double y = fy + 26; y < c.h; y += 26 + (y - fy) * 0.12)
        strokeLine(c, {{0, y}, {c.w, y}}, 2, withAlpha(darker(floor, 0.3), 0.45), false);
    for (int i = 0; i < 14; ++i) {
        double x = c.uniform(0, c.w), y = c.uniform(fy + 10, c.h - 10);
        strokeLine(c, {{x, y}, {x, y + 18}}, 2, withAlpha(darker(floor, 0.3), 0.35), false);
    }
    roundRect(c, {-10, fy - 14, c.w + 20, 22}, 6, hex(0xffffff), {3, false, true});
}

void scene(Canvas& c, const std::string& name) {
    Colour wall = c.colour(0, hex(0xfff0b8)), floor = c.colour(1, hex(0xe0a96d));
    Pattern pattern = patternNamed(c.option("wall", "stripes"));
    double floorY = c.optionNumber("floor", 300);
    if (name == "title") {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, c.h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.8, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.96, 1.0);
        cairo_set_source(c.cr, p);
        cairo_paint(c.cr);
        cairo_pattern_destroy(p);
        // The screen stretches this picture to 1.25 of its height about its
        // middle, so its top 77 rows are cut off: the sun and the clouds sit
        // below that, and the sun is drawn squashed so that it shows round.
        ellipse(c, 110, 150, 60, 48, yellow);
        cairo_save(c.cr);
        cairo_translate(c.cr, 110, 154);
        cairo_scale(c.cr, 1, 0.8);
        cuteFace(c, 0, 0, 52);
        cairo_restore(c.cr);
        const Point clouds[] = {{300, 128}, {500, 170}, {700, 122}, {860, 190}};
        for (int i = 0; i < 4; ++i)
            paintShape(c, [&] { pathCloud(c.cr, clouds[i].x, clouds[i].y, 74, 26, 6, 0.4, i); },
                       white, 40, {-1, false, false});
        ellipse(c, 250, c.h + 40, 560, 200, hex(0x7ed87a), {-1, false, true});
        ellipse(c, 850, c.h + 60, 520, 240, hex(0x5cc96b), {-1, false, true});
        // A little house far off and a garden fence.
        Box house = designBox(130, 211, 120, 104);
        roundRect(c, house.part(0.1, 0.35, 0.8, 0.65), 8, pink);
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{house.x, house.y + house.h * 0.4},
                                  {house.cx(), house.y},
                                  {house.right(), house.y + house.h * 0.4}},
                                 8);
            },
            red, 100);
        roundRect(c, house.part(0.42, 0.62, 0.16, 0.38), 4, wood);
        for (int i = 0; i < 26; ++i)
            roundRect(c, {i * 40.0 + 5, c.h - 150, 22, 70}, 8, white, {3, false, false});
        roundRect(c, {0, c.h - 130, c.w, 14}, 6, white, {3, false, false});
        return;
    }
    wallAndFloor(c, floorY, wall, floor, pattern);
    if (name == "living_hub") {
        // The TV stands on a little wall shelf just over the DVD cabinet, so
        // it rests on something whether the cabinet is messy or tidy.
        for (double x : {318.0, 376.0})
            paintShape(
                c,
                [&] {
                    Box k = designBox(x, 503, 12, 16);
                    pathRoundPolygon(c.cr, {{k.x, k.y}, {k.right(), k.y}, {k.cx(), k.bottom()}}, 2);
                },
                woodDark, 16);
        roundRect(c, designBox(347, 511, 112, 10), 4, wood, {3, false, true});
        drawTv(c, designBox(347, 540, 80, 52), false);
        drawWallPicture(c, designBox(460, 600, 70, 60), teal, "sun");
    } else if (name == "books") {
        drawWindow(c, designBox(930, 690, 110, 120), white, 0);
    } else if (name == "shoes_task") {
        Box door = designBox(800, 470, 190, 380);
        roundRect(c, door, 18, wood);
        roundRect(c, door.part(0.12, 0.08, 0.76, 0.38), 12, lighter(wood, 0.2));
        roundRect(c, door.part(0.12, 0.54, 0.76, 0.38), 12, lighter(wood, 0.2));
        circle(c, door.x + door.w * 0.82, door.cy(), 10, yellow);
        roundRect(c, designBox(800, 270, 260, 30), 12, green);  // doormat
    } else if (name == "sofa_task") {
        drawWindow(c, designBox(512, 640, 200, 170), white, 0, false);
        drawSofa(c, designBox(512, 440, 640, 300), hex(0xff9f43));
    } else if (name == "dust_task") {
        drawWindow(c, designBox(220, 620, 200, 180), white, 0);
        drawArmchair(c, designBox(560, 560, 200, 180), teal);
        drawRug(c, designBox(400, 260, 520, 170), withAlpha(pink, 0.9));
    } else if (name == "dvd_task") {
        drawWallPicture(c, designBox(150, 600, 120, 110), yellow, "balloon");
        drawWallPicture(c, designBox(880, 560, 110, 100), pink, "flower");
    } else if (name == "cloth_task") {
        // The clothes rail for the two hangers, the shoe-and-diaper shelf,
        // and a mat along the bottom where the clothes lie.
        roundRect(c, designBox(720, 666, 580, 16), 8, hex(0x8a7a96));
        for (double x : {440.0, 1000.0})
            roundRect(c, designBox(x, 690, 18, 60), 8, hex(0x8a7a96));
        drawClothShelf(c, designBox(245, 332, 380, 300), wood);
        // Pale shadows of what goes where: shoes in the left column, diapers
        // in the right one, at the places the pieces take.
        auto silhouette = [&](const std::function<void()>& draw) {
            cairo_push_group(c.cr);
            draw();
            cairo_pattern_t* shape = cairo_pop_group(c.cr);
            setColour(c.cr, hex(0xf4eefa, 0.42));
            cairo_mask(c.cr, shape);
            cairo_pattern_destroy(shape);
        };
        for (double y : {397.0, 260.0}) {
            silhouette([&] { drawShoePair(c, designBox(130, y, 110, 66), grey, grey); });
            silhouette(
                [&] { drawClothing(c, designBox(338, y - 2, 96, 80), "diaper", grey, grey); });
        }
        // A picture on the bare wall over the shelf.
        drawWallPicture(c, designBox(240, 590, 150, 120), orange, "balloon");
        // A mint play mat: the pink, blue and white clothes all stand out on it.
        Box mat = designBox(512, 128, 1010, 150);
        roundRect(c, mat, 40, hex(0xc9f0d2), {4, false, true});
        cairo_save(c.cr);
        pathRoundRect(c.cr, mat.inset(12), 30);
        setColour(c.cr, hex(0xffffff, 0.8));
        cairo_set_line_width(c.cr, 4);
        double dash[] = {18, 12};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
    } else if (name == "bed_task") {
        // An unmade bed: what lies on it is part of the mess.
        drawBed(c, designBox(730, 420, 340, 230), purple, true);
        roundRect(c, designBox(958, 333, 130, 20), 8, wood);  // the teddy's shelf
        // A grey shadow of the teddy on its shelf: its place is there, so a
        // teddy anywhere else is out of place.
        cairo_push_group(c.cr);
        drawTeddy(c, designBox(958, 391, 72, 86), hex(0xc98a4b));
        cairo_pattern_t* teddy = cairo_pop_group(c.cr);
        setColour(c.cr, hex(0x9c7fa8, 0.35));
        cairo_mask(c.cr, teddy);
        cairo_pattern_destroy(teddy);
        for (double x : {910.0, 1006.0})
            roundRect(c, designBox(x, 318, 12, 24), 4, woodDark);
        // A wall shelf under the one place that is up on the wall, so
        // whatever lies there rests on something.
        for (double x : {300.0, 414.0})
            roundRect(c, designBox(x, 338, 12, 26), 4, woodDark);
        roundRect(c, designBox(357, 353, 180, 18), 8, wood);
        drawWallPicture(c, designBox(400, 620, 140, 110), teal, "house");
    } else if (name == "frames_task") {
        // A wall lamp either side of the place where the frames hang.
        for (double x : {150.0, 874.0}) {
            glow(c, x, 768 - 560, 90, hex(0xfff3b0, 0.6));
            roundRect(c, designBox(x, 522, 16, 40), 6, woodDark);
            paintShape(
                c,
                [&] {
                    Box shade = designBox(x, 566, 70, 50);
                    pathRoundPolygon(c.cr,
                                     {{shade.x + shade.w * 0.22, shade.y},
                                      {shade.right() - shade.w * 0.22, shade.y},
                                      {shade.right(), shade.bottom()},
                                      {shade.x, shade.bottom()}},
                                     8);
                },
                orange, 60);
            circle(c, x, 768 - 536, 7, yellow, {2, false, false});
        }
        // A panelled dado along the bottom of the wall.
        double fy = c.h - floorY;
        roundRect(c, {-10, fy - 96, c.w + 20, 96}, 0, lighter(wall, 0.25), {0, false, false});
        const double gap = 18, panel = (c.w - 7 * gap) / 6;
        for (int i = 0; i < 6; ++i)
            roundRect(c, {gap + i * (panel + gap), fy - 80, panel, 60}, 10, lighter(wall, 0.4),
                      {2.5, false, false, darker(wall, 0.2)});
        roundRect(c, {-10, fy - 104, c.w + 20, 14}, 6, woodLight, {3, false, true});
        // A picture rail high on the wall; the frame's cord hangs from two
        // hooks on it down to the nail where the frames go.
        roundRect(c, {-10, 56, c.w + 20, 16}, 6, woodLight, {3, false, true});
        strokeLine(c, {{430, 72}, {512, c.h - 642}, {594, 72}}, 4, kInk);
        for (double x : {430.0, 594.0})
            circle(c, x, 70, 7, yellow, {2.5, false, false});
        circle(c, 512, c.h - 642, 8, yellow);
    } else if (name == "mirror_task") {
        // A pedestal sink under the mirror: it is a bathroom.
        roundRect(c, designBox(522, 118, 60, 70), 14, white);
        paintShape(
            c,
            [&] {
                Box basin = designBox(522, 174, 260, 56);
                cairo_move_to(c.cr, basin.x, basin.y);
                cairo_line_to(c.cr, basin.right(), basin.y);
                cairo_curve_to(c.cr, basin.right(), basin.bottom(), basin.right() - 40,
                               basin.bottom() + 6, basin.cx(), basin.bottom() + 6);
                cairo_curve_to(c.cr, basin.x + 40, basin.bottom() + 6, basin.x, basin.bottom(),
                               basin.x, basin.y);
                cairo_close_path(c.cr);
            },
            white, 60);
        for (double x : {432.0, 612.0})
            circle(c, x, 768 - 192, 9, lighter(blue, 0.4), {3, false, false});
        roundRect(c, designBox(951, 252, 90, 14), 7, hex(0x8a7a96));  // towel hook for the napkin
        roundRect(c, designBox(880, 92, 260, 26), 10, wood);          // a little bench
    } else if (name == "window_task") {
        roundRect(c, designBox(516, 110, 560, 30), 10, lighter(wood, 0.2));  // the sill
    } else if (name == "floor_task") {
        drawWindow(c, designBox(200, 620, 200, 180), white, 0);
        drawSofa(c, designBox(700, 560, 360, 220), teal);
    }
}

// The bookcase of the book task: the book rows stand on boards at fixed
// heights so that the shelf books line up with them.
void bookStand(Canvas& c) {
    Colour w = c.colour(0, wood);
    Box b = c.full();
    groundShadow(c, b.cx(), b.h - 10, b.w * 0.5, 12);
    roundRect(c, {4, 0, b.w - 8, b.h - 30}, 24, w);
    for (double x : {30.0, b.w - 70})
        roundRect(c, {x, b.h - 40, 40, 38}, 8, darker(w, 0.2));
    // Compartments: rows of books stand on boards at y 113 and 278.
    for (double x0 : {46.0, 516.0}) {
        drawShelfBack(c, {x0, 8, 258, 106}, 10, w);
        drawShelfBack(c, {x0, 134, 258, 145}, 10, w);
        roundRect(c, {x0 - 4, 110, 266, 16}, 6, lighter(w, 0.15), {-1, false, true});
        roundRect(c, {x0 - 4, 276, 266, 16}, 6, lighter(w, 0.15), {-1, false, true});
    }
    // Middle: a little cupboard with a clock on top.
    roundRect(c, {326, 60, 168, 232}, 14, lighter(w, 0.12));
    roundRect(c, {338, 150, 68, 130}, 10, lighter(w, 0.28));
    roundRect(c, {414, 150, 68, 130}, 10, lighter(w, 0.28));
    circle(c, 396, 215, 7, yellow);
    circle(c, 424, 215, 7, yellow);
    circle(c, 410, 100, 34, cream);
    strokeLine(c, {{410, 100}, {410, 78}}, 4, kInk);
    strokeLine(c, {{410, 100}, {426, 108}}, 4, kInk);
    // Drawers below the shelves.
    for (int i = 0; i < 3; ++i) {
        roundRect(c, {46.0 + i * 250 + (i == 2 ? 0 : 0), 306, 226, 108}, 12, lighter(w, 0.12));
        roundRect(c, {129.0 + i * 250, 350, 60, 18}, 9, yellow);
    }
}

// The shoe stand: three rows in two columns, boards under each row of shoes.
void shoeStand(Canvas& c) {
    Colour w = c.colour(0, wood);
    std::vector<std::string> badges;
    {
        std::string list = c.option("badges");
        for (size_t at = 0; at <= list.size();) {
            size_t comma = std::min(list.find(',', at), list.size());
            badges.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
        badges.resize(6);
    }
    groundShadow(c, c.w / 2, c.h - 8, c.w * 0.5, 10);
    // The stand's top edge stays clear below the task's title strip (design y
    // 671, 60 below this picture's top when drawn at (391, 511)).
    const double top = 68;
    roundRect(c, {2, top, c.w - 4, c.h - top - 8}, 22, w);
    // The boards stay where the game puts the shoes; the compartments are
    // only a little taller than a shoe, so the shoes fill them, and a badge at
    // the top of each shows which pair lives there by its colour and by the
    // pair's pattern (the label's "badges=" list, in stand order).
    const double boards[] = {140, 289, 416};
    const double tops[] = {top + 10, 192, 320};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            double x0 = col ? 206.0 : 14.0;
            drawShelfBack(c, {x0, tops[row], 180, boards[row] - tops[row]}, 10, w);
            roundRect(c, {x0 - 4, boards[row], 188, 12}, 5, lighter(w, 0.15), {-1, false, true});
            const ShoeColours& pair = kShoePairs[row * 2 + col];
            const double tx = x0 + 90, ty = tops[row] + 13, tr = 12;
            auto badge = [&] { pathEllipse(c.cr, tx, ty, tr * 1.35, tr); };
            paintFlat(c, badge, pair.body, 0);
            fillPattern(c, badges[row * 2 + col], badge, {tx - tr * 1.4, ty - tr, tr * 2.8, tr * 2},
                        tr * 0.8, patternInk(pair.body));
            paintFlat(c, badge, hex(0, 0), 2.5);
        }
    // Carved hearts on the wood between the rows.
    for (int row = 0; row < 2; ++row)
        for (double x : {104.0, 296.0})
            paintFlat(
                c, [&] { pathHeart(c.cr, x, (boards[row] + 12 + tops[row + 1]) / 2, 12); },
                lighter(w, 0.2), 2, darker(w, 0.35));
}

// The TV stand of the DVD task: the DVD player stands on its top board, the
// seven rack places run along its lower shelf as slots.
void tvStand(Canvas& c) {
    Colour w = c.colour(0, wood);
    groundShadow(c, c.w / 2, c.h - 6, c.w * 0.5, 10);
    roundRect(c, {6, 90, c.w - 12, 172}, 18, w);
    roundRect(c, {0, 82, c.w, 20}, 8, lighter(w, 0.15));
    for (double x : {20.0, c.w - 50})
        roundRect(c, {x, 258, 30, 20}, 6, darker(w, 0.2));
    drawShelfBack(c, {18, 148, 486, 106}, 10, w);
    roundRect(c, {18, 110, 486, 30}, 8, lighter(w, 0.1));
    // The seven places of the rack, sunk into the shelf where each DVD will
    // stand, so the goal shows before the first disc goes in (the rack
    // pictures' design points, less the stand's top left corner (237, 480)).
    const Point places[] = {{294, 265}, {352, 275}, {413, 275}, {479, 280},
                            {553, 280}, {630, 280}, {706, 272}};
    for (Point p : places) {
        Box slot{p.x - 237 - 22, 480 - p.y - 36, 44, 72};
        slot.y = std::min(slot.y, 250 - slot.h);
        roundRect(c, slot, 7, darker(w, 0.45), {-1, false, false});
        cairo_save(c.cr);
        pathRoundRect(c.cr, slot.inset(4), 5);
        setColour(c.cr, withAlpha(lighter(w, 0.45), 0.9));
        cairo_set_line_width(c.cr, 2.5);
        const double dash[] = {6, 5};
        cairo_set_dash(c.cr, dash, 2, 0);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
        circle(c, slot.cx(), slot.y + slot.h * 0.42, 9, withAlpha(lighter(w, 0.3), 0.7),
               {0, false, false});
    }
    roundRect(c, {516, 110, 70, 144}, 10, lighter(w, 0.2));
    circle(c, 551, 182, 8, yellow);
}

void messySofaCorner(Canvas& c) {
    // The sofa with cushions thrown about, a table and a rug, toys and
    // rubbish all over; the tidy pictures replace it part by part.
    Box b = c.full();
    drawRug(c, b.part(0.0, 0.66, 0.98, 0.32), hex(0xc7b8a8));
    cairo_save(c.cr);
    cairo_translate(c.cr, b.w * 0.5, b.h * 0.3);
    cairo_rotate(c.cr, -0.03);
    drawSofa(c, {-b.w * 0.4, -b.h * 0.26, b.w * 0.8, b.h * 0.44}, orange);
    cairo_restore(c.cr);
    drawLongTable(c, b.part(0.3, 0.52, 0.42, 0.22), wood);
    const char* things[] = {"banana", "paper",  "ball",       "car",  "duck",
                            "juice",  "blocks", "apple_core", "paper"};
    const Colour colours[] = {yellow, white, red, blue, yellow, green, red, red, white};
    Point at[] = {{0.12, 0.72}, {0.3, 0.84}, {0.8, 0.78}, {0.6, 0.86}, {0.3, 0.2},
                  {0.45, 0.46}, {0.7, 0.22}, {0.9, 0.6},  {0.05, 0.5}};
    for (int i = 0; i < 9; ++i)
        drawToy(c, {b.w * at[i].x - 30, b.h * at[i].y - 28, 60, 56}, things[i], colours[i]);
    drawClothing(c, {b.w * 0.55, b.h * 0.08, 90, 70}, "socks", pink, white);
}

void messyBedFloor(Canvas& c) {
    // Design x = picture x + 251, design y = 470 - picture y.
    auto box = [](double dx, double dy, double w, double h) {
        return Box{dx - 251 - w / 2, 470 - dy - h / 2, w, h};
    };
    drawBed(c, box(846, 340, 300, 240), purple, true);
    // Each piece lies on one of the hub's bed hotspots and is drawn about the size
    // of its box, so what looks tappable is: nothing lies where no hotspot is.
    struct Thing {
        double x, y, w, h;  // the hotspot's centre and size
        const char* kind;
        Colour colour;
    };
    const double grow = 1.35;  // the drawing's box to the hotspot's; the outline fills less
    Thing things[] = {{312, 211, 42, 56, "shirt", blue},    {485, 223, 60, 64, "pants", green},
                      {894, 156, 40, 40, "socks", red},     {597, 146, 40, 48, "dress", pink},
                      {758, 144, 40, 48, "shorts", orange}, {575, 316, 40, 48, "tshirt", yellow}};
    for (const Thing& t : things) {
        cairo_save(c.cr);
        Box bb = box(t.x, t.y, t.w * grow, t.h * grow);
        cairo_translate(c.cr, bb.cx(), bb.cy());
        cairo_rotate(c.cr, c.uniform(-0.3, 0.3));
        drawClothing(c, {-bb.w / 2, -bb.h / 2, bb.w, bb.h}, t.kind, t.colour, white);
        cairo_restore(c.cr);
    }
    drawGiftBox(c, box(978, 234, 90, 90), purple, false);
    drawTeddy(c, box(850, 392, 70, 80), hex(0xc98a4b));  // sitting on the rumpled blanket
}

// A picture frame of one shape; "outline" draws the dark place on the wall
// where that frame hangs.
void shapePath(cairo_t* cr, const std::string& shape, Box b) {
    if (shape == "circle") {
        pathEllipse(cr, b.cx(), b.cy(), b.w / 2, b.h / 2);
    } else if (shape == "semicircle") {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, b.x, b.bottom());
        cairo_curve_to(cr, b.x, b.y - b.h * 0.3, b.right(), b.y - b.h * 0.3, b.right(), b.bottom());
        cairo_close_path(cr);
    } else {
        pathRoundRect(cr, b, std::min(b.w, b.h) * 0.1);
    }
}

void shapeFrame(Canvas& c, bool outline) {
    std::string shape = c.option("shape", "square");
    Box b = c.full().inset(std::max(6.0, std::min(c.w, c.h) * 0.06));
    double t = std::min(b.w, b.h) * 0.16;
    Box in = shape == "semicircle" ? Box{b.x + t, b.y + t * 0.8, b.w - 2 * t, b.h - 1.6 * t}
                                   : b.inset(t);
    if (outline) {
        // Where the frame goes: a ghost of the frame in its colour, a faint
        // ring with a dashed edge inside and out, and a light middle.
        Colour tint = c.colour(0, grey);
        Colour edge = darker(tint, 0.4);
        cairo_save(c.cr);
        shapePath(c.cr, shape, b);
        shapePath(c.cr, shape, in);
        cairo_set_fill_rule(c.cr, CAIRO_FILL_RULE_EVEN_ODD);
        setColour(c.cr, withAlpha(tint, 0.35));
        cairo_fill(c.cr);
        cairo_restore(c.cr);
        paintFlat(
            c, [&] { shapePath(c.cr, shape, in); }, hex(0xffffff, 0.45), 0);
        for (const Box& ring : {b, in}) {
            cairo_save(c.cr);
            cairo_new_path(c.cr);
            shapePath(c.cr, shape, ring);
            setColour(c.cr, edge);
            cairo_set_line_width(c.cr, std::max(4.0, b.w * 0.03));
            cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
            double dash[] = {b.w * 0.05, b.w * 0.05};
            cairo_set_dash(c.cr, dash, 2, 0);
            cairo_stroke(c.cr);
            cairo_restore(c.cr);
        }
        return;
    }
    Colour frame = c.colour(0, pink);
    paintShape(
        c, [&] { shapePath(c.cr, shape, b); }, frame, std::min(b.w, b.h));
    cairo_save(c.cr);
    shapePath(c.cr, shape, in);
    cairo_clip(c.cr);
    setColour(c.cr, hex(0xdff4ff));
    cairo_paint(c.cr);
    // A little picture inside: sun, hills.
    ellipse(c, in.cx(), in.bottom() + in.h * 0.1, in.w * 0.7, in.h * 0.35, green,
            {-1, false, false});
    circle(c, in.x + in.w * 0.68, in.y + in.h * 0.35, std::min(in.w, in.h) * 0.16, yellow,
           {-1, false, false});
    cairo_restore(c.cr);
    paintFlat(
        c, [&] { shapePath(c.cr, shape, in); }, hex(0, 0), c.line(b.w) * 0.7);
    circle(c, b.cx(), b.y + t * 0.45, std::min(b.w, b.h) * 0.05, yellow, {2, false, false});
}

void registerExtraScenePainters(PainterRegistry& r) {
    r.add("shape_frame", [](Canvas& c) { shapeFrame(c, false); });
    r.add("shape_outline", [](Canvas& c) { shapeFrame(c, true); });
    r.add("frame_panel", [](Canvas& c) {
        Box b = c.full().inset(6);
        roundRect(c, b, 40, c.colour(0, woodLight));
        roundRect(c, b.inset(18), 28, lighter(c.colour(0, woodLight), 0.3), {-1, false, false});
        for (int i = 0; i < 5; ++i) {
            double x = std::array<double, 5>{174, 345, 536, 712, 863}[i] - 14;
            ellipse(c, x, b.bottom() - 40, 60, 10, hex(0x3b2a45, 0.15), {0, false, false});
        }
    });
    r.add("dvd_player", [](Canvas& c) {
        Box b = c.full().inset(4);
        roundRect(c, b, 10, hex(0x5b4b66));
        roundRect(c, b.part(0.06, 0.3, 0.5, 0.22), 4, hex(0x2c2a3a), {-1, false, false});
        roundRect(c, b.part(0.64, 0.25, 0.16, 0.4), 4, hex(0x7fe3ff), {2, false, false});
        circle(c, b.x + b.w * 0.9, b.cy(), b.h * 0.18, green, {2, false, false});
    });
    r.add("curtain_rod", [](Canvas& c) {
        Box b = c.full().inset(6);
        roundRect(c, b.part(0.03, 0.3, 0.94, 0.3), 8, hex(0x8a7a96));
        circle(c, b.x + 14, b.cy(), 16, yellow);
        circle(c, b.right() - 14, b.cy(), 16, yellow);
        paintShape(
            c,
            [&] {
                cairo_move_to(c.cr, b.x + b.w * 0.12, b.y + b.h * 0.5);
                for (int i = 0; i < 8; ++i)
                    cairo_curve_to(c.cr, b.x + b.w * (0.12 + i * 0.095 + 0.03), b.bottom() + 8,
                                   b.x + b.w * (0.12 + i * 0.095 + 0.065), b.bottom() + 8,
                                   b.x + b.w * (0.12 + (i + 1) * 0.095), b.y + b.h * 0.5);
                cairo_close_path(c.cr);
            },
            pink, b.h);
    });
    r.add("curtains", [](Canvas& c) {
        // Only the two drapes; the middle stays clear for the glass.
        double dw = c.w * 0.19;
        for (int side = 0; side < 2; ++side) {
            double x0 = side ? c.w - dw - 4 : 4;
            paintShape(
                c,
                [&] {
                    // Along the top from the outer edge to the inner one,
                    // then the inner edge curves to its tie-back.
                    cairo_move_to(c.cr, side ? x0 + dw : x0, 4);
                    cairo_line_to(c.cr, side ? x0 : x0 + dw, 4);
                    if (side)
                        cairo_curve_to(c.cr, x0 - dw * 0.1, c.h * 0.5, x0 + dw * 0.5, c.h * 0.7,
                                       x0 + dw * 0.3, c.h - 6);
                    else
                        cairo_curve_to(c.cr, x0 + dw * 1.1, c.h * 0.5, x0 + dw * 0.5, c.h * 0.7,
                                       x0 + dw * 0.7, c.h - 6);
                    cairo_line_to(c.cr, side ? x0 + dw : x0, c.h - 6);
                    cairo_close_path(c.cr);
                },
                c.colour(0, pink), dw);
            for (int i = 0; i < 3; ++i) {
                double x = x0 + dw * (0.2 + i * 0.25);
                strokeLine(c, {{x, 12}, {x + (side ? -8 : 8), c.h * 0.6}}, 4,
                           lighter(c.colour(0, pink), 0.4));
            }
            roundRect(c, {x0 + dw * 0.15, c.h * 0.52, dw * 0.7, 22}, 10, yellow);
        }
    });
    r.add("dust_layer", [](Canvas& c) {
        // Dust spread over the floor, thick enough to see where it has gone.
        Box b = c.full();
        for (int i = 0; i < 70; ++i) {
            double x = c.uniform(b.w * 0.06, b.w * 0.94), y = c.uniform(b.h * 0.12, b.h * 0.88);
            double rx = c.uniform(30, 60), ry = c.uniform(18, 34);
            paintFlat(
                c, [&] { pathCloud(c.cr, x, y, rx, ry, 6, 0.4, c.uniform(0, 3)); },
                withAlpha(mix(hex(0xa89a8c), hex(0x8c7f72), c.uniform(0, 1)), 0.55), 0);
        }
        for (int i = 0; i < 120; ++i)
            circle(c, c.uniform(b.w * 0.05, b.w * 0.95), c.uniform(b.h * 0.1, b.h * 0.9),
                   c.uniform(2, 5), hex(0x6b5f55, 0.7), {0, false, false});
        const Point fluff[] = {{0.14, 0.3}, {0.36, 0.62}, {0.5, 0.24},
                               {0.64, 0.7}, {0.8, 0.36},  {0.9, 0.74}};
        for (Point f : fluff)
            drawDustHeap(c, {b.w * f.x - 40, b.h * f.y - 25, 80, 50}, hex(0xb5a898));
    });
}

}  // namespace

void registerRoomPainters(PainterRegistry& r) {
    registerExtraScenePainters(r);
    r.add("room", [](Canvas& c) { scene(c, c.option("scene", "plain")); });
    r.add("book_stand", bookStand);
    r.add("shoe_stand", shoeStand);
    r.add("tv_stand", tvStand);
    r.add("messy_sofa_corner", messySofaCorner);
    r.add("messy_bed_floor", messyBedFloor);
    r.add("tidy_shoe_rack", [](Canvas& c) { drawFilledShoeRack(c, c.full()); });
    r.add("tidy_table", [](Canvas& c) {
        // The coffee table put straight: a lace runner hanging over its front
        // edge and a vase of flowers on it.
        drawLongTable(c, c.full().part(0.04, 0.25, 0.92, 0.72), wood);
        Box runner = c.full().part(0.3, 0.22, 0.4, 0.42);
        paintShape(
            c,
            [&] {
                cairo_move_to(c.cr, runner.x, runner.y);
                cairo_line_to(c.cr, runner.right(), runner.y);
                cairo_line_to(c.cr, runner.right(), runner.bottom() - 8);
                const int scallops = 5;
                double r = runner.w / scallops / 2;
                for (int i = 0; i < scallops; ++i)
                    cairo_arc(c.cr, runner.right() - r * (2 * i + 1), runner.bottom() - 8, r, 0,
                              M_PI);
                cairo_close_path(c.cr);
            },
            cream, c.h * 0.4);
        for (int i = 0; i < 5; ++i)
            circle(c, runner.x + runner.w * (0.1 + i * 0.2), runner.bottom() - 6, 4, pink,
                   {1.5, false, false});
        strokeLine(c,
                   {{runner.x + 6, runner.y + runner.h * 0.3},
                    {runner.right() - 6, runner.y + runner.h * 0.3}},
                   2.5, lighter(pink, 0.3));
        // A vase of flowers on the runner.
        Box vase{c.w * 0.45, c.h * 0.02, c.w * 0.1, c.h * 0.26};
        for (int i = -1; i <= 1; ++i)
            strokeLine(c, {{vase.cx(), vase.y + vase.h * 0.4}, {vase.cx() + i * 12, c.h * 0.06}}, 3,
                       darker(green, 0.2));
        for (int i = -1; i <= 1; ++i)
            circle(c, vase.cx() + i * 13, c.h * 0.07 - (i == 0 ? 4 : 0), 8.5, i ? pink : yellow);
        paintShape(
            c,
            [&] {
                pathRoundPolygon(c.cr,
                                 {{vase.x + vase.w * 0.2, vase.y + vase.h * 0.35},
                                  {vase.right() - vase.w * 0.2, vase.y + vase.h * 0.35},
                                  {vase.right(), vase.bottom()},
                                  {vase.x, vase.bottom()}},
                                 6);
            },
            blue, vase.w);
    });
    r.add("dust_patch", [](Canvas& c) {
        // A dusty patch of floor: a grey film with specks, and fluff balls on it.
        paintFlat(
            c,
            [&] { pathCloud(c.cr, c.w * 0.5, c.h * 0.58, c.w * 0.46, c.h * 0.34, 11, 0.18, 0.7); },
            hex(0x8c8276, 0.35), 0);
        paintFlat(
            c, [&] { pathCloud(c.cr, c.w * 0.46, c.h * 0.6, c.w * 0.32, c.h * 0.22, 9, 0.2, 1.9); },
            hex(0x8c8276, 0.3), 0);
        for (int i = 0; i < 40; ++i) {
            double a = c.uniform(0, 2 * M_PI), d = std::sqrt(c.uniform(0, 1));
            circle(c, c.w * 0.5 + std::cos(a) * d * c.w * 0.42,
                   c.h * 0.6 + std::sin(a) * d * c.h * 0.3, c.uniform(1.5, 3.5), hex(0x5e554c, 0.7),
                   {0, false, false});
        }
        const double spots[][3] = {{0.2, 0.5, 0.3}, {0.52, 0.38, 0.36}, {0.8, 0.56, 0.28}};
        for (const auto& sp : spots) {
            double w = c.w * sp[2], h = w * 0.62;
            drawDustHeap(c, {c.w * sp[0] - w / 2, c.h * sp[1] - h / 2, w, h}, hex(0xb5a898));
        }
    });
}

}  // namespace assetgen
