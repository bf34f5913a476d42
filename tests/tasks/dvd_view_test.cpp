// dvd_view_test.cpp - the DVD task played headless: dealing the discs, intro
// timings, picking, filling the lowest free rack place, the log lines, going
// home, the TV prompt and switch, completion and the ways back.
#include "tasks/dvd_view.h"

#include <gtest/gtest.h>

#include "game_test_support.h"
#include "living_room_task_fixture.h"

namespace {

using living_room_tests::countPlayed;
using living_room_tests::openTask;

// Each byte is 1 while its rack place is free and 0 once it is filled, so the tests read the
// task's result straight from the game's globals. Index 0 is place 1.
uint8_t* const kPlaces[7] = {&manage_dvd1, &manage_dvd2, &manage_dvd3, &manage_dvd4,
                             &manage_dvd5, &manage_dvd6, &manage_dvd7};
// Lower-left corners of the rack places' 1 x 1 drop squares.
constexpr engine::Vec2 kDrop[7] = {{302, 275}, {363, 270}, {424, 267}, {487, 273},
                                   {559, 269}, {632, 271}, {711, 275}};
// Resting points of the discs on screen. With rotation 0, disc k lies on kSpots[k - 1]; with
// rotation r it lies on kSpots[(k - 1 + r) % 7].
constexpr engine::Vec2 kSpots[7] = {{427, 128}, {659, 126}, {536, 181}, {311, 161},
                                    {362, 411}, {557, 455}, {681, 417}};

// Adds up the flags, which works as a count because each is 0 or 1: 7 means an empty rack, 0 a
// full one.
int freePlaces() {
    int n = 0;
    for (uint8_t* f : kPlaces)
        n += *f;
    return n;
}

// Opens the task with a known deal and offers touch helpers. Disc and place numbers are 1-based as
// in the game, while the tables above are 0-based.
class DvdTask : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 7; ++i)
            h.queueRandom(0);  // rotation 0: disc k on spot k
        // The random values must be queued before this call, because the discs are dealt while the
        // scene opens.
        view = openTask<dvd_view>(h);
        ASSERT_NE(view, nullptr);
    }
    // Touch comes on 3 s into the task, so 3.05 s is just enough for a disc to be picked.
    void ready() { h.advance(3.05); }
    engine::Vec2 discAt(int k) const { return view->disc(k)->position(); }
    // Picks disc k, moves it once to `to`, lifts the finger there.
    void carry(int k, engine::Vec2 to) {
        // The start is read from the live node, so a disc is found wherever it lies now. A frame
        // after each event lets the task handle the pick, the move and the release one at a time.
        const engine::Vec2 from = discAt(k);
        h.down(from.x, from.y);
        h.frame();
        h.move(to.x, to.y);
        h.frame();
        h.up(to.x, to.y);
        h.frame();
    }
    // Adding half a unit to the corner aims at the middle of the 1 x 1 square. Place 6, for
    // example, has its corner at (632, 271), so the finger goes to (632.5, 271.5).
    void fill(int k, int place) { carry(k, kDrop[place - 1] + engine::Vec2{0.5f, 0.5f}); }
    void fillAll() {
        for (int k = 1; k <= 7; ++k)
            fill(k, k);
    }
    // Asserts nothing itself, so it serves equally for a tap that the task is expected to ignore.
    void tapTv() {
        const engine::Vec2 tv = view->tv()->position();
        h.tap(tv.x, tv.y);
    }

    headless::Harness h;
    // Borrowed from the running scene and never deleted here.
    dvd_view* view = nullptr;
};

// Disc 1 has two wordings of its own, one for place 1 and one for the later places tried here; the
// other discs share a third. The odd word order is expected text and must match exactly.
TEST(DvdLog, PlacedLinesUseThreeFormsWithOrdinals) {
    EXPECT_EQ(dvd_view::placedLogLine(1, 1), "dvd 1 is set in 1st position..");
    EXPECT_EQ(dvd_view::placedLogLine(1, 3), "dvd 1 is in 3rd position set..");
    EXPECT_EQ(dvd_view::placedLogLine(1, 7), "dvd 1 is in 7th position set..");
    EXPECT_EQ(dvd_view::placedLogLine(4, 6), "dvd 4 set in 6th position..");
    EXPECT_EQ(dvd_view::placedLogLine(2, 1), "dvd 2 set in 1st position..");
    EXPECT_EQ(dvd_view::placedLogLine(7, 2), "dvd 7 set in 2nd position..");
    // A disc or place number outside 1 to 7 gives an empty line.
    EXPECT_EQ(dvd_view::placedLogLine(0, 1), "");
    EXPECT_EQ(dvd_view::placedLogLine(3, 8), "");
}

