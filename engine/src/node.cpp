// node.cpp - node transform, tree, actions and timers.
#include "engine/node.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "tick_list.h"

namespace engine {
namespace {
// Runs the node tree: ownership of children, transforms, and the per-frame work of actions,
// updates and timers. Nodes join the global tick list when they first need ticking, and tickAll
// visits the running ones, each doing its actions, then update, then timers. Actions started
// during that pass get a zero-time first step at its end. Since call-backs may change lists or
// delete nodes, removal during a pass marks or nulls entries and the lists are tidied afterwards,
// while a flag on the stack tells a tick that its node is gone.
uint64_t nextSerial = 1;
// Absorbs rounding in summed frame times: ten steps of 0.1 add up to slightly less than 1, yet
// must fire a one-second timer.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// ---------------------------------------------------------------- tick list

TickList& TickList::instance() {
    static TickList list;
    return list;
}

void TickList::add(Node* node) {
    node->tickSlot_ = static_cast<int>(nodes_.size());
    nodes_.push_back(node);
}

// Leaves a null in the slot instead of erasing, because tickAll may be walking nodes_ and other
// nodes store their index in tickSlot_.
void TickList::remove(Node* node) {
    if (node->startedListed_) {
        std::replace(started_.begin(), started_.end(), node, static_cast<Node*>(nullptr));
        node->startedListed_ = false;
    }
    if (node->tickSlot_ < 0) return;
    nodes_[node->tickSlot_] = nullptr;
    node->tickSlot_ = -1;
    ++holes_;
}

void TickList::tickAll(double dt) {
    passing_ = true;
    // Nodes added during the pass lie beyond this count and get their first tick next frame.
    const size_t count = nodes_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* node = nodes_[i];
        if (node && node->isRunning()) node->tick(dt);
    }
    // passing_ is still set here, so actions started by these steps are queued as well.
    stepStartedActions();
    passing_ = false;
    // Compacting moves nodes, so it waits until the pass is over. With 65 holes it runs for 129
    // slots (130 > 129) but not for 130.
    if (holes_ > 64 && holes_ * 2 > nodes_.size()) compact();
}

void TickList::noteStartedDuringPass(Node* node) {
    if (!passing_ || node->startedListed_) return;
    node->startedListed_ = true;
    started_.push_back(node);
}

void TickList::stepStartedActions() {
    // Grows while it runs (an action started by one started now); a chain
    // without end carries on next frame.
    constexpr size_t kMaxSteps = 10000;
    for (size_t i = 0; i < started_.size() && i < kMaxSteps; ++i) {
        Node* node = started_[i];
        if (!node) continue;
        // Cleared before the step so the node can queue itself again if the step starts another
        // action.
        node->startedListed_ = false;
        started_[i] = nullptr;
        if (node->isRunning()) node->stepStartedActions();
    }
    // Nodes left over by the step limit must lose the flag, or noteStartedDuringPass would ignore
    // them from then on.
    for (Node* node : started_)
        if (node) node->startedListed_ = false;
    started_.clear();
}

void TickList::compact() {
    size_t out = 0;
    for (Node* node : nodes_) {
        if (!node) continue;
        // Each node's stored slot moves with it, since remove() indexes nodes_ by that slot.
        node->tickSlot_ = static_cast<int>(out);
        nodes_[out++] = node;
    }
    nodes_.resize(out);
    holes_ = 0;
}

// ---------------------------------------------------------------- node

namespace {
size_t liveNodes = 0;
}

size_t Node::liveCount() {
    return liveNodes;
}

Node::Node() : serial_(nextSerial++) {
    ++liveNodes;
}

Node::~Node() {
    --liveNodes;
    // The flag lives in the stack frame of the tick that is running, which reads it after each
    // call-back.
    if (destroyedFlag_) *destroyedFlag_ = true;
    if (steppingActions_) {
        // The stepping loop owns the running actions; it frees them.
        steppingActions_ = nullptr;
    }
    TickList::instance().remove(this);
    actions_.clear();
    timers_.clear();
    // A node owns its children, so deleting it deletes the whole subtree.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
}

void Node::setOpacity(int opacity) {
    opacity_ = std::clamp(opacity, 0, 255);
}

void Node::setZOrder(int z) {
    zOrder_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child || child->parent_ == this) return;
    // A child has one parent at a time; it is detached from the old one, not deleted.
    if (child->parent_) child->parent_->detachChild(child);
    static uint64_t arrival = 0;
    // Adding a child gives it a new arrival number, so it sorts behind siblings of equal z-order.
    child->arrival_ = ++arrival;
    child->zOrder_ = z;
    if (tag != kNoTag) child->tag_ = tag;
    child->parent_ = this;
    children_.push_back(child);
    childrenDirty_ = true;
    if (running_) child->onEnter();
}

