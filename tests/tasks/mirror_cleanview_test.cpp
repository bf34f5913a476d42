// mirror_cleanview_test.cpp - the mirror task played with real touches: strokes
// counted per spot and forgotten on release, the hand-over to the napkin, the
// wipe to completion and the back rules that keep flags 10 to 14.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game.h"
#include "app/game_state.h"
#include "engine/director.h"
#include "game_test_support.h"
#include "headless/harness.h"
#include "tasks/mirror_cleanview.h"

namespace {

int countPlayed(headless::Harness& h, const std::string& file) {
    return h.audio().timesPlayed(file);
}

engine::Vec2 centre(const engine::Node* n) {
    const engine::Rect r = n->boundingBox();
    return {r.midX(), r.midY()};
}

class MirrorClean : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }

    // Opens the task and waits until touch is on (2.7 s).
    mirror_cleanview* open(bool waitForTouch = true) {
        engine::Director::instance().replaceScene(mirror_cleanview::scene());
        h.frame();
        auto* m = dynamic_cast<mirror_cleanview*>(h.screenNode());
        if (waitForTouch) h.advance(2.8);
        return m;
    }

    // Where the finger must be for the nozzle to sit on spot i's marker.
    static engine::Vec2 fingerOverSpot(mirror_cleanview* m, int i) {
        const engine::Vec2 marker = m->sprayMarker(i)->position();
        return {marker.x + 40, marker.y - 80};
    }

    // Picks the bottle, makes `moves` moves with the nozzle over spot i, lifts.
    void sprayStroke(mirror_cleanview* m, int i, int moves) {
        const engine::Vec2 f = fingerOverSpot(m, i);
        h.down(centre(m->sprayBottle()).x, centre(m->sprayBottle()).y);
        h.frame();
        for (int k = 0; k < moves; ++k) {
            h.move(f.x + static_cast<float>(k % 2), f.y);
            h.frame();
        }
        h.up(f.x, f.y);
        h.advance(0.3);  // the bottle is home again
    }

    void sprayNineSpots(mirror_cleanview* m) {
        for (int i = 0; i < 9; ++i)
            sprayStroke(m, i, 11);
    }

    // Picks the napkin, makes `moves` moves over bubble i, lifts.
    void wipeStroke(mirror_cleanview* m, int i, int moves) {
        const engine::Vec2 b = m->bubble(i)->position();
        const engine::Vec2 start = centre(m->napkinSprite());
        h.down(start.x, start.y);
        h.frame();
        for (int k = 0; k < moves; ++k) {
            h.move(b.x + static_cast<float>(k % 2), b.y);
            h.frame();
        }
        h.up(b.x, b.y);
        h.advance(0.3);
    }

    headless::Harness h;
};

TEST_F(MirrorClean, TouchesWaitForTheIntroAndOnlyTheBottleCanBePickedFirst) {
    mirror_cleanview* m = open(false);
    ASSERT_NE(m, nullptr);
    h.advance(1.0);
    EXPECT_EQ(countPlayed(h, "YOU NEED TO CLEAN THE MIRROR.mp3"), 1);
    h.advance(1.0);  // 2.0 s: touch still off
    sprayStroke(m, 0, 11);
    EXPECT_EQ(m->sprayedCount(), 0);
    EXPECT_EQ(countPlayed(h, "touch tap_mirror.mp3"), 0);

    h.advance(0.5);  // past 2.7 s
    const engine::Vec2 napkin = centre(m->napkinSprite());
    h.tap(napkin.x, napkin.y);  // the napkin waits for the spray phase to end
    EXPECT_FALSE(h.logged("nepkin 1"));
    sprayStroke(m, 0, 11);
    EXPECT_EQ(m->sprayedCount(), 1);
}

TEST_F(MirrorClean, ASpotSpraysOnTheEleventhMoveOfOneStroke) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    const float u = tidytot::uniformScale();

    // Ten moves spread over two strokes: the release forgets them.
    sprayStroke(m, 0, 5);
    sprayStroke(m, 0, 5);
    EXPECT_EQ(m->strokeCount(0), 0);
    EXPECT_EQ(m->bubble(0)->scaleX(), 0);
    sprayStroke(m, 0, 10);
    EXPECT_EQ(m->sprayedCount(), 0);
    EXPECT_FALSE(h.progress().has_value());

    sprayStroke(m, 0, 11);
    EXPECT_EQ(m->sprayedCount(), 1);
    EXPECT_FLOAT_EQ(m->bubble(0)->scaleX(), u);
    ASSERT_TRUE(h.progress().has_value());
    EXPECT_NEAR(*h.progress(), 7.14, 1e-9);  // progress_count starts at 1
    EXPECT_GE(countPlayed(h, "water spray.mp3"), 1);

    // A sprayed spot does not count again: the moves go to the next spot the mist
    // reaches (spot 9 lies within it), which sprays once.
    sprayStroke(m, 0, 11);
    EXPECT_EQ(m->sprayedCount(), 2);
    EXPECT_EQ(m->progressCount(), 3);
    EXPECT_FLOAT_EQ(m->bubble(8)->scaleX(), u);
}

