// dust_view.cpp - the dust task of the living room. Layout, start of play,
// touch begin / move (with the toss) / end, completion and the back key, in
// that order.
#include "tasks/dust_view.h"

#include <algorithm>
#include <cstdio>

#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// --- the floor spots and how a rotation deals them ------------------------------------
constexpr std::array<Vec2, dust_view::kHeapCount> kFloorSpots = {{
    {156, 301},
    {347, 301},
    {447, 362},
    {583, 325},
    {260, 182},
    {435, 198},
    {583, 177},
    {258, 351},
}};
constexpr uint32_t kRotationMask = 7;  // r = random & 7, so 0 .. 7

uint8_t* const kHeapFlags[dust_view::kHeapCount] = {
    &dust1_touch_end, &dust2_touch_end, &dust3_touch_end, &dust4_touch_end,
    &dust5_touch_end, &dust6_touch_end, &dust7_touch_end, &dust8_touch_end,
};

// --- layout (design points) ---------------------------------------------------------------
constexpr Vec2 kDustbinPosition{850, 249};
constexpr Vec2 kMouthOrigin{858, 265};
constexpr float kMouthWidth = 40;
constexpr float kMouthHeight = 30;
constexpr Vec2 kTossApex{893, 474};
constexpr Vec2 kTossLanding{892, 280};
constexpr Vec2 kBurstAtBin{890, 289};
constexpr Vec2 kBurstWaiting{1500, 1500};
constexpr Vec2 kBurstAway{3500, 265};
constexpr int kBurstZ = 100;
constexpr int kHintHeap = 2;  // the hand always shows the way from heap 3
constexpr float kHintScale = 0.7f;

// --- timings (seconds) --------------------------------------------------------------------
constexpr float kPromptDelay = 0.5f;   // sound_start after creation
constexpr float kTouchOnDelay = 2.0f;  // touch_true after the prompt
constexpr float kHintDelay = 2.0f;
constexpr float kHintScaleTime = 0.3f;
constexpr float kRockStep = 0.3f;
constexpr float kBackArrowDelay = 0.5f;  // the hub after the on-screen back arrow
constexpr float kFinishDelay = 3.0f;     // the hub after the last heap
constexpr float kLastVoiceDelay = 1.0f;
constexpr float kBurstTime = 0.3f;
constexpr float kTossHop = 0.3f;
constexpr float kTossShrink = 0.2f;
constexpr float kTossSpin = 0.3f;  // half a turn every 0.3 s
constexpr float kStarBlink = 0.2f;
// Tags the bin's trembling while a heap is held, so a new hold replaces it.
constexpr int kBinTrembleTag = 1;

// A rock of the bin through -a, 0, +a, 0 degrees, 0.3 s each.
engine::ActionPtr rock(float degrees) {
    return engine::sequence(engine::rotateTo(kRockStep, -degrees), engine::rotateTo(kRockStep, 0),
                            engine::rotateTo(kRockStep, degrees), engine::rotateTo(kRockStep, 0));
}

Vec2 centre() {
    engine::Size w = tidytot::winSize();
    return {w.width / 2, w.height / 2};
}

}  // namespace

// --- layout ------------------------------------------------------------------------------

bool dust_view::init() {
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first
    buildLayout();
    scheduleOnce(&dust_view::sound_start, kPromptDelay);
    return true;
}

