// shoes_backview_test.cpp - the shoe room played headless: the level-1 flag
// contract, tidy places and their one-time celebration, the start of play, the
// pulse chain, the hotspot order, the settings menu and leaving the level.
#include "hubs/shoes_backview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "app/task_contract.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace {

using tidytot::Task;

// The level's done and particle markers, from the task contract.
std::vector<uint8_t*> markers() {
    // Pointers to the live globals, two for each task. The leaving test uses the same list twice:
    // to see the markers set, then to see them cleared.
    std::vector<uint8_t*> out;
    for (Task t : tidytot::tasksOfLevel(tidytot::Level::ShoeRoom)) {
        out.push_back(tidytot::taskSpot(t).doneMarker);
        out.push_back(tidytot::taskSpot(t).particleMarker);
    }
    return out;
}

// Writes the finished state of the flags directly. The hub reads them while it is built, so this
// belongs before enter().
void finishShoes() {
    tidytot::finishTask(Task::shoes_view);
}
void finishSofa() {
    tidytot::finishTask(Task::sofa_cleanview);
}

engine::Vec2 centre(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

// The harness is new for each test, but flags, markers and music are globals. Tests that loop over
// several cases therefore call resetGameState() at the start of each pass.
class ShoeRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    // Builds the hub as a returning task would; its time 0 is the next frame.
    shoes_backview* enter() {
        // The switch happens on the next frame; before that the screen node is still the old one.
        engine::Director::instance().replaceScene(shoes_backview::scene());
        h.frame();
        auto* hub = dynamic_cast<shoes_backview*>(h.screenNode());
        // gtest allows its ASSERT macros only in functions that return void, so a wrong screen is
        // recorded as a failure here and the null is still handed to the caller.
        EXPECT_NE(hub, nullptr);
        return hub;
    }
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    void tapAt(engine::Vec2 p) { h.tap(p.x, p.y); }
    // A menu button's place on screen (the menu sits at the window centre).
    static engine::Vec2 onScreen(engine::Node* item) {
        // Converts through the parent, because a menu item's position is relative to its menu.
        // Call it when the item is at rest, as the result is a fixed point that does not follow a
        // moving button.
        return item->parent()->convertToWorldSpace(item->position());
    }
    // Needs a closed menu and touches already on. The wait of 1.2 s outlasts the buttons'
    // movement, and the two checks confirm that the menu can be used on return. A failed ASSERT
    // ends this helper, not the test that called it.
    void openMenu(shoes_backview* hub) {
        tapAt(onScreen(hub->settingsButton()));
        h.advance(1.2);
        ASSERT_EQ(hub->menuState(), 2);
        ASSERT_TRUE(hub->homeButton()->isEnabled());
    }

    headless::Harness h;
};

TEST_F(ShoeRoom, UntidyRoomSpeaksAtOneSecondAndTakesTouchesFromTwo) {
    shoes_backview* hub = enter();
    EXPECT_FALSE(h.progress().has_value());
    EXPECT_TRUE(hub->messyShoes()->isVisible());
    EXPECT_FALSE(hub->shoeBox()->isVisible());

    const std::string dirty = "a aw the room is so dirty and messy let's clean it.mp3";
    // Brackets the voice at 1 s: silent at 0.9 s, played once at 1.1 s.
    h.advance(0.9);
    EXPECT_EQ(played(dirty), 0);
    h.advance(0.2);
    EXPECT_EQ(played(dirty), 1);

    const engine::Vec2 shoes = centre(hub->messyShoes()->boundingBox());
    tapAt(shoes);  // about 1.15 s: touch is still off
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");

    // From about 1.15 s this goes just past the 2 s at which touches start, and the same point now
    // answers.
    h.advance(0.9);
    tapAt(shoes);
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_view");
    // One sound for two taps: the early tap was dropped entirely and not kept for later.
    EXPECT_EQ(played("object particle.mp3"), 1);
}

