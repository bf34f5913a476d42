// action.h - timed actions and eases that run on one node.
//
//   node->runAction(sequence(moveTo(1.0f, {323, 438}), scaleTo(0.2f, 0), callFunc([] {...})));
//   node->runAction(repeatForever(sequence(scaleTo(0.5f, 1.1f), scaleTo(0.5f, 1.0f))));
//   node->runAction(easeBounceIn(moveTo(1.5f, {697, 281})));
//
// Time is in seconds. Instant actions (duration 0) complete in the frame they
// start, also when a call-back or timer starts them; a sequence carries the
// time left over by one part into the next, and a spawn lasts as long as its
// longest part. An action ends when its time is up, never because an eased
// value reached 1 (back-out overshoots its target and then settles on it). stopAllActions() leaves every
// property at its current value.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

class Action {
  public:
    explicit Action(double duration) : duration_(duration < 0 ? 0 : duration) {}
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Binds to a node and reads the starting values.
    virtual void start(Node* target);
    // Advances by dt seconds of play.
    virtual void step(double dt);
    // Sets the state at fraction t (0 = start, 1 = end) of the duration.
    virtual void update(double t) = 0;
    // update(t) where `end` says whether the action's time is up. Whoever drives
    // an action decides its end from elapsed time: an eased t may pass 1 before
    // the end (back-out overshoots) and come back.
    void advanceTo(double t, bool end) {
        ending_ = end;
        update(t);
    }
    virtual bool isDone() const;
    virtual void stop() { target_ = nullptr; }

    double duration() const { return duration_; }
    double elapsed() const { return elapsed_; }
    // Time stepped beyond the end, handed on to what follows.
    double overflow() const { return elapsed_ > duration_ ? elapsed_ - duration_ : 0; }
    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

  protected:
    // True once the node was deleted, or its actions stopped, by something this
    // action set off (a call-back); composites then stop at once.
    bool interrupted() const;
    uint32_t startGeneration_ = 0;
    Node* target_ = nullptr;
    double duration_ = 0;
    double elapsed_ = 0;
    int tag_ = Node::kNoTag;
    bool cancelled_ = false;
    bool ending_ = false;  // the update in progress is the last one (see advanceTo)

  private:
    friend class Node;
    bool stepped_ = false;  // a node stepped it at least once
};

// --- interval actions ---------------------------------------------------
ActionPtr moveTo(float duration, Vec2 position);
ActionPtr moveBy(float duration, Vec2 delta);
ActionPtr jumpTo(float duration, Vec2 position, float height, int jumps);
ActionPtr jumpBy(float duration, Vec2 delta, float height, int jumps);
ActionPtr scaleTo(float duration, float scale);
ActionPtr scaleTo(float duration, float scaleX, float scaleY);
// Takes the shorter way round.
ActionPtr rotateTo(float duration, float degrees);
ActionPtr rotateBy(float duration, float degrees);
ActionPtr fadeIn(float duration);
ActionPtr fadeOut(float duration);
ActionPtr fadeTo(float duration, int opacity);
ActionPtr delayTime(float duration);
// Shows the pictures one after the other, delayPerFrame seconds each (sprites only).
ActionPtr animate(std::vector<std::string> frames, float delayPerFrame);
// The liquid wave effect on the node's picture: a grid of gridWidth x gridHeight
// cells, `waves` waves over the duration, amplitude in points.
ActionPtr liquid(float duration, int gridWidth, int gridHeight, int waves, float amplitude);

// --- instant actions ------------------------------------------------------
ActionPtr hide();
ActionPtr show();
ActionPtr place(Vec2 position);
ActionPtr callFunc(std::function<void()> callback);
// Removes (and deletes) the node from its parent.
ActionPtr removeSelf();

// --- composition ----------------------------------------------------------
ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeat(ActionPtr action, int times);
ActionPtr repeatForever(ActionPtr action);

template <class... A>
ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> all;
    all.push_back(std::move(first));
    (all.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(all));
}
template <class... A>
ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> all;
    all.push_back(std::move(first));
    (all.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(all));
}

// --- eases ----------------------------------------------------------------
ActionPtr easeExponentialInOut(ActionPtr action);
ActionPtr easeSineIn(ActionPtr action);
ActionPtr easeSineOut(ActionPtr action);
ActionPtr easeBackIn(ActionPtr action);
ActionPtr easeBackOut(ActionPtr action);
ActionPtr easeBounceIn(ActionPtr action);
ActionPtr easeElasticIn(ActionPtr action, float period = 0.3f);
// The base elastic and rate eases carry their parameter but apply no shaping.
ActionPtr easeElastic(ActionPtr action, float period = 0.3f);
ActionPtr easeRate(ActionPtr action, float rate);

// The easing curves themselves, t in [0, 1]; exact at both ends.
namespace ease {
double exponentialInOut(double t);
double sineIn(double t);
double sineOut(double t);
double backIn(double t);
double backOut(double t);
double bounceIn(double t);
double elasticIn(double t, double period);
}  // namespace ease

}  // namespace engine
