// cloth_view.cpp - the clothes line: the row of pieces, picking with its
// instruction voice and hints, dragging onto hangers and shelf places,
// the wrong-column voice, the trip home, completion and leaving.
#include "tasks/cloth_view.h"

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

using engine::Rect;
using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// Runs a laundry game in which six pieces are dragged from a row onto two hangers, two shoe places
// and two diaper places. Each piece has two sprites: an icon that rests in the row, and a hung
// image that takes its place under the finger and stays on the target. The kind chooses the
// targets, and since two pieces share each pair of targets, a piece need only ask whether its
// partner has taken one. Picking closes voice_ready and a timer opens it again, so instructions
// don't pile up. Placing clears the piece's game-wide flag, and when all six are 0 complete ends
// the task.
enum class Kind { Top, Bottom, Shoes, Diaper };

// One row of fixed data for a piece. The partner is the piece that competes for the same two
// targets, and placed uses the same index k as the target tables.
struct PieceInfo {
    uint8_t* flag;
    const char* icon;
    int tag;
    const char* hung;
    Kind kind;
    int partner;
    float startY;    // the row slides in from (1500, startY)
    Vec2 hungStart;  // where the hidden hung image waits
    Vec2 placed[2];  // the hung image on the first / second target of its kind
};

// Filled at use: the flags are game-wide variables.
const PieceInfo& pieceInfo(int piece) {
    using C = cloth_view;
    // Built at the first call and shared afterwards. The rows must stand in the order of the piece
    // constants, because piece and partner values are used directly as indexes, with no range
    // check.
    static const PieceInfo kPieces[C::kPieceCount] = {
        {&touch_pink_dress,
         "pink_dress_2.png",
         1,
         "pink_dress.png",
         Kind::Top,
         C::mini_short,
         132,
         {583, 442},
         {{583, 442}, {837, 442}}},
        {&touch_mini_short,
         "short_2.png",
         2,
         "short.png",
         Kind::Bottom,
         C::pink_dress,
         134,
         {841, 454},
         {{590, 452}, {841, 454}}},
        {&touch_white_shoes,
         "white_shoes2.png",
         3,
         "white_shoes.png",
         Kind::Shoes,
         C::blue_shoes,
         131,
         {165, 397},
         {{130, 397}, {130, 260}}},
        {&touch_blue_diper,
         "blue_diper_2.png",
         4,
         "blue_diper.png",
         Kind::Diaper,
         C::pink_diper,
         131,
         {369, 394},
         {{338, 394}, {338, 262}}},
        {&touch_blue_shoes,
         "blue_shoes_2.png",
         5,
         "blue_shoes.png",
         Kind::Shoes,
         C::white_shoes,
         131,
         {167, 260},
         {{130, 397}, {130, 260}}},
        {&touch_pink_diper,
         "pink_diper_2.png",
         6,
         "pink_diper.png",
         Kind::Diaper,
         C::blue_diper,
         136,
         {370, 262},
         {{338, 394}, {338, 262}}},
    };
    return kPieces[piece];
}

// Row slots, left to right; home point i is slot (i + arrangement - 1) mod 6.
constexpr Vec2 kRowSlots[cloth_view::kPieceCount] = {{90, 132},  {259, 134}, {424, 131},
                                                     {587, 131}, {753, 131}, {916, 136}};

// Targets, as design rectangles: hangers, shoe places, diaper places (upper first).
struct Target {
    // Only a few units in size, so the hung image's box has to reach this small spot; coming near
    // is not enough.
    Rect rect;
    Vec2 glowSpot;  // shelf places only
};
constexpr Target kHangerTargets[2] = {{{{553, 536}, {5, 2}}, {}}, {{{816, 535}, {5, 2}}, {}}};
constexpr Target kShoeTargets[2] = {{{{147, 410}, {5, 2}}, {132, 402}},
                                    {{{150, 261}, {5, 2}}, {132, 262}}};
constexpr Target kDiaperTargets[2] = {{{{347, 404}, {5, 2}}, {331, 402}},
                                      {{{342, 267}, {5, 2}}, {331, 262}}};

