// book_backview_test.cpp - the living room played headless: the first visit's
// intro, the task contract (finished, untouched, the crossed done markers),
// tidy spots, bar and particles, opening tasks, the settings menu, the sound
// switch, the celebration and leaving the level.
#include "hubs/book_backview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/game.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "headless/harness.h"

namespace {

using Spot = book_backview::Spot;

// The room's two voices: the first belongs to a visit with work left, at 1 s, the second to the
// celebration. A finished room must never play the first.
constexpr const char* kDirtyVoice = "a aw the room seems to be messy let's clean the room.mp3";
constexpr const char* kDoneVoice = "i'm very happy with your work.mp3";

// The helpers write the global task flags directly, as if the task screens had been played. Their
// sense differs: for books, floor and window 1 means done, for DVDs and dust 0 does.
void finishBooks() {
    blue_complete = red_complete = pink_complete = yellow_complete = 1;
}
// All eight flags must be 0, tv_on included. Despite its name, tv_on is 1 while the television is
// still off and 0 once that part is done.
void finishDvds() {
    for (uint8_t* f : {&manage_dvd1, &manage_dvd2, &manage_dvd3, &manage_dvd4, &manage_dvd5,
                       &manage_dvd6, &manage_dvd7, &tv_on})
        *f = 0;
}
// Each heap's flag starts at 1 and drops to 0 when it is cleaned, so one heap at 0 already makes
// the task partly done.
void finishDust() {
    for (uint8_t* f : {&dust1_touch_end, &dust2_touch_end, &dust3_touch_end, &dust4_touch_end,
                       &dust5_touch_end, &dust6_touch_end, &dust7_touch_end, &dust8_touch_end})
        *f = 0;
}
void finishFloor() {  // the fifteenth patch does not count
    for (uint8_t* f : {&touch_dumy_1, &touch_dumy_2, &touch_dumy_3, &touch_dumy_4, &touch_dumy_5,
                       &touch_dumy_6, &touch_dumy_7, &touch_dumy_8, &touch_dumy_9, &touch_dumy_10,
                       &touch_dumy_11, &touch_dumy_12, &touch_dumy_13, &touch_dumy_14})
        *f = 1;
}
void finishWindow() {  // the tenth patch does not count
    for (uint8_t* f : {&touch_dumy_window1, &touch_dumy_window2, &touch_dumy_window3,
                       &touch_dumy_window4, &touch_dumy_window5, &touch_dumy_window6,
                       &touch_dumy_window7, &touch_dumy_window8, &touch_dumy_window9})
        *f = 1;
}
// Leaves the two spare patches, touch_dumy_15 and touch_dumy_window10, as they were; a test that
// wants them set does so itself.
void finishAll() {
    finishBooks();
    finishDvds();
    finishDust();
    finishFloor();
    finishWindow();
}

// A running total for the whole life of the harness, not for one hub. Tests that build several
// hubs therefore compare with a count taken earlier.
int countPlayed(headless::Harness& h, const std::string& file) {
    return h.audio().timesPlayed(file);
}

// Fixture that launches the game but doesn't enter the living room: a test first sets the task
// flags, then calls build. The hub pointer is borrowed from the running scene and must not be used
// once another screen has replaced it.
class LivingRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    // A new hub, as a returning task builds it; flags are set before.
    book_backview* build() {
        // The scene is created in this call and reads the flags then, so changing them afterwards
        // needs another build. The frame makes it the running screen.
        engine::Director::instance().replaceScene(book_backview::scene());
        h.frame();
        // Null when some other screen is running, which is what the callers' ASSERT_NE on build
        // checks.
        hub = dynamic_cast<book_backview*>(h.screenNode());
        return hub;
    }
    // The box is in the parent's coordinates and its middle is used as the tap point without
    // conversion. Buttons need tapButton instead, because their positions are offsets from the
    // window centre.
    engine::Vec2 spotCentre(Spot s) const {
        const engine::Rect box = hub->hotspot(s)->boundingBox();
        return {box.midX(), box.midY()};
    }
    void tapButton(engine::MenuItemImage* b) {
        // Half the content size is the button's middle in its own coordinates, turned into a
        // screen point at the moment of the call; the menu buttons slide, so an older point could
        // miss.
        const engine::Vec2 at =
            b->convertToWorldSpace({b->contentSize().width / 2, b->contentSize().height / 2});
        h.tap(at.x, at.y);
    }

