// cloth_view_test.cpp - the clothes line played headless: the row's
// arrangement, the intro, picking gated by the instruction voice, hints,
// targets shared by a pair, the wrong-column voice, completion and leaving.
#include "tasks/cloth_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace {

using C = cloth_view;

// Points inside the targets' rectangles.
constexpr engine::Vec2 kHanger1{555, 537}, kHanger2{818, 536};
// In both shelf columns the upper place has the larger y (411 against 262), as y grows upwards. In
// placedOn() and glow() index 0 is the upper place and 1 the lower.
constexpr engine::Vec2 kShoeUpper{149, 411}, kShoeLower{152, 262};
constexpr engine::Vec2 kDiaperUpper{349, 405}, kDiaperLower{344, 268};

// These globals outlive the scene, so a test can still read them after the hub has taken over. A
// flag is 1 while its piece waits to be placed and 0 once it is.
uint8_t* const kFlags[C::kPieceCount] = {&touch_pink_dress, &touch_mini_short, &touch_white_shoes,
                                         &touch_blue_diper, &touch_blue_shoes, &touch_pink_diper};

class ClothesLine : public ::testing::Test {
  protected:
    // Starts the task with the 32-bit source returning `draw` for the arrangement.
    void start(uint32_t draw = 0) {
        // Launching happens once per harness. A later start() in the same test only replaces the
        // scene, so the counts from played() and the log carry on from the earlier visit.
        if (!h.launched()) {
            tidytot::installGame();
            h.launch();
            h.frame();
        }
        // The draw has to be queued before the scene is created, or the arrangement would take
        // some other number.
        h.queueRandom(draw);
        engine::Director::instance().replaceScene(cloth_view::scene());
        // This frame lets the director carry out the replacement, so that the lookup below finds
        // the new screen and not the old one.
        h.frame();
        view = dynamic_cast<cloth_view*>(h.screenNode());
        ASSERT_NE(view, nullptr);
    }
    // The intro ignores touches until 2.2 s, so 2.3 s is just past the lock.
    void ready() { h.advance(2.3); }
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    // This is the live position, which changes while the row slides in and while a piece is
    // dragged. Read it after ready() when it is to serve as a touch point.
    engine::Vec2 iconAt(int piece) const { return view->icon(piece)->position(); }
    // Picks the piece and drags it to `to`, then waits out the instruction's re-arm.
    void dragTo(int piece, engine::Vec2 to) {
        const engine::Vec2 from = iconAt(piece);
        h.drag(from.x, from.y, to.x, to.y, 12, 0.2);
        // The wait suits the slowest case: a diaper's voice starts 0.2 s after the pick and
        // picking re-arms 1.5 s later, about 1.7 s in all, which the drag and these 1.6 s together
        // exceed.
        h.advance(1.6);
    }

    headless::Harness h;
    // Borrowed from the running scene and renewed by each start(). It must not be used once the
    // hub has replaced the screen.
    cloth_view* view = nullptr;
};

// The arrangement is the draw modulo 6, plus 1: 7 gives 2 and 5 gives 6. Arrangement n turns the
// first row n - 1 places to the right, so 2 brings the last piece to the front, and 6, five places
// on, leaves the second piece leftmost.
TEST_F(ClothesLine, ArrangementRotatesTheRow) {
    struct Case {
        uint32_t draw;
        int arrangement;
        std::vector<int> leftToRight;
    } cases[] = {
        {0,
         1,
         {C::pink_dress, C::mini_short, C::white_shoes, C::blue_diper, C::blue_shoes,
          C::pink_diper}},
        {7,
         2,
         {C::pink_diper, C::pink_dress, C::mini_short, C::white_shoes, C::blue_diper,
          C::blue_shoes}},
        {5,
         6,
         {C::mini_short, C::white_shoes, C::blue_diper, C::blue_shoes, C::pink_diper,
          C::pink_dress}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrangement);
        start(c.draw);
        EXPECT_EQ(view->arrangementNumber(), c.arrangement);
        EXPECT_TRUE(h.logged("Rand no is " + std::to_string(c.arrangement)));
        h.advance(1.6);  // the row has slid in
        // Sorting the piece indexes by their icons' x reads the row back as the player sees it,
        // independent of how the view stores it.
        std::vector<int> order{0, 1, 2, 3, 4, 5};
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return iconAt(a).x < iconAt(b).x; });
        EXPECT_EQ(order, c.leftToRight);
        EXPECT_FLOAT_EQ(iconAt(c.leftToRight[0]).x, 90);
    }
}

