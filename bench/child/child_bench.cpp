// child_bench.cpp - seeded simulated children play every task (20 each) and
// the whole game (10), on the virtual clock; prints the share of children done
// within 60, 120 and 300 s and the median per task, and the game's times.
//
//   build/bench/child_bench [--tasks N] [--games N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/game.h"
#include "child_player.h"
#include "headless/harness.h"

namespace {

// Infinity needs no special handling later: it sorts after every real time and fails every "<="
// limit, so an unfinished run counts against the shares and pulls the median up.
constexpr double kNotDone = std::numeric_limits<double>::infinity();
// Time to reach a task from launch is not counted; this leaves room for it.
constexpr double kTaskRunLimit = 420;
// 30 minutes in seconds, the same bound main sets for the longest game.
constexpr double kGameLimit = 1800;

// Takes a copy because it sorts; v must hold at least one time. An even count averages the middle
// two, so with 20 runs, places 9 and 10, one unfinished run there makes the median infinite.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

child::Result playOnce(const std::string& what, uint64_t seed, double limit) {
    headless::Harness harness;
    child::Options options;
    options.play = what;
    options.seed = seed;
    options.limitSeconds = limit;
    return child::play(harness, options);
}

// The text is rounded, 199 of 200 prints as "100 %", so the goals are judged from counts, not from
// this.
std::string share(const std::vector<double>& times, double within) {
    const auto n = std::count_if(times.begin(), times.end(), [&](double t) { return t <= within; });
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", 100.0 * static_cast<double>(n) / times.size());
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int taskSeeds = 20, gameSeeds = 10;
    // Options are read in pairs: an unknown pair is skipped, and a last option without its value
    // is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--tasks")) taskSeeds = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--games")) gameSeeds = std::atoi(argv[i + 1]);
    }
    tidytot::installGame();
    bool goalsMet = true;
    std::printf("| task | done <= 60 s | <= 120 s | <= 300 s | median |\n|---|---|---|---|---|\n");
    for (const std::string& task : child::playableTasks()) {
        std::vector<double> times;
        for (int seed = 1; seed <= taskSeeds; ++seed) {
            const child::Result r = playOnce(task, static_cast<uint64_t>(seed), kTaskRunLimit);
            // Stays infinite unless the run lists this task among those it completed.
            double t = kNotDone;
            for (const child::TaskTime& done : r.tasks)
                if (done.task == task) t = done.seconds;
            times.push_back(t);
        }
        const double m = median(times);
        char med[32];
        std::snprintf(med, sizeof med, m == kNotDone ? "not done" : "%.0f s", m);
        std::printf("| %s | %s | %s | %s | %s |\n", task.c_str(), share(times, 60).c_str(),
                    share(times, 120).c_str(), share(times, 300).c_str(), med);
        const auto within = [&](double s) {
            return std::count_if(times.begin(), times.end(), [&](double t) { return t <= s; });
        };
        // Every run within 300 s and nine in ten within 120 s, in whole numbers: of 20 runs, 18
        // pass (180 >= 180) and 17 fail (170 < 180).
        goalsMet = goalsMet && within(300) == static_cast<long>(times.size()) &&
                   within(120) * 10 >= static_cast<long>(times.size()) * 9;
        std::fflush(stdout);
    }
    std::vector<double> games;
    std::printf("\nthe whole game (minutes, virtual):");
    for (int seed = 1; seed <= gameSeeds; ++seed) {
        const child::Result r = playOnce("game", static_cast<uint64_t>(seed), kGameLimit);
        games.push_back(r.finished ? r.seconds / 60 : kNotDone);
        if (r.finished)
            std::printf(" %.1f", r.seconds / 60);
        else
            std::printf(" not-done");
        std::fflush(stdout);
    }
    // One unfinished game makes this infinite, which alone fails the goal below.
    const double worst = *std::max_element(games.begin(), games.end());
    const double m = median(games);
    std::printf("\nfinished %s within 30 min; median %.1f min, longest %.1f min\n",
                share(games, 30).c_str(), m, worst);
    goalsMet = goalsMet && worst <= 30 && m < 12;
    std::printf("goals %s\n", goalsMet ? "met" : "NOT met");
    // Missed goals do not change the exit code; only the printed line tells.
    return 0;
}
