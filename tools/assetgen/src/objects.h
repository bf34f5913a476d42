// Reusable drawings of the game's things (furniture, clothes, toys, tools),
// each fitted into a box. The painters draw them alone as a picture of their
// own, or several together into a room or a scene.
#pragma once

#include <string>

#include "draw.h"

namespace assetgen {

// A box around a design point of a full 1024 x 768 screen (design y is up).
Box designBox(double cx, double cy, double w, double h);

// Palette of the game.
namespace palette {
inline const Colour wood = hex(0xc98a4b);
inline const Colour woodLight = hex(0xe4b07a);
inline const Colour woodDark = hex(0x9a6232);
inline const Colour red = hex(0xf2545b);
inline const Colour blue = hex(0x3d8bfd);
inline const Colour pink = hex(0xff8fc7);
inline const Colour yellow = hex(0xffd23f);
inline const Colour green = hex(0x5cc96b);
inline const Colour orange = hex(0xff9f43);
inline const Colour purple = hex(0xa77bf3);
inline const Colour teal = hex(0x2ec4b6);
inline const Colour cream = hex(0xfff4dc);
inline const Colour white = hex(0xffffff);
inline const Colour grey = hex(0xb8b2c2);
inline const Colour dust = hex(0xa89a8c);
inline const Colour glass = hex(0xbfe8ff);
inline const Colour skin = hex(0xffd2b0);
}  // namespace palette

// The six pairs of the shoe task (its manifest rows, in stand order: left and
// right column, top row first), so that the room's tidy shoe box and shoe pile
// show the same shoes.
struct ShoeColours {
    Colour body, accent;
    const char* pattern;  // the pair's second cue, as on its manifest rows
};
inline const ShoeColours kShoePairs[6] = {
    {hex(0xffc59e), hex(0xff8a3d), "dots"},    {hex(0xa77bf3), hex(0xffd23f), "stars"},
    {hex(0xa0304a), hex(0xffd23f), "stripes"}, {hex(0x5cc96b), hex(0xffffff), "zigzag"},
    {hex(0xffd23f), hex(0x3d8bfd), "hearts"},  {hex(0xff8fc7), hex(0xffffff), "checks"}};

// Furniture (paint_furniture.cpp).
// The inside back of a shelf compartment.
void drawShelfBack(Canvas& c, Box b, double radius, Colour wood);
void drawBookcase(Canvas& c, Box b, Colour wood, bool messy, bool withBooks = true);
void drawLongBookcase(Canvas& c, Box b, Colour wood);
void drawSofa(Canvas& c, Box b, Colour fabric, bool withCover = false);
void drawArmchair(Canvas& c, Box b, Colour fabric);
void drawChair(Canvas& c, Box b, Colour wood, Colour cushion);
void drawFloorLamp(Canvas& c, Box b, Colour shade);
void drawSideTable(Canvas& c, Box b, Colour wood, const std::string& topper);
void drawWindow(Canvas& c, Box b, Colour frame, int dirt, bool curtains = false);
void drawTv(Canvas& c, Box b, bool on);
void drawTvCabinet(Canvas& c, Box b, Colour wood, const std::string& mode);
// hookY > 0: hangs from a wall hook that far below the picture's top.
void drawChandelier(Canvas& c, Box b, Colour colour, bool butterflies, double hookY = 0);
void drawRug(Canvas& c, Box b, Colour colour);
void drawWallPicture(Canvas& c, Box b, Colour frame, const std::string& subject);
void drawCupboard(Canvas& c, Box b, Colour wood, bool openMessy);
void drawBed(Canvas& c, Box b, Colour blanket, bool messy = false);
void drawMirror(Canvas& c, Box b, Colour frame, int dust, bool shiny = false);
void drawShoeRack(Canvas& c, Box b, Colour wood);
// The shoe rack with its six pairs in place.
void drawFilledShoeRack(Canvas& c, Box b);
void drawLongTable(Canvas& c, Box b, Colour wood);
void drawClothShelf(Canvas& c, Box b, Colour wood);
void drawDustbin(Canvas& c, Box b, Colour colour);
void drawToyBox(Canvas& c, Box b, Colour colour);
void drawBasket(Canvas& c, Box b, Colour colour, bool frontOnly, double frontTop = 0.3);
void drawGiftBox(Canvas& c, Box b, Colour colour, bool open);
void drawHanger(Canvas& c, Box b, Colour colour);

// Things (paint_items.cpp).
// `mark` and `pattern` are the second cue of a sort colour (draw.h); empty = none.
void drawBook(Canvas& c, Box b, Colour colour, bool lying = false, std::string_view mark = {});
void drawShoe(Canvas& c, Box b, Colour colour, bool facingLeft, Colour accent,
              std::string_view pattern = {});
void drawShoePair(Canvas& c, Box b, Colour colour, Colour accent, std::string_view pattern = {});
void drawClothing(Canvas& c, Box b, const std::string& kind, Colour colour, Colour accent);
void drawTeddy(Canvas& c, Box b, Colour fur, bool outlineOnly = false);
void drawToy(Canvas& c, Box b, const std::string& kind, Colour colour);
void drawDisc(Canvas& c, Box b, Colour label);
void drawDvdCase(Canvas& c, Box b, Colour colour);
void drawSprayBottle(Canvas& c, Box b, Colour liquid, bool pressed, bool withTrigger = true);
void drawTrigger(Canvas& c, Box b, Colour colour);
void drawSqueegee(Canvas& c, Box b, Colour colour, bool wet);
void drawVacuum(Canvas& c, Box b, Colour colour);
void drawNapkin(Canvas& c, Box b, Colour colour);
void drawBubbles(Canvas& c, Box b, int count);
void drawFoam(Canvas& c, Box b, double alpha);
void drawDirt(Canvas& c, Box b, int amount);
void drawDustHeap(Canvas& c, Box b, Colour colour);
void drawShoePile(Canvas& c, Box b);

// Characters (paint_characters.cpp).
void drawBaby(Canvas& c, Box b);

}  // namespace assetgen
