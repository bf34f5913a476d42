// book_backview.cpp - the living room: layout, the task contract, tidy spots,
// bar and particles, the attention chain, opening tasks, the settings menu,
// the celebration and leaving the level.
#include "hubs/book_backview.h"

#include <initializer_list>

#include "app/demoClass.h"
#include "app/hub_layout.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/platform.h"
#include "tasks/Book_area.h"
#include "tasks/dust_view.h"
#include "tasks/dvd_view.h"
#include "tasks/floor_cleanview.h"
#include "tasks/window_cleanview.h"

TIDYTOT_REGISTER_HUB(book_backview, tidytot::Level::LivingRoom)

namespace {
using engine::Vec2;
using tidytot::design;

// The task behind each spot; its flags and markers are in the task contract.
constexpr tidytot::Task kSpotTask[book_backview::kSpotCount] = {
    tidytot::Task::Book_area,       tidytot::Task::dvd_view,         tidytot::Task::dust_view,
    tidytot::Task::floor_cleanview, tidytot::Task::window_cleanview,
};

// --- layout ----------------------------------------------------------------------------

using R = book_backview;
using namespace tidytot::layout_names;
constexpr float kFloorHotspotFactor = 0.7f;

// The books on the hotspot are its children, placed in its own coordinates.
// The tidy bookcase and the clean window start at scale 0.
// clang-format off
const tidytot::LayoutRow kLayout[] = {
    {R::background,     P, "Book view back.png",             {512, 384}},
    {R::butterfly,      P, "zomar_butterfly.png",            {531, 678}},
    {R::pink_ground,    P, "pink_ground_book.png",           {543, 236}},
    {R::lamp,           P, "light_lamp.png",                 {613, 461}},
    {R::sofa,           P, "sofa_book.png",                  {901, 351}},
    {R::table_flower,   P, "table_flower.png",               {87, 119}},
    {R::book_hotspot,   P, "book_zoon_in_out.png",           {93, 428}},
    {R::pink_book,      P, "pink_book.png",                  {23, 1},    Full, 1, 1, shown, kCentre, R::book_hotspot},
    {R::book_on_table,  P, "book_on_table.png",              {55, 403},  Full, 1, 1, shown, kCentre, R::book_hotspot},
    {R::tidy_bookcase,  P, "Almari_New.png",                 {100, 467}, Fixed, 0, 0},
    {R::floor_hotspot,  P, "dust_floor_Zoom.png",            {738, 200}, Times, kFloorHotspotFactor, kFloorHotspotFactor},
    {R::window_hotspot, P, "window_dust.png",                {822, 540}},
    {R::clean_window,   P, "clean-window_final.png",         {822, 540}, Fixed, 0, 0},
    {R::dvd_hotspot,    P, "dvd_for _main_screen_dirty.png", {347, 444}},
    {R::tidy_dvds,      P, "clean-image_dvd.png",            {357, 419}, Uniform, 0.4f, 0.4f, hidden},
    {R::tv_switched_on, P, "tv_on.png",                      {347, 540}, Uniform, 0.4f, 0.4f, hidden},
    {R::dust_hotspot,   P, "dust_Zoom_in_out.png",           {294, 180}},
    {R::settings_menu,  tidytot::RowKind::Menu},
    {R::progress_strip, P, "strip.png",                      {500, 718}},
    {R::progress_frame, P, "increse.png",                    {500, 723}},
    {R::book_particles,   S, "Dressup_Particle.plist", {73, 468},  Times, 0.5f, 0.6f,  hidden},
    {R::dvd_particles,    S, "Dressup_Particle.plist", {345, 450}, Times, 0.4f, 0.45f, hidden},
    {R::dust_particles,   S, "Dressup_Particle.plist", {289, 179}, Times, 0.4f, 0.2f,  hidden},
    {R::floor_particles,  S, "Dressup_Particle.plist", {756, 203}, Times, 0.6f, 0.2f,  hidden},
    {R::window_particles, S, "Dressup_Particle.plist", {826, 545}, Times, 0.4f, 0.4f,  hidden},
};
// clang-format on
static_assert(std::size(kLayout) == book_backview::kRowCount, "one layout entry per row");

// The living room's settings menu: every button at u, the plain presses.
constexpr tidytot::HubMenuDesc kMenu{};

// --- timings -----------------------------------------------------------------------------
constexpr float kChainStart = 0.5f;
constexpr float kDirtyVoiceAt = 1.0f;
constexpr float kTouchAfterVoice = 1.0f;
constexpr float kCelebrationAt = 1.0f;
constexpr float kPulseStep = 0.2f;

constexpr const char* kDirtyVoice = "a aw the room seems to be messy let's clean the room.mp3";
constexpr const char* kDoneVoice = "i'm very happy with your work.mp3";

engine::Scene* taskScene(book_backview::Spot spot) {
    switch (spot) {
        case book_backview::kBooks:
            return Book_area::scene();
        case book_backview::kDvds:
            return dvd_view::scene();
        case book_backview::kDust:
            return dust_view::scene();
        case book_backview::kFloor:
            return floor_cleanview::scene();
        case book_backview::kWindow:
            return window_cleanview::scene();
        case book_backview::kSpotCount:
            break;
    }
    return nullptr;
}
}  // namespace

