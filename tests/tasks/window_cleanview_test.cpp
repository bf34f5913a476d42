// window_cleanview_test.cpp - the window task played headless: the spray phase
// (one point per move, splats, ten foam stamps), the hand-over, the wipe with
// the rotating eraser, completion, and the ways back to the hub.
#include "tasks/window_cleanview.h"

#include <gtest/gtest.h>

#include "engine/render_texture.h"
#include "game_test_support.h"
#include "living_room_task_fixture.h"

namespace {

using engine::Vec2;
using living_room_tests::countPlayed;
using living_room_tests::openTask;

constexpr Vec2 kSprayMarkers[10] = {{441, 568}, {565, 565}, {420, 436}, {563, 439}, {455, 283},
                                    {569, 281}, {318, 327}, {321, 510}, {699, 367}, {699, 502}};
constexpr Vec2 kPatches[9] = {{400, 598}, {618, 589}, {351, 453}, {515, 455}, {671, 446},
                              {350, 290}, {517, 272}, {652, 273}, {512, 648}};
uint8_t* const kFlags[10] = {&touch_dumy_window1, &touch_dumy_window2, &touch_dumy_window3,
                             &touch_dumy_window4, &touch_dumy_window5, &touch_dumy_window6,
                             &touch_dumy_window7, &touch_dumy_window8, &touch_dumy_window9,
                             &touch_dumy_window10};

// The spray mist sits 50 left of and 100 above the finger; the cleaner's blade
// 10 left and 80 above.
Vec2 sprayFingerFor(Vec2 marker) {
    return {marker.x + 50, marker.y - 100};
}
Vec2 wipeFingerFor(Vec2 patch) {
    return {patch.x + 10, patch.y - 80};
}

int flagsSet() {
    int n = 0;
    for (uint8_t* f : kFlags)
        n += *f;
    return n;
}

class WindowTask : public ::testing::Test {
  protected:
    void SetUp() override {
        view = openTask<window_cleanview>(h);
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { engine::RenderTexture::setKeepDraws(false); }

    void playReady() { h.advance(4.6); }
    void moveTo(Vec2 p) {
        h.move(p.x, p.y);
        h.frame();
    }
    void pickBottle() {
        Vec2 b = view->sprayBottle()->position();
        h.down(b.x, b.y);
        h.frame();
        ASSERT_EQ(view->sprayState(), 1);
    }
    // Hits the ten spray points in order and draws `foamMoves` foam stamps
    // (the move of the tenth point draws the first one), finger still down.
    void spray(int foamMoves) {
        pickBottle();
        for (Vec2 m : kSprayMarkers)
            moveTo(sprayFingerFor(m));
        Vec2 glass{515, 440};
        for (int i = 1; i < foamMoves; ++i)
            moveTo({glass.x + (i % 2) * 4, glass.y});
    }
    void finishSprayPhase() {
        spray(10);
        h.up(515, 440);
        h.frame();
        h.advance(2.6);
        ASSERT_TRUE(view->cleanerReady());
    }
    void pickCleaner() {
        Vec2 c = view->cleanerSprite()->position();
        h.down(c.x, c.y);
        h.frame();
        ASSERT_EQ(view->cleanerState(), 1);
    }

    headless::Harness h;
    window_cleanview* view = nullptr;
};

TEST_F(WindowTask, IntroSpeaksAtHalfASecondAndTouchComesOnAtFourAndAHalf) {
    h.advance(0.45);
    EXPECT_EQ(countPlayed(h, "ohho the window is very dirty lets clean it.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "ohho the window is very dirty lets clean it.mp3"), 1);
    h.advance(3.85);  // 4.4 s
    EXPECT_FALSE(view->isTouchEnabled());
    h.advance(0.15);
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_FLOAT_EQ(view->sprayBottle()->position().x, 858);
    EXPECT_FLOAT_EQ(view->cleanerSprite()->position().x, 671);
    EXPECT_FLOAT_EQ(view->cleanerSprite()->position().y, 160);
}

TEST_F(WindowTask, TheHintHandGrowsInAtTwoPointThreeSecondsAndHidesWhenTheBottleIsHeld) {
    h.advance(2.25);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.7f);
    playReady();
    pickBottle();
    EXPECT_FALSE(view->hintHand()->isVisible());
}

TEST_F(WindowTask, SprayingOffTheGlassDoesNothing) {
    playReady();
    pickBottle();
    moveTo({900, 120});  // bottle box clear of the dirty glass
    EXPECT_EQ(countPlayed(h, "water spray.mp3"), 0);
    EXPECT_EQ(view->dirtCanvas()->drawsRecorded(), 0u);
    EXPECT_FALSE(h.progress());
}

TEST_F(WindowTask, EachSprayPointIsHitOnceAndNeverTwoInOneMove) {
    playReady();
    pickBottle();
    // A mist wide enough to touch every point still hits one per move, in order.
    for (int i = 0; i < 10; ++i)
        view->sprayMarker(i)->setScale(20);
    for (int move = 1; move <= 3; ++move) {
        moveTo({515 + static_cast<float>(move), 440});
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(view->sprayed(i), i < move) << "move " << move;
        EXPECT_NEAR(*h.progress(), move * 5.26, 1e-9);
    }
    EXPECT_TRUE(h.logged("spary1 began..."));
    EXPECT_TRUE(h.logged("spary3 began..."));
    EXPECT_FALSE(h.logged("spary4 began..."));
}

TEST_F(WindowTask, AHitShowsItsSplatAndTheSprayingBottle) {
    playReady();
    pickBottle();
    moveTo(sprayFingerFor(kSprayMarkers[3]));
    EXPECT_TRUE(view->sprayed(3));
    EXPECT_TRUE(h.logged("spary4 began..."));
    EXPECT_EQ(view->sprayBottle()->image(), "clin_botal_use.png");
    EXPECT_TRUE(view->sprayHandle()->isVisible());
    h.advance(0.15);
    EXPECT_FLOAT_EQ(view->foamSplat(3)->scaleX(), 0.4f);
    EXPECT_FLOAT_EQ(view->foamSplat(2)->scaleX(), 0);
    EXPECT_EQ(countPlayed(h, "water spray.mp3"), 1);
}

TEST_F(WindowTask, FoamStartsInvisibleThenNineStampsBuildItAndTheHandOverFollows) {
    engine::RenderTexture::setKeepDraws(true);
    playReady();
    spray(1);
    ASSERT_EQ(view->foamLayers(), 1);
    auto& draws = view->dirtCanvas()->pendingDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].opacity, 0);
    for (int i = 2; i <= 10; ++i)
        moveTo({515 + static_cast<float>(i % 2) * 4, 440});
    ASSERT_EQ(draws.size(), 10u);
    EXPECT_EQ(draws[9].opacity, 40);
    EXPECT_TRUE(view->foamFull());
    const double tenthStamp = h.time();

