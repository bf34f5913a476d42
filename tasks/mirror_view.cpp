// mirror_view.cpp - picture frames by shape: hang five frames on their outlines.
#include "tasks/mirror_view.h"

#include <algorithm>

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;
using Shape = mirror_view::Shape;

namespace {

constexpr int kArrangements = 5;
// Four, because the first outline of a visit comes from kFirstOutline and the other four shapes
// follow by draw.
constexpr int kLaterOutlines = 4;

// One row per shape. The rows of kShapeTable are indexed by the Shape value, so they must stay in
// the order of the enum.
struct ShapeInfo {
    uint8_t* flag;
    const char* panelImage;
    const char* outlineImage;
    const char* hungImage;
    Vec2 wall;  // outline and hung frame
    // The probe goes here when its outline drops. Until then it waits at the same y but at x
    // kProbeParkX.
    Vec2 probeAt;
    float probeXFactor;
    Vec2 exit;
    Vec2 sparkleAt;
    float outlineParkX;
    const char* placementLog;
    const char* wrongVoice;
    bool speaksNotThat;  // the wrong voice is "hello not that frame.mp3"
    const char* wrongLog;
    const char* outlineLog;  // "<name> and q is %d and p is %d"
};

// clang-format off
const ShapeInfo kShapeTable[mirror_view::kShapes] = {
    {&square1_touch, "squre1_panal.png", "square1_backbg.png", "square1_set.png",
     {502, 520}, {494, 470}, 0.3f, {-502, 520}, {490, 489}, 502, "squre 1",
     "no it doesn't fit there.mp3", false, "square 1 wrong sound.", "Black_squre1"},
    {&semi_circle_touch, "semi_circle.png", "semicircle_backbg.png", "semicircle_set.png",
     {515, 527}, {512, 498}, 0.1f, {-515, 527}, {515, 527}, 500, "semi circle",
     "no it doesn't fit there.mp3", false, "semi circle wrong sound.", "Black_semi_circla"},
    {&square2_touch, "square2_panal.png", "squre2_backbg.png", "square2_set.png",
     {504, 512}, {494, 470}, 0.3f, {-504, 512}, {611, 470}, 500, "squre 2",
     "hello not that frame.mp3", true, "square 2 wrong sound.", "Black_squre2"},
    {&circle_touch, "circle_panal.png", "circle_backbg.png", "circle_set.png",
     {509, 521}, {508, 496}, 0.1f, {-509, 512}, {481, 487}, 500, "circle",
     "no it doesn't fit there.mp3", false, "circle wrong sound.", "Black_circle"},
    {&square3_touch, "sqare_panal.png", "square3_backbg.png", "square3_set.png",
     {517, 509}, {518, 491}, 0.1f, {-517, 509}, {517, 509}, 500, "squre 3",
     "hello not that frame.mp3", true, "square 3 wrong sound.", "Black_squre3"},
};
// clang-format on

constexpr Shape kSquare1 = mirror_view::kSquare1;
constexpr Shape kSemicircle = mirror_view::kSemicircle;
constexpr Shape kSquare2 = mirror_view::kSquare2;
constexpr Shape kCircle = mirror_view::kCircle;
constexpr Shape kSquare3 = mirror_view::kSquare3;

// Adding orders of the layout, and the order touches test the panel frames.
constexpr std::array kPanelOrder = {kSquare1, kSemicircle, kSquare2, kCircle, kSquare3};
constexpr std::array kHungOrder = {kSquare1, kSquare2, kSemicircle, kCircle, kSquare3};
constexpr std::array kWallOrder = {kSemicircle, kCircle, kSquare1, kSquare2, kSquare3};
constexpr std::array kTouchOrder = {kSquare1, kSquare2, kSquare3, kSemicircle, kCircle};

// Per held shape (kTouchOrder), the other probes a frame is tested against.
struct WrongFit {
    Shape frame;
    std::array<Shape, 4> probes;
};
// Each row names the four shapes other than its frame, because touching the probe of its own shape
// is a right fit. The first overlap found ends the test, so the order of rows and probes decides
// which voice speaks if several overlap.
constexpr std::array<WrongFit, mirror_view::kShapes> kWrongFits = {{
    {kSquare1, {kSemicircle, kCircle, kSquare2, kSquare3}},
    {kSquare2, {kSemicircle, kCircle, kSquare1, kSquare3}},
    {kSquare3, {kSemicircle, kCircle, kSquare1, kSquare2}},
    {kSemicircle, {kSquare3, kCircle, kSquare1, kSquare2}},
    {kCircle, {kSquare3, kSemicircle, kSquare1, kSquare2}},
}};

// By arrangement 1..5.
constexpr std::array kFirstOutline = {kSemicircle, kCircle, kSquare1, kSquare2, kSquare3};
// The later outlines by (arrangement, q = 1..4).
constexpr std::array<std::array<Shape, kLaterOutlines>, kArrangements> kOutlineByDraw = {{
    {kCircle, kSquare1, kSquare2, kSquare3},
    {kSquare3, kSemicircle, kSquare1, kSquare2},
    {kSemicircle, kSquare2, kSquare3, kCircle},
    {kSquare1, kSquare3, kCircle, kSemicircle},
    {kSquare2, kCircle, kSemicircle, kSquare1},
}};
// Home-point indices by (arrangement, shape in slot order) after the first hang,
// and the points the shuffle passes through on its way there.
constexpr int kRearranged[kArrangements][mirror_view::kShapes] = {
    {0, 4, 1, 2, 3}, {0, 1, 2, 3, 4}, {2, 0, 1, 3, 4}, {4, 0, 1, 2, 3}, {4, 1, 2, 3, 0}};
constexpr int kShuffleVia[kArrangements][mirror_view::kShapes] = {
    {2, 3, 0, 4, 1}, {1, 0, 4, 2, 3}, {0, 3, 4, 1, 2}, {1, 4, 2, 3, 0}, {0, 3, 1, 2, 3}};

// The five fixed places on the panel from left to right. Which shape starts on which place depends
// on the arrangement, see random_fun.
constexpr float kSlotX[mirror_view::kShapes] = {174, 345, 536, 712, 863};
constexpr float kSlotY = 169;
constexpr Vec2 kWindowCentre{tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2};
constexpr Vec2 kPanelPos{514, 165};
constexpr Vec2 kPanelFrameStart{1500, 169};
// Must stay to the right of the window, because onItsOutline takes a probe whose x is below the
// window width as a sign that its outline is down.
constexpr float kProbeParkX = 2500;
constexpr float kOutlineParkY = 1500;
constexpr float kProbeYFactor = 0.1f;
constexpr Vec2 kSparklePark{2500, 270};
constexpr Vec2 kSparkleAway{1500, 1500};
constexpr Vec2 kProbeGone{5000, 5000};

constexpr float kJumpHeight = 20;
constexpr int kHeldZ = 1;
constexpr int kDimmed = 100;
constexpr int kPulseTag = 7;
// getRandom's draws before it takes the lowest unused number (a stuck source).
constexpr int kMaxDraws = 64;

constexpr float kIntroDelay = 0.5f;
constexpr float kTouchAfterPrompt = 2.5f;
// Long enough for the panel to settle: after a hang the frames stop moving at about 1.3 s. The
// next outline starts its 1.5 s drop at about 0.9 s, so touch returns while it is still landing.
constexpr float kTouchAfterHang = 2.0f;
constexpr float kBackDelay = 0.5f;
constexpr float kClosingVoiceDelay = 0.5f;
constexpr float kFinishDelay = 2.5f;

}  // namespace

