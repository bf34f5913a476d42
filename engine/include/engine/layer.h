// layer.h - a full-window node that receives touches and the back key; and scenes.
//
//   class MyScreen : public engine::Layer {
//       bool init() override { if (!Layer::init()) return false; setTouchEnabled(true); ... }
//       void onTouchesBegan(const engine::TouchSet& touches) override;
//       void onBackKey() override;
//   };
//
// Touches arrive as multi-touch sets, in design coordinates (origin bottom
// left). A touch belongs to the layer that took its begin (touch enabled, in
// the running scene, no transition): its moves, end and cancel reach that layer
// only. A touch that began anywhere else, or while input was off, never reaches
// it. A cancel the layer does not handle arrives as an end. An end or cancel
// that comes while the owner's touch is off goes to onTouchesLost(), so a
// screen can let go of what that finger held without acting on the lift.
// closeInput() is final: the layer is leaving and hears nothing more.
// closeTouch() is final for touches only: the back key still reaches it, and
// the ends of fingers it owns still arrive (as lost).
#pragma once

#include <vector>

#include "engine/node.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;
    Vec2 location;          // design coordinates, origin bottom left
    Vec2 previousLocation;  // where the touch was at its last event
    Vec2 startLocation;     // where it began
    // The same points with the origin at the top left, as a device reports them.
    Vec2 locationInView() const;
    Vec2 previousLocationInView() const;
};
using TouchSet = std::vector<const Touch*>;

class Layer : public Node {
  public:
    static Layer* create();
    const char* className() const override { return "Layer"; }
    NodeKind kind() const override { return NodeKind::Layer; }
    ~Layer() override;

    // Fills the window; placed by its lower-left corner.
    virtual bool init();

    void setTouchEnabled(bool enabled) {
        touchEnabled_ = enabled && !inputClosed_ && !touchClosed_;
    }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool enabled) { backKeyEnabled_ = enabled && !inputClosed_; }
    bool isBackKeyEnabled() const { return backKeyEnabled_; }
    // Touch and back key off for good: no touch, end or back key reaches it again.
    void closeInput();
    bool isInputClosed() const { return inputClosed_; }
    // Touch off for good; the back key stays as it is.
    void closeTouch() {
        touchClosed_ = true;
        touchEnabled_ = false;
    }
    bool isTouchClosed() const { return touchClosed_ || inputClosed_; }

    virtual void onTouchesBegan(const TouchSet& touches) {}
    virtual void onTouchesMoved(const TouchSet& touches) {}
    virtual void onTouchesEnded(const TouchSet& touches) {}
    // A cancel (a call, a system gesture, a palm) is a lift unless a screen says otherwise.
    virtual void onTouchesCancelled(const TouchSet& touches) { onTouchesEnded(touches); }
    // Ends and cancels of touches this layer owns, arriving while its touch is off.
    virtual void onTouchesLost(const TouchSet& touches) {}
    virtual void onBackKey() {}

    // Whether a touch id's begin went to this layer and its end has not come yet
    // (the director keeps who owns each touch; this asks it).
    bool ownsTouch(int id) const;
    // Hands the layer touches from outside the director: a touch it does not own
    // (no begin here, or already ended) is counted in foreignTouchDeliveries()
    // and not passed on; the rest reach the handler of the phase.
    void receiveTouches(TouchPhase phase, const TouchSet& touches);
    // Deliveries of touches a layer did not own, since the process started.
    static long foreignTouchDeliveries();

    // Whether a layer pointer still names a live layer (handlers may delete others).
    static bool isAlive(const Layer* layer);

  protected:
    Layer();

  private:
    friend class Director;
    // The director's delivery: every touch is one this layer owns.
    void deliverTouches(TouchPhase phase, const TouchSet& touches);

    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
    bool inputClosed_ = false;
    bool touchClosed_ = false;
};

class Scene : public Node {
  public:
    static Scene* create();
    const char* className() const override { return "Scene"; }
    NodeKind kind() const override { return NodeKind::Scene; }
    // The class name of the screen this scene shows (its first child).
    virtual const char* screenName() const;
    // The screen layer itself.
    virtual Node* screen() const;
    ~Scene() override;

    // Every scene alive in the process (the director's, a transition's, or leaked).
    static std::vector<const Scene*> liveScenes();

  protected:
    Scene();
};

}  // namespace engine
