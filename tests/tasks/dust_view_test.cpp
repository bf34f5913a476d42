// dust_view_test.cpp - the dust task played headless: the dealing of the floor
// spots, picking, tossing through the bin's mouth, returning home, the hint
// hand, completion and the ways back to the hub.
#include "tasks/dust_view.h"

#include <gtest/gtest.h>

#include "game_test_support.h"
#include "living_room_task_fixture.h"

namespace {

using engine::Vec2;
using living_room_tests::countPlayed;
using living_room_tests::openTask;

constexpr Vec2 kSpots[8] = {{156, 301}, {347, 301}, {447, 362}, {583, 325},
                            {260, 182}, {435, 198}, {583, 177}, {258, 351}};
uint8_t* const kFlags[8] = {&dust1_touch_end, &dust2_touch_end, &dust3_touch_end, &dust4_touch_end,
                            &dust5_touch_end, &dust6_touch_end, &dust7_touch_end, &dust8_touch_end};
constexpr Vec2 kMouth{878, 280};  // the middle of the bin's mouth

int heapsOnFloor() {
    int n = 0;
    for (uint8_t* f : kFlags)
        n += *f;
    return n;
}

class DustTask : public ::testing::Test {
  protected:
    // Every draw of the dealing returns 0 (heap k on spot k) unless a test queues more.
    void open(std::vector<uint32_t> draws = std::vector<uint32_t>(8, 0)) {
        view = openTask<dust_view>(h, [&] {
            for (uint32_t d : draws)
                h.queueRandom(d);
        });
        ASSERT_NE(view, nullptr);
    }
    void playReady() { h.advance(2.6); }
    void moveTo(Vec2 p) {
        h.move(p.x, p.y);
        h.frame();
    }
    void pickHeap(int index) {
        Vec2 p = view->heap(index)->position();
        h.down(p.x, p.y);
        h.frame();
        ASSERT_TRUE(view->heapHeld(index));
    }
    void tossHeap(int index) {
        pickHeap(index);
        moveTo(kMouth);
        h.up(kMouth.x, kMouth.y);
        h.frame();
        ASSERT_EQ(*kFlags[index], 0);
    }

    headless::Harness h;
    dust_view* view = nullptr;
};

struct DealCase {
    uint32_t lastDraw;
    int rotation;
};

class DustDealing : public DustTask, public ::testing::WithParamInterface<DealCase> {};

// Eight draws are made; the spots follow the last one, taken modulo 8.
TEST_P(DustDealing, OnlyTheLastOfEightDrawsPlacesTheHeaps) {
    std::vector<uint32_t> draws = {3, 5, 1, 6, 2, 4, 7};
    draws.push_back(GetParam().lastDraw);
    open(draws);
    const int r = GetParam().rotation;
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(view->heap(k)->position(), kSpots[(k + r) % 8]) << "heap " << k + 1;
        EXPECT_EQ(view->homePoint(k), kSpots[(k + r) % 8]);
    }
    std::vector<std::string> dealt;
    for (const std::string& line : h.logs())
        if (line.rfind("Rand no is ", 0) == 0) dealt.push_back(line);
    ASSERT_EQ(dealt.size(), 8u);
    EXPECT_EQ(dealt.back(), "Rand no is " + std::to_string(r + 1));
    EXPECT_EQ(view->hintHand()->position(), kSpots[(2 + r) % 8]);  // heap 3's home
}

INSTANTIATE_TEST_SUITE_P(Draws, DustDealing,
                         ::testing::Values(DealCase{0, 0}, DealCase{1, 1}, DealCase{13, 5},
                                           DealCase{0xFFFFFFFFu, 7}));

