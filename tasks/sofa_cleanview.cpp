// sofa_cleanview.cpp - the sofa tidy into two bins (see the header).
#include "tasks/sofa_cleanview.h"

#include <cstdio>

#include "app/screens.h"
#include "engine/audio.h"
#include "engine/random.h"

using engine::Vec2;
using Bin = sofa_cleanview::Bin;

namespace {

// --- the two bins -----------------------------------------------------------------------------
struct BinPlace {
    // Positions in this struct are design points and go through tidytot::design() before use. The
    // bin slides from start to rest when the screen opens, while mouth() works from a fixed
    // corner, so the mouth doesn't follow the moving or rocking sprite.
    const char* image;
    Vec2 start;
    Vec2 rest;
    Vec2 mouthCorner;  // the mouth is kMouthSize from here
    Vec2 upperHop;     // an item put away hops here first,
    Vec2 dropPoint;    // then here
    float firstHopHeight;
    const char* putAwaySound;
};
constexpr BinPlace kBins[2] = {
    {"dustbin_1.png", {-81, 207}, {81, 207}, {48, 203}, {80, 280}, {80, 220}, 20, "dustbin 1.mp3"},
    {"toy_box2.png",
     {1500, 207},
     {870, 200},
     {951, 268},
     {951, 280},
     {951, 268},
     30,
     "dustbin 2.mp3"},
};
constexpr Vec2 kMouthSize{50, 10};
// Tags an item's trip home, so a finger catching it on the way ends the trip.
constexpr int kTripHomeTag = 1;
// What a child reads as a bin's opening, as shares of its picture's box from
// the lower left: the dustbin is drawn over its whole picture, the toy box's
// chest (rim, lid and body) over the right part of its own. A thing whose
// middle is over it goes in, as over the small mouth.
struct Share {
    float x, y, w, h;
};
constexpr Share kDrawnOpening[2] = {{0, 0, 1, 1}, {0.32f, 0, 0.68f, 1}};

// --- floor spots and the thirteen items ----------------------------------------------------------
constexpr Vec2 kFloorSpots[sofa_cleanview::kItems] = {
    {368, 125}, {315, 476}, {310, 175}, {415, 335}, {181, 338}, {208, 224}, {511, 345},
    {816, 305}, {627, 326}, {526, 502}, {687, 160}, {789, 210}, {640, 446}};

// These values index both kWrongVoices and wrong_voice_ids, so all three must keep the same order
// and size.
enum WrongVoice { kOops, kNotThere, kNotThatBin };
constexpr const char* kWrongVoices[3] = {"oops it's a wrong bin.mp3", "no it doesn't go there.mp3",
                                         "no no not that bin.mp3"};

// Row k belongs to picture dust_(k+1).png, to sofa_items[k] and to kFlags[k]. Each spot column
// holds 1 to 13 exactly once, so no two items share a floor spot in a layout; an edit has to keep
// that.
struct SofaItem {
    Bin bin;
    int spotA, spotB, spotC;  // 1-based floor spots of the three layouts
    WrongVoice wrongVoice;
    float secondHopHeight;
    float rockAngle;  // degrees either way
    float rockStep;   // seconds per rotate-to
    bool reward;      // whether putting it away may speak a reward voice
    Vec2 burst;
};
constexpr Bin D = Bin::Dustbin;
constexpr Bin T = Bin::ToyBox;
// clang-format off
constexpr SofaItem kItemTable[sofa_cleanview::kItems] = {
    {D,  1,  2,  1, kOops,       30, 15, 0.2f, true,  {80, 220}},
    {T,  2,  4,  3, kOops,       30, 15, 0.2f, false, {951, 268}},
    {T,  3, 13,  5, kNotThere,   30, 15, 0.2f, true,  {921, 268}},
    {T,  4,  1, 13, kOops,       30, 15, 0.2f, true,  {921, 268}},
    {T,  5,  5,  2, kNotThere,   30, 15, 0.2f, false, {921, 268}},
    {D,  6,  6,  4, kNotThatBin, 20, 15, 0.3f, true,  {80, 220}},
    {T,  7,  9,  6, kNotThatBin, 30, 15, 0.2f, true,  {921, 268}},
    {T,  8,  8,  9, kOops,       30, 15, 0.2f, true,  {921, 268}},
    {T,  9,  7,  7, kNotThatBin, 30, 15, 0.2f, true,  {921, 268}},
    {T, 10, 10, 10, kNotThatBin, 30, 15, 0.3f, true,  {951, 268}},
    {D, 11, 11, 12, kNotThatBin, 20, 15, 0.3f, true,  {80, 220}},
    {D, 12,  3, 11, kNotThere,   20, 15, 0.3f, true,  {80, 220}},
    {T, 13, 12,  8, kOops,       30, 10, 0.2f, true,  {921, 268}},
};
// clang-format on

uint8_t* const kFlags[sofa_cleanview::kItems] = {
    &dust1_touch_end_sofa, &dust2_touch_end_sofa,  &dust3_touch_end_sofa,  &dust4_touch_end_sofa,
    &dust5_touch_end_sofa, &dust6_touch_end_sofa,  &dust7_touch_end_sofa,  &dust8_touch_end_sofa,
    &dust9_touch_end_sofa, &dust10_touch_end_sofa, &dust11_touch_end_sofa, &dust12_touch_end_sofa,
    &dust13_touch_end_sofa};

// --- other pictures and timings
// ----------------------------------------------------------------------
constexpr Vec2 kBurstStart{3000, 619};
// The burst is parked here between uses, far right of the floor spots, whose x stops at 816. A
// single particle system serves all the items and is moved about instead of being created anew.
constexpr Vec2 kBurstPark{3500, 220};
constexpr int kBurstZ = 100;
constexpr int kHeldZ = 10;

constexpr float kBinSlide = 1.0f;
constexpr float kBinElasticPeriod = 1.0f;
constexpr float kSlowBreath = 0.5f;
constexpr float kFastBreath = 0.2f;
constexpr float kBreathShrink = 0.9f;
constexpr float kHop = 0.3f;
constexpr float kShrinkIntoBin = 0.2f;
constexpr float kSpinStep = 0.3f;
constexpr float kSpinAngle = 180;
constexpr float kBurstDelay = 0.3f;
constexpr float kReturnMove = 0.5f;
constexpr float kReturnHop = 0.2f;
constexpr float kReturnHopHeight = 20;

constexpr float kPromptAt = 1.0f;
constexpr float kTouchAt = 3.0f;
constexpr float kBackArrowToHub = 0.5f;
constexpr float kDoneVoiceAfter = 1.5f;
constexpr float kHubAfterDone = 4.5f;

const BinPlace& binPlace(Bin b) {
    return kBins[b == Bin::Dustbin ? 0 : 1];
}

engine::ActionPtr breathing(float step) {
    const Vec2 full = tidytot::fullScale();
    return engine::repeatForever(
        engine::sequence(engine::scaleTo(step, kBreathShrink * full.x, full.y),
                         engine::scaleTo(step, full.x, full.y)));
}

}  // namespace