// Hands the child back to the caller, who owns it from then on, or returns null if it is not a
// child of this node. keepRunning skips onExit and leaves the child's running_ set.
Node* Node::detachChild(Node* child, bool keepRunning) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return nullptr;
    if (child->running_ && !keepRunning) child->onExit();
    children_.erase(it);
    child->parent_ = nullptr;
    return child;
}

void Node::removeChild(Node* child) {
    // For a node that is not a child this deletes null, which does nothing.
    delete detachChild(child);
}

void Node::removeChildByTag(int tag) {
    if (Node* child = childByTag(tag)) removeChild(child);
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    // The list is emptied first, so a child that calls removeFromParent in onExit is not found
    // there and is not deleted twice.
    auto old = std::move(children_);
    children_.clear();
    for (Node* child : old) {
        if (child->running_) child->onExit();
        child->parent_ = nullptr;
        delete child;
    }
}

void Node::sortChildrenIfNeeded() {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<Node*>& Node::children() {
    sortChildrenIfNeeded();
    return children_;
}

Node* Node::childByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

void Node::onEnter() {
    running_ = true;
    // Copy: a child's onEnter may add further children.
    auto kids = children_;
    for (Node* child : kids)
        child->onEnter();
}

void Node::onExit() {
    running_ = false;
    auto kids = children_;
    for (Node* child : kids)
        child->onExit();
}

// ---------------------------------------------------------------- geometry

AffineTransform Node::nodeToParentTransform() const {
    const float radians = rotation_ * static_cast<float>(M_PI) / 180.0f;
    const float cr = std::cos(radians), sr = std::sin(radians);
    const Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 translate = position_;
    // Position then means the lower-left corner of the unrotated, unscaled node instead of its
    // anchor point.
    if (ignoreAnchorForPosition_) translate = translate + pivot;
    // Clockwise rotation in a y-up space.
    AffineTransform t{cr * scaleX_, -sr * scaleX_, sr * scaleY_, cr * scaleY_, 0, 0};
    // Places the pivot exactly on translate, whatever the rotation and scale. A 100 by 50 node
    // anchored at its centre and placed at (200, 100) has pivot (50, 25) and gets the origin (150,
    // 75); if it ignores the anchor, the origin is (200, 100).
    Vec2 p = t.apply({-pivot.x, -pivot.y});
    t.tx = p.x + translate.x;
    t.ty = p.y + translate.y;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Works outwards from the node, wrapping each ancestor's transform around the result so far.
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform().concat(t);
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({{0, 0}, contentSize_});
}

// ---------------------------------------------------------------- actions

void Node::joinTickList() {
    if (tickSlot_ < 0) TickList::instance().add(this);
}

void Node::enableUpdate() {
    wantsUpdate_ = true;
    joinTickList();
}

// Takes ownership of the action; the returned pointer lasts only as long as the node keeps it.
Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    joinTickList();
    Action* raw = action.get();
    raw->start(this);
    actions_.push_back(std::move(action));
    TickList::instance().noteStartedDuringPass(this);
    return raw;
}

const bool* Node::tickingNodeDestroyed = nullptr;

void Node::stopAllActions() {
    ++stopGeneration_;
    for (auto& a : actions_)
        a->stop();
    actions_.clear();
    // Actions being stepped belong to the loop in updateActions. They are only marked, because
    // freeing them here could destroy the one that is on the stack.
    if (steppingActions_)
        for (auto& a : *steppingActions_)
            if (a) a->cancel();
}

void Node::stopAction(Action* action) {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if (it->get() == action) {
            (*it)->stop();
            actions_.erase(it);
            return;
        }
    }
    // Not in actions_, so it may be in the batch being stepped, where it is marked and dropped
    // after the loop.
    if (steppingActions_)
        for (auto& a : *steppingActions_)
            if (a.get() == action) a->cancel();
}

void Node::stopActionByTag(int tag) {
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if ((*it)->tag() == tag) {
            (*it)->stop();
            actions_.erase(it);
            return;
        }
    }
    if (steppingActions_)
        for (auto& a : *steppingActions_)
            if (a && a->tag() == tag && !a->cancelled()) {
                a->cancel();
                return;
            }
}

int Node::numberOfRunningActions() const {
    // Counts both lists, since during a step the running actions have been moved out of actions_.
    int count = static_cast<int>(actions_.size());
    if (steppingActions_)
        for (auto& a : *steppingActions_)
            if (a && !a->cancelled()) ++count;
    return count;
}

