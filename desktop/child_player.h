// child_player.h - a simulated small child who plays one task or the whole game
// headless, from what the screen draws: the running scene's nodes, their
// pictures, boxes and painted pixels. It never reads the game's flags to decide
// anything; those are read only to score the run.
//
//   tidytot --headless --child sofa_cleanview --seed 4 [--child-script FILE]
//   tidytot --headless --child game --seed 4
//
// The child moves its fingers every frame, at its own speed and with a
// wobbling path; it misses, drags things to the wrong place, holds, lifts and
// grabs again, scrubs in passes and circles, and now and then puts a second
// finger on the glass. Every touch and frame goes into a script for the
// --headless runner, so any run replays exactly.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace headless {
class Harness;
}

namespace child {

// Every knob of the child's play, in one place.
struct Knobs {
    float slowestSpeed = 150, fastestSpeed = 1200;  // design units per second
    float wobbleAmplitude = 18;                     // sideways sway of a stroke
    float wobbleJitter = 3;                         // per-frame tremble
    float missRate = 0.15f;                         // a grab or tap lands beside its target
    float missDistance[2] = {12, 45};               // how far beside
    float wrongDragRate = 0.25f;                    // a piece taken to the wrong place
    float earlyLiftRate = 0.08f;                    // let go halfway, grab again later
    float midwayHoldRate = 0.15f;                   // stop and hold still on the way
    float holdSeconds[2] = {0.2f, 0.9f};            // how long such a hold lasts
    float cancelRate = 0.02f;                       // the system takes a touch away
    float secondFingerRate = 0.08f;                 // another finger rests during a gesture
    float pauseSeconds[2] = {0.1f, 0.6f};           // between gestures
    float tapFrames[2] = {2, 6};                    // how long a tap stays down
    float scrubSeconds[2] = {2.0f, 6.0f};           // one scrubbing bout before lifting
    float scrubRowGap[2] = {35, 70};                // rows of a pass, apart
    float circleRadius[2] = {25, 80};
    float circleRate = 0.4f;  // share of bouts that circle
    int paintedAlpha = 128;   // a pixel at least this opaque is drawn
};

struct Options {
    std::string play = "game";  // a task's class name, or "game"
    uint64_t seed = 1;
    double limitSeconds = 1800;  // virtual seconds before the child gives up
    Knobs knobs;
};

struct TaskTime {
    std::string task;
    double seconds = -1;  // from the task's screen starting to finished; -1 = not finished
};

struct Result {
    bool finished = false;  // the task, or every house of the game
    double seconds = 0;     // virtual time from launch to finishing (or giving up)
    std::vector<TaskTime> tasks;
    std::string script;  // what was played, for the --headless runner
};

// The tasks the child can play, by class name.
const std::vector<std::string>& playableTasks();

// Plays on a fresh harness (the game installed, not launched yet).
Result play(headless::Harness& harness, const Options& options);

// The runner's --child mode: installs the game, plays, writes the script to
// scriptPath (when given) and prints one summary JSON line; exit 0 when finished.
int run(const Options& options, const std::string& scriptPath, std::ostream& out);

}  // namespace child
