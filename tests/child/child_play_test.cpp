// child_play_test.cpp - a few seeded children, who play only from what the
// screen draws, finish every task within 300 virtual seconds and the whole game
// within 30 virtual minutes; the script a child writes replays to the same end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/task_contract.h"
#include "child_player.h"
#include "headless/harness.h"
#include "scenario.h"

namespace {

constexpr double kTaskWithin = 300;
constexpr double kGameWithin = 30 * 60;

child::Result playAs(const std::string& what, uint64_t seed, double limit) {
    tidytot::installGame();
    headless::Harness h;
    child::Options options;
    options.play = what;
    options.seed = seed;
    options.limitSeconds = limit;
    return child::play(h, options);
}

double taskTime(const child::Result& r, const std::string& task) {
    for (const child::TaskTime& t : r.tasks)
        if (t.task == task) return t.seconds;
    return -1;
}

TEST(ChildPlay, EveryTaskIsFinishedWithinFiveMinutesByEveryChild) {
    for (const std::string& task : child::playableTasks()) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(task + " seed " + std::to_string(seed));
            const child::Result r = playAs(task, seed, 420);
            const double t = taskTime(r, task);
            EXPECT_TRUE(r.finished);
            EXPECT_GE(t, 0);
            EXPECT_LE(t, kTaskWithin);
        }
    }
}

TEST(ChildPlay, TheWholeGameIsFinishedWithinHalfAnHour) {
    for (uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const child::Result r = playAs("game", seed, kGameWithin);
        EXPECT_TRUE(r.finished);
        EXPECT_LE(r.seconds, kGameWithin);
        EXPECT_EQ(r.tasks.size(), child::playableTasks().size());
    }
}

// What the child played is an ordinary script: run through the runner on a
// fresh game it finishes the same task at the same moment.
TEST(ChildPlay, TheScriptAChildWritesReplaysToTheSameEnd) {
    const child::Result played = playAs("sofa_cleanview", 5, 420);
    ASSERT_TRUE(played.finished);
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    ASSERT_TRUE(scenario::parse(played.script, {}, commands, error))
        << error.line << ": " << error.message;
    headless::Harness h;
    std::ostringstream out;
    EXPECT_EQ(scenario::run(commands, h, out, {}), 0);
    EXPECT_TRUE(tidytot::taskFinished(tidytot::Task::sofa_cleanview));
    EXPECT_NEAR(h.time(), played.seconds, 1e-6);
}

}  // namespace
