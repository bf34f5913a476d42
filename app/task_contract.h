// task_contract.h - what a hub reads from a task's flags: untouched (the spot
// may be opened), finished (shown tidy, counted on the bar), and the hub's
// done and particle markers of the spot. One table for hubs, the soak and the
// tests, built from the list of game-wide flags (app/game_state.h).
//
//   if (tidytot::taskUntouched(tidytot::Task::dvd_view)) openTheRack();
//   const tidytot::TaskSpot& spot = tidytot::taskSpot(tidytot::Task::dvd_view);
//   *spot.doneMarker = 1;
#pragma once

#include <cstdint>
#include <vector>

#include "app/game_state.h"

namespace tidytot {

struct TaskSpot {
    Task task;
    const char* name;  // the task's class name
    uint8_t* doneMarker;
    uint8_t* particleMarker;
};

// Every flag the contract reads holds its initial value: the hub may open the task.
bool taskUntouched(Task task);
// Every flag the contract reads holds its finished value.
bool taskFinished(Task task);
// Neither untouched nor finished: a spot the hub can neither open nor show tidy.
inline bool taskPartlyDone(Task task) {
    return !taskUntouched(task) && !taskFinished(task);
}
const TaskSpot& taskSpot(Task task);
// Every spot of the level has its done marker set: the house is finished.
bool levelDone(Level level);
// Sets every flag that finishing reads to its finished value, as playing the
// task to its end does (tests and tools).
void finishTask(Task task);
// The tasks of a level, in the order of the task list.
std::vector<Task> tasksOfLevel(Level level);

}  // namespace tidytot
