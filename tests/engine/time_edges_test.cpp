// time_edges_test.cpp - actions and timers at their edges: eases that pass 1
// before the end, instants started from call-backs, turns past a full circle,
// timers shorter than a frame or behind a stall.
#include <gtest/gtest.h>

#include "engine/action.h"
#include "engine/platform.h"
#include "engine_fixture.h"

using namespace engine;

namespace {

class TimeEdges : public enginetest::NodeTest {};

TEST_F(TimeEdges, BackOutOvershootsItsTargetAndEndsOnIt) {
    // Over 100 frames; the eased value first reaches 1 at about 38 of them.
    node->runAction(easeBackOut(scaleTo(100.0f / 60, 2.0f)));
    float peak = 0;
    for (int i = 0; i < 100; ++i) {
        harness.frame();
        peak = std::max(peak, node->scaleX());
    }
    EXPECT_NEAR(peak, 2.0998f, 0.001f);  // before: 2.0000, the overshoot cut off
    EXPECT_EQ(node->scaleX(), 2.0f);
}

TEST_F(TimeEdges, EasedCompositesEndWhenTheirTimeIsUp) {
    struct Case {
        const char* what;
        std::function<ActionPtr(std::function<void()>)> make;
    } cases[] = {
        {"sequence",
         [](auto done) { return easeBackOut(sequence(delayTime(100.0f / 60), callFunc(done))); }},
        {"spawn",
         [](auto done) {
             return easeBackOut(
                 sequence(spawn(delayTime(100.0f / 60), scaleTo(50.0f / 60, 2)), callFunc(done)));
         }},
        {"repeat",
         [](auto done) {
             return easeBackOut(repeat(sequence(delayTime(50.0f / 60), callFunc(done)), 2));
         }},
    };
    for (const Case& c : cases) {
        std::vector<int> calls;
        int frame = 0;
        node->runAction(c.make([&] { calls.push_back(frame); }));
        for (frame = 1; frame <= 110; ++frame)
            harness.frame();
        // Before, the last call-back came at frame 38, when the eased time reached 1.
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_EQ(calls.back(), 100) << c.what;
    }
}

TEST_F(TimeEdges, InstantActionsStartedFromACallBackOrTimerCompleteInThatFrame) {
    Node* other = Node::create();
    layer->addChild(other);
    int frame = 0, shownAt = -1, placedAt = -1;
    node->runAction(sequence(
        delayTime(0.1f),
        callFunc([&] { other->runAction(sequence(hide(), callFunc([&] { shownAt = frame; }))); })));
    node->scheduleOnce("place", 0.2f, [&] {
        other->runAction(sequence(place({5, 6}), callFunc([&] { placedAt = frame; })));
    });
    int hiddenFrame = -1, movedFrame = -1;
    for (frame = 1; frame <= 20; ++frame) {
        harness.frame();
        if (hiddenFrame < 0 && !other->isVisible()) hiddenFrame = frame;
        if (movedFrame < 0 && other->position() == Vec2(5, 6)) movedFrame = frame;
    }
    EXPECT_EQ(hiddenFrame, shownAt);  // before: one frame later, drawn with the old state
    EXPECT_EQ(movedFrame, placedAt);
    EXPECT_EQ(hiddenFrame, 6);
    EXPECT_EQ(movedFrame, 12);
}

TEST_F(TimeEdges, RotateToTurnsToTheTargetsRemainder) {
    struct Case {
        float from, to, turn;
    } cases[] = {{0, 720, 0}, {0, 1000, -80}, {0, -1000, 80}, {10, 370, 0}, {0, 90, 90}};
    for (const Case& c : cases) {
        node->stopAllActions();
        node->setRotation(c.from);
        node->runAction(rotateTo(1.0f, c.to));
        frames(60);
        EXPECT_NEAR(node->rotation() - c.from, c.turn, 0.01) << c.from << " -> " << c.to;
    }
}

TEST_F(TimeEdges, ATimerCallsAtMostOnceAFrameAndOwesNothingAfterAStall) {
    int calls = 0;
    node->schedule("tick", 0.5f, [&] { ++calls; });
    frames(6);
    engine::nativeFrame(2.0);  // one frame of two seconds
    std::vector<int> callsPerFrame;
    for (int i = 0; i < 40; ++i) {
        int before = calls;
        harness.frame();
        callsPerFrame.push_back(calls - before);
    }
    // Before: four consecutive frames with a call. Now the rhythm goes on.
    EXPECT_EQ(std::count(callsPerFrame.begin(), callsPerFrame.begin() + 10, 1), 0)
        << ::testing::PrintToString(callsPerFrame);
    EXPECT_EQ(std::count(callsPerFrame.begin(), callsPerFrame.end(), 1), 1);
}

TEST_F(TimeEdges, ATimerShorterThanAFrameBuildsNoDebt) {
    int calls = 0;
    node->schedule("fast", 0.01f, [&] { ++calls; });
    frames(60 * 60);  // a minute: 6000 intervals in 3600 frames
    EXPECT_EQ(calls, 3600);
    // The same key at 1 s: before, the 24 s owed came due every frame.
    node->schedule("fast", 1.0f, [&] { ++calls; });
    calls = 0;
    frames(59);
    EXPECT_LE(calls, 1);
}

TEST_F(TimeEdges, SchedulingOnceAKeyThatRepeatsLeavesItRepeating) {
    int calls = 0;
    node->schedule("every second", 1.0f, [&] { ++calls; });
    node->scheduleOnce("every second", 0.5f, [&] { ++calls; });
    frames(121);
    EXPECT_EQ(calls, 2);  // before: every frame
}

}  // namespace
