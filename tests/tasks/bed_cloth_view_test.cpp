// bed_cloth_view_test.cpp - the bed task played headless: arrangements, the
// intro and hint hand, each thing testing only its own target, the landings
// in basket, box and outline, the trip home, completion and leaving.
#include "tasks/bed_cloth_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/game.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace {

using B = bed_cloth_view;

// Points where a dragged thing's box meets its target.
constexpr engine::Vec2 kBasket{215, 188};
constexpr engine::Vec2 kBox{894, 240};
constexpr engine::Vec2 kOutline{941, 362};

// Indexed by thing number minus one: thing 4 is kFlags[3]. A flag is 1 while its thing is still to
// be placed and 0 once it has landed.
uint8_t* const kFlags[B::kThingCount] = {&cloth1_touch_end,  &cloth2_touch_end, &cloth3_touch_end,
                                         &cloth4_touch_end,  &cloth5_touch_end, &cloth6_touch_end,
                                         &cloth7_touch_end,  &cloth8_touch_end, &cloth9_touch_end,
                                         &cloth10_touch_end, &cloth11_touch_end};

// The gift goes to the box and the teddy to its outline; the other nine things share the basket.
engine::Vec2 targetOf(int number) {
    return number == B::kGift ? kBox : number == B::kTeddy ? kOutline : kBasket;
}

class BedClothes : public ::testing::Test {
  protected:
    // Opens the bed task with a chosen arrangement. The game is launched only on the first call;
    // later calls replace the scene on the same harness, so sound counts carry over and pointers
    // from the earlier view must not be used again.
    void start(uint32_t draw = 0) {
        if (!h.launched()) {
            tidytot::installGame();
            h.launch();
            h.frame();
        }
        // Queued before the scene is built, so that the arrangement draw takes this value.
        h.queueRandom(draw);
        engine::Director::instance().replaceScene(bed_cloth_view::scene());
        h.frame();
        // The cast gives null if another screen is up. The assertion then leaves start() only, not
        // the test that called it.
        view = dynamic_cast<bed_cloth_view*>(h.screenNode());
        ASSERT_NE(view, nullptr);
    }
    // Just past 2.5 s, when the task begins to accept touches.
    void ready() { h.advance(2.6); }
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    engine::Vec2 at(int number) const { return view->thing(number)->position(); }
    // Starts from where the thing is now, so it works for any arrangement, but the thing should be
    // at rest when this is called.
    void dragTo(int number, engine::Vec2 to) {
        const engine::Vec2 from = at(number);
        h.drag(from.x, from.y, to.x, to.y, 12, 0.2);
    }
    // The argument is the number of events recorded so far, which limits the search to later ones.
    // The cast is there because the harness is reached through a const method.
    bool stopAllSince(size_t first) const {
        return const_cast<headless::Harness&>(h).audio().recordedSince(
            headless::AudioEvent::Kind::EffectStopAll, first);
    }

    headless::Harness h;
    bed_cloth_view* view = nullptr;
};

TEST_F(BedClothes, ArrangementsPlaceTheThingsOnTheirSpots) {
    struct Case {
        uint32_t draw;
        int arrangement;
        engine::Vec2 thing2, gift, teddy;
    } cases[] = {
        {0, 1, {690, 307}, {71, 344}, {737, 453}},   // spot B is 5 further left only here
        {6, 2, {799, 150}, {737, 453}, {695, 307}},  // gift K, teddy B
        {2, 3, {695, 307}, {509, 333}, {863, 407}}, {3, 4, {737, 453}, {509, 333}, {625, 190}},
        {4, 5, {357, 397}, {625, 190}, {509, 333}},
    };
    // The draws fit (draw mod 5) + 1: 6 leaves 1 and gives arrangement 2. The five numbers differ,
    // so a log line left by an earlier round cannot satisfy a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrangement);
        start(c.draw);
        EXPECT_EQ(view->arrangementNumber(), c.arrangement);
        EXPECT_TRUE(h.logged("Random No is " + std::to_string(c.arrangement)));
        EXPECT_FLOAT_EQ(at(2).x, c.thing2.x);
        EXPECT_FLOAT_EQ(at(2).y, c.thing2.y);
        EXPECT_FLOAT_EQ(at(B::kGift).x, c.gift.x);
        EXPECT_FLOAT_EQ(at(B::kGift).y, c.gift.y);
        EXPECT_FLOAT_EQ(at(B::kTeddy).x, c.teddy.x);
        EXPECT_FLOAT_EQ(at(B::kTeddy).y, c.teddy.y);
        // The hint hand starts on cloth 1 in each arrangement.
        EXPECT_FLOAT_EQ(view->hintHand()->position().x, at(1).x);
        EXPECT_FLOAT_EQ(view->hintHand()->position().y, at(1).y);
    }
}

