// bed_cloth_view.cpp - bed clothes into baskets: the scattered things, their
// targets, the landings in basket, box and outline, completion and leaving.
#include "tasks/bed_cloth_view.h"

#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

#include <cstdio>

using engine::Rect;
using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// Runs a tidying game in which eleven things are dragged from the floor to a basket, a box or a
// shelf outline. init chooses an arrangement, which fills home_points, then builds the sprites
// from those points and starts a timed chain from the spoken prompt to touch_true. A touch puts
// one thing into held, its moves drag it and test its target, and a landing method clears its
// game-wide flag. That flag decides whether a thing can be picked, dragged or sent home again.
// Once all the flags are 0, complete sets up the closing voice and the change of scene.
constexpr int kClothCount = 9;

// Entry n - 1 belongs to thing n. These point at game-wide variables, so the state of a thing
// outlives this screen and must be reset when the player leaves early.
uint8_t* const kThingFlags[bed_cloth_view::kThingCount] = {
    &cloth1_touch_end, &cloth2_touch_end,  &cloth3_touch_end, &cloth4_touch_end,
    &cloth5_touch_end, &cloth6_touch_end,  &cloth7_touch_end, &cloth8_touch_end,
    &cloth9_touch_end, &cloth10_touch_end, &cloth11_touch_end};

// Returns a reference, so the landing methods write through it. There is no range check: number
// must be 1 to 11, and 0 would read before the table.
uint8_t& flagOf(int number) {
    return *kThingFlags[number - 1];
}
bool isCloth(int number) {
    return number <= kClothCount;
}

// --- where things lie ------------------------------------------------------------------

enum Spot { A, B, C, D, E, F, G, H, I, J, K };
constexpr Vec2 kSpots[] = {{799, 150}, {695, 307}, {805, 484}, {376, 231}, {357, 397}, {625, 190},
                           {509, 333}, {863, 407}, {219, 287}, {71, 344},  {737, 453}};
// Used for spot B in arrangement 1 alone, where thing 2 lies at x 690; the other arrangements put
// their thing at x 695.
constexpr Vec2 kSpotBFirstArrangement{690, 307};

// Each row below must name all eleven spots once, or two things would start on top of each other.
constexpr int kArrangementCount = 5;
// Spot of things 1 to 11 (10 the gift, 11 the teddy), by arrangement.
constexpr Spot kArrangements[kArrangementCount][bed_cloth_view::kThingCount] = {
    {A, B, C, D, E, F, G, H, I, J, K}, {C, A, D, E, F, G, H, I, J, K, B},
    {A, B, C, I, J, K, D, E, F, G, H}, {A, K, B, J, C, I, D, H, E, G, F},
    {A, E, H, I, B, C, D, K, J, F, G},
};

// --- targets and landings --------------------------------------------------------------

constexpr Rect kBasketMouth{{160, 187}, {110, 2}};
constexpr Rect kBoxTarget{{869, 230}, {50, 20}};
constexpr Rect kOutlineTarget{{931, 357}, {20, 10}};

// Cloth shrink factors in the basket (x by w, y by h).
constexpr Vec2 kShrink[kClothCount] = {{0.85f, 0.8f}, {0.9f, 0.7f}, {0.9f, 0.8f},
                                       {0.85f, 0.8f}, {0.9f, 0.7f}, {0.85f, 0.8f},
                                       {0.9f, 0.8f},  {0.9f, 0.8f}, {0.7f, 0.7f}};
// A cloth jumps to this point first and then drops straight down 122 units to kBasketBottom, so it
// seems to fall in from above.
constexpr Vec2 kBasketJump{232, 250};
constexpr Vec2 kBasketBottom{232, 128};
constexpr float kBasketJumpHeight = 20;
constexpr Vec2 kBasketSparkle{232, 228};
// The sparkle is never removed between landings, only parked far outside the picture until the
// next one.
constexpr Vec2 kBasketSparkleAway{-2000, 128};

constexpr Vec2 kGiftInBox{913, 247};
constexpr Vec2 kGiftSparkle{869, 228};
constexpr Vec2 kTeddyOnShelf{958, 391};
constexpr Vec2 kSparkleAwayRight{2000, 128};

// --- layout ------------------------------------------------------------------------------

constexpr Vec2 kClosedBox{941, 258};
constexpr Vec2 kOpenBox{902, 261};
constexpr Vec2 kBasket2{238, 139};
constexpr Vec2 kBasket1{235, 148};
constexpr Vec2 kOutline{958, 391};
constexpr Vec2 kBoxHint{897, 247};
constexpr Vec2 kSparkleStart{-2000, 149};

