// layer.h - a full-window node that receives touches and the back key; and scenes.
//
//   class MyScreen : public engine::Layer {
//       bool init() override { if (!Layer::init()) return false; setTouchEnabled(true); ... }
//       void onTouchesBegan(const engine::TouchSet& touches) override;
//       void onBackKey() override;
//   };
//
// Touches arrive as multi-touch sets, in design coordinates (origin bottom
// left), only while touch input is enabled and the layer is in the running scene.
#pragma once

#include <vector>

#include "engine/node.h"

namespace engine {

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

    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setBackKeyEnabled(bool enabled) { backKeyEnabled_ = enabled; }
    bool isBackKeyEnabled() const { return backKeyEnabled_; }

    virtual void onTouchesBegan(const TouchSet& touches) {}
    virtual void onTouchesMoved(const TouchSet& touches) {}
    virtual void onTouchesEnded(const TouchSet& touches) {}
    virtual void onTouchesCancelled(const TouchSet& touches) {}
    virtual void onBackKey() {}

    // Whether a layer pointer still names a live layer (handlers may delete others).
    static bool isAlive(const Layer* layer);

  protected:
    Layer();

  private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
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
