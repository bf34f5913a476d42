// shoes_backview.cpp - the shoe room, hub of level 1 (see the header).
#include "hubs/shoes_backview.h"

#include <array>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/hub_layout.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "tasks/shoes_view.h"
#include "tasks/sofa_cleanview.h"

using engine::Vec2;
using tidytot::Task;

namespace {

// --- the room, in the order it is laid out ---------------------------------------------------
using R = shoes_backview;
using namespace tidytot::layout_names;

// clang-format off
const tidytot::LayoutRow kLayout[] = {
    {R::background,        P, "backgorund_back_shoes.png",    {512, 384}},
    {R::light,             P, "light.png",                    {771, 485}},
    {R::sofa_cloth,        P, "sofa_clothback.png",           {502, 402}, Full, 1, 1, hidden},
    {R::pink_ground,       P, "pink_ground.png",              {536, 224}, Full, 1, 1, hidden},
    {R::table_cloth,       P, "table_clothback.png",          {538, 290}, Full, 1, 1, hidden},
    {R::messy_sofa,        P, "zoom-view_image for sofa.png", {503, 279}},
    {R::decoration_left,   P, "zomar.png",                    {186, 701}},
    {R::decoration_right,  P, "zomar.png",                    {823, 704}},
    {R::side_sofa,         P, "side_sofa.png",                {895, 360}},
    {R::chair,             P, "chair.png",                    {101, 334}},
    {R::watch_table,       P, "watch-table.png",              {67, 118}},
    {R::messy_shoes,       P, "zoom-view.png",                {864, 240}},
    // two blanks before "box": the file's name
    {R::shoe_box,          P, "shoes copmlet  box.png",       {875, 248}, Uniform, 0.5f, 0.5f, hidden},
    {R::frame,             P, "frame.png",                    {525, 592}},
    {R::frame_icecream,    P, "frame_icecream.png",           {384, 590}},
    {R::settings_menu,     tidytot::RowKind::Menu},
    {R::progress_strip,    P, "strip.png",                    {500, 718}},
    {R::progress_frame,    P, "increse.png",                  {500, 723}},
    {R::sofa_sparkle,      S, "sublevel_try.plist",           {510, 270}, Full, 1, 1, hidden},
    {R::shoes_sparkle,     S, "sublevel_try.plist",           {896, 258}, Full, 1, 1, hidden},
    {R::sofa_celebration,  S, "Dressup_Particle.plist",       {495, 299}, Times, 0.7f, 0.5f, hidden},
    {R::shoes_celebration, S, "Dressup_Particle.plist",       {897, 260}, Times, 0.4f, 0.4f, hidden},
};
// clang-format on
static_assert(std::size(kLayout) == shoes_backview::kRowCount, "one layout entry per row");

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
// A pulse has three shrinks and three returns, so 6 * 0.5 = 3 s for a place and 6 s until the same
// place moves again.
constexpr float kPulseStep = 0.5f;
// Applied to width and height alike, so the pictures keep their proportions while they pulse.
constexpr float kPulseShrink = 0.95f;
constexpr float kStartOfPlay = 1.0f;
// Starts with the voice, not after it: room_dirty runs at 1.0 s, so touch_false follows 2.0 s
// after the build.
constexpr float kDirtyVoiceToTouch = 1.0f;

constexpr const char* kDirtyVoice = "a aw the room is so dirty and messy let's clean it.mp3";

// Takes an untidy picture out of the room. Stopping its actions keeps one already running from
// changing the scale again, but the pulse chain started later still runs on the node, so touches
// must rely on the task flags and not on the zero scale.
void hidePlace(engine::Node* messy) {
    messy->setScale(0);
    messy->setVisible(false);
    messy->stopAllActions();
}

}  // namespace

// The home button's callback comes through here to forget the level's progress.
void shoes_backview::resetLevel() {
    tidytot::resetLevelState(tidytot::Level::ShoeRoom);
}

// --- layout -------------------------------------------------------------------------------------

bool shoes_backview::init() {
    setBackKeyEnabled(true);
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    demoClass::ZELPromotion_HideMoreButton();
    // Must precede showFinishedPlaces, so that places counted in an earlier build do not add to
    // this one.
    progress_count = 0;
    // On failure nothing of the room exists yet and no timer has been set.
    if (!Layer::init()) return false;
    // Holds touches back during the build. They come on inside init only when the level is done;
    // in the other case init returns with them still off.
    setTouchEnabled(false);

    startHubMusic();

    sendScreenName();
    startViewScale();

    // Lays out the nodes that the next call hides and shows, so these two cannot change places.
    buildRoom();
    showFinishedPlaces();

    // Set in both cases, so the places also pulse in a finished room. It fires half a second
    // before the voice or the celebration.
    scheduleOnce(&shoes_backview::shoes_scale, kPulseStart);
    // Read on every build, so coming back to a finished room celebrates again. The two branches
    // exclude each other, and only one of last_done_sound and room_dirty is ever waiting.
    if (tidytot::levelDone(tidytot::Level::ShoeRoom)) {
        // Stored at once: a back key during the celebration must not lose the house.
        storeLevelComplete();
        scheduleOnce(&shoes_backview::last_done_sound, kStartOfPlay);
        setTouchEnabled(true);
    } else {
        scheduleOnce(&shoes_backview::room_dirty, kStartOfPlay);
    }
    return true;
}

