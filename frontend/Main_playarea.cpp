// Main_playarea.cpp - the level map: layout, intro, drag-scrolling, house taps,
// the two buttons and the back key.
#include "frontend/Main_playarea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {
using engine::Vec2;

// Touch opens before the intro scroll is over, which ends at 1.5 + 5.5 = 7.0 s. That is why
// onTouchesBegan() has to be able to stop the scroll.
constexpr float kTouchOnAt = 5.5f;
// The character's steps are chained: house 3 at 2.0 s, house 2 at 2.0 + 1.2 = 3.2 s, house 1 at
// 3.2 + 1.5 = 4.7 s. The last dust pops 0.8 s later, at 5.5 s, just as touch opens.
constexpr float kLevel3At = 2.0f;
constexpr float kLevel2After = 1.2f;
constexpr float kLevel1After = 1.5f;
constexpr float kOpenHouseAfter = 1.0f;
constexpr float kButtonDelay = 0.5f;
constexpr float kTransitionSeconds = 0.5f;
// The intro stops at -640, short of the limit of -920, so the player can still drag further up the
// map.
constexpr float kScrollWait = 1.5f, kScrollSeconds = 5.5f, kScrollIntroY = -640;
constexpr float kScrollTopY = -920;  // the top of the map in view
constexpr int kPopupZ = 10000;

constexpr Vec2 kSmokeStart{380, 1460}, kSmokeHome{380, 1490};
constexpr Vec2 kCloudStart{38, 1549};
constexpr Vec2 kHitAreaScale{0.65f, 0.33f};
// Index 0 is house 1 at the top of the map, index 2 is house 3 at the bottom. tapHouse() pairs
// these indexes with its flags and openers, so the order must not change.
constexpr Vec2 kHitAreas[3] = {{513, 890}, {515, 578}, {514, 270}};
constexpr Vec2 kOffstage{-1300, 1500};

struct Picture {
    const char* image;
    Vec2 position;
};
// Added in this order, after the smoke and before the hit areas, the dust and the character.
constexpr Picture kHouses[] = {
    {"house.png", {512, 737}},   {"image_1.png", {511, 890}},  {"image_2.png", {514, 573}},
    {"image_3.png", {510, 261}}, {"strip-1.png", {510, 1050}}, {"strip 2.png", {512, 730}},
    {"strip 3.png", {513, 429}}, {"strip 4.png", {513, 112}},
};

// One dust overlay: its house (1..3), number, position, pop delay after the
// start of its intro step, and whether it pops at once or over 0.1 s.
struct DustRow {
    // Counted from 1, while houseDust_ is indexed from 0: house 3 is stored at index 2.
    int house;
    // Only used to build the image name in dustImage(); the order of popping comes from pop.
    int number;
    Vec2 position;
    float pop;
    bool instant;
};
// clang-format off
constexpr DustRow kDust[] = {
    {1, 1, {580, 865}, 0.4f, true},  {1, 2, {650, 800}, 0.8f, true},
    {1, 3, {600, 930}, 0.8f, true},  {1, 4, {550, 760}, 0.4f, true},
    {1, 5, {740, 840}, 0.8f, true},  {1, 6, {250, 900}, 0.1f, true},
    {1, 7, {350, 820}, 0.2f, true},  {1, 8, {400, 780}, 0.3f, true},
    {1, 9, {370, 930}, 0.2f, true},  {1, 10, {220, 900}, 0.1f, true},
    {1, 11, {530, 930}, 0.3f, true}, {1, 12, {350, 820}, 0.2f, true},
    // Overlay 13 takes the 0.4 s slot the intro's list gives a second time to 14.
    {1, 13, {510, 840}, 0.4f, true}, {1, 14, {280, 830}, 0.1f, true},
    {1, 15, {500, 860}, 0.3f, true}, {1, 16, {450, 865}, 0.3f, true},
    {2, 1, {300, 480}, 0.6f, true},  {2, 2, {450, 480}, 0.4f, true},
    {2, 3, {250, 490}, 0.8f, true},  {2, 4, {640, 500}, 0.2f, true},
    {2, 5, {690, 650}, 0.1f, true},
    {3, 1, {600, 200}, 0.6f, false}, {3, 2, {230, 210}, 0.1f, true},
    {3, 3, {550, 240}, 0.5f, false}, {3, 4, {480, 330}, 0.4f, false},
    {3, 5, {400, 200}, 0.3f, false}, {3, 6, {570, 350}, 0.9f, false},
    {3, 7, {350, 380}, 0.2f, false}, {3, 8, {700, 300}, 1.0f, false},
    {3, 9, {600, 310}, 0.7f, false}, {3, 10, {650, 360}, 0.8f, false},
};
// clang-format on