// Points at an array of two. Tops and bottoms get the same array, which is why the dress and the
// shorts are partners although their kinds differ.
const Target* targetsOf(Kind kind) {
    switch (kind) {
        case Kind::Top:
        case Kind::Bottom:
            return kHangerTargets;
        case Kind::Shoes:
            return kShoeTargets;
        case Kind::Diaper:
            return kDiaperTargets;
    }
    // Satisfies the need for a return on every path; the four kinds are all handled above.
    return kHangerTargets;
}

bool onShelf(Kind kind) {
    return kind == Kind::Shoes || kind == Kind::Diaper;
}

// Hangers: anchor (0, 1), dropping in from above to their resting points.
constexpr Vec2 kHangerStart[2] = {{473, 1500}, {723, 1500}};
// With the anchor at the top left corner, these are the places of that corner and not of the
// hanger's middle.
constexpr Vec2 kHangerRest[2] = {{473, 663}, {723, 663}};
constexpr float kHangerDrop[2] = {1.5f, 2.0f};
constexpr float kHangerDropHeight = 10;
constexpr float kHangerBounceHeight = 6;
constexpr float kHangerBounce = 0.5f;
constexpr float kShortsOnHanger2Bounce = 2.0f;

constexpr Vec2 kBackground{509, 383};
constexpr Vec2 kSparkleAway{1500, 1500};

constexpr float kRowSlide = 1.5f;
constexpr float kArrangeDelay = 0.7f;
constexpr float kTouchAfterPrompt = 1.5f;
constexpr float kInstructionDelay = 0.2f;
// Counted from the start of the instruction, which itself waits 0.2 seconds, so a new pick is
// possible 1.2 seconds after the last one, or 1.7 for a diaper. Placing the piece sooner sets a
// new wait.
constexpr float kRearmShort = 1.0f;
constexpr float kRearmDiaper = 1.5f;
constexpr float kPickGrow = 0.2f;
constexpr float kGlowPulse = 0.5f;
constexpr float kSparkleLife = 0.5f;
constexpr float kReplaceAfterFinish = 2.0f;
constexpr float kCheerAfterFinish = 1.7f;
constexpr float kBackSceneDelay = 0.5f;
constexpr float kBackTransition = 0.5f;

constexpr const char* kPromptVoice = "you need to arrange the clothes.mp3";
constexpr const char* kTopVoice = "hang the top for drying.mp3";
constexpr const char* kBottomVoice = "hang the bottoms properly.mp3";
constexpr const char* kSocksVoice = "arrange the pair of socks.mp3";
constexpr const char* kDiaperVoice = "arrange the diper in the correct place.mp3";
constexpr const char* kNoFitVoice = "no it doesn't fit there.mp3";
constexpr const char* kPickSound = "touch tap_cloth_view.mp3";
constexpr const char* kPlaceSound = "cloth touch drag tap.mp3";
constexpr const char* kSparkleSound = "object particle.mp3";
constexpr const char* kCheerVoice = "weldone.mp3";

// Takes 0.9 seconds and ends at angle 0, so the hung piece comes to rest straight.
engine::ActionPtr swing() {
    return engine::sequence(engine::rotateTo(0.3f, -5), engine::rotateTo(0.2f, 0),
                            engine::rotateTo(0.2f, 5), engine::rotateTo(0.2f, 0));
}

// Overshoots on purpose of the look: straight home, two small hops that end 50 units higher, then
// a jump back down. The last step names home itself, so the piece ends exactly there.
engine::ActionPtr homeTrip(Vec2 home) {
    return engine::sequence(engine::moveTo(0.3f, home), engine::jumpBy(0.3f, {0, 50}, 5, 2),
                            engine::jumpTo(0.3f, home, 5, 1));
}

// Grows from nothing to 0.7 and shrinks to nothing again, one second a round, without end;
// hideGlows has to stop it.
engine::ActionPtr glowPulse() {
    return engine::repeatForever(engine::sequence(
        engine::scaleTo(kGlowPulse, uniformScale() * 0.7f), engine::scaleTo(kGlowPulse, 0)));
}

}  // namespace

// --- creation --------------------------------------------------------------------------

