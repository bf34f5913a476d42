// mirror_view_test.cpp - the picture-frame task played with real drags: the
// arrangement's panel and first outline, wrong fits spoken once per hold,
// hanging, the reshuffled panel, every arrangement played through, a stuck
// random source, and the back rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "engine/director.h"
#include "engine/random.h"
#include "headless/harness.h"
#include "tasks/mirror_view.h"

namespace {

using Shape = mirror_view::Shape;
// Looped over by the helpers and tests. The order carries no meaning of its own: panelOrder sorts
// a copy, and outlineOnWall stops at the first shape that qualifies.
constexpr Shape kAllShapes[] = {mirror_view::kSquare1, mirror_view::kSemicircle,
                                mirror_view::kSquare2, mirror_view::kCircle, mirror_view::kSquare3};

// The count runs on for the life of the harness and is not reset when a scene is replaced, so a
// test that plays several rounds compares against an earlier reading.
int countPlayed(headless::Harness& h, const std::string& file) {
    return h.audio().timesPlayed(file);
}

// Shared setup and gestures for the picture-frame tests. gtest builds a new fixture for each test,
// so the harness and its audio counts start afresh there, while rounds looped inside one test
// share them. The pointer that open() returns is good only until the next open(), which replaces
// the scene.
class FramesByShape : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }

    // Opens the task with the given arrangement; waits until touch is on (3.0 s).
    mirror_view* open(int arrangement, bool waitForTouch = true) {
        // Draws left queued by an earlier round would be served before the one below and pick
        // another arrangement.
        engine::randomSource().clearQueues();
        // The draw counts from 0 and arrangements from 1: open(3) queues 2, and
        // arrangementNumber() then gives 3.
        h.queueRandom(static_cast<uint32_t>(arrangement - 1));
        engine::Director::instance().replaceScene(mirror_view::scene());
        // The replaced scene becomes the running one during this frame, so the screen node is read
        // after it.
        h.frame();
        // Gives null when another screen is showing, which is why callers assert on the result
        // before using it.
        auto* m = dynamic_cast<mirror_view*>(h.screenNode());
        if (waitForTouch) h.advance(3.1);
        return m;
    }

    // The shape whose outline is on the wall: the only probe on screen.
    static std::optional<Shape> outlineOnWall(mirror_view* m) {
        // A waiting probe is parked at x = 2500, well past the design width, so being inside that
        // width marks the shape in play. After the fifth hang no probe qualifies and the result is
        // empty.
        for (Shape s : kAllShapes) {
            if (m->probe(s)->position().x < tidytot::kDesignWidth) return s;
        }
        return std::nullopt;
    }

    // Shapes of the panel from left to right.
    static std::vector<Shape> panelOrder(mirror_view* m) {
        std::vector<Shape> order(std::begin(kAllShapes), std::end(kAllShapes));
        // Sorts by where the frames are at this moment, so it gives the slot order only while they
        // rest at home.
        std::sort(order.begin(), order.end(), [m](Shape a, Shape b) {
            return m->panelFrame(a)->position().x < m->panelFrame(b)->position().x;
        });
        return order;
    }

    // Picks shape s in the panel and holds it at (x, y) (no release).
    void holdAt(mirror_view* m, Shape s, float x, float y) {
        const engine::Vec2 from = m->panelFrame(s)->position();
        h.down(from.x, from.y);
        h.frame();
        // Ten moves with a frame after each let the task see the frame travel instead of jump. At
        // k = 5 it is halfway, and at k = 10 the factor is 1, so it ends at (x, y). The finger
        // stays down, and the caller has to lift it.
        for (int k = 1; k <= 10; ++k) {
            const float f = static_cast<float>(k) / 10;
            h.move(from.x + (x - from.x) * f, from.y + (y - from.y) * f);
            h.frame();
        }
    }

    // Drags shape s onto the outline now on the wall and waits (by default
    // until the next outline has landed and touch is on again).
    void hangOnWall(mirror_view* m, Shape s, double wait = 2.5) {
        // Both points are read before the drag, because hanging the frame moves the outline and
        // the panel on.
        const engine::Vec2 wall = m->outline(s)->position();
        const engine::Vec2 from = m->panelFrame(s)->position();
        h.drag(from.x, from.y, wall.x, wall.y, 12, 0.3);
        // A hang keeps touch off for 2 s, so the default 2.5 s leaves the task ready for another
        // drag.
        h.advance(wait);
    }

    headless::Harness h;
};

