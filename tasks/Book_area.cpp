// Book_area.cpp - book shelving: layout, the table layouts, picking, dragging
// over the rows, correct drops, the finish, the home button and the back key.
#include "tasks/Book_area.h"

#include <algorithm>

#include "app/screens.h"
#include "engine/audio.h"
#include "engine/random.h"

// Runs the shelving game: four coloured books lie on the table and are dragged onto the row of
// their colour, five drops per colour. A touch picks a book, each move of that finger tests the
// rows, and a drop counts while the finger is still moving, not when it lifts. A drop switches
// touch off and hands over to timers, which park the book unseen, slide all four to new spots and
// switch touch on again. kColours supplies what differs between colours, and the colour flags it
// points to decide which books can still be picked and when the task ends.
TIDYTOT_REGISTER_TASK(Book_area)

namespace {
using engine::Rect;
using engine::Vec2;
using tidytot::design;

// What differs between the colours, so that one set of methods serves all four. Positions are
// design coordinates and go through design() before use. The two method pointers exist because the
// timers here are started with a method that takes no argument.
struct ColourData {
    const char* tableImage;
    Vec2 tableStart;    // off-screen to the right, slides in
    float parkingX[4];  // by layout choice 1..4, at kTableY
    const char* shelfImage;
    Vec2 shelfFirstStart;  // the first shelf book slides in from here
    Vec2 shelfFirst;
    float shelfSlide;                          // seconds
    // Entry i belongs to shelf book i + 1, because book 0 stands at shelfFirst. Blue starts at 652
    // and goes on at 687, 722 and so on, 35 apart.
    float shelfX[Book_area::kDropsPerColour];  // the hidden ones, revealed per drop
    float shelfY;
    const char* highlightImage;
    Vec2 highlight;
    float highlightFactorX;
    Rect target;  // design rectangle the book must touch
    float sparkleParkX;
    float outscreenDelay;
    const char* wrongVoice;
    // Points at a flag outside the object. It turns 1 on the colour's fifth drop, and from then on
    // pickable() refuses the book.
    uint8_t* flag;
    void (Book_area::*outscreen)();  // parks the table book after outscreenDelay
    void (Book_area::*touchTrue)();  // touch on again after the drop
};

constexpr const char* kWrongShelf = "no the book doesn't come in that shelf.mp3";
constexpr const char* kDoesNotFit = "a aw it doesn't fit there.mp3";

// Indexed by Book_area::Colour, so the entries must stay in the order blue, red, pink, yellow. The
// image numbers do not follow it: red uses BOOK3.png and pink BOOK2.png.
const ColourData kColours[Book_area::kColourCount] = {
    {.tableImage = "BOOK1.png",
     .tableStart = {6000, 170},
     .parkingX = {1300, 1300, -300, -300},
     .shelfImage = "BOOKS_BLUE.png",
     .shelfFirstStart = {2500, 403},
     .shelfFirst = {652, 403},
     .shelfSlide = 1.6f,
     .shelfX = {687, 722, 757, 792, 827},
     .shelfY = 403,
     .highlightImage = "blue_book_indication.png",
     .highlight = {742, 416},
     .highlightFactorX = 1.1f,
     .target = {{649, 400}, {30, 2}},
     .sparkleParkX = 3500,
     .outscreenDelay = 0.2f,
     .wrongVoice = kWrongShelf,
     .flag = &blue_complete,
     .outscreen = &Book_area::blue_book_outscreen,
     .touchTrue = &Book_area::blue_touch_true},
    {.tableImage = "BOOK3.png",
     .tableStart = {7000, 174},
     .parkingX = {1300, -300, -300, 1300},
     .shelfImage = "BOOKS_RED.png",
     .shelfFirstStart = {-500, 403},
     .shelfFirst = {179, 403},
     .shelfSlide = 1.9f,
     .shelfX = {214, 249, 284, 319, 354},
     .shelfY = 403,
     .highlightImage = "red_book_indication.png",
     .highlight = {261, 416},
     .highlightFactorX = 1.0f,
     .target = {{173, 402}, {30, 2}},
     .sparkleParkX = -3500,
     .outscreenDelay = 0.3f,
     .wrongVoice = kDoesNotFit,
     .flag = &red_complete,
     .outscreen = &Book_area::red_book_outscreen,
     .touchTrue = &Book_area::red_touch_true},
    {.tableImage = "BOOK2.png",
     .tableStart = {8000, 188},
     .parkingX = {1300, -300, 1300, 1300},
     .shelfImage = "BOOK_PINK.png",
     .shelfFirstStart = {2500, 565},
     .shelfFirst = {652, 565},
     .shelfSlide = 2.1f,
     .shelfX = {687, 722, 757, 792, 827},
     .shelfY = 565,
     .highlightImage = "pink_book_indication.png",
     .highlight = {741, 623},
     .highlightFactorX = 1.1f,
     .target = {{646, 565}, {30, 2}},
     .sparkleParkX = 3500,
     .outscreenDelay = 0.3f,
     .wrongVoice = kDoesNotFit,
     .flag = &pink_complete,
     .outscreen = &Book_area::pink_book_outscreen,
     .touchTrue = &Book_area::pink_touch_true},
    {.tableImage = "BOOK4.png",
     .tableStart = {9000, 184},
     .parkingX = {-300, 1300, 1300, -300},
     .shelfImage = "BOOK_YELLOw.png",
     .shelfFirstStart = {-500, 568},
     .shelfFirst = {177, 568},
     .shelfSlide = 1.3f,
     .shelfX = {212, 247, 282, 317, 352},
     .shelfY = 568,
     .highlightImage = "yellow_book_indication.png",
     .highlight = {259, 620},
     .highlightFactorX = 1.0f,
     .target = {{172, 567}, {30, 2}},
     .sparkleParkX = -3500,
     .outscreenDelay = 0.3f,
     .wrongVoice = kWrongShelf,
     .flag = &yellow_complete,
     .outscreen = &Book_area::yellow_book_outscreen,
     .touchTrue = &Book_area::yellow_touch_true},
};

// Height of the table spots and the parking places alike. The entrance may start slightly off it
// (blue at 170, pink at 188) and levels out during the slide.
constexpr float kTableY = 184;
// Tags a table book's slides (home, or to its new spot), so a finger catching
// it on the way ends them.
constexpr int kSlideTag = 1;
// Spot x of blue / red / pink / yellow, by the latest correct colour (0 = none
// yet) and the layout choice 1..4.
constexpr float kSpots[5][4][Book_area::kColourCount] = {
    {{140, 378, 619, 849}, {378, 619, 849, 140}, {619, 849, 140, 378}, {849, 140, 378, 619}},
    {{849, 140, 378, 619}, {849, 378, 619, 140}, {140, 849, 378, 619}, {140, 378, 619, 849}},
    {{140, 849, 378, 619}, {619, 140, 849, 378}, {849, 140, 378, 619}, {619, 849, 140, 378}},
    {{140, 378, 849, 619}, {619, 849, 140, 378}, {378, 619, 849, 140}, {619, 140, 849, 378}},
    {{378, 619, 849, 140}, {140, 378, 619, 849}, {378, 619, 140, 849}, {849, 378, 619, 140}},
};

// Layout and timings.
constexpr Vec2 kBackground{512, 384};
constexpr Vec2 kStandStart{100, 650};
constexpr Vec2 kStand{507, 401};
constexpr float kStandEntrance = 1.0f;
constexpr Vec2 kTable{514, 152};
constexpr float kTableBookSlide = 1.7f;
constexpr float kShelfRotation = -10;
constexpr Vec2 kSparklePark{2800, 619};
// Keeps the sparkle above a dragged book, which is raised to z 1.
constexpr int kSparkleZ = 100;

constexpr float kStartVoiceAt = 1.0f;
constexpr float kColourVoiceAfter = 5.0f;
constexpr float kTouchOnAt = 3.0f;
constexpr float kBlinkHalf = 0.5f;
constexpr float kShelfJump = 0.3f;
constexpr float kShelfJumpHeight = 10;
constexpr float kSparkleStay = 0.3f;
constexpr float kMovementAfterDrop = 0.5f;
constexpr float kReseat = 0.5f;
// Must outlast the re-seating: the books start moving 0.5 s after a drop and slide for 0.5 s, so
// they rest at 1.0 s and touch returns at 1.2 s.
constexpr float kTouchAfterDrop = 1.2f;
constexpr float kReturnToSpot = 0.3f;
constexpr float kHubAfterFinish = 1.0f;
constexpr float kHubAfterHomeButton = 0.5f;

constexpr Book_area::Colour kAllColours[] = {Book_area::kBlue, Book_area::kRed, Book_area::kPink,
                                             Book_area::kYellow};
// The order the rows and highlights are added (later on top).
constexpr Book_area::Colour kRowOrder[] = {Book_area::kYellow, Book_area::kRed, Book_area::kPink,
                                           Book_area::kBlue};
constexpr Book_area::Colour kHighlightOrder[] = {Book_area::kYellow, Book_area::kPink,
                                                 Book_area::kRed, Book_area::kBlue};

// The corner is a point and goes through design(); width and height are lengths and take the scale
// alone. At a scale of 2 by 2, a 30 by 2 target becomes 60 by 4.
Rect designRect(const Rect& r) {
    const Vec2 f = tidytot::fullScale();
    return {design(r.origin), {r.size.width * f.x, r.size.height * f.y}};
}
}  // namespace