TEST_F(ClothesLine, PromptAtSevenTenthsAndTouchesIgnoredUntilTwoPointTwoBackKeyWorksAtOnce) {
    start();
    h.advance(0.65);
    EXPECT_EQ(played("you need to arrange the clothes.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(played("you need to arrange the clothes.mp3"), 1);
    h.advance(1.3);  // 2.05 s
    h.tap(iconAt(C::pink_dress).x, iconAt(C::pink_dress).y);
    // The tap sound stands for a successful pick. Silence at 2.05 s and a sound at about 2.25 s
    // enclose the 2.2 s limit.
    EXPECT_EQ(played("touch tap_cloth_view.mp3"), 0);
    h.advance(0.2);
    h.tap(iconAt(C::pink_dress).x, iconAt(C::pink_dress).y);
    EXPECT_EQ(played("touch tap_cloth_view.mp3"), 1);

    start();  // a fresh visit: the back key is live during the intro
    // One cleared flag among five set ones makes the line unfinished, so the loop below proves
    // that the back key writes the flags and doesn't merely leave them at 1.
    touch_mini_short = 0;
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);
}

TEST_F(ClothesLine, PickingWaitsForTheInstructionVoiceAndItsRearmDelay) {
    start();
    ready();
    h.tap(iconAt(C::pink_dress).x, iconAt(C::pink_dress).y);  // about 0.03 s
    EXPECT_FALSE(view->voiceReady());
    h.advance(0.2);
    EXPECT_EQ(played("hang the top for drying.mp3"), 1);
    h.advance(0.85);  // ~1.1 s after the pick: 0.9 s after the voice began
    // This tap falls before the re-arm, so the count stays at the 1 left by the dress.
    h.tap(iconAt(C::mini_short).x, iconAt(C::mini_short).y);
    EXPECT_EQ(played("touch tap_cloth_view.mp3"), 1);
    h.advance(0.2);
    EXPECT_TRUE(view->voiceReady());
    h.tap(iconAt(C::blue_diper).x, iconAt(C::blue_diper).y);
    EXPECT_EQ(played("touch tap_cloth_view.mp3"), 2);
    h.advance(0.25);
    EXPECT_EQ(played("arrange the diper in the correct place.mp3"), 1);
    // The 1.5 s run from the start of the voice, not from the pick: about 1.55 s after the pick is
    // still too early, and 1.8 s is enough.
    h.advance(1.3);  // diapers re-arm after 1.5 s
    EXPECT_FALSE(view->voiceReady());
    h.advance(0.25);
    EXPECT_TRUE(view->voiceReady());
}

TEST_F(ClothesLine, APairSharesItsTwoHangersAndNeverTakesThePartnersPlace) {
    start();
    ready();
    // Queued after start(), so that the arrangement can't use it up.
    h.queueRandom(17);  // the reward draw: row 0 is silent here
    dragTo(C::pink_dress, kHanger2);
    EXPECT_EQ(touch_pink_dress, 0);
    EXPECT_TRUE(view->placedOn(C::pink_dress, 1));
    // The hung image has its own fixed spot for each hanger, here (837, 442), and doesn't stay at
    // the finger's (818, 536).
    EXPECT_FLOAT_EQ(view->hungImage(C::pink_dress)->position().x, 837);
    EXPECT_FLOAT_EQ(view->hungImage(C::pink_dress)->position().y, 442);
    EXPECT_NEAR(*h.progress(), 16.666, 1e-9);
    EXPECT_EQ(played("cloth touch drag tap.mp3"), 1);
    EXPECT_EQ(played("object particle.mp3"), 1);
    EXPECT_EQ(played("great work.mp3"), 0);

    // Picking the shorts hints only the free hanger.
    const engine::Vec2 s = iconAt(C::mini_short);
    h.down(s.x, s.y);
    h.frame();
    EXPECT_GT(view->hanger(0)->numberOfRunningActions(), 0);
    EXPECT_EQ(view->hanger(1)->numberOfRunningActions(), 0);
    h.move(kHanger2.x, kHanger2.y);
    h.frame();
    // Placing happens on a move, not on the lift, so the refusal has to show here while the finger
    // is still down.
    EXPECT_EQ(touch_mini_short, 1);  // the dress holds hanger 2
    h.up(kHanger2.x, kHanger2.y);
    h.advance(1.6);
    EXPECT_FLOAT_EQ(iconAt(C::mini_short).x, view->homePoint(C::mini_short).x);
    EXPECT_TRUE(view->icon(C::mini_short)->isVisible());
    EXPECT_FALSE(view->hungImage(C::mini_short)->isVisible());

    h.queueRandom(1);
    dragTo(C::mini_short, kHanger1);
    EXPECT_TRUE(view->placedOn(C::mini_short, 0));
    EXPECT_FLOAT_EQ(view->hungImage(C::mini_short)->position().x, 590);
    EXPECT_EQ(played("good job.mp3"), 1);
    EXPECT_NEAR(*h.progress(), 2 * 16.666, 1e-9);
}

TEST_F(ClothesLine, ShelfPiecesTakeEitherPlaceOfTheirColumnOnce) {
    start();
    ready();
    dragTo(C::blue_shoes, kShoeLower);
    EXPECT_TRUE(view->placedOn(C::blue_shoes, 1));
    // Glow 1 alone shows the upper place to the other pair.
    const engine::Vec2 w = iconAt(C::white_shoes);
    h.down(w.x, w.y);
    h.frame();
    EXPECT_GT(view->glow(0)->numberOfRunningActions(), 0);
    EXPECT_EQ(view->glow(1)->numberOfRunningActions(), 0);
    EXPECT_FLOAT_EQ(view->glow(0)->position().x, 132);
    EXPECT_FLOAT_EQ(view->glow(0)->position().y, 402);
    // The taken place neither accepts the shoes nor ends the drag: the same touch goes on to the
    // free place and is accepted there before it lifts.
    h.move(kShoeLower.x, kShoeLower.y);
    h.frame();
    EXPECT_EQ(touch_white_shoes, 1);
    h.move(kShoeUpper.x, kShoeUpper.y);
    h.frame();
    EXPECT_EQ(touch_white_shoes, 0);
    EXPECT_TRUE(view->placedOn(C::white_shoes, 0));
    EXPECT_FLOAT_EQ(view->glow(0)->scaleX(), 0);
    EXPECT_EQ(view->glow(0)->numberOfRunningActions(), 0);
    h.up(kShoeUpper.x, kShoeUpper.y);
    h.frame();
}

TEST_F(ClothesLine, WrongColumnVoicePlaysOncePerDragAndNotForHangingPieces) {
    start();
    ready();
    const engine::Vec2 w = iconAt(C::white_shoes);
    h.down(w.x, w.y);
    h.frame();
    // Leaving one place of the wrong column for the other and coming back is still one drag, so
    // three visits give one voice.
    for (engine::Vec2 p : {kDiaperUpper, kDiaperLower, kDiaperUpper}) {
        h.move(p.x, p.y);
        h.frame();
    }
    EXPECT_EQ(played("no it doesn't fit there.mp3"), 1);
    EXPECT_EQ(h.countLog("white shoesss.."), 1);
    EXPECT_EQ(touch_white_shoes, 1);
    h.up(kDiaperUpper.x, kDiaperUpper.y);
    h.advance(1.6);
    dragTo(C::white_shoes, kDiaperLower);
    EXPECT_EQ(played("no it doesn't fit there.mp3"), 2);

    // Diapers over the shoe column too; the dress over the shelf says nothing.
    dragTo(C::pink_diper, kShoeUpper);
    EXPECT_EQ(played("no it doesn't fit there.mp3"), 3);
    // This line is logged for the white shoes' two drags and not for the diaper's, although the
    // voice has by now played three times.
    EXPECT_EQ(h.countLog("white shoesss.."), 2);
    dragTo(C::pink_dress, kDiaperUpper);
    dragTo(C::pink_dress, kShoeLower);
    EXPECT_EQ(played("no it doesn't fit there.mp3"), 3);
}

TEST_F(ClothesLine, SixthPieceFinishesAtJustUnderAHundredAndReturnsAfterTwoSeconds) {
    start(3);
    ready();
    dragTo(C::pink_dress, kHanger1);
    dragTo(C::mini_short, kHanger2);
    dragTo(C::white_shoes, kShoeUpper);
    dragTo(C::blue_shoes, kShoeLower);
    dragTo(C::blue_diper, kDiaperLower);
    h.advance(0.2);
    const engine::Vec2 p = iconAt(C::pink_diper);
    // Dragged directly, because the wait at the end of dragTo() would use up the time measured
    // below from the last placement.
    h.drag(p.x, p.y, kDiaperUpper.x, kDiaperUpper.y, 12, 0.2);
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 0);
    // Six steps of 16.666 add up to 99.996, so a test for completion must not wait for an exact
    // 100.
    EXPECT_NEAR(*h.progress(), 99.996, 1e-9);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(played("main screen particle.mp3"), 1);
    h.advance(1.6);
    EXPECT_EQ(played("weldone.mp3"), 0);
    h.advance(0.2);  // 1.8 s
    EXPECT_EQ(played("weldone.mp3"), 1);
    EXPECT_EQ(h.screen(), "cloth_view");
    // About 2.05 s after the last placement, just past the 2 s hand-over.
    h.advance(0.25);
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(cup_sound, 1);  // the hub sees the cupboard tidy
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 0);
}