TEST_F(DustTask, IntroSpeaksAtHalfASecondAndIgnoresTouchesUntilTwoAndAHalf) {
    open();
    h.advance(0.45);
    EXPECT_EQ(countPlayed(h, "lets clean the floor.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "lets clean the floor.mp3"), 1);
    h.advance(1.85);  // 2.4 s
    Vec2 p = view->heap(0)->position();
    h.down(p.x, p.y);
    h.frame();
    EXPECT_FALSE(view->heapHeld(0));
    h.up(p.x, p.y);
    h.advance(0.15);
    h.down(p.x, p.y);
    h.frame();
    EXPECT_TRUE(view->heapHeld(0));
}

TEST_F(DustTask, TheHintHandGrowsInAtTwoSecondsAndLoopsFromHeapThreeToTheBin) {
    open();
    h.advance(1.95);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    h.advance(0.4);  // 0.3 s to grow
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.7f);
    h.advance(1.0);  // at the bin's mouth, then it shrinks away
    EXPECT_EQ(view->hintHand()->position(), Vec2(888, 288));
}

TEST_F(DustTask, BackKeyDuringTheIntroWorks) {
    open();
    dust4_touch_end = 0;
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(heapsOnFloor(), 8);
}

TEST_F(DustTask, AHeapReachingTheMouthIsTossedWhileTheFingerIsStillDown) {
    open();
    playReady();
    pickHeap(4);
    h.queueRandom(2);  // the reward draw: row 2
    moveTo({600, 250});
    EXPECT_EQ(dust5_touch_end, 1);
    moveTo(kMouth);
    EXPECT_EQ(dust5_touch_end, 0);
    EXPECT_NEAR(*h.progress(), 12.5, 1e-9);
    EXPECT_EQ(countPlayed(h, "object throw in dustbin.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "very weldone.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), 1);
    EXPECT_EQ(view->tossBurst()->position(), Vec2(890, 289));

    // Further moves of that touch do nothing: the heap hops in, spins and vanishes.
    moveTo({300, 300});
    h.advance(0.85);
    EXPECT_EQ(view->heap(4)->position(), Vec2(892, 280));
    EXPECT_FLOAT_EQ(view->heap(4)->scaleX(), 0);
    EXPECT_EQ(view->tossBurst()->position(), Vec2(3500, 265));
    h.advance(0.4);  // the bin's rock of 4 x 0.3 s is over
    EXPECT_FLOAT_EQ(view->dustbinSprite()->rotation(), 0);
}

// The drawn bin takes a heap whose middle is over it, far from its mouth too.
TEST_F(DustTask, AHeapOverTheDrawnBinIsTossed) {
    open();
    playReady();
    pickHeap(4);
    const engine::Rect bin = view->dustbinSprite()->boundingBox();
    const Vec2 low{bin.midX(), bin.minY() + 4};
    moveTo(low);
    ASSERT_FALSE(view->heap(4)->boundingBox().intersectsRect(view->mouthRect()))
        << "the point must lie away from the mouth";
    EXPECT_EQ(dust5_touch_end, 0);
    EXPECT_EQ(countPlayed(h, "object throw in dustbin.mp3"), 1);
}

// A heap in the bin is out of every later test: touching it as it lands, or
// after, picks nothing and leaves the bin still.
TEST_F(DustTask, ATossedHeapCanNeverBePickedAgain) {
    open();
    playReady();
    tossHeap(0);
    const int tapsBefore = countPlayed(h, "touch tap.mp3");
    for (double wait : {0.35, 0.5, 1.0}) {
        h.advance(wait);
        const Vec2 at = view->heap(0)->position();
        h.down(at.x, at.y);
        h.frame();
        moveTo({300, 600});
        h.up(300, 600);
        h.frame();
    }
    EXPECT_EQ(countPlayed(h, "touch tap.mp3"), tapsBefore);
    EXPECT_FALSE(view->heapHeld(1));
    h.advance(1.5);
    EXPECT_EQ(view->dustbinSprite()->numberOfRunningActions(), 0) << "the bin trembles on";
    EXPECT_FLOAT_EQ(view->heap(0)->scaleX(), 0);
    EXPECT_EQ(view->heap(0)->position(), Vec2(892, 280));
}

TEST_F(DustTask, ARewardDrawAboveNineIsSilent) {
    open();
    playReady();
    h.queueRandom(12);
    tossHeap(0);
    for (const char* voice : tidytot::kRewardVoices)
        EXPECT_EQ(countPlayed(h, voice), 0) << voice;
}

TEST_F(DustTask, WhereTwoHeapsOverlapTheLowerNumberedOneIsPicked) {
    open();
    playReady();
    // Heaps 2 and 8 (spots 2 and 8) overlap around this point.
    h.down(303, 326);
    h.frame();
    EXPECT_TRUE(view->heapHeld(1));
    EXPECT_FALSE(view->heapHeld(7));
    moveTo({400, 500});
    EXPECT_EQ(view->heap(1)->position(), Vec2(400, 500));
    EXPECT_EQ(view->heap(7)->position(), kSpots[7]);
}

TEST_F(DustTask, ATouchThatBeginsOnNoHeapMovesNothing) {
    open();
    playReady();
    h.down(700, 600);
    h.frame();
    moveTo(kSpots[0]);
    moveTo(kMouth);
    EXPECT_EQ(view->heap(0)->position(), kSpots[0]);
    EXPECT_EQ(heapsOnFloor(), 8);
}

int heapsHeld(const dust_view* view) {
    int n = 0;
    for (int k = 0; k < 8; ++k)
        n += view->heapHeld(k);
    return n;
}

// A heap belongs to the finger that picked it: other fingers neither move nor
// release it, and its own finger's lift sends it home wherever it lifts.
TEST_F(DustTask, OnlyTheFingerThatPickedAHeapMovesAndReleasesIt) {
    open();
    playReady();
    // Two fingers down in one frame pick one heap.
    h.down(kSpots[0].x, kSpots[0].y, 0);
    h.down(kSpots[3].x, kSpots[3].y, 1);
    h.frame();
    ASSERT_TRUE(view->heapHeld(0));
    EXPECT_EQ(heapsHeld(view), 1);
    h.move(kMouth.x, kMouth.y, 1);
    h.frame();
    h.move(400, 500, 0);
    h.frame();
    EXPECT_EQ(view->heap(3)->position(), kSpots[3]);
    EXPECT_EQ(view->heap(0)->position(), Vec2(400, 500));
    EXPECT_EQ(heapsOnFloor(), 8);
    h.up(kMouth.x, kMouth.y, 1);
    h.frame();
    EXPECT_TRUE(view->heapHeld(0));

    // A flick: the finger lifts far from its last move.
    h.move(450, 520, 0);
    h.frame();
    h.up(700, 620, 0);
    h.frame();
    EXPECT_EQ(heapsHeld(view), 0);
    h.advance(0.75);
    EXPECT_EQ(view->heap(0)->position(), kSpots[0]);
    EXPECT_EQ(view->dustbinSprite()->numberOfRunningActions(), 0) << "the bin trembles on";
}

// A cancelled touch, or a lift while touch is off, sends the heap home; the
// next touch on the empty floor drags nothing into the bin.
TEST_F(DustTask, ACancelOrALiftWhileTouchIsOffSendsTheHeapHome) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "lift while touch is off");
        open();
        playReady();
        pickHeap(5);
        moveTo({700, 450});
        if (cancel) {
            h.cancel(700, 450);
        } else {
            view->setTouchEnabled(false);
            h.up(700, 450);
        }
        h.frame();
        EXPECT_FALSE(view->heapHeld(5));
        view->setTouchEnabled(true);
        h.advance(0.75);
        EXPECT_EQ(view->heap(5)->position(), kSpots[5]);

        h.down(700, 600);
        h.frame();
        moveTo(kMouth);
        h.up(kMouth.x, kMouth.y);
        h.frame();
        EXPECT_EQ(view->heap(5)->position(), kSpots[5]);
        EXPECT_EQ(heapsOnFloor(), 8);
    }
}

