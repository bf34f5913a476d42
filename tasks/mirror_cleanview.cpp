// mirror_cleanview.cpp - mirror cleaning: spray nine spots, then wipe bubbles 1 to 10.
#include "tasks/mirror_cleanview.h"

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// Design points, put through the design scale when the sprites are placed. The marker is what the
// spray probe must touch, and the bubble is where the foam appears and is wiped, a few units away.
struct Spot {
    Vec2 marker;
    Vec2 bubble;
};

// Spot i pairs spray marker i with bubble i and flag touch_dumy_mirror<i + 1>.
constexpr std::array<Spot, mirror_cleanview::kSpots> kSpotTable = {{
    {{451, 551}, {454, 549}},
    {{556, 576}, {556, 572}},
    {{426, 423}, {430, 420}},
    {{531, 460}, {528, 457}},
    {{460, 313}, {456, 313}},
    {{562, 359}, {558, 360}},
    {{625, 447}, {621, 442}},
    {{536, 278}, {534, 283}},
    {{508, 518}, {500, 489}},
    {{491, 386}, {501, 369}},
    {{476, 238}, {483, 256}},
    {{628, 331}, {620, 329}},
    {{405, 494}, {410, 495}},
    {{605, 515}, {609, 511}},
}};

constexpr Vec2 kWindowCentre{tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2};
constexpr Vec2 kMirrorPos{522, 426};
constexpr Vec2 kDustPos{522, 430};
constexpr Vec2 kNapkinStart{951, 2500};
constexpr Vec2 kNapkinRest{951, 245};
constexpr Vec2 kBottleStart{-1500, 202};
constexpr Vec2 kBottleRest{825, 202};
constexpr Vec2 kShinePos{530, 425};

// In the bottle's own space: the nozzle's spray and the pressed trigger.
constexpr Vec2 kParticlesParked{-3000, 500};
constexpr Vec2 kParticlesSpraying{25, 192};
// Letting go of the bottle moves the mist here, far from the nozzle; kParticlesDone does the same
// at the hand-over.
constexpr Vec2 kParticlesReleased{2000, 2000};
constexpr Vec2 kParticlesDone{1500, 1500};
constexpr Vec2 kHandleStart{100, 200};
constexpr Vec2 kHandleSpraying{35, 176};

// The nozzle sits up and to the left of the finger.
constexpr Vec2 kProbeOffset{-40, 80};
// The spray's mist is about as wide as a bubble: a sweep over a spot lingers on
// it for its eleven moves.
constexpr float kProbeScale = 1.2f;
constexpr float kMarkerScale = 0.3f;
constexpr int kHeldZ = 50;
constexpr int kDimmed = 100;

// A spot sprays on the move after this many; a bubble wipes likewise.
constexpr int kSprayMoves = 10;
// Compared before counting, so moves 1 to 15 over a bubble raise its count to 15 and the 16th
// wipes it. Spraying works the same way: ten counted moves, and the 11th sprays the spot.
constexpr int kWipeMoves = 15;
// More sprayed spots than this show every bubble.
constexpr int kSpotsToSpray = 8;
// Only bubbles 1 to 10 have to be wiped. Bubbles 11 to 14 can be wiped too, but the task does not
// wait for them.
constexpr int kFlagsToFinish = 10;
constexpr int kFlagsTheHubReads = 9;

constexpr float kStartSoundDelay = 1.0f;
constexpr float kTouchDelay = 1.7f;
constexpr float kSoundGate = 0.5f;
constexpr float kHandOverDelay = 2.0f;
constexpr float kBackDelay = 0.5f;
constexpr float kFinishDelay = 3.0f;
// Marks the pulse action so that pulse() can replace it without stopping a node's other actions.
constexpr int kPulseTag = 7;

uint8_t* const kBubbleFlags[mirror_cleanview::kSpots] = {
    &touch_dumy_mirror1,  &touch_dumy_mirror2,  &touch_dumy_mirror3,  &touch_dumy_mirror4,
    &touch_dumy_mirror5,  &touch_dumy_mirror6,  &touch_dumy_mirror7,  &touch_dumy_mirror8,
    &touch_dumy_mirror9,  &touch_dumy_mirror10, &touch_dumy_mirror11, &touch_dumy_mirror12,
    &touch_dumy_mirror13, &touch_dumy_mirror14};

}  // namespace

