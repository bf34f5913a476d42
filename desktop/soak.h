// soak.h - the --soak mode of the headless runner: seeded random input on
// every screen for a span of virtual time, with the game's invariants checked
// after every frame.
//
//   tidytot --headless --soak 600 --seed 7
//
// It walks into each screen through the game's own navigation (title, map,
// houses, tasks, found by tapping the screens' nodes), builds every registered
// screen directly too, and between those drives random taps (a good share on
// the running screen's nodes), drags, multi-touch of up to ten fingers, back
// keys (also hammered during transitions), background/foreground and incoming
// host calls with random arguments. A broken invariant prints one
// {"ev":"fail",...} line and returns 1; a run that lasts prints one
// {"ev":"soak",...} summary line and returns 0. On a failure the running
// scene's nodes go to standard error as a `nodes` line; with the environment
// variable TIDYTOT_SOAK_TRACE set, every event is written there as it happens.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace soak {

struct Options {
    double seconds = 0;  // virtual time to cover
    uint64_t seed = 1;
    std::string settingsPath;  // empty = settings in memory
    std::string language;      // device language, ISO 639-1; empty = default
    // The screens to visit, by class name; empty = every registered screen.
    std::vector<std::string> screens;
    // Whether to reach them through the game's navigation too, or only build them.
    bool walk = true;
};

// Installs the game, launches it on a fresh harness and soaks it; returns the exit status.
int run(const Options& options, std::ostream& out);

}  // namespace soak