TEST_F(BedClothes, IntroSpeaksAtOneSecondShowsTheHandAtTwoAndIgnoresTouchesUntilTwoAndAHalf) {
    start(6);  // arrangement 2: the hand starts at C
    EXPECT_FLOAT_EQ(view->hintHand()->position().x, 805);
    EXPECT_FLOAT_EQ(view->hintHand()->position().y, 484);
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    h.advance(0.95);
    EXPECT_EQ(played("lets clean the room.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(played("lets clean the room.mp3"), 1);
    h.advance(1.4);  // 2.45 s: still no touch
    // The press comes before 2.5 s, so the cloth is not picked up and its flag stays 1.
    dragTo(1, kBasket);
    EXPECT_EQ(cloth1_touch_end, 1);
    // The hand grew by 2.3 s and heads for the baskets.
    EXPECT_NEAR(view->hintHand()->scaleX(), 0.7, 1e-4);
    // The hand is on its way, so only bounds are checked: it has left its start at (805, 484) and
    // has not yet reached x 234.
    EXPECT_GT(view->hintHand()->position().x, 234);
    EXPECT_LT(view->hintHand()->position().x, 805);
    EXPECT_LT(view->hintHand()->position().y, 484);
    h.advance(0.1);
    dragTo(1, kBasket);
    EXPECT_EQ(cloth1_touch_end, 0);
    EXPECT_FALSE(view->hintHand()->isVisible());
}

TEST_F(BedClothes, ClothLandsInTheBasketWhileTheFingerKeepsMoving) {
    start();
    ready();
    h.queueRandom(16);  // a silent reward draw
    const engine::Vec2 from = at(4);
    h.down(from.x, from.y);
    h.frame();
    EXPECT_GT(view->basket(1)->numberOfRunningActions(), 0);  // the baskets wobble
    h.move(kBasket.x, kBasket.y);
    h.frame();
    // The landing counts as soon as the moving cloth meets the basket; no release has happened
    // yet.
    EXPECT_EQ(cloth4_touch_end, 0);
    // One thing is worth exactly 9.09, not 100 / 11. The tolerance of 1e-9 would reject 9.0909.
    EXPECT_NEAR(*h.progress(), 9.09, 1e-9);
    EXPECT_EQ(played("dustbin_cloth_set.mp3"), 1);
    EXPECT_EQ(played("object particle.mp3"), 1);
    h.move(600, 600);  // the finger goes on; the cloth does not follow
    h.frame();
    h.up(600, 600);
    h.advance(0.7);
    // The cloth settles on a fixed spot in the basket, wherever the finger went afterwards.
    EXPECT_FLOAT_EQ(at(4).x, 232);
    EXPECT_FLOAT_EQ(at(4).y, 128);
    EXPECT_FLOAT_EQ(view->thing(4)->scaleX(), 0.85f);
    EXPECT_FLOAT_EQ(view->thing(4)->scaleY(), 0.8f);
    // The cloth may have spun, so whole turns count as upright: 720 leaves 0.
    EXPECT_NEAR(std::fmod(view->thing(4)->rotation(), 360.0f), 0, 1e-3);
    // The basket's front now draws over the cloth in it.
    EXPECT_EQ(view->basket(2)->zOrder(), 1);
    EXPECT_LT(view->thing(4)->zOrder(), view->basket(2)->zOrder());
    EXPECT_FLOAT_EQ(view->basket(1)->scaleX(), 1);
}

TEST_F(BedClothes, ReleasedOffTargetAThingGoesHomeInHalfASecondAndPulses) {
    start();
    ready();
    const engine::Vec2 home = at(5);
    dragTo(5, {600, 600});
    EXPECT_EQ(cloth5_touch_end, 1);
    // Slightly more than the half second the trip home takes.
    h.advance(0.55);
    EXPECT_FLOAT_EQ(at(5).x, home.x);
    EXPECT_FLOAT_EQ(at(5).y, home.y);
    EXPECT_GT(view->thing(5)->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(view->basket(1)->scaleX(), 1);  // wobble stopped, basket at rest
    EXPECT_EQ(view->basket(1)->numberOfRunningActions(), 0);
}

TEST_F(BedClothes, EachThingTestsOnlyItsOwnTarget) {
    start();
    ready();
    dragTo(B::kGift, kBasket);
    dragTo(1, kBox);
    dragTo(2, kOutline);
    dragTo(B::kTeddy, kBasket);
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);
    // Progress is still empty, not zero, because no landing has reported any.
    EXPECT_FALSE(h.progress().has_value());
}

TEST_F(BedClothes, TheGiftCountsAsPlacedTheMomentItReachesTheBox) {
    start();
    ready();
    const engine::Vec2 g = at(B::kGift);
    h.down(g.x, g.y);
    h.frame();
    EXPECT_TRUE(view->boxHint()->isVisible());
    h.move(kBox.x, kBox.y);
    h.frame();
    EXPECT_EQ(cloth10_touch_end, 0);
    EXPECT_NEAR(*h.progress(), 9.09, 1e-9);
    // The open box is shown and hidden by its scale: 1 on arrival, 0 after the door closes.
    EXPECT_FLOAT_EQ(view->openBox()->scaleX(), 1);
    EXPECT_FALSE(view->boxHint()->isVisible());
    EXPECT_EQ(played("door open.mp3"), 1);
    h.up(kBox.x, kBox.y);  // released during the slide: not called back
    h.advance(0.5);
    EXPECT_FLOAT_EQ(at(B::kGift).x, 913);
    EXPECT_FLOAT_EQ(at(B::kGift).y, 247);
    // The door must still be open here; the next wait brings the time since release to about 1.4
    // s, by which point it has closed and the gift has faded out.
    EXPECT_EQ(played("door close.mp3"), 0);
    h.advance(0.9);
    EXPECT_EQ(played("door close.mp3"), 1);
    EXPECT_EQ(view->thing(B::kGift)->opacity(), 0);
    EXPECT_FLOAT_EQ(view->openBox()->scaleX(), 0);
}

TEST_F(BedClothes, TheTeddySettlesOnItsOutline) {
    start();
    ready();
    const engine::Vec2 t = at(B::kTeddy);
    h.down(t.x, t.y);
    h.frame();
    EXPECT_TRUE(view->teddyOutline()->isVisible());
    EXPECT_TRUE(view->hintHand()->isVisible());  // the teddy leaves the hand alone
    EXPECT_EQ(played("teddy touch cupboard tap.mp3"), 1);
    h.move(kOutline.x, kOutline.y);
    h.frame();
    EXPECT_EQ(cloth11_touch_end, 0);
    EXPECT_FALSE(view->teddyOutline()->isVisible());
    // Picking up and landing use the same sound, so the count goes from 1 to 2.
    EXPECT_EQ(played("teddy touch cupboard tap.mp3"), 2);
    h.up(kOutline.x, kOutline.y);
    h.advance(0.7);
    EXPECT_FLOAT_EQ(at(B::kTeddy).x, 958);
    EXPECT_FLOAT_EQ(at(B::kTeddy).y, 391);
}

TEST_F(BedClothes, TouchEndStopsTheSoundsExceptForClothThree) {
    start();
    ready();
    for (int n : {3, 2}) {
        SCOPED_TRACE(n);
        const engine::Vec2 c = at(n);
        h.down(c.x, c.y);
        h.frame();
        // Taken just before the lift, so that stops made by opening the scene or by the pick do
        // not count.
        const size_t before = h.audio().events().size();
        h.up(c.x, c.y);
        h.frame();
        EXPECT_EQ(stopAllSince(before), n != 3);
        // Lets the cloth finish its half-second trip home before the next pick.
        h.advance(0.6);
    }
}

TEST_F(BedClothes, EleventhThingFinishesAtNinetyNinePointNineNineAndReturnsAfterFourSeconds) {
    start();
    ready();
    for (int n = 1; n <= B::kThingCount; ++n) {
        dragTo(n, targetOf(n));
        ASSERT_EQ(*kFlags[n - 1], 0) << n;
        // No wait follows the last thing, so the timings below run from the final drop.
        if (n < B::kThingCount) h.advance(0.3);
    }
    // Eleven steps of 9.09 make 99.99, so a finished task does not report 100.
    EXPECT_NEAR(*h.progress(), 99.99, 1e-9);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(played("main screen particle.mp3"), 1);
    // The waits reach 0.7, 0.85, 3.85 and 4.05 s after the last drag, which brackets the voice
    // between the first two and the return to the hub between the last two.
    h.advance(0.7);
    EXPECT_EQ(played("wow you did it so smartly.mp3"), 0);
    h.advance(0.15);
    EXPECT_EQ(played("wow you did it so smartly.mp3"), 1);
    h.advance(3.0);  // ~3.9 s
    EXPECT_EQ(h.screen(), "bed_cloth_view");
    h.advance(0.2);
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(bed_sound, 1);
}

TEST_F(BedClothes, BackArrowAndBackKeyResetSomePlacedThings) {
    start();
    ready();
    dragTo(1, kBasket);
    h.advance(0.3);
    const engine::Vec2 arrow = view->backArrow()->position();
    h.tap(arrow.x, arrow.y);
    EXPECT_EQ(played("other button.mp3"), 1);
    // Only cloth 1 had been placed; leaving an unfinished task sets its flag back to 1 with the
    // rest.
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);
    h.advance(0.15);
    EXPECT_EQ(h.screen(), "cloth_backview");

    start();
    h.advance(0.5);  // the back key works during the intro
    // Set by hand because touch is still off half a second into the intro, so nothing could be
    // dragged.
    cloth7_touch_end = 0;
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);

    start();
    // With all eleven flags at 0 the task counts as finished, and going back must then keep them
    // instead of resetting them to 1.
    for (uint8_t* f : kFlags)
        *f = 0;
    h.back();
    h.frame();
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 0);
}