bool cloth_view::init() {
    // The play state is set before anything can be scheduled or touched. wrong_voice_armed starts
    // at 1, so each shelf piece can set off the wrong-column voice on its first drag.
    placement_flags.fill(0);
    voice_ready = 1;
    wrong_voice_armed.fill(1);
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;
    // Has to run before layoutScene, which sends the icons to home_points.
    random_no();
    layoutScene();
    // Touches follow at 0.7 + 1.5 = 2.2 seconds, when the row slide of 1.5 seconds and the slower
    // hanger drop of 2.0 seconds are over.
    scheduleOnce(&cloth_view::arrange_cloth, kArrangeDelay);
    return true;
}

void cloth_view::random_no() {
    // Gives 1 to 6. Each arrangement shifts the whole row: with 3, piece 5 goes to slot (5 + 3 -
    // 1) % 6 = 1, at (259, 134), so no two pieces share a slot.
    arrangement = static_cast<int>(engine::randomSource().next32() % 6) + 1;
    engine::logf("Rand no is %d", arrangement);
    for (int i = 0; i < kPieceCount; ++i)
        home_points[i] = kRowSlots[(i + arrangement - 1) % 6];
}

void cloth_view::layoutScene() {
    const Vec2 f = fullScale();
    addChild(tidytot::fullScaleSprite("backgound_cloth.png", kBackground), 0);

    for (int h = 0; h < 2; ++h) {
        hangers_[h] = tidytot::fullScaleSprite("angl.png", kHangerStart[h]);
        // Set before the drop starts, because both the start and the resting points are meant for
        // this corner.
        hangers_[h]->setAnchorPoint({0, 1});
        addChild(hangers_[h], 0);
        hangers_[h]->runAction(
            engine::jumpTo(kHangerDrop[h], design(kHangerRest[h]), kHangerDropHeight, 1));
    }

    for (int i = 0; i < kPieceCount; ++i) {
        const PieceInfo& p = pieceInfo(i);
        icons_[i] = tidytot::fullScaleSprite(p.icon, {1500, p.startY});
        icons_[i]->setTag(p.tag);
        addChild(icons_[i], 0);
        // The slide also evens out the height. In arrangement 1 startY equals the slot's y, in the
        // others a piece may drift a few units up or down.
        icons_[i]->runAction(
            engine::easeSineOut(engine::moveTo(kRowSlide, design(home_points[i]))));
    }
    for (int i = 0; i < kPieceCount; ++i) {
        hung_[i] = tidytot::fullScaleSprite(pieceInfo(i).hung, pieceInfo(i).hungStart);
        // Hidden until onTouchesMoved swaps it for the icon; a pick without a move never shows it.
        hung_[i]->setVisible(false);
        addChild(hung_[i], 0);
    }
    for (int g = 0; g < 2; ++g) {
        // The position is only a filler while the scale is 0. showHint moves a glow to its shelf
        // place before starting the pulse.
        glows_[g] = tidytot::fullScaleSprite("glow_image for cloth.png", home_points[g]);
        glows_[g]->setScale(0);
        addChild(glows_[g], 0);
    }

    sparkle_ = engine::ParticleSystem::create("try_start.plist");
    sparkle_->setPosition(design(kSparkleAway));
    sparkle_->setScale(f.x, f.y);
    addChild(sparkle_, 100);

    const BuiltChrome& chrome = addTaskChrome();
    back_arrow_ = chrome.backArrow;
    stars_ = chrome.stars;
}

// --- start of play and instructions ---------------------------------------------------------

void cloth_view::arrange_cloth() {
    prompt_voice_id = engine::audio().playEffect(kPromptVoice);
    scheduleOnce(&cloth_view::touch_true, kTouchAfterPrompt);
}

// Like the three methods after it, plays the instruction for one kind, keeps the id so the voice
// can be cut short, and sets the timer that allows the next pick.
void cloth_view::top_dry() {
    top_voice_id = engine::audio().playEffect(kTopVoice);
    scheduleOnce(&cloth_view::pink_touch_false, kRearmShort);
}

void cloth_view::botom_dry() {
    bottom_voice_id = engine::audio().playEffect(kBottomVoice);
    scheduleOnce(&cloth_view::pink_touch_false, kRearmShort);
}

void cloth_view::sox_set() {
    socks_voice_id = engine::audio().playEffect(kSocksVoice);
    scheduleOnce(&cloth_view::pink_touch_false, kRearmShort);
}

