// shoes_backview.cpp - the shoe room, hub of level 1 (see the header).
#include "hubs/shoes_backview.h"

#include <array>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "tasks/shoes_view.h"
#include "tasks/sofa_cleanview.h"

using engine::Vec2;

namespace {

// --- the room, drawn in this order over the background -----------------------------------
struct RoomPicture {
    const char* image;
    Vec2 position;
};
constexpr const char* kBackground = "backgorund_back_shoes.png";
constexpr RoomPicture kLight{"light.png", {771, 485}};
constexpr RoomPicture kSofaCloth{"sofa_clothback.png", {502, 402}};
constexpr RoomPicture kPinkGround{"pink_ground.png", {536, 224}};
constexpr RoomPicture kTableCloth{"table_clothback.png", {538, 290}};
constexpr RoomPicture kMessySofa{"zoom-view_image for sofa.png", {503, 279}};
constexpr std::array kDecorBeforeShoes = {
    RoomPicture{"zomar.png", {186, 701}},      RoomPicture{"zomar.png", {823, 704}},
    RoomPicture{"side_sofa.png", {895, 360}},  RoomPicture{"chair.png", {101, 334}},
    RoomPicture{"watch-table.png", {67, 118}},
};
constexpr RoomPicture kMessyShoes{"zoom-view.png", {864, 240}};
constexpr RoomPicture kShoeBox{"shoes copmlet  box.png",
                               {875, 248}};  // two blanks: the file's name
constexpr float kShoeBoxFactor = 0.5f;
constexpr std::array kFrames = {
    RoomPicture{"frame.png", {525, 592}},
    RoomPicture{"frame_icecream.png", {384, 590}},
};
constexpr RoomPicture kStrip{"strip.png", {500, 718}};
constexpr RoomPicture kProgressFrame{"increse.png", {500, 723}};

struct Particles {
    const char* file;
    Vec2 position;
    float factorX, factorY;  // times the full-screen scale
};
constexpr Particles kSofaSparkle{"sublevel_try.plist", {510, 270}, 1, 1};
constexpr Particles kShoesSparkle{"sublevel_try.plist", {896, 258}, 1, 1};
constexpr Particles kSofaCelebration{"Dressup_Particle.plist", {495, 299}, 0.7f, 0.5f};
constexpr Particles kShoesCelebration{"Dressup_Particle.plist", {897, 260}, 0.4f, 0.4f};
constexpr Particles kAllDone{"PressView_Finish1Par.plist", {510, 270}, 1, 1};

// The shoe room's settings menu: home at full scale, the settings button slides
// in and flips, every press stops its button first, home builds the map before
// its sound, and turning the sound on also plays "Button_Select.mp3".
constexpr tidytot::HubMenuDesc kMenu{.homeFullScale = true,
                                     .settingsStart = {2000, 338},
                                     .stopsActionsFirst = true,
                                     .homeOpensMapFirst = true,
                                     .soundOnEffect = "Button_Select.mp3"};

// --- timing -----------------------------------------------------------------------------------
constexpr float kPulseStart = 0.5f;
constexpr float kPulseStep = 0.5f;
constexpr float kPulseShrink = 0.95f;
constexpr float kStartOfPlay = 1.0f;
constexpr float kDirtyVoiceToTouch = 1.0f;

constexpr const char* kDirtyVoice = "a aw the room is so dirty and messy let's clean it.mp3";

uint8_t* const kShoeFlags[] = {&touch_floor_skin,   &touch_floor_pink,   &touch_floor_maron,
                               &touch_floor_parrot, &touch_floor_yellow, &touch_floor_multi};
uint8_t* const kSofaFlags[] = {
    &dust1_touch_end_sofa, &dust2_touch_end_sofa,  &dust3_touch_end_sofa,  &dust4_touch_end_sofa,
    &dust5_touch_end_sofa, &dust6_touch_end_sofa,  &dust7_touch_end_sofa,  &dust8_touch_end_sofa,
    &dust9_touch_end_sofa, &dust10_touch_end_sofa, &dust11_touch_end_sofa, &dust12_touch_end_sofa,
    &dust13_touch_end_sofa};

template <size_t N>
bool allAt(uint8_t* const (&flags)[N], uint8_t value) {
    for (uint8_t* flag : flags) {
        if (*flag != value) return false;
    }
    return true;
}

engine::Sprite* addPicture(engine::Node* parent, const RoomPicture& p, bool visible = true) {
    engine::Sprite* sprite = engine::Sprite::create(p.image);
    sprite->setPosition(tidytot::design(p.position));
    tidytot::setFullScale(sprite);
    sprite->setVisible(visible);
    parent->addChild(sprite, 0);
    return sprite;
}

engine::ParticleSystem* addParticles(engine::Node* parent, const Particles& p, bool visible) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(p.file);
    system->setPosition(tidytot::design(p.position));
    tidytot::setFullScale(system, p.factorX, p.factorY);
    system->setVisible(visible);
    parent->addChild(system, 0);
    return system;
}