    headless::Harness h;
    book_backview* hub = nullptr;
};

TEST_F(LivingRoom, FirstVisitChainAtHalfASecondVoiceAtOneTouchAtTwo) {
    ASSERT_NE(build(), nullptr);
    // With no task finished the hub sets no progress at all, which is different from a progress of
    // 0.
    EXPECT_FALSE(h.progress().has_value());
    for (int s = 0; s < book_backview::kSpotCount; ++s)
        EXPECT_FALSE(hub->spotParticles(static_cast<Spot>(s))->isVisible());
    EXPECT_EQ(h.audio().musicFile(), "MAIN SCREEN.mp3");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
    const auto& calls = h.host().calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const engine::HostCall& c) {
        return c.method == "sendScreen" && !c.args.empty() &&
               c.args[0] == "TidyTotHome_book_backview";
    }));

    // Checks both sides of 0.5 s: nothing moves at 0.45 s, and at 0.55 s the books run the first
    // action of the chain.
    h.advance(0.45);
    EXPECT_EQ(hub->hotspot(book_backview::kBooks)->numberOfRunningActions(), 0);
    h.advance(0.1);
    EXPECT_EQ(hub->hotspot(book_backview::kBooks)->numberOfRunningActions(), 1);
    EXPECT_EQ(countPlayed(h, kDirtyVoice), 0);
    h.advance(0.45);  // 1.0 s
    EXPECT_EQ(countPlayed(h, kDirtyVoice), 1);

    // The chain walks books -> DVDs (1.2 s after it starts) -> window -> dust heap -> floor.
    h.advance(1.75 - h.time());
    // The chain starts at 0.5 s and reaches the DVDs 1.2 s later, at about 1.7 s. The advance is
    // the rest of the way to 1.75 on the harness clock, so earlier steps don't add up to an error.
    EXPECT_EQ(hub->hotspot(book_backview::kDvds)->numberOfRunningActions(), 1);
    EXPECT_EQ(hub->hotspot(book_backview::kBooks)->numberOfRunningActions(), 0);

    // Read after the books' turn in the chain has ended, so no action is changing the box. The tap
    // at 1.85 s must be ignored, and the same tap 0.2 s later, past the 2 s lock, opens the task.
    const engine::Vec2 books = spotCentre(book_backview::kBooks);
    h.advance(1.85 - h.time());
    h.tap(books.x, books.y);
    EXPECT_EQ(h.screen(), "book_backview");
    h.advance(0.2);
    h.tap(books.x, books.y);
    h.frame();
    EXPECT_EQ(h.screen(), "Book_area");
}