TEST_F(DvdTask, OnlyTheLastOfSevenDrawsDealsTheDiscs) {
    // Needs its own harness, since SetUp has already dealt the fixture's discs with seven zeros.
    headless::Harness other;
    for (uint32_t v : {5u, 5u, 5u, 5u, 5u, 5u, 9u})
        other.queueRandom(v);  // last: 9 % 7 = 2
    auto* v = openTask<dvd_view>(other);
    ASSERT_NE(v, nullptr);
    // The log shows the draw modulo 7 plus one: 5 is logged as 6, and 9 becomes 2 and is logged as
    // 3.
    EXPECT_EQ(other.countLog("Rand no is 6"), 6);
    EXPECT_EQ(other.countLog("Rand no is 3"), 1);
    other.advance(1.05);
    for (int k = 1; k <= 7; ++k) {
        // The last draw rotates the deal by 2: disc 1 lies on kSpots[2], and disc 6 wraps round to
        // (5 + 2) % 7 = 0, the first spot.
        const engine::Vec2 spot = kSpots[(k - 1 + 2) % 7];
        EXPECT_FLOAT_EQ(v->disc(k)->position().x, spot.x) << k;
        EXPECT_FLOAT_EQ(v->disc(k)->position().y, spot.y) << k;
    }
}

