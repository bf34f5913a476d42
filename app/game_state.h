// game_state.h - the game-wide variables and the persistent settings keys.
//
// Every screen reads and writes these plain globals by their own names; they
// live for the whole process and are touched only from the game thread. The
// lists below are the one place they are written down: declarations,
// definitions, resets and the globals report are all generated from them.
//
//   #include "app/game_state.h"
//   if (music == 1) ...;
//   blue_complete = 1;                       // a task records its progress
//   tidytot::resetTaskFlags(tidytot::Task::Book_area);   // task's back key, unfinished
//   tidytot::resetLevelState(tidytot::Level::LivingRoom); // hub's back key / home button
//   engine::settings().setInt(tidytot::keys::kCompletlevel_2, 6);
//
// Flag groups (initial = reset value):
//   Book_area        blue/red/pink/yellow_complete                      0
//   dvd_view         manage_dvd1..7, tv_on                              1
//   dust_view        dust1..8_touch_end                                 1
//   floor_cleanview  touch_dumy_1..15                                   0
//   window_cleanview touch_dumy_window1..10                             0
//   shoes_view       touch_floor_multi/yellow/parrot/maron/pink/skin    1
//   sofa_cleanview   dust1..13_touch_end_sofa                           0
//   cloth_view       touch_pink_diper ... touch_pink_dress              1
//   bed_cloth_view   cloth1..11_touch_end                               1
//   mirror_view      square1..3_touch, circle_touch, semi_circle_touch  1
//   mirror_cleanview touch_dumy_mirror1..14                             0
// Hub markers (`*_partical`, `*_sound`) start at 0.
#pragma once

#include <cstdint>

namespace engine {
class Layer;
}

// The three houses, numbered as the level map and the stored keys number them.
namespace tidytot {
enum class Level { ShoeRoom = 1, LivingRoom = 2, Bedroom = 3 };

// The eleven tasks, by their screen class names.
enum class Task {
    Book_area,
    dvd_view,
    dust_view,
    floor_cleanview,
    window_cleanview,
    shoes_view,
    sofa_cleanview,
    cloth_view,
    bed_cloth_view,
    mirror_view,
    mirror_cleanview,
};
}  // namespace tidytot

// X(type, name, initial)
#define TIDYTOT_SHELL_GLOBALS(X)        \
    X(int32_t, music, 1)                \
    X(float, ScalePixels, 100.0f)       \
    X(uint8_t, IsScaleWithAnimation, 0) \
    X(int32_t, LanguageID, 10)          \
    X(int32_t, which_phase, 0)          \
    X(int32_t, var_lang_open, 0)        \
    X(uint8_t, level1_touch, 0)         \
    X(uint8_t, level2_touch, 0)         \
    X(uint8_t, level3_touch, 0)