// Takes a 0-based index without a range check: i must lie in 0 to kSpots - 1, and index 0 is
// touch_dumy_mirror1.
uint8_t& mirror_cleanview::bubbleFlag(int i) {
    return *kBubbleFlags[i];
}

bool mirror_cleanview::mirrorClean() {
    for (int i = 0; i < kFlagsToFinish; ++i) {
        if (bubbleFlag(i) != 1) return false;
    }
    return true;
}

// Clears flags 1 to 9 and leaves 10 to 14 as they are. That is enough to make mirrorClean() false,
// as it needs all of the first ten.
void mirror_cleanview::clearReadFlags() {
    for (int i = 0; i < kFlagsTheHubReads; ++i)
        bubbleFlag(i) = 0;
}

// --- layout ------------------------------------------------------------------------

bool mirror_cleanview::init() {
    setProgressCount(1);
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    buildLayout();
    // Starts the timed chain: the prompt plays after 1.0 s and touch_true follows 1.7 s later, so
    // play opens about 2.7 s after init, when the tools have slid in.
    scheduleOnce(&mirror_cleanview::start_sound, kStartSoundDelay);
    return true;
}

// Squeezes the node to 90 percent of its width and back, 0.4 s a cycle, without end. The old pulse
// is stopped first, since a tool is pulsed again at each grab and two pulses would fight over its
// scale. The scales are absolute, so the node must be one shown at full scale.
void mirror_cleanview::pulse(engine::Node* node) {
    const Vec2 f = fullScale();
    node->stopActionByTag(kPulseTag);
    engine::Action* a = node->runAction(engine::repeatForever(
        engine::sequence(engine::scaleTo(0.2f, 0.9f * f.x, f.y), engine::scaleTo(0.2f, f.x, f.y))));
    a->setTag(kPulseTag);
}

void mirror_cleanview::buildLayout() {
    const float u = uniformScale();

    tidytot::addFullScaleSprite(this, "mirror_clean_bg.png", kWindowCentre);
    tidytot::addFullScaleSprite(this, "mirror_clean.png", kMirrorPos);
    dust = tidytot::addFullScaleSprite(this, "dust_on_mirror.png", kDustPos);

    for (int i = 0; i < kSpots; ++i) {
        bubbles[i] = tidytot::addFullScaleSprite(this, "Bubbles.png", kSpotTable[i].bubble);
        // Bubbles start at scale zero and appear when a zero-length scaleTo gives them their size.
        bubbles[i]->setScale(0);
    }
    for (int i = 0; i < kSpots; ++i) {
        spray_markers[i] =
            tidytot::addFullScaleSprite(this, "for_interscet.png", kSpotTable[i].marker);
        spray_markers[i]->setScale(u * kMarkerScale);
        // Markers are never drawn; only their bounding boxes are used, to test whether the nozzle
        // is over a spot.
        spray_markers[i]->setVisible(false);
    }

    napkin.sprite = tidytot::addFullScaleSprite(this, "rumal1.png", kNapkinStart);
    // At rest the napkin hangs from its top edge, so kNapkinRest names the top and not the middle.
    // Dragging changes the anchor and returnHeldPiece() sets it back.
    napkin.sprite->setAnchorPoint({0.5f, 1.0f});
    napkin.sprite->setOpacity(kDimmed);
    napkin.sprite->runAction(engine::easeBackOut(engine::moveTo(1.0f, design(kNapkinRest))));

    bottle.sprite = tidytot::addFullScaleSprite(this, tidytot::kBottleResting, kBottleStart);
    bottle.sprite->runAction(engine::easeSineIn(engine::sequence(
        engine::moveTo(0.5f, design(kBottleRest)), engine::rotateTo(0.3f, -10),
        engine::rotateTo(0.1f, 0), engine::rotateTo(0.3f, 10), engine::rotateTo(0.1f, 0))));
    pulse(bottle.sprite);
    bottle.buildNozzle(design(kHandleStart), design(kParticlesParked));

    addHintHand();  // grows in after 2.3 s, then hand_movement

    spray_probe = tidytot::invisibleProbe(kProbeScale);
    addChild(spray_probe);

    back_button = addTaskChrome().backArrow;
}

// --- start of play -------------------------------------------------------------------

void mirror_cleanview::start_sound() {
    prompt_voice_id = engine::audio().playEffect("YOU NEED TO CLEAN THE MIRROR.mp3");
    scheduleOnce(&SceneLayer::touch_true, kTouchDelay);
}