void hidePlace(engine::Node* messy) {
    messy->setScale(0);
    messy->setVisible(false);
    messy->stopAllActions();
}

}  // namespace

bool shoes_backview::shoeFlagsAt(uint8_t value) {
    return allAt(kShoeFlags, value);
}

bool shoes_backview::sofaFlagsAt(uint8_t value) {
    return allAt(kSofaFlags, value);
}

void shoes_backview::resetLevel() {
    tidytot::resetLevelState(tidytot::Level::ShoeRoom);
}

// --- layout -------------------------------------------------------------------------------------

bool shoes_backview::init() {
    setBackKeyEnabled(true);
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    demoClass::ZELPromotion_HideMoreButton();
    progress_count = 0;
    if (!Layer::init()) return false;
    setTouchEnabled(false);

    engine::Sprite* background = engine::Sprite::create(kBackground);
    background->setPosition(tidytot::design(tidytot::kDesignWidth / 2, tidytot::kDesignHeight / 2));
    tidytot::setFullScale(background);

    engine::audio().stopBackgroundMusic();
    engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
    applyMusicVolume();

    sendScreenName();
    startViewScale();

    addChild(background, 0);
    buildRoom();
    showFinishedPlaces();

    scheduleOnce(&shoes_backview::shoes_scale, kPulseStart);
    if (sofa_sound == 1 && shoes_sound == 1) {
        // Stored at once: a back key during the celebration must not lose the house.
        engine::settings().setInt(tidytot::keys::kCompletlevel, 5);
        engine::settings().flush();
        scheduleOnce(&shoes_backview::last_done_sound, kStartOfPlay);
        setTouchEnabled(true);
    } else {
        scheduleOnce(&shoes_backview::room_dirty, kStartOfPlay);
    }
    return true;
}

void shoes_backview::buildRoom() {
    addPicture(this, kLight);
    sofa_cloth = addPicture(this, kSofaCloth, false);
    pink_ground = addPicture(this, kPinkGround, false);
    table_cloth = addPicture(this, kTableCloth, false);
    messy_sofa = addPicture(this, kMessySofa);
    for (const RoomPicture& p : kDecorBeforeShoes)
        addPicture(this, p);
    messy_shoes = addPicture(this, kMessyShoes);
    shoe_box = addPicture(this, kShoeBox, false);
    shoe_box->setScale(tidytot::uniformScale() * kShoeBoxFactor);
    for (const RoomPicture& p : kFrames)
        addPicture(this, p);
    buildSettingsMenu();
    addPicture(this, kStrip);
    addPicture(this, kProgressFrame);
    sofa_sparkle = addParticles(this, kSofaSparkle, false);
    shoes_sparkle = addParticles(this, kShoesSparkle, false);
    sofa_celebration = addParticles(this, kSofaCelebration, false);
    shoes_celebration = addParticles(this, kShoesCelebration, false);
}

void shoes_backview::buildSettingsMenu() {
    menu_.build(this, kMenu, [this] {
        unscheduleAllCallbacks();
        engine::audio().stopEffect(dirty_voice_id);
        resetLevel();
    });
}

