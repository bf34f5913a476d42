// shoes_view.cpp - shoe pairing (see the header).
#include "tasks/shoes_view.h"

#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

using engine::Vec2;

namespace {

// --- the six colours, k = 0 (skin) .. 5 (pink) ----------------------------------------------
struct ShoeColour {
    uint8_t* flag;  // 1 = pair not made, 0 = made
    const char* right;
    Vec2 rightStart;
    Vec2 standPlace;
    float rightDelay;  // before its jump into the stand
    const char* left;
    Vec2 leftStart;
    float leftDelay;  // before it flies to its floor spot
    Vec2 dropCorner;  // lower-left corner of the partner's drop rectangle
    const char* pair;
    Vec2 pairPosition;
    Vec2 burstPark;  // where the burst goes once this pair's sparkle is done
    float burstDelay;
    const char* wrongVoice;
};

constexpr const char* kNotItsPair = "no that's not it's pair.mp3";
// clang-format off
const ShoeColour kColours[shoes_view::kShoes] = {
    {&touch_floor_skin,   "right_skin.png",   {-1200, 1500}, {244, 619}, 0.0f, "left_skin.png",   {2000, 500}, 1.0f, {228, 621}, "skin_pair.png",   {279, 616}, {-2500, 616}, 0.3f, "a aa that's wrong.mp3"},
    {&touch_floor_multi,  "right_multi.png",  {1200, 1500},  {445, 618}, 0.3f, "left_multi.png",  {-1000, 500}, 1.2f, {443, 616}, "multi_pair.png",  {482, 619}, {3500, 619}, 0.3f, kNotItsPair},
    {&touch_floor_maron,  "right_marun.png",  {-1200, 470},  {254, 470}, 0.6f, "left_marron.png", {1500, 500}, 1.3f, {241, 470}, "marron_pair.png", {290, 471}, {-2500, 471}, 0.3f, kNotItsPair},
    {&touch_floor_parrot, "right_parrot.png", {2500, 470},   {445, 470}, 0.9f, "left_parrot.png", {-1000, 500}, 1.4f, {443, 465}, "parrot_pair.png", {475, 472}, {3500, 472}, 0.3f, kNotItsPair},
    {&touch_floor_yellow, "right_yellow.png", {-1200, 10},   {243, 343}, 1.2f, "left_yellow.png", {1500, 500}, 1.5f, {230, 339}, "yellow_pair.png", {277, 343}, {-2500, 343}, 0.5f, kNotItsPair},
    {&touch_floor_pink,   "right_pink.png",   {2000, -100},  {445, 343}, 1.5f, "left_pink.png",   {-1000, 500}, 1.6f, {440, 344}, "pink_pair.png",   {479, 340}, {3500, 340}, 0.3f, kNotItsPair},
};
// clang-format on

// Touch begin looks at the shoes in this order (multi, yellow, maron, skin,
// parrot, pink); a move drags only the shoe its finger holds.
constexpr int kPickOrder[shoes_view::kShoes] = {1, 4, 2, 0, 3, 5};

// Floor spots; left shoe k lies on spot (k + r) mod 6 for the drawn rotation r.
constexpr Vec2 kFloorSpots[shoes_view::kShoes] = {{699, 221}, {116, 152}, {824, 158},
                                                  {556, 157}, {424, 200}, {273, 199}};

constexpr Vec2 kDropSize{3, 2};  // design units

// --- other pictures and timings ------------------------------------------------------------------
constexpr Vec2 kStandPosition{391, 511};
constexpr Vec2 kBurstStart{2800, 619};
constexpr int kBurstZ = 100;

constexpr float kStandGrow = 0.5f;
constexpr float kFirstRightJump = 1.0f;
constexpr float kRightJump = 1.5f;
constexpr float kRightJumpHeight = 10;
constexpr float kLeftJump = 1.0f;
constexpr float kLeftJumpHeight = 20;
constexpr int kLeftJumps = 2;
constexpr float kBreathStep = 0.2f;
constexpr float kBreathShrink = 0.9f;
constexpr float kFade = 0.1f;
constexpr float kPairJump = 0.5f;
constexpr float kPairJumpHeight = 20;
constexpr int kPairJumps = 3;
constexpr float kHomeJump = 0.4f;
constexpr float kHomeJumpHeight = 40;

// Tags the forever wobbles of a held shoe and its partner, so a new hold
// replaces them instead of stacking another.
constexpr int kHeldWobbleTag = 1;
// Tags a shoe's hop home, so a finger catching it on the way ends the trip.
constexpr int kTripHomeTag = 2;

constexpr float kPromptAt = 1.0f;
constexpr float kTouchAt = 3.0f;
constexpr float kBackArrowToHub = 0.5f;
constexpr float kDoneVoiceAfter = 1.5f;
constexpr float kHubAfterDone = 4.7f;

engine::ActionPtr heldWobble() {
    engine::ActionPtr wobble =
        engine::repeatForever(tidytot::pressWobbleAction(tidytot::uniformScale()));
    wobble->setTag(kHeldWobbleTag);
    return wobble;
}

engine::ActionPtr breathing() {
    const Vec2 full = tidytot::fullScale();
    return engine::repeatForever(
        engine::sequence(engine::scaleTo(kBreathStep, kBreathShrink * full.x, full.y),
                         engine::scaleTo(kBreathStep, full.x, full.y)));
}

}  // namespace

