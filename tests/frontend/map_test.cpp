// map_test.cpp - the level map: set-up calls, the 5.5 s touch lock, the intro,
// drag-scrolling within its range, tap versus drag, opening houses (once per
// visit, or not at all without a hub), the back arrow and the back key.
#include "frontend/Main_playarea.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_state.h"
#include "app/screens.h"
#include "game_test_support.h"

namespace {
using game_tests::countPlayed;
using game_tests::findParticles;
using game_tests::findSprite;
using game_tests::findSprites;
using game_tests::hostMethods;

// Stands in for the hub of a level; remembers which level was asked for.
class StandInHub : public tidytot::Screen<StandInHub> {
  public:
    static inline int lastLevel = 0;
    const char* className() const override { return "StandInHub"; }
};
template <int level>
engine::Scene* makeStandIn() {
    StandInHub::lastLevel = level;
    return StandInHub::scene();
}

class Map : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stand-ins replace whatever hubs this build has.
        for (const auto& e : std::vector(tidytot::registeredScreens()))
            if (e.role == tidytot::ScreenRole::Hub) realHubs.push_back(e);
        for (const auto& e : realHubs)
            tidytot::unregisterScreen(e.name);
        tidytot::registerScreen(
            {"hub 1", tidytot::ScreenRole::Hub, tidytot::Level::ShoeRoom, &makeStandIn<1>});
        tidytot::registerScreen(
            {"hub 2", tidytot::ScreenRole::Hub, tidytot::Level::LivingRoom, &makeStandIn<2>});
        tidytot::registerScreen(
            {"hub 3", tidytot::ScreenRole::Hub, tidytot::Level::Bedroom, &makeStandIn<3>});
        StandInHub::lastLevel = 0;

        game_tests::launchToTitle(h);
        h.advance(3.55);
        engine::Vec2 play = game_tests::centreOf(findSprite(h.screenNode(), "play_start.png"));
        h.host().clear();
        h.tap(play.x, play.y);
        h.advance(1.0);
        ASSERT_EQ(h.screen(), "Main_playarea");
        map = game_tests::screenAs<Main_playarea>(h);
    }
    void TearDown() override {
        for (const char* n : {"hub 1", "hub 2", "hub 3"})
            tidytot::unregisterScreen(n);
        for (const auto& e : realHubs)
            tidytot::registerScreen(e);
    }
    // Past the whole intro: the scroll has ended at -640.
    void pastIntro() { h.advance(7.05); }
    float mapY() { return map->scrollLayer()->position().y; }
    // Where house i (0..2) appears on screen now.
    engine::Vec2 houseOnScreen(int i) {
        std::vector<engine::Sprite*> areas;
        findSprites(map->scrollLayer(), "Dust_backgroung.png", areas);
        return map->scrollLayer()->convertToWorldSpace(game_tests::centreOf(areas.at(i)));
    }
    // Brings house i's centre to screen height 300.
    void showHouse(int i) {
        map->scrollLayer()->setPosition({0, 0});
        const float y = houseOnScreen(i).y;
        map->scrollLayer()->setPosition({0, 300 - y});
    }
    headless::Harness h;
    Main_playarea* map = nullptr;
    std::vector<tidytot::ScreenEntry> realHubs;
};

TEST_F(Map, SetUpCallsTheHostInOrderAndSendsNoScreenName) {
    auto calls = hostMethods(h);
    // The title's play press made no host call; these are the map's.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"mainScreenFalse", "showInterstitialAd", "showMore"}));
    EXPECT_EQ(which_phase, 1000);
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_TRUE(map->isBackKeyEnabled());
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
}

TEST_F(Map, TouchesAreIgnoredForFiveAndAHalfSeconds) {
    h.advance(5.4);
    EXPECT_FALSE(map->isTouchEnabled());
    engine::Vec2 back = game_tests::centreOf(findSprite(map, "Previous.png"));
    h.tap(back.x, back.y);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 0);
    h.advance(0.1);
    EXPECT_TRUE(map->isTouchEnabled());
}