// Shoes first, then the sofa; each finished place adds half of the bar.
void shoes_backview::showFinishedPlaces() {
    if (shoeFlagsAt(kShoeDone)) {
        hidePlace(messy_shoes);
        shoe_box->setVisible(true);
        markPlaceFinished(shoes_sound, shoes_partical, shoes_celebration);
    }
    if (sofaFlagsAt(kSofaDone)) {
        hidePlace(messy_sofa);
        for (engine::Sprite* tidy : {sofa_cloth, pink_ground, table_cloth})
            tidy->setVisible(true);
        markPlaceFinished(sofa_sound, sofa_partical, sofa_celebration);
    }
}

void shoes_backview::markPlaceFinished(uint8_t& doneMarker, uint8_t& particleMarker,
                                       engine::ParticleSystem* celebration) {
    ++progress_count;
    funProgress_1();
    doneMarker = 1;
    if (particleMarker == 0) {
        particleMarker = 1;
        celebration->setVisible(true);
        engine::audio().playEffect("sub screen particle.mp3");
    }
}

// --- pulse chain: the sofa, then the shoes, 3 s each, for as long as the room lives ----------

engine::ActionPtr shoes_backview::pulse(void (shoes_backview::*then)()) {
    const Vec2 full = tidytot::fullScale();
    std::vector<engine::ActionPtr> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(engine::scaleTo(kPulseStep, full.x * kPulseShrink, full.y * kPulseShrink));
        steps.push_back(engine::scaleTo(kPulseStep, full.x, full.y));
    }
    steps.push_back(engine::callFunc([this, then] { (this->*then)(); }));
    return engine::sequence(std::move(steps));
}

void shoes_backview::shoes_scale() {
    messy_sofa->runAction(pulse(&shoes_backview::dustbinsofa_scale));
}

void shoes_backview::dustbinsofa_scale() {
    messy_shoes->runAction(pulse(&shoes_backview::shoes_scale));
}

// --- start of play
// ---------------------------------------------------------------------------------

void shoes_backview::room_dirty() {
    dirty_voice_id = engine::audio().playEffect(kDirtyVoice);
    scheduleOnce(&shoes_backview::touch_false, kDirtyVoiceToTouch);
}

void shoes_backview::last_done_sound() {
    engine::audio().playEffect("that looks beautiful.mp3");
    addParticles(this, kAllDone, true);
    engine::audio().playEffect("main screen particle.mp3");
    menu_.openWithPulsingHome();
}

// --- touches
// -----------------------------------------------------------------------------------------

// Shoes are tested first, so a touch where both places overlap opens the shoe task.
void shoes_backview::onTouchesBegan(const engine::TouchSet& touches) {
    const auto point = touchPoint(touches, tidytot::TouchStage::Began);
    if (!point) return;
    if (messy_shoes->boundingBox().containsPoint(*point) && shoeFlagsAt(kShoeStart)) {
        leaveForTask(shoes_view::scene(), shoes_sparkle);
    } else if (messy_sofa->boundingBox().containsPoint(*point) && sofaFlagsAt(kSofaStart)) {
        leaveForTask(sofa_cleanview::scene(), sofa_sparkle);
    }
}

void shoes_backview::leaveForTask(engine::Scene* task, engine::ParticleSystem* sparkle) {
    tidytot::openScene(task);
    unscheduleAllCallbacks();
    engine::audio().stopEffect(dirty_voice_id);
    sparkle->setVisible(true);
    engine::audio().playEffect("object particle.mp3");
}

void shoes_backview::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, tidytot::TouchStage::Moved);
}

void shoes_backview::onTouchesEnded(const engine::TouchSet& touches) {
    touchPoint(touches, tidytot::TouchStage::Ended);
}

// --- settings menu
// ------------------------------------------------------------------------------------

void shoes_backview::menu_action(engine::MenuItemImage* button) {
    menu_.press(button);
}

void shoes_backview::Hide_Show_Setting_Button() {
    menu_.Hide_Show_Setting_Button();
}

// --- back key
// --------------------------------------------------------------------------------------------

void shoes_backview::onBackKey() {
    hubBackKey();  // resets level 1, stops all effects, opens the level map
}

TIDYTOT_REGISTER_HUB(shoes_backview, tidytot::Level::ShoeRoom)