bool shoes_view::allPairsMade() {
    for (const ShoeColour& c : kColours) {
        if (*c.flag != 0) return false;
    }
    return true;
}

engine::Rect shoes_view::dropRect(int k) const {
    const Vec2 full = tidytot::fullScale();
    return {tidytot::design(kColours[k].dropCorner), {kDropSize.x * full.x, kDropSize.y * full.y}};
}

// --- layout
// ---------------------------------------------------------------------------------------

bool shoes_view::init() {
    wrong_voice_armed = 1;
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first

    tidytot::addFullScaleSprite(this, "background_shoes.png",
                                {tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2}, 0);
    engine::Sprite* stand = tidytot::addFullScaleSprite(this, "shoes-kabat.png", kStandPosition, 0);
    const Vec2 full = tidytot::fullScale();
    stand->setScale(0);
    stand->runAction(engine::spawn(engine::scaleTo(kStandGrow, full.x, full.y),
                                   engine::moveTo(kStandGrow, tidytot::design(kStandPosition))));
    buildShoes();

    addHintHand(home_points[0]);  // grows in after 4.0 s, then hand_display
    const BuiltChrome& chrome = addTaskChrome();
    back_button = chrome.backArrow;
    stars = chrome.stars;
    pair_burst = tidytot::addFullScaleParticles(this, "try_start.plist", kBurstStart, kBurstZ);

    scheduleOnce(&shoes_view::sound_shoes, kPromptAt);
    scheduleOnce(&shoes_view::touch_true, kTouchAt);
    return true;
}

void shoes_view::buildShoes() {
    for (int k = 0; k < kShoes; ++k) {
        const ShoeColour& c = kColours[k];
        engine::Sprite* right = tidytot::addFullScaleSprite(this, c.right, c.rightStart, k + 1);
        right->setZOrder(1);
        const Vec2 stand = tidytot::design(c.standPlace);
        if (k == 0) {
            right->runAction(
                engine::easeSineOut(engine::jumpTo(kFirstRightJump, stand, kRightJumpHeight, 1)));
        } else {
            right->runAction(engine::easeSineOut(
                engine::sequence(engine::delayTime(c.rightDelay),
                                 engine::jumpTo(kRightJump, stand, kRightJumpHeight, 1))));
        }
        right_shoes[k] = right;
    }
    random_no();
    for (int k = 0; k < kShoes; ++k) {
        const ShoeColour& c = kColours[k];
        engine::Sprite* left = tidytot::addFullScaleSprite(this, c.left, c.leftStart, 0);
        left->runAction(engine::sequence(
            engine::delayTime(c.leftDelay),
            engine::jumpTo(kLeftJump, home_points[k], kLeftJumpHeight, kLeftJumps),
            engine::jumpTo(kLeftJump, home_points[k], kLeftJumpHeight, kLeftJumps)));
        left->runAction(breathing());
        left_shoes[k] = left;
    }
    for (int k = 0; k < kShoes; ++k) {
        pair_pictures[k] =
            tidytot::addFullScaleSprite(this, kColours[k].pair, kColours[k].pairPosition, 0);
        pair_pictures[k]->setVisible(false);
    }
}

void shoes_view::random_no() {
    const int r = static_cast<int>(engine::randomSource().next32() % kShoes);
    engine::logf("Rand no is %d", r + 1);
    for (int k = 0; k < kShoes; ++k)
        home_points[k] = tidytot::design(kFloorSpots[(k + r) % kShoes]);
}

// --- start of play
// ------------------------------------------------------------------------------------

void shoes_view::sound_shoes() {
    engine::audio().playEffect("you need to place the shoes in the correct pair.mp3");
}

void shoes_view::touch_true() {
    setTouchEnabled(true);
    wrong_voice_armed = 1;
}

// --- touch begin: pick a left shoe, or the back arrow
// ---------------------------------------------

