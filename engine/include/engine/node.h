// node.h - the scene graph's node: transform, children, actions and timers.
//
// A node owns its children: addChild() takes ownership and removeChild()
// deletes. Screens keep plain pointers to the children they animate later.
//
//   auto* s = engine::Sprite::create("cloud.png");
//   s->setPosition({38, 1549});
//   layer->addChild(s, 0);
//   s->runAction(engine::sequence(engine::moveTo(3, {390, 1549}), engine::hide()));
//   layer->scheduleOnce(&MyLayer::touch_true, 2.0f);
//
// Actions and timers only advance while the node is part of the running scene.
// A released node's actions and callbacks never run again.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Action;
using ActionPtr = std::unique_ptr<Action>;

// What a node is, for renderers and state dumps.
enum class NodeKind { Node, Sprite, Particles, Progress, MenuItem, Menu, Canvas, Layer, Scene };

// The liquid wave effect's state, written by the liquid action and read by renderers.
struct GridEffect {
    bool active = false;
    int gridWidth = 0;
    int gridHeight = 0;
    int waves = 0;
    float amplitude = 0;
    float time = 0;  // 0..1 through the action
};

class Node {
  public:
    static constexpr int kNoTag = -1;

    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static Node* create() { return new Node(); }

    // The class name reported for the screen that runs (screens override).
    virtual const char* className() const { return "Node"; }
    virtual NodeKind kind() const { return NodeKind::Node; }

    // --- transform -------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    void setOpacity(int opacity);
    int opacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setZOrder(int z);
    int zOrder() const { return zOrder_; }
    // Layers and scenes are placed by their lower-left corner; the anchor is only
    // the pivot of their scale and rotation.
    void setIgnoreAnchorForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }

    // --- tree ------------------------------------------------------------
    // Takes ownership of child. Ties in z keep the adding order.
    void addChild(Node* child, int z = 0, int tag = kNoTag);
    // Deletes the child with everything it holds.
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeFromParent();
    void removeAllChildren();
    // Detaches without deleting; the caller owns the child again. Unless
    // keepRunning, the child leaves the running scene.
    Node* detachChild(Node* child, bool keepRunning = false);
    Node* parent() const { return parent_; }
    // Children in drawing order: z, then adding order.
    const std::vector<Node*>& children();
    Node* childByTag(int tag) const;
    bool isRunning() const { return running_; }

    // --- geometry --------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // The content rectangle through the node-to-parent transform, axis aligned,
    // in the parent's space. A node at scale 0 has a point-sized box.
    Rect boundingBox() const;

    // --- actions ---------------------------------------------------------
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    int numberOfRunningActions() const;
    // Counts stopAllActions() calls; lets running composites notice them.
    uint32_t stopGeneration() const { return stopGeneration_; }
    // Set while a node ticks: whether that node has been deleted meanwhile.
    static const bool* tickingNodeDestroyed;

    // --- timers ----------------------------------------------------------
    // Scheduling a callback that is already scheduled only updates its
    // interval; a pending delay is not restarted. Scheduling once a callback
    // that repeats leaves it repeating as it was.
    //
    // A repeating timer calls at most once a frame. Time owed beyond one
    // interval is dropped, keeping the phase: after a stall it calls once and
    // then keeps its rhythm, and one shorter than a frame calls every frame.
    template <class T>
    void scheduleOnce(void (T::*method)(), float delay) {
        addTimer(keyOf(method), bind(method), 0, delay, true);
    }
    // interval 0 = every frame.
    template <class T>
    void schedule(void (T::*method)(), float interval = 0) {
        addTimer(keyOf(method), bind(method), interval, 0, false);
    }
    template <class T>
    void unschedule(void (T::*method)()) {
        removeTimer(keyOf(method));
    }
    template <class T>
    bool isScheduled(void (T::*method)()) const {
        return hasTimer(keyOf(method));
    }
    void scheduleOnce(std::string key, float delay, std::function<void()> callback) {
        addTimer("k:" + key, std::move(callback), 0, delay, true);
    }
    void schedule(std::string key, float interval, std::function<void()> callback) {
        addTimer("k:" + key, std::move(callback), interval, 0, false);
    }
    void unschedule(const std::string& key) { removeTimer("k:" + key); }
    bool isScheduled(const std::string& key) const { return hasTimer("k:" + key); }
    void unscheduleAllCallbacks();

    // --- effects ---------------------------------------------------------
    GridEffect& gridEffect() { return grid_; }
    const GridEffect& gridEffect() const { return grid_; }

    // --- engine internals (director, actions) ------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Advances this node's actions and timers; called by the director.
    void tick(double dt);
    // Per-frame work of a node kind (particles); runs while the node is running.
    virtual void update(double dt) {}
    uint64_t creationSerial() const { return serial_; }
    // Nodes alive in the process, in a scene or not (soak checks for leaks).
    static size_t liveCount();

  protected:
    // Makes update() run every frame while the node is running.
    void enableUpdate();
    bool ignoreAnchorForPosition_ = false;

  private:
    struct Timer {
        std::string key;
        std::function<void()> callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        bool once = false;
        bool delayPassed = false;
        bool dead = false;
    };

    template <class T>
    static std::string keyOf(void (T::*method)()) {
        std::string key(sizeof method + 2, '\0');
        key[0] = 'm';
        key[1] = ':';
        std::memcpy(key.data() + 2, &method, sizeof method);
        return key;
    }
    template <class T>
    std::function<void()> bind(void (T::*method)()) {
        T* self = static_cast<T*>(this);
        return [self, method] { (self->*method)(); };
    }
    void addTimer(std::string key, std::function<void()> callback, double interval, double delay,
                  bool once);
    void removeTimer(const std::string& key);
    bool hasTimer(const std::string& key) const;
    // onlyUnstepped: just the actions that never stepped (started this frame).
    void updateActions(double dt, const bool& destroyed, bool onlyUnstepped = false);
    void stepStartedActions();
    void updateTimers(double dt, const bool& destroyed);
    void joinTickList();
    void sortChildrenIfNeeded();

    friend class Director;
    friend class TickList;

    Vec2 position_;
    Vec2 anchor_{0, 0};
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    int opacity_ = 255;
    Color3B color_;
    bool visible_ = true;
    Size contentSize_;
    int tag_ = kNoTag;
    int zOrder_ = 0;
    uint64_t arrival_ = 0;
    uint64_t serial_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    bool running_ = false;
    bool wantsUpdate_ = false;

    std::vector<ActionPtr> actions_;
    std::vector<ActionPtr>* steppingActions_ = nullptr;
    std::vector<Timer> timers_;
    bool* destroyedFlag_ = nullptr;
    int tickSlot_ = -1;
    bool startedListed_ = false;  // in the tick list's nodes with newly started actions
    uint32_t stopGeneration_ = 0;
    GridEffect grid_;
};

}  // namespace engine