uint8_t& mirror_view::shapeFlag(Shape s) {
    return *kShapeTable[s].flag;
}

// A flag at 0 means hung, so a single flag that is not 0 is enough to answer no.
bool mirror_view::allHung() {
    for (const ShapeInfo& info : kShapeTable) {
        if (*info.flag != 0) return false;
    }
    return true;
}

// The table holds indices into home_points, which is already rotated, not into kSlotX. With
// arrangement 3 home_points has x 536, 712, 863, 174, 345; kSquare1 has index 2 there, so it goes
// from 536 to 863.
Vec2 mirror_view::rearrangedHome(Shape s) const {
    return home_points[kRearranged[arrangement - 1][s]];
}

// The rearranged homes count from the moment of the first hang, even before frame_move has brought
// the frames there, so a frame let go later never heads for its old place.
Vec2 mirror_view::currentHome(Shape s) const {
    return panel_rearranged ? rearrangedHome(s) : home_points[s];
}

// Squeezes the width to 0.9 and back, 0.2 s each way, without end. The tag lets a new call replace
// the running loop; two loops on one node would both set its scale. Callers that use
// stopAllActions end the pulse too and have to start it again.
void mirror_view::pulse(engine::Node* node) {
    const Vec2 f = fullScale();
    node->stopActionByTag(kPulseTag);
    engine::Action* a = node->runAction(engine::repeatForever(
        engine::sequence(engine::scaleTo(0.2f, 0.9f * f.x, f.y), engine::scaleTo(0.2f, f.x, f.y))));
    a->setTag(kPulseTag);
}