void cloth_view::diper_set() {
    diaper_voice_id = engine::audio().playEffect(kDiaperVoice);
    scheduleOnce(&cloth_view::pink_touch_false, kRearmDiaper);
}

// Opens picking again. It is the only place after init that sets voice_ready to 1, so each pick
// must lead to a call of it.
void cloth_view::pink_touch_false() {
    voice_ready = 1;
}

// Stops the spoken lines by id and leaves other sounds running. With false the no-fit voice is
// spared, which wrongColumn needs because it has just started it.
void cloth_view::stopVoices(bool alsoNoFit) {
    auto& a = engine::audio();
    for (unsigned id :
         {prompt_voice_id, top_voice_id, diaper_voice_id, socks_voice_id, bottom_voice_id})
        a.stopEffect(id);
    if (alsoNoFit) a.stopEffect(no_fit_voice_id);
}

// --- touch begin: pick a piece or the back arrow ------------------------------------------------

void cloth_view::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    const auto point = touchPoint(touch, tidytot::TouchStage::Began);
    if (!point) return;
    for (int i = 0; i < kPieceCount; ++i) {
        // One piece at a time: a second finger picks nothing while one is held.
        if (icons_[i]->boundingBox().containsPoint(*point) && *pieceInfo(i).flag == 1 &&
            voice_ready == 1 && !held.isHeld()) {
            held.take(i, *touch);
            pickPiece(i);
            return;
        }
    }
    // Also tested when a piece is touched but can't be picked yet.
    if (backArrowPressed(*point, &cloth_view::back_scene, kBackSceneDelay)) {
        tidytot::resetTaskFlags(tidytot::Task::cloth_view);
        // The scene stays for another 0.5 seconds, longer than the 0.2 second instruction delay,
        // so a waiting instruction would otherwise start to speak on the way out.
        cancelInstruction();
        stopVoices();
    }
}

void cloth_view::pickPiece(int piece) {
    const PieceInfo& p = pieceInfo(piece);
    // Closed here and opened by pink_touch_false, either through the instruction or through
    // placePiece.
    voice_ready = 0;

    const Vec2 f = fullScale();
    icons_[piece]->stopAllActions();  // caught on its way home: it follows the finger
    // Swells to 1.1 and settles at the uniform scale in 0.4 seconds. The last step also mends a
    // size left over from an earlier action.
    icons_[piece]->runAction(engine::sequence(engine::scaleTo(kPickGrow, f.x * 1.1f, f.y * 1.1f),
                                              engine::scaleTo(kPickGrow, uniformScale())));
    engine::audio().playEffect(kPickSound);

    auto& a = engine::audio();
    a.stopEffect(prompt_voice_id);
    a.stopEffect(no_fit_voice_id);
    // Schedules the instruction for this kind and silences those of the other kinds, so two
    // different instructions don't talk over each other.
    switch (p.kind) {
        case Kind::Top:
            scheduleOnce(&cloth_view::top_dry, kInstructionDelay);
            for (unsigned id : {bottom_voice_id, socks_voice_id, diaper_voice_id})
                a.stopEffect(id);
            break;
        case Kind::Bottom:
            scheduleOnce(&cloth_view::botom_dry, kInstructionDelay);
            for (unsigned id : {top_voice_id, socks_voice_id, diaper_voice_id})
                a.stopEffect(id);
            break;
        case Kind::Shoes:
            scheduleOnce(&cloth_view::sox_set, kInstructionDelay);
            for (unsigned id : {top_voice_id, bottom_voice_id, diaper_voice_id})
                a.stopEffect(id);
            break;
        case Kind::Diaper:
            scheduleOnce(&cloth_view::diper_set, kInstructionDelay);
            for (unsigned id : {top_voice_id, bottom_voice_id, socks_voice_id})
                a.stopEffect(id);
            break;
    }
    showHint(piece);
}

