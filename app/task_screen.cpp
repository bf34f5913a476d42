// task_screen.cpp - what every task shares: prologue, chrome, hint hand,
// reward voice, the held piece, the finish and the back key.
#include "app/task_screen.h"

#include <iterator>

#include "app/demoClass.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"

namespace tidytot {

// On true, touch is still off and the screen has to switch it on when it is ready. On false, the
// caller's init() must fail too, so that create() deletes the layer.
bool TaskScreen::taskPrologue() {
    setBackKeyEnabled(true);
    demoClass::ZELPromotion_HideMoreButton();
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    if (!Layer::init()) return false;
    setTouchEnabled(false);
    sendScreenName();
    startViewScale();
    applyMusicVolume();
    return true;
}

// A lost touch counts as a lift: if it held the piece, the hold is emptied first and the piece
// goes home. Other fingers change nothing.
void TaskScreen::onTouchesLost(const engine::TouchSet& touches) {
    if (!held.touchIn(touches)) return;
    returnHeldPiece(held.release());
}

// --- reward voice ------------------------------------------------------------------

unsigned TaskScreen::random_sound() {
    const ScreenTraits& t = traits();
    if (t.particleSoundFirst) engine::audio().playEffect("object particle.mp3");
    // Also keeps the modulo below from dividing by zero.
    if (t.rewardDivisor <= 0) return 0;
    const uint32_t row = engine::randomSource().next32() % static_cast<uint32_t>(t.rewardDivisor);
    // A divisor of 18 draws rows 0 to 17; with a first speaking row of 3, rows 0 to 2 stay silent,
    // and so does a row past the end of kRewardVoices.
    if (row < static_cast<uint32_t>(t.firstSpeakingRow) || row >= std::size(kRewardVoices))
        return 0;
    return engine::audio().playEffect(kRewardVoices[row]);
}

// --- hint hand ---------------------------------------------------------------------

void TaskScreen::hand_display() {
    if (!hint_hand_) return;
    hint_hand_->setZOrder(1);
    runHintLoop();
}

// One round takes 1.9 s: slide to the target, shrink to nothing, travel home unseen, grow back.
// Each round ends at 0.7u, whatever scale the hand started with.
void TaskScreen::runHintLoop() {
    if (!hint_hand_) return;
    hint_hand_->runAction(engine::repeatForever(engine::sequence(
        engine::moveTo(1.0f, hint_target_), engine::scaleTo(0.2f, 0),
        engine::moveTo(0.5f, hint_home_), engine::scaleTo(0.2f, 0.7f * uniformScale()))));
}

// Hides the way back by fading, not shrinking, so the scale is untouched and the hand must already
// have been grown from 0. A round takes 1.6 s and restarts from hint_return_, which may differ
// from the home.
void TaskScreen::hand_movement() {
    if (!hint_hand_) return;
    hint_hand_->runAction(engine::repeatForever(
        engine::sequence(engine::moveTo(1.0f, hint_target_), engine::fadeOut(0.2f),
                         engine::moveTo(0.2f, hint_return_), engine::fadeIn(0.2f))));
}

// --- task chrome -------------------------------------------------------------------

namespace {
bool placed(engine::Vec2 p) {
    return p != engine::Vec2{};
}
}  // namespace

// Can be called more than once with different parts: chrome_ keeps what earlier calls built. The
// bar part adds only the strip and the frame; funProgress_1 builds the bar itself.
const TaskScreen::BuiltChrome& TaskScreen::addTaskChrome(unsigned parts) {
    const TaskChrome& c = traits().chrome;
    if ((parts & kBackArrow) && placed(c.backArrowRest)) {
        engine::Sprite* arrow = addFullScaleSprite(this, "Previous.png", c.backArrowStart);
        // Only the starting scale differs: the entrance's last scale-to ends at full scale either
        // way.
        if (c.backArrowStartsUniform) arrow->setScale(uniformScale());
        arrow->runAction(backButtonEntrance(c.backArrowRest));
        chrome_.backArrow = arrow;
    }
    if (parts & kBar) {
        if (placed(c.strip)) addFullScaleSprite(this, "strip.png", c.strip, c.barZ);
        if (placed(c.barFrame)) addFullScaleSprite(this, "increse.png", c.barFrame, c.barZ);
    }
    if ((parts & kStars) && placed(c.stars)) {
        chrome_.stars = addFullScaleParticles(this, "silverStars.plist", c.stars);
        chrome_.stars->setVisible(false);
    }
    return chrome_;
}

engine::Sprite* TaskScreen::addHintHand() {
    return addHintHand(design(traits().chrome.handHome));
}

// The home is already in window coordinates, unlike the table's design points. Scaling it again
// would misplace it: in a window 2048 wide, design x 512 is 1024 here, and a second design() would
// make it 2048.
engine::Sprite* TaskScreen::addHintHand(engine::Vec2 windowHome) {
    const TaskChrome& c = traits().chrome;
    hint_home_ = windowHome;
    hint_target_ = design(c.handTarget);
    hint_return_ = placed(c.handReturn) ? design(c.handReturn) : hint_home_;
    hint_hand_ = engine::Sprite::create("Vantoki Hand.png");
    hint_hand_->setPosition(hint_home_);
    hint_hand_->setScale(0);
    addChild(hint_hand_, c.handZ);
    // Without a grow time the hand stays at scale 0, unseen, until the task animates it.
    if (c.handGrow > 0) {
        const bool fades = c.handFades;
        hint_hand_->runAction(engine::sequence(
            engine::delayTime(c.handDelay),
            engine::scaleTo(c.handGrow, c.handFactor * uniformScale()),
            engine::callFunc([this, fades] { fades ? hand_movement() : hand_display(); })));
    }
    return hint_hand_;
}

void TaskScreen::scene_replace() {
    setTouchEnabled(true);
    // A class without a traits row leads to the LivingRoom hub, the default level.
    openScene(makeHubScene(traits().level));
}

void TaskScreen::cancelHandOver() {
    unschedule(kHandOverKey);
}

void TaskScreen::taskBackKey(Task task, bool finished) {
    cancelHandOver();  // a finished task leaves now, by this one switch
    // Must come before the hub scene is built. Flags left halfway would make the spot partly done,
    // which the hub can neither open nor show tidy.
    if (!finished) resetTaskFlags(task);
    engine::audio().stopAllEffects();
    openScene(makeHubScene(levelOfTask(task)));
}

void TaskScreen::stopAllEffects() {
    engine::audio().stopAllEffects();
}

// The stars are null unless addTaskChrome built them, and the voice is optional; the particle
// sound plays in every case.
void TaskScreen::showFinish(const TaskFinish& f) {
    if (f.showsStars && chrome_.stars) chrome_.stars->setVisible(true);
    if (f.voice) engine::audio().playEffect(f.voice);
    engine::audio().playEffect("main screen particle.mp3");
}

void TaskScreen::onTouchesEnded(const engine::TouchSet& touches) {
    const engine::Touch* holder = held.touchIn(touches);
    // Lifting a finger that holds nothing matters only to screens that log every lift; it never
    // sends a piece home.
    if (!holder && !logs_every_lift_) return;
    // Logged; a point that cannot be converted (a view scale of 0) still lets go.
    const engine::Touch* logged = holder ? holder : touches.empty() ? nullptr : touches.front();
    touchPoint(logged, TouchStage::Ended);
    if (holder) returnHeldPiece(held.release());
}

}  // namespace tidytot
