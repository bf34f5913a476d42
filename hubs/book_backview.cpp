// book_backview.cpp - the living room: layout, the task contract, tidy spots,
// bar and particles, the attention chain, opening tasks, the settings menu,
// the celebration and leaving the level.
#include "hubs/book_backview.h"

#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"

// Runs the living room of the level map as a set of tables plus a small amount of timed behaviour.
// The layout and spot tables are bundled into one descriptor that init hands to the shared hub
// set-up, which must succeed before anything is scheduled. From there a finished house goes to the
// celebration, while an unfinished one gets the spoken prompt and a loop of pulses in which each
// link starts the next. The spot table also answers the static task queries, so its order is
// shared with the Spot enum.
TIDYTOT_REGISTER_HUB(book_backview, tidytot::Level::LivingRoom)

namespace {
using engine::Vec2;
using tidytot::design;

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

// The spots in the order the hub counts and touches them (the Spot order).
// The books' hotspot fades, its books (its children) are hidden.
using tidytot::Task;
using enum tidytot::Tidying;
// Entry order must match enum Spot, kHotspotRow and the run of particle rows, since all of them
// are indexed by the same number. For example kWindow is 4, which picks window_cleanview here,
// window_hotspot there and book_particles + 4 = window_particles.
const tidytot::HubSpot kSpots[] = {
    {Task::Book_area,
     {R::book_hotspot},
     {{R::book_hotspot, Fade},
      {R::pink_book, HideKeepScale},
      {R::book_on_table, HideKeepScale},
      {R::tidy_bookcase, Grow}},
     R::book_particles},
    {Task::dvd_view,
     {R::dvd_hotspot},
     {{R::dvd_hotspot, Hide}, {R::tidy_dvds, Show}, {R::tv_switched_on, Show}},
     R::dvd_particles},
    {Task::dust_view, {R::dust_hotspot}, {{R::dust_hotspot, Hide}}, R::dust_particles},
    {Task::floor_cleanview, {R::floor_hotspot}, {{R::floor_hotspot, Hide}}, R::floor_particles},
    {Task::window_cleanview,
     {R::window_hotspot},
     {{R::window_hotspot, Hide}, {R::clean_window, Grow}},
     R::window_particles},
};

// The living room's settings menu: every button at u, the plain presses.
const tidytot::HubDesc kHub{.layout = kLayout,
                            .spots = kSpots,
                            .menu = {},
                            .popupCallFirst = true,
                            .stopsEffectsFirst = true,
                            .leavingStopsEverything = true};

// --- timings -----------------------------------------------------------------------------
constexpr float kChainStart = 0.5f;
// Counted from init. The first pulse starts at 0.5 s and lasts 1.2 s, so the voice comes in while
// the books are still moving.
constexpr float kDirtyVoiceAt = 1.0f;
// Counted from room_dirty, not from init: touch_false is due about 1.0 + 1.0 = 2.0 s after set-up.
constexpr float kTouchAfterVoice = 1.0f;
constexpr float kCelebrationAt = 1.0f;
// Length of one scale step. A six-step link takes 1.2 s and the two-step floor link 0.4 s, so a
// full round is 4 x 1.2 + 0.4 = 5.2 s.
constexpr float kPulseStep = 0.2f;

constexpr const char* kDirtyVoice = "a aw the room seems to be messy let's clean the room.mp3";
constexpr const char* kDoneVoice = "i'm very happy with your work.mp3";

}  // namespace

// --- the task contract ---------------------------------------------------------------------

bool book_backview::taskFinished(Spot spot) {
    // The tidytot:: prefix is required: without it the name would find this member, which takes a
    // Spot and not a Task. kSpotCount is a count, not a valid argument.
    return tidytot::taskFinished(kSpots[spot].task);
}

bool book_backview::taskUntouched(Spot spot) {
    return tidytot::taskUntouched(kSpots[spot].task);
}

// --- set-up ----------------------------------------------------------------------------------

bool book_backview::init() {
    // The pulses and hotspot() need the rows laid out from kHub, so a failed prologue ends init
    // before any timer is set.
    if (!hubPrologue(kHub)) return false;
    if (houseDone()) {
        scheduleOnce(&book_backview::all_done_sound, kCelebrationAt);
    } else {
        // Starting one link is enough, because the chain keeps itself going. A finished house
        // never starts it.
        scheduleOnce(&book_backview::book_zoom, kChainStart);
        scheduleOnce(&book_backview::room_dirty, kDirtyVoiceAt);
    }
    return true;
}

// --- intro ---------------------------------------------------------------------------------------

void book_backview::pulse(engine::Sprite* target, float low, float high, int steps,
                          void (book_backview::*next)()) {
    // Factors are applied to the full scale of each axis, so 0.95 means 95% of the normal size and
    // not an absolute scale.
    const Vec2 full = tidytot::fullScale();
    // The books' hotspot is squashed in height alone; its width stays at full scale. Its child
    // books follow, being placed in its coordinates.
    const bool onlyY = target == hotspot(kBooks);
    std::vector<engine::ActionPtr> parts;
    for (int i = 0; i < steps; ++i) {
        // Even steps go to low, odd ones to high. The step count must be even so that the last
        // target is high, the resting size; an odd count would leave the picture shrunken.
        const float s = i % 2 == 0 ? low : high;
        parts.push_back(onlyY ? engine::scaleTo(kPulseStep, full.x, full.y * s)
                              : engine::scaleTo(kPulseStep, full.x * s, full.y * s));
    }
    // Placed last in the sequence, so the next link waits until this picture is back at its high
    // scale.
    parts.push_back(engine::callFunc([this, next] { (this->*next)(); }));
    target->runAction(engine::sequence(std::move(parts)));
}

void book_backview::book_zoom() {
    pulse(hotspot(kBooks), 0.95f, 1, 6, &book_backview::dvd_zoom);
}
void book_backview::dvd_zoom() {
    pulse(hotspot(kDvds), 0.95f, 1, 6, &book_backview::window_zoom);
}
void book_backview::window_zoom() {
    pulse(hotspot(kWindow), 0.95f, 1, 6, &book_backview::floor_zoom);
}
// The chain's names are swapped against the pictures: floor_zoom pulses the
// dust heap, dust_zoom the floor patch.
void book_backview::floor_zoom() {
    pulse(hotspot(kDust), 0.95f, 1, 6, &book_backview::dust_zoom);
}
void book_backview::dust_zoom() {
    // This patch rests at 0.7 of full scale, so it dips to 0.6 and returns to the same constant
    // the layout uses. Ending on 1 would leave it enlarged.
    pulse(hotspot(kFloor), 0.6f, kFloorHotspotFactor, 2, &book_backview::book_zoom);
}

void book_backview::room_dirty() {
    sayRoomDirty(kDirtyVoice);
    // Set here and not in init, so the delay follows the voice and the finished-house path does
    // not schedule it.
    scheduleOnce(&book_backview::touch_false, kTouchAfterVoice);
}

// --- celebration ---------------------------------------------------------------------------------

void book_backview::all_done_sound() {
    sayHouseDone(kDoneVoice);
    showHouseFinish();
}
