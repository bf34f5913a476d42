// dvd_view.cpp - DVD rack and TV: entrances, dealing the discs, picking and
// dragging, filling rack places, the TV prompt, switching on, completion and
// the two ways back.
#include "tasks/dvd_view.h"

#include <algorithm>
#include <cstdio>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

// --- where the pieces rest ------------------------------------------------------------

std::vector<tidytot::TaskScreen::PieceRest> dvd_view::pieceRests() const {
    // Each disc is reported with its dealt home point, not its current position, so one that is
    // being dragged or still flying in is listed by where it belongs.
    std::vector<PieceRest> out;
    for (int k = 0; k < kDiscs; ++k)
        out.push_back({floor_discs[k], home_points[k], disc_placed[k]});
    return out;
}

TIDYTOT_REGISTER_TASK(dvd_view)

namespace {
using engine::Rect;
using engine::Vec2;
using tidytot::design;

// Indexed by rack place, not by disc: 1 means the place is free, 0 that it is filled. Any disc may
// fill any place, so which discs are used up is kept apart, in disc_placed.
uint8_t* const kPlaceFlags[dvd_view::kDiscs] = {&manage_dvd1, &manage_dvd2, &manage_dvd3,
                                                &manage_dvd4, &manage_dvd5, &manage_dvd6,
                                                &manage_dvd7};

// Resting places in design points. random_no deals them to the discs as a rotation of this order.
constexpr Vec2 kFloorSpots[dvd_view::kDiscs] = {{427, 128}, {659, 126}, {536, 181}, {311, 161},
                                                {362, 411}, {557, 455}, {681, 417}};

struct DiscData {
    Vec2 entry;
    float lastReturnStep;  // the final upright turn when it goes home
};
// One row per disc, in disc order. The fourth has a last return step of 0, so it snaps upright at
// the end of its way home instead of turning for 0.2 s.
constexpr DiscData kDiscData[dvd_view::kDiscs] = {
    {{1800, 400}, 0.2f}, {{-1800, 200}, 0.2f}, {{-1500, 200}, 0.2f}, {{-1500, 1500}, 0},
    {{-400, 100}, 0.2f}, {{-400, 1000}, 0.2f}, {{1700, 500}, 0.2f},
};

struct PlaceData {
    Vec2 picture;
    Vec2 dropCorner;  // lower-left corner of a 1 x 1 design-unit drop square
};
// The picture point is where the rack picture appears; the drop corner is tested against the
// dragged disc. The two differ by a few units, so moving a picture does not move its target.
constexpr PlaceData kPlaces[dvd_view::kDiscs] = {
    {{294, 265}, {302, 275}}, {{352, 275}, {363, 270}}, {{413, 275}, {424, 267}},
    {{479, 280}, {487, 273}}, {{553, 280}, {559, 269}}, {{630, 280}, {632, 271}},
    {{706, 272}, {711, 275}},
};

constexpr const char* kOrdinals[dvd_view::kDiscs] = {"1st", "2nd", "3rd", "4th",
                                                     "5th", "6th", "7th"};

// Layout.
constexpr Vec2 kStandStart{400, 440};
constexpr Vec2 kStand{537, 340};
constexpr Vec2 kPlayerStart{513, 2410};
constexpr Vec2 kPlayer{513, 410};
constexpr Vec2 kIconStart{-491, 1500};
constexpr Vec2 kIcon{491, 446};
constexpr Vec2 kRingStart{1459, 1500};
constexpr Vec2 kRing{459, 442};
constexpr Vec2 kTvStart{521, 1500};
constexpr Vec2 kTv{510, 686};
constexpr Vec2 kGlow{509, 278};
constexpr Vec2 kBurstStart{1500, 1500};
constexpr Vec2 kBurstPark{2500, 285};

// Timings.
constexpr float kTouchStartAt = 1.0f;
constexpr float kTouchAfterPrompt = 2.0f;
// Counted from creation, like kTouchStartAt, while kTouchAfterPrompt counts from the prompt: the
// prompt plays at 1.0 s, touch_true follows at 3.0 s and the reminder at 5.5 s.
constexpr float kReminderAt = 5.5f;
constexpr float kTvVoiceAfterRelease = 0.7f;
constexpr float kHubAfterBackArrow = 0.5f;
constexpr float kHubAfterFinish = 3.5f;
constexpr float kDiscToHome = 1.0f;
constexpr float kSpinHalfTurn = 1.0f;
constexpr float kReturnStep = 0.2f;
constexpr float kBlinkHalf = 0.5f;
constexpr float kRackJump = 0.2f;
constexpr float kRackJumpHeight = 20;
constexpr float kBurstStay = 0.5f;
constexpr double kRackPictureFactor = 1.2;
constexpr double kHandFactor = 0.5;

// The corner goes through design() and the sides are the full scale factors, so the square stays
// one design unit wide and high at any window size. It is practically a point: a disc fills the
// place when its box reaches that spot.
Rect dropSquare(int place) {
    const Vec2 f = tidytot::fullScale();
    return {design(kPlaces[place].dropCorner), {f.x, f.y}};
}

// Four steps of 0.5 s: a 2 s sway that ends upright, so it can close an entrance sequence without
// leaving the sprite tilted.
engine::ActionPtr swayAction() {
    return engine::sequence(engine::rotateTo(0.5f, -30), engine::rotateTo(0.5f, 0),
                            engine::rotateTo(0.5f, 30), engine::rotateTo(0.5f, 0));
}
}  // namespace