// Looks up kSpots by latest colour, layout and book. With red latest (2), layout 3 and the pink
// book, it reads kSpots[2][2][2] = 378. Each group of four in the table holds 140, 378, 619 and
// 849 once, so two books never share a spot; keep that when editing it.
float Book_area::spotX(int lastColour, int choice, Colour book) {
    if (lastColour < 0 || lastColour > kColourCount) lastColour = 0;
    if (choice < 1 || choice > 4) choice = 1;
    if (book < 0 || book >= kColourCount) return kSpots[0][0][0];
    return kSpots[lastColour][choice - 1][book];
}

// Parking lies beyond either end of the table spots, at -300 or 1300, and decides from which side
// a dropped book slides back in. Red in layout 4 waits at 1300 and enters from the right.
float Book_area::parkingX(int choice, Colour book) {
    if (choice < 1 || choice > 4) choice = 1;
    if (book < 0 || book >= kColourCount) return kColours[0].parkingX[0];
    return kColours[book].parkingX[choice - 1];
}

// --- set-up ----------------------------------------------------------------------------

bool Book_area::init() {
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first
    placed_.fill(0);
    last_colour = 0;
    wrong_voice_armed = true;

    const Vec2 full = tidytot::fullScale();
    const float u = tidytot::uniformScale();

    tidytot::addFullScaleSprite(this, "bg.png", kBackground);

    auto* stand = engine::Sprite::create("book_stand.png");
    stand->setPosition(design(kStandStart));
    stand->setScale(0);
    stand->runAction(engine::spawn(engine::scaleTo(kStandEntrance, full.x, full.y),
                                   engine::moveTo(kStandEntrance, design(kStand))));
    addChild(stand);

    tidytot::addFullScaleSprite(this, "TABLE.png", kTable);

    // Must come before the loop, which needs layout_choice to aim each book at its first spot.
    random_no();
    for (Colour c : kAllColours) {
        auto* book = engine::Sprite::create(kColours[c].tableImage);
        book->setPosition(design(kColours[c].tableStart));
        book->setScale(u);
        // This slide carries no kSlideTag, so pick() would not end it. It is over after 1.7 s,
        // well before the touch_true timer at 3 s.
        book->runAction(engine::easeExponentialInOut(
            engine::moveTo(kTableBookSlide, design(spotX(0, layout_choice, c), kTableY))));
        addChild(book);
        table_books_[c] = book;
    }

    for (Colour c : kRowOrder)
        buildShelfRow(c);

    home_button_ = addTaskChrome(kBackArrow | kBar).backArrow;

    for (Colour c : kHighlightOrder)
        buildHighlight(c);

    stars_ = addTaskChrome(kStars).stars;

    sparkle_ = engine::ParticleSystem::create("try_start.plist");
    sparkle_->setPosition(design(kSparklePark));
    tidytot::setFullScale(sparkle_);
    addChild(sparkle_, kSparkleZ);

    scheduleOnce(&Book_area::sound_start, kStartVoiceAt);
    // Later than the longest entrance, the 2.1 s slide of the first pink shelf book.
    scheduleOnce(&Book_area::touch_true, kTouchOnAt);
    return true;
}