// Rows are created in the order of kLayout. The callback supplies the node for the one row that is
// a menu and not a picture or particles.
void shoes_backview::buildRoom() {
    tidytot::layOutRows(this, kLayout, rows_, [this] { return buildSettingsMenu(); });
}

engine::Node* shoes_backview::buildSettingsMenu() {
    // The callback clears up before the hub is left. Waiting timers are dropped before the voice
    // is stopped, because room_dirty could otherwise start it anew; the voice id is still 0 if
    // room_dirty has not run.
    return menu_.build(this, kMenu, [this] {
        unscheduleAllCallbacks();
        engine::audio().stopEffect(dirty_voice_id);
        resetLevel();
    });
}

// Shoes first, then the sofa; each finished place adds half of the bar.
void shoes_backview::showFinishedPlaces() {
    // An unfinished task skips its block, which leaves the messy picture visible and the tidy one
    // hidden, as laid out.
    if (tidytot::taskFinished(Task::shoes_view)) {
        hidePlace(sprite(messy_shoes));
        sprite(shoe_box)->setVisible(true);
        countFinishedSpot(Task::shoes_view, particles(shoes_celebration));
    }
    if (tidytot::taskFinished(Task::sofa_cleanview)) {
        hidePlace(sprite(messy_sofa));
        // The messy sofa picture covers what three separate tidy pictures show, so all three have
        // to appear together.
        for (engine::Sprite* tidy : {sprite(sofa_cloth), sprite(pink_ground), sprite(table_cloth)})
            tidy->setVisible(true);
        countFinishedSpot(Task::sofa_cleanview, particles(sofa_celebration));
    }
}

// --- pulse chain: the sofa, then the shoes, 3 s each, for as long as the room lives ----------

engine::ActionPtr shoes_backview::pulse(void (shoes_backview::*then)()) {
    // Builds a new action on each call and leaves it to the caller to run it on a node. The scales
    // are absolute: with a full width of 0.8 the steps go 0.76, 0.8, 0.76, 0.8, 0.76, 0.8, and no
    // error builds up from round to round.
    const Vec2 full = tidytot::fullScale();
    std::vector<engine::ActionPtr> steps;
    for (int i = 0; i < 3; ++i) {
        steps.push_back(engine::scaleTo(kPulseStep, full.x * kPulseShrink, full.y * kPulseShrink));
        steps.push_back(engine::scaleTo(kPulseStep, full.x, full.y));
    }
    // Placed last, so the other place begins only after this one is at full size. The member
    // pointer is captured by value and stays valid after this method has returned.
    steps.push_back(engine::callFunc([this, then] { (this->*then)(); }));
    return engine::sequence(std::move(steps));
}

// Moves the messy sofa, then hands over to dustbinsofa_scale, which moves the messy shoes. Keep
// this pairing in mind when changing either method: the names do not tell which picture pulses.
void shoes_backview::shoes_scale() {
    sprite(messy_sofa)->runAction(pulse(&shoes_backview::dustbinsofa_scale));
}

// Returns to shoes_scale and so closes the loop. Each call comes from a finished action and
// returns at once, so the call stack does not grow.
void shoes_backview::dustbinsofa_scale() {
    sprite(messy_shoes)->runAction(pulse(&shoes_backview::shoes_scale));
}

// --- start of play
// ---------------------------------------------------------------------------------

void shoes_backview::room_dirty() {
    // The id is remembered for leaveForTask and the home button, which both stop the voice.
    dirty_voice_id = engine::audio().playEffect(kDirtyVoice);
    scheduleOnce(&shoes_backview::touch_false, kDirtyVoiceToTouch);
}

// Runs one second after the build of a finished room. Storing the level is not its job; init has
// done that by now.
void shoes_backview::last_done_sound() {
    engine::audio().playEffect("that looks beautiful.mp3");
    showHouseFinish();
    menu_.openWithPulsingHome();
}

// --- touches
// -----------------------------------------------------------------------------------------

// Shoes are tested first, so a touch where both places overlap opens the shoe task.
void shoes_backview::onTouchesBegan(const engine::TouchSet& touches) {
    // Without a usable point the touch is ignored.
    const auto point = touchPoint(touches, tidytot::TouchStage::Began);
    if (!point) return;
    // Both conditions matter: a hit on shoes whose task is already begun or finished goes on to
    // the sofa test instead of ending here.
    if (sprite(messy_shoes)->boundingBox().containsPoint(*point) &&
        tidytot::taskUntouched(Task::shoes_view)) {
        leaveForTask(shoes_view::scene(), particles(shoes_sparkle));
    } else if (sprite(messy_sofa)->boundingBox().containsPoint(*point) &&
               tidytot::taskUntouched(Task::sofa_cleanview)) {
        leaveForTask(sofa_cleanview::scene(), particles(sofa_sparkle));
    }
}

// The rest of this method still runs in the hub after openScene, which gives the sparkle and the
// sound their place at the moment of the touch.
void shoes_backview::leaveForTask(engine::Scene* task, engine::ParticleSystem* sparkle) {
    tidytot::openScene(task);
    // Keeps a waiting room_dirty from starting the voice again once it is stopped on the next
    // line.
    unscheduleAllCallbacks();
    engine::audio().stopEffect(dirty_voice_id);
    sparkle->setVisible(true);
    engine::audio().playEffect("object particle.mp3");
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

// Names the same level as levelDone in init and resetLevel; the three have to agree.
TIDYTOT_REGISTER_HUB(shoes_backview, tidytot::Level::ShoeRoom)