constexpr float kPromptDelay = 1.0f;
// Counted from the start of the prompt, not from init: with kPromptDelay, touch_true runs 1.0 +
// 1.5 = 2.5 seconds after the scene is built.
constexpr float kTouchAfterPrompt = 1.5f;
constexpr float kReturnHome = 0.5f;
constexpr float kSparkleLife = 0.5f;
constexpr float kReplaceAfterFinish = 4.0f;
constexpr float kCheerAfterFinish = 0.8f;
constexpr float kBackArrowDelay = 0.1f;

constexpr const char* kPromptVoice = "lets clean the room.mp3";
constexpr const char* kClosingVoice = "wow you did it so smartly.mp3";
constexpr const char* kPickSound = "touch tap_cloth  and bed.mp3";
constexpr const char* kTeddySound = "teddy touch cupboard tap.mp3";
constexpr const char* kBasketSound = "dustbin_cloth_set.mp3";
constexpr const char* kSparkleSound = "object particle.mp3";
constexpr const char* kDoorOpen = "door open.mp3";
constexpr const char* kDoorClose = "door close.mp3";

// --- motions -----------------------------------------------------------------------------

engine::ActionPtr slowWobble() {
    // Width and height swap between 1.1 and 1 times the uniform scale, and the last step returns
    // to the even scale, so each 1.5 second round starts from rest when the loop repeats.
    const float u = uniformScale();
    const float big = 1.1f * u;
    return engine::sequence(engine::scaleTo(0.3f, big, u), engine::scaleTo(0.3f, u, big),
                            engine::scaleTo(0.3f, big, u), engine::scaleTo(0.3f, u, big),
                            engine::scaleTo(0.3f, u, u));
}

// Squeezes the width to 90 percent and back in 0.4 seconds. It never ends by itself, so whoever
// lands or moves the thing must stop its actions first.
engine::ActionPtr pulseForever() {
    const Vec2 f = fullScale();
    return engine::repeatForever(
        engine::sequence(engine::scaleTo(0.2f, f.x * 0.9f, f.y), engine::scaleTo(0.2f, f.x, f.y)));
}

// Swings to both sides in 0.4 seconds and finishes at angle 0, so a sprite is upright afterwards
// whatever degrees is given.
engine::ActionPtr turns(float degrees) {
    return engine::sequence(engine::rotateTo(0.1f, -degrees), engine::rotateTo(0.1f, 0),
                            engine::rotateTo(0.1f, degrees), engine::rotateTo(0.1f, 0));
}
engine::ActionPtr tilt() {
    return turns(5);
}
engine::ActionPtr rock() {
    return turns(15);
}

}  // namespace

// --- creation ------------------------------------------------------------------------------

bool bed_cloth_view::init() {
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    // Must come before layoutScene, which reads home_points for the sprites and the hint hand.
    random();
    layoutScene();
    scheduleOnce(&bed_cloth_view::sound_bed, kPromptDelay);
    return true;
}

void bed_cloth_view::random() {
    // The remainder is 0 to 4, so the arrangement is 1 to 5, and the table lookup takes the 1 off
    // again.
    arrangement = static_cast<int>(engine::randomSource().next32() % kArrangementCount) + 1;
    engine::logf("Random No is %d", arrangement);
    for (int i = 0; i < kThingCount; ++i) {
        // With arrangement 2, thing 1 gets spot C at (805, 484) and thing 11 gets spot B at (695,
        // 307).
        const Spot spot = kArrangements[arrangement - 1][i];
        home_points[i] = (spot == B && arrangement == 1) ? kSpotBFirstArrangement : kSpots[spot];
    }
}

