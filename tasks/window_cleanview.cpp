// window_cleanview.cpp - the window task of the living room. Layout, start of
// play, touch begin, the spray phase, the hand-over, the wiping phase,
// completion, touch end and the back key, in that order.
#include "tasks/window_cleanview.h"

#include <algorithm>
#include <cmath>

#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// --- spray points and window patches (design points) --------------------------------
struct SprayPoint {
    // The marker is where the probe has to touch, the splat is where foam then appears. The two
    // differ by some points, so moving one doesn't move the other.
    Vec2 marker;
    Vec2 splat;
    float splatRotation;
    const char* log;
};

// Order matters twice in moveSpray(): the lowest unsprayed index wins when the probe covers
// several markers, and the first two points also put the handle behind the bottle.
constexpr std::array<SprayPoint, window_cleanview::kSprayPointCount> kSprayPoints = {{
    {{441, 568}, {440, 551}, 90, "spary1 began..."},
    {{565, 565}, {592, 529}, 0, "spary2 began..."},
    {{420, 436}, {425, 423}, 0, "spary3 began..."},
    {{563, 439}, {579, 400}, 0, "spary4 began..."},
    {{455, 283}, {478, 295}, 90, "spary5 began..."},
    {{569, 281}, {580, 321}, 180, "spary6 began..."},
    {{318, 327}, {350, 337}, 0, "spary6 began..."},
    {{321, 510}, {319, 523}, 0, "spary6 began..."},
    {{699, 367}, {714, 370}, 0, "spary6 began..."},
    {{699, 502}, {724, 534}, 0, "spary6 began..."},
}};

struct WindowPatch {
    // The flag is a global shared with code outside this view, 0 while the patch is dirty and 1
    // once wiped. Wiped patches are therefore remembered independently of the sprites.
    uint8_t* flag;
    Vec2 position;
    const char* log;
};

const std::array<WindowPatch, window_cleanview::kPatchCount> kPatches = {{
    {&touch_dumy_window1, {400, 598}, "Window1 touch.."},
    {&touch_dumy_window2, {618, 589}, "Window2 touch.."},
    {&touch_dumy_window3, {351, 453}, "Window3 touch.."},
    {&touch_dumy_window4, {515, 455}, "Window4 touch.."},
    {&touch_dumy_window5, {671, 446}, "Window5 touch.."},
    {&touch_dumy_window6, {350, 290}, "Window6 touch.."},
    {&touch_dumy_window7, {517, 272}, "Window7 touch.."},
    {&touch_dumy_window8, {652, 273}, "Window8 touch.."},
    {&touch_dumy_window9, {512, 648}, "Window9 touch.."},
}};

// --- layout (design points, scales, z-orders) -------------------------------------------
constexpr Vec2 kWindowTop{523, 739};
constexpr int kCanvasZ = 12;
constexpr int kEraserZ = -50;
constexpr int kEraserOpacity = 50;
constexpr Vec2 kCleanGlass{516, 405};
constexpr Vec2 kFoamStampPosition{516, 421};
constexpr int kFoamStampZ = -5;
constexpr float kFoamStampWidth = 1.5f;  // x factor of the stamp drawn into the canvas
constexpr int kFoamStampOpacity = 40;    // every stamp after the first
constexpr Vec2 kDirtPosition{515, 440};
constexpr float kDirtWidth = 1.6f;  // x factor of the dirt and the wiping area
constexpr float kSprayProbeScale = 0.6f;
// The wipe probe reaches as far as the eraser wipes a patch's foam: a patch ticks
// when its foam goes, and not before.
constexpr float kWipeProbeScale = 0.62f;
constexpr float kSprayMarkerScale = 0.5f;
constexpr float kSplatScale = 0.4f;
constexpr float kPatchMarkerScale = 0.3f;
constexpr Vec2 kCurtain{518, 440};
constexpr int kCurtainZ = 20;
constexpr Vec2 kCleanerStart{-1500, 160};
constexpr Vec2 kCleanerLanding{671, 143};
constexpr Vec2 kCleanerHome{671, 160};
constexpr int kToolZ = 25;
constexpr int kRestingToolOpacity = 100;
constexpr Vec2 kBottleStart{1500, 189};
constexpr Vec2 kBottleHome{858, 190};
constexpr Vec2 kBottleParked{858, 189};  // where the hand-over leaves it for good
constexpr Vec2 kHandleInBottle{100, 200};
constexpr Vec2 kHandleSpraying{35, 176};
constexpr Vec2 kParticlesAway{1500, 500};  // design units, inside the bottle
constexpr Vec2 kParticlesSpraying{25, 192};
constexpr Vec2 kParticlesFoaming{28, 192};
constexpr int kProgressZ = 300;
constexpr Vec2 kShinePosition{556, 425};
constexpr float kShineWidth = 1.5f;
constexpr int kHeldBottleZ = 50;
constexpr int kHeldCleanerZ = 51;
constexpr Vec2 kSprayProbeOffset{-50, 100};  // from the finger to the nozzle's mist
constexpr Vec2 kWipeProbeOffset{-10, 80};    // from the finger to where patches tick