// --- layout ------------------------------------------------------------------------

engine::Scene* mirror_view::scene() {
    demoClass::ZELPromotion_HideMoreButton();
    return Screen<mirror_view>::scene();
}

bool mirror_view::init() {
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;

    tidytot::addFullScaleSprite(this, "bg_mirror.png", kWindowCentre);
    tidytot::addFullScaleSprite(this, "panal_main.png", kPanelPos);
    // Must come before buildShapes, which slides the panel frames to the home points set here.
    random_fun();
    buildShapes();

    sparkle = engine::ParticleSystem::create("afterFumeShines123.plist");
    sparkle->setPosition(design(kSparklePark));
    tidytot::setFullScale(sparkle);
    addChild(sparkle);

    addHintHand();
    // Brings the opacity to 0, so that when handFor makes the hand visible it first travels to the
    // frame unseen and fades in only there.
    hintHand()->runAction(engine::fadeOut(0.1f));
    hintHand()->setScale(uniformScale() * 0.6f);
    hintHand()->setVisible(false);

    const BuiltChrome& chrome = addTaskChrome();
    back_button = chrome.backArrow;
    stars = chrome.stars;

    // Both start at 0.5 s. The outline lands at 2.0 s, and touch comes on at 3.0 s, about when the
    // hand begins its demonstration (0.5 + 2.3 + 0.2).
    scheduleOnce(&mirror_view::black_frame_come, kIntroDelay);
    scheduleOnce(&mirror_view::sound_fame, kIntroDelay);
    return true;
}

// Rotates the slots by arrangement - 1. With arrangement 2, kSquare1 (i = 0) gets x 345 and
// kSquare3 (i = 4) wraps round to 174. The number also selects the rows of the outline and shuffle
// tables, so it has to stay in 1..5 and not change during a visit.
void mirror_view::random_fun() {
    arrangement = static_cast<int>(engine::randomSource().next32() % kArrangements) + 1;
    engine::logf("Random no is %d", arrangement);
    for (int i = 0; i < kShapes; ++i)
        home_points[i] = design(kSlotX[(i + arrangement - 1) % kShapes], kSlotY);
}