void dust_view::buildLayout() {
    const float u = uniformScale();

    auto* background = engine::Sprite::create("Dust_backgroung.png");
    background->setPosition(centre());
    tidytot::setFullScale(background);
    addChild(background, 0);

    dustbin = tidytot::addFullScaleSprite(this, "DUSTBIN.png", kDustbinPosition);
    dustbin->runAction(rock(15));

    for (int i = 0; i < kHeapCount; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "dust%d.png", i + 1);
        dust_heaps[i] = engine::Sprite::create(file);
        tidytot::setFullScale(dust_heaps[i]);
        addChild(dust_heaps[i], 0);
        dust_heaps[i]->runAction(engine::repeatForever(tidytot::pressWobbleAction(u)));
        // One draw per heap; the places are given after the last, so it alone counts.
        random_no();
    }
    for (int i = 0; i < kHeapCount; ++i)
        dust_heaps[i]->setPosition(home_points[i]);

    addHintHand(home_points[kHintHeap]);
    hintHand()->runAction(engine::sequence(engine::delayTime(kHintDelay),
                                           engine::scaleTo(kHintScaleTime, u * kHintScale),
                                           engine::callFunc([this] { hand_display(); })));

    const BuiltChrome& chrome = addTaskChrome();
    back_button = chrome.backArrow;
    stars = chrome.stars;

    toss_burst = engine::ParticleSystem::create("try_start.plist");
    toss_burst->setPosition(design(kBurstWaiting));
    tidytot::setFullScale(toss_burst);
    addChild(toss_burst, 0);
    toss_burst->setZOrder(kBurstZ);
}

void dust_view::random_no() {
    const uint32_t r = engine::randomSource().next32() & kRotationMask;
    engine::logf("Rand no is %d", static_cast<int>(r) + 1);
    for (int k = 0; k < kHeapCount; ++k)
        home_points[k] = design(kFloorSpots[(k + r) % kHeapCount]);
}

void dust_view::hand_display() {
    hintHand()->runAction(engine::repeatForever(
        engine::sequence(engine::moveTo(1.0f, hintTarget()), engine::scaleTo(kHintScaleTime, 0),
                         engine::moveTo(0.5f, hintHome()),
                         engine::scaleTo(kHintScaleTime, uniformScale() * kHintScale))));
}

engine::Rect dust_view::mouthRect() const {
    const Vec2 full = fullScale();
    return {design(kMouthOrigin), {kMouthWidth * full.x, kMouthHeight * full.y}};
}

// --- start of play ---------------------------------------------------------------------------

void dust_view::sound_start() {
    prompt_voice_id = engine::audio().playEffect("lets clean the floor.mp3");
    scheduleOnce(&dust_view::touch_true, kTouchOnDelay);
}

// --- touch begin -----------------------------------------------------------------------------

void dust_view::onTouchesBegan(const engine::TouchSet& touches) {
    auto p = touchPoint(touches, tidytot::TouchStage::Began);
    if (!p) return;
    const Vec2 full = fullScale();
    // One heap at a time: while one is held, only the back arrow answers.
    for (int k = 0; k < kHeapCount && !held.isHeld(); ++k) {
        engine::Sprite* heap = dust_heaps[k];
        // A tossed heap (flag 0) is in the bin: it can never be picked again.
        if (*kHeapFlags[k] != 1 || !heap->boundingBox().containsPoint(*p)) continue;
        // The bin trembles while a heap is held.
        trembleBin();
        held.take(k, *touches.front());
        heap->stopAllActions();  // caught on its way home: it follows the finger
        heap->runAction(engine::sequence(engine::scaleTo(0.2f, 0.9f * full.x, full.y),
                                         engine::scaleTo(0.2f, full.x, full.y)));
        // The hint has done its job: it does not come back in this visit.
        hintHand()->setScale(0);
        hintHand()->stopAllActions();
        engine::audio().playEffect("touch tap.mp3");
        return;
    }
    if (backArrowPressed(*p, &dust_view::replace_scene, kBackArrowDelay)) {
        tidytot::resetTaskFlags(tidytot::Task::dust_view);
        engine::audio().stopEffect(prompt_voice_id);
    }
}

// --- touch move ------------------------------------------------------------------------------