// Reads the place flags rather than disc_placed, so it turns true inside the move that fills the
// seventh place, before that finger has lifted.
bool dvd_view::allPlacesFilled() {
    return std::all_of(std::begin(kPlaceFlags), std::end(kPlaceFlags),
                       [](const uint8_t* f) { return *f == 0; });
}

// Both numbers count from 1, and the range check must come before kOrdinals is indexed; anything
// outside 1 to 7 gives an empty string. The wording varies: (1, 1) gives "dvd 1 is set in 1st
// position..", (1, 3) gives "dvd 1 is in 3rd position set.." and (4, 2) gives "dvd 4 set in 2nd
// position..".
std::string dvd_view::placedLogLine(int disc, int place) {
    if (disc < 1 || disc > kDiscs || place < 1 || place > kDiscs) return {};
    char line[64];
    const char* ordinal = kOrdinals[place - 1];
    if (disc == 1 && place == 1) {
        std::snprintf(line, sizeof line, "dvd 1 is set in %s position..", ordinal);
    } else if (disc == 1) {
        std::snprintf(line, sizeof line, "dvd 1 is in %s position set..", ordinal);
    } else {
        std::snprintf(line, sizeof line, "dvd %d set in %s position..", disc, ordinal);
    }
    return line;
}

// --- creation --------------------------------------------------------------------------

bool dvd_view::init() {
    disc_placed.fill(false);
    tv_prompt_pending = 1;
    // Back key, host calls, layer, touch off, screen name, view scale, music volume.
    if (!taskPrologue()) return false;

    const Vec2 full = tidytot::fullScale();
    auto add = [this](const char* image, Vec2 at) {
        return tidytot::addFullScaleSprite(this, image, at);
    };

    add("dvd_background.png", {tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2});

    engine::Sprite* stand = add("tv-stand_dvd.png", kStandStart);
    // Starts at nothing and grows to full scale during the same second in which it moves to its
    // place.
    stand->setScale(0);
    stand->runAction(
        engine::spawn(engine::moveTo(1.0f, design(kStand)), engine::scaleTo(1.0f, full.x, full.y)));
    add("dvd.png", kPlayerStart)->runAction(engine::moveTo(0.7f, design(kPlayer)));
    add("mp3-icon.png", kIconStart)
        ->runAction(engine::sequence(engine::moveTo(1.7f, design(kIcon)), swayAction()));
    add("ring.png", kRingStart)
        ->runAction(engine::sequence(engine::delayTime(1.0f), engine::moveTo(1.7f, design(kRing)),
                                     swayAction()));
    tv_ = add("tv_off.png", kTvStart);
    tv_->runAction(engine::moveTo(1.5f, design(kTv)));

    char image[32];
    for (int k = 0; k < kDiscs; ++k) {
        std::snprintf(image, sizeof image, "floor_dvd_%d.png", k + 1);
        engine::Sprite* disc = add(image, kDiscData[k].entry);
        // The spin runs beside the entrance move and goes on after it; picking the disc up ends
        // it.
        disc->runAction(engine::repeatForever(engine::rotateBy(kSpinHalfTurn, 180)));
        floor_discs[k] = disc;
        random_no();  // once per disc: the last draw deals them
    }
    // The moves wait until the dealing loop is over so that all discs use the same rotation.
    // Started inside the loop, disc 1 with r = 1 and disc 2 with r = 0 would both head for the
    // second spot.
    for (int k = 0; k < kDiscs; ++k)
        floor_discs[k]->runAction(engine::moveTo(kDiscToHome, home_points[k]));

    for (int j = 0; j < kDiscs; ++j) {
        std::snprintf(image, sizeof image, "dvd_set_%d.png", j + 1);
        // Kept converted, because dvd_position needs the same point again for the picture's hop
        // and for the burst.
        slot_points[j] = design(kPlaces[j].picture);
        rack_pictures[j] = add(image, kPlaces[j].picture);
        // Scale 0 hides the picture until dvd_position gives it its size.
        rack_pictures[j]->setScale(0);
    }

    rack_glow = add("glow.png", kGlow);
    rack_glow->setVisible(false);
    addHintHand();

    place_burst = engine::ParticleSystem::create("try_start.plist");
    place_burst->setPosition(design(kBurstStart));
    tidytot::setFullScale(place_burst);
    addChild(place_burst);

    const BuiltChrome& chrome = addTaskChrome();
    back_button = chrome.backArrow;
    stars_ = chrome.stars;

    scheduleOnce(&dvd_view::sound_on, kReminderAt);
    scheduleOnce(&dvd_view::touch_start, kTouchStartAt);
    return true;
}

