// task_contract.cpp - the task contract, read from the flag list's roles.
#include "app/task_contract.h"

namespace tidytot {
namespace {

// Judges a task by comparing its live flag bytes with their starting values, and keeps the hub
// markers in a second table. The flag rows hold pointers, so the queries see the game's current
// state and finishTask changes it in place. A row's role decides which question it counts for:
// opening, finishing, both or neither. levelDone and tasksOfLevel walk the spot table instead and
// never look at the flag rows.
enum class Role { Both, Opens, Finishes, Neither };
// Short names let a role written without its enum prefix resolve inside the row macro.
constexpr Role Both = Role::Both, Opens = Role::Opens, Finishes = Role::Finishes,
               Neither = Role::Neither;

struct FlagRow {
    Task task;
    uint8_t* flag;
    uint8_t initial;
    Role role;
};

// Built on the first call and then shared, so the flag list is expanded into rows only once.
const std::vector<FlagRow>& flagRows() {
#define TIDYTOT_CONTRACT_ROW(task, name, initial, role) {Task::task, &name, initial, role},
    static const std::vector<FlagRow> rows = {TIDYTOT_TASK_FLAGS(TIDYTOT_CONTRACT_ROW)};
#undef TIDYTOT_CONTRACT_ROW
    return rows;
}

// The hub markers of each spot. The living room's dust and floor spots use
// each other's done markers; stored progress and the hubs rely on those names.
const TaskSpot kSpots[] = {
    {Task::Book_area, "Book_area", &book_sound, &book_partical},
    {Task::dvd_view, "dvd_view", &dvd_sound, &dvd_partical},
    {Task::dust_view, "dust_view", &floor_sound, &dust_partical},
    {Task::floor_cleanview, "floor_cleanview", &dust_sound, &floor_partical},
    {Task::window_cleanview, "window_cleanview", &window_sound, &window_partical},
    {Task::shoes_view, "shoes_view", &shoes_sound, &shoes_partical},
    {Task::sofa_cleanview, "sofa_cleanview", &sofa_sound, &sofa_partical},
    {Task::cloth_view, "cloth_view", &cup_sound, &cup_partical},
    {Task::bed_cloth_view, "bed_cloth_view", &bed_sound, &bed_partical},
    {Task::mirror_view, "mirror_view", &frame_sound, &frame_partical},
    {Task::mirror_cleanview, "mirror_cleanview", &mirror_sound, &mirror_partical},
};

}  // namespace

// A task with no opening row counts as untouched, since nothing contradicts it.
bool taskUntouched(Task task) {
    for (const FlagRow& r : flagRows()) {
        if (r.task == task && (r.role == Both || r.role == Opens) && *r.flag != r.initial)
            return false;
    }
    return true;
}

bool taskFinished(Task task) {
    for (const FlagRow& r : flagRows()) {
        // Finished means flipped: a flag starting at 0 must be 1, one starting at 1 must be 0. A
        // value of 2 matches neither state.
        if (r.task == task && (r.role == Both || r.role == Finishes) && *r.flag != 1 - r.initial)
            return false;
    }
    return true;
}

// Rows that only affect opening keep their value, and the spot's markers are not set through this
// table.
void finishTask(Task task) {
    for (const FlagRow& r : flagRows()) {
        if (r.task == task && (r.role == Both || r.role == Finishes))
            *r.flag = static_cast<uint8_t>(1 - r.initial);
    }
}

const TaskSpot& taskSpot(Task task) {
    for (const TaskSpot& s : kSpots) {
        if (s.task == task) return s;
    }
    return kSpots[0];  // every task has a row; see the contract test
}

// A level without spots counts as done.
bool levelDone(Level level) {
    for (const TaskSpot& s : kSpots) {
        if (levelOfTask(s.task) == level && *s.doneMarker == 0) return false;
    }
    return true;
}

std::vector<Task> tasksOfLevel(Level level) {
    std::vector<Task> out;
    for (const TaskSpot& s : kSpots) {
        if (levelOfTask(s.task) == level) out.push_back(s.task);
    }
    return out;
}

}  // namespace tidytot