TEST_F(Map, IntroScrollsRunsThroughTheHousesAndPopsAllDust) {
    h.advance(1.45);
    EXPECT_FLOAT_EQ(mapY(), 0);  // the scroll waits 1.5 s
    pastIntro();
    EXPECT_FLOAT_EQ(mapY(), -640);
    engine::Sprite* character = findSprite(map->scrollLayer(), "baby_start.png");
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->position(), (engine::Vec2{730, 880}));
    engine::Sprite* left = nullptr;  // whichever frame it shows now
    for (const char* frame :
         {"baby_eye_ani_L_01png.png", "baby_eye_ani_L_02.png", "baby_eye_ani_L_03.png"})
        if (!left) left = findSprite(map->scrollLayer(), frame);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->position(), (engine::Vec2{690, 920}));
    int dust = 0;
    for (engine::Node* n : map->scrollLayer()->children()) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        if (!s || s->image().find("dust") == std::string::npos ||
            s->image() == "Dust_backgroung.png")
            continue;
        ++dust;
        EXPECT_FLOAT_EQ(s->scaleX(), 1.0f) << s->image();
    }
    EXPECT_EQ(dust, 16 + 5 + 10);
    EXPECT_NE(findSprite(map->scrollLayer(), "l1_dust13.png"), nullptr);
}

TEST_F(Map, DragFollowsTheFingerWithinItsRange) {
    pastIntro();
    // Left of the houses' tap areas, so that no release opens a house.
    const float x = 120;
    h.drag(x, 300, x, 400);
    EXPECT_FLOAT_EQ(mapY(), -540);
    h.drag(x, 400, x, 350);
    EXPECT_FLOAT_EQ(mapY(), -590);

    struct Drag {
        float dy;
        float steps;
    };
    for (Drag d : {Drag{2000, 3}, Drag{-2000, 3}, Drag{900, 1}, Drag{-5000, 1}, Drag{30, 10},
                   Drag{-700, 7}, Drag{1600, 40}}) {
        const float from = d.dy > 0 ? 10 : 758;
        h.drag(x, from, x, from + d.dy, static_cast<int>(d.steps));
        EXPECT_GE(mapY(), map->minScrollY()) << d.dy;
        EXPECT_LE(mapY(), 0) << d.dy;
    }
    h.drag(x, 100, x, 2100);
    EXPECT_FLOAT_EQ(mapY(), 0);
    h.drag(x, 700, x, -3000);
    EXPECT_FLOAT_EQ(mapY(), -920);
}

TEST_F(Map, AFingerRestingThroughTheIntroAndASecondFingerNeverJumpTheMap) {
    h.down(120, 300, 0);  // rests on the glass while the intro runs
    pastIntro();
    ASSERT_FLOAT_EQ(mapY(), -640);
    h.move(120, 600, 0);
    h.frame();
    h.up(120, 600, 0);
    h.frame();
    EXPECT_FLOAT_EQ(mapY(), -640);

    h.down(120, 300, 0);
    h.frame();
    h.down(120, 700, 1);  // a second finger far above the first
    h.frame();
    h.move(120, 350, 0);
    h.move(120, 720, 1);
    h.frame();
    EXPECT_FLOAT_EQ(mapY(), -590);  // only the first finger's 50 units
    h.up(120, 720, 1);
    h.frame();
    h.move(120, 400, 0);
    h.frame();
    EXPECT_FLOAT_EQ(mapY(), -540);
    h.up(120, 400, 0);
    h.frame();
    EXPECT_EQ(StandInHub::lastLevel, 0);
}

TEST_F(Map, TapOnEachHouseOpensItsHub) {
    for (int house = 0; house < 3; ++house) {
        SCOPED_TRACE(house);
        if (house > 0) {  // back on a fresh map
            engine::Director::instance().replaceScene(Main_playarea::scene());
            h.frame();
            map = game_tests::screenAs<Main_playarea>(h);
        }
        pastIntro();
        showHouse(house);
        engine::Vec2 p = houseOnScreen(house);
        const int particleSounds = countPlayed(h, "object particle.mp3");
        h.tap(p.x, p.y);
        uint8_t* flags[3] = {&level1_touch, &level2_touch, &level3_touch};
        EXPECT_EQ(*flags[house], 1);
        EXPECT_FALSE(map->isTouchEnabled());
        EXPECT_FALSE(map->isBackKeyEnabled());
        EXPECT_TRUE(findParticles(map, "final_level.plist").at(0)->isVisible());
        EXPECT_EQ(countPlayed(h, "object particle.mp3"), particleSounds + 1);
        h.advance(0.95);
        EXPECT_EQ(StandInHub::lastLevel, 0);
        h.advance(0.1);
        EXPECT_EQ(StandInHub::lastLevel, house + 1);
        h.advance(0.55);
        EXPECT_EQ(h.screen(), "StandInHub");
        StandInHub::lastLevel = 0;
    }
}