void dvd_view::random_no() {
    // The remainder is taken while the number is still unsigned, so r is 0 to 6 and never
    // negative. A rotation gives every disc a different spot: with r = 2, disc 1 gets the third
    // spot and disc 6 wraps round to the first, (5 + 2) % 7 = 0.
    const int r = static_cast<int>(engine::randomSource().next32() % kDiscs);
    engine::logf("Rand no is %d", r + 1);
    for (int k = 0; k < kDiscs; ++k)
        home_points[k] = design(kFloorSpots[(k + r) % kDiscs]);
}

// touch_true is scheduled only from here, so cancelling this step before it runs also keeps
// touch_true from following.
void dvd_view::touch_start() {
    prompt_voice_id = engine::audio().playEffect("let's arrange the DVD.mp3");
    scheduleOnce(&dvd_view::touch_true, kTouchAfterPrompt);
}

// The id is kept so that picking a disc, filling a place or pressing the back arrow can cut the
// voice short.
void dvd_view::sound_on() {
    reminder_voice_id = engine::audio().playEffect("place them 1 by 1.mp3");
}

void dvd_view::tv_on_sound() {
    tv_voice_id = engine::audio().playEffect("let's play 1 DVD.mp3");
}

// --- touch begin -------------------------------------------------------------------------

void dvd_view::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = touches.empty() ? nullptr : touches.front();
    const auto p = touchPoint(touch, tidytot::TouchStage::Began);
    if (!p) return;
    const float u = tidytot::uniformScale();

    int picked = -1;
    // One disc at a time: a second finger picks nothing while one is held.
    for (int k = 0; k < kDiscs && !held.isHeld(); ++k) {
        // A placed disc sits at scale 0 with a point-sized box; it is out of play.
        if (!disc_placed[k] && floor_discs[k]->boundingBox().containsPoint(*p)) {
            // The lowest-numbered disc wins where several overlap under the finger.
            picked = k;
            break;
        }
    }
    if (picked >= 0) {
        engine::Sprite* disc = floor_discs[picked];
        // Ends the spin and any flight still under way, whether the entrance or a return home; a
        // running moveTo would pull the disc away from the finger. It has to come before the
        // wobble is started.
        disc->stopAllActions();
        held.take(picked, *touch);
        disc->runAction(engine::repeatForever(tidytot::pressWobbleAction(u)));
        // An earlier blink may have stopped at any opacity, so the glow is reset to fully opaque
        // before a new one begins.
        rack_glow->stopAllActions();
        rack_glow->setOpacity(255);
        rack_glow->setVisible(true);
        rack_glow->runAction(engine::repeatForever(
            engine::sequence(engine::fadeOut(kBlinkHalf), engine::fadeIn(kBlinkHalf))));
        engine::audio().playEffect("CD touch tap.mp3");
        engine::audio().stopEffect(reminder_voice_id);
        engine::audio().stopEffect(tv_voice_id);
    } else if (backArrowPressed(*p, &dvd_view::scene_replace, kHubAfterBackArrow)) {
        // This branch can also be reached while another finger holds a disc, since picked then
        // stays -1.
        tidytot::resetTaskFlags(tidytot::Task::dvd_view);
        engine::audio().stopEffect(reminder_voice_id);
        engine::audio().stopEffect(tv_voice_id);
        // The hub comes only 0.5 s later; a step falling due in that time would start a voice just
        // after the others were stopped.
        unschedule(&dvd_view::sound_on);
        unschedule(&dvd_view::touch_start);
        unschedule(&dvd_view::tv_on_sound);
    }

    // Tested on its own, after the disc and arrow checks. The set answers only once the rack is
    // full, and only while tv_on is 1, so a second tap does not advance the bar again.
    if (tv_->boundingBox().containsPoint(*p) && allPlacesFilled() && tv_on == 1) switchTvOn();
}

