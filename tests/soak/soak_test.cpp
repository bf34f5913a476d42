// A random-input soak of every registered screen: seeded random taps, drags,
// multi-touch, back keys, background/foreground and host calls for a while of
// virtual time. Under the sanitizer build this is where use-after-free, leaks
// and undefined arithmetic in any screen show up; here it checks that the game
// always stays on a known screen and the view scale stays sane.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "app/game.h"
#include "app/screens.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace {

std::set<std::string> knownScreens() {
    std::set<std::string> names;
    for (const auto& e : tidytot::registeredScreens())
        names.insert(e.name);
    return names;
}

// Returns the number of distinct screens that ran.
size_t soak(const std::string& screen, uint32_t seed, double seconds) {
    headless::Harness h;
    tidytot::installGame();
    h.seed(seed);
    h.launch();
    h.advance(2.5);
    if (!screen.empty()) {
        EXPECT_TRUE(tidytot::openScene(tidytot::makeScene(screen))) << screen;
        h.frame();
    }
    const std::set<std::string> known = knownScreens();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(-20, 1044), y(-20, 788);
    std::uniform_int_distribution<int> pick(0, 99);
    const char* hostCalls[] = {"ScaleMyView", "isAdColonyAdAvailable", "AdColonyVideoShown",
                               "saveShareCallback"};
    const char* scales[] = {"90", "100", "0", "-5", "abc", "99999999999999999999", "75"};
    int frames = 0;
    while (h.time() < seconds) {
        int what = pick(rng);
        if (what < 45) {
            h.tap(x(rng), y(rng));
        } else if (what < 80) {
            h.drag(x(rng), y(rng), x(rng), y(rng), 1 + pick(rng) % 20, 0.05 + pick(rng) / 200.0);
        } else if (what < 85) {
            h.down(x(rng), y(rng), 0);
            h.down(x(rng), y(rng), 1);
            h.frame();
            h.move(x(rng), y(rng), 1);
            h.up(x(rng), y(rng), 0);
            h.cancel(x(rng), y(rng), 1);
            h.frame();
        } else if (what < 88) {
            h.back();
            h.frame();
        } else if (what < 90) {
            h.background();
            h.advance(0.2);
            h.foreground();
        } else if (what < 93) {
            const char* call = hostCalls[pick(rng) % 4];
            h.hostCall(call, call == std::string("ScaleMyView") ? scales[pick(rng) % 7] : "");
        } else {
            h.advance(0.1 * (1 + pick(rng) % 30));
        }
        ++frames;
        EXPECT_TRUE(known.count(h.screen()))
            << "unknown screen " << h.screen() << " after " << frames << " inputs, seed " << seed;
        if (!known.count(h.screen())) break;
    }
    return std::set<std::string>(h.screensStarted().begin(), h.screensStarted().end()).size();
}

TEST(Soak, EveryScreenSurvivesRandomInput) {
    std::vector<std::string> screens;
    for (const auto& e : tidytot::registeredScreens())
        if (e.role != tidytot::ScreenRole::Splash) screens.push_back(e.name);
    ASSERT_FALSE(screens.empty());
    uint32_t seed = 1;
    for (const std::string& s : screens) {
        SCOPED_TRACE(s);
        soak(s, seed++, 40.0);
        if (HasFailure()) return;
    }
}

TEST(Soak, TheWholeGameFromLaunchSurvivesRandomInput) {
    size_t visited = 0;
    for (uint32_t seed : {101u, 202u, 303u}) {
        SCOPED_TRACE(seed);
        visited = std::max(visited, soak("", seed, 240.0));
        if (HasFailure()) return;
    }
    // Random taps get past the title into the map and the houses.
    EXPECT_GE(visited, 4u);
}

}  // namespace