void mirror_view::buildShapes() {
    const Vec2 f = fullScale();
    for (Shape s : kPanelOrder) {
        engine::Sprite* frame =
            tidytot::addFullScaleSprite(this, kShapeTable[s].panelImage, kPanelFrameStart);
        frame->runAction(engine::easeSineOut(engine::moveTo(1.5f, home_points[s])));
        pulse(frame);
        panel_frames[s] = frame;
    }
    for (Shape s : kHungOrder) {
        hung_frames[s] =
            tidytot::addFullScaleSprite(this, kShapeTable[s].hungImage, kShapeTable[s].wall);
        // Present from the start but without size; hang grows it over the outline.
        hung_frames[s]->setScale(0);
    }
    for (Shape s : kWallOrder) {
        const ShapeInfo& info = kShapeTable[s];
        engine::Sprite* probe =
            tidytot::addFullScaleSprite(this, "for_interscet.png", {kProbeParkX, info.probeAt.y});
        probe->setVisible(false);
        // Replaces the full scale just given by addFullScaleSprite. The probe is kept far smaller
        // than the picture so that a frame has to come close to the middle of the place before it
        // counts.
        probe->setScale(f.x * info.probeXFactor, f.y * kProbeYFactor);
        probes[s] = probe;
    }
    for (Shape s : kWallOrder) {
        outlines[s] = tidytot::addFullScaleSprite(this, kShapeTable[s].outlineImage,
                                                  {kShapeTable[s].outlineParkX, kOutlineParkY});
    }
}

// --- start of play -------------------------------------------------------------------

void mirror_view::dropOutline(Shape s) {
    // The outline needs 1.5 s to land, but its probe is in place at once, so a frame can be
    // matched while the outline is still in the air.
    outlines[s]->runAction(engine::jumpTo(1.5f, design(kShapeTable[s].wall), kJumpHeight, 1));
    probes[s]->setPosition(design(kShapeTable[s].probeAt));
}

void mirror_view::black_frame_come() {
    const Shape first = kFirstOutline[arrangement - 1];
    dropOutline(first);
    showFirstHand(first);
}

// Runs only for the first outline; later outlines come without a hand. The whole wait is an action
// of the hand itself, so stopping the hand's actions also cancels a demonstration that has not
// begun.
void mirror_view::showFirstHand(Shape s) {
    hintHand()->runAction(engine::sequence(engine::delayTime(2.3f),
                                           engine::scaleTo(0.2f, uniformScale() * 0.7f),
                                           engine::callFunc([this, s] { runHandMethod(s); })));
}

// The id is kept so that picking a frame or pressing the back arrow can cut the spoken prompt
// short.
void mirror_view::sound_fame() {
    prompt_voice_id = engine::audio().playEffect("hang the frame according to it's shape.mp3");
    scheduleOnce(&SceneLayer::touch_true, kTouchAfterPrompt);
}

// Uses home_points directly, which is right only before the first hang, while the frames still
// rest at their initial homes. One round takes 1.6 s and repeats until a frame is picked.
void mirror_view::handFor(Shape s) {
    hintHand()->setVisible(true);
    hintHand()->runAction(engine::repeatForever(
        engine::sequence(engine::moveTo(0.2f, home_points[s]), engine::fadeIn(0.2f),
                         engine::moveTo(1.0f, hintTarget()), engine::fadeOut(0.2f))));
}

// hand1 .. hand5 belong to the shapes in slot order.
void mirror_view::runHandMethod(Shape s) {
    switch (s) {
        case kSquare1:
            hand1();
            break;
        case kSemicircle:
            hand2();
            break;
        case kSquare2:
            hand3();
            break;
        case kCircle:
            hand4();
            break;
        case kSquare3:
            hand5();
            break;
        case kShapes:
            break;
    }
}

void mirror_view::hand1() {
    handFor(kSquare1);
}
void mirror_view::hand2() {
    handFor(kSemicircle);
}
void mirror_view::hand3() {
    handFor(kSquare2);
}
void mirror_view::hand4() {
    handFor(kCircle);
}
void mirror_view::hand5() {
    handFor(kSquare3);
}

// --- touch begin -----------------------------------------------------------------------