bool sofa_cleanview::allPutAway() {
    // The flags are globals outside this object, so the answer depends on what was put away and
    // not on the state of this view's sprites. Any value other than 1 counts as not put away.
    for (uint8_t* flag : kFlags) {
        if (*flag != 1) return false;
    }
    return true;
}

sofa_cleanview::Bin sofa_cleanview::ownBin(int k) {
    return kItemTable[k].bin;
}

bool sofa_cleanview::reaches(engine::Sprite* item, Bin which) const {
    if (item->boundingBox().intersectsRect(mouth(which))) return true;
    const engine::Rect box = bin(which)->boundingBox();
    const Share& s = kDrawnOpening[static_cast<int>(which)];
    const engine::Rect drawn{
        {box.origin.x + s.x * box.size.width, box.origin.y + s.y * box.size.height},
        {s.w * box.size.width, s.h * box.size.height}};
    return drawn.containsPoint(item->position());
}

engine::Rect sofa_cleanview::mouth(Bin which) const {
    // The corner is converted as a position and the size by scale alone. With a full scale of {2,
    // 2} the 50 by 10 mouth becomes 100 by 20.
    const Vec2 full = tidytot::fullScale();
    return {tidytot::design(binPlace(which).mouthCorner),
            {kMouthSize.x * full.x, kMouthSize.y * full.y}};
}

// --- layout
// -----------------------------------------------------------------------------------------

