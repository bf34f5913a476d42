// engine_fixture.h - a fresh engine with recording backends and a small test
// screen, for engine tests that need the director and the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "headless/harness.h"

namespace enginetest {

// A screen that records what reaches it.
class ProbeLayer : public engine::Layer {
  public:
    explicit ProbeLayer(std::string name = "ProbeLayer") : name_(std::move(name)) { init(); }
    const char* className() const override { return name_.c_str(); }
    void onTouchesBegan(const engine::TouchSet& t) override { record("began", t); }
    void onTouchesMoved(const engine::TouchSet& t) override { record("moved", t); }
    void onTouchesEnded(const engine::TouchSet& t) override { record("ended", t); }
    void onTouchesCancelled(const engine::TouchSet& t) override { record("cancelled", t); }
    void onBackKey() override {
        events.push_back("back");
        if (onBack) onBack();
    }
    std::vector<std::string> events;
    std::vector<engine::Vec2> points;
    std::function<void()> onBack;
    std::function<void()> onBegan;

  private:
    void record(const char* what, const engine::TouchSet& t) {
        events.push_back(what);
        for (const engine::Touch* touch : t)
            points.push_back(touch->location);
        if (std::string(what) == "began" && onBegan) onBegan();
    }
    std::string name_;
};

inline engine::Scene* sceneWith(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

class EngineTest : public ::testing::Test {
  protected:
    headless::Harness harness;
    engine::Director& director = engine::Director::instance();
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            harness.frame();
    }
};

// A running scene with one plain node to run actions and timers on.
class NodeTest : public EngineTest {
  protected:
    void SetUp() override {
        layer = new ProbeLayer();
        director.runWithScene(sceneWith(layer));
        node = engine::Node::create();
        layer->addChild(node);
    }
    ProbeLayer* layer = nullptr;
    engine::Node* node = nullptr;
};

}  // namespace enginetest
