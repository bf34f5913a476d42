// scene_layer.h - the thin layer every screen is built on.
//
// A screen class derives from tidytot::Screen<Itself, Base>, which gives it
// `create()` and `scene()`. Base is SceneLayer for the splash, the title and
// the map, tidytot::TaskScreen (app/task_screen.h) for a task and
// tidytot::HubScreen (app/hub_screen.h) for a room hub. SceneLayer holds what
// all of them share: the touch pipeline, the view scale (`ScaleMyView_Init` /
// `ScaleMyView`), the progress bar (`funProgress_1`), `touch_true` /
// `touch_false`, the screen's analytics name, the music volume and leaving.
// Per-class numbers (bar step and position, reward divisor, level) come from
// the table in app/screen_traits.cpp, looked up by the class name, so a screen
// only names itself:
//
//   class HelloWorld : public tidytot::Screen<HelloWorld> {
//     public:
//       const char* className() const override { return "HelloWorld"; }
//       bool init() override { ... }
//       void onTouchesBegan(const engine::TouchSet& touches) override {
//           auto p = touchPoint(touches, TouchStage::Began);   // logs, converts
//           if (!p) return;                                     // nothing to hit
//           ...
//       }
//   };
//
// Design space: positions are 1024 x 768 design points; design(x, y) scales
// them to the window, fullScale() and uniformScale() give the scale forms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/screen_traits.h"
#include "engine/action.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"

namespace tidytot {

// --- design space --------------------------------------------------------------
inline constexpr float kDesignWidth = 1024;
inline constexpr float kDesignHeight = 768;
engine::Size winSize();
// (window width / 1024, window height / 768)
engine::Vec2 fullScale();
// (window width / 1024 + window height / 768) * 0.5
float uniformScale();
// A design point in window coordinates.
engine::Vec2 design(float x, float y);
inline engine::Vec2 design(engine::Vec2 p) {
    return design(p.x, p.y);
}
void setFullScale(engine::Node* node, float factorX = 1, float factorY = 1);

// --- pictures and particles at full scale -------------------------------------------
// A picture at a design point, at full scale.
engine::Sprite* fullScaleSprite(const std::string& image, engine::Vec2 designAt);
// The same, added to parent at z.
engine::Sprite* addFullScaleSprite(engine::Node* parent, const std::string& image,
                                   engine::Vec2 designAt, int z = 0);
// Particles at a design point, at full scale (x times factorX), added to parent at z.
engine::ParticleSystem* addFullScaleParticles(engine::Node* parent, const std::string& file,
                                              engine::Vec2 designAt, int z = 0, float factorX = 1);

// --- press wobble -----------------------------------------------------------------
// Five 0.1 s scale-tos through (1.1u, u), (u, 1.1u), (1.1u, u), (u, 1.1u), (u, u).
engine::ActionPtr pressWobbleAction(float u);
void pressWobble(engine::Node* node);

// --- a task's back button ----------------------------------------------------------
// Slides to its rest point in 1.0 s, then flips over in three 0.5 s scale-tos:
// (full x, 0), (0, -full y), (full x, full y).
engine::ActionPtr backButtonEntrance(engine::Vec2 designRest);

enum class TouchStage { Began, Moved, Ended };

class SceneLayer : public engine::Layer {
  public:
    // The per-class row of app/screen_traits.cpp (kNoTraits when none).
    const ScreenTraits& traits() const;

    // --- view scale ---------------------------------------------------------------
    // Anchor (0.5, 1), y scale ScalePixels / 100, clears IsScaleWithAnimation.
    void ScaleMyView_Init();
    // Scheduled every frame; one flag test when there is nothing to do.
    void ScaleMyView();
    // ScaleMyView_Init and ScaleMyView scheduled every frame.
    void startViewScale();

    // --- progress bar ---------------------------------------------------------------
    // A fresh bar at progressCount() x step, at the class's bar position.
    void funProgress_1(int unused = 0);
    int progressCount() const { return progress_count_; }
    engine::ProgressTimer* progressBar() const { return progress_bar_; }

    // --- touch switches -------------------------------------------------------------
    void touch_true();
    void touch_false();  // enables too: hubs end their intro with it

    // The default handlers only run the touch pipeline.
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;

    // --- leaving ------------------------------------------------------------------
    // Whether this screen has asked for its replacement (its input is closed).
    virtual bool isLeaving() const { return isInputClosed(); }

  protected:
    // --- progress bar -----------------------------------------------------------------
    // The bar's count from set-up on (the bar itself is built by funProgress_1).
    void setProgressCount(int count) { progress_count_ = count; }
    // One more step, shown on a fresh bar.
    void advanceProgress();

    // --- set-up -----------------------------------------------------------------------
    // "TidyTotHome_" + className().
    void sendScreenName();
    // music 1: "in music1", volume 0.3; otherwise "in music0", volume 0.
    static void applyMusicVolume();

    // --- touch pipeline -------------------------------------------------------------
    // One touch of the set, logged with the stage's format, in this layer's space.
    // nullopt when the set is empty or the layer's transform cannot be inverted
    // (a view scale of 0): such a point hits nothing.
    std::optional<engine::Vec2> touchPoint(const engine::TouchSet& touches, TouchStage stage);
    // The same without the log line.
    std::optional<engine::Vec2> touchPointQuiet(const engine::TouchSet& touches) const;
    // One given touch (the finger that holds a piece), logged and converted.
    std::optional<engine::Vec2> touchPoint(const engine::Touch* touch, TouchStage stage);
    std::optional<engine::Vec2> touchPointQuiet(const engine::Touch* touch) const;

    // Leaving is final: touch and back key off for good, then the method after
    // the delay (which opens the next screen).
    template <class T>
    void scheduleLeaving(void (T::*method)(), float delay) {
        closeInput();
        scheduleOnce(method, delay);
    }
    // A world point in a node's space, nullopt when the node cannot invert.
    static std::optional<engine::Vec2> toNodeSpace(const engine::Node* node, engine::Vec2 world);

    static void playButtonSound();

  private:
    engine::ProgressTimer* progress_bar_ = nullptr;
    int progress_count_ = 0;
    mutable const ScreenTraits* traits_ = nullptr;
};

// create() and scene() for a screen class T (which must be default-constructible),
// built on Base: SceneLayer, TaskScreen or HubScreen.
template <class T, class Base = SceneLayer>
class Screen : public Base {
  public:
    // Builds and sets up the layer; nullptr (and the object deleted) if set-up fails.
    static T* create() {
        T* layer = new T();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        return layer;
    }
    // A scene holding one new layer (empty if set-up failed).
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (T* layer = create()) scene->addChild(layer);
        return scene;
    }
};

}  // namespace tidytot