TEST_F(Map, OnlyAShortTouchThatBarelyMovedOnTheGlassOpensAHouse) {
    // Each case is one touch on house 1, given as moves (glass offsets from
    // where it began) and seconds held; the map follows vertical moves.
    struct Case {
        const char* name;
        std::vector<engine::Vec2> moves;
        double seconds;
        bool opens;
    };
    const Case cases[] = {
        {"still, short", {}, 0.15, true},
        {"a small wiggle", {{6, -8}, {-4, 9}}, 0.3, true},
        {"a vertical drag (the map point stays under the finger)", {{0, 30}, {0, 60}}, 0.2, false},
        {"a drag up and back to where it began", {{0, 80}, {0, 0}}, 0.3, false},
        {"sideways", {{40, 0}}, 0.2, false},
        {"a long press", {}, 0.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Director::instance().replaceScene(Main_playarea::scene());
        h.frame();
        map = game_tests::screenAs<Main_playarea>(h);
        pastIntro();
        showHouse(0);
        const engine::Vec2 p = houseOnScreen(0);
        h.down(p.x, p.y);
        h.frame();
        const double step = c.seconds / double(c.moves.size() + 1);
        for (engine::Vec2 m : c.moves) {
            h.advance(step);
            h.move(p.x + m.x, p.y + m.y);
        }
        h.advance(step);
        const engine::Vec2 lift = c.moves.empty() ? p : p + c.moves.back();
        h.up(lift.x, lift.y);
        h.frame();
        EXPECT_EQ(level1_touch, c.opens ? 1 : 0);
        EXPECT_EQ(map->isTouchEnabled(), !c.opens);
    }
}

TEST_F(Map, ACancelledTouchOnAHouseOpensNothing) {
    pastIntro();
    showHouse(1);
    const engine::Vec2 p = houseOnScreen(1);
    h.down(p.x, p.y);
    h.frame();
    h.cancel(p.x, p.y);
    h.frame();
    EXPECT_EQ(level2_touch, 0);
    h.tap(p.x, p.y);  // the map is free again
    EXPECT_EQ(level2_touch, 1);
}

TEST_F(Map, AThumbRestingOnTheGlassLeavesTheOtherFingersTheirTaps) {
    pastIntro();
    showHouse(2);
    h.down(120, 100, 0);  // the thumb that holds the tablet
    h.frame();
    // A second finger's drag still does not scroll the map, nor open a house.
    const float before = mapY();
    const engine::Vec2 p = houseOnScreen(2);
    h.down(p.x, p.y - 40, 1);
    h.frame();
    h.move(p.x, p.y + 40, 1);
    h.frame();
    h.up(p.x, p.y + 40, 1);
    h.frame();
    EXPECT_FLOAT_EQ(mapY(), before);
    EXPECT_EQ(level3_touch, 0);
    // Its tap opens the house.
    h.down(p.x, p.y, 1);
    h.frame();
    h.up(p.x, p.y, 1);
    h.frame();
    EXPECT_EQ(level3_touch, 1);
    h.up(120, 100, 0);
    h.advance(1.1);
    EXPECT_EQ(StandInHub::lastLevel, 3);

    // The buttons answer a second finger too.
    for (const char* button : {"Multi_Language.png", "Previous.png"}) {
        SCOPED_TRACE(button);
        engine::Director::instance().replaceScene(Main_playarea::scene());
        h.frame();
        map = game_tests::screenAs<Main_playarea>(h);
        pastIntro();
        const int sounds = countPlayed(h, "other button.mp3");
        h.down(120, 100, 0);
        h.frame();
        const engine::Vec2 b = game_tests::centreOf(findSprite(map, button));
        h.down(b.x, b.y, 1);
        h.frame();
        h.up(b.x, b.y, 1);
        h.advance(0.6);
        EXPECT_EQ(countPlayed(h, "other button.mp3"), sounds + 1);
        h.up(120, 100, 0);
        h.advance(1.0);
        if (std::string(button) == "Previous.png")
            EXPECT_EQ(h.screen(), "HelloWorld");
        else
            EXPECT_EQ(var_lang_open, 1);
    }
}

TEST_F(Map, ATouchOnceTheIntroAllowsItStopsTheIntroScroll) {
    // A tap at 5.6 s and at 6.5 s (the scroll runs to 7.0 s) opens the house under it.
    for (double at : {5.6, 6.5}) {
        SCOPED_TRACE(at);
        engine::Director::instance().replaceScene(Main_playarea::scene());
        h.frame();
        map = game_tests::screenAs<Main_playarea>(h);
        h.advance(at);
        const engine::Vec2 p = houseOnScreen(0);
        h.down(p.x, p.y);
        h.advance(0.15);
        h.up(p.x, p.y);
        h.frame();
        EXPECT_EQ(level1_touch, 1);
    }
    // A drag during the scroll's last second is not undone when the scroll would end.
    engine::Director::instance().replaceScene(Main_playarea::scene());
    h.frame();
    map = game_tests::screenAs<Main_playarea>(h);
    h.advance(6.0);
    const float from = mapY();
    h.drag(120, 200, 120, 500, 10, 0.3);
    EXPECT_NEAR(mapY(), from + 300, 0.5f);  // it followed the finger, and only the finger
    h.advance(2.0);
    EXPECT_NEAR(mapY(), from + 300, 0.5f);
}

TEST_F(Map, DragThatHitsTheEndOfTheRangeIsNoTap) {
    pastIntro();
    map->scrollLayer()->setPosition({0, -900});
    engine::Vec2 p = houseOnScreen(0);  // house 1 near the top of its range
    h.drag(p.x, p.y + 100, p.x, p.y - 100);
    EXPECT_FLOAT_EQ(mapY(), -920);
    EXPECT_EQ(level1_touch, 0);
}

TEST_F(Map, HouseWithoutAHubLogsAndOpensOncePerVisit) {
    tidytot::unregisterScreen("hub 3");
    pastIntro();
    showHouse(2);
    engine::Vec2 p = houseOnScreen(2);
    h.tap(p.x, p.y);
    h.advance(1.05);
    EXPECT_TRUE(h.logged("screen not built yet: hub of level 3"));
    EXPECT_EQ(h.screen(), "Main_playarea");
    EXPECT_TRUE(map->isTouchEnabled());  // the map stays usable
    EXPECT_TRUE(map->isBackKeyEnabled());
    const int sounds = countPlayed(h, "object particle.mp3");
    h.tap(p.x, p.y);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), sounds);  // its flag is still set
    EXPECT_EQ(level3_touch, 1);
}