TEST_F(LivingRoom, EachFinishedTaskShowsTidySetsItsMarkersAndStepsTheBar) {
    // One task: how to finish it, its spot, and the done and particle markers the hub should set
    // when it is built.
    struct Case {
        const char* name;
        std::function<void()> finish;
        Spot spot;
        uint8_t* done;
        uint8_t* particles;
    };
    // The dust task's done marker is floor_sound and the floor task's dust_sound.
    const Case cases[] = {
        {"books", finishBooks, book_backview::kBooks, &book_sound, &book_partical},
        {"dvds", finishDvds, book_backview::kDvds, &dvd_sound, &dvd_partical},
        {"dust", finishDust, book_backview::kDust, &floor_sound, &dust_partical},
        {"floor", finishFloor, book_backview::kFloor, &dust_sound, &floor_partical},
        {"window", finishWindow, book_backview::kWindow, &window_sound, &window_partical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags are globals and outlive each hub, so without this reset the second case would
        // show two finished tasks and a progress of 40.
        tidytot::resetLevelState(tidytot::Level::LivingRoom);
        c.finish();
        const int sounds = countPlayed(h, "sub screen particle.mp3");
        ASSERT_NE(build(), nullptr);
        EXPECT_EQ(hub->hotspot(c.spot)->scaleX(), 0);
        EXPECT_EQ(*c.done, 1);
        EXPECT_EQ(*c.particles, 1);
        EXPECT_TRUE(hub->spotParticles(c.spot)->isVisible());
        EXPECT_EQ(countPlayed(h, "sub screen particle.mp3"), sounds + 1);
        ASSERT_TRUE(h.progress().has_value());
        // Five tasks share the bar equally, so one finished task gives 100 / 5 = 20.
        EXPECT_DOUBLE_EQ(*h.progress(), 20);
        // The sum must be 1, so together with the check of c.done above it proves that no other
        // task's marker was set, which matters with the crossed dust and floor names.
        int doneMarkers = book_sound + dvd_sound + dust_sound + floor_sound + window_sound;
        EXPECT_EQ(doneMarkers, 1);
        for (int other = 0; other < book_backview::kSpotCount; ++other) {
            if (other == c.spot) continue;
            EXPECT_FALSE(hub->spotParticles(static_cast<Spot>(other))->isVisible()) << other;
            EXPECT_GT(hub->hotspot(static_cast<Spot>(other))->scaleX(), 0) << other;
        }
    }
}

TEST_F(LivingRoom, TidyPicturesReplaceTheUntidySpots) {
    finishAll();
    ASSERT_NE(build(), nullptr);
    const float u = tidytot::uniformScale();
    // The books are hidden by opacity 0, unlike the other four spots, which are made invisible;
    // hence the separate check.
    EXPECT_EQ(hub->hotspot(book_backview::kBooks)->opacity(), 0);
    EXPECT_FLOAT_EQ(hub->tidyBookcase()->scaleX(), u);
    EXPECT_FLOAT_EQ(hub->cleanWindow()->scaleX(), u);
    EXPECT_TRUE(hub->tidyDvds()->isVisible());
    EXPECT_TRUE(hub->tvOn()->isVisible());
    for (Spot s : {book_backview::kDvds, book_backview::kDust, book_backview::kFloor,
                   book_backview::kWindow})
        EXPECT_FALSE(hub->hotspot(s)->isVisible()) << s;
}

// The particle marker set on the first return keeps a finished task from celebrating again. DVDs
// give one sound and 20; a rebuild adds neither; the window then adds one sound, its own particles
// and 40.
TEST_F(LivingRoom, ASecondReturnWithoutNewProgressShowsNoParticles) {
    finishDvds();
    build();
    EXPECT_EQ(countPlayed(h, "sub screen particle.mp3"), 1);
    build();
    EXPECT_EQ(countPlayed(h, "sub screen particle.mp3"), 1);
    EXPECT_FALSE(hub->spotParticles(book_backview::kDvds)->isVisible());
    EXPECT_DOUBLE_EQ(*h.progress(), 20);
    finishWindow();
    build();
    EXPECT_EQ(countPlayed(h, "sub screen particle.mp3"), 2);
    EXPECT_TRUE(hub->spotParticles(book_backview::kWindow)->isVisible());
    EXPECT_FALSE(hub->spotParticles(book_backview::kDvds)->isVisible());
    EXPECT_DOUBLE_EQ(*h.progress(), 40);
}

// A task has three states: untouched, partly done and finished. The middle one gives no progress
// and keeps its untidy picture, but a tap on it must not open the task either.
TEST_F(LivingRoom, PartlyDoneTasksAreNeitherFinishedNorOpenable) {
    struct Case {
        const char* name;
        std::function<void()> partly;
        Spot spot;
    };
    const Case cases[] = {
        {"dvds placed, tv off",
         [] {
             // Undoes one of the eight flags finishDvds cleared: seven DVDs are placed and only
             // the television is missing.
             finishDvds();
             tv_on = 1;
         },
         book_backview::kDvds},
        {"one colour", [] { red_complete = 1; }, book_backview::kBooks},
        {"floor's spare patch", [] { touch_dumy_15 = 1; }, book_backview::kFloor},
        {"two window patches",
         [] {
             touch_dumy_window2 = 1;
             touch_dumy_window5 = 1;
         },
         book_backview::kWindow},
        {"one dust heap", [] { dust3_touch_end = 0; }, book_backview::kDust},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tidytot::resetLevelState(tidytot::Level::LivingRoom);
        c.partly();
        ASSERT_NE(build(), nullptr);
        EXPECT_FALSE(h.progress().has_value());
        EXPECT_GT(hub->hotspot(c.spot)->scaleX(), 0);
        // Waits past the 2 s touch lock, so that a tap without effect is due to the task's state
        // and not to the intro.
        h.advance(2.1);
        const engine::Vec2 at = spotCentre(c.spot);
        h.tap(at.x, at.y);
        h.frame();
        EXPECT_EQ(h.screen(), "book_backview");
    }
    // The window's tenth patch alone still leaves it openable.
    tidytot::resetLevelState(tidytot::Level::LivingRoom);
    touch_dumy_window10 = 1;
    // taskUntouched reads only the global flags and needs no hub. The tenth patch doesn't count,
    // so the window still passes as untouched.
    EXPECT_TRUE(book_backview::taskUntouched(book_backview::kWindow));
}

TEST_F(LivingRoom, HotspotsOpenTheirTasksAndSilenceTheRoom) {
    struct Case {
        Spot spot;
        const char* task;
    };
    for (Case c :
         {Case{book_backview::kBooks, "Book_area"}, Case{book_backview::kDvds, "dvd_view"},
          Case{book_backview::kDust, "dust_view"}, Case{book_backview::kFloor, "floor_cleanview"},
          Case{book_backview::kWindow, "window_cleanview"}}) {
        SCOPED_TRACE(c.task);
        tidytot::resetLevelState(tidytot::Level::LivingRoom);
        ASSERT_NE(build(), nullptr);
        h.advance(2.05);
        // Remembers the length of the event list so that the search below sees only what the tap
        // caused, not stops from building the hub or from earlier cases.
        const size_t before = h.audio().events().size();
        const int particles = countPlayed(h, "object particle.mp3");
        const engine::Vec2 at = spotCentre(c.spot);
        h.tap(at.x, at.y);
        h.frame();
        EXPECT_EQ(h.screen(), c.task);
        EXPECT_EQ(countPlayed(h, "object particle.mp3"), particles + 1);
        bool dirtyStopped = false;
        for (size_t i = before; i < h.audio().events().size(); ++i)
            dirtyStopped |= h.audio().events()[i].kind == headless::AudioEvent::Kind::EffectStop;
        // Opening a task must stop a sound effect as well as play the particle sound, so the
        // room's voice doesn't run on into the task.
        EXPECT_TRUE(dirtyStopped);
    }
}

TEST_F(LivingRoom, AllFiveDoneCelebratesAfterOneSecondAndStoresTheLevel) {
    finishAll();
    ASSERT_NE(build(), nullptr);
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    // A finished room has no intro lock: touch is on as soon as the hub is built.
    EXPECT_TRUE(hub->isTouchEnabled());
    // Stored as the hub sees every task done, before the celebration.
    EXPECT_EQ(h.settings().getInt("Completlevel_2"), 6);
    h.advance(0.95);
    EXPECT_EQ(countPlayed(h, kDoneVoice), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, kDoneVoice), 1);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);
    EXPECT_EQ(h.settings().getInt("Completlevel_2"), 6);
    // The celebration opens the settings menu by itself, with no press on the settings button;
    // state 2 is open and 1 is closed.
    EXPECT_EQ(hub->menuState(), 2);
    EXPECT_TRUE(hub->homeButton()->isVisible());
    h.advance(2.0);
    // About 3 s in, well past the 1 s at which an unfinished room speaks. The voice stays silent,
    // and below the books have no chain action running.
    EXPECT_EQ(countPlayed(h, kDirtyVoice), 0);
    EXPECT_TRUE(hub->homeButton()->isEnabled());
    EXPECT_FLOAT_EQ(hub->homeButton()->position().y, 250);      // offset from the window centre
    EXPECT_GT(hub->homeButton()->numberOfRunningActions(), 0);  // it keeps wobbling
    EXPECT_EQ(hub->hotspot(book_backview::kBooks)->numberOfRunningActions(), 0);
}

