// scene_layer.cpp - the shared screen skeleton: prologue, touch pipeline, view
// scale, progress bar, reward voice, hint hand, switches and leaving.
#include "app/scene_layer.h"

#include <cmath>
#include <iterator>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"

namespace tidytot {

engine::Size winSize() {
    return engine::Director::instance().winSize();
}

engine::Vec2 fullScale() {
    engine::Size w = winSize();
    return {w.width / kDesignWidth, w.height / kDesignHeight};
}

engine::Sprite* fullScaleSprite(const std::string& image, engine::Vec2 designAt) {
    engine::Sprite* sprite = engine::Sprite::create(image);
    sprite->setPosition(design(designAt));
    setFullScale(sprite);
    return sprite;
}

engine::Sprite* addFullScaleSprite(engine::Node* parent, const std::string& image,
                                   engine::Vec2 designAt, int z) {
    engine::Sprite* sprite = fullScaleSprite(image, designAt);
    parent->addChild(sprite, z);
    return sprite;
}

engine::ParticleSystem* addFullScaleParticles(engine::Node* parent, const std::string& file,
                                              engine::Vec2 designAt, int z) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    system->setPosition(design(designAt));
    setFullScale(system);
    parent->addChild(system, z);
    return system;
}

engine::ActionPtr backButtonEntrance(engine::Vec2 designRest) {
    const engine::Vec2 f = fullScale();
    return engine::sequence(engine::moveTo(1.0f, design(designRest)), engine::scaleTo(0.5f, f.x, 0),
                            engine::scaleTo(0.5f, 0, -f.y), engine::scaleTo(0.5f, f.x, f.y));
}

float uniformScale() {
    engine::Vec2 f = fullScale();
    return (f.x + f.y) * 0.5f;
}

engine::Vec2 design(float x, float y) {
    engine::Vec2 f = fullScale();
    return {x * f.x, y * f.y};
}

void setFullScale(engine::Node* node, float factorX, float factorY) {
    engine::Vec2 f = fullScale();
    node->setScale(f.x * factorX, f.y * factorY);
}

engine::ActionPtr pressWobbleAction(float u) {
    const float big = 1.1f * u;
    return engine::sequence(engine::scaleTo(0.1f, big, u), engine::scaleTo(0.1f, u, big),
                            engine::scaleTo(0.1f, big, u), engine::scaleTo(0.1f, u, big),
                            engine::scaleTo(0.1f, u, u));
}

void pressWobble(engine::Node* node) {
    node->runAction(pressWobbleAction(uniformScale()));
}

const ScreenTraits& SceneLayer::traits() const {
    if (!traits_) traits_ = &screenTraits(className());
    return *traits_;
}

// --- set-up prologue ---------------------------------------------------------------