void bed_cloth_view::layoutScene() {
    const Vec2 f = fullScale();
    addChild(tidytot::fullScaleSprite("back_ground_bed_cloth.png", {512, 384}), 0);

    closed_box_ = tidytot::fullScaleSprite("box.png", kClosedBox);
    addChild(closed_box_, 0);
    open_box_ = tidytot::fullScaleSprite("open-box.png", kOpenBox);
    // Scale 0 keeps the open box unseen over the closed one; landGift and gift_done switch it by
    // scale, not by visibility.
    open_box_->setScale(0);
    addChild(open_box_, 0);
    basket_2_ = tidytot::fullScaleSprite("basket_2.png", kBasket2);
    addChild(basket_2_, 0);
    basket_1_ = tidytot::fullScaleSprite("basket_1.png", kBasket1);
    addChild(basket_1_, 0);
    teddy_outline_ = tidytot::fullScaleSprite("out-line_cady.png", kOutline);
    teddy_outline_->setScale(0);
    addChild(teddy_outline_, 0);

    for (int n = 1; n <= kThingCount; ++n) {
        char image[24];
        // Covers the gift and the teddy too, as cloth10.png and cloth11.png. The longest name
        // takes 12 bytes with its end mark, well within the buffer.
        std::snprintf(image, sizeof image, "cloth%d.png", n);
        things_[n - 1] = tidytot::fullScaleSprite(image, home_points[n - 1]);
        addChild(things_[n - 1], 0);
        things_[n - 1]->runAction(engine::repeatForever(slowWobble()));
    }

    addHintHand(design(home_points[0]));  // slides to the middle of the baskets

    box_hint_ = tidytot::fullScaleSprite("hint-indication.png", kBoxHint);
    // Starts at nothing; the pulse that pickThing runs is what makes it grow.
    box_hint_->setScale(0);
    addChild(box_hint_, 0);

    sparkle_ = engine::ParticleSystem::create("try_start.plist");
    sparkle_->setPosition(design(kSparkleStart));
    sparkle_->setScale(f.x, f.y);
    addChild(sparkle_, 100);

    const BuiltChrome& chrome = addTaskChrome();
    back_arrow_ = chrome.backArrow;
    stars_ = chrome.stars;
}

void bed_cloth_view::sound_bed() {
    prompt_voice_id = engine::audio().playEffect(kPromptVoice);
    scheduleOnce(&bed_cloth_view::touch_true, kTouchAfterPrompt);
}

// --- touch begin ------------------------------------------------------------------------------

void bed_cloth_view::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    const auto point = touchPoint(touch, tidytot::TouchStage::Began);
    if (!point) return;
    // One thing at a time: a second finger picks nothing while one is held.
    for (int n = 1; n <= kThingCount && !held.isHeld(); ++n) {
        // Where things overlap, the lowest number wins, because the loop returns at the first hit.
        // A placed thing has flag 0 and can't be picked out of the basket again.
        if (flagOf(n) == 1 && thing(n)->boundingBox().containsPoint(*point)) {
            held.take(n, *touch);
            pickThing(n);
            return;
        }
    }
    // Reached when no thing was picked, which includes a second finger while the first still holds
    // one.
    if (backArrowPressed(*point, &bed_cloth_view::scene_replace, kBackArrowDelay)) {
        // Leaving a finished task keeps its zero flags. Leaving halfway resets them, since
        // otherwise the things already placed would still count when the task is opened again.
        if (allPlaced()) {
            engine::audio().stopAllEffects();
        } else {
            tidytot::resetTaskFlags(tidytot::Task::bed_cloth_view);
        }
        engine::audio().stopEffect(prompt_voice_id);
    }
}

void bed_cloth_view::pickThing(int number) {
    engine::Sprite* s = thing(number);
    // A thing caught on its way home follows the finger: its trip ends here.
    s->stopAllActions();
    // Replaces the floor wobble just stopped. Both change the scale, so they can't run side by
    // side.
    s->runAction(pulseForever());
    if (isCloth(number)) {
        hintHand()->setVisible(false);
        engine::audio().playEffect(kPickSound);
        // Loops until restBaskets, which both ways out of a drag call: landCloth on success and
        // returnHeldPiece on failure.
        for (engine::Sprite* b : {basket_1_, basket_2_})
            b->runAction(engine::repeatForever(tidytot::pressWobbleAction(uniformScale())));
    } else if (number == kGift) {
        hintHand()->setVisible(false);
        const float u = uniformScale();
        box_hint_->setVisible(true);
        box_hint_->stopAllActions();  // one hint loop, however often the gift is picked
        // Swings between 0.7 and 0.4 of the uniform scale, so after the first growth the hint
        // stays in sight until it is hidden.
        box_hint_->runAction(engine::repeatForever(
            engine::sequence(engine::scaleTo(0.5f, u * 0.7f), engine::scaleTo(0.5f, u * 0.4f))));
        engine::audio().playEffect(kPickSound);
    } else {  // the teddy; the hint hand stays
        const Vec2 f = fullScale();
        teddy_outline_->stopAllActions();  // one outline loop, however often it is picked
        teddy_outline_->runAction(engine::repeatForever(engine::sequence(
            engine::scaleTo(0.2f, uniformScale()), engine::scaleTo(0.2f, f.x * 0.8f, f.y))));
        teddy_outline_->setVisible(true);
        engine::audio().playEffect(kTeddySound);
    }
    engine::audio().stopEffect(prompt_voice_id);
}