TEST_F(LivingRoom, SettingsOpensClosesAndASecondQuickPressEndsHidden) {
    ASSERT_NE(build(), nullptr);
    h.advance(2.05);
    tapButton(hub->settingsButton());
    EXPECT_TRUE(h.logged("TAG 1"));
    EXPECT_EQ(hub->menuState(), 2);
    EXPECT_TRUE(hub->homeButton()->isVisible());
    // The button shows at once but takes no presses until it has finished sliding in, which the
    // wait of 1.15 s covers.
    EXPECT_FALSE(hub->homeButton()->isEnabled());
    h.advance(1.15);
    EXPECT_TRUE(hub->homeButton()->isEnabled());
    EXPECT_TRUE(hub->soundButton()->isEnabled());
    EXPECT_FLOAT_EQ(hub->homeButton()->position().x, 468);
    EXPECT_FLOAT_EQ(hub->homeButton()->position().y, 250);
    EXPECT_FLOAT_EQ(hub->soundButton()->position().y, 160);

    tapButton(hub->settingsButton());
    EXPECT_EQ(hub->menuState(), 1);
    EXPECT_FALSE(hub->homeButton()->isEnabled());
    // Closing works the other way round: disabled at once, but visible until the slide ends and
    // the sound button is back at y 310, from 160 when open.
    EXPECT_TRUE(hub->homeButton()->isVisible());
    h.advance(1.15);
    EXPECT_FALSE(hub->homeButton()->isVisible());
    EXPECT_FALSE(hub->soundButton()->isVisible());
    EXPECT_FLOAT_EQ(hub->soundButton()->position().y, 310);

    // Open, then close again while the buttons are still on their way.
    tapButton(hub->settingsButton());
    // Only 0.3 s of the opening slide has passed. The second press must win: whatever the opening
    // would do at its end may not leave the buttons shown or enabled.
    h.advance(0.3);
    tapButton(hub->settingsButton());
    EXPECT_EQ(hub->menuState(), 1);
    h.advance(1.3);
    EXPECT_FALSE(hub->homeButton()->isVisible());
    EXPECT_FALSE(hub->soundButton()->isVisible());
    EXPECT_FALSE(hub->homeButton()->isEnabled());
}