TEST_F(ClothesLine, BackArrowResetsTheFlagsAndReturnsThroughAVerticalTransition) {
    start();
    ready();
    dragTo(C::pink_dress, kHanger1);
    const engine::Vec2 arrow = view->backArrow()->position();
    EXPECT_FLOAT_EQ(arrow.x, 50);
    h.tap(arrow.x, arrow.y);
    EXPECT_EQ(played("other button.mp3"), 1);
    // The flags are back at 1 as soon as the arrow is tapped, well before the screen changes.
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 1);
    // The arrow waits about half a second: at 0.4 s nothing has changed, at 0.6 s the transition
    // is running. The back key, in contrast, reaches the hub within a frame.
    h.advance(0.4);
    EXPECT_EQ(h.screen(), "cloth_view");
    h.advance(0.2);
    EXPECT_STREQ(engine::Director::instance().runningScene()->className(), "Transition");
    h.advance(0.6);
    EXPECT_EQ(h.screen(), "cloth_backview");
}

TEST_F(ClothesLine, BackKeyKeepsAFinishedLineAndResetsAnUnfinishedOne) {
    start();
    ready();
    dragTo(C::pink_dress, kHanger1);
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(touch_pink_dress, 1);

    start();
    // The back key judges by the flags, so clearing them by hand is enough to stand for a finished
    // line without playing it.
    for (uint8_t* f : kFlags)
        *f = 0;  // as after the sixth piece
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    for (uint8_t* f : kFlags)
        EXPECT_EQ(*f, 0);
}

