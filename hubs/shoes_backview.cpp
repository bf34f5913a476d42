// shoes_backview.cpp - the shoe room, hub of level 1 (see the header).
#include "hubs/shoes_backview.h"

#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"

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
//
// Shoes first, then the sofa: a touch where both places overlap opens the shoe
// task; each finished place adds half of the bar.
using enum tidytot::Tidying;
const tidytot::HubSpot kSpots[] = {
    {Task::shoes_view,
     {R::messy_shoes},
     {{R::messy_shoes, Hide}, {R::shoe_box, Show}},
     R::shoes_celebration,
     R::shoes_sparkle},
    {Task::sofa_cleanview,
     {R::messy_sofa},
     {{R::messy_sofa, Hide}, {R::sofa_cloth, Show}, {R::pink_ground, Show}, {R::table_cloth, Show}},
     R::sofa_celebration,
     R::sofa_sparkle},
};
const tidytot::HubDesc kHub{.layout = kLayout,
                            .spots = kSpots,
                            .menu = {.homeFullScale = true,
                                     .settingsStart = {2000, 338},
                                     .stopsActionsFirst = true,
                                     .homeOpensMapFirst = true,
                                     .soundOnEffect = "Button_Select.mp3"},
                            .popupCallFirst = true};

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

}  // namespace

// The home button's callback comes through here to forget the level's progress.
void shoes_backview::resetLevel() {
    tidytot::resetLevelState(tidytot::Level::ShoeRoom);
}
// --- set-up ----------------------------------------------------------------------------------

bool shoes_backview::init() {
    if (!hubPrologue(kHub)) return false;
    scheduleOnce(&shoes_backview::shoes_scale, kPulseStart);
    if (houseDone())
        scheduleOnce(&shoes_backview::last_done_sound, kStartOfPlay);
    else
        scheduleOnce(&shoes_backview::room_dirty, kStartOfPlay);
    return true;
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

// --- start of play -----------------------------------------------------------------------------

void shoes_backview::room_dirty() {
    sayRoomDirty(kDirtyVoice);
    scheduleOnce(&shoes_backview::touch_false, kDirtyVoiceToTouch);
}

void shoes_backview::last_done_sound() {
    engine::audio().playEffect("that looks beautiful.mp3");
    showHouseFinish();
}

// Names the same level as levelDone in init and resetLevel; the three have to agree.
TIDYTOT_REGISTER_HUB(shoes_backview, tidytot::Level::ShoeRoom)