// Clearing tv_on does not finish the task by itself: the lift that follows sees it in
// onTouchesEnded and calls complete.
void dvd_view::switchTvOn() {
    tv_->setImage("tv_on.png");
    engine::log("T.V is set....");
    tv_on = 0;
    hintHand()->setVisible(false);
    advanceProgress();
    engine::audio().playEffect("other button.mp3");
}

// --- touch move --------------------------------------------------------------------------

void dvd_view::onTouchesMoved(const engine::TouchSet& touches) {
    // Only the finger that picked the disc drags it.
    const auto p = touchPoint(held.touchIn(touches), tidytot::TouchStage::Moved);
    if (!p) return;
    const int k = held.piece();
    engine::Sprite* disc = floor_discs[k];
    disc->setPosition(*p);
    disc->setZOrder(1);
    if (disc_placed[k]) return;  // it has filled its place and follows the finger unseen

    // A disc touching a free place fills it; one whose middle is anywhere on the
    // lit rack (what a child reads as the place) fills the nearest free place.
    int nearest = -1;
    // Squared distance, enough for comparing. With design points equal to layer points, a finger
    // at (400, 300) is 1656.5 from place 3 and 2202.5 from place 2, so place 3 is taken, or place
    // 2 if 3 is already filled.
    float nearestDistance = 0;
    const bool onRack = rack_glow->boundingBox().containsPoint(*p);
    for (int j = 0; j < kDiscs; ++j) {
        if (*kPlaceFlags[j] != 1) continue;
        const engine::Rect square = dropSquare(j);
        const float dx = square.midX() - p->x, dy = square.midY() - p->y;
        const float distance = dx * dx + dy * dy;
        // Contact beats distance: the first free place touched, in rack order, ends the search and
        // replaces any nearer one noted so far.
        if (square.intersectsRect(disc->boundingBox())) {
            nearest = j;
            break;
        }
        if (onRack && (nearest < 0 || distance < nearestDistance)) {
            nearest = j;
            nearestDistance = distance;
        }
    }
    // Off the rack and touching no free place, the disc simply stays with the finger.
    if (nearest < 0) return;
    const int j = nearest;
    disc->setScale(0);
    // Without this the wobble would go on scaling the disc and bring it back into view.
    disc->stopAllActions();
    // The disc remains held until its finger lifts; this mark makes later moves return early, so
    // one drag cannot fill two places.
    disc_placed[k] = true;
    fillPlace(j + 1);
    engine::log(placedLogLine(k + 1, j + 1));
}

// --- filling a place ---------------------------------------------------------------------

void dvd_view::fillPlace(int place) {
    switch (place) {
        case 1:
            return dvd1();
        case 2:
            return dvd2();
        case 3:
            return dvd3();
        case 4:
            return dvd4();
        case 5:
            return dvd5();
        case 6:
            return dvd6();
        case 7:
            return dvd7();
        default:
            return;
    }
}