// The character's hops in each house: a first move (or none), then jumps.
struct Run {
    // When false, the moveTo point below is ignored and the run starts from where the character
    // stands.
    bool moveFirst;
    Vec2 moveTo;
    float height;
    std::vector<Vec2> jumps;
};
// Needs no first move, since buildMap() puts the character at (300, 261), left of the first jump.
// The three runs form a zigzag: right along house 3 to x 730, up and left along house 2 to 300, up
// and right along house 1.
const Run kRunHouse3{false, {}, 30, {{450, 261}, {550, 261}, {650, 261}, {730, 261}}};
const Run kRunHouse2{true, {730, 580}, 10, {{630, 580}, {530, 580}, {300, 580}}};
const Run kRunHouse1{true, {300, 880}, 30, {{450, 880}, {550, 880}, {650, 880}, {730, 880}}};

// House 3's images follow another naming pattern: house 3, number 4 gives "l3dust_4.png", while
// house 1, number 12 gives "l1_dust12.png".
std::string dustImage(int house, int number) {
    char name[32];
    if (house == 3)
        std::snprintf(name, sizeof name, "l3dust_%d.png", number);
    else
        std::snprintf(name, sizeof name, "l%d_dust%d.png", house, number);
    return name;
}

engine::ActionPtr runThrough(const Run& run) {
    std::vector<engine::ActionPtr> steps;
    if (run.moveFirst) steps.push_back(engine::moveTo(0.1f, tidytot::design(run.moveTo)));
    for (Vec2 p : run.jumps)
        steps.push_back(engine::jumpTo(0.2f, tidytot::design(p), run.height, 1));
    return engine::sequence(std::move(steps));
}

// Three scale-tos that flip a button in: (w, 0), (0, -h), then (u, u).
engine::ActionPtr flipIn(float moveSeconds, Vec2 rest) {
    const Vec2 full = tidytot::fullScale();
    const float u = tidytot::uniformScale();
    // The steps follow one another: with moveSeconds at 1 the button arrives after 1 s and has its
    // final scale after 2.5 s. The negative height in the middle turns the picture upside down on
    // the way.
    return engine::sequence(engine::moveTo(moveSeconds, tidytot::design(rest)),
                            engine::scaleTo(0.5f, full.x, 0), engine::scaleTo(0.5f, 0, -full.y),
                            engine::scaleTo(0.5f, u, u));
}

engine::ActionPtr blink(std::vector<std::string> frames) {
    // The sequence starts with hide(), so the eyes stay invisible for 3 s after they are created;
    // level1_move() depends on it.
    return engine::repeatForever(engine::sequence(engine::hide(), engine::delayTime(3),
                                                  engine::show(),
                                                  engine::animate(std::move(frames), 0.1f)));
}
}  // namespace

bool Main_playarea::init() {
    // Any value but 1 keeps the language pop-up from bringing the home-screen popup back when it
    // is closed over the map.
    which_phase = 1000;
    // These flags outlive the screen. tapHouse() accepts a house only while its flag is 0, so
    // without the reset a house opened earlier would not answer on a new map.
    level1_touch = level2_touch = level3_touch = 0;
    setBackKeyEnabled(true);
    if (!Layer::init()) return false;

    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(false);
    demoClass::ShowFullScreenAd();
    demoClass::ZELPromotion_ShowMoreButton();
    // Needed before buildMap(), which scales the smoke by it; minScrollY() and the drag code read
    // it later.
    winSize_ = tidytot::winSize();
    engine::audio().setBackgroundMusicVolume(music == 1 ? 0.3f : 0);

    buildMap();

    // With sound off the track is paused as well as muted. The title screen's sound button allows
    // for this and resumes a track that is not playing.
    if (music == 1)
        engine::audio().resumeBackgroundMusic();
    else
        engine::audio().pauseBackgroundMusic();

    scheduleOnce(&Main_playarea::touch_true, kTouchOnAt);
    // Starts the chain; each step schedules the next, so just the first one is set here.
    scheduleOnce(&Main_playarea::level3_move, kLevel3At);
    return true;
}

