// Timed actions and eases: the rules a screen relies on for its timing.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Puts actions on a node, steps the engine frame by frame and reads the node's values at chosen
// frames. A second of action time is 60 frames, so a duration times 60 gives the frame where an
// action must end, and the checks sit on that frame or just before it. The curves behind the eases
// are also called directly, without a node.
class ActionsTest : public enginetest::NodeTest {};

TEST_F(ActionsTest, RotateToTakesTheShorterWayRound) {
    struct Case {
        // From 350 to 10 the short way is +20, so halfway reads 360, not 180; from 10 to 350 it is
        // -20 and halfway reads 0.
        float from, to, halfway;
    } cases[] = {{0, 90, 45}, {350, 10, 360}, {10, 350, 0}, {0, -100, -50}, {170, -170, 180}};
    for (const Case& c : cases) {
        // Ends the action of the previous case, so that it cannot turn the node as well.
        node->stopAllActions();
        node->setRotation(c.from);
        node->runAction(rotateTo(1.0f, c.to));
        frames(30);
        EXPECT_NEAR(node->rotation(), c.halfway, 0.01) << c.from << " -> " << c.to;
        frames(30);
        // The node may stop a full turn away from the target: 350 to 10 ends at 370. The remainder
        // takes the turn out, and the next line folds a result just short of a full turn back to
        // nearly 0.
        float end = std::fmod(node->rotation() - c.to, 360.0f);
        EXPECT_NEAR(std::fabs(end) < 180 ? end : 360 - std::fabs(end), 0, 0.01);
    }
}

TEST_F(ActionsTest, JumpRisesByItsHeightOncePerJumpAndLandsOnTarget) {
    node->setPosition(100, 100);
    node->runAction(jumpTo(1.0f, {400, 100}, 50, 2));
    float highest = 0;
    int landings = 0;
    float previous = 100;
    bool rising = true;
    for (int i = 0; i < 60; ++i) {
        harness.frame();
        float y = node->position().y;
        highest = std::max(highest, y - 100);
        // A landing is counted where y turns from falling to rising. The final touchdown has no
        // rise after it, so it is not counted.
        if (rising && y < previous) rising = false;
        if (!rising && y > previous) {
            ++landings;
            rising = true;
        }
        previous = y;
    }
    EXPECT_NEAR(highest, 50, 0.5);
    EXPECT_EQ(landings, 1);  // two arcs: one landing between them, one at the end
    EXPECT_EQ(node->position(), Vec2(400, 100));
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestPart) {
    bool done = false;
    node->runAction(sequence(spawn(moveTo(0.5f, {10, 0}), scaleTo(1.0f, 2.0f)),
                             callFunc([&] { done = true; })));
    // The move ends at frame 30 and the scaling at frame 60. At frame 59 the callback must still
    // be waiting for the longer part.
    frames(59);
    EXPECT_FALSE(done);
    EXPECT_EQ(node->position(), Vec2(10, 0));  // the short part is finished
    harness.frame();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(node->scaleX(), 2.0f);
}

TEST_F(ActionsTest, InstantPartsOfASequenceCompleteInTheFrameTheyStart) {
    int calls = 0;
    node->runAction(sequence(hide(), callFunc([&] { ++calls; }), show(), place({5, 6}),
                             delayTime(0.1f), callFunc([&] { ++calls; })));
    // One frame runs the four instant parts and starts the delay. The delay of 0.1 s is 6 frames,
    // so five more frames reach the second call.
    harness.frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->position(), Vec2(5, 6));
    frames(5);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    int rounds = 0;
    node->runAction(repeatForever(sequence(delayTime(0.25f), callFunc([&] { ++rounds; }))));
    // A round is 15 frames, so the fourth ends exactly on frame 60. If time past the end of a
    // round were dropped, small errors could push that one into the next frame.
    frames(60);
    EXPECT_EQ(rounds, 4);
    frames(60);
    EXPECT_EQ(rounds, 8);
}