TEST_F(LivingRoom, SoundButtonTogglesMusicAndItsPicture) {
    ASSERT_NE(build(), nullptr);
    h.advance(2.05);
    tapButton(hub->settingsButton());
    h.advance(1.15);
    tapButton(hub->soundButton());
    EXPECT_EQ(music, 0);
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    // The new hub takes its picture and volume from the global music flag, so the switch outlasts
    // the screen on which it was pressed.
    build();
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    h.advance(2.05);
    // A new hub starts with its menu closed, so it has to be opened again before the sound button
    // can be pressed.
    tapButton(hub->settingsButton());
    h.advance(1.15);
    tapButton(hub->soundButton());
    EXPECT_EQ(music, 1);
    EXPECT_EQ(hub->soundButton()->selectedImage(), "Sound_On.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
}

TEST_F(LivingRoom, BackKeyAndHomeForgetTheLevelButKeepTheStoredKey) {
    for (bool useHome : {false, true}) {
        SCOPED_TRACE(useHome ? "home button" : "back key");
        finishAll();
        // Sets the spare patches too, so that the reset on leaving is seen to clear flags that no
        // task counts.
        touch_dumy_15 = touch_dumy_window10 = 1;
        build();
        h.advance(1.05);  // the celebration stores the level
        ASSERT_EQ(h.settings().getInt("Completlevel_2"), 6);
        // The celebration opens the menu at 1 s and this reaches 2.25 s, enough for the home
        // button to arrive and become enabled. The back key needs no such wait.
        h.advance(1.2);
        if (useHome) {
            tapButton(hub->homeButton());
        } else {
            h.back();
        }
        h.frame();
        EXPECT_EQ(h.screen(), "Main_playarea");
        EXPECT_TRUE(book_backview::taskUntouched(book_backview::kBooks));
        EXPECT_TRUE(book_backview::taskUntouched(book_backview::kDvds));
        // Back at 1, the value for a television still to be switched on.
        EXPECT_EQ(tv_on, 1);
        EXPECT_TRUE(book_backview::taskUntouched(book_backview::kDust));
        EXPECT_TRUE(book_backview::taskUntouched(book_backview::kFloor));
        EXPECT_TRUE(book_backview::taskUntouched(book_backview::kWindow));
        // Checked separately because taskUntouched ignores this patch and would pass even if it
        // were still 1.
        EXPECT_EQ(touch_dumy_window10, 0);
        EXPECT_EQ(book_sound + dvd_sound + dust_sound + floor_sound + window_sound, 0);
        EXPECT_EQ(book_partical + dvd_partical + dust_partical + floor_partical + window_partical,
                  0);
        // Only the flags in memory are forgotten; the stored 6 keeps the level completed for later
        // visits.
        EXPECT_EQ(h.settings().getInt("Completlevel_2"), 6);
    }
}

TEST_F(LivingRoom, BackKeyWorksDuringTheIntro) {
    red_complete = 1;
    build();
    h.advance(0.3);
    // Pressed at 0.3 s, before the chain starts and long before touch opens at 2 s: the key
    // doesn't share the intro's lock. Leaving this way also drops partial work, here the one red
    // flag.
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "Main_playarea");
    EXPECT_EQ(red_complete, 0);
}

}  // namespace