TEST_F(FramesByShape, TheArrangementChoosesThePanelAndTheFirstOutline) {
    const Shape firstByArrangement[] = {mirror_view::kSemicircle, mirror_view::kCircle,
                                        mirror_view::kSquare1, mirror_view::kSquare2,
                                        mirror_view::kSquare3};
    // Each arrangement must start with its own outline on the wall, the other four outlines parked
    // at y = 1500, and the panel frames on their home points.
    for (int a = 1; a <= 5; ++a) {
        SCOPED_TRACE(a);
        mirror_view* m = open(a);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->arrangementNumber(), a);
        EXPECT_TRUE(h.logged("Random no is " + std::to_string(a)));
        const Shape first = firstByArrangement[a - 1];
        EXPECT_EQ(outlineOnWall(m), first);
        EXPECT_LT(m->outline(first)->position().y, 768);
        for (Shape s : kAllShapes) {
            if (s != first) {
                EXPECT_EQ(m->outline(s)->position().y, 1500);
            }
            EXPECT_EQ(m->panelFrame(s)->position(), m->homePoint(s));
        }
        EXPECT_TRUE(m->hintHand()->isVisible());
    }
    // The loop ended on arrangement 5, so arrangement 3 is opened again to check its panel from
    // left to right.
    mirror_view* m = open(3);
    ASSERT_NE(m, nullptr);
    const std::vector<Shape> expected = {mirror_view::kCircle, mirror_view::kSquare3,
                                         mirror_view::kSquare1, mirror_view::kSemicircle,
                                         mirror_view::kSquare2};
    EXPECT_EQ(panelOrder(m), expected);
    // Every probe but the wall's waits off screen.
    for (Shape s : kAllShapes) {
        if (s != mirror_view::kSquare1) {
            EXPECT_EQ(m->probe(s)->position().x, 2500);
        }
    }
}

TEST_F(FramesByShape, TouchesWaitForTheIntro) {
    mirror_view* m = open(1, false);
    ASSERT_NE(m, nullptr);
    // With the 0.6 s further down this brackets the moment touch comes on: 2.5 s is before the 3.0
    // s mark and 3.1 s is after it.
    h.advance(2.5);  // the prompt plays, touch still off
    EXPECT_EQ(countPlayed(h, "hang the frame according to it's shape.mp3"), 1);
    const engine::Vec2 semi = m->panelFrame(mirror_view::kSemicircle)->position();
    h.down(semi.x, semi.y);
    h.frame();
    EXPECT_FALSE(m->isHeld(mirror_view::kSemicircle));
    // The ignored finger is lifted first, so that the next down counts as a new touch.
    h.up(semi.x, semi.y);
    h.advance(0.6);
    h.down(semi.x, semi.y);
    h.frame();
    EXPECT_TRUE(m->isHeld(mirror_view::kSemicircle));
    EXPECT_FALSE(m->hintHand()->isVisible());
    EXPECT_EQ(countPlayed(h, "frame touch tap.mp3"), 1);
}