// With onlyUnstepped, actions that have had their first step are passed over. If a call-back
// deletes the node, destroyed turns true and no member may be touched; the local list then frees
// the actions.
void Node::updateActions(double dt, const bool& destroyed, bool onlyUnstepped) {
    if (actions_.empty()) return;
    // Step from a local list: a call-back may stop actions, run new ones or
    // even delete this node while an action is on the stack.
    std::vector<ActionPtr> stepping = std::move(actions_);
    actions_.clear();
    steppingActions_ = &stepping;
    for (auto& action : stepping) {
        if (action->cancelled() || (onlyUnstepped && action->stepped_)) continue;
        action->stepped_ = true;
        action->step(dt);
        if (destroyed) return;
        if (action->isDone() && !action->cancelled()) {
            action->stop();
            // Marks the finished action so that the rebuild below leaves it out.
            action->cancel();
        }
    }
    steppingActions_ = nullptr;
    std::vector<ActionPtr> kept;
    kept.reserve(stepping.size() + actions_.size());
    for (auto& action : stepping)
        if (!action->cancelled()) kept.push_back(std::move(action));
    // Actions started by call-backs during the loop collected in actions_; they go behind the
    // survivors, which keeps the order of starting.
    for (auto& action : actions_)
        kept.push_back(std::move(action));
    actions_ = std::move(kept);
}

// ---------------------------------------------------------------- timers

void Node::addTimer(std::string key, std::function<void()> callback, double interval, double delay,
                    bool once) {
    joinTickList();
    for (Timer& t : timers_) {
        // A live timer with the same key stays, and the new callback and delay are discarded. A
        // dead one does not match, so a key can be scheduled again straight after its removal.
        if (t.key == key && !t.dead) {
            // A call once more says nothing about the interval of one that repeats.
            if (!once) t.interval = interval;
            return;
        }
    }
    Timer t;
    t.key = std::move(key);
    t.callback = std::move(callback);
    t.interval = interval;
    t.delay = delay;
    t.once = once;
    t.delayPassed = delay <= 0;
    timers_.push_back(std::move(t));
}

void Node::removeTimer(const std::string& key) {
    for (Timer& t : timers_)
        if (t.key == key) t.dead = true;
}

bool Node::hasTimer(const std::string& key) const {
    for (const Timer& t : timers_)
        if (t.key == key && !t.dead) return true;
    return false;
}

void Node::unscheduleAllCallbacks() {
    for (Timer& t : timers_)
        t.dead = true;
}

void Node::updateTimers(double dt, const bool& destroyed) {
    if (timers_.empty()) return;
    // Timers added by a callback wait for the next frame. Indexing is needed because adding one
    // may move the vector's storage.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        if (timers_[i].dead) continue;
        Timer& t = timers_[i];
        t.elapsed += dt;
        bool fire = false;
        if (t.once) {
            fire = t.elapsed + kTimeEpsilon >= t.delay;
        } else if (!t.delayPassed) {
            if (t.elapsed + kTimeEpsilon >= t.delay) {
                t.delayPassed = true;
                // The first call comes when the delay ends, and the interval is counted from
                // there.
                t.elapsed = 0;
                fire = true;
            }
        } else if (t.interval <= 0 || t.elapsed + kTimeEpsilon >= t.interval) {
            fire = true;
            // One call a frame at most; whole intervals owed beyond it are dropped
            // (the phase is kept), so a stall or a short interval builds no debt.
            double owed = t.interval <= 0 ? 0 : std::max(0.0, t.elapsed - t.interval);
            // With an interval of 0.5 and 1.7 elapsed, 1.2 is owed; fmod leaves 0.2, so one call
            // is made and the next comes 0.3 later.
            if (owed >= t.interval) owed = std::fmod(owed, t.interval);
            t.elapsed = owed;
        }
        if (!fire) continue;
        // Marked before the call, so the callback can schedule the same key anew.
        if (t.once) t.dead = true;
        // Copy: the callback may schedule more timers or delete this node.
        std::function<void()> callback = t.callback;
        callback();
        if (destroyed) return;
    }
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

// Gives actions that have not been stepped yet a first step with no time passing, in the frame
// that started them.
void Node::stepStartedActions() {
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    tickingNodeDestroyed = &destroyed;
    updateActions(0, destroyed, true);
    tickingNodeDestroyed = nullptr;
    if (destroyed) return;
    destroyedFlag_ = nullptr;
}

void Node::tick(double dt) {
    // The flag outlives this node: a call-back may delete it mid-tick.
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    tickingNodeDestroyed = &destroyed;
    updateActions(dt, destroyed);
    // Cleared before the early return, because the static pointer must not outlive this stack
    // frame.
    tickingNodeDestroyed = nullptr;
    if (destroyed) return;
    if (wantsUpdate_) {
        update(dt);
        if (destroyed) return;
    }
    updateTimers(dt, destroyed);
    if (destroyed) return;
    // The flag is about to go out of scope, so the destructor must not find it later.
    destroyedFlag_ = nullptr;
}

}  // namespace engine