// What belongs to the map goes into scroll_layer and moves with it. The two buttons and the level
// particles are children of this screen and stay put while the map scrolls.
void Main_playarea::buildMap() {
    using namespace engine;
    using tidytot::design;
    const Vec2 full = tidytot::fullScale();

    scroll_layer = Layer::create();
    scroll_layer->setPosition({0, 0});
    addChild(scroll_layer, 0);
    ActionPtr introScroll =
        sequence(delayTime(kScrollWait), moveTo(kScrollSeconds, {0, kScrollIntroY * full.y}));
    // The tag lets onTouchesBegan() stop just this scroll. It must be set before the pointer is
    // moved into runAction().
    introScroll->setTag(kIntroScrollTag);
    scroll_layer->runAction(std::move(introScroll));

    auto addPicture = [&](const char* image, Vec2 position) {
        return tidytot::addFullScaleSprite(scroll_layer, image, position);
    };
    addPicture("background_level.png", {512, 920});

    // A step takes 3 s whatever its length, so the pace varies a little: 352 units from 38 to 390,
    // 400 from 700 to 1100.
    auto cloudStep = [&](float x) { return moveTo(3, design(x, kCloudStart.y)); };
    Sprite* cloud1 = addPicture("cloud.png", kCloudStart);
    // At x 1100 the cloud shrinks to nothing, travels back to the start unseen and grows again.
    // One round takes 9 + 0.1 + 0.5 + 0.1 = 9.7 s.
    cloud1->runAction(
        repeatForever(sequence(cloudStep(390), cloudStep(700), cloudStep(1100), scaleTo(0.1f, 0),
                               moveTo(0.5f, design(kCloudStart)), scaleTo(0.1f, full.x, full.y))));
    // Starts one step ahead, at 390, with the same steps in rotated order. Both rounds last 9.7 s,
    // so the two clouds never drift into step.
    Sprite* cloud2 = addPicture("cloud.png", {390, kCloudStart.y});
    cloud2->runAction(
        repeatForever(sequence(cloudStep(1100), scaleTo(0.1f, 0), moveTo(0.5f, design(kCloudStart)),
                               scaleTo(0.1f, full.x, full.y), cloudStep(390), cloudStep(700))));

    smoke_ = ParticleSystem::create("smoke_black.plist");
    smoke_->setPosition(design(kSmokeStart));
    smoke_->setPosition(design(kSmokeHome));
    smoke_->setScale(1.1f * full.x,
                     static_cast<float>(1.1 * winSize_.height / tidytot::kDesignHeight));
    smoke_->setRotation(20);
    scroll_layer->addChild(smoke_);

    for (const Picture& p : kHouses)
        addPicture(p.image, p.position);

    for (int i = 0; i < kHouseCount; ++i) {
        house_hit_areas[i] = Sprite::create("Dust_backgroung.png");
        house_hit_areas[i]->setPosition(design(kHitAreas[i]));
        house_hit_areas[i]->setScale(kHitAreaScale.x * full.x, kHitAreaScale.y * full.y);
        // Never drawn: the sprite is there for its bounding box, which tapHouse() tests. As a
        // child of scroll_layer it keeps its place over the house while the map moves.
        house_hit_areas[i]->setVisible(false);
        scroll_layer->addChild(house_hit_areas[i]);
    }

    languageButton_ = Sprite::create("Multi_Language.png");
    languageButton_->setPosition(design(2000, 706));
    languageButton_->setScale(full.x, full.y);
    addChild(languageButton_, 0);
    languageButton_->runAction(flipIn(1, {979, 706}));

    backArrow_ = Sprite::create("Previous.png");
    backArrow_->setPosition(design(-51, 406));
    backArrow_->setScale(full.x, full.y);
    addChild(backArrow_, 0);
    backArrow_->runAction(flipIn(1, {51, 406}));

    levelParticles_ = ParticleSystem::create("final_level.plist");
    levelParticles_->setPosition(design(513, 351));
    levelParticles_->setScale(full.x, full.y);
    // Shown by tapHouse() when a house is opening.
    levelParticles_->setVisible(false);
    addChild(levelParticles_, 1);

    for (const DustRow& row : kDust) {
        Sprite* dust = addPicture(dustImage(row.house, row.number).c_str(), row.position);
        // Scale 0 hides the overlay until popDust() brings it up.
        dust->setScale(0);
        // Overlays are stored in table order, and popDust() walks the same table to find their
        // delays. Adding them in another order would give them the wrong timing.
        houseDust_[row.house - 1].push_back(dust);
    }

    character = addPicture("baby_start.png", {300, 261});
    character->setOpacity(255);
}