void mirror_view::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    const auto p = touchPoint(touch, tidytot::TouchStage::Began);
    if (!p) return;

    // One frame at a time: a second finger picks nothing while one is held.
    for (Shape s : kTouchOrder) {
        // Leaves the loop rather than the method, so the back arrow below still answers while a
        // frame is held.
        if (held.isHeld()) break;
        // A hung frame lies dimmed on the panel with flag 0 and cannot be picked. That also
        // protects the actions hang gave it, which bring in the next outline and would be lost to
        // stopAllActions below.
        if (!panel_frames[s]->boundingBox().containsPoint(*p) || shapeFlag(s) != 1) continue;
        held.take(s, *touch);
        // A frame caught on its way home follows the finger: its trip ends here.
        panel_frames[s]->stopAllActions();
        // stopAllActions ended the pulse together with the trip, so it is started again.
        pulse(panel_frames[s]);
        hintHand()->setVisible(false);
        hintHand()->stopAllActions();
        engine::audio().playEffect("frame touch tap.mp3");
        engine::audio().stopEffect(prompt_voice_id);
        return;
    }
    if (backArrowPressed(*p, &TaskScreen::scene_replace, kBackDelay)) {
        engine::audio().stopEffect(prompt_voice_id);
        // With all five hung the flags stay at 0 as the result. Otherwise they all go back to 1:
        // buildShapes lays out five frames whatever the flags say, and one with its flag left at 0
        // could not be picked on the next visit.
        if (allHung()) {
            engine::audio().stopAllEffects();
        } else {
            for (const ShapeInfo& info : kShapeTable)
                *info.flag = 1;
        }
    }
}

// --- touch move ------------------------------------------------------------------------

void mirror_view::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger that picked the frame drags it.
    const auto p = touchPointQuiet(held.touchIn(touches));
    if (!p) return;

    if (held.isHeld()) {
        const Shape s = static_cast<Shape>(held.piece());
        engine::Sprite* frame = panel_frames[s];
        frame->setZOrder(kHeldZ);
        frame->setPosition(*p);
        // Nothing gives a probe its size back, so after this a shape whose outline drops later is
        // matched by a point or by onItsOutline. Holding the semicircle leaves the other probes as
        // they are.
        if (s != kSemicircle) {
            // Point-sized from now on: the held frame must cover the probe's point.
            for (int o = 0; o < kShapes; ++o) {
                if (o != s) probes[o]->setScale(0);
            }
        }
        // Two ways to fit: the frame's box touches the probe, or its middle lies on the outline.
        // The flag is tested first so that a shape is hung once only.
        if (shapeFlag(s) == 1 &&
            (frame->boundingBox().intersectsRect(probes[s]->boundingBox()) || onItsOutline(s)))
            hang(s);
    }
    // At most one wrong voice until the flag is cleared, which returnHeldPiece does when a frame
    // still to be hung goes home.
    if (!wrong_voice_played) testWrongFits();
    // Tested in the same move as the hang, so the fifth frame finishes the task without waiting
    // for another touch.
    if (allHung()) complete();
}

// The outline of the frame's shape is on the wall (its probe is) and the frame's
// middle is anywhere on it, border or inside: what a child reads as the place.
bool mirror_view::onItsOutline(Shape s) const {
    // Before its drop a probe is parked at x 2500 and after its hang it is sent to 5000, both
    // outside the window, so only the shape whose outline is showing can pass.
    const bool onWall = probes[s]->position().x < tidytot::winSize().width;
    return onWall && outlines[s]->boundingBox().containsPoint(panel_frames[s]->position());
}

void mirror_view::testWrongFits() {
    for (const WrongFit& fit : kWrongFits) {
        const engine::Rect frame = panel_frames[fit.frame]->boundingBox();
        for (Shape other : fit.probes) {
            if (!frame.intersectsRect(probes[other]->boundingBox())) continue;
            const ShapeInfo& info = kShapeTable[fit.frame];
            const unsigned id = engine::audio().playEffect(info.wrongVoice);
            // Each of the two voices has its own id, so that starting one can stop the other and
            // they do not talk over each other.
            if (info.speaksNotThat) {
                not_that_voice_id = id;
                engine::audio().stopEffect(no_fit_voice_id);
            } else {
                no_fit_voice_id = id;
                engine::audio().stopEffect(not_that_voice_id);
            }
            wrong_voice_played = 1;
            engine::log(info.wrongLog);
            return;
        }
    }
}