bool sofa_cleanview::init() {
    wrong_voice_armed = 1;
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first

    tidytot::addFullScaleSprite(this, "sofa_backgorund.png",
                                {tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2}, 0);

    const BinPlace& left = binPlace(Bin::Dustbin);
    dustbin = tidytot::addFullScaleSprite(this, left.image, left.start, 0);
    dustbin->runAction(engine::easeElastic(engine::moveTo(kBinSlide, tidytot::design(left.rest)),
                                           kBinElasticPeriod));

    char image[32];
    for (int k = 0; k < kItems; ++k) {
        std::snprintf(image, sizeof image, "dust_%d.png", k + 1);
        sofa_items[k] = tidytot::addFullScaleSprite(this, image, {0, 0}, 0);
        sofa_items[k]->runAction(breathing(kSlowBreath));
        random();
    }
    for (int k = 0; k < kItems; ++k)
        sofa_items[k]->setPosition(home_points[k]);

    const BinPlace& right = binPlace(Bin::ToyBox);
    toy_box = tidytot::addFullScaleSprite(this, right.image, right.start, 0);
    toy_box->runAction(engine::easeElastic(engine::moveTo(kBinSlide, tidytot::design(right.rest)),
                                           kBinElasticPeriod));

    addHintHand(home_points[0]);  // grows in after 2.0 s, then hand_display
    const BuiltChrome& chrome = addTaskChrome();
    back_button = chrome.backArrow;
    stars = chrome.stars;
    stow_burst = tidytot::addFullScaleParticles(this, "try_start.plist", kBurstStart, kBurstZ);

    scheduleOnce(&sofa_cleanview::sound_dustbin, kPromptAt);
    scheduleOnce(&sofa_cleanview::touch_true, kTouchAt);
    return true;
}

// r = 1 gives layout A, 2 gives B, 0 gives C.
void sofa_cleanview::random() {
    // For example, a remainder of 2 picks layout B: the second item has spotB 4, which is
    // kFloorSpots[3], or {415, 335}. The table counts spots from 1, hence the minus one below.
    const uint32_t r = engine::randomSource().next32() % 3;
    for (int k = 0; k < kItems; ++k) {
        const SofaItem& item = kItemTable[k];
        const int spot = r == 1 ? item.spotA : r == 2 ? item.spotB : item.spotC;
        home_points[k] = tidytot::design(kFloorSpots[spot - 1]);
    }
}

// --- start of play
// --------------------------------------------------------------------------------------

void sofa_cleanview::sound_dustbin() {
    prompt_voice_id =
        engine::audio().playEffect("pick the things and put them in the correct bin.mp3");
}

void sofa_cleanview::touch_true() {
    setTouchEnabled(true);
    wrong_voice_armed = 1;
}

// This covers the voices whose ids are kept here: the three wrong-bin voices, the prompt and the
// final praise. Tap sounds, bin sounds and reward voices keep no id in this class and play on.
void sofa_cleanview::stopVoices() {
    for (unsigned id : wrong_voice_ids)
        engine::audio().stopEffect(id);
    engine::audio().stopEffect(prompt_voice_id);
    engine::audio().stopEffect(done_voice_id);
}

// --- touch begin: pick an item, or the back arrow
// -------------------------------------------------------

void sofa_cleanview::onTouchesBegan(const engine::TouchSet& touches) {
    const auto point = touchPoint(touches, tidytot::TouchStage::Began);
    if (!point) return;
    // One item at a time: while one is held, only the back arrow answers. An item
    // put away lies in its bin and is never picked again.
    for (int k = 0; k < kItems; ++k) {
        if (held.isHeld() || *kFlags[k] != 0 || !sofa_items[k]->boundingBox().containsPoint(*point))
            continue;
        sofa_items[k]->stopActionByTag(kTripHomeTag);
        held.take(k, *touches.front());
        hintHand()->setVisible(false);
        engine::audio().playEffect("touch tap_sofa_cloth.mp3");
        // The slow breathing goes on underneath; the bin trembles as a hint.
        sofa_items[k]->runAction(breathing(kFastBreath));
        bin(ownBin(k))->runAction(breathing(kFastBreath));
        return;
    }
    if (backArrowPressed(*point, &sofa_cleanview::scene_replace, kBackArrowToHub)) {
        tidytot::resetTaskFlags(tidytot::Task::sofa_cleanview);
        stopVoices();
    }
}

// --- touch move: the held item follows the finger
// -----------------------------------------------------------