TEST_F(ShoeRoom, FinishedShoesShowTheBoxAndCelebrateOnlyTheFirstTime) {
    finishShoes();
    shoes_backview* hub = enter();
    EXPECT_FALSE(hub->messyShoes()->isVisible());
    // The messy picture is squeezed to no width as well as hidden.
    EXPECT_EQ(hub->messyShoes()->scaleX(), 0);
    EXPECT_TRUE(hub->shoeBox()->isVisible());
    EXPECT_TRUE(hub->shoesCelebration()->isVisible());
    EXPECT_TRUE(hub->messySofa()->isVisible());
    ASSERT_TRUE(h.progress().has_value());
    // One task of two is half of the bar.
    EXPECT_DOUBLE_EQ(*h.progress(), 50);
    // Set by the hub during its build. On the second visit these markers hold back the sound and
    // the celebration, while the box and the 50 depend on the task's flags and stay.
    EXPECT_EQ(shoes_sound, 1);
    EXPECT_EQ(shoes_partical, 1);
    EXPECT_EQ(played("sub screen particle.mp3"), 1);

    // A finished place cannot be opened again.
    h.advance(2.1);
    tapAt(centre(hub->messyShoes()->boundingBox()));
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");

    hub = enter();
    EXPECT_TRUE(hub->shoeBox()->isVisible());
    EXPECT_FALSE(hub->shoesCelebration()->isVisible());
    EXPECT_EQ(played("sub screen particle.mp3"), 1);
    EXPECT_DOUBLE_EQ(*h.progress(), 50);
}

