// Who receives a touch: the layer that took its begin, nobody else, and a
// cancel as a lift. The rules every drag screen relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/transition.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::sceneWith;

namespace {

// Records "phase:id,id" per delivered set; no cancel handler of its own.
class SetProbe : public Layer {
  public:
    explicit SetProbe(std::string name = "SetProbe") : name_(std::move(name)) {
        // Touch is on from construction, so a test that needs a layer without input has to switch
        // it off itself.
        init();
        setTouchEnabled(true);
    }
    // The pointer leads into name_, so it is valid only while the probe lives.
    const char* className() const override { return name_.c_str(); }
    void onTouchesBegan(const TouchSet& t) override { record("began", t); }
    void onTouchesMoved(const TouchSet& t) override { record("moved", t); }
    void onTouchesEnded(const TouchSet& t) override { record("ended", t); }
    void onTouchesLost(const TouchSet& t) override { record("lost", t); }
    void onBackKey() override { events.push_back("back"); }
    std::vector<std::string> events;

  private:
    // Writes one string per call with the ids in set order, so tests can check the grouping as
    // well as the order: ids 0 and 1 give "moved:0,1" from one set, but "moved:0" and "moved:1"
    // from two.
    void record(const char* what, const TouchSet& t) {
        std::string e = std::string(what) + ":";
        for (size_t i = 0; i < t.size(); ++i)
            e += (i ? "," : "") + std::to_string(t[i]->id);
        events.push_back(e);
    }
    std::string name_;
};

class TouchOwnership : public EngineTest {
  protected:
    void SetUp() override {
        probe = new SetProbe();
        director.runWithScene(sceneWith(probe));
    }
    using Events = std::vector<std::string>;
    SetProbe* probe = nullptr;
};

// Finger 0 has no owner, because its begin came while touch was off. Switching touch on does not
// adopt it, so its move and lift are dropped as well. The tap reuses id 0 and is delivered: the
// refusal ends with that touch and does not stick to the id.
TEST_F(TouchOwnership, AFingerRestingWhileInputWasOffNeverArrivesLater) {
    probe->setTouchEnabled(false);
    harness.down(100, 100, 0);
    harness.frame();
    probe->setTouchEnabled(true);  // the intro ends with the finger still down
    harness.move(300, 300, 0);
    harness.frame();
    harness.up(300, 300, 0);
    harness.frame();
    EXPECT_TRUE(probe->events.empty());
    harness.tap(50, 50);  // a new touch is the layer's again
    EXPECT_EQ(probe->events, (Events{"began:0", "ended:0"}));
}

TEST_F(TouchOwnership, FingersOfOneFrameFormOneSetPerPhaseAndRepeatsKeepTheirOrder) {
    harness.down(100, 100, 0);
    harness.down(200, 200, 1);
    harness.down(300, 300, 2);
    harness.frame();
    harness.move(110, 100, 0);
    harness.move(210, 200, 1);
    harness.move(120, 100, 0);  // the same finger twice: a second set, in order
    harness.up(120, 100, 0);
    harness.cancel(210, 200, 1);
    harness.frame();
    // The first moves of 0 and 1 share a set. The second move of 0 needs a new one, since a set
    // holds a finger once. The cancel of 1 reads as "ended:1" but stays apart from "ended:0",
    // because it is a different phase.
    EXPECT_EQ(probe->events, (Events{"began:0,1,2", "moved:0,1", "moved:0", "ended:0", "ended:1"}));
}

TEST_F(TouchOwnership, ACancelWithoutItsOwnHandlerIsALift) {
    harness.down(100, 100, 4);
    harness.frame();
    harness.cancel(100, 100, 4);
    harness.frame();
    EXPECT_EQ(probe->events, (Events{"began:4", "ended:4"}));
}

// Finger 1 lifts while touch is off, so the layer gets onTouchesLost and can still drop its state
// for that finger. Finger 0 stays owned: its move made while off gives no event then, and one
// "moved:0" follows once touch is back on.
TEST_F(TouchOwnership, AnEndWhileTouchIsOffIsLostNotIgnoredAndMovesWait) {
    harness.down(100, 100, 0);
    harness.down(200, 200, 1);
    harness.frame();
    probe->setTouchEnabled(false);  // an animation that must not be interrupted
    harness.move(150, 150, 0);
    harness.up(200, 200, 1);
    harness.frame();
    probe->setTouchEnabled(true);
    harness.move(160, 160, 0);
    harness.frame();
    EXPECT_EQ(probe->events, (Events{"began:0,1", "lost:1", "moved:0"}));
}

// Ownership is kept per layer and finger. Finger 1 begins with both layers on, so both own it;
// finger 0 began before the upper layer took input, so that layer's sets leave it out.
TEST_F(TouchOwnership, OnlyTheOwningLayerHearsItsTouchesEvenWhenBothAreOn) {
    auto* over = new SetProbe("Over");
    over->setTouchEnabled(false);
    probe->addChild(over);
    harness.down(100, 100, 0);  // only the lower layer takes input now
    harness.frame();
    over->setTouchEnabled(true);
    harness.down(200, 200, 1);
    harness.frame();
    harness.move(110, 110, 0);
    harness.move(210, 210, 1);
    harness.up(110, 110, 0);
    harness.up(210, 210, 1);
    harness.frame();
    EXPECT_EQ(probe->events, (Events{"began:0", "began:1", "moved:0,1", "ended:0,1"}));
    EXPECT_EQ(over->events, (Events{"began:1", "moved:1", "ended:1"}));
    // The counter is shared by all layers, so only its increase is compared.
    const long before = Layer::foreignTouchDeliveries();
    Touch stray;
    stray.id = 9;
    over->receiveTouches(TouchPhase::Moved, {&stray});  // a touch it never began
    EXPECT_EQ(Layer::foreignTouchDeliveries(), before + 1);
    EXPECT_EQ(over->events.size(), 3u);
}

// A layer that goes away owns nothing more: a layer made after it (often at
// the same address) never hears the finger that was down meanwhile.
TEST_F(TouchOwnership, AnOwnerThatIsReleasedOrClosedOwnsNothingMore) {
    auto* gone = new SetProbe("Gone");
    probe->addChild(gone);
    harness.down(100, 100, 0);
    harness.frame();
    ASSERT_TRUE(gone->ownsTouch(0));
    probe->removeChild(gone);  // deletes it
    auto* after = new SetProbe("After");
    probe->addChild(after);
    harness.move(110, 110, 0);
    harness.up(110, 110, 0);
    harness.frame();
    EXPECT_TRUE(after->events.empty());
    EXPECT_EQ(probe->events, (Events{"began:0", "moved:0", "ended:0"}));

    harness.down(100, 100, 1);
    harness.frame();
    after->closeInput();
    EXPECT_FALSE(after->ownsTouch(1));
    EXPECT_TRUE(probe->ownsTouch(1));
}

// The old touch is closed before the new one opens, so a handler sees no two begins of one id in a
// row. The cancel shows up as "ended:0" because the probe has no cancel handler.
TEST_F(TouchOwnership, ABeginForAFingerThatNeverEndedCancelsTheOldOneFirst) {
    harness.down(100, 100, 0);
    harness.frame();
    harness.down(400, 400, 0);  // the host lost the end
    harness.frame();
    EXPECT_EQ(probe->events, (Events{"began:0", "ended:0", "began:0"}));
}

TEST_F(TouchOwnership, TouchesDoNotCrossASceneSwitchOrATransition) {
    harness.down(100, 100, 0);
    harness.frame();
    auto* next = new SetProbe("Next");
    director.replaceScene(Transition::create(TransitionKind::ProgressInOut, 0.5f, sceneWith(next)));
    harness.frame();
    harness.down(200, 200, 1);  // during the transition: input off
    harness.move(120, 120, 0);
    harness.frame();
    // At 60 frames a second the 0.5 s transition takes 30 frames, so 40 are enough.
    frames(40);  // the transition is over
    harness.move(130, 130, 0);
    harness.move(210, 210, 1);
    harness.up(130, 130, 0);
    harness.up(210, 210, 1);
    harness.frame();
    EXPECT_TRUE(next->events.empty());
    harness.tap(50, 50);
    EXPECT_EQ(next->events, (Events{"began:0", "ended:0"}));
}

// Touches are off during a transition, but the back key is not. The 29 frames run before the key
// make 29/60 s, just short of the end.
TEST_F(TouchOwnership, BackKeyDuringATransitionGoesToTheIncomingScreen) {
    auto* next = new SetProbe("Next");
    next->setBackKeyEnabled(true);
    director.replaceScene(Transition::create(TransitionKind::ProgressInOut, 0.5f, sceneWith(next)));
    harness.frame();
    frames(28);  // 0.48 s into the transition
    harness.back();
    harness.frame();
    EXPECT_EQ(next->events, Events{"back"});
}

// Closing is final: switching touch and back key on again has no effect. Even finger 0, which the
// layer owned, brings neither an end nor a "lost".
TEST_F(TouchOwnership, ALayerThatClosedItsInputHearsNothingMoreAndCannotReopen) {
    probe->setBackKeyEnabled(true);
    harness.down(100, 100, 0);
    harness.frame();
    probe->closeInput();
    probe->setTouchEnabled(true);
    probe->setBackKeyEnabled(true);
    harness.move(110, 110, 0);
    harness.up(110, 110, 0);
    harness.back();
    harness.tap(50, 50);
    EXPECT_EQ(probe->events, Events{"began:0"});
}

}  // namespace