bool SceneLayer::taskPrologue() {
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

void SceneLayer::sendScreenName() {
    GoogleAnalytics::sendScreen(std::string("TidyTotHome_") + className());
}

void SceneLayer::applyMusicVolume() {
    if (music == 1) {
        engine::log("in music1");
        engine::audio().setBackgroundMusicVolume(0.3f);
    } else {
        engine::log("in music0");
        engine::audio().setBackgroundMusicVolume(0);
    }
}

// --- touch pipeline ----------------------------------------------------------------

std::optional<engine::Vec2> SceneLayer::toNodeSpace(const engine::Node* node, engine::Vec2 world) {
    engine::AffineTransform toWorld = node->nodeToWorldTransform();
    const float det = toWorld.determinant();
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    engine::Vec2 local = toWorld.inverted().apply(world);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return local;
}

std::optional<engine::Vec2> SceneLayer::touchPoint(const engine::TouchSet& touches,
                                                   TouchStage stage) {
    if (touches.empty()) return std::nullopt;
    return touchPoint(touches.front(), stage);
}

std::optional<engine::Vec2> SceneLayer::touchPoint(const engine::Touch* touch, TouchStage stage) {
    if (!touch) return std::nullopt;
    const engine::Vec2 gl = touch->location;
    switch (stage) {
        case TouchStage::Began:
            engine::logf("TouchesBegans:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
        case TouchStage::Moved:
            engine::logf("TouchesMoved:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
        case TouchStage::Ended:
            engine::logf("TouchesEneded:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
    }
    return toNodeSpace(this, gl);
}

std::optional<engine::Vec2> SceneLayer::touchPointQuiet(const engine::TouchSet& touches) const {
    if (touches.empty()) return std::nullopt;
    return touchPointQuiet(touches.front());
}

std::optional<engine::Vec2> SceneLayer::touchPointQuiet(const engine::Touch* touch) const {
    if (!touch) return std::nullopt;
    return toNodeSpace(this, touch->location);
}

void SceneLayer::onTouchesLost(const engine::TouchSet& touches) {
    if (!held.touchIn(touches)) return;
    returnHeldPiece(held.release());
}

void SceneLayer::onTouchesBegan(const engine::TouchSet& touches) {
    touchPoint(touches, TouchStage::Began);
}
void SceneLayer::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, TouchStage::Moved);
}
void SceneLayer::onTouchesEnded(const engine::TouchSet& touches) {
    touchPoint(touches, TouchStage::Ended);
}

// --- view scale --------------------------------------------------------------------

void SceneLayer::ScaleMyView_Init() {
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(ScalePixels / 100);
    IsScaleWithAnimation = 0;
}

void SceneLayer::ScaleMyView() {
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(engine::scaleTo(0.5f, 1.0f, ScalePixels / 100));
    IsScaleWithAnimation = 0;
}

void SceneLayer::startViewScale() {
    ScaleMyView_Init();
    schedule(&SceneLayer::ScaleMyView, 0);
}

// --- progress bar ------------------------------------------------------------------

void SceneLayer::funProgress_1(int) {
    engine::ProgressTimer* bar =
        engine::ProgressTimer::create(engine::Sprite::create("progressbar_back.png"));
    if (!bar) return;
    progress_bar = bar;
    bar->setType(engine::ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(static_cast<double>(progress_count) * traits().progressStep + 0);
    bar->setPosition(design(traits().barPosition));
    setFullScale(bar);
    addChild(bar);
}

// --- reward voice ------------------------------------------------------------------

unsigned SceneLayer::random_sound() {
    const ScreenTraits& t = traits();
    if (t.particleSoundFirst) engine::audio().playEffect("object particle.mp3");
    if (t.rewardDivisor <= 0) return 0;
    const uint32_t row = engine::randomSource().next32() % static_cast<uint32_t>(t.rewardDivisor);
    if (row < static_cast<uint32_t>(t.firstSpeakingRow) || row >= std::size(kRewardVoices))
        return 0;
    return engine::audio().playEffect(kRewardVoices[row]);
}

// --- hint hand ---------------------------------------------------------------------

void SceneLayer::hand_display() {
    if (!hint_hand) return;
    hint_hand->setZOrder(1);
    runHintLoop();
}

void SceneLayer::runHintLoop() {
    if (!hint_hand) return;
    hint_hand->runAction(engine::repeatForever(engine::sequence(
        engine::moveTo(1.0f, hint_target), engine::scaleTo(0.2f, 0),
        engine::moveTo(0.5f, hint_home), engine::scaleTo(0.2f, 0.7f * uniformScale()))));
}

void SceneLayer::hand_movement() {
    if (!hint_hand) return;
    hint_hand->runAction(engine::repeatForever(
        engine::sequence(engine::moveTo(1.0f, hint_target), engine::fadeOut(0.2f),
                         engine::moveTo(0.2f, hint_return), engine::fadeIn(0.2f))));
}

// --- task chrome -------------------------------------------------------------------

namespace {
bool placed(engine::Vec2 p) {
    return p != engine::Vec2{};
}
}  // namespace

const SceneLayer::BuiltChrome& SceneLayer::addTaskChrome(unsigned parts) {
    const TaskChrome& c = traits().chrome;
    if ((parts & kBackArrow) && placed(c.backArrowRest)) {
        engine::Sprite* arrow = addFullScaleSprite(this, "Previous.png", c.backArrowStart);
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

engine::Sprite* SceneLayer::addHintHand() {
    return addHintHand(design(traits().chrome.handHome));
}

engine::Sprite* SceneLayer::addHintHand(engine::Vec2 windowHome) {
    const TaskChrome& c = traits().chrome;
    hint_home = windowHome;
    hint_target = design(c.handTarget);
    hint_return = placed(c.handReturn) ? design(c.handReturn) : hint_home;
    hint_hand = engine::Sprite::create("Vantoki Hand.png");
    hint_hand->setPosition(hint_home);
    hint_hand->setScale(0);
    addChild(hint_hand, c.handZ);
    if (c.handGrow > 0) {
        const bool fades = c.handFades;
        hint_hand->runAction(engine::sequence(
            engine::delayTime(c.handDelay),
            engine::scaleTo(c.handGrow, c.handFactor * uniformScale()),
            engine::callFunc([this, fades] { fades ? hand_movement() : hand_display(); })));
    }
    return hint_hand;
}

void SceneLayer::playButtonSound() {
    engine::audio().playEffect("other button.mp3");
}

// --- switches and leaving -------------------------------------------------------------

void SceneLayer::touch_true() {
    setTouchEnabled(true);
}

void SceneLayer::touch_false() {
    setTouchEnabled(true);
}

void SceneLayer::scene_replace() {
    setTouchEnabled(true);
    openScene(makeHubScene(traits().level));
}

void SceneLayer::cancelHandOver() {
    unschedule(kHandOverKey);
}

void SceneLayer::taskBackKey(Task task, bool finished) {
    cancelHandOver();  // a finished task leaves now, by this one switch
    if (!finished) resetTaskFlags(task);
    engine::audio().stopAllEffects();
    openScene(makeHubScene(levelOfTask(task)));
}

void SceneLayer::hubBackKey() {
    resetLevelState(traits().level);
    engine::audio().stopAllEffects();
    openScene(makeMapScene());
}

void SceneLayer::startHubMusic() {
    engine::audio().stopBackgroundMusic();
    engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
    applyMusicVolume();
}

void SceneLayer::countFinishedSpot(Task task, engine::Node* particles) {
    ++progress_count;
    funProgress_1();
    const TaskSpot& spot = taskSpot(task);
    *spot.doneMarker = 1;
    if (*spot.particleMarker == 0) {
        *spot.particleMarker = 1;
        particles->setVisible(true);
        engine::audio().playEffect("sub screen particle.mp3");
    }
}

void SceneLayer::showHouseFinish() {
    addFullScaleParticles(this, "PressView_Finish1Par.plist", {510, 270});
    engine::audio().playEffect("main screen particle.mp3");
}

void SceneLayer::storeLevelComplete() {
    switch (traits().level) {
        case Level::ShoeRoom:
            engine::settings().setInt(keys::kCompletlevel, 5);
            break;
        case Level::LivingRoom:
            engine::settings().setInt(keys::kCompletlevel_2, 6);
            break;
        case Level::Bedroom:
            engine::settings().setInt(keys::kCompletlevel_3, 7);
            break;
    }
    engine::settings().flush();
}

const char* SceneLayer::soundSwitchImage() {
    return music == 1 ? "Sound_On.png" : "Sound_Off.png";
}

void SceneLayer::toggleSound(engine::MenuItemImage* button) {
    engine::audio().playEffect("other button.mp3");
    if (music == 1) {
        button->setNormalImage("Sound_Off.png");
        button->setSelectedImage("Sound_Off.png");
        engine::audio().setBackgroundMusicVolume(0);
        music = 0;
    } else {
        button->setNormalImage("Sound_On.png");
        button->setSelectedImage("Sound_On.png");
        engine::audio().setBackgroundMusicVolume(0.3f);
        // Music paused meanwhile (the background, the map with sound off) plays again.
        if (!engine::audio().isBackgroundMusicPlaying()) engine::audio().resumeBackgroundMusic();
        music = 1;
    }
}

void SceneLayer::logMenuTag(engine::MenuItemImage* button) {
    engine::logf("TAG %d", button->tag());
}

}  // namespace tidytot
