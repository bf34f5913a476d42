// Drawing helpers for the game's flat, friendly style: rounded shapes with a
// thick dark outline, a light crescent on top and a darker one below, soft
// drop shadows, a bright palette, and Pango text with outlines. Painters draw
// in picture pixels, origin top left, y down.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "manifest.h"

namespace assetgen {

Colour hex(uint32_t rgb, double alpha = 1.0);
Colour mix(Colour a, Colour b, double t);
Colour lighter(Colour c, double t = 0.35);
Colour darker(Colour c, double t = 0.25);
Colour withAlpha(Colour c, double alpha);

// The outline colour of everything.
extern const Colour kInk;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
    double right() const { return x + w; }
    double bottom() const { return y + h; }
    Box inset(double d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    // A sub-box in fractions of this one.
    Box part(double fx, double fy, double fw, double fh) const {
        return {x + fx * w, y + fy * h, fw * w, fh * h};
    }
};

struct Point {
    double x, y;
};

// What a painter draws on: the Cairo context, the picture's size, its
// manifest row (colours, label) and a random source seeded by its name.
class Canvas {
  public:
    Canvas(cairo_t* cr, const PictureRow& row);
    cairo_t* cr;
    double w, h;
    const PictureRow& row;
    std::mt19937 rng;

    Box full() const { return {0, 0, w, h}; }
    // The manifest colour i, or the fallback when the row names fewer.
    Colour colour(size_t i, Colour fallback) const;
    // Whether the label holds the word (labels are blank-separated words).
    bool has(std::string_view word) const;
    // A "key=value" word of the label, or the fallback.
    std::string option(std::string_view key, std::string_view fallback = "") const;
    double optionNumber(std::string_view key, double fallback) const;
    // The outline width that suits a shape of this size.
    double line(double size) const;
    double uniform(double lo, double hi);
};

void setColour(cairo_t* cr, Colour c);

// Path builders (they only build the path).
void pathRoundRect(cairo_t* cr, Box b, double radius);
void pathEllipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation = 0);
// A closed polygon whose corners are rounded by `radius`.
void pathRoundPolygon(cairo_t* cr, const std::vector<Point>& points, double radius);
// A bumpy cloud-like blob around an ellipse.
void pathCloud(cairo_t* cr, double cx, double cy, double rx, double ry, int bumps, double bumpiness,
               double phase = 0);
void pathHeart(cairo_t* cr, double cx, double cy, double size);

using PathFn = std::function<void()>;

struct ShapeStyle {
    double outline = -1;  // -1: by size
    bool shadow = true;
    bool shading = true;
    Colour ink = kInk;
};

// Fills the path with soft shadow, shading and a dark outline; `size` picks
// the outline width when the style leaves it open.
void paintShape(Canvas& c, const PathFn& path, Colour fill, double size, ShapeStyle style = {});
// Flat fill and outline only.
void paintFlat(Canvas& c, const PathFn& path, Colour fill, double outline, Colour ink = kInk);
void strokeLine(Canvas& c, const std::vector<Point>& points, double width, Colour colour,
                bool round = true);

// Convenience shapes.
void roundRect(Canvas& c, Box b, double radius, Colour fill, ShapeStyle style = {});
void ellipse(Canvas& c, double cx, double cy, double rx, double ry, Colour fill,
             ShapeStyle style = {});
void circle(Canvas& c, double cx, double cy, double r, Colour fill, ShapeStyle style = {});
void star(Canvas& c, double cx, double cy, double outer, Colour fill, ShapeStyle style = {});
// A soft shadow on the ground under an object.
void groundShadow(Canvas& c, double cx, double cy, double rx, double ry, double alpha = 0.28);
// A soft radial glow.
void glow(Canvas& c, double cx, double cy, double r, Colour colour);
// A cute face (two eyes and a smile) for toys and the like.
void cuteFace(Canvas& c, double cx, double cy, double size);
// Little grey dust specks and a cloud, for dirty things.
void dustCloud(Canvas& c, double cx, double cy, double rx, double ry, Colour base, int specks);
// One crumb of dust, about `r` in size, stretched and turned at random.
void dustCrumb(Canvas& c, double cx, double cy, double r, Colour colour);
void sparkleGlint(Canvas& c, double cx, double cy, double r, Colour colour);

// The second cue beside a sort colour, so that no child has to tell colours
// apart: a mark ("moon", "heart", "flower", "sun") drawn white with an
// outline, about `size` across; and a pattern ("dots", "stars", "stripes",
// "zigzag", "hearts", "checks") laid over whatever the path covers.
void drawSortMark(Canvas& c, std::string_view mark, double cx, double cy, double size);
void fillPattern(Canvas& c, std::string_view pattern, const PathFn& area, Box extent, double cell,
                 Colour ink);
// The ink a pattern uses on a body of this colour: darker on light colours,
// lighter on dark ones.
Colour patternInk(Colour body);

struct TextStyle {
    std::string family = "Noto Sans";
    double weight = 800;  // Pango weight
    Colour fill = hex(0xffffff);
    Colour outline = kInk;
    double outlineWidth = 6;
    Colour halo = hex(0xffffff, 0);  // an extra light ring outside the outline
    double haloWidth = 0;
    // A second fill colour: the fill runs top to bottom from `fill` to this.
    Colour fillBottom = hex(0, 0);
    bool rightToLeft = false;
};

// Draws one line of text centred on (cx, cy), shrunk until it fits maxWidth
// and maxHeight. Returns the size used.
double drawText(Canvas& c, const std::string& text, double cx, double cy, double size,
                double maxWidth, double maxHeight, const TextStyle& style);

}  // namespace assetgen
