// floor_cleanview.cpp - the floor task of the living room. Layout, start of
// play, touch begin / move / end, completion and the back key, in that order.
#include "tasks/floor_cleanview.h"

#include <cmath>

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// --- layout (design points) ---------------------------------------------------------
constexpr Vec2 kDustPosition{605, 252};
constexpr float kEraserScale = 1.5f;
constexpr float kCanvasDesignWidth = 1021;
constexpr float kCanvasDesignHeight = 768;
constexpr Vec2 kVacuumStart{1500, 235};
constexpr Vec2 kVacuumHome{907, 292};
constexpr Vec2 kProbeStart{616, 252};
// The probe reaches as far as the eraser wipes a smudge: a patch ticks when the
// nozzle passes over its smudge, and not before.
constexpr float kProbeScale = 1.1f;
constexpr Vec2 kNozzleOffset{-30, -110};  // from the vacuum's centre to its nozzle
constexpr float kPatchMarkerScale = 0.3f;
constexpr int kEraserZ = -2;

constexpr std::array<Vec2, floor_cleanview::kPatchCount> kPatchPositions = {{
    {365, 353},
    {540, 347},
    {674, 348},
    {353, 253},
    {493, 261},
    {643, 261},
    {828, 313},
    {752, 271},
    {954, 318},
    {428, 148},
    {297, 178},
    {676, 167},
    {552, 165},
    {815, 178},
}};

// --- timings (seconds) ------------------------------------------------------------------
constexpr float kPromptDelay = 0.5f;       // clean_floor after creation
constexpr float kTouchOnDelay = 2.5f;      // use_vacum after the prompt
constexpr float kRubSoundInterval = 0.2f;  // sound_true re-arms "mop up.mp3"
constexpr float kBackArrowDelay = 0.5f;    // the hub after the on-screen back arrow
constexpr float kFinishDelay = 2.3f;       // the hub after the last patch
constexpr float kHomeJumpTime = 0.2f;
constexpr float kHomeJumpHeight = 50;
constexpr int kHomeJumps = 2;

// The longest eraser run one move can ask for: about the window's diagonal. Keeps
// a corrupt or huge touch distance from turning into a huge loop.
constexpr float kMaxStampRun = 1281;

// --- files ----------------------------------------------------------------------------
constexpr const char* kPromptVoice = "USE THE MOP AND CLEAN THE FLOOR.mp3";
constexpr const char* kVacuumSound = "touch tap_vacum_cleaner.mp3";
constexpr const char* kRubSound = "mop up.mp3";

// The flags of the fourteen patches, in patch order.
uint8_t* const kPatchFlags[floor_cleanview::kPatchCount] = {
    &touch_dumy_1,  &touch_dumy_2,  &touch_dumy_3,  &touch_dumy_4,  &touch_dumy_5,
    &touch_dumy_6,  &touch_dumy_7,  &touch_dumy_8,  &touch_dumy_9,  &touch_dumy_10,
    &touch_dumy_11, &touch_dumy_12, &touch_dumy_13, &touch_dumy_14,
};

Vec2 centre() {
    engine::Size w = tidytot::winSize();
    return {w.width / 2, w.height / 2};
}

}  // namespace

// --- layout ------------------------------------------------------------------------------

bool floor_cleanview::init() {
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first
    buildLayout();
    // The canvas starts as a copy of the dust; from now on only the copy shows,
    // so what the eraser clears is really gone. The sprite stays as the erasing area.
    if (dirt_canvas) {
        dirt_canvas->begin();
        dirt_canvas->visit(dust_sprite);
        dirt_canvas->end();
        dust_sprite->setOpacity(0);
    }
    scheduleOnce(&floor_cleanview::clean_floor, kPromptDelay);
    return true;
}

void floor_cleanview::buildLayout() {
    const Vec2 full = fullScale();
    const float u = uniformScale();

    auto* background = engine::Sprite::create("background_floor.png");
    background->setPosition(centre());
    tidytot::setFullScale(background);
    addChild(background, 0);

    dust_sprite = tidytot::addFullScaleSprite(this, "dust_floor.png", kDustPosition);

    eraser = engine::Sprite::create("Icon.png");
    eraser->setPosition(centre());
    tidytot::setFullScale(eraser, kEraserScale, kEraserScale);
    eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});
    addChild(eraser, 0);
    eraser->setZOrder(kEraserZ);

    dirt_canvas = engine::RenderTexture::create(static_cast<int>(full.x * kCanvasDesignWidth),
                                                static_cast<int>(full.y * kCanvasDesignHeight));
    if (dirt_canvas) {
        dirt_canvas->setPosition(centre());
        addChild(dirt_canvas, 0);
    }

    vacuum = tidytot::addFullScaleSprite(this, "machine1_dust.png", kVacuumStart);
    vacuum->runAction(
        engine::easeSineIn(engine::sequence(engine::jumpTo(0.7f, design(kVacuumHome), 10, 1),
                                            engine::jumpTo(0.5f, design(kVacuumHome), 30, 2))));
    vacuum->runAction(engine::repeatForever(tidytot::pressWobbleAction(u)));

    for (int i = 0; i < kPatchCount; ++i) {
        auto* marker = engine::Sprite::create("BOOK1.png");
        marker->setPosition(design(kPatchPositions[i]));
        marker->setScale(u * kPatchMarkerScale);
        marker->setVisible(false);
        addChild(marker, 0);
        patch_markers[i] = marker;
    }

    probe = engine::Sprite::create("floor_dvd_1.png");
    probe->setPosition(design(kProbeStart));
    tidytot::setFullScale(probe, kProbeScale, kProbeScale);
    probe->setVisible(false);
    addChild(probe, 0);

    stars = addTaskChrome(kStars).stars;
    addHintHand();  // grows in after 2.3 s, then hand_movement
    back_button = addTaskChrome(kBackArrow | kBar).backArrow;
}

