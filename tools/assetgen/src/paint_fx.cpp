// Particle textures: white shapes that the particle colours tint (star,
// glint, soft dot, music note, smoke puff, confetti, bubble).
#include <cmath>

#include "objects.h"
#include "painters.h"

namespace assetgen {

using namespace palette;

// Adds seven painters, each keyed by name. Apart from the fixed margin and corner of fx_confetti,
// sizes are fractions of the canvas, so a texture keeps its proportions at another size.
void registerFxPainters(PainterRegistry& r) {
    r.add("fx_star", [](Canvas& c) {
        glow(c, c.w / 2, c.h / 2, c.w / 2, hex(0xffffff, 0.5));
        paintFlat(
            c, [&] { pathStar(c.cr, c.w / 2, c.h / 2, c.w * 0.42, c.w * 0.2, 5); }, white, 0);
    });
    r.add("fx_glint", [](Canvas& c) {
        glow(c, c.w / 2, c.h / 2, c.w / 2, hex(0xffffff, 0.55));
        sparkleGlint(c, c.w / 2, c.h / 2, c.w * 0.48, white);
    });
    r.add("fx_dot", [](Canvas& c) { glow(c, c.w / 2, c.h / 2, c.w / 2, white); });
    r.add("fx_note", [](Canvas& c) {
        double s = c.w;
        ellipse(c, s * 0.36, s * 0.74, s * 0.2, s * 0.15, white, {s * 0.06, false, false});
        // Both ink strokes come before both white ones. White of 0.06 s over ink of 0.14 s leaves
        // a rim of 0.04 s on each side, and the white corner where stem and flag meet stays
        // unbroken.
        strokeLine(c, {{s * 0.54, s * 0.74}, {s * 0.54, s * 0.14}}, s * 0.14, kInk);
        strokeLine(c, {{s * 0.54, s * 0.14}, {s * 0.84, s * 0.32}}, s * 0.14, kInk);
        strokeLine(c, {{s * 0.54, s * 0.74}, {s * 0.54, s * 0.14}}, s * 0.06, white);
        strokeLine(c, {{s * 0.54, s * 0.14}, {s * 0.84, s * 0.32}}, s * 0.06, white);
    });
    r.add("fx_puff", [](Canvas& c) {
        // The glows sit on an ellipse 1.3 radians apart. Five steps make 6.5, just over a full
        // turn of 6.28, so they spread almost evenly.
        for (int i = 0; i < 5; ++i)
            glow(c, c.w * (0.35 + 0.3 * std::cos(i * 1.3)), c.h * (0.5 + 0.2 * std::sin(i * 1.3)),
                 c.w * 0.32, hex(0xffffff, 0.45));
    });
    r.add("fx_confetti", [](Canvas& c) {
        roundRect(c, c.full().inset(2), 3, white, {0, false, false});
    });
    r.add("fx_bubble", [](Canvas& c) {
        circle(c, c.w / 2, c.h / 2, c.w * 0.44, hex(0xffffff, 0.35),
               {c.w * 0.06, false, false, white});
        ellipse(c, c.w * 0.36, c.h * 0.34, c.w * 0.12, c.w * 0.08, white, {0, false, false});
    });
}

}  // namespace assetgen