// --- small fingers -------------------------------------------------------------------

TEST_F(ClothesLine, OnlyTheFingerThatPickedAPieceMovesOrReleasesIt) {
    start();
    ready();
    const engine::Vec2 dress = iconAt(C::pink_dress), shorts = iconAt(C::mini_short);
    h.down(dress.x, dress.y, 0);
    h.down(shorts.x, shorts.y, 1);  // two fingers in one frame: one piece is taken
    h.frame();
    EXPECT_EQ(view->heldPieceIndex(), C::pink_dress);
    h.move(700, 300, 1);  // the second finger drags nothing
    h.up(700, 300, 1);
    h.frame();
    EXPECT_EQ(view->heldPieceIndex(), C::pink_dress);
    EXPECT_EQ(iconAt(C::mini_short), shorts);
    h.move(kHanger1.x, kHanger1.y, 0);
    h.frame();
    EXPECT_TRUE(view->placedOn(C::pink_dress, 0));
    // Placing the piece ends the hold although finger 0 hasn't lifted yet.
    EXPECT_EQ(view->heldPieceIndex(), -1);
}

TEST_F(ClothesLine, ACancelOrAFlickAwayFromTheLastMoveSendsThePieceHome) {
    struct Case {
        const char* name;
        bool cancel;
    };
    for (Case c : {Case{"cancel", true}, Case{"flick", false}}) {
        SCOPED_TRACE(c.name);
        start();
        ready();
        const engine::Vec2 home = view->homePoint(C::mini_short);
        const engine::Vec2 from = iconAt(C::mini_short);
        h.down(from.x, from.y);
        h.frame();
        h.move(600, 250);
        h.frame();
        if (c.cancel)
            h.cancel(600, 250);
        else
            h.up(900, 650);  // lifts far from where the piece was last moved to
        h.frame();
        EXPECT_EQ(view->heldPieceIndex(), -1);
        h.advance(1.0);
        EXPECT_EQ(iconAt(C::mini_short), home);
        EXPECT_TRUE(view->icon(C::mini_short)->isVisible());
        EXPECT_FALSE(view->hungImage(C::mini_short)->isVisible());
        h.advance(1.0);
        // If the piece were still held after the cancel or flick, this drag would carry it onto
        // the hanger and clear its flag.
        h.drag(300, 600, kHanger1.x, kHanger1.y);  // from the empty wall: nothing follows
        EXPECT_EQ(touch_mini_short, 1);
        EXPECT_EQ(iconAt(C::mini_short), home);
    }
}