// --- the task contract ---------------------------------------------------------------------

bool book_backview::taskFinished(Spot spot) {
    return tidytot::taskFinished(kSpotTask[spot]);
}

bool book_backview::taskUntouched(Spot spot) {
    return tidytot::taskUntouched(kSpotTask[spot]);
}

// --- set-up ----------------------------------------------------------------------------------

bool book_backview::init() {
    setBackKeyEnabled(true);
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    progress_count = 0;
    demoClass::ZELPromotion_HideMoreButton();
    engine::audio().stopAllEffects();

    if (!Layer::init()) return false;
    setTouchEnabled(false);
    sendScreenName();
    startViewScale();

    buildRoom();
    startHubMusic();

    showFinishedSpots();

    if (tidytot::levelDone(tidytot::Level::LivingRoom)) {
        // Stored at once: a back key during the celebration must not lose the house.
        storeLevelComplete();
        scheduleOnce(&book_backview::all_done_sound, kCelebrationAt);
        setTouchEnabled(true);
    } else {
        scheduleOnce(&book_backview::book_zoom, kChainStart);
        scheduleOnce(&book_backview::room_dirty, kDirtyVoiceAt);
    }
    return true;
}

void book_backview::buildRoom() {
    tidytot::layOutRows(this, kLayout, rows_, [this] { return buildMenu(); });
    auto sprite = [this](Row r) { return static_cast<engine::Sprite*>(rows_[r]); };
    hotspots_ = {sprite(book_hotspot), sprite(dvd_hotspot), sprite(dust_hotspot),
                 sprite(floor_hotspot), sprite(window_hotspot)};
    for (int spot = 0; spot < kSpotCount; ++spot)
        spot_particles_[spot] = static_cast<engine::ParticleSystem*>(rows_[book_particles + spot]);
    pink_book_ = sprite(pink_book);
    book_on_table_ = sprite(book_on_table);
    almari_ = sprite(tidy_bookcase);
    clean_window_ = sprite(clean_window);
    clean_dvd_ = sprite(tidy_dvds);
    tv_on_ = sprite(tv_switched_on);
}

engine::Node* book_backview::buildMenu() {
    return menu_.build(this, kMenu, [this] {
        unscheduleAllCallbacks();
        stopAllActions();
        stopHubVoices();
        tidytot::resetLevelState(tidytot::Level::LivingRoom);
    });
}

// --- finished spots ----------------------------------------------------------------------------

void book_backview::showTidy(Spot spot) {
    engine::Sprite* hotspot = hotspots_[spot];
    const float u = tidytot::uniformScale();
    switch (spot) {
        case kBooks:
            hotspot->setScale(0);
            hotspot->setOpacity(0);
            hotspot->stopAllActions();
            pink_book_->setVisible(false);
            book_on_table_->setVisible(false);
            almari_->setScale(u);
            break;
        case kDvds:
            hotspot->setScale(0);
            hotspot->setVisible(false);
            hotspot->stopAllActions();
            clean_dvd_->setVisible(true);
            tv_on_->setVisible(true);
            break;
        case kDust:
        case kFloor:
            hotspot->stopAllActions();
            hotspot->setScale(0);
            hotspot->setVisible(false);
            break;
        case kWindow:
            hotspot->setScale(0);
            hotspot->setVisible(false);
            hotspot->stopAllActions();
            clean_window_->setScale(u);
            break;
        case kSpotCount:
            break;
    }
}