// X(task, name, initial, role); every task flag is an 8-bit flag. The role says
// what the task contract reads it for: Both (the task is untouched while it holds
// its initial value and finished when it holds the other), Opens (untouched
// only), Finishes (finished only) or Neither (the task's own bookkeeping).
#define TIDYTOT_TASK_FLAGS(X)                            \
    X(Book_area, blue_complete, 0, Both)                 \
    X(Book_area, red_complete, 0, Both)                  \
    X(Book_area, pink_complete, 0, Both)                 \
    X(Book_area, yellow_complete, 0, Both)               \
    X(dvd_view, manage_dvd1, 1, Both)                    \
    X(dvd_view, manage_dvd2, 1, Both)                    \
    X(dvd_view, manage_dvd3, 1, Both)                    \
    X(dvd_view, manage_dvd4, 1, Both)                    \
    X(dvd_view, manage_dvd5, 1, Both)                    \
    X(dvd_view, manage_dvd6, 1, Both)                    \
    X(dvd_view, manage_dvd7, 1, Both)                    \
    X(dvd_view, tv_on, 1, Finishes)                      \
    X(dust_view, dust1_touch_end, 1, Both)               \
    X(dust_view, dust2_touch_end, 1, Both)               \
    X(dust_view, dust3_touch_end, 1, Both)               \
    X(dust_view, dust4_touch_end, 1, Both)               \
    X(dust_view, dust5_touch_end, 1, Both)               \
    X(dust_view, dust6_touch_end, 1, Both)               \
    X(dust_view, dust7_touch_end, 1, Both)               \
    X(dust_view, dust8_touch_end, 1, Both)               \
    X(floor_cleanview, touch_dumy_1, 0, Both)            \
    X(floor_cleanview, touch_dumy_2, 0, Both)            \
    X(floor_cleanview, touch_dumy_3, 0, Both)            \
    X(floor_cleanview, touch_dumy_4, 0, Both)            \
    X(floor_cleanview, touch_dumy_5, 0, Both)            \
    X(floor_cleanview, touch_dumy_6, 0, Both)            \
    X(floor_cleanview, touch_dumy_7, 0, Both)            \
    X(floor_cleanview, touch_dumy_8, 0, Both)            \
    X(floor_cleanview, touch_dumy_9, 0, Both)            \
    X(floor_cleanview, touch_dumy_10, 0, Both)           \
    X(floor_cleanview, touch_dumy_11, 0, Both)           \
    X(floor_cleanview, touch_dumy_12, 0, Both)           \
    X(floor_cleanview, touch_dumy_13, 0, Both)           \
    X(floor_cleanview, touch_dumy_14, 0, Both)           \
    X(floor_cleanview, touch_dumy_15, 0, Opens)          \
    X(window_cleanview, touch_dumy_window1, 0, Both)     \
    X(window_cleanview, touch_dumy_window2, 0, Both)     \
    X(window_cleanview, touch_dumy_window3, 0, Both)     \
    X(window_cleanview, touch_dumy_window4, 0, Both)     \
    X(window_cleanview, touch_dumy_window5, 0, Both)     \
    X(window_cleanview, touch_dumy_window6, 0, Both)     \
    X(window_cleanview, touch_dumy_window7, 0, Both)     \
    X(window_cleanview, touch_dumy_window8, 0, Both)     \
    X(window_cleanview, touch_dumy_window9, 0, Both)     \
    X(window_cleanview, touch_dumy_window10, 0, Neither) \
    X(shoes_view, touch_floor_multi, 1, Both)            \
    X(shoes_view, touch_floor_yellow, 1, Both)           \
    X(shoes_view, touch_floor_parrot, 1, Both)           \
    X(shoes_view, touch_floor_maron, 1, Both)            \
    X(shoes_view, touch_floor_pink, 1, Both)             \
    X(shoes_view, touch_floor_skin, 1, Both)             \
    X(sofa_cleanview, dust1_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust2_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust3_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust4_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust5_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust6_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust7_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust8_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust9_touch_end_sofa, 0, Both)     \
    X(sofa_cleanview, dust10_touch_end_sofa, 0, Both)    \
    X(sofa_cleanview, dust11_touch_end_sofa, 0, Both)    \
    X(sofa_cleanview, dust12_touch_end_sofa, 0, Both)    \
    X(sofa_cleanview, dust13_touch_end_sofa, 0, Both)    \
    X(cloth_view, touch_pink_diper, 1, Both)             \
    X(cloth_view, touch_blue_shoes, 1, Both)             \
    X(cloth_view, touch_blue_diper, 1, Both)             \
    X(cloth_view, touch_white_shoes, 1, Both)            \
    X(cloth_view, touch_mini_short, 1, Both)             \
    X(cloth_view, touch_pink_dress, 1, Both)             \
    X(bed_cloth_view, cloth1_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth2_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth3_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth4_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth5_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth6_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth7_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth8_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth9_touch_end, 1, Both)         \
    X(bed_cloth_view, cloth10_touch_end, 1, Both)        \
    X(bed_cloth_view, cloth11_touch_end, 1, Both)        \
    X(mirror_view, square1_touch, 1, Both)               \
    X(mirror_view, square2_touch, 1, Both)               \
    X(mirror_view, square3_touch, 1, Both)               \
    X(mirror_view, circle_touch, 1, Both)                \
    X(mirror_view, semi_circle_touch, 1, Both)           \
    X(mirror_cleanview, touch_dumy_mirror1, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror2, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror3, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror4, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror5, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror6, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror7, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror8, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror9, 0, Both)     \
    X(mirror_cleanview, touch_dumy_mirror10, 0, Neither) \
    X(mirror_cleanview, touch_dumy_mirror11, 0, Neither) \
    X(mirror_cleanview, touch_dumy_mirror12, 0, Neither) \
    X(mirror_cleanview, touch_dumy_mirror13, 0, Neither) \
    X(mirror_cleanview, touch_dumy_mirror14, 0, Neither)