// Reopens the gate that sprayMove() closes by playing the water sound, so a steady drag repeats
// the sound at most every half second. sound_true() does the same for wiping.
void mirror_cleanview::sound_true1() {
    spray_sound.open();
}

void mirror_cleanview::sound_true() {
    wipe_sound.open();
}

// --- touch begin -----------------------------------------------------------------------

void mirror_cleanview::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    const auto p = touchPoint(touch, tidytot::TouchStage::Began);
    if (!p) return;

    // A tool already in a finger's hand is not taken again by another finger.
    if (bottle.take(held, *touch, *p)) {
        hintHand()->setVisible(false);
        engine::audio().playEffect("touch tap_mirror.mp3");
        pulse(bottle.sprite);
    }
    // The napkin stays out of reach until sparey_complete() sets napkin_ready, which keeps the
    // wiping behind the spraying.
    if (napkin_ready && napkin.take(held, *touch, *p)) {
        engine::log("nepkin 1");
        engine::audio().playEffect("touch tap_mirror.mp3");
        pulse(napkin.sprite);
    }
    // The flags are cleared at the press, ahead of the delayed scene change, so the hub finds them
    // already reset.
    if (backArrowPressed(*p, &TaskScreen::scene_replace, kBackDelay)) {
        clearReadFlags();
        engine::audio().stopEffect(cheer_voice_id);
        engine::audio().stopEffect(prompt_voice_id);
    }
}

// --- touch move ------------------------------------------------------------------------

void mirror_cleanview::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger holding a tool moves it.
    const auto p = touchPoint(held.touchIn(touches), tidytot::TouchStage::Moved);
    if (!p) return;
    if (bottle.movedBy(held)) {
        sprayMove(*p);
    } else if (napkin.movedBy(held)) {
        wipeMove(*p);
    }
}

void mirror_cleanview::sprayMove(Vec2 p) {
    bottle.sprite->setPosition(p);
    bottle.sprite->setZOrder(kHeldZ);

    // The sound tests where the nozzle was at the previous move.
    if (spray_probe->boundingBox().intersectsRect(dust->boundingBox()))
        spray_sound.play(this, "water spray.mp3", &mirror_cleanview::sound_true1, kSoundGate);
    spray_probe->setPosition(p + design(kProbeOffset));

    // Uses the probe position set just above, so the spot is tested against where the nozzle is
    // now.
    if (!all_bubbles_shown) sprayOneSpot();

    // True at the ninth sprayed spot, so five of the fourteen need no spraying. Setting
    // all_bubbles_shown first keeps later moves from scheduling the hand-over again during its two
    // seconds.
    if (sprayed_count > kSpotsToSpray && !all_bubbles_shown) {
        all_bubbles_shown = 1;
        const float u = uniformScale();
        for (engine::Sprite* b : bubbles)
            b->runAction(engine::scaleTo(0, u));
        scheduleOnce(&mirror_cleanview::sparey_complete, kHandOverDelay);
    }
}

// Works on the first unsprayed spot in table order that the nozzle touches. Where two markers
// overlap the nozzle, the later one gains nothing until the earlier is done; skipping sprayed
// spots is what lets it have its turn.
void mirror_cleanview::sprayOneSpot() {
    const engine::Rect nozzle = spray_probe->boundingBox();
    for (int i = 0; i < kSpots; ++i) {
        if (sprayed[i] || !spray_markers[i]->boundingBox().intersectsRect(nozzle)) continue;

        bottle.showSpraying(kHandleSpraying, kParticlesSpraying);
        if (stroke_counts[i] >= kSprayMoves) {
            bubbles[i]->runAction(engine::scaleTo(0, uniformScale()));
            sprayed[i] = 1;
            advanceProgress();
            ++sprayed_count;
        } else {
            ++stroke_counts[i];
        }
        return;  // one spot per move
    }
}

// Hands play over from bottle to napkin, two seconds after the last bubbles appear.
void mirror_cleanview::sparey_complete() {
    bottle.park(held, engine::moveTo(0.2f, design(kBottleRest)), kDimmed);
    bottle.mist->setPosition(design(kParticlesDone));

    engine::audio().stopEffect(prompt_voice_id);
    engine::audio().stopAllEffects();
    cheer_voice_id = engine::audio().playEffect("very weldone.mp3");

    dust->setVisible(false);
    // Spraying and wiping share these counts. A spot left at 10 by the spray would otherwise be
    // wiped on its sixth move instead of its sixteenth.
    clearStrokeCounts();

    pulse(napkin.sprite);
    napkin.sprite->setOpacity(255);
    napkin_ready = 1;

    engine::audio().stopEffect(cheer_voice_id);
    engine::audio().playEffect("wipe it off properly.mp3");
}

