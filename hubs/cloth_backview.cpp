// cloth_backview.cpp - the bedroom hub: layout, the task flags it reads, the
// pulse chain, hotspots, settings menu, celebration and leaving the level.
#include "hubs/cloth_backview.h"

#include <cstddef>
#include <iterator>
#include <vector>

#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"

using engine::Vec2;
using tidytot::design;
using tidytot::fullScale;
using tidytot::uniformScale;

namespace {

// --- layout ----------------------------------------------------------------------

using tidytot::LayoutRow;
using R = cloth_backview;
using namespace tidytot::layout_names;

// clang-format off
const LayoutRow kLayout[] = {
    {R::background,               P, "backgorund_back_cloth.png", {512, 384}},
    {R::tidy_cupboard,            P, "close_almari_final.png",    {276, 481}, Full, 1, 1, hidden},
    {R::messy_cupboard,           P, "zoom-view_cloth.png",       {276, 481}},
    {R::cupboard_hotspot,         P, "mirror_clean_bg.png",       {267, 477}, Times, 0.1, 0.3, hidden},
    {R::pink_cloth,               P, "pink_cloth.png",            {491, 210}, Full, 1, 1, hidden},
    {R::tidy_bed,                 P, "bed.png",                   {846, 340}, Full, 1, 1, hidden},
    {R::tidy_frame_below,         P, "frame_single.png",          {509, 484}, Full, 1, 1, hidden},
    {R::upper_frame_untidy,       P, "fame_upar.png",             {447, 580}},
    {R::upper_frame_tidy,         P, "fame_upar.png",             {447, 580}, Full, 1, 1, hidden},
    {R::lower_frame_untidy,       P, "down-frame.png",            {465, 392}},
    {R::decoration_right,         P, "zomar_cloth.png",           {850, 696}},
    {R::decoration_left,          P, "zomar_cloth.png",           {498, 688}},
    {R::messy_bed,                P, "zoom-view_bed.png",         {251, 264}, Full, 1, 1, shown, {0, 0.5f}},
    {R::bed_hotspot_bed,          P, "bed.png",                   {845, 328}, Fixed,          0.6, 0.7, hidden},
    {R::bed_hotspot_gift,         P, "cloth10.png",               {312, 211}, Times, 0.6, 0.8, hidden},
    {R::bed_hotspot_cloth5,       P, "cloth5.png",                {485, 223}, Times, 0.6, 0.8, hidden},
    {R::bed_hotspot_cloth1,       P, "cloth1.png",                {894, 156}, Times, 0.4, 0.5, hidden},
    {R::bed_hotspot_cloth4,       P, "cloth4.png",                {597, 146}, Times, 0.4, 0.6, hidden},
    {R::bed_hotspot_cloth6_floor, P, "cloth6.png",                {758, 144}, Times, 0.4, 0.6, hidden},
    {R::bed_hotspot_cloth6_bed,   P, "cloth6.png",                {575, 316}, Times, 0.4, 0.6, hidden},
    {R::light,                    P, "light_cloth.png",           {632, 469}},
    {R::box,                      P, "cady-box.png",              {978, 234}, Full, 1, 1, hidden},
    {R::box_item,                 P, "cady.png",                  {982, 314}, Full, 1, 1, hidden},
    {R::window,                   P, "window_cloth.png",          {100, 553}},
    {R::watch,                    P, "watch_cloth.png",           {66, 119}},
    {R::chair,                    P, "chair_cloth.png",           {108, 337}},
    {R::dusty_mirror,             P, "mirror_dust.png",           {761, 575}},
    {R::clean_mirror,             P, "mirror_clen_perfect.png",   {762, 576}, Full, 1, 1, hidden},
    {R::settings_menu,            tidytot::RowKind::Menu},
    {R::progress_strip,           P, "strip.png",                 {500, 718}},
    {R::progress_frame,           P, "increse.png",               {500, 723}},
    {R::cupboard_sparkle,         S, "sublevel_try.plist",        {266, 475}, Full, 1, 1, hidden},
    {R::frames_sparkle,           S, "sublevel_try.plist",        {460, 542}, Full, 1, 1, hidden},
    {R::mirror_sparkle,           S, "sublevel_try.plist",        {758, 562}, Full, 1, 1, hidden},
    {R::bed_sparkle,              S, "sublevel_try.plist",        {834, 305}, Full, 1, 1, hidden},
    {R::cupboard_particles,       S, "Dressup_Particle.plist",    {267, 476}, Times, 0.25, 0.4, hidden},
    {R::bed_particles,            S, "Dressup_Particle.plist",    {844, 341}, Times, 0.42, 0.35, hidden},
    {R::mirror_particles,         S, "Dressup_Particle.plist",    {761, 567}, Times, 0.2, 0.2, hidden},
    {R::frames_particles,         S, "Dressup_Particle.plist",    {450, 560}, Times, 0.3, 0.3, hidden},
};
// clang-format on
static_assert(std::size(kLayout) == cloth_backview::kRowCount, "one layout entry per row");

using tidytot::Task;
using enum tidytot::Tidying;

// The places in the order the hub counts and touches them. The bed answers on
// its pictures and the box; the frames on either frame.
const tidytot::HubSpot kSpots[] = {
    {Task::cloth_view,
     {R::cupboard_hotspot},
     {{R::messy_cupboard, Hide}, {R::tidy_cupboard, Show}},
     R::cupboard_particles,
     R::cupboard_sparkle,
     "cupboard touch...."},
    {Task::bed_cloth_view,
     {R::bed_hotspot_bed, R::bed_hotspot_gift, R::bed_hotspot_cloth5, R::bed_hotspot_cloth1,
      R::bed_hotspot_cloth4, R::bed_hotspot_cloth6_floor, R::bed_hotspot_cloth6_bed, R::box},
     {{R::messy_bed, Hide},
      {R::pink_cloth, Show},
      {R::tidy_bed, Show},
      {R::box_item, Show},
      {R::box, Show}},
     R::bed_particles,
     R::bed_sparkle,
     "Bed touch.."},
    {Task::mirror_cleanview,
     {R::dusty_mirror},
     {{R::dusty_mirror, Hide}, {R::clean_mirror, Show}},
     R::mirror_particles,
     R::mirror_sparkle},
    {Task::mirror_view,
     {R::upper_frame_untidy, R::lower_frame_untidy},
     {{R::lower_frame_untidy, Hide},
      {R::upper_frame_untidy, HideKeepScale},
      {R::upper_frame_tidy, Show},
      {R::tidy_frame_below, Show}},
     R::frames_particles,
     R::frames_sparkle},
};

// The bedroom's settings menu: the settings button at full scale, every press
// stops its button first.
const tidytot::HubDesc kHub{
    .layout = kLayout,
    .spots = kSpots,
    .menu = {.settingsFullScale = true, .stopsActionsFirst = true},
};

// --- timings and sounds ------------------------------------------------------------

constexpr float kPulseStart = 0.5f;
// Each table has six steps, so a link lasts 1.2 s and a round of the four links 4.8 s.
constexpr float kPulseStep = 0.2f;
// Shared by both outcomes in init, which schedules exactly one of them. The pulses begin earlier,
// at 0.5 s.
constexpr float kVoiceDelay = 1.0f;  // dirty-room voice or celebration
// Runs from room_dirty, which puts touch_false about 1.0 + 0.5 = 1.5 s after init.
constexpr float kTouchAfterVoice = 0.5f;

constexpr const char* kDirtyVoice = "a aw the room is so dirty and messy let's clean it.mp3";
constexpr const char* kDoneVoice = "wow it's so clean.mp3";

// --- pulse chain (x, y factors of the full scale) ------------------------------------

constexpr Vec2 kCupPulse[6] = {{0.9f, 1}, {1, 1}, {0.9f, 1}, {1, 1}, {0.9f, 1}, {1, 1}};
// Squeezes the width and leaves the height alone, like the cupboard but by 5% instead of 10%. The
// last entry must be {1, 1}, or the mirror would stay narrowed until its next turn.
constexpr Vec2 kMirrorPulse[6] = {{0.95f, 1}, {1, 1}, {0.95f, 1}, {1, 1}, {0.95f, 1}, {1, 1}};
constexpr Vec2 kUpperFramePulse[6] = {{1, 0.95f}, {1, 1}, {1, 0.95f}, {1, 1}, {1, 0.95f}, {1, 1}};
constexpr Vec2 kLowerFramePulse[6] = {{1, 0.95f}, {1, 0.95f}, {1, 1}, {1, 0.95f}, {1, 1}, {1, 1}};
constexpr Vec2 kBedPulse[6] = {{1, 0.95f}, {1, 1}, {1, 0.95f}, {1, 1}, {1, 0.95f}, {1, 1}};

// Turns a factor table into one sequence without a follow-up call, so it can run alone or be
// nested in a longer sequence. The array reference fixes the length at six; a table of another
// size does not compile.
engine::ActionPtr pulseSteps(const Vec2 (&targets)[6]) {
    // Read when the pulse is built, because the constexpr tables can hold factors but not the
    // scale of the running screen.
    const Vec2 f = fullScale();
    std::vector<engine::ActionPtr> steps;
    // The targets are absolute scales, not changes to the current one, so repeated rounds do not
    // add up to a drift in size.
    for (const Vec2& t : targets)
        steps.push_back(engine::scaleTo(kPulseStep, f.x * t.x, f.y * t.y));
    return engine::sequence(std::move(steps));
}

}  // namespace