// X(level, name); every hub marker is an 8-bit flag starting at 0.
#define TIDYTOT_HUB_MARKERS(X)     \
    X(LivingRoom, book_partical)   \
    X(LivingRoom, dvd_partical)    \
    X(LivingRoom, dust_partical)   \
    X(LivingRoom, floor_partical)  \
    X(LivingRoom, window_partical) \
    X(LivingRoom, book_sound)      \
    X(LivingRoom, dvd_sound)       \
    X(LivingRoom, dust_sound)      \
    X(LivingRoom, floor_sound)     \
    X(LivingRoom, window_sound)    \
    X(ShoeRoom, shoes_partical)    \
    X(ShoeRoom, sofa_partical)     \
    X(ShoeRoom, shoes_sound)       \
    X(ShoeRoom, sofa_sound)        \
    X(Bedroom, bed_partical)       \
    X(Bedroom, cup_partical)       \
    X(Bedroom, frame_partical)     \
    X(Bedroom, mirror_partical)    \
    X(Bedroom, bed_sound)          \
    X(Bedroom, cup_sound)          \
    X(Bedroom, frame_sound)        \
    X(Bedroom, mirror_sound)

#define TIDYTOT_DECLARE_SHELL(type, name, initial) extern type name;
#define TIDYTOT_DECLARE_FLAG(group, name, ...) extern uint8_t name;
TIDYTOT_SHELL_GLOBALS(TIDYTOT_DECLARE_SHELL)
TIDYTOT_TASK_FLAGS(TIDYTOT_DECLARE_FLAG)
TIDYTOT_HUB_MARKERS(TIDYTOT_DECLARE_FLAG)
#undef TIDYTOT_DECLARE_SHELL
#undef TIDYTOT_DECLARE_FLAG

// The open language pop-up over the title screen (cleared when that layer dies).
extern engine::Layer* lang;

namespace tidytot {

// The level whose hub reads a task's flags.
Level levelOfTask(Task task);

// Puts a task's progress flags back to their initial values.
void resetTaskFlags(Task task);
// Puts every task flag and hub marker of a level back to its initial value.
void resetLevelState(Level level);
// Every game-wide variable back to its initial value, as in a fresh process.
void resetGameState();

// Registers the globals reporter: every variable above under its own name.
void installGlobalsReporter();

namespace keys {
inline constexpr const char* kIsLocalAppLanguage = "IsLocalAppLanguage";
inline constexpr const char* kMyMultiLanguageID = "MyMultiLanguageID";
inline constexpr const char* kMyLanguageCode = "MyLanguageCode";
inline constexpr const char* kCompletlevel = "Completlevel";      // level 1, value 5
inline constexpr const char* kCompletlevel_2 = "Completlevel_2";  // level 2, value 6
inline constexpr const char* kCompletlevel_3 = "Completlevel_3";  // level 3, value 7
inline constexpr const char* kIsAdColonyAdAvailable = "isAdColonyAdAvailable";
}  // namespace keys

}  // namespace tidytot