// Points only at targets that can still be used. If the shorts hang on the first hanger, picking
// the dress wobbles just the second; with neither hung, both wobble.
void cloth_view::showHint(int piece) {
    const PieceInfo& p = pieceInfo(piece);
    const bool partnerFirst = placedOn(p.partner, 0);
    const bool partnerSecond = placedOn(p.partner, 1);
    if (!onShelf(p.kind)) {
        if (partnerFirst) {
            tidytot::pressWobble(hangers_[1]);
        } else if (partnerSecond) {
            tidytot::pressWobble(hangers_[0]);
        } else {
            tidytot::pressWobble(hangers_[0]);
            tidytot::pressWobble(hangers_[1]);
        }
        return;
    }
    const Target* t = targetsOf(p.kind);
    auto pulseAt = [&](int g) {
        // The two glow sprites serve shoes and diapers alike, so an old pulse is ended before the
        // glow moves and starts a new one.
        glows_[g]->stopAllActions();
        glows_[g]->setPosition(design(t[g].glowSpot));
        glows_[g]->runAction(glowPulse());
    };
    if (partnerFirst) {
        pulseAt(1);
    } else if (partnerSecond) {
        pulseAt(0);
    } else {
        pulseAt(0);
        pulseAt(1);
    }
}

// --- touch move: drag, place, wrong column -----------------------------------------------------

bool cloth_view::targetFree(int piece, int k) const {
    // Asking about the partner is enough: no other piece uses these targets, and the piece itself
    // isn't placed while it is dragged.
    return !placedOn(pieceInfo(piece).partner, k);
}

bool cloth_view::allPlaced() const {
    for (int i = 0; i < kPieceCount; ++i) {
        if (*pieceInfo(i).flag != 0) return false;
    }
    return true;
}

void cloth_view::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger that picked the piece drags it.
    const auto point = touchPoint(held.touchIn(touches), tidytot::TouchStage::Moved);
    if (!point) return;
    {
        const int piece = held.piece();
        const PieceInfo& p = pieceInfo(piece);
        // Stops a piece that is already placed from being placed or counted a second time.
        if (*p.flag != 1) return;

        hung_[piece]->setZOrder(1);
        // The icon follows the finger although it is hidden, so that a failed drag can show it at
        // the finger and let it travel home from there.
        icons_[piece]->setPosition(*point);
        icons_[piece]->setVisible(false);
        hung_[piece]->setPosition(*point);
        hung_[piece]->setVisible(true);

        const Target* own = targetsOf(p.kind);
        bool placed = false;
        // The first free target that the image touches wins, and the placed test ends the loop so
        // one move can't fill both. A target held by the partner is passed over without a sound.
        for (int k = 0; k < 2 && !placed; ++k) {
            if (targetFree(piece, k) && hung_[piece]->boundingBox().intersectsRect(own[k].rect)) {
                placePiece(piece, k);
                placed = true;
            }
        }
        // Only shoes and diapers have a wrong column. The test also guards the index below, since
        // the dress and shorts come before white_shoes in the table and would make it negative.
        if (!placed && onShelf(p.kind)) {
            const Target* other = targetsOf(p.kind == Kind::Shoes ? Kind::Diaper : Kind::Shoes);
            const Rect box = hung_[piece]->boundingBox();
            if ((box.intersectsRect(other[0].rect) || box.intersectsRect(other[1].rect)) &&
                wrong_voice_armed[piece - white_shoes] == 1)
                wrongColumn(piece);
        }
    }
    // The last placement happens in this same call, so the task completes without waiting for the
    // finger to lift.
    if (allPlaced()) complete();
}

// Fixes the piece to target k, records it and sets up the next pick. The icon is left hidden, and
// the hung image stays as the placed piece.
void cloth_view::placePiece(int piece, int k) {
    const PieceInfo& p = pieceInfo(piece);
    // Must come first, because it would also silence the sparkle and placing sounds started below.
    engine::audio().stopAllEffects();

    if (!onShelf(p.kind)) {
        // Only the shorts on the second hanger take 2 seconds; other hangings bounce for half a
        // second.
        const float time = (piece == mini_short && k == 1) ? kShortsOnHanger2Bounce : kHangerBounce;
        hangers_[k]->runAction(
            engine::jumpTo(time, design(kHangerRest[k]), kHangerBounceHeight, 1));
    }
    hung_[piece]->setPosition(design(p.placed[k]));
    hung_[piece]->runAction(swing());

    // Two entries for each piece, one for each target: piece 4 on its second target sets entry 4 *
    // 2 + 1 = 9. The partner's hint and target test depend on this record.
    placement_flags[piece * 2 + k] = 1;
    *p.flag = 0;
    held.release();  // placed: the finger holds nothing now
    hideGlows();

    sparkle_->setPosition(design(p.placed[k]));
    // The sparkle is shared by all placements, so it is parked off the picture after half a second
    // instead of being removed.
    sparkle_->runAction(
        engine::sequence(engine::delayTime(kSparkleLife), engine::moveTo(0, design(kSparkleAway))));
    engine::audio().playEffect(kSparkleSound);

    advanceProgress();

    engine::audio().playEffect(kPlaceSound);
    random_sound();
    // The instruction for this piece has lost its reason.
    cancelInstruction();
    // The cancelled instruction would have opened picking again. Without this timer, a piece
    // placed within 0.2 seconds of the pick would leave voice_ready at 0 and no other piece could
    // be picked.
    scheduleOnce(&cloth_view::pink_touch_false,
                 p.kind == Kind::Diaper ? kRearmDiaper : kRearmShort);
    stopVoices();
}