// --- set-up ------------------------------------------------------------------------

bool cloth_backview::init() {
    // kHub's rows must be in place before the pulses look them up with row(), so nothing is
    // scheduled when the prologue fails.
    if (!hubPrologue(kHub)) return false;
    if (houseDone())
        scheduleOnce(&cloth_backview::done_sound, kVoiceDelay);
    else
        scheduleOnce(&cloth_backview::room_dirty, kVoiceDelay);
    // Stands outside the if/else: the pulse chain starts in a finished house too, unlike in the
    // living room. At 0.5 s it comes before either voice.
    scheduleOnce(&cloth_backview::cup_scale, kPulseStart);
    return true;
}

// --- start of play -------------------------------------------------------------------

void cloth_backview::room_dirty() {
    sayRoomDirty(kDirtyVoice);
    // Timed from the start of the voice, and set on the dirty-room path alone; done_sound does not
    // schedule it.
    scheduleOnce(&cloth_backview::touch_false, kTouchAfterVoice);
}

// Plays one table on a row's node and then calls next on this screen. Passing the next link in as
// a member pointer lets the four links share this code. The callback holds a plain this, so the
// screen must still exist when the sequence ends.
void cloth_backview::pulse(Row sprite, const Vec2 (&targets)[6], void (cloth_backview::*next)()) {
    row(sprite)->runAction(
        engine::sequence(pulseSteps(targets), engine::callFunc([this, next] { (this->*next)(); })));
}