void dust_view::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, tidytot::TouchStage::Moved);
    // Only the finger that picked the heap drags it.
    const engine::Touch* finger = held.touchIn(touches);
    if (!finger) return;
    auto p = touchPointQuiet(finger);
    const int k = held.piece();
    if (p && *kHeapFlags[k] == 1) {
        dust_heaps[k]->setPosition(*p);
        // Its mouth takes a heap that touches it, and the drawn bin one whose
        // middle is over it: what a child aims at is the whole bin.
        if (dust_heaps[k]->boundingBox().intersectsRect(mouthRect()) ||
            dustbin->boundingBox().containsPoint(*p))
            toss(k);
    }
    if (allHeapsInBin()) complete();
}

// The bin trembles while a heap is held; a new hold replaces the trembling.
void dust_view::trembleBin() {
    dustbin->stopActionByTag(kBinTrembleTag);
    engine::ActionPtr tremble = engine::repeatForever(tidytot::pressWobbleAction(uniformScale()));
    tremble->setTag(kBinTrembleTag);
    dustbin->runAction(std::move(tremble));
}

void dust_view::toss(int k) {
    engine::Sprite* heap = dust_heaps[k];
    dustbin->stopAllActions();
    heap->stopAllActions();
    heap->runAction(engine::sequence(engine::jumpTo(kTossHop, design(kTossApex), 20, 1),
                                     engine::jumpTo(kTossHop, design(kTossLanding), 20, 1),
                                     engine::scaleTo(kTossShrink, 0)));
    heap->runAction(engine::repeatForever(engine::rotateBy(kTossSpin, 180)));
    dustbin->runAction(rock(5));

    // In the bin the heap leaves the hand: further moves of its finger do nothing.
    held.release();
    *kHeapFlags[k] = 0;
    advanceProgress();
    engine::audio().playEffect("object throw in dustbin.mp3");
    random_sound();
    engine::audio().stopEffect(prompt_voice_id);

    toss_burst->setPosition(design(kBurstAtBin));
    engine::audio().playEffect("object particle.mp3");
    toss_burst->runAction(
        engine::sequence(engine::delayTime(kBurstTime), engine::moveTo(0, design(kBurstAway))));
}

bool dust_view::allHeapsInBin() {
    return std::all_of(std::begin(kHeapFlags), std::end(kHeapFlags),
                       [](const uint8_t* flag) { return *flag == 0; });
}

// --- completion ------------------------------------------------------------------------------

void dust_view::complete() {
    finishTask(&dust_view::replace_scene, {.hubAfter = kFinishDelay});
    stars->runAction(engine::repeatForever(
        engine::sequence(engine::fadeOut(kStarBlink), engine::fadeIn(kStarBlink))));
    scheduleOnce(&dust_view::last_sound, kLastVoiceDelay);
}

void dust_view::last_sound() {
    engine::audio().playEffect("aww it's all clean.mp3");
}

void dust_view::replace_scene() {
    scene_replace();
}

// --- touch end -------------------------------------------------------------------------------

// Its finger lifted while touch was off: the same way home.
void dust_view::returnHeldPiece(int k) {
    letGo(k);
}

void dust_view::letGo(int k) {
    if (*kHeapFlags[k] != 1) {
        dustbin->stopActionByTag(kBinTrembleTag);  // a heap already in the bin
        return;
    }
    dustbin->stopAllActions();  // it stays at the scale the trembling reached
    // Home, then three little hops; the heap's wobble goes on.
    dust_heaps[k]->runAction(engine::sequence(engine::moveTo(0.2f, home_points[k]),
                                              engine::jumpTo(0.5f, home_points[k], 10, 3)));
    hintHand()->setScale(0);
    hintHand()->stopAllActions();
}

// --- back key --------------------------------------------------------------------------------

void dust_view::onBackKey() {
    taskBackKey(tidytot::Task::dust_view, allHeapsInBin());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> dust_view::pieceRests() const {
    std::vector<PieceRest> out;
    for (int k = 0; k < kHeapCount; ++k)
        out.push_back({dust_heaps[k], home_points[k], *kHeapFlags[k] == 0});
    return out;
}

TIDYTOT_REGISTER_TASK(dust_view)
