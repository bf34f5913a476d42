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
    // The face keeps its place (the eye sprites are laid over it); the body is
    // small, high in the picture and leans right, so that the title's sound
    // button, which lands on the picture's lower left, stays clear of it, and
    // on the map the child stands on the room's floor without filling it.
    double cx = b.cx(), ey = b.cy() - kEyeDy;
    double headR = 72;
    double headY = ey - 5;
    // He hops with his body leaning a little to the right, away from the button.
    double neck = headY + headR - 12, waist = neck + 40;
    double bodyX = cx + 10;
    groundShadow(c, cx + 26, waist + 44, 40, 7);
    // Legs kicked out to the lower right, shoes at their ends.
    for (double hip : {bodyX - 14, bodyX + 14}) {
        cairo_save(c.cr);
        cairo_translate(c.cr, hip, waist - 6);
        cairo_rotate(c.cr, -0.5);
        roundRect(c, {-10, 0, 20, 32}, 10, hex(0x5b6bd5));
        ellipse(c, 4, 34, 16, 9, red);
        cairo_restore(c.cr);
    }
    // The left arm hangs down, the right one waves hello above the shoulder.
    cairo_save(c.cr);
    cairo_translate(c.cr, bodyX - 28, neck + 8);
    cairo_rotate(c.cr, 0.35);
    roundRect(c, {-9, 0, 18, 28}, 9, kShirt);
    circle(c, 0, 32, 10, skin);
    cairo_restore(c.cr);
    cairo_save(c.cr);
    cairo_translate(c.cr, bodyX + 24, neck + 10);
    cairo_rotate(c.cr, -2.3);
    roundRect(c, {-9, 0, 18, 44}, 9, kShirt);
    circle(c, 0, 48, 11, skin);
    cairo_restore(c.cr);
    for (int i = 0; i < 2; ++i) {  // little wave marks beside the hand
        double r = 12 + i * 9;
        cairo_save(c.cr);
        cairo_new_path(c.cr);
        cairo_arc(c.cr, bodyX + 58, neck - 22, r, -1.1, 0.3);
        setColour(c.cr, hex(0xffffff, 0.95));
        cairo_set_line_width(c.cr, 4);
        cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(c.cr);
        cairo_restore(c.cr);
    }
    // Body: a T-shirt with a star, leaning.
    cairo_save(c.cr);
    cairo_translate(c.cr, bodyX, neck);
    cairo_rotate(c.cr, -0.12);
    roundRect(c, {-32, 0, 64, waist - neck + 4}, 22, kShirt);
    star(c, 0, 22, 12, yellow, {2.5, false, false});
    cairo_restore(c.cr);
    // Head, ears, hair.
    circle(c, cx - headR + 2, headY + 8, 14, skin);
    circle(c, cx + headR - 2, headY + 8, 14, skin);
    circle(c, cx, headY, headR, skin, {-1, true, false});
    paintShape(
        c,
        [&] {
            cairo_arc(c.cr, cx, headY - 4, headR + 2, M_PI * 1.05, M_PI * 1.95);
            cairo_curve_to(c.cr, cx + 36, headY - 36, cx + 9, headY - 27, cx - 9, headY - 45);
            cairo_curve_to(c.cr, cx - 27, headY - 31, cx - 54, headY - 36, cx - headR + 2,
                           headY - 18);
            cairo_close_path(c.cr);
        },
        kHair, 80);
    paintShape(c,
               [&] {
                   cairo_move_to(c.cr, cx - 6, headY - headR + 4);
                   cairo_curve_to(c.cr, cx - 10, headY - headR - 24, cx + 20, headY - headR - 22,
                                  cx + 13, headY - headR - 6);
               },
               kHair, 20, {4, false, false});
    // Cheeks, eyes, smile.
    ellipse(c, cx - kEyeDx - 8, ey + 25, 12, 8, hex(0xff8fa8, 0.65), {0, false, false});
    ellipse(c, cx + kEyeDx + 8, ey + 25, 12, 8, hex(0xff8fa8, 0.65), {0, false, false});
    openEye(c, cx - kEyeDx, ey, kEyeRadius);
    openEye(c, cx + kEyeDx, ey, kEyeRadius);
    paintShape(c,
               [&] {
                   cairo_arc(c.cr, cx, ey + 28, 15, 0.1 * M_PI, 0.9 * M_PI);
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