void book_backview::showFinishedSpots() {
    for (int i = 0; i < kSpotCount; ++i) {
        const Spot spot = static_cast<Spot>(i);
        if (!taskFinished(spot)) continue;
        showTidy(spot);
        countFinishedSpot(kSpotTask[spot], spot_particles_[spot]);
    }
}

// --- intro ---------------------------------------------------------------------------------------

void book_backview::pulse(engine::Sprite* target, float low, float high, int steps,
                          void (book_backview::*next)()) {
    const Vec2 full = tidytot::fullScale();
    const bool onlyY = target == hotspots_[kBooks];
    std::vector<engine::ActionPtr> parts;
    for (int i = 0; i < steps; ++i) {
        const float s = i % 2 == 0 ? low : high;
        parts.push_back(onlyY ? engine::scaleTo(kPulseStep, full.x, full.y * s)
                              : engine::scaleTo(kPulseStep, full.x * s, full.y * s));
    }
    parts.push_back(engine::callFunc([this, next] { (this->*next)(); }));
    target->runAction(engine::sequence(std::move(parts)));
}

void book_backview::book_zoom() {
    pulse(hotspots_[kBooks], 0.95f, 1, 6, &book_backview::dvd_zoom);
}
void book_backview::dvd_zoom() {
    pulse(hotspots_[kDvds], 0.95f, 1, 6, &book_backview::window_zoom);
}
void book_backview::window_zoom() {
    pulse(hotspots_[kWindow], 0.95f, 1, 6, &book_backview::floor_zoom);
}
// The chain's names are swapped against the pictures: floor_zoom pulses the
// dust heap, dust_zoom the floor patch.
void book_backview::floor_zoom() {
    pulse(hotspots_[kDust], 0.95f, 1, 6, &book_backview::dust_zoom);
}
void book_backview::dust_zoom() {
    pulse(hotspots_[kFloor], 0.6f, kFloorHotspotFactor, 2, &book_backview::book_zoom);
}

void book_backview::room_dirty() {
    dirty_voice_id = engine::audio().playEffect(kDirtyVoice);
    scheduleOnce(&book_backview::touch_false, kTouchAfterVoice);
}

// --- touches -----------------------------------------------------------------------------------

void book_backview::onTouchesBegan(const engine::TouchSet& touches) {
    const auto p = touchPoint(touches, tidytot::TouchStage::Began);
    if (!p) return;
    for (Spot spot : {kBooks, kDvds, kDust, kWindow, kFloor}) {
        if (tidytot::spotContains(hotspots_[spot], *p) && taskUntouched(spot)) {
            openTask(spot);
            return;
        }
    }
}

void book_backview::openTask(Spot spot) {
    tidytot::openScene(taskScene(spot));
    stopHubVoices();
    unscheduleAllCallbacks();
    stopAllActions();
    setTouchEnabled(false);
    engine::audio().playEffect("object particle.mp3");
}

void book_backview::stopHubVoices() {
    engine::audio().stopEffect(dirty_voice_id);
    engine::audio().stopEffect(done_voice_id);
}

// --- settings menu -----------------------------------------------------------------------------

void book_backview::menu_action(engine::MenuItemImage* button) {
    menu_.press(button);
}

void book_backview::Hide_Show_Setting_Button() {
    menu_.Hide_Show_Setting_Button();
}

// --- celebration ---------------------------------------------------------------------------------

void book_backview::all_done_sound() {
    done_voice_id = engine::audio().playEffect(kDoneVoice);
    showHouseFinish();
    menu_.openWithPulsingHome();
}

// --- back key ----------------------------------------------------------------------------------

void book_backview::onBackKey() {
    hubBackKey();
}