// --- timings (seconds) --------------------------------------------------------------------
constexpr float kPromptDelay = 0.5f;         // sound_window after creation
constexpr float kTouchOnDelay = 4.0f;        // touch_true after the prompt
constexpr float kSpraySoundInterval = 0.5f;  // sound_true
constexpr float kWipeSoundInterval = 1.0f;   // sound_true1
constexpr float kHandOverDelay = 2.5f;       // sparey_complete after the tenth stamp
constexpr float kBackArrowDelay = 0.5f;
constexpr float kFinishDelay = 2.5f;
constexpr float kPulseTime = 0.2f;
constexpr float kReturnWait = 0.1f;
constexpr float kReturnTime = 0.2f;

// The longest eraser run one move can ask for (about the window's diagonal): a
// corrupt or huge touch distance never becomes a huge loop.
constexpr float kMaxStampRun = 1281;
constexpr int kFullTurn = 360;

// --- files ------------------------------------------------------------------------------------
constexpr const char* kCleanerRest = "cleaner_fix.png";
constexpr const char* kCleanerWiping = "cleaner_use.png";
constexpr const char* kProbeImage = "for_interscet.png";
constexpr const char* kFoamImage = "spre_fire123.png";
constexpr const char* kDirtImage = "dust_window123.png";
constexpr const char* kToolTap = "touch tap_spary.mp3";

Vec2 centre() {
    engine::Size w = tidytot::winSize();
    return {w.width / 2, w.height / 2};
}

// To (0.9, 1) of the design scale and back, 0.2 s each.
engine::ActionPtr pulse() {
    const Vec2 full = fullScale();
    return engine::sequence(engine::scaleTo(kPulseTime, 0.9f * full.x, full.y),
                            engine::scaleTo(kPulseTime, full.x, full.y));
}

}  // namespace

// --- layout ------------------------------------------------------------------------------------

bool window_cleanview::init() {
    if (!taskPrologue()) return false;
    logEveryLift();  // every lift is logged, the holder\'s first
    buildLayout();
    scheduleOnce(&window_cleanview::sound_window, kPromptDelay);
    return true;
}