// The lowest y the map may take, scaled to the window: -920 at the design height, -1380 at one and
// a half times that height.
float Main_playarea::minScrollY() const {
    return kScrollTopY * winSize_.height / tidytot::kDesignHeight;
}

// --- intro -------------------------------------------------------------------------

void Main_playarea::popDust(const std::vector<engine::Sprite*>& overlays, int house) {
    const float u = tidytot::uniformScale();
    size_t i = 0;
    for (const DustRow& row : kDust) {
        // i counts the overlays of this house only, not the table rows. For house 2 the first 16
        // rows are skipped and the 17th belongs to overlays[0].
        if (row.house != house || i >= overlays.size()) continue;
        // An instant row jumps to full size after its delay; the others grow for 0.1 s. House 3's
        // number 8 waits 1.0 s and is complete at 1.1 s.
        overlays[i++]->runAction(engine::sequence(engine::delayTime(row.pop),
                                                  engine::scaleTo(row.instant ? 0 : 0.1f, u)));
    }
}

void Main_playarea::level3_move() {
    character->runAction(runThrough(kRunHouse3));
    popDust(houseDust_[2], 3);
    // Later than the 0.8 s run just started, so the character has come to rest before it moves on.
    scheduleOnce(&Main_playarea::level2_move, kLevel2After);
}

void Main_playarea::level2_move() {
    character->runAction(runThrough(kRunHouse2));
    popDust(houseDust_[1], 2);
    scheduleOnce(&Main_playarea::level1_move, kLevel1After);
}

void Main_playarea::level1_move() {
    const engine::Vec2 full = tidytot::fullScale();
    character->setOpacity(255);
    character->runAction(runThrough(kRunHouse1));
    popDust(houseDust_[0], 1);

    auto makeEye = [&](const char* image, engine::Vec2 rest, std::vector<std::string> frames) {
        auto* eye = engine::Sprite::create(image);
        eye->setPosition(tidytot::design(kOffstage));
        eye->setScale(full.x, full.y);
        scroll_layer->addChild(eye);
        // The flight ends after 1.5 s while blink() hides the eye for 3 s, so it first shows in
        // place. The rest points lie 40 units left and right of the run's last stop, x 730, and 40
        // above it.
        eye->runAction(engine::moveTo(1.5f, tidytot::design(rest)));
        eye->runAction(blink(std::move(frames)));
        return eye;
    };
    leftEye_ =
        makeEye("baby_eye_ani_L_01png.png", {690, 920},
                {"baby_eye_ani_L_01png.png", "baby_eye_ani_L_02.png", "baby_eye_ani_L_03.png"});
    rightEye_ =
        makeEye("baby_eye_ani_R_01.png", {770, 920},
                {"baby_eye_ani_R_01.png", "baby_eye_ani_R_02.png", "baby_eye_ani_R_03.png"});
}

// --- touches -----------------------------------------------------------------------

void Main_playarea::resetSmoke() {
    smoke_->setPosition(tidytot::design(kSmokeHome));
}

