// action.cpp - interval, instant, composite and eased actions.
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/sprite.h"

namespace engine {
namespace {

// Slack for accumulated rounding: ten steps of 0.1 add up to 0.9999999999999999, which must still
// count as 1. It is applied to seconds, to repeat rounds and to frame positions alike.
constexpr double kEpsilon = 1e-6;

double clamp01(double t) {
    return std::clamp(t, 0.0, 1.0);
}

}  // namespace

// Composites call this again for every round or part, so each subclass start() calls it first and
// then reads its own starting values afresh. The generation noted here is what interrupted()
// compares against later.
void Action::start(Node* target) {
    target_ = target;
    elapsed_ = 0;
    startGeneration_ = target ? target->stopGeneration() : 0;
}

bool Action::interrupted() const {
    if (cancelled_) return true;
    // Tested before target_ is touched: once the ticking node is destroyed, target_ may dangle and
    // must not be dereferenced.
    if (Node::tickingNodeDestroyed && *Node::tickingNodeDestroyed) return true;
    // A generation other than the one noted in start() means this run is over, even though the
    // node still exists.
    return target_ && target_->stopGeneration() != startGeneration_;
}

void Action::step(double dt) {
    elapsed_ += dt;
    // Done within the tolerance means at the end: the last update is exact.
    const bool end = isDone();
    // A zero duration never reaches the division. With duration 2 and steps of 0.5, t runs 0.25,
    // 0.5, 0.75 and then exactly 1.0 with the end flag set.
    advanceTo(duration_ > 0 && !end ? clamp01(elapsed_ / duration_) : 1.0, end);
}

// An action of no duration is done right after start(), before any time has passed.
bool Action::isDone() const {
    return elapsed_ + kEpsilon >= duration_;
}

namespace {

// --------------------------------------------------------------- intervals

class MoveAction : public Action {
  public:
    MoveAction(double d, Vec2 v, bool relative) : Action(d), value_(v), relative_(relative) {}
    // The origin is read when the move starts, not when it is built, so a move inside a sequence
    // sets out from where the earlier part left the node. Under a repeat, a relative move travels
    // on each round, while an absolute one has nothing left to cover after the first.
    void start(Node* target) override {
        Action::start(target);
        from_ = target->position();
        delta_ = relative_ ? value_ : value_ - from_;
    }
    void update(double t) override {
        // Each update sets the whole position from the origin, so two moves running on one node do
        // not add up: the later update wins. t is not clamped, which lets an ease carry the node
        // past the goal and back.
        target_->setPosition(from_.x + delta_.x * static_cast<float>(t),
                             from_.y + delta_.y * static_cast<float>(t));
    }

  private:
    Vec2 value_, from_, delta_;
    bool relative_;
};

class JumpAction : public Action {
  public:
    // A jump count below zero becomes 0, which leaves a straight move without arcs.
    JumpAction(double d, Vec2 v, float height, int jumps, bool relative)
        : Action(d), value_(v), height_(height), jumps_(std::max(jumps, 0)), relative_(relative) {}
    void start(Node* target) override {
        Action::start(target);
        from_ = target->position();
        delta_ = relative_ ? value_ : value_ - from_;
    }
    void update(double t) override {
        // frac is the phase within the current hop, and 4 * frac * (1 - frac) is a parabola that
        // peaks at 1 halfway. With height 40 and 2 jumps, t = 0.25 gives frac 0.5: the top of the
        // first hop, 40 above the straight path.
        double frac = std::fmod(t * jumps_, 1.0);
        // An eased t may end just short of 1, where fmod gives almost 1 instead of 0. Forcing 0
        // puts the node on the ground at the end.
        if (ending_) frac = 0;
        double y = height_ * 4.0 * frac * (1.0 - frac) + delta_.y * t;
        double x = delta_.x * t;
        target_->setPosition(from_.x + static_cast<float>(x), from_.y + static_cast<float>(y));
    }

