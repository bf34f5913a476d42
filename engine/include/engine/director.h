// director.h - runs exactly one scene, frame by frame.
//
// A frame: deliver queued input and host calls, advance actions and timers by
// dt, switch scene if one is pending, draw. Replacing the running scene is
// deferred to that switch: the rest of the current handler still runs on the
// old screen, and the old scene is then released with all its children,
// actions and timers. Sound effects are not stopped by a switch.
//
//   auto& d = engine::Director::instance();
//   d.setFrameSize(1920, 1080);
//   d.setDesignResolution(1024, 768);          // exact fit
//   d.runWithScene(SplashScreen::scene());
//   d.replaceScene(engine::Transition::create(engine::TransitionKind::PageTurnBackward, 0.5f,
//   next)); d.mainLoop(1.0 / 60);
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "engine/geometry.h"
#include "engine/layer.h"

namespace engine {

class Renderer;
class Transition;
class Menu;

class Director {
  public:
    static Director& instance();

    // --- window ------------------------------------------------------------
    // The device surface in pixels.
    void setFrameSize(int width, int height);
    Size frameSize() const { return frameSize_; }
    // Exact fit: the design area is stretched to the whole surface.
    void setDesignResolution(float width, float height);
    // What screens read as the window: the design size.
    Size winSize() const { return designSize_; }
    // Surface pixels (origin top left) to design view coordinates (origin top left).
    Vec2 surfaceToView(Vec2 pixels) const;
    Vec2 viewToSurface(Vec2 view) const;
    // View coordinates (origin top left) to GL coordinates (origin bottom left), and back.
    Vec2 convertToGL(Vec2 view) const { return {view.x, designSize_.height - view.y}; }
    Vec2 convertToUI(Vec2 gl) const { return {gl.x, designSize_.height - gl.y}; }

    // --- scenes --------------------------------------------------------------
    // Runs the first scene at once.
    void runWithScene(Scene* scene);
    // Takes ownership; the switch happens at the next frame's switch point. A
    // second request before then replaces the first.
    void replaceScene(Scene* scene);
    // The scene being drawn: a transition while one plays.
    Scene* runningScene() const { return running_; }
    // The scene whose screen is in charge (a transition's incoming scene).
    Scene* screenScene() const;
    const char* runningScreenName() const;
    bool hasPendingScene() const { return pending_ != nullptr; }
    // Requests that replaced an earlier one before its switch (one request, one switch).
    uint64_t replacedSceneRequests() const { return replacedRequests_; }
    Scene* pendingScene() const { return pending_; }
    // Called whenever a new scene (or a transition's incoming scene) starts running.
    void setSceneStartedObserver(std::function<void(Scene*)> observer) {
        sceneStarted_ = std::move(observer);
    }

    // --- frames -------------------------------------------------------------
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void mainLoop(double dt);
    // Seconds of play advanced so far.
    double time() const { return time_; }
    uint64_t frameCount() const { return frames_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    void setProjection2D() { projection2D_ = true; }
    // The host recreated its surface: reload textures and GL state.
    void reloadGraphicsState();

    // --- input --------------------------------------------------------------
    // Touches in surface pixels (origin top left), queued for the next frame.
    // Calls of one phase before a frame form one multi-touch set. A touch goes
    // to the layers that took its begin (see layer.h); menus see begins first.
    void queueTouches(TouchPhase phase, const std::vector<int>& ids,
                      const std::vector<Vec2>& surfacePoints);
    void queueBackKey();
    // Thread-safe: runs fn on the game thread at the start of the next frame.
    void post(std::function<void()> fn);
    // Transitions switch input off while both scenes show.
    bool isInputEnabled() const { return running_ && !transitionRunning(); }
    // Fingers down now (a begin seen, its end or cancel not yet).
    size_t touchesDown() const { return touches_.size(); }
    // The touch with this id while its finger is down, nullptr otherwise.
    const Touch* touch(int id) const;
    // Whether the layer took the begin of touch id and its end has not come yet.
    // The director keeps the one record of who owns each touch; layers ask it.
    bool ownsTouch(const Layer* layer, int id) const;

    // Releases every scene and pending work; the director is as new.
    void reset();

    // Used by transitions when they end.
    void finishTransition(Transition* transition);

  private:
    friend class Layer;
    friend class Menu;
    Director() = default;
    struct QueuedInput {
        enum class Kind { Touches, BackKey, Call } kind = Kind::Call;
        TouchPhase phase = TouchPhase::Began;
        std::vector<int> ids;
        std::vector<Vec2> points;
        std::function<void()> call;
    };
    void deliver(QueuedInput& input);
    static void coalesceTouchSets(std::deque<QueuedInput>& inputs);
    // A finger down: where it is and who took its begin. A menu that claimed it
    // keeps it from the layers; otherwise the layers taking touches then own it.
    struct TouchRecord {
        Touch touch;
        Menu* menu = nullptr;
        std::vector<Layer*> layers;
    };
    using Records = std::vector<TouchRecord*>;
    void dispatchTouches(TouchPhase phase, const std::vector<int>& ids,
                         const std::vector<Vec2>& points);
    void cancelStaleTouches(const std::vector<int>& ids, size_t count);
    void beginTouches(const std::vector<int>& ids, const std::vector<Vec2>& points, size_t count);
    Records updateTouches(const std::vector<int>& ids, const std::vector<Vec2>& points,
                          size_t count);
    void routeToOwners(TouchPhase phase, const Records& records);
    struct LayerSet {
        Layer* layer;
        TouchSet touches;
    };
    std::vector<LayerSet> ownerSets(const Records& records) const;
    static bool acceptsTouches(const Layer* layer);
    bool inRunningScene(const Layer* layer) const;
    void forget(const Records& records);
    // A layer or menu that closes or goes away owns no touch from then on.
    void releaseOwner(const Layer* layer);
    void releaseOwner(const Menu* menu);
    void releaseMenuClaims();
    void dispatchBackKey();
    void applyPendingScene();
    void startScene(Scene* scene);
    bool transitionRunning() const;

    Size frameSize_{1024, 768};
    Size designSize_{1024, 768};
    double interval_ = 1.0 / 60;
    bool animating_ = true;
    bool projection2D_ = false;
    double time_ = 0;
    uint64_t frames_ = 0;
    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;
    uint64_t replacedRequests_ = 0;
    Renderer* renderer_ = nullptr;
    std::function<void(Scene*)> sceneStarted_;

    std::mutex queueMutex_;
    std::deque<QueuedInput> queue_;
    std::map<int, TouchRecord> touches_;
};

}  // namespace engine