TEST_F(ActionsTest, StopAllActionsLeavesCurrentValues) {
    node->setPosition(0, 0);
    node->runAction(moveTo(1.0f, {60, 0}));
    frames(30);
    node->stopAllActions();
    frames(30);
    EXPECT_NEAR(node->position().x, 30, 0.01);
}

TEST_F(ActionsTest, ACallBackMayDeleteItsOwnNode) {
    auto* doomed = Sprite::create("not-there.png");
    layer->addChild(doomed);
    int after = 0;
    // The removal comes at frame 6, with a part of the sequence still to go. That part must be
    // dropped, and the test does not touch `doomed` afterwards.
    doomed->runAction(sequence(delayTime(0.1f), removeSelf(), callFunc([&] { ++after; })));
    frames(10);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(layer->children().size() == 1);  // only `node` is left
}

TEST_F(ActionsTest, FrameAnimationShowsEachPictureInTurn) {
    auto* eye = Sprite::create("a.png");
    layer->addChild(eye);
    eye->runAction(animate({"a.png", "b.png", "c.png"}, 0.1f));
    // A picture lasts 6 frames and the first shows at once, so frames 1, 7 and 13 are read.
    harness.frame();
    EXPECT_EQ(eye->image(), "a.png");
    frames(6);
    EXPECT_EQ(eye->image(), "b.png");
    frames(6);
    EXPECT_EQ(eye->image(), "c.png");
}

TEST(Eases, HitTheirEndPointsExactly) {
    using Curve = double (*)(double);
    Curve curves[] = {ease::exponentialInOut, ease::sineIn,  ease::sineOut,
                      ease::backIn,           ease::backOut, ease::bounceIn};
    for (Curve f : curves) {
        EXPECT_DOUBLE_EQ(f(0.0), 0.0);
        EXPECT_DOUBLE_EQ(f(1.0), 1.0);
    }
    // Takes a second argument, so it does not fit the list of curves above.
    EXPECT_DOUBLE_EQ(ease::elasticIn(0.0, 10), 0.0);
    EXPECT_DOUBLE_EQ(ease::elasticIn(1.0, 10), 1.0);
    EXPECT_LT(ease::backIn(0.2), 0.0);   // winds back first
    EXPECT_GT(ease::backOut(0.8), 1.0);  // overshoots
}

TEST_F(ActionsTest, BaseRateAndElasticEasesApplyNoShaping) {
    node->setPosition(0, 0);
    // A quarter of the time gives a quarter of the way. A power curve with rate 50 would have left
    // the node almost at its start.
    node->runAction(easeRate(moveTo(1.0f, {100, 0}), 50));
    frames(15);
    EXPECT_NEAR(node->position().x, 25, 0.01);
    node->stopAllActions();
    node->setPosition(0, 0);
    node->runAction(easeElastic(moveTo(1.0f, {100, 0}), 0.3f));
    frames(30);
    EXPECT_NEAR(node->position().x, 50, 0.01);
}

TEST_F(ActionsTest, EasedSequenceEndsOnTheLastPartsValues) {
    node->setPosition(640, 2000);
    node->runAction(easeRate(sequence(moveTo(0.5f, {323, 438}), jumpTo(0.3f, {500, 438}, 100, 1),
                                      jumpTo(0.3f, {323, 438}, 100, 1)),
                             50));
    // 0.5 + 0.3 + 0.3 seconds are 66 frames. The node must stand exactly on the last target, with
    // no height left from the jump.
    frames(66);
    EXPECT_EQ(node->position(), Vec2(323, 438));
}

TEST_F(ActionsTest, LiquidEffectRecordsItsGridAndTime) {
    node->runAction(liquid(15.0f, 100, 171, 5, 5));
    // 450 frames are 7.5 of the 15 seconds. The recorded time is the fraction done, 0.5, not
    // seconds.
    frames(450);
    const GridEffect& g = node->gridEffect();
    EXPECT_TRUE(g.active);
    EXPECT_EQ(g.gridWidth, 100);
    EXPECT_EQ(g.gridHeight, 171);
    EXPECT_EQ(g.waves, 5);
    EXPECT_NEAR(g.time, 0.5, 1e-3);
}

}  // namespace