TEST_F(Map, BackArrowTurnsThePageToTheTitle) {
    pastIntro();
    engine::Vec2 back = game_tests::centreOf(findSprite(map, "Previous.png"));
    h.tap(back.x, back.y);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    h.advance(0.45);
    EXPECT_EQ(h.screensStarted().back(), "Main_playarea");
    h.advance(1.0);
    EXPECT_EQ(h.screen(), "HelloWorld");
}

TEST_F(Map, LeavingBeforeTheLanguagePopUpOpensLeavesNoPopUpFlag) {
    pastIntro();
    const engine::Vec2 lang = game_tests::centreOf(findSprite(map, "Multi_Language.png"));
    const engine::Vec2 back = game_tests::centreOf(findSprite(map, "Previous.png"));
    h.tap(lang.x, lang.y);
    h.tap(back.x, back.y);  // before the pop-up's 0.5 s
    h.back();               // and the back key: the map is already leaving
    h.advance(2.0);
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_EQ(var_lang_open, 0);
    const auto& started = h.screensStarted();
    EXPECT_EQ(std::count(started.begin(), started.end(), "HelloWorld"), 2);  // launch, and now
}

TEST_F(Map, BackKeyLeavesAtOnceOrClosesOnlyThePopUp) {
    pastIntro();
    engine::Vec2 c = game_tests::centreOf(findSprite(map, "Multi_Language.png"));
    h.tap(c.x, c.y);
    h.advance(0.5);
    ASSERT_EQ(var_lang_open, 1);
    h.host().clear();
    h.back();
    h.frame();
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(h.screen(), "Main_playarea");
    EXPECT_EQ(hostMethods(h), (std::vector<std::string>{"mainScreenFalse", "showMore"}));
    EXPECT_TRUE(h.logged("Back Key Click in tag"));
    for (engine::Node* n : map->children())
        EXPECT_STRNE(n->className(), "LanguageSelection");

    h.audio().clearEvents();
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_TRUE(h.audio().recordedSince(headless::AudioEvent::Kind::EffectStopAll));
}

}  // namespace