TEST_F(MirrorClean, TheNinthSpotShowsEveryBubbleAndHandsOverOnce) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    sprayNineSpots(m);
    EXPECT_TRUE(m->allBubblesShown());
    for (int i = 0; i < mirror_cleanview::kSpots; ++i)
        EXPECT_GT(m->bubble(i)->scaleX(), 0) << "bubble " << i + 1;
    EXPECT_NEAR(*h.progress(), 10 * 3.57, 1e-9);

    // Spot 10 no longer sprays, even before the hand-over.
    sprayStroke(m, 9, 11);
    EXPECT_EQ(m->sprayedCount(), 9);
    EXPECT_EQ(m->progressCount(), 10);
    EXPECT_FALSE(m->napkinReady());

    h.advance(2.0);
    EXPECT_TRUE(m->napkinReady());
    EXPECT_FALSE(m->dustSprite()->isVisible());
    EXPECT_EQ(m->napkinSprite()->opacity(), 255);
    EXPECT_EQ(m->sprayBottle()->opacity(), 100);
    EXPECT_EQ(countPlayed(h, "very weldone.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "wipe it off properly.mp3"), 1);

    // The bottle is parked for good.
    const size_t taps = countPlayed(h, "touch tap_mirror.mp3");
    const engine::Vec2 bottle = centre(m->sprayBottle());
    h.tap(bottle.x, bottle.y);
    EXPECT_EQ(static_cast<size_t>(countPlayed(h, "touch tap_mirror.mp3")), taps);
    h.advance(3.0);
    EXPECT_EQ(countPlayed(h, "very weldone.mp3"), 1);
}

TEST_F(MirrorClean, WipingBubblesOneToTenFinishesAndReturnsToTheBedroom) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    sprayNineSpots(m);
    h.advance(2.1);
    ASSERT_TRUE(m->napkinReady());

    // Fifteen moves over two strokes leave the bubble.
    wipeStroke(m, 5, 8);
    wipeStroke(m, 5, 8);
    EXPECT_EQ(touch_dumy_mirror6, 0);
    wipeStroke(m, 5, 16);
    EXPECT_EQ(touch_dumy_mirror6, 1);
    EXPECT_EQ(m->bubble(5)->opacity(), 0);
    EXPECT_TRUE(h.logged("nepkin 1"));

    // The rest out of order (each bubble the lowest unwiped one under the
    // napkin); 11 to 14 are left alone.
    for (int i : {4, 7, 2, 1, 0, 3, 9, 8}) {
        wipeStroke(m, i, 16);
        EXPECT_EQ(mirror_cleanview::bubbleFlag(i), 1) << "bubble " << i + 1;
    }
    EXPECT_FALSE(mirror_cleanview::mirrorClean());
    EXPECT_EQ(h.screen(), "mirror_cleanview");
    wipeStroke(m, 6, 16);

    EXPECT_TRUE(mirror_cleanview::mirrorClean());
    for (int i = 10; i < mirror_cleanview::kSpots; ++i)
        EXPECT_EQ(mirror_cleanview::bubbleFlag(i), 0) << "bubble " << i + 1;
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    EXPECT_EQ(countPlayed(h, "wow it's so clean.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);
    const int picks = h.countLog("nepkin 1");
    const engine::Vec2 napkin = centre(m->napkinSprite());
    h.tap(napkin.x, napkin.y);  // touch is off now
    EXPECT_EQ(h.countLog("nepkin 1"), picks);

    h.advance(2.5);
    EXPECT_EQ(h.screen(), "mirror_cleanview");
    h.advance(0.5);
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(touch_dumy_mirror10, 1);
}

TEST_F(MirrorClean, BackKeyAfterTheLastBubbleLeavesAtOnceByOneSwitch) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    sprayNineSpots(m);
    h.advance(2.1);
    for (int i : {5, 4, 7, 2, 1, 0, 3, 9, 8, 6})
        wipeStroke(m, i, 16);
    ASSERT_TRUE(mirror_cleanview::mirrorClean());
    const int hubs = game_tests::timesStarted(h, "cloth_backview");
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    h.advance(4.0);  // the cancelled hand-over never switches again
    EXPECT_EQ(game_tests::timesStarted(h, "cloth_backview"), hubs + 1);
    EXPECT_TRUE(mirror_cleanview::mirrorClean());
}

TEST_F(MirrorClean, BackRulesNeverClearFlagsTenToFourteen) {
    struct Case {
        const char* name;
        bool finishedBefore;  // flags 1..10 already set
        bool arrow;           // back arrow instead of the back key
        uint8_t expectFlag1;
    };
    for (const Case c :
         {Case{"key, unfinished", false, false, 0}, Case{"arrow, unfinished", false, true, 0},
          Case{"key, finished", true, false, 1}, Case{"arrow, finished", true, true, 0}}) {
        SCOPED_TRACE(c.name);
        tidytot::resetGameState();
        for (int i = c.finishedBefore ? 0 : 9; i < mirror_cleanview::kSpots; ++i)
            mirror_cleanview::bubbleFlag(i) = 1;
        mirror_cleanview* m = open();
        ASSERT_NE(m, nullptr);
        if (c.arrow) {
            h.tap(m->backButton()->position().x, m->backButton()->position().y);
            EXPECT_EQ(h.screen(), "mirror_cleanview");
            h.advance(0.5);
        } else {
            h.back();
            h.frame();
        }
        h.frame();
        EXPECT_EQ(h.screen(), "cloth_backview");
        EXPECT_EQ(touch_dumy_mirror1, c.expectFlag1);
        EXPECT_EQ(touch_dumy_mirror9, c.expectFlag1);
        for (int i = 9; i < mirror_cleanview::kSpots; ++i)
            EXPECT_EQ(mirror_cleanview::bubbleFlag(i), 1) << "flag " << i + 1;
    }
}

TEST_F(MirrorClean, ABubbleLeftSetFromAnEarlierVisitCannotBeWipedAgain) {
    touch_dumy_mirror10 = 1;
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    sprayNineSpots(m);
    h.advance(2.1);
    // Bubble 10's neighbours under the napkin first, lowest first.
    for (int i : {5, 4, 7, 2, 0, 3})
        wipeStroke(m, i, 16);
    const int before = m->progressCount();
    wipeStroke(m, 9, 20);
    EXPECT_EQ(m->progressCount(), before);
    EXPECT_EQ(m->bubble(9)->opacity(), 255);
    EXPECT_EQ(h.screen(), "mirror_cleanview");
}

// --- small fingers -------------------------------------------------------------------

TEST_F(MirrorClean, OnlyTheFingerHoldingTheBottleSpraysAndACancelPutsItBack) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    const engine::Vec2 bottle = centre(m->sprayBottle()), rest = m->sprayBottle()->position();
    const engine::Vec2 f = fingerOverSpot(m, 0);
    h.down(bottle.x, bottle.y, 0);
    h.down(100, 650, 1);
    h.frame();
    for (int k = 0; k < 12; ++k) {  // the other finger strokes the spot: nothing counts
        h.move(f.x + static_cast<float>(k % 2), f.y, 1);
        h.frame();
    }
    EXPECT_EQ(m->strokeCount(0), 0);
    h.move(f.x, f.y, 0);
    h.frame();
    h.cancel(f.x, f.y, 0);
    h.frame();
    h.advance(0.3);
    EXPECT_EQ(m->sprayBottle()->position(), rest);
    EXPECT_FALSE(m->heldPiece().isHeld());
    for (int k = 0; k < 12; ++k) {  // finger 1 is still down and holds nothing
        h.move(f.x + static_cast<float>(k % 2), f.y, 1);
        h.frame();
    }
    EXPECT_EQ(m->sprayedCount(), 0);
}

TEST_F(MirrorClean, ASecondFingerStillWipingAfterTheBackArrowSetsNoFlag) {
    mirror_cleanview* m = open();
    ASSERT_NE(m, nullptr);
    sprayNineSpots(m);
    sprayStroke(m, 9, 11);
    h.advance(3.0);
    ASSERT_TRUE(m->napkinReady());
    const engine::Vec2 napkin = centre(m->napkinSprite());
    h.down(napkin.x, napkin.y, 0);
    h.frame();
    const engine::Vec2 arrow = m->backButton()->position();
    h.down(arrow.x, arrow.y, 1);
    h.frame();
    h.up(arrow.x, arrow.y, 1);
    h.frame();
    const engine::Vec2 b = m->bubble(0)->position();
    for (int k = 0; k < 12; ++k) {
        h.move(b.x + static_cast<float>(k % 2), b.y, 0);
        h.frame();
    }
    EXPECT_EQ(mirror_cleanview::bubbleFlag(0), 0);
    h.advance(1.0);
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(mirror_cleanview::bubbleFlag(0), 0);
}

}  // namespace