void mirror_view::hang(Shape s) {
    const ShapeInfo& info = kShapeTable[s];
    const Vec2 f = fullScale();
    const float u = uniformScale();
    engine::Sprite* frame = panel_frames[s];

    engine::audio().stopAllEffects();
    engine::audio().stopEffect(no_fit_voice_id);
    engine::audio().stopEffect(not_that_voice_id);
    // Ends the pulse, which would otherwise keep setting the scale against the shrinking below.
    frame->stopAllActions();
    *info.flag = 0;
    panel_rearranged = 1;
    held.release();  // hung: the finger holds nothing now

    // Grows for 0.3 s, swings for 0.4 s, hangs still for 1 s and then slides out past the left
    // edge, 2.2 s in all.
    hung_frames[s]->runAction(engine::sequence(
        engine::scaleTo(0.3f, f.x, f.y), engine::rotateTo(0.1f, -10), engine::rotateTo(0.1f, 0),
        engine::rotateTo(0.1f, 10), engine::rotateTo(0.1f, 0), engine::delayTime(1.0f),
        engine::moveTo(0.5f, design(info.exit))));

    // The circle's panel frame vanishes at once instead of shrinking, and its outline turns
    // transparent but keeps its box. The box does no harm, since flag 0 already stops another
    // hang.
    if (s == kCircle) {
        outlines[s]->setOpacity(0);
        frame->setScale(0);
    } else {
        outlines[s]->setScale(0);
    }
    probes[s]->setScale(0);
    probes[s]->runAction(engine::moveTo(0, design(kProbeGone)));

    // Drives the rest of the turn: frame_move runs at 0.4 s (0.2 + 0.1 + 0.1) and black_frame_move
    // at 0.9 s, just as the 0.5 s moves of frame_move end. Stopping this frame's actions earlier
    // would leave the player without a next outline.
    frame->runAction(engine::sequence(
        engine::scaleTo(0.2f, 0), engine::moveTo(0.1f, design(kPanelFrameStart)),
        engine::scaleTo(0.1f, u), engine::callFunc([this] { frame_move(); }),
        engine::delayTime(0.5f), engine::callFunc([this] { black_frame_move(); })));
    frame->setOpacity(kDimmed);

    sparkle->setPosition(design(info.sparkleAt));
    // The sparkle is never stopped or restarted; it shows at the hung frame for half a second and
    // is then moved out of view.
    sparkle->runAction(
        engine::sequence(engine::delayTime(0.5f), engine::moveTo(0, design(kSparkleAway))));

    // No frame can be picked while the panel is being rearranged; touch_true turns touch on again
    // after kTouchAfterHang.
    setTouchEnabled(false);
    advanceProgress();
    scheduleOnce(&SceneLayer::touch_true, kTouchAfterHang);
    engine::audio().playEffect("frame touch tap sparkle.mp3");
    random_sound();
    engine::log(info.placementLog);
}

// --- after a hang ------------------------------------------------------------------------

void mirror_view::frame_move() {
    panel_rearranged = 1;
    // Includes the frame just hung, which comes back from the right edge. From the second hang on
    // the others are already at these points, since the rearranged homes stay the same for the
    // visit.
    for (int s = 0; s < kShapes; ++s)
        panel_frames[s]->runAction(engine::moveTo(0.5f, rearrangedHome(static_cast<Shape>(s))));
    engine::logf("%d is called...", arrangement);
}