void window_cleanview::buildLayout() {
    const engine::Size win = tidytot::winSize();

    auto* background = engine::Sprite::create("bg_window.png");
    background->setPosition(centre());
    tidytot::setFullScale(background);
    addChild(background, 0);

    tidytot::addFullScaleSprite(this, "window_up-strick123.png", kWindowTop);

    dirt_canvas =
        engine::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    if (dirt_canvas) {
        dirt_canvas->setPosition(centre());
        addChild(dirt_canvas, kCanvasZ);
    }

    eraser = engine::Sprite::create("Icon.png");
    eraser->setPosition(centre());
    tidytot::setFullScale(eraser);
    eraser->setOpacity(kEraserOpacity);
    eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});
    addChild(eraser, 6);
    eraser->setZOrder(kEraserZ);

    tidytot::addFullScaleSprite(this, "window_clean123.png", kCleanGlass);

    foam_stamp = engine::Sprite::create(kFoamImage);
    foam_stamp->setPosition(design(kFoamStampPosition));
    tidytot::setFullScale(foam_stamp);
    foam_stamp->setOpacity(0);
    addChild(foam_stamp, kFoamStampZ);

    dirt_sprite = engine::Sprite::create(kDirtImage);
    dirt_sprite->setPosition(design(kDirtPosition));
    tidytot::setFullScale(dirt_sprite, kDirtWidth, 1);
    addChild(dirt_sprite, 0);

    wipe_area = engine::Sprite::create(kDirtImage);
    wipe_area->setPosition(design(kDirtPosition));
    wipe_area->setScale(0);
    addChild(wipe_area, 0);

    spray_probe = tidytot::invisibleProbe(kSprayProbeScale);
    addChild(spray_probe, 0);
    wipe_probe = tidytot::invisibleProbe(kWipeProbeScale);
    addChild(wipe_probe, 0);

    for (int i = 0; i < kSprayPointCount; ++i) {
        spray_markers[i] = tidytot::invisibleProbe(kSprayMarkerScale);
        spray_markers[i]->setPosition(design(kSprayPoints[i].marker));
        addChild(spray_markers[i], 0);
    }
    for (int i = 0; i < kSprayPointCount; ++i) {
        foam_splats[i] = engine::Sprite::create(kFoamImage);
        foam_splats[i]->setPosition(design(kSprayPoints[i].splat));
        foam_splats[i]->setScale(0);
        foam_splats[i]->setRotation(kSprayPoints[i].splatRotation);
        addChild(foam_splats[i], 0);
    }

    tidytot::addFullScaleSprite(this, "window_curtain123.png", kCurtain, kCurtainZ);

    cleaner.sprite = engine::Sprite::create(kCleanerRest);
    cleaner.sprite->setPosition(design(kCleanerStart));
    cleaner.sprite->setRotation(90);
    tidytot::setFullScale(cleaner.sprite);
    cleaner.sprite->setOpacity(kRestingToolOpacity);
    addChild(cleaner.sprite, kToolZ);
    cleaner.sprite->runAction(engine::sequence(engine::moveTo(1.0f, design(kCleanerLanding)),
                                               engine::jumpTo(0.5f, design(kCleanerHome), 20, 2),
                                               engine::rotateTo(0.5f, 0)));

    bottle.sprite =
        tidytot::addFullScaleSprite(this, tidytot::kBottleResting, kBottleStart, kToolZ);
    bottle.sprite->runAction(engine::sequence(
        engine::moveTo(0.5f, design(kBottleHome)), engine::rotateTo(0.2f, -10),
        engine::rotateTo(0.1f, 0), engine::rotateTo(0.2f, 10), engine::rotateTo(0.1f, 0)));
    bottle.sprite->runAction(engine::repeatForever(pulse()));
    bottle.buildNozzle(kHandleInBottle, design(kParticlesAway));

    addHintHand();  // grows in after 2.3 s, then hand_movement

    for (int i = 0; i < kPatchCount; ++i) {
        patch_markers[i] = engine::Sprite::create(kProbeImage);
        patch_markers[i]->setPosition(design(kPatches[i].position));
        patch_markers[i]->setScale(0);
        addChild(patch_markers[i], 0);
    }

    back_button = addTaskChrome().backArrow;
}

// --- start of play -------------------------------------------------------------------------------

void window_cleanview::sound_window() {
    prompt_voice_id = engine::audio().playEffect("ohho the window is very dirty lets clean it.mp3");
    scheduleOnce(&window_cleanview::touch_true, kTouchOnDelay);
}

void window_cleanview::sound_true() {
    spray_sound.open();
}

void window_cleanview::sound_true1() {
    wipe_sound.open();
}

// --- touch begin
// -----------------------------------------------------------------------------------

void window_cleanview::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    auto p = touchPoint(touch, tidytot::TouchStage::Began);
    if (!p) return;
    // Three independent tests; a tool already in a finger's hand is not taken again.
    if (cleaner_ready && cleaner.take(held, *touch, *p)) {
        cleaner.sprite->runAction(pulse());
        engine::audio().playEffect(kToolTap);
        engine::audio().stopEffect(prompt_voice_id);
    }
    if (bottle.take(held, *touch, *p)) {
        bottle.sprite->runAction(engine::repeatForever(pulse()));
        hintHand()->setVisible(false);
        engine::log("sprey_smoothmove began...");
        engine::audio().playEffect(kToolTap);
        engine::audio().stopEffect(prompt_voice_id);
    }
    // No drag may wipe a patch after the reset (the hub could then neither show
    // the window clean nor open it again): leaving closes the input.
    if (backArrowPressed(*p, &window_cleanview::scene_replace, kBackArrowDelay)) {
        tidytot::resetTaskFlags(tidytot::Task::window_cleanview);
        engine::audio().stopEffect(prompt_voice_id);
    }
}

// --- touch move
// ------------------------------------------------------------------------------------

void window_cleanview::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger holding a tool moves it.
    const engine::Touch* touch = held.touchIn(touches);
    auto p = touchPoint(touch, tidytot::TouchStage::Moved);
    if (!p) return;
    bottle.mist->setZOrder(tidytot::SprayBottle::kMistZ);
    if (bottle.movedBy(held)) {
        moveSpray(*p);
    } else if (cleaner.movedBy(held)) {
        moveCleaner(*p, touch->previousLocation);
    }
}

