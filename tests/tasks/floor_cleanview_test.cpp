// floor_cleanview_test.cpp - the floor task played headless: intro timings,
// erasing only over the dust, patches ticked by the nozzle probe, completion
// and the ways back to the hub.
#include "tasks/floor_cleanview.h"

#include <gtest/gtest.h>

#include "game_test_support.h"
#include "living_room_task_fixture.h"

namespace {

using living_room_tests::countPlayed;
using living_room_tests::openTask;

// Where the finger goes so that the nozzle (30 left of and 110 below the
// vacuum's centre) lies on a patch.
engine::Vec2 fingerFor(engine::Vec2 patch) {
    return {patch.x + 30, patch.y + 110};
}

constexpr engine::Vec2 kPatches[14] = {
    {365, 353}, {540, 347}, {674, 348}, {353, 253}, {493, 261}, {643, 261}, {828, 313},
    {752, 271}, {954, 318}, {428, 148}, {297, 178}, {676, 167}, {552, 165}, {815, 178},
};

uint8_t* const kFlags[15] = {&touch_dumy_1,  &touch_dumy_2,  &touch_dumy_3,  &touch_dumy_4,
                             &touch_dumy_5,  &touch_dumy_6,  &touch_dumy_7,  &touch_dumy_8,
                             &touch_dumy_9,  &touch_dumy_10, &touch_dumy_11, &touch_dumy_12,
                             &touch_dumy_13, &touch_dumy_14, &touch_dumy_15};

int flagsSet() {
    int n = 0;
    for (uint8_t* f : kFlags)
        n += *f;
    return n;
}

class FloorTask : public ::testing::Test {
  protected:
    void SetUp() override {
        view = openTask<floor_cleanview>(h);
        ASSERT_NE(view, nullptr);
    }
    // Past the intro, with the vacuum at rest at home.
    void playReady() { h.advance(3.1); }
    engine::Vec2 vacuumAt() const { return view->vacuumSprite()->position(); }
    // Holds the vacuum and moves the finger to each point in turn, one frame apart.
    void holdAndVisit(std::initializer_list<engine::Vec2> points) {
        engine::Vec2 v = vacuumAt();
        h.down(v.x, v.y);
        h.frame();
        for (engine::Vec2 p : points) {
            h.move(p.x, p.y);
            h.frame();
        }
    }

