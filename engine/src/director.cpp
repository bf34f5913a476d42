// director.cpp - the frame loop, scene switching and input dispatch.
#include "engine/director.h"

#include <algorithm>

#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/transition.h"
#include "tick_list.h"

namespace engine {
namespace {

void collect(Node* node, std::vector<Layer*>& layers, std::vector<Menu*>& menus) {
    if (node->kind() == NodeKind::Layer) layers.push_back(static_cast<Layer*>(node));
    if (node->kind() == NodeKind::Menu) menus.push_back(static_cast<Menu*>(node));
    for (Node* child : node->children())
        collect(child, layers, menus);
}

}  // namespace

Director& Director::instance() {
    static Director director;
    return director;
}

void Director::setFrameSize(int width, int height) {
    frameSize_ = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

void Director::setDesignResolution(float width, float height) {
    designSize_ = {width, height};
}

Vec2 Director::surfaceToView(Vec2 p) const {
    return {p.x * designSize_.width / frameSize_.width,
            p.y * designSize_.height / frameSize_.height};
}

Vec2 Director::viewToSurface(Vec2 v) const {
    return {v.x * frameSize_.width / designSize_.width,
            v.y * frameSize_.height / designSize_.height};
}

// ------------------------------------------------------------------ scenes

Scene* Director::screenScene() const {
    if (running_ && transitionRunning()) return static_cast<Transition*>(running_)->incoming();
    return running_;
}

const char* Director::runningScreenName() const {
    return running_ ? running_->screenName() : "";
}

bool Director::transitionRunning() const {
    return running_ && dynamic_cast<Transition*>(running_) != nullptr;
}

void Director::startScene(Scene* scene) {
    running_ = scene;
    if (auto* t = dynamic_cast<Transition*>(scene)) {
        // The incoming screen runs during the transition; the outgoing one stands still.
        t->onEnter();
    } else {
        scene->onEnter();
    }
    if (sceneStarted_) sceneStarted_(scene);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    startScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (pending_ && pending_ != scene) delete pending_;
    pending_ = scene;
}

void Director::applyPendingScene() {
    if (!pending_) return;
    Scene* next = pending_;
    pending_ = nullptr;
    Scene* old = running_;
    running_ = nullptr;
    claimedBy_.clear();
    if (auto* t = dynamic_cast<Transition*>(next)) {
        if (old) old->onExit();
        t->begin(old);  // the transition owns the old scene now
    } else if (old) {
        old->onExit();
        delete old;
    }
    startScene(next);
}

void Director::finishTransition(Transition* transition) {
    if (running_ != transition) return;
    // The incoming scene already runs: it takes over without entering again.
    running_ = transition->takeIncoming();
    transition->onExit();
    delete transition;  // and the outgoing scene with it
    claimedBy_.clear();
}

void Director::reset() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    delete pending_;
    pending_ = nullptr;
    if (running_) {
        running_->onExit();
        delete running_;
    }
    running_ = nullptr;
    touches_.clear();
    claimedBy_.clear();
    time_ = 0;
    frames_ = 0;
    animating_ = true;
    designSize_ = {1024, 768};
    frameSize_ = {1024, 768};
    interval_ = 1.0 / 60;
    sceneStarted_ = nullptr;
}

// ------------------------------------------------------------------ frames

void Director::mainLoop(double dt) {
    std::deque<QueuedInput> inputs;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        inputs.swap(queue_);
    }
    for (QueuedInput& input : inputs)
        deliver(input);
    if (!animating_) return;
    TickList::instance().tickAll(dt);
    // A transition that ended in this tick hands over to its incoming scene.
    if (auto* t = dynamic_cast<Transition*>(running_); t && t->progress() >= 1.0f && !pending_)
        finishTransition(t);
    applyPendingScene();
    time_ += dt;
    ++frames_;
    if (renderer_) renderer_->drawFrame(*this);
}

void Director::reloadGraphicsState() {
    if (renderer_) renderer_->reloadGraphicsState();
}

// ------------------------------------------------------------------ input