void Book_area::random_no() {
    // The low two bits give 0 to 3, and adding 1 gives the layouts 1 to 4 with equal weight. Bits
    // 10, for example, choose layout 3.
    layout_choice = static_cast<int>(engine::randomSource().next32() & 3u) + 1;
}

// Creates all six books of the row at once. The first slides in as the visible sample; the other
// five wait hidden in their final places, so a drop only has to reveal the next one.
void Book_area::buildShelfRow(Colour c) {
    const ColourData& d = kColours[c];
    for (int i = 0; i < kShelfBooksPerRow; ++i) {
        auto* s = engine::Sprite::create(d.shelfImage);
        s->setRotation(kShelfRotation);
        tidytot::setFullScale(s);
        if (i == 0) {
            s->setPosition(design(d.shelfFirstStart));
            s->runAction(engine::easeSineIn(engine::moveTo(d.shelfSlide, design(d.shelfFirst))));
        } else {
            s->setPosition(design(d.shelfX[i - 1], d.shelfY));
            s->setVisible(false);
        }
        addChild(s);
        shelf_books_[c][i] = s;
    }
}

void Book_area::buildHighlight(Colour c) {
    const ColourData& d = kColours[c];
    auto* h = engine::Sprite::create(d.highlightImage);
    h->setPosition(design(d.highlight));
    tidytot::setFullScale(h, d.highlightFactorX, 1);
    h->setVisible(false);
    addChild(h);
    highlights_[c] = h;
}