  private:
    Vec2 value_, from_, delta_;
    float height_;
    int jumps_;
    bool relative_;
};

class ScaleToAction : public Action {
  public:
    ScaleToAction(double d, float sx, float sy) : Action(d), toX_(sx), toY_(sy) {}
    // The starting scale is taken here, so the action continues from whatever scale the node has
    // when its turn comes.
    void start(Node* target) override {
        Action::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(double t) override {
        // The end is exact: from + (to - from) loses `to` when from is huge.
        if (ending_) {
            target_->setScale(toX_, toY_);
            return;
        }
        target_->setScale(fromX_ + (toX_ - fromX_) * static_cast<float>(t),
                          fromY_ + (toY_ - fromY_) * static_cast<float>(t));
    }

  private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateAction : public Action {
  public:
    RotateAction(double d, float degrees, bool relative)
        : Action(d), value_(degrees), relative_(relative) {}
    void start(Node* target) override {
        Action::start(target);
        from_ = target->rotation();
        // A relative turn keeps its full size: 720 spins the node twice. Only absolute turns are
        // reduced to the short way round.
        if (relative_) {
            delta_ = value_;
            return;
        }
        // Brings the start strictly within 360 degrees of zero while keeping its sign, so the
        // difference below stays under 720 and the loops run at most twice.
        from_ = from_ > 0 ? std::fmod(from_, 360.0f) : std::fmod(from_, -360.0f);
        // 720 is the same heading as 0: turn to the target's remainder.
        delta_ = std::fmod(value_, 360.0f) - from_;
        // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20,
        // so the node ends at 370 rather than 10; the next absolute turn reduces that again. A
        // difference of exactly 180 either way is kept as it is.
        while (delta_ > 180)
            delta_ -= 360;
        while (delta_ < -180)
            delta_ += 360;
    }
    void update(double t) override { target_->setRotation(from_ + delta_ * static_cast<float>(t)); }

  private:
    float value_, from_ = 0, delta_ = 0;
    bool relative_;
};

class FadeToAction : public Action {
  public:
    FadeToAction(double d, int to) : Action(d), to_(to) {}
    void start(Node* target) override {
        Action::start(target);
        from_ = target->opacity();
    }
    void update(double t) override {
        // Rounds to the nearest step, halves away from zero: from 255 to 0 at t = 0.5 gives 127.5,
        // so 128.
        target_->setOpacity(static_cast<int>(std::lround(from_ + (to_ - from_) * t)));
    }

  private:
    int to_, from_ = 255;
};

// Does nothing but take up time; the enclosing sequence reads its duration to place the parts that
// follow.
class DelayAction : public Action {
  public:
    explicit DelayAction(double d) : Action(d) {}
    void update(double) override {}
};

class AnimateAction : public Action {
  public:
    // The delay is per frame: 4 frames at 0.1 last 0.4. The base is initialised before frames_, so
    // size() is read before the list is moved away.
    AnimateAction(std::vector<std::string> frames, double delay)
        : Action(delay * static_cast<double>(frames.size())), frames_(std::move(frames)) {}
    void start(Node* target) override {
        Action::start(target);
        // No frame has index -1, so the first frame is set again on every start.
        shown_ = -1;
    }
    void update(double t) override {
        if (frames_.empty()) return;
        int n = static_cast<int>(frames_.size());
        // With 4 frames, t = 0.5 selects frame 2. At t = 1 the product is 4, one past the list,
        // hence the limit to the last frame. The slack keeps a product just under a whole number
        // from showing the previous frame for longer.
        int index = std::min(n - 1, static_cast<int>(std::floor(t * n + kEpsilon)));
        // The image is set only when the frame changes, not on each update.
        if (index == shown_) return;
        shown_ = index;
        // The kind check is what makes the cast valid; on other nodes the frames advance without
        // effect.
        if (target_->kind() == NodeKind::Sprite)
            static_cast<Sprite*>(target_)->setImage(frames_[index]);
    }

  private:
    std::vector<std::string> frames_;
    int shown_ = -1;
};

class LiquidAction : public Action {
  public:
    LiquidAction(double d, int gw, int gh, int waves, float amplitude)
        : Action(d), gw_(gw), gh_(gh), waves_(waves), amplitude_(amplitude) {}
    void start(Node* target) override {
        Action::start(target);
        GridEffect& g = target->gridEffect();
        g.active = true;
        g.gridWidth = gw_;
        g.gridHeight = gh_;
        g.waves = waves_;
        g.amplitude = amplitude_;
        g.time = 0;
    }
    // The effect's time is progress through the action, not seconds: halfway through a run of 4
    // seconds it is 0.5.
    void update(double t) override { target_->gridEffect().time = static_cast<float>(t); }

  private:
    int gw_, gh_, waves_;
    float amplitude_;
};

// --------------------------------------------------------------- instants

class InstantAction : public Action {
  public:
    InstantAction() : Action(0) {}
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    void update(double t) override {
        // Waits for ending_ so that an update at any earlier point has no effect, and fires once
        // per start(); a repeat restarts it and so fires it again.
        if (done_ || !ending_) return;
        // Set before fire(), because the effect may re-enter or tear down this action; nothing
        // here is touched afterwards.
        done_ = true;
        fire();
    }

  protected:
    virtual void fire() = 0;

  private:
    bool done_ = false;
};

class VisibilityAction : public InstantAction {
  public:
    explicit VisibilityAction(bool visible) : visible_(visible) {}
    void fire() override { target_->setVisible(visible_); }

  private:
    bool visible_;
};

class PlaceAction : public InstantAction {
  public:
    explicit PlaceAction(Vec2 p) : position_(p) {}
    void fire() override { target_->setPosition(position_); }

  private:
    Vec2 position_;
};

class CallFuncAction : public InstantAction {
  public:
    explicit CallFuncAction(std::function<void()> f) : callback_(std::move(f)) {}
    void fire() override {
        // Copy: the call-back may stop this very action.
        auto callback = callback_;
        if (callback) callback();
    }

  private:
    std::function<void()> callback_;
};

class RemoveSelfAction : public InstantAction {
  public:
    // Removal may destroy the target, which is why the composites check interrupted() before they
    // go on after a part.
    void fire() override { target_->removeFromParent(); }
};

// --------------------------------------------------------------- composites

class SequenceAction : public Action {
  public:
    // The base is initialised first, so the total is summed before the list is moved. Parts must
    // not be null; an empty list gives a duration of 0.
    explicit SequenceAction(std::vector<ActionPtr> parts)
        : Action(totalDuration(parts)), parts_(std::move(parts)) {}
    static double totalDuration(const std::vector<ActionPtr>& parts) {
        double d = 0;
        for (auto& p : parts)
            d += p->duration();
        return d;
    }
    void start(Node* target) override {
        Action::start(target);
        // No part is started here. Each starts when its turn comes, so that it reads the state the
        // part before it left behind.
        current_ = 0;
        currentStarted_ = false;
        partStart_ = 0;
    }
    // Parts run in order; each part that ends hands its leftover time on, so a
    // run of instant parts completes within one update.
    // A part that ends with the sequence ends only when the sequence does, so
    // an eased time past 1 (an overshoot) does not finish it early.
    void update(double t) override {
        // Worked in seconds from here on. With parts of 1 and 3 seconds, t = 0.5 gives at = 2: the
        // first part is finished and stopped, and the second starts and receives (2 - 1) / 3 =
        // 0.33.
        const double at = t * duration_;
        while (current_ < parts_.size()) {
            Action& part = *parts_[current_];
            if (!currentStarted_) {
                part.start(target_);
                currentStarted_ = true;
            }
            const double partEnd = partStart_ + part.duration();
            // True for each part whose end coincides with the sequence's end, so a final instant
            // after a move counts as well as the move itself.
            const bool last = partEnd + kEpsilon >= duration_;
            if (ending_ || (!last && at + kEpsilon >= partEnd)) {
                part.advanceTo(1.0, true);
                // The part may have run a call-back that stopped the target's actions or destroyed
                // the node, so the sequence leaves at once without stopping or advancing anything.
                if (interrupted()) return;
                part.stop();
                partStart_ = partEnd;
                ++current_;
                currentStarted_ = false;
                continue;
            }
            // The first part may undershoot below 0 and the last overshoot past 1.
            double pt = part.duration() > 0 ? (at - partStart_) / part.duration() : 0.0;
            // Finished parts are never reopened: if an outer ease swings back to before this part,
            // it is held at its own start.
            if (current_ > 0) pt = std::max(pt, 0.0);
            if (!last) pt = std::min(pt, 1.0);
            part.advanceTo(pt, false);
            return;
        }
    }
    void stop() override {
        // Earlier parts were stopped as they ended and later ones have not started, so only the
        // current part can need it.
        if (current_ < parts_.size() && currentStarted_) parts_[current_]->stop();
        Action::stop();
    }

  private:
    std::vector<ActionPtr> parts_;
    size_t current_ = 0;
    bool currentStarted_ = false;
    double partStart_ = 0;
};

class SpawnAction : public Action {
  public:
    // The longest duration is taken before the list is moved, and finished_ is sized from parts_,
    // which is declared ahead of it and already holds the list.
    explicit SpawnAction(std::vector<ActionPtr> parts)
        : Action(longest(parts)), parts_(std::move(parts)), finished_(parts_.size(), false) {}
    static double longest(const std::vector<ActionPtr>& parts) {
        double d = 0;
        for (auto& p : parts)
            d = std::max(d, p->duration());
        return d;
    }
    void start(Node* target) override {
        Action::start(target);
        for (size_t i = 0; i < parts_.size(); ++i) {
            // Unlike a sequence, all parts start together and read the same initial state.
            parts_[i]->start(target);
            finished_[i] = false;
        }
    }
    // The longest parts end only when the spawn does (see the sequence).
    void update(double t) override {
        const double at = t * duration_;
        for (size_t i = 0; i < parts_.size(); ++i) {
            if (finished_[i]) continue;
            Action& part = *parts_[i];
            const bool longest = part.duration() + kEpsilon >= duration_;
            // With parts of 1 and 2 seconds, t = 0.75 gives at = 1.5: the short part gets its
            // final update and is stopped, while the long one is at 0.75. An instant beside a
            // longer part ends on the first update.
            const bool end = ending_ || (!longest && at + kEpsilon >= part.duration());
            double pt = part.duration() > 0 ? at / part.duration() : 1.0;
            if (end) pt = 1.0;
            // Only the longest parts follow an eased time outside 0..1; shorter ones are held
            // within their range.
            if (!longest) pt = clamp01(pt);
            part.advanceTo(pt, end);
            if (interrupted()) return;
            if (end) {
                part.stop();
                finished_[i] = true;
            }
        }
    }
    void stop() override {
        for (size_t i = 0; i < parts_.size(); ++i)
            if (!finished_[i]) parts_[i]->stop();
        Action::stop();
    }

  private:
    std::vector<ActionPtr> parts_;
    std::vector<bool> finished_;
};

class RepeatAction : public Action {
  public:
    // The duration is read from inner before it is moved, so inner must not be null. A count below
    // zero becomes 0, and then inner is never started.
    RepeatAction(ActionPtr inner, int times)
        : Action(inner->duration() * std::max(times, 0)),
          inner_(std::move(inner)),
          times_(std::max(times, 0)) {}
    void start(Node* target) override {
        Action::start(target);
        done_ = 0;
        if (times_ > 0) inner_->start(target);
    }
    void update(double t) override {
        if (times_ == 0) return;
        // Time measured in rounds. With 3 rounds, t = 0.5 gives 1.5: round one is completed, inner
        // is restarted, and the second round stands at 0.5. An inner action of no duration stays
        // at 0 until the end, when all its rounds run in one update.
        const double units = inner_->duration() > 0 ? t * times_ : 0;
        // The last round ends only when the repeat does (see the sequence).
        while (done_ < times_ &&
               (ending_ || (done_ + 1 < times_ && units + kEpsilon >= done_ + 1))) {
            // Every round gets its final update even when a long frame skips over several, so
            // call-backs inside are not lost.
            inner_->advanceTo(1.0, true);
            if (interrupted()) return;
            inner_->stop();
            ++done_;
            // Restarting lets inner read its starting values again, which is how a relative move
            // accumulates over the rounds.
            if (done_ < times_) inner_->start(target_);
        }
        if (done_ < times_) {
            double round = std::max(units - done_, 0.0);
            if (done_ + 1 < times_) round = std::min(round, 1.0);
            inner_->advanceTo(round, false);
        }
    }
    void stop() override {
        // Inner is running exactly while rounds remain; after the last one it has already been
        // stopped.
        if (done_ < times_) inner_->stop();
        Action::stop();
    }

  private:
    ActionPtr inner_;
    int times_;
    int done_ = 0;
};

class RepeatForeverAction : public Action {
  public:
    explicit RepeatForeverAction(ActionPtr inner) : Action(0), inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    // There is no total length to measure progress against, so time goes straight to inner through
    // step() and update() stays empty.
    void step(double dt) override {
        inner_->step(dt);
        if (interrupted()) return;
        // An inner action of no duration runs once per frame, never in a loop.
        for (int guard = 0; guard < 1000 && inner_->isDone() && target_; ++guard) {
            double left = inner_->overflow();
            inner_->stop();
            inner_->start(target_);
            // With nothing left to hand on, the new round waits for the next frame.
            if (inner_->duration() <= 0 || left <= kEpsilon) break;
            inner_->step(left);
            if (interrupted()) return;
        }
    }
    void update(double) override {}
    bool isDone() const override { return false; }
    void stop() override {
        inner_->stop();
        Action::stop();
    }

  private:
    ActionPtr inner_;
};

// --------------------------------------------------------------- eases

class EaseAction : public Action {
  public:
    EaseAction(ActionPtr inner, std::function<double(double)> curve)
        : Action(inner->duration()), inner_(std::move(inner)), curve_(std::move(curve)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    // The curve bends only the time; the end flag passes through untouched, so inner ends with the
    // ease and not when the curve first reaches 1. Without a curve, t passes unchanged and the
    // pace is even.
    void update(double t) override { inner_->advanceTo(curve_ ? curve_(t) : t, ending_); }
    void stop() override {
        inner_->stop();
        Action::stop();
    }

  private:
    ActionPtr inner_;
    std::function<double(double)> curve_;
};

}  // namespace

namespace ease {

// At t = 0 the formula would give 0.5 * 2^-10, about 0.0005, so both ends are pinned. The halves
// meet at 0.5, and t = 0.25 gives 0.5 * 2^-5 = 0.0156.
double exponentialInOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5 * std::pow(2.0, 10.0 * (t - 1));
    return 0.5 * (2.0 - std::pow(2.0, -10.0 * (t - 1)));
}

// Slow start: halfway through the time it has covered about 0.29. The end is pinned because the
// cosine of a rounded pi / 2 is not exactly 0.
double sineIn(double t) {
    return t >= 1 ? 1 : 1.0 - std::cos(t * M_PI / 2);
}
// Fast start: halfway through the time it has covered about 0.71.
double sineOut(double t) {
    return t >= 1 ? 1 : std::sin(t * M_PI / 2);
}

// Sets how far the back eases overshoot: about a tenth of the distance.
constexpr double kOvershoot = 1.70158;
double backIn(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t * t * ((kOvershoot + 1) * t - kOvershoot);
}
// The mirror of backIn: it passes the goal and returns, reaching 1.088 at t = 0.5.
double backOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}

// Four parabolas of equal steepness that meet at 1, with low points of 0, 0.75, 0.9375 and
// 0.984375, so each rebound is smaller. It expects t in 0..1, which bounceIn ensures.
static double bounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
double bounceIn(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Runs the bounce backwards, so the small hops come first: t = 0.5 gives 1 - 0.765625 =
    // 0.234375.
    return 1 - bounceOut(1 - t);
}

// A sine wave that swings to both sides of 0 while it grows by a factor of 2^10 towards the end. A
// shorter period gives more swings.
double elasticIn(double t, double period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3;
    // A quarter-period shift puts the wave at its peak when t reaches 1, so the curve arrives at
    // exactly the goal.
    double s = period / 4;
    t -= 1;
    return -std::pow(2.0, 10 * t) * std::sin((t - s) * 2 * M_PI / period);
}

}  // namespace ease

ActionPtr moveTo(float d, Vec2 p) {
    return std::make_unique<MoveAction>(d, p, false);
}
ActionPtr moveBy(float d, Vec2 v) {
    return std::make_unique<MoveAction>(d, v, true);
}
ActionPtr jumpTo(float d, Vec2 p, float h, int n) {
    return std::make_unique<JumpAction>(d, p, h, n, false);
}
ActionPtr jumpBy(float d, Vec2 v, float h, int n) {
    return std::make_unique<JumpAction>(d, v, h, n, true);
}
ActionPtr scaleTo(float d, float s) {
    return std::make_unique<ScaleToAction>(d, s, s);
}
ActionPtr scaleTo(float d, float sx, float sy) {
    return std::make_unique<ScaleToAction>(d, sx, sy);
}
ActionPtr rotateTo(float d, float deg) {
    return std::make_unique<RotateAction>(d, deg, false);
}
// Keeps the sign and full size of the angle, so it can turn more than once; rotateTo takes the
// shorter way.
ActionPtr rotateBy(float d, float deg) {
    return std::make_unique<RotateAction>(d, deg, true);
}
// Starts from the node's current opacity, not from 0, so a node that is already opaque shows no
// change.
ActionPtr fadeIn(float d) {
    return std::make_unique<FadeToAction>(d, 255);
}
ActionPtr fadeOut(float d) {
    return std::make_unique<FadeToAction>(d, 0);
}
ActionPtr fadeTo(float d, int o) {
    return std::make_unique<FadeToAction>(d, o);
}
ActionPtr delayTime(float d) {
    return std::make_unique<DelayAction>(d);
}
ActionPtr animate(std::vector<std::string> frames, float delay) {
    return std::make_unique<AnimateAction>(std::move(frames), delay);
}
ActionPtr liquid(float d, int gw, int gh, int waves, float amplitude) {
    return std::make_unique<LiquidAction>(d, gw, gh, waves, amplitude);
}
ActionPtr hide() {
    return std::make_unique<VisibilityAction>(false);
}
ActionPtr show() {
    return std::make_unique<VisibilityAction>(true);
}
ActionPtr place(Vec2 p) {
    return std::make_unique<PlaceAction>(p);
}
ActionPtr callFunc(std::function<void()> f) {
    return std::make_unique<CallFuncAction>(std::move(f));
}
ActionPtr removeSelf() {
    return std::make_unique<RemoveSelfAction>();
}
ActionPtr sequence(std::vector<ActionPtr> parts) {
    return std::make_unique<SequenceAction>(std::move(parts));
}
ActionPtr spawn(std::vector<ActionPtr> parts) {
    return std::make_unique<SpawnAction>(std::move(parts));
}
ActionPtr repeat(ActionPtr a, int times) {
    return std::make_unique<RepeatAction>(std::move(a), times);
}
ActionPtr repeatForever(ActionPtr a) {
    return std::make_unique<RepeatForeverAction>(std::move(a));
}

ActionPtr easeExponentialInOut(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::exponentialInOut);
}
ActionPtr easeSineIn(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::sineIn);
}
ActionPtr easeSineOut(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::sineOut);
}
ActionPtr easeBackIn(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::backIn);
}
ActionPtr easeBackOut(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::backOut);
}
ActionPtr easeBounceIn(ActionPtr a) {
    return std::make_unique<EaseAction>(std::move(a), ease::bounceIn);
}
ActionPtr easeElasticIn(ActionPtr a, float period) {
    return std::make_unique<EaseAction>(std::move(a),
                                        [period](double t) { return ease::elasticIn(t, period); });
}
ActionPtr easeElastic(ActionPtr a, float) {
    return std::make_unique<EaseAction>(std::move(a), nullptr);
}
ActionPtr easeRate(ActionPtr a, float) {
    return std::make_unique<EaseAction>(std::move(a), nullptr);
}

}  // namespace engine