TEST_F(FramesByShape, AWrongFrameOverTheWallIsToldOncePerHold) {
    mirror_view* m = open(2);  // the circle's outline is on the wall
    ASSERT_NE(m, nullptr);
    const engine::Vec2 wall = m->outline(mirror_view::kCircle)->position();

    holdAt(m, mirror_view::kSquare2, wall.x, wall.y);
    EXPECT_EQ(countPlayed(h, "hello not that frame.mp3"), 1);
    EXPECT_EQ(h.countLog("square 2 wrong sound."), 1);
    // Five small moves, 0 to 4 points sideways, keep the wrong frame over the outline. The count
    // must stay at 1, since the voice belongs to the hold and not to each move.
    for (int k = 0; k < 5; ++k) {
        h.move(wall.x + static_cast<float>(k), wall.y);
        h.frame();
    }
    EXPECT_EQ(countPlayed(h, "hello not that frame.mp3"), 1);
    // A flag of 1 means the frame is not hung yet; hanging sets it to 0.
    EXPECT_EQ(mirror_view::shapeFlag(mirror_view::kSquare2), 1);

    // Released off target: home again, and the next hold may be told again.
    h.up(wall.x, wall.y);
    h.advance(0.3);
    EXPECT_EQ(m->panelFrame(mirror_view::kSquare2)->position(),
              m->homePoint(mirror_view::kSquare2));
    holdAt(m, mirror_view::kSquare1, wall.x, wall.y);
    EXPECT_EQ(countPlayed(h, "no it doesn't fit there.mp3"), 1);
    EXPECT_EQ(h.countLog("square 1 wrong sound."), 1);
    h.up(wall.x, wall.y);
    h.frame();
}

TEST_F(FramesByShape, HangingSwingsTheFrameAwayAndBringsTheNextOutline) {
    mirror_view* m = open(3);  // square 1 first
    ASSERT_NE(m, nullptr);
    const engine::Vec2 wall = m->outline(mirror_view::kSquare1)->position();
    // Queued values are served in order, so the reward draw must come before the outline draw.
    // Swapped, the 1 would go to the reward and the 10 to the choice of outline.
    h.queueRandom(10);                                 // the hang's reward draw: silent
    h.queueRandom(1);                                  // q = 2: square 2 next
    holdAt(m, mirror_view::kSquare1, wall.x, wall.y);  // no release needed

    EXPECT_EQ(square1_touch, 0);
    EXPECT_TRUE(h.logged("squre 1"));
    ASSERT_TRUE(h.progress().has_value());
    // Each of the five frames is worth 20, which brings the bar to 100 at the last one.
    EXPECT_DOUBLE_EQ(*h.progress(), 20);
    EXPECT_EQ(countPlayed(h, "frame touch tap sparkle.mp3"), 1);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), 1);
    EXPECT_EQ(m->panelFrame(mirror_view::kSquare1)->opacity(), 100);
    h.up(wall.x, wall.y);

    // Touch is off for 2 s after the hang.
    h.advance(1.0);
    const engine::Vec2 circle = m->panelFrame(mirror_view::kCircle)->position();
    h.tap(circle.x, circle.y);
    EXPECT_FALSE(m->isHeld(mirror_view::kCircle));
    EXPECT_TRUE(h.logged("3 is called..."));
    EXPECT_TRUE(h.logged("random uniq     2"));
    EXPECT_TRUE(h.logged("random counter is 1"));
    EXPECT_TRUE(h.logged("random no is 2"));
    EXPECT_TRUE(h.logged("Black_squre2 and q is 2 and p is 3"));
    EXPECT_EQ(outlineOnWall(m), mirror_view::kSquare2);

    // Together with the 1.0 s above this makes 2.5 s since the hang, past the 2 s without touch.
    // By then the hung frame has left to the left and the panel has settled in its new order.
    h.advance(1.5);
    EXPECT_EQ(m->hungFrame(mirror_view::kSquare1)->position().x, -502);
    for (Shape s : kAllShapes)
        EXPECT_EQ(m->panelFrame(s)->position(), m->currentHome(s)) << s;
    // Arrangement 3 rearranged, by shape in slot order: points 2, 0, 1, 3, 4.
    const int rearranged[] = {2, 0, 1, 3, 4};
    for (Shape s : kAllShapes)
        EXPECT_EQ(m->currentHome(s), m->homePoint(rearranged[s])) << s;

    // The dimmed copy cannot be picked; a live frame can again.
    const engine::Vec2 copy = m->panelFrame(mirror_view::kSquare1)->position();
    h.down(copy.x, copy.y);
    h.frame();
    EXPECT_FALSE(m->isHeld(mirror_view::kSquare1));
    h.up(copy.x, copy.y);
    h.frame();
    const engine::Vec2 home = m->panelFrame(mirror_view::kCircle)->position();
    h.down(home.x, home.y);
    h.frame();
    EXPECT_TRUE(m->isHeld(mirror_view::kCircle));
    h.up(home.x, home.y);
    h.frame();
}