void shoes_view::onTouchesBegan(const engine::TouchSet& touches) {
    const auto point = touchPoint(touches, tidytot::TouchStage::Began);
    if (!point) return;
    // One shoe at a time: while one is held, only the back arrow answers.
    for (int k : kPickOrder) {
        if (held.isHeld() || !left_shoes[k]->boundingBox().containsPoint(*point)) continue;
        // A made pair's transparent shoe is picked too; the move ignores it.
        left_shoes[k]->stopActionByTag(kHeldWobbleTag);
        left_shoes[k]->stopActionByTag(kTripHomeTag);
        left_shoes[k]->runAction(heldWobble());
        held.take(k, *touches.front());
        left_shoes[k]->setZOrder(1);
        hintHand()->setVisible(false);
        engine::audio().playEffect("shoe touch tap.mp3");
        right_shoes[k]->stopActionByTag(kHeldWobbleTag);
        right_shoes[k]->runAction(heldWobble());
        return;
    }
    if (backArrowPressed(*point, &shoes_view::scene_replace, kBackArrowToHub)) {
        tidytot::resetTaskFlags(tidytot::Task::shoes_view);
        engine::audio().stopEffect(wrong_voice_id);
        engine::audio().stopEffect(done_voice_id);
    }
}

// --- touch move: the held shoe follows the finger
// ------------------------------------------------------

void shoes_view::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, tidytot::TouchStage::Moved);
    // Only the finger that picked the shoe drags it.
    const engine::Touch* finger = held.touchIn(touches);
    if (!finger) return;
    const auto point = touchPointQuiet(finger);
    const int k = held.piece();
    if (!point || *kColours[k].flag != 1) return;
    engine::Sprite* shoe = left_shoes[k];
    shoe->setZOrder(1);
    shoe->setPosition(*point);
    if (shoe->boundingBox().intersectsRect(dropRect(k))) makePair(k);
    for (int other = 0; other < kShoes; ++other) {
        if (other == k || wrong_voice_armed != 1) continue;
        if (!shoe->boundingBox().intersectsRect(dropRect(other))) continue;
        engine::audio().stopAllEffects();
        wrong_voice_id = engine::audio().playEffect(kColours[k].wrongVoice);
        wrong_voice_armed = 0;
    }
    if (allPairsMade()) complete();
}

void shoes_view::makePair(int k) {
    const ShoeColour& c = kColours[k];
    // The pair is made: the shoe is no longer in the hand, and both stop trembling.
    held.release();
    left_shoes[k]->stopActionByTag(kHeldWobbleTag);
    right_shoes[k]->stopActionByTag(kHeldWobbleTag);
    engine::audio().stopAllEffects();
    left_shoes[k]->runAction(engine::fadeOut(kFade));
    right_shoes[k]->runAction(engine::fadeOut(kFade));
    engine::Sprite* pair = pair_pictures[k];
    pair->setVisible(true);
    pair->runAction(
        engine::jumpTo(kPairJump, tidytot::design(c.pairPosition), kPairJumpHeight, kPairJumps));
    *c.flag = 0;

    pair_burst->setPosition(tidytot::design(c.pairPosition));
    engine::audio().playEffect("object particle.mp3");
    pair_burst->runAction(engine::sequence(engine::delayTime(c.burstDelay),
                                           engine::moveTo(0, tidytot::design(c.burstPark))));

    advanceProgress();
    engine::audio().playEffect("shoe put tap.mp3");

    wrong_voice_armed = 1;
    random_sound();
    engine::audio().stopEffect(wrong_voice_id);
    engine::audio().stopEffect(done_voice_id);
}

// --- completion
// --------------------------------------------------------------------------------------------

void shoes_view::complete() {
    finishTask(&shoes_view::scene_replace, {.hubAfter = kHubAfterDone});
    scheduleOnce(&shoes_view::last_sound, kDoneVoiceAfter);
}

void shoes_view::last_sound() {
    done_voice_id = engine::audio().playEffect("weldone you arrange them all.mp3");
}

// --- touch end: a shoe let go hops home
// -----------------------------------------------------------------------

// Its finger lifted while touch was off: the same way home.
void shoes_view::returnHeldPiece(int k) {
    letGo(k);
}

void shoes_view::letGo(int k) {
    if (*kColours[k].flag != 1) {
        // A made pair's transparent shoe was only tapped: its trembling ends.
        left_shoes[k]->stopActionByTag(kHeldWobbleTag);
        right_shoes[k]->stopActionByTag(kHeldWobbleTag);
        return;
    }
    engine::Sprite* shoe = left_shoes[k];
    shoe->stopAllActions();
    engine::ActionPtr trip = engine::jumpTo(kHomeJump, home_points[k], kHomeJumpHeight, 1);
    trip->setTag(kTripHomeTag);
    shoe->runAction(std::move(trip));
    shoe->runAction(breathing());
    wrong_voice_armed = 1;
    right_shoes[k]->stopAllActions();  // its trembling stops where it is
}

// --- back key
// ---------------------------------------------------------------------------------------------------

void shoes_view::onBackKey() {
    taskBackKey(tidytot::Task::shoes_view, allPairsMade());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> shoes_view::pieceRests() const {
    std::vector<PieceRest> out;
    for (int k = 0; k < kShoes; ++k)
        out.push_back({left_shoes[k], home_points[k], *kColours[k].flag != 1});
    return out;
}

TIDYTOT_REGISTER_TASK(shoes_view)