// --- start of play -------------------------------------------------------------------------

void floor_cleanview::clean_floor() {
    prompt_voice_id = engine::audio().playEffect(kPromptVoice);
    scheduleOnce(&floor_cleanview::use_vacum, kTouchOnDelay);
}

void floor_cleanview::use_vacum() {
    setTouchEnabled(true);
}

void floor_cleanview::sound_true() {
    rub_sound_ready = 1;
}

// --- touch begin -----------------------------------------------------------------------------

void floor_cleanview::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    auto p = touchPoint(touch, tidytot::TouchStage::Began);
    if (!p) return;
    // The vacuum has one handle: a second finger does not take it over.
    if (!held.isHeld() && vacuum->boundingBox().containsPoint(*p)) {
        held.take(kVacuum, *touch);
        vacuum->stopAllActions();  // caught on its way home: it follows the finger
        vacuum->runAction(engine::repeatForever(tidytot::pressWobbleAction(uniformScale())));
        hintHand()->setVisible(false);
        vacuum_sound_id = engine::audio().playEffect(kVacuumSound);
        engine::audio().stopEffect(prompt_voice_id);
        // Ends every timed step, the view scale and the rub-sound re-arming included.
        unscheduleAllCallbacks();
        // A gate closed by the last stroke opens again on its beat, or the
        // vacuum would stay silent for the rest of the visit.
        if (rub_sound_ready == 0) schedule(&floor_cleanview::sound_true, kRubSoundInterval);
    } else if (backArrowPressed(*p, &floor_cleanview::scene_replace, kBackArrowDelay)) {
        // No drag may tick a patch after the reset (the hub could then neither show
        // the floor clean nor open it again): leaving closes the input.
        tidytot::resetTaskFlags(tidytot::Task::floor_cleanview);
        engine::audio().stopEffect(prompt_voice_id);
        engine::audio().stopEffect(vacuum_sound_id);
    }
}

// --- touch move ------------------------------------------------------------------------------

void floor_cleanview::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger holding the vacuum moves it.
    const engine::Touch* touch = held.touchIn(touches);
    auto p = touchPoint(touch, tidytot::TouchStage::Moved);
    if (!p) return;

    vacuum->setPosition(*p);
    const Vec2 nozzle = vacuum->position() + design(kNozzleOffset);
    probe->setPosition(nozzle);

    if (vacuum->boundingBox().intersectsRect(dust_sprite->boundingBox())) {
        if (rub_sound_ready == 1) {
            rub_sound_ready = 0;
            engine::audio().playEffect(kRubSound);
            schedule(&floor_cleanview::sound_true, kRubSoundInterval);
        }
        eraseUnderNozzle(*p, touch->previousLocation, nozzle);
    } else {
        stamping_ = false;  // off the dust: the next stamp measures from its own move
    }

    for (int i = 0; i < kPatchCount; ++i) {
        if (*kPatchFlags[i] == 0 &&
            probe->boundingBox().intersectsRect(patch_markers[i]->boundingBox())) {
            *kPatchFlags[i] = 1;
            advanceProgress();
        }
    }

    if (allPatchesTicked()) complete();
}

void floor_cleanview::eraseUnderNozzle(Vec2 point, Vec2 previousGl, Vec2 nozzle) {
    if (!dirt_canvas) return;
    dirt_canvas->begin();
    // The distance since the last stamp, not since the last move: many small moves
    // add up, while a finger that does not move stamps nothing.
    if (!stamping_) last_stamp_point = previousGl;
    stamping_ = true;
    const float d = std::hypot(point.x - last_stamp_point.x, point.y - last_stamp_point.y);
    if (std::isfinite(d) && d > 1) {
        const int stamps = static_cast<int>(std::min(d, kMaxStampRun));
        for (int i = 0; i < stamps; ++i) {
            eraser->setPosition(nozzle);
            dirt_canvas->visit(eraser);
        }
        last_stamp_point = point;
    }
    dirt_canvas->end();
}

bool floor_cleanview::allPatchesTicked() {
    for (const uint8_t* flag : kPatchFlags) {
        if (*flag != 1) return false;
    }
    return true;
}

// --- completion ------------------------------------------------------------------------------

void floor_cleanview::complete() {
    if (finished_) return;
    finished_ = true;
    engine::log("Replace scene ready....");
    vacuum->stopAllActions();
    if (dirt_canvas) dirt_canvas->setVisible(false);
    held.release();
    vacuum->runAction(
        engine::jumpTo(kHomeJumpTime, design(kVacuumHome), kHomeJumpHeight, kHomeJumps));
    finishTask(
        &floor_cleanview::scene_replace,
        {.hubAfter = kFinishDelay, .stopsEffects = true, .voice = "wow it's tottaly clean.mp3"});
}

// --- touch end -------------------------------------------------------------------------------

void floor_cleanview::returnHeldPiece(int) {
    stamping_ = false;
    vacuum->stopAllActions();
    vacuum->runAction(
        engine::jumpTo(kHomeJumpTime, design(kVacuumHome), kHomeJumpHeight, kHomeJumps));
    engine::audio().stopAllEffects();
}

// --- back key --------------------------------------------------------------------------------

void floor_cleanview::onBackKey() {
    taskBackKey(tidytot::Task::floor_cleanview, allPatchesTicked());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> floor_cleanview::pieceRests() const {
    return {{vacuum, design(kVacuumHome), false}};
}

TIDYTOT_REGISTER_TASK(floor_cleanview)