// Touching the place where a tossed heap vanished, again and again, never
// leaves the bin trembling with one more wobble each time.
TEST_F(DustTask, TapsWhereAHeapVanishedLeaveTheBinStill) {
    open();
    playReady();
    tossHeap(0);
    h.advance(1.5);  // the heap has landed and the bin's rock is over
    const Vec2 landed = view->heap(0)->position();
    for (int i = 0; i < 20; ++i) {
        h.down(landed.x, landed.y);
        h.frame();
        EXPECT_LE(view->dustbinSprite()->numberOfRunningActions(), 1);
        h.up(landed.x, landed.y);
        h.frame();
    }
    EXPECT_EQ(view->dustbinSprite()->numberOfRunningActions(), 0);
    EXPECT_EQ(heapsOnFloor(), 7);
}

TEST_F(DustTask, ReleasedElsewhereAHeapHopsHomeAndTheHintIsGoneForGood) {
    open();
    playReady();
    pickHeap(2);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    moveTo({700, 500});
    h.up(700, 500);
    h.frame();
    EXPECT_FALSE(view->heapHeld(2));
    h.advance(0.75);
    EXPECT_EQ(view->heap(2)->position(), kSpots[2]);
    EXPECT_EQ(dust3_touch_end, 1);
    h.advance(3.0);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
}