void Book_area::sound_start() {
    // The id is kept so that picking a book or leaving can cut the voice short. The colour hint
    // follows 5 s later, 6 s after the screen was set up.
    start_voice_id = engine::audio().playEffect("let's put the books in the correct shelf.mp3");
    scheduleOnce(&Book_area::color_match, kColourVoiceAfter);
}

void Book_area::color_match() {
    colour_voice_id = engine::audio().playEffect("look at the color and place it.mp3");
}

// --- touch begin -------------------------------------------------------------------------

// A finished colour's book sits at scale 0 on its spot; its point-sized box
// must not pick it up again (a sixth drop has no shelf book to reveal).
bool Book_area::pickable(Colour c) const {
    return *kColours[c].flag == 0 && placed_[c] < kDropsPerColour;
}

void Book_area::onTouchesBegan(const engine::TouchSet& touches) {
    const auto p = touchPoint(touches, tidytot::TouchStage::Began);
    if (!p) return;
    // One book at a time: while one is held, only the home button answers.
    for (Colour c : kAllColours) {
        // Where books overlap, the first match in the order blue, red, pink, yellow wins.
        if (!held.isHeld() && table_books_[c]->boundingBox().containsPoint(*p) && pickable(c)) {
            // Stores the touch together with the colour, so that later moves can be matched to
            // this finger and a second finger cannot drag the book.
            held.take(c, *touches.front());
            pick(c);
            return;
        }
    }
    // Leaving is final: no drop in the half second can set a colour flag again.
    if (backArrowPressed(*p, &Book_area::scene_replace, kHubAfterHomeButton)) {
        tidytot::resetTaskFlags(tidytot::Task::Book_area);
        stopTaskVoices();
        // Stopping the voices does not cancel those still to come. Without this, a press at 5.7 s
        // would let the colour hint start at 6 s, before the hub opens at 6.2 s.
        unschedule(&Book_area::sound_start);
        unschedule(&Book_area::color_match);
    }
}

void Book_area::pick(Colour c) {
    // Ends a slide still under way, which would otherwise pull the book out from under the finger.
    // The wobble and the blinking started below repeat until correctDrop() or returnHeldPiece()
    // stops them.
    table_books_[c]->stopActionByTag(kSlideTag);
    table_books_[c]->runAction(
        engine::repeatForever(tidytot::pressWobbleAction(tidytot::uniformScale())));
    stopTaskVoices();
    engine::Sprite* h = highlights_[c];
    h->setVisible(true);
    h->runAction(engine::repeatForever(
        engine::sequence(engine::fadeOut(kBlinkHalf), engine::fadeIn(kBlinkHalf))));
}

// --- touch move --------------------------------------------------------------------------

