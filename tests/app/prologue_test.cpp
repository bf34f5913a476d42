// prologue_test.cpp - the set-up prologue of every hub and task, built the way
// a hub or the map builds it: the host calls in their order (with the screen's
// analytics name), touch off and the back key on, and the music log line and
// volume for either value of `music`.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/screens.h"
#include "engine/layer.h"
#include "game_test_support.h"

namespace {

struct PrologueCase {
    const char* screen;
    // The host calls before the analytics name: the tasks' prologue, or a hub's
    // own order; the frames task's scene() hides the promotion button first.
    std::vector<const char*> hostCalls;
};

void PrintTo(const PrologueCase& c, std::ostream* os) {
    *os << c.screen;
}

const std::vector<const char*> kTask = {"hideMore", "mainScreenFalse"};
const std::vector<const char*> kPopupFirst = {"mainScreenFalse", "hideMore"};

const PrologueCase kScreens[] = {
    {"shoes_backview", kPopupFirst},
    {"book_backview", kPopupFirst},
    {"cloth_backview", kTask},
    {"Book_area", kTask},
    {"shoes_view", kTask},
    {"sofa_cleanview", kTask},
    {"dust_view", kTask},
    {"dvd_view", kTask},
    {"cloth_view", kTask},
    {"bed_cloth_view", kTask},
    {"mirror_view", {"hideMore", "hideMore", "mainScreenFalse"}},
    {"mirror_cleanview", kTask},
    {"window_cleanview", kTask},
    {"floor_cleanview", kTask},
};

class Prologue : public ::testing::TestWithParam<std::tuple<PrologueCase, int>> {
  protected:
    void SetUp() override { game_tests::launchToTitle(h); }
    headless::Harness h;
};

TEST_P(Prologue, HostCallsScreenNameTouchAndMusic) {
    const auto& [c, musicValue] = GetParam();
    music = static_cast<uint8_t>(musicValue);
    h.audio().setBackgroundMusicVolume(0.7f);  // neither value the prologue sets
    h.host().clear();
    const size_t logsBefore = h.logs().size();

    engine::Scene* scene = tidytot::makeScene(c.screen);
    ASSERT_NE(scene, nullptr);
    engine::Director::instance().replaceScene(scene);
    h.frame();
    ASSERT_EQ(h.screen(), c.screen);

    std::vector<std::string> expected(c.hostCalls.begin(), c.hostCalls.end());
    expected.push_back(std::string("sendScreen TidyTotHome_") + c.screen);
    EXPECT_EQ(game_tests::hostMethods(h), expected);

    auto* layer = dynamic_cast<engine::Layer*>(h.screenNode());
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isBackKeyEnabled());

    const std::vector<std::string> logs(h.logs().begin() + static_cast<long>(logsBefore),
                                        h.logs().end());
    const std::string said = musicValue == 1 ? "in music1" : "in music0";
    const std::string other = musicValue == 1 ? "in music0" : "in music1";
    EXPECT_EQ(std::count(logs.begin(), logs.end(), said), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), other), 0);
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), musicValue == 1 ? 0.3f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryHubAndTask, Prologue,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values(1, 0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).screen) + "_music" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