int mirror_view::getRandom() {
    // Reached at the fifth hang: the first four have each used up one number, and no outline is
    // left.
    if (drawn_count >= kLaterOutlines) {
        engine::log("Done....");
        return 0;
    }
    const auto used = [this](int q) {
        return std::find(drawn_outlines.begin(), drawn_outlines.begin() + drawn_count, q) !=
               drawn_outlines.begin() + drawn_count;
    };
    int q = 0;
    // The two low bits plus 1 give 1..4, and numbers already used are drawn again. If the source
    // keeps giving 3 after 3 and 1 were used, the loop gives up after kMaxDraws and the search
    // below returns 2. That search ends because fewer than four numbers are taken here.
    for (int draw = 0; draw < kMaxDraws && (q == 0 || used(q)); ++draw)
        q = static_cast<int>(engine::randomSource().next32() & 3) + 1;
    if (q == 0 || used(q)) {
        q = 1;
        while (used(q))
            ++q;
    }
    engine::logf("random uniq     %d", q);
    drawn_outlines[drawn_count] = q;
    ++drawn_count;
    engine::logf("random counter is %d", drawn_count);
    return q;
}

// Sends every panel frame through another home point and back to its rearranged home, 0.4 s in
// all, which looks like a shuffle but leaves the places unchanged.
void mirror_view::black_frame_move() {
    const int q = getRandom();
    engine::logf("random no is %d", q);
    for (int i = 0; i < kShapes; ++i) {
        const Shape s = static_cast<Shape>(i);
        panel_frames[s]->runAction(
            engine::sequence(engine::moveTo(0.2f, home_points[kShuffleVia[arrangement - 1][s]]),
                             engine::moveTo(0.2f, rearrangedHome(s))));
    }
    // After the last hang q is 0: the panel still shuffles, but no outline drops.
    if (q < 1 || q > kLaterOutlines) return;
    // A row of this table together with kFirstOutline holds each shape exactly once, so unique
    // draws bring every outline once. With arrangement 1 the semicircle comes first, and q = 2
    // then brings kSquare1.
    const Shape next = kOutlineByDraw[arrangement - 1][q - 1];
    dropOutline(next);
    engine::logf("%s and q is %d and p is %d", kShapeTable[next].outlineLog, q, arrangement);
}

// --- touch end ---------------------------------------------------------------------------

void mirror_view::returnHeldPiece(int piece) {
    // The sign is checked before the number is used as an index. A hung frame is left alone,
    // because stopping its actions would also stop the steps that lead to the next outline.
    if (piece < 0 || shapeFlag(static_cast<Shape>(piece)) != 1) return;
    const Shape s = static_cast<Shape>(piece);
    engine::Sprite* frame = panel_frames[s];
    frame->stopAllActions();
    wrong_voice_played = 0;
    // Only kSquare1 on the rearranged panel takes the slower 0.5 s trip; all others go home in 0.2
    // s.
    const float back = (s == kSquare1 && panel_rearranged) ? 0.5f : 0.2f;
    frame->runAction(engine::moveTo(back, currentHome(s)));
    pulse(frame);
}

// --- completion --------------------------------------------------------------------------

void mirror_view::complete() {
    // onTouchesMoved calls this on every move once all flags are 0, so the guard keeps the finish
    // from being scheduled again.
    if (completed) return;
    completed = true;
    // The hand-over to the hub is leaving: no touch comes back before it.
    finishTask(&TaskScreen::scene_replace,
               {.hubAfter = kFinishDelay, .closesBackKey = true, .stopsEffects = true});
    // The voice starts at 0.5 s and the hub follows at 2.5 s, which leaves it two seconds.
    scheduleOnce(&mirror_view::last_replace_sound, kClosingVoiceDelay);
}

void mirror_view::last_replace_sound() {
    closing_voice_id = engine::audio().playEffect("very intelligent.mp3");
}

// --- back key ------------------------------------------------------------------------------

void mirror_view::onBackKey() {
    taskBackKey(tidytot::Task::mirror_view, allHung());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> mirror_view::pieceRests() const {
    std::vector<PieceRest> out;
    for (int s = 0; s < kShapes; ++s) {
        const Shape shape = static_cast<Shape>(s);
        // Hung frames are listed too, since they return dimmed to the panel; the last value is
        // true for them.
        out.push_back({panel_frames[shape], currentHome(shape), shapeFlag(shape) == 0});
    }
    return out;
}

TIDYTOT_REGISTER_TASK(mirror_view)