TEST_F(FramesByShape, EveryArrangementPlaysThroughToTheBedroom) {
    for (int a = 1; a <= 5; ++a) {
        SCOPED_TRACE(a);
        // The hung flags are globals that outlive the scene, so the previous round's finished
        // state has to be cleared before the task opens again.
        tidytot::resetGameState();
        mirror_view* m = open(a);
        ASSERT_NE(m, nullptr);
        std::set<Shape> shown;
        int closingVoices = 0;
        for (int n = 0; n < 5; ++n) {
            const auto s = outlineOnWall(m);
            ASSERT_TRUE(s.has_value()) << "outline " << n + 1;
            // Read before each hang, so after the loop it holds the count from just before the
            // fifth one. Earlier rounds have already added to the total, so only the difference of
            // one can be checked.
            closingVoices = countPlayed(h, "very intelligent.mp3");
            EXPECT_TRUE(shown.insert(*s).second) << "outline shown twice: " << *s;
            // With the reward silent, the one extra voice counted below comes from the closing and
            // not from a reward.
            if (n == 4) h.queueRandom(10);  // a silent last reward draw
            // The last wait is shorter because the task leaves 2.5 s after the fifth hang: 1.0 s
            // here, then 1.0 s and 0.5 s below.
            hangOnWall(m, *s, n < 4 ? 2.5 : 1.0);
            if (n < 4) {
                EXPECT_EQ(h.screen(), "mirror_view");
            }
        }
        EXPECT_TRUE(mirror_view::allHung());
        EXPECT_DOUBLE_EQ(*h.progress(), 100);
        EXPECT_TRUE(m->completionStars()->isVisible());
        EXPECT_EQ(countPlayed(h, "very intelligent.mp3"), closingVoices + 1);
        EXPECT_TRUE(h.logged("Done...."));
        EXPECT_FALSE(outlineOnWall(m).has_value());
        h.advance(1.0);
        EXPECT_EQ(h.screen(), "mirror_view");
        h.advance(0.5);  // 2.5 s after the last hang
        EXPECT_EQ(h.screen(), "cloth_backview");
    }
}

// A source that keeps giving the same number must neither repeat an outline nor stall the task.
// The zeros are queued after open(), which clears the queue, and they are plentiful so that
// repeated draws still get 0.
TEST_F(FramesByShape, AStuckRandomSourceStillShowsEveryOutline) {
    mirror_view* m = open(1);
    ASSERT_NE(m, nullptr);
    for (int k = 0; k < 400; ++k)
        h.queueRandom(0);  // q = 1 for ever
    std::set<Shape> shown;
    for (int n = 0; n < 5; ++n) {
        const auto s = outlineOnWall(m);
        ASSERT_TRUE(s.has_value()) << "outline " << n + 1;
        shown.insert(*s);
        hangOnWall(m, *s, n < 4 ? 2.5 : 1.0);
    }
    // Five hangs with five different shapes recorded means no outline came twice.
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_TRUE(mirror_view::allHung());
}

TEST_F(FramesByShape, LeavingEarlyPutsEveryFrameBack) {
    for (const bool arrow : {false, true}) {
        SCOPED_TRACE(arrow ? "back arrow" : "back key");
        tidytot::resetGameState();
        mirror_view* m = open(4);
        ASSERT_NE(m, nullptr);
        for (int n = 0; n < 3; ++n)
            hangOnWall(m, *outlineOnWall(m));
        // Arrangement 4 starts with square 2, so that frame is surely among the three hung. This
        // confirms there is progress to undo before leaving.
        ASSERT_EQ(square2_touch, 0);
        // The arrow leaves after a delay of half a second, so the task is still on screen right
        // after the tap. The back key needs no such wait.
        if (arrow) {
            const engine::Vec2 b = m->backButton()->position();
            h.tap(b.x, b.y);
            EXPECT_EQ(h.screen(), "mirror_view");
            h.advance(0.5);
        } else {
            h.back();
            h.frame();
        }
        h.frame();
        EXPECT_EQ(h.screen(), "cloth_backview");
        for (Shape s : kAllShapes)
            EXPECT_EQ(mirror_view::shapeFlag(s), 1) << s;
    }
}