TEST_F(ShoeRoom, PartlyChangedPlaceIsNeitherTidyNorOpenable) {
    // A case with a flag changes that one flag from the start state. A case with a null flag
    // finishes the whole task and then takes one piece back, so both ends of "partly done" are
    // covered.
    struct Case {
        const char* name;
        uint8_t* flag;
        uint8_t value;
        bool shoes;
    };
    const Case cases[] = {{"one pair made", &touch_floor_maron, 0, true},
                          {"five pairs made", nullptr, 0, true},
                          {"one sofa item away", &dust5_touch_end_sofa, 1, false},
                          {"twelve sofa items away", nullptr, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left in the globals, so that each case differs from the
        // start state only by its own change.
        tidytot::resetGameState();
        if (c.flag) {
            *c.flag = c.value;
        } else if (c.shoes) {
            finishShoes();
            // The shoe flags run from 1 to 0 and the sofa flags from 0 to 1, so undoing one piece
            // means writing 1 here and 0 for the sofa.
            touch_floor_pink = 1;
        } else {
            finishSofa();
            dust13_touch_end_sofa = 0;
        }
        shoes_backview* hub = enter();
        engine::Sprite* messy = c.shoes ? hub->messyShoes() : hub->messySofa();
        EXPECT_TRUE(messy->isVisible());
        EXPECT_FALSE(h.progress().has_value());
        h.advance(2.1);
        // Away from the other place, so only this one could answer.
        const engine::Rect box = messy->boundingBox();
        // Picks a point near the outer edge of each place: 5 in from the right for the shoes, 20
        // in from the left for the sofa. In the shared strip the other, untouched place would
        // answer and hide the result.
        const engine::Vec2 p = c.shoes ? engine::Vec2{box.maxX() - 5, box.midY()}
                                       : engine::Vec2{box.minX() + 20, box.midY()};
        tapAt(p);
        h.frame();
        EXPECT_EQ(h.screen(), "shoes_backview");
    }
}

TEST_F(ShoeRoom, TouchOnBothPlacesOpensTheShoeTask) {
    shoes_backview* hub = enter();
    const engine::Rect shoes = hub->messyShoes()->boundingBox();
    const engine::Rect sofa = hub->messySofa()->boundingBox();
    ASSERT_TRUE(shoes.intersectsRect(sofa)) << "the two places no longer overlap";
    // The centre of the shared area: on each axis, halfway between the larger minimum and the
    // smaller maximum. Spans of 100 to 300 and 200 to 400 would give 250.
    const engine::Vec2 both{
        (std::max(shoes.minX(), sofa.minX()) + std::min(shoes.maxX(), sofa.maxX())) / 2,
        (std::max(shoes.minY(), sofa.minY()) + std::min(shoes.maxY(), sofa.maxY())) / 2};
    // Between pulses both are at full size again.
    h.advance(3.5 - h.kFrame);
    // Checked again at the moment of the tap, because the pulses change the boxes and the point
    // was worked out from the sizes at the start.
    ASSERT_TRUE(hub->messyShoes()->boundingBox().containsPoint(both));
    ASSERT_TRUE(hub->messySofa()->boundingBox().containsPoint(both));
    tapAt(both);
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_view");
}

TEST_F(ShoeRoom, FingersAndBackKeysOfOneFrameOpenOneScreenAndNameIt) {
    // The two bools steer the fingers and do not name their targets: shoes puts finger 0 on the
    // shoes, sofa puts finger 1 on the shoes as well, and shoes without sofa puts finger 1 on the
    // sofa. A null analytics means that no screen name may be sent.
    struct Case {
        const char* name;
        bool shoes, sofa;
        int backKeys;
        const char* opens;
        const char* analytics;
    };
    for (Case c : {Case{"two taps on the shoes", true, true, 0, "shoes_view", "shoes_view"},
                   Case{"shoes then sofa", true, false, 0, "shoes_view", "shoes_view"},
                   Case{"two back keys", false, false, 2, "Main_playarea", nullptr}}) {
        SCOPED_TRACE(c.name);
        tidytot::resetGameState();
        shoes_backview* hub = enter();
        h.advance(2.1);  // touch is on
        // Drops the calls made while the hub was built, so the names and ads counted below come
        // from this case's input alone.
        h.host().clear();
        const size_t startedBefore = h.screensStarted().size();
        const engine::Vec2 shoes = centre(hub->messyShoes()->boundingBox());
        const engine::Vec2 sofa = centre(hub->messySofa()->boundingBox());
        // Nothing runs between these inputs, so they all arrive in the same frame, before the
        // scene has had a chance to switch.
        if (c.shoes) h.down(shoes.x, shoes.y, 0);
        if (c.sofa) h.down(shoes.x + 1, shoes.y, 1);
        if (!c.sofa && c.shoes) h.down(sofa.x, sofa.y, 1);
        for (int i = 0; i < c.backKeys; ++i)
            h.back();
        h.frame();
        h.frame();
        h.advance(1.0);
        EXPECT_EQ(h.screen(), c.opens);
        // Comparing the final screen is not enough: a screen opened twice would look the same
        // there, but would count as two starts.
        EXPECT_EQ(h.screensStarted().size(), startedBefore + 1);
        std::vector<std::string> names;
        int ads = 0;
        for (const engine::HostCall& call : h.host().calls()) {
            if (call.method == "sendScreen") names.push_back(call.args.at(0));
            ads += call.method == "showInterstitialAd";
        }
        // Opening a task shows no ad. Two back keys lead to one, since the second must not build
        // the map again.
        EXPECT_EQ(ads, c.backKeys ? 1 : 0);  // the map is built once
        if (c.analytics)
            EXPECT_EQ(names, std::vector<std::string>{std::string("TidyTotHome_") + c.analytics});
        else
            EXPECT_TRUE(names.empty());
        // Lifts both fingers so that none is still held down when the next case begins.
        h.up(0, 0, 0);
        h.up(0, 0, 1);
        h.frame();
    }
}

TEST_F(ShoeRoom, SofaOpensItsTaskWhileAllItsFlagsAreAtStart) {
    finishShoes();  // the shoes are done: the sofa still opens
    shoes_backview* hub = enter();
    h.advance(2.1);
    const engine::Rect sofa = hub->messySofa()->boundingBox();
    // Near the left edge, clear of the part shared with the shoes.
    tapAt({sofa.minX() + 20, sofa.midY()});
    h.frame();
    EXPECT_EQ(h.screen(), "sofa_cleanview");
}

TEST_F(ShoeRoom, PulseChainAlternatesSofaAndShoesEveryThreeSeconds) {
    shoes_backview* hub = enter();
    auto sofaScale = [&] { return hub->messySofa()->scaleX(); };
    auto shoesScale = [&] { return hub->messyShoes()->scaleX(); };
    // The samples fall at 0.45, 0.75, 3.75 and 6.75 s. The last three are 3 s apart, so they catch
    // the same point of each turn: sofa, shoes, sofa.
    h.advance(0.45);
    EXPECT_FLOAT_EQ(sofaScale(), 1);
    h.advance(0.3);  // 0.75 s: the sofa shrinks
    EXPECT_LT(sofaScale(), 1);
    // The shrink goes no lower than 0.95, so a pulsing place stays almost as easy to hit as one at
    // rest.
    EXPECT_GE(sofaScale(), 0.95f);
    EXPECT_FLOAT_EQ(shoesScale(), 1);
    h.advance(3.0);  // 3.75 s: the shoes' turn
    EXPECT_FLOAT_EQ(sofaScale(), 1);
    EXPECT_LT(shoesScale(), 1);
    h.advance(3.0);  // 6.75 s: the sofa again
    EXPECT_LT(sofaScale(), 1);
    EXPECT_FLOAT_EQ(shoesScale(), 1);
}

TEST_F(ShoeRoom, BothPlacesDoneCheerStoreTheLevelAndOpenTheMenu) {
    finishShoes();
    finishSofa();
    shoes_backview* hub = enter();
    // There is no intro to wait for when both places are done, so touches are on from the start.
    EXPECT_TRUE(hub->isTouchEnabled());
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    // Stored as the hub sees both places done, before the celebration.
    EXPECT_EQ(h.settings().getInt("Completlevel"), 5);

    h.advance(0.9);
    EXPECT_EQ(played("that looks beautiful.mp3"), 0);
    h.advance(0.2);
    EXPECT_EQ(played("that looks beautiful.mp3"), 1);
    EXPECT_EQ(played("main screen particle.mp3"), 1);
    // The celebration leaves the stored value as the build wrote it.
    EXPECT_EQ(h.settings().getInt("Completlevel"), 5);
    EXPECT_EQ(hub->menuState(), 2);

    // The menu opened by itself; its buttons work once the movement ends.
    h.advance(1.1);
    EXPECT_TRUE(hub->homeButton()->isVisible());
    EXPECT_TRUE(hub->homeButton()->isEnabled());
    EXPECT_TRUE(hub->soundButton()->isEnabled());

    // The home button wobbles after every 1 s pause (a 1.5 s beat).
    std::vector<bool> wobbling;
    // Records 180 frames, 3 s at 60 a second. The beat is 1.5 s, so two wobbles fit in wherever
    // the recording starts.
    for (int i = 0; i < 180; ++i) {
        h.frame();
        // Either axis counts, since a wobble may stretch one while the other is at or below its
        // normal size.
        wobbling.push_back(hub->homeButton()->scaleX() > 1.001f ||
                           hub->homeButton()->scaleY() > 1.001f);
    }
    const int frames = static_cast<int>(std::count(wobbling.begin(), wobbling.end(), true));
    // Two wobbles of 0.5 s are about 60 frames. The range of 40 to 80 leaves room for frames where
    // the scale passes close to 1, yet rules out a single wobble or one that never stops.
    EXPECT_GT(frames, 40);  // two wobbles of 0.5 s in 3 s
    EXPECT_LT(frames, 80);

    // Both places are dead.
    for (engine::Sprite* place : {hub->messyShoes(), hub->messySofa()}) {
        tapAt(centre(place->boundingBox()));
        h.frame();
        EXPECT_EQ(h.screen(), "shoes_backview");
    }
}

TEST_F(ShoeRoom, BackKeyAndHomeButtonForgetLevelOneButKeepTheStoredLevel) {
    // Both ways out must leave the same state behind, so one body checks them in turn.
    for (bool homeButton : {false, true}) {
        SCOPED_TRACE(homeButton ? "home button" : "back key");
        tidytot::resetGameState();
        finishShoes();
        finishSofa();
        shoes_backview* hub = enter();  // sets both done and both particle markers
        // Makes sure that the markers really were set; without this the check for 0 after leaving
        // would prove nothing.
        for (uint8_t* m : markers())
            ASSERT_EQ(*m, 1);
        // Long enough for the celebration at 1 s and for the menu to finish opening, so the home
        // button can be tapped without touching the settings button, which would close the menu.
        h.advance(2.2);  // the all-done menu has opened by itself
        ASSERT_EQ(h.settings().getInt("Completlevel"), 5);
        if (homeButton) {
            ASSERT_TRUE(hub->homeButton()->isEnabled());
            tapAt(onScreen(hub->homeButton()));
        } else {
            h.back();
        }
        h.frame();
        EXPECT_EQ(h.screen(), "Main_playarea");
        // Leaving resets the task flags as well as the markers, while the stored level, checked
        // last, is kept.
        EXPECT_TRUE(tidytot::taskUntouched(Task::shoes_view));
        EXPECT_TRUE(tidytot::taskUntouched(Task::sofa_cleanview));
        for (uint8_t* m : markers())
            EXPECT_EQ(*m, 0);
        EXPECT_EQ(h.settings().getInt("Completlevel"), 5);
    }
}

TEST_F(ShoeRoom, SoundButtonSaysButtonSelectOnlyWhenSwitchingOn) {
    shoes_backview* hub = enter();
    h.advance(2.1);
    openMenu(hub);
    engine::MenuItemImage* sound = hub->soundButton();
    EXPECT_EQ(sound->normalImage(), "Sound_On.png");

    // Counted after the menu was opened, so that earlier button presses do not upset the
    // comparison.
    const int clicks = played("other button.mp3");
    tapAt(onScreen(sound));
    EXPECT_EQ(music, 0);
    EXPECT_EQ(sound->normalImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    EXPECT_EQ(played("other button.mp3"), clicks + 1);
    EXPECT_EQ(played("Button_Select.mp3"), 0);

    h.advance(0.6);
    tapAt(onScreen(sound));
    EXPECT_EQ(music, 1);
    EXPECT_EQ(sound->normalImage(), "Sound_On.png");
    // Switching on brings the music back to 0.3, not to full volume.
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
    EXPECT_EQ(played("other button.mp3"), clicks + 2);
    // The earlier press, which switched the sound off, left this count at 0, so the one play comes
    // from switching on.
    EXPECT_EQ(played("Button_Select.mp3"), 1);

    // A hub built with the sound off shows the switch off.
    music = 0;
    // The new hub has its own button, so the switch is read through hub again and not through
    // sound, which belongs to the replaced scene.
    hub = enter();
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
}

TEST_F(ShoeRoom, SettingsButtonClosesTheMenuAgain) {
    shoes_backview* hub = enter();
    h.advance(2.1);
    openMenu(hub);
    tapAt(onScreen(hub->settingsButton()));
    // State and buttons change at the press, but the pictures remain until they have slid back.
    // Disabling the buttons first keeps a moving one from being pressed.
    EXPECT_EQ(hub->menuState(), 1);
    EXPECT_FALSE(hub->homeButton()->isEnabled());
    EXPECT_FALSE(hub->soundButton()->isEnabled());
    EXPECT_TRUE(hub->homeButton()->isVisible());
    h.advance(1.2);
    EXPECT_FALSE(hub->homeButton()->isVisible());
    EXPECT_FALSE(hub->soundButton()->isVisible());
}

}  // namespace