// Entry of the loop, called by init's timer the first time and by bed_scale on every later round.
// It moves the cupboard picture, not the separate hotspot row that the spot table lists for
// touches.
void cloth_backview::cup_scale() {
    pulse(messy_cupboard, kCupPulse, &cloth_backview::mirror_scale);
}

void cloth_backview::mirror_scale() {
    pulse(dusty_mirror, kMirrorPulse, &cloth_backview::frame_scale);
}

// Moves both frames at once, but the upper one alone carries the call to bed_scale. If the lower
// frame carried it as well, the bed would be started twice and two chains would run from then on.
void cloth_backview::frame_scale() {
    pulse(upper_frame_untidy, kUpperFramePulse, &cloth_backview::bed_scale);
    row(lower_frame_untidy)->runAction(pulseSteps(kLowerFramePulse));
}

// Closes the loop by naming cup_scale as the next link. Any new link has to be spliced in by
// changing the next argument of the one before it, or the round stops there.
void cloth_backview::bed_scale() {
    pulse(messy_bed, kBedPulse, &cloth_backview::cup_scale);
}

// --- touches -------------------------------------------------------------------------

// The drawn body of the open cupboard, as shares of its picture's box from the lower left.
constexpr float kCupboardBody[4] = {0.18f, 0.03f, 0.64f, 0.95f};

// The open cupboard answers anywhere on its drawn body too (its frame takes the
// middle of its picture; the doors beside it are left to the frames).
bool cloth_backview::onSpot(const tidytot::HubSpot& spot, Vec2 p) const {
    // Other spots skip straight to the shared test, so the extra area belongs to the cupboard task
    // alone.
    if (spot.task == Task::cloth_view) {
        // Fetched for each touch instead of being stored, so the area follows the picture's
        // present box. The point p has to be in the same coordinates as this box.
        const engine::Rect b = row(messy_cupboard)->boundingBox();
        // The shares are left, bottom, width and height, not two corners. For a box at (100, 50)
        // measuring 200 x 400, the body starts at (136, 62) and measures 128 x 380, so it covers x
        // 136 to 264 and y 62 to 442.
        const engine::Rect body{
            {b.origin.x + kCupboardBody[0] * b.size.width,
             b.origin.y + kCupboardBody[1] * b.size.height},
            {kCupboardBody[2] * b.size.width, kCupboardBody[3] * b.size.height}};
        // A hit settles it at once; a miss is not yet a no, as the spot's listed hotspot is still
        // to be tried.
        if (body.containsPoint(p)) return true;
    }
    // Keeps the normal hotspot test for every spot, the cupboard included. The override can
    // therefore add touch area but never take any away.
    return HubScreen::onSpot(spot, p);
}

// --- completion ------------------------------------------------------------------------

void cloth_backview::done_sound() {
    // Reached through init's timer when houseDone() holds, so the voice and the finish display
    // start together, one second after set-up.
    sayHouseDone(kDoneVoice);
    showHouseFinish();
}

TIDYTOT_REGISTER_HUB(cloth_backview, tidytot::Level::Bedroom)