// --- small fingers -------------------------------------------------------------------

TEST_F(FramesByShape, OnlyTheFingerThatPickedAFrameHangsItAndACancelSendsItHome) {
    mirror_view* m = open(1);
    ASSERT_NE(m, nullptr);
    const Shape s = *outlineOnWall(m);
    const engine::Vec2 from = m->panelFrame(s)->position(), wall = m->outline(s)->position();
    h.down(from.x, from.y, 0);
    // Both touches arrive before one frame is run, and the frame must belong to finger 0, which
    // landed on it.
    h.down(100, 650, 1);  // a second finger on the empty wall, in the same frame
    h.frame();
    EXPECT_TRUE(m->isHeld(s));
    h.move(wall.x, wall.y, 1);  // it moves nothing
    h.up(wall.x, wall.y, 1);
    h.frame();
    EXPECT_TRUE(m->isHeld(s));
    EXPECT_EQ(mirror_view::shapeFlag(s), 1);
    h.move(500, 300, 0);
    h.frame();
    h.cancel(500, 300, 0);  // the system takes the touch away
    h.frame();
    EXPECT_FALSE(m->isHeld(s));
    h.advance(1.0);
    EXPECT_EQ(m->panelFrame(s)->position(), from);
    // Ends on the outline without starting on a frame. If the cancelled hold had left anything
    // behind, this drag could carry the frame along and hang it.
    h.drag(100, 650, wall.x, wall.y, 12, 0.3);  // a later drag from the empty wall
    h.advance(0.5);
    EXPECT_EQ(mirror_view::shapeFlag(s), 1);
}

// The arrow's half second still runs frames, so a frame already in hand could reach its outline in
// that time. Its flag must stay 1, both right after the move and once the screen has changed.
TEST_F(FramesByShape, AFrameCarriedOnAfterTheBackArrowIsNotHung) {
    mirror_view* m = open(2);
    ASSERT_NE(m, nullptr);
    const Shape s = *outlineOnWall(m);
    const engine::Vec2 from = m->panelFrame(s)->position(), wall = m->outline(s)->position();
    h.down(from.x, from.y, 0);
    h.frame();
    const engine::Vec2 b = m->backButton()->position();
    h.tap(b.x, b.y);
    h.move(wall.x, wall.y, 0);
    h.frame();
    EXPECT_EQ(mirror_view::shapeFlag(s), 1);
    EXPECT_EQ(countPlayed(h, "frame touch tap sparkle.mp3"), 0);
    h.advance(0.6);
    EXPECT_EQ(h.screen(), "cloth_backview");
    EXPECT_EQ(mirror_view::shapeFlag(s), 1);
}

TEST_F(FramesByShape, AfterTheFifthFrameNoTouchOrBackKeyCutsTheClosingVoice) {
    mirror_view* m = open(3);
    ASSERT_NE(m, nullptr);
    // The last wait of 2.1 s falls between two moments: touch would be back 2 s after an ordinary
    // hang, and the task leaves at 2.5 s.
    for (int n = 0; n < 5; ++n)
        hangOnWall(m, *outlineOnWall(m), n < 4 ? 2.5 : 2.1);
    EXPECT_FALSE(m->isTouchEnabled());  // 2.1 s after the last hang: touch stays off
    // Marks the place in the audio log, so that only a stop caused by the tap or the back key
    // below is looked for.
    const size_t before = h.audio().events().size();
    const engine::Vec2 b = m->backButton()->position();
    h.tap(b.x, b.y);
    h.back();
    h.frame();
    EXPECT_FALSE(h.audio().recordedSince(headless::AudioEvent::Kind::EffectStopAll, before));
    EXPECT_EQ(h.screen(), "mirror_view");
    // 2.1 s and 0.4 s make the 2.5 s after which the task leaves by itself, so the ignored inputs
    // neither hasten nor block it.
    h.advance(0.4);
    EXPECT_EQ(h.screen(), "cloth_backview");
}

}  // namespace