void Director::queueTouches(TouchPhase phase, const std::vector<int>& ids,
                            const std::vector<Vec2>& surfacePoints) {
    QueuedInput in;
    in.kind = QueuedInput::Kind::Touches;
    in.phase = phase;
    in.ids = ids;
    in.points = surfacePoints;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(in));
}

void Director::queueBackKey() {
    std::lock_guard<std::mutex> lock(queueMutex_);
    QueuedInput in;
    in.kind = QueuedInput::Kind::BackKey;
    queue_.push_back(std::move(in));
}

void Director::post(std::function<void()> fn) {
    QueuedInput in;
    in.kind = QueuedInput::Kind::Call;
    in.call = std::move(fn);
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(in));
}

void Director::deliver(QueuedInput& input) {
    switch (input.kind) {
        case QueuedInput::Kind::Call:
            if (input.call) input.call();
            break;
        case QueuedInput::Kind::BackKey:
            dispatchBackKey();
            break;
        case QueuedInput::Kind::Touches:
            dispatchTouches(input.phase, input.ids, input.points);
            break;
    }
}

void Director::dispatchTouches(TouchPhase phase, const std::vector<int>& ids,
                               const std::vector<Vec2>& points) {
    // Keep touch records current even when input is off, so a later end
    // matches its begin.
    std::vector<const Touch*> forLayers;
    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    const bool inputOn = isInputEnabled();
    if (inputOn) collect(running_, layers, menus);
    std::reverse(menus.begin(), menus.end());  // topmost menu first

    std::vector<int> finished;
    for (size_t i = 0; i < ids.size() && i < points.size(); ++i) {
        const int id = ids[i];
        Vec2 gl = convertToGL(surfaceToView(points[i]));
        Touch& touch = touches_[id];
        if (phase == TouchPhase::Began) {
            touch.id = id;
            touch.startLocation = touch.previousLocation = touch.location = gl;
        } else {
            touch.previousLocation = touch.location;
            touch.location = gl;
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finished.push_back(id);
        if (!inputOn) continue;

        if (phase == TouchPhase::Began) {
            bool claimed = false;
            for (Menu* menu : menus) {
                if (Menu::isAlive(menu) && menu->touchBegan(touch)) {
                    claimedBy_[id] = menu;
                    claimed = true;
                    break;
                }
            }
            if (!claimed) forLayers.push_back(&touch);
            continue;
        }
        auto claim = claimedBy_.find(id);
        if (claim != claimedBy_.end()) {
            Menu* menu = claim->second;
            if (phase != TouchPhase::Moved) claimedBy_.erase(claim);
            if (!Menu::isAlive(menu)) continue;
            if (phase == TouchPhase::Moved) menu->touchMoved(touch);
            if (phase == TouchPhase::Ended) menu->touchEnded(touch);
            if (phase == TouchPhase::Cancelled) menu->touchCancelled(touch);
            continue;
        }
        forLayers.push_back(&touch);
    }

    if (!forLayers.empty()) {
        for (Layer* layer : layers) {
            if (!Layer::isAlive(layer) || !layer->isTouchEnabled() || !layer->isRunning()) continue;
            switch (phase) {
                case TouchPhase::Began:
                    layer->onTouchesBegan(forLayers);
                    break;
                case TouchPhase::Moved:
                    layer->onTouchesMoved(forLayers);
                    break;
                case TouchPhase::Ended:
                    layer->onTouchesEnded(forLayers);
                    break;
                case TouchPhase::Cancelled:
                    layer->onTouchesCancelled(forLayers);
                    break;
            }
        }
    }
    for (int id : finished) {
        touches_.erase(id);
        claimedBy_.erase(id);
    }
}

void Director::dispatchBackKey() {
    if (!isInputEnabled()) return;
    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    collect(running_, layers, menus);
    for (Layer* layer : layers) {
        if (Layer::isAlive(layer) && layer->isBackKeyEnabled() && layer->isRunning())
            layer->onBackKey();
    }
}

}  // namespace engine