// Takes a place number from 1 to 7 and ignores others. It shows the picture, marks the place
// filled, and moves the burst, bar and voices on; the disc itself is dealt with by the caller.
void dvd_view::dvd_position(int place) {
    if (place < 1 || place > kDiscs) return;
    engine::Sprite* picture = rack_pictures[place - 1];
    const Vec2 at = slot_points[place - 1];
    picture->setPosition(at);
    picture->setScale(static_cast<float>(kRackPictureFactor * tidytot::uniformScale()));
    // The jump ends where it starts, so the picture hops on the spot.
    picture->runAction(engine::jumpTo(kRackJump, at, kRackJumpHeight, 1));

    *kPlaceFlags[place - 1] = 0;
    // Only hidden here; its blinking runs on unseen until the disc is let go.
    rack_glow->setVisible(false);

    // A place filled less than 0.5 s ago still has its move to the parking point pending, which
    // would snatch the burst away from this place.
    place_burst->stopAllActions();
    place_burst->setPosition(at);
    engine::audio().playEffect("object particle.mp3");
    place_burst->runAction(
        engine::sequence(engine::delayTime(kBurstStay), engine::moveTo(0, design(kBurstPark))));

    // Each filled place moves the bar one step, and switching the set on adds another.
    advanceProgress();
    engine::audio().playEffect("CD put tap.mp3");
    random_sound();
    engine::audio().stopEffect(reminder_voice_id);
    engine::audio().stopEffect(prompt_voice_id);
    engine::audio().stopEffect(tv_voice_id);
}

// The digit in these seven methods is the rack place, not the disc: dropping disc 5 on the first
// place calls dvd1.
void dvd_view::dvd1() {
    dvd_position(1);
}
void dvd_view::dvd2() {
    dvd_position(2);
}
void dvd_view::dvd3() {
    dvd_position(3);
}
void dvd_view::dvd4() {
    dvd_position(4);
}
void dvd_view::dvd5() {
    dvd_position(5);
}
void dvd_view::dvd6() {
    dvd_position(6);
}
void dvd_view::dvd7() {
    dvd_position(7);
}

// --- touch end ---------------------------------------------------------------------------

void dvd_view::onTouchesEnded(const engine::TouchSet& touches) {
    // The holder's lift is the one logged and the one that lets go; any other
    // finger's lift only checks for the television below.
    const engine::Touch* holder = held.touchIn(touches);
    const bool converted =
        touchPoint(holder ? holder : touches.front(), tidytot::TouchStage::Ended).has_value();
    // A point that cannot be converted (a view scale of 0) still lets go.
    if (holder) returnHeldPiece(held.release());
    // Without a usable point the television checks are left to a later lift.
    if (!converted) return;

    // Normally reached by the lift that lets go of the last disc. The hand appears at once, the
    // voice follows after 0.7 s, and clearing tv_prompt_pending keeps later lifts from repeating
    // both.
    if (allPlacesFilled() && tv_prompt_pending == 1) {
        hintHand()->setScale(static_cast<float>(tidytot::uniformScale() * kHandFactor));
        scheduleOnce(&dvd_view::tv_on_sound, kTvVoiceAfterRelease);
        tv_prompt_pending = 0;
    }
    if (allPlacesFilled() && tv_on == 0) complete();
}

// Shared by every release, including that of a disc that has filled a place: that one travels home
// too, but at scale 0, so nothing is seen.
void dvd_view::returnHeldPiece(int k) {
    if (k < 0) return;
    engine::Sprite* disc = floor_discs[k];
    disc->stopAllActions();
    // The held wobble may stop mid-stretch; a disc still in play rests at its own scale.
    if (!disc_placed[k]) disc->setScale(tidytot::uniformScale());
    // Quarter turn, move, then upright: 0.6 s in all, or 0.4 s for disc 4. The endless spin is not
    // started again.
    disc->runAction(engine::sequence(engine::rotateTo(kReturnStep, 90),
                                     engine::moveTo(kReturnStep, home_points[k]),
                                     engine::rotateTo(kDiscData[k].lastReturnStep, 0)));
    rack_glow->setVisible(false);
    rack_glow->stopAllActions();
}

void dvd_view::complete() {
    finishTask(&dvd_view::scene_replace,
               {.hubAfter = kHubAfterFinish, .voice = "wow it's so clean.mp3"});
    engine::audio().stopEffect(tv_voice_id);
    // The set can be tapped within the 0.7 s before its voice is due; left scheduled, that voice
    // would talk over the closing one.
    unschedule(&dvd_view::tv_on_sound);
}

// --- back key ----------------------------------------------------------------------------

void dvd_view::onBackKey() {
    // A full rack is not enough to count as finished: the set must be on as well.
    taskBackKey(tidytot::Task::dvd_view, allPlacesFilled() && tv_on == 0);
}