void sofa_cleanview::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, tidytot::TouchStage::Moved);
    // Only the finger that picked the item drags it.
    const engine::Touch* finger = held.touchIn(touches);
    if (!finger) return;
    const auto point = touchPointQuiet(finger);
    const int k = held.piece();
    if (point && *kFlags[k] == 0) {
        engine::Sprite* item = sofa_items[k];
        item->setPosition(*point);
        item->setZOrder(kHeldZ);
        const Bin own = ownBin(k);
        const Bin other = own == Bin::Dustbin ? Bin::ToyBox : Bin::Dustbin;
        if (reaches(item, own)) {
            putAway(k);
        } else if (reaches(item, other) && wrong_voice_armed == 1) {
            speakWrongBin(k);
        }
    }
    if (allPutAway()) complete();
}

void sofa_cleanview::putAway(int k) {
    const SofaItem& row = kItemTable[k];
    const BinPlace& place = binPlace(row.bin);
    engine::Sprite* item = sofa_items[k];
    engine::Sprite* itsBin = bin(row.bin);
    held.release();  // in the bin the item leaves the hand
    itsBin->stopAllActions();
    item->stopAllActions();

    item->runAction(engine::sequence(
        engine::jumpTo(kHop, tidytot::design(place.upperHop), place.firstHopHeight, 1),
        engine::jumpTo(kHop, tidytot::design(place.dropPoint), row.secondHopHeight, 1),
        engine::scaleTo(kShrinkIntoBin, 0)));
    item->runAction(engine::repeatForever(engine::rotateBy(kSpinStep, kSpinAngle)));
    itsBin->runAction(engine::sequence(
        engine::rotateTo(row.rockStep, -row.rockAngle), engine::rotateTo(row.rockStep, 0),
        engine::rotateTo(row.rockStep, row.rockAngle), engine::rotateTo(row.rockStep, 0)));

    *kFlags[k] = 1;
    advanceProgress();
    engine::audio().playEffect(place.putAwaySound);
    if (row.reward) random_sound();

    stopVoices();
    wrong_voice_armed = 1;

    stow_burst->setPosition(tidytot::design(row.burst));
    engine::audio().playEffect("object particle.mp3");
    stow_burst->runAction(engine::sequence(engine::delayTime(kBurstDelay),
                                           engine::moveTo(0, tidytot::design(kBurstPark))));
}

// The item stays in hand; the voice speaks once until the touch ends or an item is put away.
void sofa_cleanview::speakWrongBin(int k) {
    const int voice = kItemTable[k].wrongVoice;
    wrong_voice_ids[voice] = engine::audio().playEffect(kWrongVoices[voice]);
    wrong_voice_armed = 0;
    // The voice just started is skipped, since its new id already sits in its slot and stopping it
    // would silence the rebuke. The other two slots may hold voices from earlier drags.
    for (int other = 0; other < 3; ++other) {
        if (other != voice) engine::audio().stopEffect(wrong_voice_ids[other]);
    }
    engine::audio().stopEffect(prompt_voice_id);
    engine::audio().stopEffect(done_voice_id);
}

// --- completion
// -----------------------------------------------------------------------------------------------

void sofa_cleanview::complete() {
    finishTask(&sofa_cleanview::scene_replace, {.hubAfter = kHubAfterDone});
    scheduleOnce(&sofa_cleanview::arrange_all, kDoneVoiceAfter);
}

void sofa_cleanview::arrange_all() {
    done_voice_id = engine::audio().playEffect("wow you did it so smartly.mp3");
}

// --- touch end: an item let go goes home
// ------------------------------------------------------------------------

void sofa_cleanview::returnHeldPiece(int k) {
    bin(ownBin(k))->stopAllActions();  // its trembling ends where it is
    engine::Sprite* item = sofa_items[k];
    item->stopAllActions();
    engine::ActionPtr trip =
        engine::sequence(engine::moveTo(kReturnMove, home_points[k]),
                         engine::jumpTo(kReturnHop, home_points[k], kReturnHopHeight, 1),
                         engine::callFunc([item] { item->runAction(breathing(kSlowBreath)); }));
    trip->setTag(kTripHomeTag);
    item->runAction(std::move(trip));
    wrong_voice_armed = 1;
}

// --- back key
// ---------------------------------------------------------------------------------------------------------

void sofa_cleanview::onBackKey() {
    taskBackKey(tidytot::Task::sofa_cleanview, allPutAway());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> sofa_cleanview::pieceRests() const {
    std::vector<PieceRest> out;
    for (int k = 0; k < kItems; ++k)
        out.push_back({sofa_items[k], home_points[k], *kFlags[k] != 0});
    return out;
}

TIDYTOT_REGISTER_TASK(sofa_cleanview)