TEST_F(DustTask, AllEightInTheBinBlinkTheStarsSpeakAndReturnAfterThreeSeconds) {
    open();
    playReady();
    for (int k = 0; k < 8; ++k)
        tossHeap(k);
    EXPECT_NEAR(*h.progress(), 100, 1e-9);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_TRUE(view->starsParticles()->isVisible());
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);
    const double finished = h.time() - 2 * headless::Harness::kFrame;  // the last toss's move

    h.advance(finished + 0.95 - h.time());
    EXPECT_EQ(countPlayed(h, "aww it's all clean.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "aww it's all clean.mp3"), 1);
    h.advance(finished + 2.95 - h.time());
    EXPECT_EQ(h.screen(), "dust_view");
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "book_backview");
    EXPECT_EQ(heapsOnFloor(), 0);
}

TEST_F(DustTask, BackKeyWithSevenInTheBinPutsAllEightBack) {
    open();
    playReady();
    for (int k = 0; k < 7; ++k)
        tossHeap(k);
    ASSERT_EQ(heapsOnFloor(), 1);
    h.back();
    h.frame();
    EXPECT_EQ(heapsOnFloor(), 8);
    EXPECT_EQ(h.screen(), "book_backview");
}

// The eighth toss hands over to the hub: from then on the back key changes
// nothing, and the hub comes at its time with the floor swept.
TEST_F(DustTask, BackKeyAfterAllEightInTheBinKeepsThemAndLeavesAtOnce) {
    open();
    playReady();
    for (int k = 0; k < 8; ++k)
        tossHeap(k);
    const int hubs = game_tests::timesStarted(h, "book_backview");
    h.back();
    h.back();
    h.frame();
    EXPECT_EQ(heapsOnFloor(), 0);
    EXPECT_EQ(h.screen(), "book_backview");
    h.advance(3.0);  // the hand-over it cancelled never comes
    EXPECT_EQ(game_tests::timesStarted(h, "book_backview"), hubs + 1);
    EXPECT_EQ(heapsOnFloor(), 0);
}

TEST_F(DustTask, BackArrowPutsEveryHeapBackAndReturnsAfterHalfASecond) {
    open();
    playReady();
    tossHeap(0);
    // A second finger holds heap 3 while the first taps the arrow.
    h.down(kSpots[2].x, kSpots[2].y, 1);
    h.frame();
    const Vec2 arrow = view->backButton()->position();
    EXPECT_EQ(arrow, Vec2(50, 706));
    const double tapped = h.time();  // the arrow's begin comes with the next frame
    h.tap(arrow.x, arrow.y);
    EXPECT_EQ(heapsOnFloor(), 8);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    // Nothing can be tossed in the half second before the hub, by the finger
    // already down or a new one, and the back key changes nothing.
    h.move(kMouth.x, kMouth.y, 1);
    h.frame();
    h.drag(kSpots[1].x, kSpots[1].y, kMouth.x, kMouth.y, 2, 0.05);
    EXPECT_EQ(heapsOnFloor(), 8);
    const size_t events = h.audio().events().size();
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "dust_view");
    EXPECT_EQ(h.audio().events().size(), events);
    h.advance(tapped + 0.45 - h.time());
    EXPECT_EQ(h.screen(), "dust_view");
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "book_backview");
}

}  // namespace