TEST_F(ClothesLine, TheInstructionOfAPlacedPieceIsNeverSpoken) {
    start();
    ready();
    const engine::Vec2 from = iconAt(C::pink_dress);
    h.down(from.x, from.y);
    h.frame();
    h.move(kHanger1.x, kHanger1.y);  // placed before the 0.2 s instruction is due
    h.frame();
    h.up(kHanger1.x, kHanger1.y);
    h.advance(2.0);
    EXPECT_EQ(played("hang the top for drying.mp3"), 0);
    // Placing the piece drops its voice but not the re-arming; otherwise no further piece could be
    // picked.
    EXPECT_TRUE(view->voiceReady());  // and picking is armed again
}

TEST_F(ClothesLine, NothingIsPlacedAfterTheBackArrow) {
    start();
    ready();
    const engine::Vec2 dress = iconAt(C::pink_dress);
    h.down(dress.x, dress.y, 0);
    h.frame();
    const engine::Vec2 arrow = view->backArrow()->position();
    h.tap(arrow.x, arrow.y);
    h.move(kHanger1.x, kHanger1.y, 0);  // the first finger still drags
    h.up(kHanger1.x, kHanger1.y, 0);
    // The arrow has already asked for the hub, so the back key must not ask again; the count of
    // screens started at the end checks this.
    h.back();
    h.frame();
    EXPECT_EQ(touch_pink_dress, 1);
    EXPECT_EQ(played("cloth touch drag tap.mp3"), 0);
    // Long enough for the arrow's half second and the transition after it.
    h.advance(1.5);
    EXPECT_EQ(h.screen(), "cloth_backview");
    const auto& started = h.screensStarted();
    EXPECT_EQ(std::count(started.begin(), started.end(), "cloth_backview"), 1);
}

}  // namespace