    headless::Harness h;
    floor_cleanview* view = nullptr;
};

TEST_F(FloorTask, IntroSpeaksAtHalfASecondAndIgnoresTouchesUntilThreeSeconds) {
    h.advance(0.45);
    EXPECT_EQ(countPlayed(h, "USE THE MOP AND CLEAN THE FLOOR.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "USE THE MOP AND CLEAN THE FLOOR.mp3"), 1);

    h.advance(2.35);  // 2.9 s: the vacuum has landed but touch is still off
    engine::Vec2 v = vacuumAt();
    EXPECT_FLOAT_EQ(v.x, 907);
    EXPECT_FLOAT_EQ(v.y, 292);
    h.down(v.x, v.y);
    h.frame();
    EXPECT_FALSE(view->vacuumHeld());
    h.up(v.x, v.y);
    h.advance(0.15);
    h.down(v.x, v.y);
    h.frame();
    EXPECT_TRUE(view->vacuumHeld());
}

TEST_F(FloorTask, TheHintHandGrowsInAtTwoPointThreeSecondsAndHidesWhenTheVacuumIsHeld) {
    h.advance(2.25);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.7f);
    playReady();
    holdAndVisit({});
    EXPECT_FALSE(view->hintHand()->isVisible());
}

TEST_F(FloorTask, BackKeyDuringTheIntroReturnsAtOnceAndClearsTheFlags) {
    touch_dumy_3 = 1;
    touch_dumy_15 = 1;
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(flagsSet(), 0);
}

TEST_F(FloorTask, PlayedThroughTicksEveryPatchOnceAndReturnsAfterTwoPointThreeSeconds) {
    playReady();
    engine::Vec2 v = vacuumAt();
    h.down(v.x, v.y);
    h.frame();
    for (int i = 0; i < 14; ++i) {
        engine::Vec2 f = fingerFor(kPatches[i]);
        h.move(f.x, f.y);
        h.frame();
        EXPECT_EQ(*kFlags[i], 1) << "patch " << i + 1;
        if (i < 13) {
            ASSERT_TRUE(h.progress());
            EXPECT_NEAR(*h.progress(), (i + 1) * 7.14, 1e-9);
        }
    }
    EXPECT_NEAR(*h.progress(), 99.96, 1e-9);
    EXPECT_EQ(touch_dumy_15, 0);
    EXPECT_TRUE(h.logged("Replace scene ready...."));
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FALSE(view->dirtCanvas()->isVisible());
    EXPECT_TRUE(view->starsParticles()->isVisible());
    EXPECT_EQ(countPlayed(h, "wow it's tottaly clean.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);

    h.advance(2.2);
    EXPECT_EQ(h.screen(), "floor_cleanview");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(flagsSet(), 14);
}

TEST_F(FloorTask, PatchesCountOnceAndProgressDoesNotMoveOnASecondPass) {
    playReady();
    engine::Vec2 a = fingerFor(kPatches[0]), b = fingerFor(kPatches[1]);
    holdAndVisit({a, b, a, b});
    EXPECT_EQ(flagsSet(), 2);
    EXPECT_NEAR(*h.progress(), 2 * 7.14, 1e-9);
}

TEST_F(FloorTask, TheProbeTicksPatchesEvenWhereTheVacuumIsOffTheDust) {
    playReady();
    // Move the erasing area away: wiping stops, ticking does not.
    view->dustSprite()->setPosition(-2000, -2000);
    const size_t drawsBefore = view->dirtCanvas()->drawsRecorded();
    engine::Vec2 f = fingerFor(kPatches[4]);
    holdAndVisit({f});
    EXPECT_EQ(touch_dumy_5, 1);
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), drawsBefore);
    EXPECT_EQ(countPlayed(h, "mop up.mp3"), 0);
}

TEST_F(FloorTask, EachMoveOverTheDustStampsOncePerUnitTravelledSinceTheLastStamp) {
    playReady();
    // The first draw into the canvas is the copy of the dust.
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 1u);
    engine::Vec2 v = vacuumAt();
    holdAndVisit({{v.x - 40, v.y - 30}});  // 50 units
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 51u);
    h.move(v.x - 40.5f, v.y - 30);  // half a unit: no stamp
    h.frame();
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 51u);
    // Every stamp sits under the nozzle.
    EXPECT_FLOAT_EQ(view->probeSprite()->position().x, v.x - 40.5f - 30);
    EXPECT_FLOAT_EQ(view->probeSprite()->position().y, v.y - 30 - 110);
    // A slow vacuum: half a unit per move still erases once the half units add up
    // to more than one since the last stamp.
    h.move(v.x - 41, v.y - 30);
    h.frame();
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 51u);
    h.move(v.x - 41.5f, v.y - 30);
    h.frame();
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 52u);
    // A finger that rests stamps nothing.
    for (int i = 0; i < 5; ++i) {
        h.move(v.x - 41.5f, v.y - 30);
        h.frame();
    }
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 52u);
}

TEST_F(FloorTask, RubSoundIsGatedToOncePerFifthOfASecond) {
    playReady();
    engine::Vec2 v = vacuumAt();
    holdAndVisit({{v.x - 10, v.y}, {v.x - 20, v.y}});
    EXPECT_EQ(countPlayed(h, "mop up.mp3"), 1);
    h.advance(0.25);
    h.move(v.x - 30, v.y);
    h.frame();
    EXPECT_EQ(countPlayed(h, "mop up.mp3"), 2);
}

TEST_F(FloorTask, AQuickReGrabLeavesTheRubSoundItsBeat) {
    playReady();
    const engine::Vec2 v = vacuumAt();
    holdAndVisit({{v.x - 10, v.y}});
    ASSERT_EQ(countPlayed(h, "mop up.mp3"), 1);  // the gate is closed now
    h.up(v.x - 10, v.y);
    h.frame();
    const engine::Vec2 back = vacuumAt();
    h.down(back.x, back.y);  // grabbed again at once
    h.frame();
    ASSERT_TRUE(view->vacuumHeld());
    h.advance(0.25);
    h.move(back.x - 30, back.y);
    h.frame();
    EXPECT_EQ(countPlayed(h, "mop up.mp3"), 2);
}

TEST_F(FloorTask, ATouchThatBeginsOffTheVacuumMovesNothing) {
    playReady();
    const engine::Vec2 home = vacuumAt();
    h.down(100, 600);
    h.frame();
    h.move(home.x, home.y);
    h.frame();
    h.move(fingerFor(kPatches[0]).x, fingerFor(kPatches[0]).y);
    h.frame();
    EXPECT_EQ(vacuumAt(), home);
    EXPECT_EQ(flagsSet(), 0);
}

TEST_F(FloorTask, ReleasingSendsTheVacuumHomeAndCutsEverySound) {
    playReady();
    holdAndVisit({{600, 300}});
    const size_t eventsBefore = h.audio().events().size();
    h.up(600, 300);
    h.frame();
    EXPECT_TRUE(living_room_tests::stoppedAllSince(h, eventsBefore));
    EXPECT_FALSE(view->vacuumHeld());
    h.advance(0.25);
    EXPECT_FLOAT_EQ(vacuumAt().x, 907);
    EXPECT_FLOAT_EQ(vacuumAt().y, 292);
}