void Main_playarea::onTouchesBegan(const engine::TouchSet& touches) {
    // A touch wins over the intro: the map stops where it is, under the finger.
    scroll_layer->stopActionByTag(kIntroScrollTag);
    for (const engine::Touch* touch : touches) {
        // Checked for each touch, because an earlier one in the same set may have pressed the back
        // arrow.
        if (isLeaving()) return;
        const auto p = touchPointQuiet(touch);
        if (!p) continue;
        // Stored as the place on the glass, not on the map, so scrolling under the finger does not
        // count as finger movement. The time and the farthest distance decide in onTouchesEnded()
        // whether this was a tap.
        fingers_[touch->id] = {touch->location, engine::Director::instance().time(), 0};
        resetSmoke();
        // The map follows one finger; the others may still tap.
        if (!held.isHeld()) {
            // The finger is taken for scrolling only if the conversion gives a point; otherwise a
            // later touch may still take the map.
            if (const auto inMap = toNodeSpace(scroll_layer, convertToWorldSpace(*p))) {
                held.take(kScrollFinger, *touch);
                start_point = *inMap;
                last_point = *p;
            }
        }
        // The buttons act on touch down, the houses on lift, since a finger landing on a house may
        // be about to drag the map.
        pressButtons(*p);
    }
}

void Main_playarea::pressButtons(engine::Vec2 p) {
    // p is in this screen's space, where the buttons live. A press is ignored while a pop-up is
    // already due, so quick double taps do not restart the 0.5 s wait.
    if (languageButton_->boundingBox().containsPoint(p) &&
        !isScheduled(&Main_playarea::multi_lang_scene_replace)) {
        tidytot::pressWobble(languageButton_);
        engine::audio().playEffect("other button.mp3");
        scheduleOnce(&Main_playarea::multi_lang_scene_replace, kButtonDelay);
    }
    if (backArrow_->boundingBox().containsPoint(p)) {
        tidytot::pressWobble(backArrow_);
        engine::audio().playEffect("other button.mp3");
        unschedule(&Main_playarea::multi_lang_scene_replace);  // no pop-up on the way out
        scheduleLeaving(&Main_playarea::home_replace, kButtonDelay);
    }
}

void Main_playarea::onTouchesMoved(const engine::TouchSet& touches) {
    for (const engine::Touch* touch : touches) {
        auto finger = fingers_.find(touch->id);
        if (finger == fingers_.end()) continue;
        const engine::Vec2 moved = touch->location - finger->second.onGlass;
        // Keeps the largest distance seen on either axis, so a finger that wanders off and comes
        // back is no longer a tap. A move of 30 across and 4 up counts as 30.
        finger->second.farthest =
            std::max({finger->second.farthest, std::fabs(moved.x), std::fabs(moved.y)});
    }
    const auto p = touchPointQuiet(held.touchIn(touches));
    if (!p) return;
    resetSmoke();
    const float twoScreens = -2 * winSize_.height;
    float y = scroll_layer->position().y;
    if (y >= twoScreens) {
        // Moves the map by the step since the last event. last_point follows the finger even when
        // the map is held at an edge, so the map responds as soon as the finger turns back.
        y += p->y - last_point.y;
        last_point = *p;
        resetSmoke();
    }
    if (y < twoScreens) y = twoScreens;
    // The limits come after the step: from y -100 a drag of 150 upwards gives 50, which becomes 0.
    // At the design height, -800 less 200 gives -1000, which becomes -920.
    if (y >= 0) y = 0;
    if (y <= minScrollY()) y = minScrollY();
    scroll_layer->setPosition({0, y});
}

void Main_playarea::onTouchesEnded(const engine::TouchSet& touches) {
    for (const engine::Touch* touch : touches) {
        if (held.touchIn({touch})) held.release();
        auto finger = fingers_.find(touch->id);
        if (finger == fingers_.end()) continue;
        // A copy, because the erase on the next line invalidates the iterator.
        const FingerDown down = finger->second;
        fingers_.erase(finger);
        // The last leg counts too: a flick may lift far from its last move.
        const engine::Vec2 moved = touch->location - down.onGlass;
        const float farthest = std::max({down.farthest, std::fabs(moved.x), std::fabs(moved.y)});
        const double heldFor = engine::Director::instance().time() - down.since;
        // A tap must be both short and nearly still; exactly kTapSlop or kTapSeconds still passes.
        // The finger has been forgotten by now, so skipping here leaves nothing behind.
        if (farthest > kTapSlop || heldFor > kTapSeconds || isLeaving()) continue;
        const auto p = touchPointQuiet(touch);
        if (!p) continue;
        // The hit areas are children of scroll_layer, so the point has to be converted with the
        // map's current scroll.
        const auto q = toNodeSpace(scroll_layer, convertToWorldSpace(*p));
        if (!q) continue;
        resetSmoke();
        tapHouse(*q);
    }
}