// --- spray phase
// -----------------------------------------------------------------------------------

void window_cleanview::moveSpray(Vec2 p) {
    bottle.sprite->setPosition(p);
    bottle.sprite->setZOrder(kHeldBottleZ);
    if (!bottle.sprite->boundingBox().intersectsRect(dirt_sprite->boundingBox())) return;

    spray_probe->setPosition(p + design(kSprayProbeOffset));
    bottle.mist->setVisible(true);
    spray_sound.play(this, "water spray.mp3", &window_cleanview::sound_true, kSpraySoundInterval);

    // At most one spray point per move: the first one not yet sprayed.
    for (int i = 0; i < kSprayPointCount; ++i) {
        if (sprayed_points[i] ||
            !spray_markers[i]->boundingBox().intersectsRect(spray_probe->boundingBox()))
            continue;
        engine::log(kSprayPoints[i].log);
        bottle.showSpraying(kHandleSpraying, kParticlesSpraying);
        if (i < 2) bottle.handle->setZOrder(-1);
        foam_splats[i]->runAction(engine::scaleTo(0.1f, uniformScale() * kSplatScale));
        sprayed_points[i] = 1;
        advanceProgress();
        if (progressBar()) progressBar()->setZOrder(kProgressZ);
        break;
    }

    if (std::all_of(sprayed_points.begin(), sprayed_points.end(), [](uint8_t s) { return s; }))
        stampFoam();
}

void window_cleanview::stampFoam() {
    if (dirt_canvas) {
        dirt_canvas->begin();
        foam_stamp->setScaleX(kFoamStampWidth * fullScale().x);
        dirt_canvas->visit(foam_stamp);
        dirt_canvas->end();
    }
    // The first stamp went in at opacity 0 and left nothing.
    foam_stamp->setOpacity(kFoamStampOpacity);
    ++foam_layers;
    bottle.mist->setPosition(kParticlesFoaming);
    if (foam_layers != kFoamStampsForFull) return;
    foam_full = 1;
    scheduleOnce(&window_cleanview::sparey_complete, kHandOverDelay);
    engine::audio().stopEffect(prompt_voice_id);
    tidytot::setFullScale(wipe_area, kDirtWidth, 1);
    wipe_area->setVisible(false);
}

// --- hand-over
// -------------------------------------------------------------------------------------

void window_cleanview::sparey_complete() {
    bottle.park(held,
                engine::sequence(engine::delayTime(kReturnWait),
                                 engine::moveTo(kReturnTime, design(kBottleParked))),
                kRestingToolOpacity);
    dirt_sprite->setOpacity(0);  // only the foam in the canvas covers the glass now
    bottle.mist->setScale(0);
    engine::audio().stopAllEffects();

    for (engine::Sprite* splat : foam_splats)
        splat->setScale(0);
    for (engine::Sprite* marker : patch_markers) {
        marker->setScale(uniformScale() * kPatchMarkerScale);
        marker->setVisible(false);
    }

    cleaner.sprite->runAction(engine::repeatForever(pulse()));
    cleaner.sprite->setOpacity(255);
    cleaner_ready = 1;
    engine::audio().playEffect("wipe it off properly.mp3");
}

// --- wiping phase
// ----------------------------------------------------------------------------------

void window_cleanview::moveCleaner(Vec2 p, Vec2 previousGl) {
    cleaner.sprite->setZOrder(kHeldCleanerZ);
    cleaner.sprite->setPosition(p);
    cleaner.sprite->setImage(kCleanerWiping);
    wipe_probe->setPosition(p + design(kWipeProbeOffset));
    engine::audio().stopEffect(prompt_voice_id);

    if (foam_full && cleaner.sprite->boundingBox().intersectsRect(wipe_area->boundingBox())) {
        wipe_sound.play(this, "wipe drag.mp3", &window_cleanview::sound_true1, kWipeSoundInterval);
        wipeAlong(p, previousGl);
        for (int i = 0; i < kPatchCount; ++i) {
            if (*kPatches[i].flag != 0 ||
                !wipe_probe->boundingBox().intersectsRect(patch_markers[i]->boundingBox()))
                continue;
            *kPatches[i].flag = 1;
            engine::log(kPatches[i].log);
            advanceProgress();
            if (progressBar()) progressBar()->setZOrder(kProgressZ);
        }
    } else {
        stamping_ = false;  // off the glass: the next stamp measures from its own move
    }

    if (allPatchesWiped()) complete();
}

