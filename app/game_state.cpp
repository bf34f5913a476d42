// game_state.cpp - definitions, resets and the report of the game-wide variables.
#include "app/game_state.h"

#include <charconv>
#include <string>
#include <vector>

#include "engine/inspect.h"

// Defines, resets and reports the game-wide variables from shared macro lists, so one list entry
// feeds all three and they cannot drift apart. Each list is expanded with a small macro that is
// undefined straight afterwards. levelOfTask links a task's flags to its level, which lets a level
// be reset without touching the others.
#define TIDYTOT_DEFINE_SHELL(type, name, initial) type name = initial;
// The trailing dots absorb list columns that are not needed here.
#define TIDYTOT_DEFINE_TASK_FLAG(task, name, initial, ...) uint8_t name = initial;
#define TIDYTOT_DEFINE_MARKER(level, name) uint8_t name = 0;
TIDYTOT_SHELL_GLOBALS(TIDYTOT_DEFINE_SHELL)
TIDYTOT_TASK_FLAGS(TIDYTOT_DEFINE_TASK_FLAG)
TIDYTOT_HUB_MARKERS(TIDYTOT_DEFINE_MARKER)
#undef TIDYTOT_DEFINE_SHELL
#undef TIDYTOT_DEFINE_TASK_FLAG
#undef TIDYTOT_DEFINE_MARKER

engine::Layer* lang = nullptr;

namespace tidytot {

// Every task is listed without a default, so a new task that is not given its
// level stops the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
Level levelOfTask(Task task) {
    switch (task) {
        case Task::shoes_view:
        case Task::sofa_cleanview:
            return Level::ShoeRoom;
        case Task::cloth_view:
        case Task::bed_cloth_view:
        case Task::mirror_view:
        case Task::mirror_cleanview:
            return Level::Bedroom;
        case Task::Book_area:
        case Task::dvd_view:
        case Task::dust_view:
        case Task::floor_cleanview:
        case Task::window_cleanview:
            return Level::LivingRoom;
    }
    return Level::LivingRoom;  // not reached: every task is listed above
}
#pragma GCC diagnostic pop

// Expands to one test per listed flag, so only flags whose group is this task return to their
// initial values.
void resetTaskFlags(Task task) {
#define TIDYTOT_RESET_TASK_FLAG(group, name, initial, ...) \
    if (task == Task::group) name = initial;
    TIDYTOT_TASK_FLAGS(TIDYTOT_RESET_TASK_FLAG)
#undef TIDYTOT_RESET_TASK_FLAG
}

// Task flags are matched through levelOfTask, while hub markers name their level directly and go
// back to 0.
void resetLevelState(Level level) {
#define TIDYTOT_RESET_LEVEL_FLAG(group, name, initial, ...) \
    if (levelOfTask(Task::group) == level) name = initial;
#define TIDYTOT_RESET_MARKER(group, name) \
    if (level == Level::group) name = 0;
    TIDYTOT_TASK_FLAGS(TIDYTOT_RESET_LEVEL_FLAG)
    TIDYTOT_HUB_MARKERS(TIDYTOT_RESET_MARKER)
#undef TIDYTOT_RESET_LEVEL_FLAG
#undef TIDYTOT_RESET_MARKER
}

void resetGameState() {
#define TIDYTOT_RESET_SHELL(type, name, initial) name = initial;
    TIDYTOT_SHELL_GLOBALS(TIDYTOT_RESET_SHELL)
#undef TIDYTOT_RESET_SHELL
    lang = nullptr;
    // levelOfTask yields only these three levels, so together the calls reset every task flag. A
    // new level needs its own call here.
    resetLevelState(Level::ShoeRoom);
    resetLevelState(Level::LivingRoom);
    resetLevelState(Level::Bedroom);
}

namespace {
std::string jsonOf(int value) {
    return std::to_string(value);
}
std::string jsonOf(float value) {
    char text[32];
    // to_chars writes the shortest text that reads back as the same float, so 0.3f gives "0.3",
    // whatever the locale. It adds no zero byte, so the string ends at result.ptr.
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
}  // namespace

void installGlobalsReporter() {
    // Captures nothing and reads the variables whenever a report is asked for, so it shows their
    // current values.
    engine::setGlobalsReporter([](std::vector<engine::NamedValue>& out) {
#define TIDYTOT_REPORT_SHELL(type, name, initial) out.push_back({#name, jsonOf(name)});
// The flags are single bytes; int{} widens them so that they print as numbers.
#define TIDYTOT_REPORT_TASK_FLAG(group, name, ...) out.push_back({#name, jsonOf(int{name})});
#define TIDYTOT_REPORT_MARKER(group, name) out.push_back({#name, jsonOf(int{name})});
        TIDYTOT_SHELL_GLOBALS(TIDYTOT_REPORT_SHELL)
        out.push_back({"lang", lang ? "\"LanguageSelection\"" : "null"});
        TIDYTOT_TASK_FLAGS(TIDYTOT_REPORT_TASK_FLAG)
        TIDYTOT_HUB_MARKERS(TIDYTOT_REPORT_MARKER)
#undef TIDYTOT_REPORT_SHELL
#undef TIDYTOT_REPORT_TASK_FLAG
#undef TIDYTOT_REPORT_MARKER
    });
}

}  // namespace tidytot