// Over a row: touching its first book, or the book's middle anywhere inside the
// frame that lights up around the row (what a child reads as the place).
bool Book_area::over(Colour book, Colour target) const {
    // Both tests work from boxes, not from what is visible: wrongRow() also asks about rows whose
    // highlight is hidden at that moment.
    engine::Sprite* b = table_books_[book];
    return b->boundingBox().intersectsRect(designRect(kColours[target].target)) ||
           highlights_[target]->boundingBox().containsPoint(b->position());
}

void Book_area::onTouchesMoved(const engine::TouchSet& touches) {
    // The result is not used here; the position below comes from the finger that holds the book.
    touchPoint(touches, tidytot::TouchStage::Moved);
    // Only the finger that picked the book drags it.
    const engine::Touch* finger = held.touchIn(touches);
    if (!finger) return;
    const auto p = touchPointQuiet(finger);
    if (!p) return;
    const Colour c = static_cast<Colour>(held.piece());
    table_books_[c]->setPosition(*p);
    table_books_[c]->setZOrder(1);
    // Tested on every move, so the book drops as soon as it reaches its row. Its own row goes
    // first, which means a book touching two rows is placed and not scolded.
    if (over(c, c)) {
        correctDrop(c);
    } else {
        wrongRow(c);
    }
}

// Speaks at most once per pick-up: a blue book dragged over red and then pink is told off only at
// red. A correct drop or a return to the table arms the voice again.
void Book_area::wrongRow(Colour c) {
    if (!wrong_voice_armed) return;
    for (Colour other : kAllColours) {
        if (other == c || !over(c, other)) continue;
        wrong_voice_armed = false;
        stopIntroVoices();
        engine::audio().stopEffect(wrong_voice_id);
        // The voice belongs to the book being dragged, not to the row it was held over.
        wrong_voice_id = engine::audio().playEffect(kColours[c].wrongVoice);
        return;
    }
}

void Book_area::correctDrop(Colour c) {
    // Counts the drops before this one, since placed_ rises only later in book_movement(). On the
    // third blue drop k is 2, so shelf book 3 appears, at x 757.
    const int k = placed_[c];
    if (k < 0 || k >= kDropsPerColour) return;  // the row is full: nothing left to reveal
    const ColourData& d = kColours[c];
    engine::Sprite* book = table_books_[c];

    engine::audio().playEffect("object particle.mp3");
    engine::Sprite* revealed = shelf_books_[c][k + 1];
    revealed->setVisible(true);
    // The target is the book's own position, so it hops on the spot.
    revealed->runAction(engine::jumpTo(kShelfJump, revealed->position(), kShelfJumpHeight, 1));

    // Made transparent, not invisible: book_movement() brings the opacity back, while
    // setVisible(false) is kept for a finished colour.
    book->setOpacity(0);
    // Once released, further moves of the same finger find no held piece and cannot count the drop
    // twice.
    held.release();
    setTouchEnabled(false);
    // Shifted by one because 0 means no drop yet; pink, for example, is stored as 3.
    last_colour = c + 1;
    wrong_voice_armed = true;

    // Cancels the parking step left from an earlier drop, which could otherwise whisk the sparkle
    // away from its new place.
    sparkle_->stopAllActions();
    sparkle_->setPosition(revealed->position());
    sparkle_->runAction(engine::sequence(engine::delayTime(kSparkleStay),
                                         engine::place(design(d.sparkleParkX, d.shelfY))));

    // The order in time matters: the book is parked after 0.2 or 0.3 s while transparent, and at
    // 0.5 s it reappears and slides in from there. Parking any later would break that slide.
    scheduleOnce(d.outscreen, d.outscreenDelay);
    scheduleOnce(d.touchTrue, kTouchAfterDrop);
    scheduleOnce(&Book_area::book_movement, kMovementAfterDrop);

    advanceProgress();
    engine::audio().playEffect("book put tap.mp3");
    stopTaskVoices();
    random_sound();
    stopHighlight(c);
    // Ends the endless wobble before the scale is set; a wobble still running would overwrite it.
    book->stopAllActions();
    book->setScale(tidytot::uniformScale());  // the wobble may have stopped mid-stretch

    if (k == kDropsPerColour - 1) {
        *d.flag = 1;
        // Has to follow the reset to normal scale above. book_movement() will still make this book
        // opaque and slide it, so scale and visibility are what keep it out of sight.
        book->setScale(0);
        book->setVisible(false);
    }
    // Asks the flags, not placed_, which does not include this drop yet.
    if (allColoursDone()) {
        // Touch and back key off for good.
        finishTask(&Book_area::scene_replace, {.hubAfter = kHubAfterFinish, .closesBackKey = true});
    }
}