// Clears all four, so callers needn't know which kind was picked last.
void cloth_view::cancelInstruction() {
    unschedule(&cloth_view::top_dry);
    unschedule(&cloth_view::botom_dry);
    unschedule(&cloth_view::sox_set);
    unschedule(&cloth_view::diper_set);
}

// Speaks once in a drag: the armed entry goes to 0 here and back to 1 when the piece returns home,
// so holding it over the wrong column doesn't repeat the voice at each move.
void cloth_view::wrongColumn(int piece) {
    engine::audio().stopAllEffects();
    no_fit_voice_id = engine::audio().playEffect(kNoFitVoice);
    stopVoices(false);
    wrong_voice_armed[piece - white_shoes] = 0;
    if (pieceInfo(piece).kind == Kind::Shoes) engine::log("white shoesss..");
}

// Ends the endless pulse and leaves the glows at scale 0; without the stop, the pulse would bring
// them back.
void cloth_view::hideGlows() {
    for (engine::Sprite* g : glows_) {
        g->setScale(0);
        g->stopAllActions();
    }
}

// --- touch end: home again ------------------------------------------------------------------

void cloth_view::returnHeldPiece(int piece) {
    // Below 0 means that nothing is held; 0 is a real piece here, the pink dress. A placed piece
    // has flag 0 and stays on its target.
    if (piece < 0 || *pieceInfo(piece).flag != 1) return;
    icons_[piece]->setVisible(true);
    hung_[piece]->setVisible(false);
    icons_[piece]->stopAllActions();
    // The pick's swelling may have been cut off halfway, and homeTrip doesn't touch the scale.
    icons_[piece]->setScale(uniformScale());
    icons_[piece]->runAction(homeTrip(design(home_points[piece])));
    hideGlows();
    if (onShelf(pieceInfo(piece).kind)) wrong_voice_armed[piece - white_shoes] = 1;
}

// --- completion and leaving -------------------------------------------------------------------

void cloth_view::complete() {
    finishTask(&cloth_view::scene_replace,
               {.hubAfter = kReplaceAfterFinish, .closesBackKey = true});
    // The cheer starts at 1.7 seconds, 0.3 before the 2.0 seconds given for the hub.
    scheduleOnce(&cloth_view::last_replace_sound, kCheerAfterFinish);
}

void cloth_view::last_replace_sound() {
    engine::audio().playEffect(kCheerVoice);
}

void cloth_view::back_scene() {
    // Used by the back arrow alone; the finished task leaves through scene_replace instead.
    tidytot::openScene(tidytot::makeHubScene(tidytot::Level::Bedroom),
                       engine::TransitionKind::ProgressVertical, kBackTransition);
}

void cloth_view::onBackKey() {
    taskBackKey(tidytot::Task::cloth_view, allPlaced());
}

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> cloth_view::pieceRests() const {
    // Reports the row icons, not the hung images. For a placed piece the icon is hidden and away
    // from home, so the last value tells the reader that home no longer applies.
    std::vector<PieceRest> out;
    for (int i = 0; i < kPieceCount; ++i)
        out.push_back({icons_[i], design(home_points[i]), *pieceInfo(i).flag == 0});
    return out;
}

TIDYTOT_REGISTER_TASK(cloth_view)