TEST_F(FloorTask, BackArrowClearsEveryFlagAndReturnsAfterHalfASecond) {
    playReady();
    touch_dumy_15 = 1;
    holdAndVisit({fingerFor(kPatches[0])});
    h.up(100, 100);
    h.frame();
    ASSERT_EQ(touch_dumy_1, 1);
    const engine::Vec2 arrow = view->backButton()->position();
    h.tap(arrow.x, arrow.y);
    EXPECT_EQ(flagsSet(), 0);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    // Nothing can be ticked in the half second before the hub.
    holdAndVisit({fingerFor(kPatches[1])});
    EXPECT_EQ(flagsSet(), 0);
    h.advance(0.35);  // 0.4 s after the press
    EXPECT_EQ(h.screen(), "floor_cleanview");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
}

// Back key with 13 patches ticked clears all fifteen flags; after the 14th it
// leaves them set.
TEST_F(FloorTask, BackKeyKeepsTheFlagsOnlyWhenAllFourteenAreTicked) {
    playReady();
    engine::Vec2 v = vacuumAt();
    h.down(v.x, v.y);
    h.frame();
    for (int i = 0; i < 13; ++i) {
        engine::Vec2 f = fingerFor(kPatches[i]);
        h.move(f.x, f.y);
        h.frame();
    }
    ASSERT_EQ(flagsSet(), 13);
    h.back();
    h.frame();
    EXPECT_EQ(flagsSet(), 0);
    EXPECT_EQ(h.screen(), "book_backview");
}

TEST_F(FloorTask, BackKeyAfterTheLastPatchLeavesAtOnceKeepingTheFlags) {
    playReady();
    engine::Vec2 v = vacuumAt();
    h.down(v.x, v.y);
    h.frame();
    for (engine::Vec2 p : kPatches) {
        engine::Vec2 f = fingerFor(p);
        h.move(f.x, f.y);
        h.frame();
    }
    ASSERT_EQ(flagsSet(), 14);
    // Finished: the back key leaves at once, by one switch, and keeps the flags.
    const int hubs = game_tests::timesStarted(h, "book_backview");
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");
    h.advance(2.3);
    EXPECT_EQ(flagsSet(), 14);
    EXPECT_EQ(game_tests::timesStarted(h, "book_backview"), hubs + 1);
}

// --- small fingers -------------------------------------------------------------------

TEST_F(FloorTask, ASecondFingerNeitherTakesNorDropsTheVacuum) {
    playReady();
    const engine::Vec2 v = vacuumAt();
    h.down(v.x, v.y, 0);
    h.down(900, 600, 1);
    h.frame();
    EXPECT_TRUE(view->vacuumHeld());
    const engine::Vec2 f = fingerFor(kPatches[0]);
    h.move(f.x, f.y, 1);  // the other finger crosses a patch: nothing ticks
    h.up(f.x, f.y, 1);
    h.frame();
    EXPECT_EQ(flagsSet(), 0);
    EXPECT_TRUE(view->vacuumHeld());
    h.move(f.x, f.y, 0);
    h.frame();
    EXPECT_EQ(flagsSet(), 1);
}

TEST_F(FloorTask, ACancelledStrokePutsTheVacuumBackAndTheNextTouchCleansNothing) {
    playReady();
    const engine::Vec2 v = vacuumAt();
    holdAndVisit({{500, 400}});
    h.cancel(500, 400);
    h.frame();
    EXPECT_FALSE(view->vacuumHeld());
    const int ticked = flagsSet();
    h.advance(1.5);
    EXPECT_EQ(vacuumAt(), v);
    h.down(100, 100);
    h.frame();
    for (engine::Vec2 p : kPatches) {
        const engine::Vec2 f = fingerFor(p);
        h.move(f.x, f.y);
        h.frame();
    }
    h.up(100, 100);
    h.frame();
    EXPECT_EQ(flagsSet(), ticked);
    EXPECT_EQ(vacuumAt(), v);
}

TEST_F(FloorTask, AStrokeCarriedOnAfterTheBackArrowTicksNothing) {
    playReady();
    h.advance(1.0);
    const engine::Vec2 v = vacuumAt();
    h.down(v.x, v.y, 0);
    h.frame();
    const engine::Vec2 arrow = view->backButton()->position();
    h.tap(arrow.x, arrow.y);
    for (engine::Vec2 p : kPatches) {
        const engine::Vec2 f = fingerFor(p);
        h.move(f.x, f.y, 0);
        h.frame();
    }
    EXPECT_EQ(flagsSet(), 0);
    h.advance(1.0);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(flagsSet(), 0);
}

}  // namespace