TEST_F(DvdTask, IntroPromptAtOneSecondTouchFromThreeReminderAtFiveAndAHalf) {
    h.advance(0.95);
    EXPECT_EQ(countPlayed(h, "let's arrange the DVD.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "let's arrange the DVD.mp3"), 1);
    h.advance(1.85);  // 2.9 s
    // The same touch is tried on both sides of the 3 s mark: ignored at 2.9 s, accepted after
    // another 0.15 s.
    const engine::Vec2 d = discAt(1);
    h.down(d.x, d.y);
    h.frame();
    EXPECT_FALSE(view->discHeld(1));
    h.up(d.x, d.y);
    h.advance(0.15);
    h.down(d.x, d.y);
    h.frame();
    EXPECT_TRUE(view->discHeld(1));
    h.up(d.x, d.y);
    // Working from h.time() absorbs the frames spent on the touches above, so the clock stops
    // shortly before 5.5 s and the next 0.15 s crosses it.
    h.advance(5.4 - h.time() + 0.05);
    EXPECT_EQ(countPlayed(h, "place them 1 by 1.mp3"), 0);
    h.advance(0.15);
    EXPECT_EQ(countPlayed(h, "place them 1 by 1.mp3"), 1);
}

TEST_F(DvdTask, PickingStopsTheSpinLowerDiscWinsAndRackGlows) {
    ready();
    // Put disc 3 over disc 2: a touch there picks disc 2.
    view->disc(3)->stopAllActions();
    // The disc's actions are stopped first so that none of them can move or turn it after it is
    // placed here.
    view->disc(3)->setPosition(discAt(2));
    const engine::Vec2 at = discAt(2);
    h.down(at.x, at.y);
    h.frame();
    EXPECT_TRUE(view->discHeld(2));
    EXPECT_FALSE(view->discHeld(3));
    EXPECT_TRUE(view->rackGlow()->isVisible());
    EXPECT_EQ(countPlayed(h, "CD touch tap.mp3"), 1);
    // Read while the disc is held and compared half a second later, with the finger still down.
    const float rotation = view->disc(2)->rotation();
    h.advance(0.5);
    EXPECT_FLOAT_EQ(view->disc(2)->rotation(), rotation);  // no longer spinning
}

TEST_F(DvdTask, ATouchBegunOnNothingMovesNoDisc) {
    ready();
    const engine::Vec2 d = discAt(4);
    // Starts on empty space, then crosses disc 4 on the way to place 1. A disc is picked only
    // where a touch begins, so passing over one must not take it along.
    h.down(200, 600);
    h.frame();
    h.move(d.x, d.y);
    h.frame();
    h.move(kDrop[0].x, kDrop[0].y);
    h.frame();
    h.up(kDrop[0].x, kDrop[0].y);
    h.frame();
    EXPECT_EQ(discAt(4), d);
    EXPECT_EQ(freePlaces(), 7);
}

TEST_F(DvdTask, FillingAPlaceShowsItsPictureAndAdvancesTheBar) {
    ready();
    // Disc and place numbers differ on purpose: any free place accepts the disc, and the log line
    // names both.
    fill(4, 6);
    EXPECT_EQ(manage_dvd6, 0);
    EXPECT_EQ(freePlaces(), 6);
    EXPECT_TRUE(h.logged("dvd 4 set in 6th position.."));
    EXPECT_FLOAT_EQ(view->rackPicture(6)->scaleX(), 1.2f * tidytot::uniformScale());
    // Pictures of empty places and discs already placed are hidden by a scale of 0, whereas the
    // glow is hidden through its visibility.
    EXPECT_EQ(view->rackPicture(5)->scaleX(), 0);
    EXPECT_EQ(view->disc(4)->scaleX(), 0);
    EXPECT_FALSE(view->rackGlow()->isVisible());
    ASSERT_TRUE(h.progress().has_value());
    // The bar has eight equal steps of 12.5, seven for the discs and one for the TV. Three discs
    // therefore give 37.5 further down.
    EXPECT_DOUBLE_EQ(*h.progress(), 12.5);
    EXPECT_EQ(countPlayed(h, "CD put tap.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), 1);

    fill(1, 1);
    fill(1 + 1, 3);  // disc 1 is placed; disc 2 into place 3
    EXPECT_TRUE(h.logged("dvd 1 is set in 1st position.."));
    EXPECT_TRUE(h.logged("dvd 2 set in 3rd position.."));
    EXPECT_DOUBLE_EQ(*h.progress(), 37.5);
}

TEST_F(DvdTask, TheLowestFreePlaceUnderTheDiscWinsAndAFullPlaceTakesNoSecond) {
    ready();
    // Between places 1 and 2 the disc covers both drop squares.
    const engine::Vec2 between{333, 272};
    carry(5, between);
    EXPECT_EQ(manage_dvd1, 0);
    EXPECT_EQ(manage_dvd2, 1);
    carry(6, between);
    EXPECT_EQ(manage_dvd2, 0);
    // Only the filled place 1 under it, on the lit rack: the nearest free place takes it.
    carry(7, kDrop[0] - engine::Vec2{30, 0});
    EXPECT_EQ(freePlaces(), 4);
    EXPECT_EQ(manage_dvd3, 0);
    // Below the lit rack nothing takes it: it stays in play and goes home.
    const engine::Rect rack = view->rackGlow()->boundingBox();
    carry(4, {kDrop[0].x - 30, rack.origin.y - 40});
    EXPECT_EQ(freePlaces(), 4);
    EXPECT_GT(view->disc(4)->scaleX(), 0);
    h.advance(0.7);
    EXPECT_FLOAT_EQ(discAt(4).x, kSpots[3].x);
    EXPECT_FLOAT_EQ(discAt(4).y, kSpots[3].y);
}

// The rack glows while a disc is held, and a disc let go anywhere on the glow
// fills the free place nearest to it, though it touches no place's small
// square: the far ends of the rack, and between two places.
TEST_F(DvdTask, ADiscAnywhereOnTheLitRackFillsTheNearestFreePlace) {
    ready();
    const engine::Rect rack = view->rackGlow()->boundingBox();
    const engine::Vec2 leftEnd{rack.origin.x + 8, rack.origin.y + rack.size.height - 8};
    const engine::Vec2 rightEnd{rack.origin.x + rack.size.width - 8, rack.origin.y + 8};
    carry(1, leftEnd);
    EXPECT_EQ(manage_dvd1, 0);
    carry(2, rightEnd);
    EXPECT_EQ(manage_dvd7, 0);
    carry(3, leftEnd);  // place 1 is full: place 2 is the nearest free one
    EXPECT_EQ(manage_dvd2, 0);
    EXPECT_EQ(freePlaces(), 4);
}

TEST_F(DvdTask, APlacedDiscNeitherFillsASecondPlaceNorComesBack) {
    ready();
    const engine::Vec2 from = discAt(1);
    h.down(from.x, from.y);
    h.frame();
    h.move(kDrop[0].x + 0.5f, kDrop[0].y + 0.5f);
    h.frame();
    // The place fills during the move, before the finger lifts, so the same touch can go on to
    // another place.
    ASSERT_EQ(manage_dvd1, 0);
    // Its point-sized box passes exactly over place 3's drop square.
    h.move(kDrop[2].x + 0.5f, kDrop[2].y + 0.5f);
    h.frame();
    EXPECT_EQ(manage_dvd3, 1);
    h.up(kDrop[2].x, kDrop[2].y);
    h.advance(0.7);
    // Back home unseen; a touch on that very point does not pick it again.
    ASSERT_NEAR(discAt(1).x, from.x, 0.01);
    ASSERT_NEAR(discAt(1).y, from.y, 0.01);
    h.down(from.x, from.y);
    h.frame();
    EXPECT_FALSE(view->discHeld(1));
    EXPECT_EQ(view->disc(1)->scaleX(), 0);
}

TEST_F(DvdTask, ReleasedDiscGoesHomeUprightAndStill) {
    ready();
    carry(3, {800, 600});
    h.advance(0.6);
    EXPECT_FLOAT_EQ(discAt(3).x, kSpots[2].x);
    EXPECT_FLOAT_EQ(discAt(3).y, kSpots[2].y);
    EXPECT_FLOAT_EQ(view->disc(3)->rotation(), 0);
    EXPECT_FLOAT_EQ(view->disc(3)->scaleX(), tidytot::uniformScale());
    EXPECT_FLOAT_EQ(view->disc(3)->scaleY(), tidytot::uniformScale());
    EXPECT_FALSE(view->rackGlow()->isVisible());
    // Waits on after the disc is home to show that its spin does not start again.
    h.advance(2.0);
    EXPECT_FLOAT_EQ(view->disc(3)->rotation(), 0);
}

TEST_F(DvdTask, TvWaitsForAllSevenThenPromptsAndSwitchesOnToCompletion) {
    ready();
    for (int k = 1; k <= 6; ++k)
        fill(k, k);
    tapTv();
    // tv_on runs opposite to its name: 1 means the set is still off and 0 means it has been
    // switched on.
    EXPECT_EQ(tv_on, 1);
    EXPECT_EQ(view->tv()->image(), "tv_off.png");

    // The seventh place: bar at 87.5 %, the hand at the end of that touch.
    const engine::Vec2 from = discAt(7);
    h.down(from.x, from.y);
    h.frame();
    h.move(kDrop[6].x + 0.5f, kDrop[6].y + 0.5f);
    h.frame();
    EXPECT_DOUBLE_EQ(*h.progress(), 87.5);
    EXPECT_EQ(view->hintHand()->scaleX(), 0);
    h.up(kDrop[6].x, kDrop[6].y);
    h.frame();
    // Steps back over the frame that handled the release, so the prompt's delay is measured from
    // the release itself: silent at 0.65 s, played by 0.75 s.
    const double released = h.time() - headless::Harness::kFrame;
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.5f * tidytot::uniformScale());
    EXPECT_EQ(h.screen(), "dvd_view");  // placed but the TV is off: not finished
    h.advance(released + 0.65 - h.time());
    EXPECT_EQ(countPlayed(h, "let's play 1 DVD.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(countPlayed(h, "let's play 1 DVD.mp3"), 1);

    const engine::Vec2 tv = view->tv()->position();
    // Pressed and lifted separately, unlike tapTv(), to see the state between: the TV reacts to
    // the press, the completion to the release.
    h.down(tv.x, tv.y);
    h.frame();
    EXPECT_EQ(tv_on, 0);
    EXPECT_EQ(view->tv()->image(), "tv_on.png");
    EXPECT_TRUE(h.logged("T.V is set...."));
    EXPECT_FALSE(view->hintHand()->isVisible());
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    EXPECT_FALSE(view->stars()->isVisible());  // completion waits for the end of the touch
    h.up(tv.x, tv.y);
    h.frame();
    EXPECT_TRUE(view->stars()->isVisible());
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(countPlayed(h, "wow it's so clean.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "main screen particle.mp3"), 1);
    // Together with the next step this brackets the 3.5 s between completion and the hub.
    h.advance(3.4);
    EXPECT_EQ(h.screen(), "dvd_view");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
    // The finished state outlives the scene: the places stay filled and the TV stays on.
    EXPECT_EQ(freePlaces(), 0);
    EXPECT_EQ(tv_on, 0);
}

TEST_F(DvdTask, BackKeyForgetsAnUnfinishedRackButKeepsAFinishedOne) {
    ready();
    for (int k = 1; k <= 6; ++k)
        fill(k, k);
    const size_t before = h.audio().events().size();
    h.back();
    h.frame();
    EXPECT_EQ(freePlaces(), 7);
    EXPECT_EQ(tv_on, 1);
    EXPECT_TRUE(living_room_tests::stoppedAllSince(h, before));
    EXPECT_EQ(h.screen(), "book_backview");

    headless::Harness done;
    for (int i = 0; i < 7; ++i)
        done.queueRandom(0);
    auto* v = openTask<dvd_view>(done);
    done.advance(3.05);
    for (int k = 1; k <= 7; ++k) {
        const engine::Vec2 d = v->disc(k)->position();
        done.down(d.x, d.y);
        done.frame();
        done.move(kDrop[k - 1].x + 0.5f, kDrop[k - 1].y + 0.5f);
        done.frame();
        done.up(kDrop[k - 1].x, kDrop[k - 1].y);
        done.frame();
    }
    const engine::Vec2 tv = v->tv()->position();
    done.tap(tv.x, tv.y);
    // Finished: the back key leaves at once, by one switch, and keeps the flags.
    done.back();
    done.frame();
    EXPECT_EQ(done.screen(), "book_backview");
    done.advance(3.6);
    EXPECT_EQ(freePlaces(), 0);
    EXPECT_EQ(tv_on, 0);
    EXPECT_EQ(game_tests::timesStarted(done, "book_backview"), 1);
}

TEST_F(DvdTask, BackArrowForgetsTheRackAndReturnsAfterHalfASecond) {
    ready();
    fill(2, 2);
    h.advance(1.0);  // the arrow's flip has ended
    const engine::Vec2 arrow = view->backButton()->position();
    h.tap(arrow.x, arrow.y);
    // The flags are reset at the tap, while the change of screen follows half a second later.
    EXPECT_EQ(freePlaces(), 7);
    EXPECT_EQ(tv_on, 1);
    h.advance(0.4);
    EXPECT_EQ(h.screen(), "dvd_view");
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "book_backview");
}

TEST_F(DvdTask, BackKeyWorksWhileTouchIsStillOff) {
    h.advance(0.5);
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");
}

// --- small fingers -------------------------------------------------------------------

TEST_F(DvdTask, TwoFingersPickOneDiscAndOnlyItsFingerCarriesOrDropsIt) {
    ready();
    const engine::Vec2 one = discAt(1), two = discAt(2);
    // The last argument is the finger's number. Both presses arrive before one frame, and finger 0
    // on disc 1 comes first, so finger 1 gets nothing.
    h.down(one.x, one.y, 0);
    h.down(two.x, two.y, 1);
    h.frame();
    EXPECT_TRUE(view->discHeld(1));
    EXPECT_FALSE(view->discHeld(2));
    h.move(kDrop[0].x, kDrop[0].y, 1);  // the other finger reaches the rack: nothing fills
    h.up(kDrop[0].x, kDrop[0].y, 1);
    h.frame();
    EXPECT_EQ(freePlaces(), 7);
    EXPECT_TRUE(view->discHeld(1));
    h.move(kDrop[0].x + 0.5f, kDrop[0].y + 0.5f, 0);
    h.frame();
    EXPECT_EQ(freePlaces(), 6);
    h.up(kDrop[0].x, kDrop[0].y, 0);
    h.frame();
    EXPECT_FALSE(view->discHeld(1));
}

TEST_F(DvdTask, ACancelledDragGoesHomeAndTheNextTouchCarriesNothing) {
    ready();
    const engine::Vec2 from = discAt(3);
    h.down(from.x, from.y);
    h.frame();
    h.move(500, 400);
    h.frame();
    // A cancel must let go of the disc as a release does; otherwise the drag below would carry
    // disc 3 into place 3.
    h.cancel(500, 400);
    h.frame();
    EXPECT_FALSE(view->discHeld(3));
    h.advance(1.5);
    h.drag(900, 600, kDrop[2].x, kDrop[2].y);  // from empty space onto the rack
    EXPECT_EQ(freePlaces(), 7);
    EXPECT_NEAR(discAt(3).x, kSpots[2].x, 1);
    EXPECT_NEAR(discAt(3).y, kSpots[2].y, 1);
}

TEST_F(DvdTask, ADiscDroppedAfterTheBackArrowWritesNothing) {
    ready();
    h.advance(1.0);
    const engine::Vec2 from = discAt(1);
    h.down(from.x, from.y, 0);
    h.frame();
    const engine::Vec2 arrow = view->backButton()->position();
    h.tap(arrow.x, arrow.y);  // a second finger on the back arrow
    h.move(kDrop[0].x + 0.5f, kDrop[0].y + 0.5f, 0);
    h.up(kDrop[0].x, kDrop[0].y, 0);
    // The back key is pressed within the arrow's half second as well, and the rack must still be
    // empty afterwards.
    h.back();
    h.frame();
    EXPECT_EQ(freePlaces(), 7);
    EXPECT_EQ(h.audio().timesPlayed("CD put tap.mp3"), 0);
    h.advance(0.6);
    EXPECT_EQ(h.screen(), "book_backview");
}

}  // namespace
