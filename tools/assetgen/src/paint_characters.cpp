// The child character of the title screen and the map, its blinking eye
// frames, and the pointing hint hand.
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

namespace {

const Colour kHair = hex(0x7a4a2a);
const Colour kShirt = hex(0x4fb3ff);

// The eyes sit 38 pixels either side of the picture's centre line and 39
// pixels above its centre, where the blinking eye sprites are laid over them.
constexpr double kEyeDx = 38, kEyeDy = 39, kEyeRadius = 19;

void openEye(Canvas& c, double x, double y, double s) {
    ellipse(c, x, y, s * 0.42, s * 0.55, kInk, {0, false, false});
    circle(c, x - s * 0.12, y - s * 0.2, s * 0.16, white, {0, false, false});
    circle(c, x + s * 0.14, y + s * 0.16, s * 0.07, white, {0, false, false});
}

}  // namespace

void drawBaby(Canvas& c, Box b) {
    double cx = b.cx(), ey = b.cy() - kEyeDy;
    double headR = 82;
    double headY = ey - 6;
    groundShadow(c, cx, b.bottom() - 6, 62, 8);
    // Legs and shoes.
    for (int s : {-1, 1}) {
        roundRect(c, {cx + s * 26 - 14, b.bottom() - 52, 28, 40}, 12, hex(0x5b6bd5));
        ellipse(c, cx + s * 30, b.bottom() - 14, 22, 11, red);
    }
    // Arms waving.
    for (int s : {-1, 1}) {
        cairo_save(c.cr);
        cairo_translate(c.cr, cx + s * 44, headY + headR + 28);
        cairo_rotate(c.cr, s * -0.9);
        roundRect(c, {-11, -46, 22, 50}, 11, kShirt);
        circle(c, 0, -46, 13, skin);
        cairo_restore(c.cr);
    }
    // Body: a T-shirt with a star.
    roundRect(c, {cx - 48, headY + headR - 14, 96, 84}, 34, kShirt);
    star(c, cx, headY + headR + 26, 18, yellow, {2.5, false, false});
    // Head, ears, hair.
    circle(c, cx - headR + 4, headY + 8, 16, skin);
    circle(c, cx + headR - 4, headY + 8, 16, skin);
    circle(c, cx, headY, headR, skin, {-1, true, false});
    paintShape(
        c,
        [&] {
            cairo_arc(c.cr, cx, headY - 4, headR + 2, M_PI * 1.05, M_PI * 1.95);
            cairo_curve_to(c.cr, cx + 40, headY - 40, cx + 10, headY - 30, cx - 10, headY - 50);
            cairo_curve_to(c.cr, cx - 30, headY - 34, cx - 60, headY - 40, cx - headR + 2,
                           headY - 20);
            cairo_close_path(c.cr);
        },
        kHair, 80);
    paintShape(c,
               [&] {
                   cairo_move_to(c.cr, cx - 6, headY - headR + 4);
                   cairo_curve_to(c.cr, cx - 10, headY - headR - 26, cx + 22, headY - headR - 24,
                                  cx + 14, headY - headR - 6);
               },
               kHair, 20, {4, false, false});
    // Cheeks, eyes, smile.
    ellipse(c, cx - kEyeDx - 12, ey + 26, 14, 9, hex(0xff8fa8, 0.65), {0, false, false});
    ellipse(c, cx + kEyeDx + 12, ey + 26, 14, 9, hex(0xff8fa8, 0.65), {0, false, false});
    openEye(c, cx - kEyeDx, ey, kEyeRadius);
    openEye(c, cx + kEyeDx, ey, kEyeRadius);
    paintShape(c,
               [&] {
                   cairo_arc(c.cr, cx, ey + 30, 16, 0.1 * M_PI, 0.9 * M_PI);
                   cairo_close_path(c.cr);
               },
               hex(0xe0525f), 30, {3, false, false});
}

void registerCharacterPainters(PainterRegistry& r) {
    r.add("baby", [](Canvas& c) { drawBaby(c, c.full()); });
    // One frame of the blink, on a patch of skin that covers the drawn eye.
    r.add("baby_eye", [](Canvas& c) {
        int frame = static_cast<int>(c.optionNumber("frame", 1));
        double x = c.w / 2, y = c.h / 2;
        circle(c, x, y, std::min(c.w, c.h) / 2 - 0.5, skin, {0, false, false});
        if (frame == 1) {
            openEye(c, x, y, kEyeRadius);
        } else if (frame == 2) {
            openEye(c, x, y, kEyeRadius);
            cairo_save(c.cr);
            cairo_rectangle(c.cr, 0, 0, c.w, y + 1);
            cairo_clip(c.cr);
            circle(c, x, y, kEyeRadius * 0.75, skin, {0, false, false});
            cairo_restore(c.cr);
            strokeLine(c, {{x - kEyeRadius * 0.5, y}, {x + kEyeRadius * 0.5, y}}, 3.5, kInk);
        } else {
            cairo_save(c.cr);
            cairo_new_path(c.cr);
            cairo_arc(c.cr, x, y - 4, kEyeRadius * 0.5, 0.15 * M_PI, 0.85 * M_PI);
            setColour(c.cr, kInk);
            cairo_set_line_width(c.cr, 4);
            cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(c.cr);
            cairo_restore(c.cr);
        }
    });
    // A friendly pointing hand; the fingertip points up and to the left.
    r.add("hint_hand", [](Canvas& c) {
        // The picture's centre is where the hand points, so that the hand
        // touches the target it moves to.
        double s = std::min(c.w / 210.0, c.h / 250.0);
        cairo_save(c.cr);
        cairo_translate(c.cr, c.w / 2 - 27 * s, c.h / 2 - 24 * s);
        cairo_scale(c.cr, s, s);
        Colour hand = hex(0xffe0c4);
        // Cuff.
        cairo_save(c.cr);
        cairo_translate(c.cr, 98, 122);
        cairo_rotate(c.cr, -0.6);
        roundRect(c, {-24, -14, 48, 30}, 10, hex(0x4fb3ff));
        cairo_restore(c.cr);
        // Palm and folded fingers.
        cairo_save(c.cr);
        cairo_translate(c.cr, 72, 88);
        cairo_rotate(c.cr, -0.6);
        roundRect(c, {-30, -22, 60, 56}, 22, hand);
        for (int i = 0; i < 3; ++i)
            roundRect(c, {4.0, -14.0 + i * 15, 36, 16}, 8, hand);
        // Thumb.
        roundRect(c, {-42, -6, 26, 18}, 9, hand);
        // Index finger, pointing.
        roundRect(c, {-13, -78, 24, 64}, 12, hand);
        ellipse(c, -1, -70, 7, 5, hex(0xffffff, 0.8), {0, false, false});
        cairo_restore(c.cr);
        cairo_restore(c.cr);
    });
}

}  // namespace assetgen