// Eraser stamps from the finger back along the way it came since the last stamp,
// one per design unit, each turned to a random whole angle.
void window_cleanview::wipeAlong(Vec2 p, Vec2 previousGl) {
    // This return must come before begin(), since each begin() needs its end() at the bottom.
    if (!dirt_canvas) return;
    dirt_canvas->begin();
    // The distance since the last stamp, not since the last move: many small moves
    // add up, while a finger that does not move stamps nothing.
    if (!stamping_) last_stamp_point = previousGl;
    stamping_ = true;
    // The vector points from the finger back to the last stamp. From {100, 200} to {103, 204} it
    // is {-3, -4} with length 5, which gives five stamps: the first at the finger, the last at
    // {100.6, 200.8}. The old point itself was covered before.
    const Vec2 back = last_stamp_point - p;
    const float d = std::hypot(back.x, back.y);
    // At a distance of 1 or less the old point is kept, so two moves of 0.6 in one line make 1.2
    // and then one stamp. A distance that isn't finite is skipped too, and casting it to int below
    // would be undefined.
    if (std::isfinite(d) && d > 1) {
        last_stamp_point = p;
        // The cap limits the count and not the spacing, because the step below still divides by
        // the full d. With d at 3000, the 1281 units nearest the finger are wiped and the rest of
        // the way is left.
        const int stamps = static_cast<int>(std::min(d, kMaxStampRun));
        for (int i = 0; i < stamps; ++i) {
            eraser->setPosition(p + back * (static_cast<float>(i) / d));
            int turn = engine::randomSource().nextNonNegative() % kFullTurn;
            if (turn < 0) turn += kFullTurn;  // the source promises >= 0; never trust a sign
            eraser->setRotation(static_cast<float>(turn));
            dirt_canvas->visit(eraser);
        }
    }
    dirt_canvas->end();
}

bool window_cleanview::allPatchesWiped() {
    // The answer comes from the flags alone and not from the pixels in the canvas. The back key
    // uses it as well, to tell a finished window from an unfinished one.
    return std::all_of(kPatches.begin(), kPatches.end(),
                       [](const WindowPatch& patch) { return *patch.flag == 1; });
}

// --- completion
// ------------------------------------------------------------------------------------

void window_cleanview::complete() {
    if (cleaner.state == tidytot::CleaningTool::kDone) return;  // the completion runs once
    unschedule(&window_cleanview::sound_true1);
    cleaner.sprite->stopAllActions();

    shine = tidytot::addFullScaleParticles(this, "afterFumeShines123.plist", kShinePosition, 0,
                                           kShineWidth);

    if (dirt_canvas) {
        dirt_canvas->stopAllActions();
        dirt_canvas->setVisible(false);
    }
    held.release();

    cleaner.sprite->setOpacity(kRestingToolOpacity);
    cleaner.state = tidytot::CleaningTool::kDone;
    cleaner.sprite->setImage(kCleanerRest);
    cleaner.sprite->setPosition(design(kCleanerHome));

    finishTask(&window_cleanview::scene_replace, {.hubAfter = kFinishDelay,
                                                  .stopsEffects = true,
                                                  .voice = "wow it's tottaly clean.mp3",
                                                  .showsStars = false});
}

// --- touch end
// -------------------------------------------------------------------------------------

void window_cleanview::returnHeldPiece(int tool) {
    if (cleaner.returns(tool)) {
        stamping_ = false;
        cleaner.sendHome(engine::sequence(engine::delayTime(kReturnWait),
                                          engine::moveTo(kReturnTime, design(kCleanerHome))));
        cleaner.sprite->setImage(kCleanerRest);
    } else if (bottle.returns(tool)) {
        bottle.sendHome(engine::sequence(engine::delayTime(kReturnWait),
                                         engine::moveTo(kReturnTime, design(kBottleHome))));
        bottle.showResting();
        bottle.mist->setVisible(false);
        bottle.mist->setZOrder(tidytot::SprayBottle::kMistZ);
    } else {
        return;
    }
    engine::audio().stopAllEffects();
}

// --- back key
// --------------------------------------------------------------------------------------

void window_cleanview::onBackKey() {
    taskBackKey(tidytot::Task::window_cleanview, allPatchesWiped());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> window_cleanview::pieceRests() const {
    const bool parked = bottle.state == tidytot::CleaningTool::kDone;
    return {{bottle.sprite, design(parked ? kBottleParked : kBottleHome), false},
            {cleaner.sprite, design(kCleanerHome), false}};
}

TIDYTOT_REGISTER_TASK(window_cleanview)