void Book_area::outscreen(Colour c) {
    table_books_[c]->setPosition(design(parkingX(layout_choice, c), kTableY));
}
void Book_area::blue_book_outscreen() {
    outscreen(kBlue);
}
void Book_area::red_book_outscreen() {
    outscreen(kRed);
}
void Book_area::pink_book_outscreen() {
    outscreen(kPink);
}
void Book_area::yellow_book_outscreen() {
    outscreen(kYellow);
}
void Book_area::blue_touch_true() {
    setTouchEnabled(true);
}
void Book_area::red_touch_true() {
    setTouchEnabled(true);
}
void Book_area::pink_touch_true() {
    setTouchEnabled(true);
}
void Book_area::yellow_touch_true() {
    setTouchEnabled(true);
}

// Runs 0.5 s after a drop, counts it and moves all four books, since the spots depend on the
// latest colour. In layout 1 a first red drop leaves blue at 140, sends red to 849, pink from 619
// to 378 and yellow from 849 to 619.
void Book_area::book_movement() {
    if (last_colour < 1 || last_colour > kColourCount) return;
    const Colour latest = static_cast<Colour>(last_colour - 1);
    placed_[latest] = std::min(placed_[latest] + 1, kDropsPerColour);
    table_books_[latest]->setOpacity(255);
    for (Colour c : kAllColours) {
        engine::ActionPtr slide =
            engine::moveTo(kReseat, design(spotX(last_colour, layout_choice, c), kTableY));
        // Lets pick() stop this slide alone if a book is caught on its way.
        slide->setTag(kSlideTag);
        table_books_[c]->runAction(std::move(slide));
    }
}

// --- touch end ---------------------------------------------------------------------------

// Back to its spot for the latest drop; nothing is placed.
void Book_area::returnHeldPiece(int piece) {
    // The piece number is the colour that was given to held.take().
    const Colour c = static_cast<Colour>(piece);
    engine::Sprite* book = table_books_[c];
    // Clears the wobble first, then restores the scale it may have left stretched; the slide home
    // has to start after this or it would be stopped as well.
    book->stopAllActions();
    book->setScale(tidytot::uniformScale());
    wrong_voice_armed = true;
    stopHighlight(c);
    engine::ActionPtr slide =
        engine::moveTo(kReturnToSpot, design(spotX(last_colour, layout_choice, c), kTableY));
    slide->setTag(kSlideTag);
    book->runAction(std::move(slide));
}

// --- helpers and finish ---------------------------------------------------------------------

void Book_area::stopHighlight(Colour c) {
    highlights_[c]->stopAllActions();
    highlights_[c]->setVisible(false);
}

void Book_area::stopIntroVoices() {
    engine::audio().stopEffect(start_voice_id);
    engine::audio().stopEffect(colour_voice_id);
}

void Book_area::stopTaskVoices() {
    stopIntroVoices();
    engine::audio().stopEffect(wrong_voice_id);
}

bool Book_area::allColoursDone() const {
    return std::all_of(std::begin(kColours), std::end(kColours),
                       [](const ColourData& d) { return *d.flag == 1; });
}

// --- back key ----------------------------------------------------------------------------

void Book_area::onBackKey() {
    taskBackKey(tidytot::Task::Book_area, allColoursDone());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> Book_area::pieceRests() const {
    // Reports for each book its seat under the current layout and whether it counts as placed.
    // Opacity 0 covers the short wait after a drop, invisibility a finished colour.
    std::vector<PieceRest> out;
    for (Colour c : kAllColours) {
        // A dropped book waits unseen to be seated again: it counts as placed.
        const engine::Sprite* book = table_books_[c];
        out.push_back({book, design(spotX(last_colour, layout_choice, c), kTableY),
                       book->opacity() == 0 || !book->isVisible()});
    }
    return out;
}