    // Later stamps before the hand-over still count but do not reschedule it.
    h.advance(1.0);
    moveTo({515, 440});
    EXPECT_EQ(view->foamLayers(), 11);
    h.up(515, 440);
    h.frame();

    // The cleaner cannot be picked before the hand-over ...
    Vec2 c = view->cleanerSprite()->position();
    h.advance(tenthStamp + 2.4 - h.time());
    h.down(c.x, c.y);
    h.frame();
    EXPECT_EQ(view->cleanerState(), 0);
    EXPECT_EQ(view->sprayState(), 0);
    h.up(c.x, c.y);
    h.frame();
    EXPECT_EQ(countPlayed(h, "wipe it off properly.mp3"), 0);
    h.advance(tenthStamp + 2.52 - h.time());
    EXPECT_EQ(view->sprayState(), 2);
    EXPECT_EQ(countPlayed(h, "wipe it off properly.mp3"), 1);
    EXPECT_EQ(view->dirtSprite()->opacity(), 0);
    EXPECT_EQ(view->cleanerSprite()->opacity(), 255);
    EXPECT_FLOAT_EQ(view->foamSplat(0)->scaleX(), 0);
    EXPECT_FLOAT_EQ(view->patchMarker(0)->scaleX(), 0.3f);

    // ... and the bottle never again after it.
    h.advance(0.4);
    Vec2 b = view->sprayBottle()->position();
    EXPECT_FLOAT_EQ(b.y, 189);
    h.down(b.x, b.y);
    h.frame();
    EXPECT_EQ(view->sprayState(), 2);
    h.up(b.x, b.y);
    h.frame();
    pickCleaner();
}

TEST_F(WindowTask, TheBottleCanBeDroppedAndPickedUpAgain) {
    playReady();
    for (int round = 0; round < 3; ++round) {
        pickBottle();
        moveTo(sprayFingerFor(kSprayMarkers[round]));
        const size_t events = h.audio().events().size();
        h.up(600, 400);
        h.frame();
        EXPECT_EQ(view->sprayState(), 0);
        EXPECT_TRUE(living_room_tests::stoppedAllSince(h, events));
        EXPECT_FALSE(view->sprayHandle()->isVisible());
        h.advance(0.35);
        EXPECT_FLOAT_EQ(view->sprayBottle()->position().x, 858);
        EXPECT_EQ(view->sprayBottle()->image(), "sprey_fix.png");
    }
    EXPECT_NEAR(*h.progress(), 3 * 5.26, 1e-9);
}

TEST_F(WindowTask, TheWipeErasesAlongThePathWithRandomTurnsOnlyOverTheGlass) {
    playReady();
    finishSprayPhase();
    engine::RenderTexture::setKeepDraws(true);
    view->dirtCanvas()->pendingDraws().clear();
    pickCleaner();
    moveTo({515, 440});
    view->dirtCanvas()->pendingDraws().clear();
    moveTo({515, 410});  // 30 units straight down
    auto& draws = view->dirtCanvas()->pendingDraws();
    ASSERT_EQ(draws.size(), 30u);
    EXPECT_EQ(draws[0].blend.src, engine::kBlendZero);
    EXPECT_EQ(draws[0].blend.dst, engine::kBlendZero);
    // The first stamp sits at the finger, the later ones step back towards the
    // previous point, one unit each.
    auto centreOf = [](const engine::CanvasDraw& d) {
        return d.transform.apply({d.size.width / 2, d.size.height / 2});
    };
    EXPECT_NEAR(centreOf(draws[0]).y, 410, 1e-3);
    EXPECT_NEAR(centreOf(draws[29]).y, 439, 1e-3);
    EXPECT_NEAR(centreOf(draws[29]).x, 515, 1e-3);
    EXPECT_EQ(countPlayed(h, "wipe drag.mp3"), 1);

    // A slow cleaner: moves of half a unit wipe once they add up to more than one
    // unit since the last stamp; the stamp steps back to where the last one went.
    draws.clear();
    moveTo({515, 409.5f});
    moveTo({515, 409});
    EXPECT_TRUE(draws.empty());
    moveTo({515, 408.5f});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(centreOf(draws[0]).y, 408.5f, 1e-3);

    // Off the glass nothing is erased or counted.
    draws.clear();
    moveTo({960, 100});
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(view->cleanerSprite()->image(), "cleaner_use.png");
}

TEST_F(WindowTask, TheEraserRotationIsTheNonNegativeDrawModulo360) {
    playReady();
    finishSprayPhase();
    pickCleaner();
    moveTo({515, 440});
    h.queueNonNegative(725);
    moveTo({515, 438});  // two stamps: the first takes the queued value
    // The eraser keeps the rotation of the last stamp; draw once more to read the first.
    h.queueNonNegative(725);
    h.queueNonNegative(1079);
    moveTo({515, 436});
    EXPECT_FLOAT_EQ(view->eraserSprite()->rotation(), 359);
}

TEST_F(WindowTask, PlayedThroughItShinesReturnsAfterTwoAndAHalfSecondsAndKeepsTheFlags) {
    playReady();
    finishSprayPhase();
    EXPECT_NEAR(*h.progress(), 10 * 5.26, 1e-9);
    pickCleaner();
    for (int i = 0; i < 9; ++i) {
        moveTo(wipeFingerFor(kPatches[i]));
        EXPECT_EQ(*kFlags[i], 1) << "patch " << i + 1;
    }
    EXPECT_TRUE(h.logged("Window9 touch.."));
    EXPECT_NEAR(*h.progress(), 99.94, 1e-9);
    EXPECT_EQ(touch_dumy_window10, 0);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_FALSE(view->dirtCanvas()->isVisible());
    ASSERT_NE(view->shineParticles(), nullptr);
    EXPECT_EQ(view->cleanerState(), 2);
    EXPECT_EQ(view->cleanerSprite()->image(), "cleaner_fix.png");
    EXPECT_FLOAT_EQ(view->cleanerSprite()->position().x, 671);
    EXPECT_EQ(countPlayed(h, "wow it's tottaly clean.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);

    h.advance(2.4);
    EXPECT_EQ(h.screen(), "window_cleanview");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(flagsSet(), 9);
}

TEST_F(WindowTask, BackKeyClearsAllTenUnlessAllNinePatchesAreWiped) {
    playReady();
    finishSprayPhase();
    pickCleaner();
    for (int i = 0; i < 8; ++i)
        moveTo(wipeFingerFor(kPatches[i]));
    touch_dumy_window10 = 1;
    ASSERT_EQ(flagsSet(), 9);
    h.back();
    h.frame();
    EXPECT_EQ(flagsSet(), 0);
    EXPECT_EQ(h.screen(), "book_backview");
}

TEST_F(WindowTask, BackKeyAfterTheLastPatchLeavesAtOnceKeepingTheFlags) {
    playReady();
    finishSprayPhase();
    pickCleaner();
    for (Vec2 p : kPatches)
        moveTo(wipeFingerFor(p));
    ASSERT_EQ(flagsSet(), 9);
    // Finished: the back key leaves at once, by one switch, and keeps the flags.
    const int hubs = game_tests::timesStarted(h, "book_backview");
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");
    h.advance(2.5);
    EXPECT_EQ(flagsSet(), 9);
    EXPECT_EQ(game_tests::timesStarted(h, "book_backview"), hubs + 1);
}

TEST_F(WindowTask, BackArrowClearsTheFlagsAndReturnsAfterHalfASecond) {
    playReady();
    finishSprayPhase();
    pickCleaner();
    moveTo(wipeFingerFor(kPatches[0]));
    h.up(100, 100);
    h.frame();
    touch_dumy_window10 = 1;
    ASSERT_EQ(flagsSet(), 2);
    const Vec2 arrow = view->backButton()->position();
    EXPECT_FLOAT_EQ(arrow.x, 60);
    h.tap(arrow.x, arrow.y);
    EXPECT_EQ(flagsSet(), 0);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    // Nothing can be wiped in the half second before the hub.
    const Vec2 c = view->cleanerSprite()->position();
    h.down(c.x, c.y);
    h.frame();
    moveTo(wipeFingerFor(kPatches[1]));
    EXPECT_EQ(flagsSet(), 0);
    h.advance(0.35);  // 0.4 s after the press
    EXPECT_EQ(h.screen(), "window_cleanview");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
}

// --- small fingers -------------------------------------------------------------------

TEST_F(WindowTask, OnlyTheFingerHoldingTheBottleSpraysAndACancelPutsItBack) {
    playReady();
    const Vec2 home = view->sprayBottle()->position();
    h.down(home.x, home.y, 0);
    h.down(100, 100, 1);
    h.frame();
    ASSERT_EQ(view->sprayState(), 1);
    for (Vec2 m : kSprayMarkers) {  // the other finger sweeps every spray point
        const Vec2 f = sprayFingerFor(m);
        h.move(f.x, f.y, 1);
        h.frame();
    }
    h.up(100, 100, 1);
    h.frame();
    EXPECT_EQ(view->sprayState(), 1);
    EXPECT_EQ(h.progress(), std::nullopt);
    const Vec2 first = sprayFingerFor(kSprayMarkers[0]);
    h.move(first.x, first.y, 0);
    h.frame();
    ASSERT_TRUE(h.progress().has_value());
    h.cancel(first.x, first.y, 0);
    h.frame();
    EXPECT_EQ(view->sprayState(), 0);
    h.advance(1.5);
    EXPECT_EQ(view->sprayBottle()->position(), home);
    const double after = *h.progress();
    h.down(100, 100);
    h.frame();
    for (Vec2 m : kSprayMarkers)
        moveTo(sprayFingerFor(m));
    EXPECT_DOUBLE_EQ(*h.progress(), after);  // a touch on empty glass sprays nothing
}

TEST_F(WindowTask, AWipeCarriedOnAfterTheBackArrowTicksNothing) {
    playReady();
    finishSprayPhase();
    pickCleaner();
    const Vec2 arrow = view->backButton()->position();
    h.down(arrow.x, arrow.y, 1);
    h.frame();
    h.up(arrow.x, arrow.y, 1);
    h.frame();
    for (Vec2 p : kPatches)
        moveTo(wipeFingerFor(p));
    EXPECT_EQ(flagsSet(), 0);
    h.advance(1.0);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(flagsSet(), 0);
}

}  // namespace