// --- touch move: drag and land -------------------------------------------------------------------

void bed_cloth_view::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger that picked the thing drags it.
    const auto point = touchPoint(held.touchIn(touches), tidytot::TouchStage::Moved);
    // Empty when the moved touches don't include the holding finger, so other fingers change
    // nothing.
    if (!point) return;
    {
        const int n = held.piece();
        // A thing already placed must not be dragged or landed twice, which would advance the
        // progress again.
        if (flagOf(n) != 1) return;
        engine::Sprite* s = thing(n);
        s->setZOrder(1);
        s->setPosition(*point);
        // Taken after the move, so the target test uses where the thing is now and not where it
        // was one event ago.
        const Rect box = s->boundingBox();
        if (isCloth(n)) {
            // Over the thin mouth, or with its middle anywhere on the drawn basket.
            if (box.intersectsRect(kBasketMouth) ||
                basket_1_->boundingBox().containsPoint(s->position()))
                landCloth(n);
        } else if (n == kGift) {
            if (box.intersectsRect(kBoxTarget)) landGift();
        } else if (box.intersectsRect(kOutlineTarget)) {
            landTeddy();
        }
        // The landing methods report success only through the flag, so this is how a landing is
        // noticed here.
        if (flagOf(n) == 0) held.release();  // landed: the finger holds nothing now
    }
    // The event that lands the eleventh thing gets here with all flags at 0. The finger has been
    // released by then, so its later moves stop at the point test above and don't complete the
    // task again.
    if (allPlaced()) complete();
}

void bed_cloth_view::restBaskets() {
    // A wobble stopped midway would leave a basket squashed.
    for (engine::Sprite* b : {basket_1_, basket_2_}) {
        b->stopAllActions();
        tidytot::setFullScale(b);
    }
}

// Runs the path and the spin as two actions side by side, and marks the cloth as placed at once,
// before the movement has ended.
void bed_cloth_view::landCloth(int number) {
    engine::Sprite* cloth = thing(number);
    const Vec2 f = fullScale();
    const Vec2 shrink = kShrink[number - 1];
    // Comes before the tilts below, because it stops all basket actions and would cut them off
    // too.
    restBaskets();
    cloth->stopAllActions();
    // The path takes 0.6 seconds, then a scale step of no length gives the cloth its own size in
    // the basket: cloth 2 ends at 0.9 of full width and 0.7 of full height.
    cloth->runAction(
        engine::sequence(engine::jumpTo(0.3f, design(kBasketJump), kBasketJumpHeight, 1),
                         engine::moveTo(0.3f, design(kBasketBottom)),
                         engine::scaleTo(0, f.x * shrink.x, f.y * shrink.y)));
    // Two half turns in 0.4 seconds make a full circle, so the cloth has its starting angle back
    // before the 0.6 second path ends.
    cloth->runAction(engine::repeat(engine::rotateBy(0.2f, 180), 2));
    basket_1_->runAction(tilt());
    basket_2_->runAction(tilt());

    flagOf(number) = 0;
    // The basket's front is drawn over the cloth inside it, and held things over both.
    cloth->setZOrder(0);
    basket_2_->setZOrder(1);

    sparkleAt(kBasketSparkle, kBasketSparkleAway);
    advanceProgress();
    engine::audio().playEffect(kBasketSound);
    random_sound();
    engine::audio().stopEffect(prompt_voice_id);
}

// Opens the box, slides the gift in and leaves the closing to gift_done at the end of the gift's
// own sequence.
void bed_cloth_view::landGift() {
    engine::Sprite* gift = thing(kGift);
    gift->stopAllActions();
    box_hint_->setScale(0);
    box_hint_->setVisible(false);
    box_hint_->stopAllActions();

    open_box_->runAction(engine::scaleTo(0, uniformScale()));
    engine::audio().playEffect(kDoorOpen);
    // The waits, the slide and the 0.4 second rock add up to 0.2 + 0.2 + 0.5 + 0.4 = 1.3 seconds
    // before gift_done runs. The flag is cleared right away, so the gift can't be picked up during
    // that time.
    gift->runAction(engine::sequence(
        engine::delayTime(0.2f), engine::moveTo(0.2f, design(kGiftInBox)), engine::delayTime(0.5f),
        rock(), engine::callFunc([this] { gift_done(); })));
    flagOf(kGift) = 0;

    sparkleAt(kGiftSparkle, kSparkleAwayRight);
    advanceProgress();
    random_sound();
    engine::audio().stopEffect(prompt_voice_id);
}

