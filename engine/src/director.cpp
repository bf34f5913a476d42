// director.cpp - the frame loop, scene switching and input dispatch.
#include "engine/director.h"

#include <algorithm>

#include "engine/menu.h"
#include "engine/renderer.h"
#include "engine/transition.h"
#include "tick_list.h"

namespace engine {
namespace {

// The layers and menus of a scene, in drawing order. A layer that is leaving
// (input closed) hides itself and everything under it.
void collect(Node* node, std::vector<Layer*>& layers, std::vector<Menu*>& menus) {
    if (node->kind() == NodeKind::Layer) {
        auto* layer = static_cast<Layer*>(node);
        if (layer->isInputClosed()) return;
        layers.push_back(layer);
    }
    if (node->kind() == NodeKind::Menu) menus.push_back(static_cast<Menu*>(node));
    for (Node* child : node->children())
        collect(child, layers, menus);
}

bool insideClosedLayer(const Node* node) {
    for (; node; node = node->parent()) {
        if (node->kind() == NodeKind::Layer && static_cast<const Layer*>(node)->isInputClosed())
            return true;
    }
    return false;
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
    if (pending_ && pending_ != scene) {
        ++replacedRequests_;
        delete pending_;
    }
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
    replacedRequests_ = 0;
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
    coalesceTouchSets(inputs);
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

void Director::coalesceTouchSets(std::deque<QueuedInput>& inputs) {
    // Touches of one phase that arrive before one frame form one set, unless a
    // finger repeats (two moves of one finger stay two events, in order).
    std::deque<QueuedInput> merged;
    for (QueuedInput& in : inputs) {
        if (in.kind == QueuedInput::Kind::Touches && !merged.empty()) {
            QueuedInput& last = merged.back();
            const bool samePhase =
                last.kind == QueuedInput::Kind::Touches && last.phase == in.phase;
            bool repeats = false;
            for (int id : in.ids)
                repeats =
                    repeats || std::find(last.ids.begin(), last.ids.end(), id) != last.ids.end();
            if (samePhase && !repeats && last.ids.size() == last.points.size() &&
                in.ids.size() == in.points.size()) {
                last.ids.insert(last.ids.end(), in.ids.begin(), in.ids.end());
                last.points.insert(last.points.end(), in.points.begin(), in.points.end());
                continue;
            }
        }
        merged.push_back(std::move(in));
    }
    inputs.swap(merged);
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
    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    if (running_) collect(running_, layers, menus);
    std::reverse(menus.begin(), menus.end());  // topmost menu first
    const bool inputOn = isInputEnabled();

    // A begin for a touch that never ended (a lost end) cancels the old one first,
    // so nothing stays held by a finger that is gone.
    if (phase == TouchPhase::Began) {
        std::vector<int> stale;
        for (size_t i = 0; i < ids.size() && i < points.size(); ++i) {
            if (touches_.count(ids[i])) stale.push_back(ids[i]);
        }
        if (!stale.empty()) {
            std::vector<Vec2> at;
            for (int id : stale)
                at.push_back(viewToSurface(convertToUI(touches_[id].location)));
            dispatchTouches(TouchPhase::Cancelled, stale, at);
            layers.clear();
            menus.clear();
            if (running_) collect(running_, layers, menus);
            std::reverse(menus.begin(), menus.end());
        }
    }

    // Touch records are kept even while input is off, so an end matches its begin.
    TouchSet forLayers;
    std::vector<int> finished;
    for (size_t i = 0; i < ids.size() && i < points.size(); ++i) {
        const int id = ids[i];
        const bool known = touches_.count(id) != 0;
        if (phase != TouchPhase::Began && !known) continue;  // never began: nobody owns it
        const Vec2 gl = convertToGL(surfaceToView(points[i]));
        Touch& touch = touches_[id];
        if (phase == TouchPhase::Began) {
            touch.id = id;
            touch.startLocation = touch.previousLocation = touch.location = gl;
        } else {
            touch.previousLocation = touch.location;
            touch.location = gl;
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) finished.push_back(id);

        if (phase == TouchPhase::Began) {
            if (!inputOn) continue;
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
            // A menu of a screen that is leaving fires nothing more.
            if (!Menu::isAlive(menu) || insideClosedLayer(menu)) continue;
            if (phase == TouchPhase::Moved) menu->touchMoved(touch);
            if (phase == TouchPhase::Ended) menu->touchEnded(touch);
            if (phase == TouchPhase::Cancelled) menu->touchCancelled(touch);
            continue;
        }
        forLayers.push_back(&touch);
    }

    if (!forLayers.empty()) {
        for (Layer* layer : layers) {
            if (!Layer::isAlive(layer) || !layer->isRunning() || layer->isInputClosed()) continue;
            switch (phase) {
                case TouchPhase::Began:
                    // Only a layer taking touches now owns them.
                    if (layer->isTouchEnabled()) layer->receiveTouches(phase, forLayers);
                    break;
                case TouchPhase::Moved: {
                    if (!layer->isTouchEnabled()) break;
                    TouchSet owned;
                    for (const Touch* t : forLayers)
                        if (layer->ownsTouch(t->id)) owned.push_back(t);
                    if (!owned.empty()) layer->receiveTouches(phase, owned);
                    break;
                }
                case TouchPhase::Ended:
                case TouchPhase::Cancelled: {
                    // Ends reach their owner even while its touch is off: the
                    // finger is gone and what it held must be let go.
                    TouchSet owned;
                    for (const Touch* t : forLayers)
                        if (layer->ownsTouch(t->id)) owned.push_back(t);
                    if (!owned.empty()) layer->receiveTouches(phase, owned);
                    break;
                }
            }
        }
    }
    for (int id : finished) {
        touches_.erase(id);
        claimedBy_.erase(id);
    }
}

void Director::dispatchBackKey() {
    // During a transition the incoming screen takes the back key.
    Scene* scene = screenScene();
    if (!scene) return;
    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    collect(scene, layers, menus);
    for (Layer* layer : layers) {
        // A handler may leave: the layers after it hear nothing more.
        if (Layer::isAlive(layer) && layer->isBackKeyEnabled() && layer->isRunning())
            layer->onBackKey();
    }
}

}  // namespace engine