void mirror_cleanview::wipeMove(Vec2 p) {
    engine::Sprite* cloth = napkin.sprite;
    cloth->setPosition(p);
    // Centres the cloth on the finger. This must come before the bounding box is read below,
    // because the anchor shifts the box.
    cloth->setAnchorPoint({0.5f, 0.5f});
    cloth->setZOrder(kHeldZ);

    if (all_bubbles_shown) {
        engine::audio().stopEffect(cheer_voice_id);
        // The dust is hidden by now; its box still marks the glass.
        if (cloth->boundingBox().intersectsRect(dust->boundingBox()))
            wipe_sound.play(this, "MIRROR WIPE.mp3", &mirror_cleanview::sound_true, kSoundGate);
        const engine::Rect wiped = cloth->boundingBox();
        for (int i = 0; i < kSpots; ++i) {
            // Wiped bubbles are passed over, or the break below would let one block its neighbours
            // for good.
            if (bubbleFlag(i) != 0 || !bubbles[i]->boundingBox().intersectsRect(wiped)) continue;
            if (stroke_counts[i] >= kWipeMoves) {
                bubbles[i]->setOpacity(0);
                bubbleFlag(i) = 1;
                advanceProgress();
            } else {
                ++stroke_counts[i];
            }
            break;  // one bubble per move
        }
    }
    // Checked after the wipe, so the move that clears the last needed bubble also finishes the
    // task.
    if (mirrorClean()) complete();
}

// --- completion ------------------------------------------------------------------------

void mirror_cleanview::complete() {
    // The number of bar steps varies with how many of bubbles 11 to 14 were wiped on the way, so
    // the bar is filled outright.
    if (progressBar()) progressBar()->setPercentage(100);
    napkin.state = tidytot::CleaningTool::kDone;
    // Ends the drag, so further moves of the same finger neither pull the napkin away nor complete
    // the task again.
    held.release();
    // Stops the endless pulse, and has to precede the move home, which it would cancel.
    napkin.sprite->stopAllActions();
    napkin.sprite->runAction(engine::moveTo(0.1f, design(kNapkinRest)));
    shine = tidytot::addFullScaleParticles(this, "afterFumeShines123.plist", kShinePos);
    finishTask(&TaskScreen::scene_replace,
               {.hubAfter = kFinishDelay, .voice = "wow it's so clean.mp3", .showsStars = false});

    napkin.sprite->setOpacity(kDimmed);
    // Hides the bubbles among 11 to 14 that were never wiped.
    for (engine::Sprite* b : bubbles)
        b->setOpacity(0);
}

// --- touch end -------------------------------------------------------------------------

void mirror_cleanview::returnHeldPiece(int tool) {
    if (bottle.returns(tool)) {
        bottle.sendHome(engine::moveTo(0.2f, design(kBottleRest)));
        bottle.mist->setZOrder(tidytot::SprayBottle::kMistZ);
        bottle.mist->setPosition(design(kParticlesReleased));
        bottle.showResting();
    } else if (napkin.returns(tool)) {
        napkin.sprite->setAnchorPoint({0.5f, 1.0f});
        napkin.sendHome(engine::moveTo(0.2f, design(kNapkinRest)));
    } else {
        return;
    }
    engine::audio().stopAllEffects();
    // Unfinished strokes are lost on a lift: a spot at 7 of 10 starts again from 0. Spots already
    // sprayed and bubbles already wiped keep their state.
    clearStrokeCounts();
}

void mirror_cleanview::clearStrokeCounts() {
    stroke_counts.fill(0);
}

// --- back key --------------------------------------------------------------------------

void mirror_cleanview::onBackKey() {
    cancelHandOver();  // finished: this back key is the one switch
    // A finished mirror keeps its flags; leaving early drops the partial progress, before the hub
    // scene is made.
    if (!mirrorClean()) clearReadFlags();
    engine::audio().stopAllEffects();
    tidytot::openScene(tidytot::makeHubScene(tidytot::Level::Bedroom));
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> mirror_cleanview::pieceRests() const {
    return {{bottle.sprite, design(kBottleRest), false},
            {napkin.sprite, design(kNapkinRest), false}};
}

TIDYTOT_REGISTER_TASK(mirror_cleanview)