void bed_cloth_view::gift_done() {
    open_box_->runAction(engine::scaleTo(0, 0));
    // Makes the gift vanish as the open box does, leaving the closed box in view. The sprite
    // itself stays in things_, so pieceRests can still list it.
    thing(kGift)->setOpacity(0);
    flagOf(kGift) = 0;
    engine::audio().playEffect(kDoorClose);
}

// The teddy stays visible on the shelf, so its sequence needs no closing call as the gift's does.
void bed_cloth_view::landTeddy() {
    engine::Sprite* teddy = thing(kTeddy);
    teddy->stopAllActions();
    // Its throb would fight the shrinking.
    teddy_outline_->stopAllActions();
    teddy_outline_->runAction(engine::scaleTo(0.3f, 0));
    teddy_outline_->setVisible(false);

    teddy->runAction(engine::sequence(engine::moveTo(0.2f, design(kTeddyOnShelf)), rock()));
    flagOf(kTeddy) = 0;
    engine::audio().playEffect(kTeddySound);

    sparkleAt(kTeddyOnShelf, kSparkleAwayRight);
    advanceProgress();
    engine::audio().stopEffect(prompt_voice_id);
    random_sound();
}

// One particle system serves all landings: it jumps to the spot, stays for half a second and is
// then moved away in a step of no length.
void bed_cloth_view::sparkleAt(Vec2 at, Vec2 away) {
    sparkle_->setPosition(design(at));
    engine::audio().playEffect(kSparkleSound);
    sparkle_->runAction(
        engine::sequence(engine::delayTime(kSparkleLife), engine::moveTo(0, design(away))));
}

// Judges by the flags and not by the sprites, so a thing counts as placed while it is still moving
// into its target.
bool bed_cloth_view::allPlaced() const {
    for (const uint8_t* f : kThingFlags) {
        if (*f != 0) return false;
    }
    return true;
}

// --- touch end: back home --------------------------------------------------------------------

void bed_cloth_view::returnHeldPiece(int n) {
    // A number below 1 means that no thing is held, and a flag other than 1 means that the thing
    // has landed and must stay where it is.
    if (n < 1 || flagOf(n) != 1) return;
    {
        engine::Sprite* s = thing(n);
        if (isCloth(n)) restBaskets();
        s->stopAllActions();
        // Move and pulse run together. The move ends after half a second, but the pulse goes on at
        // home until the next pick stops it.
        s->runAction(engine::moveTo(kReturnHome, design(home_points[n - 1])));
        s->runAction(pulseForever());
        // Cloth 3 leaves the sounds playing.
        if (n != 3) engine::audio().stopAllEffects();
        if (n == kGift) box_hint_->setVisible(false);
        if (n == kGift) box_hint_->stopAllActions();
        if (n == kTeddy) {
            teddy_outline_->stopAllActions();
            // Back to nothing, so that the next pick lets the outline grow again instead of
            // showing it at a size left from the last pulse.
            teddy_outline_->setScale(0);
            teddy_outline_->setVisible(false);
        }
    }
}

// --- completion and leaving ---------------------------------------------------------------------

void bed_cloth_view::complete() {
    finishTask(&bed_cloth_view::scene_replace,
               {.hubAfter = kReplaceAfterFinish, .closesBackKey = true, .stopsEffects = true});
    // The cheer starts at 0.8 seconds and the hub is due at 4.0, which leaves the voice about 3.2
    // seconds before scene_replace stops all effects.
    scheduleOnce(&bed_cloth_view::last_sound_scene, kCheerAfterFinish);
}

void bed_cloth_view::last_sound_scene() {
    closing_voice_id = engine::audio().playEffect(kClosingVoice);
}

void bed_cloth_view::scene_replace() {
    engine::audio().stopAllEffects();
    // The class name is needed here: a plain call would call this same method without end.
    TaskScreen::scene_replace();
}

void bed_cloth_view::onBackKey() {
    // Passes on whether the task is finished, the same distinction the back arrow makes.
    taskBackKey(tidytot::Task::bed_cloth_view, allPlaced());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> bed_cloth_view::pieceRests() const {
    // Gives each thing's sprite, its home in the same scaled coordinates the trip home uses, and
    // whether it is placed. Home is reported for placed things too, though they no longer lie
    // there.
    std::vector<PieceRest> out;
    for (int n = 1; n <= kThingCount; ++n)
        out.push_back({thing(n), design(home_points[n - 1]), flagOf(n) == 0});
    return out;
}

TIDYTOT_REGISTER_TASK(bed_cloth_view)