void Main_playarea::tapHouse(engine::Vec2 q) {
    // Pointers to the shared flags, in the same house order as openers and house_hit_areas; index
    // i must mean the same house in all three.
    uint8_t* flags[kHouseCount] = {&level1_touch, &level2_touch, &level3_touch};
    void (Main_playarea::*openers[kHouseCount])() = {&Main_playarea::level1_shoes_back,
                                                     &Main_playarea::level2_book_back,
                                                     &Main_playarea::level3_cloth_back};
    for (int i = 0; i < kHouseCount; ++i) {
        if (!house_hit_areas[i]->boundingBox().containsPoint(q) || *flags[i] != 0) continue;
        *flags[i] = 1;
        // No more input during the 1 s until the hub opens, so a second house or the back key
        // cannot interfere. openHub() turns both on again if there is no hub.
        setTouchEnabled(false);
        setBackKeyEnabled(false);
        unschedule(&Main_playarea::multi_lang_scene_replace);  // a house is opening
        scheduleOnce(openers[i], kOpenHouseAfter);
        levelParticles_->setVisible(true);
        engine::audio().playEffect("object particle.mp3");
    }
}

void Main_playarea::onTouchesCancelled(const engine::TouchSet& touches) {
    // A cancelled touch is never a tap: the finger is forgotten without a look at the houses.
    onTouchesLost(touches);
}

void Main_playarea::onTouchesLost(const engine::TouchSet& touches) {
    for (const engine::Touch* touch : touches) {
        if (held.touchIn({touch})) held.release();
        // Erasing an id that is not in the map does nothing, so unknown fingers need no test.
        fingers_.erase(touch->id);
    }
}

// --- leaving -----------------------------------------------------------------------

void Main_playarea::openHub(tidytot::Level level) {
    // Returns false when the scene could not be opened. Touch and back key, switched off by
    // tapHouse(), must then be restored or the map would be stuck.
    if (!tidytot::openScene(tidytot::makeHubScene(level), engine::TransitionKind::ProgressInOut,
                            kTransitionSeconds)) {
        // No hub for this house in this build: the map stays usable.
        setTouchEnabled(true);
        setBackKeyEnabled(true);
    }
}

void Main_playarea::level1_shoes_back() {
    openHub(tidytot::Level::ShoeRoom);
}

void Main_playarea::level2_book_back() {
    openHub(tidytot::Level::LivingRoom);
}

void Main_playarea::level3_cloth_back() {
    openHub(tidytot::Level::Bedroom);
}

void Main_playarea::home_replace() {
    tidytot::openScene(tidytot::makeTitleScene(), engine::TransitionKind::PageTurnBackward,
                       kTransitionSeconds);
}

void Main_playarea::multi_lang_scene_replace() {
    if (isLeaving()) return;  // no pop-up on the way out
    languagePopup_ = tidytot::makeLanguagePopup();
    // Makes the next back key press close the pop-up instead of leaving the map.
    var_lang_open = 1;
    if (languagePopup_) addChild(languagePopup_, kPopupZ);
}

void Main_playarea::onBackKey() {
    engine::audio().stopAllEffects();
    // The pop-up's close button clears this flag but leaves the pop-up in place at scale 0. The
    // next back press then goes straight to the title screen.
    if (var_lang_open == 1) {
        var_lang_open = 0;
        if (languagePopup_ && languagePopup_->parent() == this) removeChild(languagePopup_);
        // Cleared along with the removal, so no later press can use the old pointer.
        languagePopup_ = nullptr;
        // Unlike the title screen there is no second call with true: the map keeps the home-screen
        // popup off, as in init().
        demoClass::ZELPromotion_ShowHomeScreenPopup(false);
        demoClass::ZELPromotion_ShowMoreButton();
        engine::log("Back Key Click in tag");
    } else {
        // Opens at once, without the 0.5 s wait and the page turn of the back arrow.
        tidytot::openScene(tidytot::makeTitleScene());
    }
}

TIDYTOT_REGISTER_SCREEN(Main_playarea, tidytot::ScreenRole::Map, tidytot::Level::ShoeRoom)