// --- small fingers -------------------------------------------------------------------

TEST_F(BedClothes, OnlyTheFingerHoldingAThingMovesItAndASecondFingerPicksNothing) {
    start();
    ready();
    const engine::Vec2 one = at(1), two = at(2), twoHome = view->homePoint(2);
    // The two presses are sent in separate frames, so finger 0 already holds cloth 1 when finger 1
    // lands on cloth 2.
    h.down(one.x, one.y, 0);
    h.frame();
    h.down(two.x, two.y, 1);
    h.frame();
    h.move(kBasket.x, kBasket.y, 1);  // the second finger carries nothing to the basket
    h.up(kBasket.x, kBasket.y, 1);
    h.frame();
    EXPECT_EQ(*kFlags[0], 1);
    EXPECT_EQ(*kFlags[1], 1);
    EXPECT_EQ(at(2), twoHome);
    // The first finger's hold must have survived the second finger's whole press, move and lift.
    h.move(kBasket.x, kBasket.y, 0);
    h.frame();
    EXPECT_EQ(*kFlags[0], 0);
    h.up(kBasket.x, kBasket.y, 0);
    h.frame();
    EXPECT_FALSE(view->heldPiece().isHeld());
}

TEST_F(BedClothes, ACancelledGiftGoesHomeAndRepeatedPicksKeepOneHintLoop) {
    start();
    ready();
    const engine::Vec2 home = view->homePoint(B::kGift);
    // Picking the gift starts the box hint's blinking. Were the old loop left running, the action
    // count would climb over these rounds and break the limit of one.
    for (int i = 0; i < 20; ++i) {
        const engine::Vec2 g = at(B::kGift);
        h.down(g.x, g.y);
        h.frame();
        h.move(600, 500);
        h.frame();
        h.cancel(600, 500);
        h.frame();
        EXPECT_LE(view->boxHint()->numberOfRunningActions(), 1);
        // Gives the gift time to get home, so the next round reads its resting position and picks
        // it there.
        h.advance(1.0);
    }
    EXPECT_EQ(*kFlags[B::kGift - 1], 1);
    EXPECT_EQ(at(B::kGift), home);
    EXPECT_FALSE(view->boxHint()->isVisible());
    // Checks that the last cancel really ended the hold: a leftover one would let this drag carry
    // the gift into the box and clear its flag.
    h.drag(500, 600, kBox.x, kBox.y);  // from empty floor: nothing follows
    EXPECT_EQ(*kFlags[B::kGift - 1], 1);
}

}  // namespace
