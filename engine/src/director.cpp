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

// The topmost menu (menus come in drawing order) that claims a begin, or nullptr.
Menu* claimingMenu(const std::vector<Menu*>& menus, const Touch& touch) {
    for (auto menu = menus.rbegin(); menu != menus.rend(); ++menu)
        if (Menu::isAlive(*menu) && (*menu)->touchBegan(touch)) return *menu;
    return nullptr;
}

}  // namespace

Director& Director::instance() {
    // Never destroyed: layers and menus released late still tell it they go.
    static Director* director = new Director();
    return *director;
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
    releaseMenuClaims();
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
    releaseMenuClaims();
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

// The input rules, in the order a touch meets them:
//  1. A begin for a finger still down (its end was lost) cancels the old touch
//     first, so nothing stays held by a finger that is gone.
//  2. Every touch is recorded, even while input is off, so an end finds its begin.
//  3. A begin while input is on goes to the topmost menu that claims it, or else
//     to every layer taking touches now: they own it.
//  4. Moves, ends and cancels go to the owners only: the claiming menu, or the
//     owning layers (moves while their touch is on; ends always, as lost when
//     it is off, see layer.h).
//  5. An ended or cancelled touch is forgotten.
void Director::dispatchTouches(TouchPhase phase, const std::vector<int>& ids,
                               const std::vector<Vec2>& points) {
    const size_t count = std::min(ids.size(), points.size());
    if (phase == TouchPhase::Began) {
        cancelStaleTouches(ids, count);
        beginTouches(ids, points, count);
        return;
    }
    const Records records = updateTouches(ids, points, count);
    routeToOwners(phase, records);
    if (phase != TouchPhase::Moved) forget(records);
}

void Director::cancelStaleTouches(const std::vector<int>& ids, size_t count) {
    Records stale;
    for (size_t i = 0; i < count; ++i) {
        auto found = touches_.find(ids[i]);
        if (found == touches_.end()) continue;
        TouchRecord* record = &found->second;
        if (std::find(stale.begin(), stale.end(), record) != stale.end()) continue;
        record->touch.previousLocation = record->touch.location;  // cancelled where it was
        stale.push_back(record);
    }
    if (stale.empty()) return;
    routeToOwners(TouchPhase::Cancelled, stale);
    forget(stale);
}

void Director::beginTouches(const std::vector<int>& ids, const std::vector<Vec2>& points,
                            size_t count) {
    Records fresh;
    for (size_t i = 0; i < count; ++i) {
        TouchRecord* record = &touches_[ids[i]];
        *record = TouchRecord{};
        Touch& touch = record->touch;
        touch.id = ids[i];
        touch.startLocation = touch.previousLocation = touch.location =
            convertToGL(surfaceToView(points[i]));
        if (std::find(fresh.begin(), fresh.end(), record) == fresh.end()) fresh.push_back(record);
    }
    if (!isInputEnabled()) return;  // recorded without an owner: it reaches nobody

    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    collect(running_, layers, menus);
    TouchSet forLayers;
    for (TouchRecord* record : fresh) {
        record->menu = claimingMenu(menus, record->touch);
        if (!record->menu) forLayers.push_back(&record->touch);
    }
    if (forLayers.empty()) return;
    for (Layer* layer : layers) {
        if (!acceptsTouches(layer) || !layer->isTouchEnabled()) continue;
        for (TouchRecord* record : fresh)
            if (!record->menu) record->layers.push_back(layer);
        layer->deliverTouches(TouchPhase::Began, forLayers);
    }
}

Director::Records Director::updateTouches(const std::vector<int>& ids,
                                          const std::vector<Vec2>& points, size_t count) {
    Records known;
    for (size_t i = 0; i < count; ++i) {
        auto found = touches_.find(ids[i]);
        if (found == touches_.end()) continue;  // never began: nobody owns it
        Touch& touch = found->second.touch;
        touch.previousLocation = touch.location;
        touch.location = convertToGL(surfaceToView(points[i]));
        known.push_back(&found->second);
    }
    return known;
}

void Director::routeToOwners(TouchPhase phase, const Records& records) {
    // Who hears what is settled before any handler runs: a handler may close,
    // remove or delete layers and menus.
    const std::vector<LayerSet> sets = ownerSets(records);
    for (TouchRecord* record : records) {
        Menu* menu = record->menu;
        // A menu of a screen that is leaving fires nothing more.
        if (!menu || insideClosedLayer(menu)) continue;
        if (phase == TouchPhase::Moved) menu->touchMoved(record->touch);
        if (phase == TouchPhase::Ended) menu->touchEnded(record->touch);
        if (phase == TouchPhase::Cancelled) menu->touchCancelled(record->touch);
    }
    for (const LayerSet& set : sets) {
        if (!acceptsTouches(set.layer)) continue;
        // A move waits while the owner's touch is off; an end never does.
        if (phase == TouchPhase::Moved && !set.layer->isTouchEnabled()) continue;
        set.layer->deliverTouches(phase, set.touches);
    }
}

std::vector<Director::LayerSet> Director::ownerSets(const Records& records) const {
    std::vector<LayerSet> sets;
    for (const TouchRecord* record : records) {
        for (Layer* layer : record->layers) {
            auto set = std::find_if(sets.begin(), sets.end(),
                                    [layer](const LayerSet& s) { return s.layer == layer; });
            if (set == sets.end()) set = sets.insert(sets.end(), LayerSet{layer, {}});
            set->touches.push_back(&record->touch);
        }
    }
    if (sets.size() == 1) {
        if (!inRunningScene(sets.front().layer)) sets.clear();
        return sets;
    }
    if (sets.empty()) return sets;
    // Several owners hear their sets in drawing order.
    std::vector<Layer*> layers;
    std::vector<Menu*> menus;
    if (running_) collect(running_, layers, menus);
    std::vector<LayerSet> ordered;
    for (Layer* layer : layers) {
        auto set = std::find_if(sets.begin(), sets.end(),
                                [layer](const LayerSet& s) { return s.layer == layer; });
        if (set != sets.end()) ordered.push_back(std::move(*set));
    }
    return ordered;
}

void Director::forget(const Records& records) {
    std::vector<int> ids;
    for (const TouchRecord* record : records)
        ids.push_back(record->touch.id);
    for (int id : ids)
        touches_.erase(id);
}

// Whether a layer's touches reach it now: alive, in the scene, not leaving.
bool Director::acceptsTouches(const Layer* layer) {
    return Layer::isAlive(layer) && layer->isRunning() && !layer->isInputClosed();
}

// In the running scene, not inside a layer that is leaving.
bool Director::inRunningScene(const Layer* layer) const {
    for (const Node* node = layer; node; node = node->parent()) {
        if (node->kind() == NodeKind::Layer && static_cast<const Layer*>(node)->isInputClosed())
            return false;
        if (node == running_) return true;
    }
    return false;
}

const Touch* Director::touch(int id) const {
    auto found = touches_.find(id);
    return found == touches_.end() ? nullptr : &found->second.touch;
}

bool Director::ownsTouch(const Layer* layer, int id) const {
    auto found = touches_.find(id);
    if (found == touches_.end()) return false;
    const std::vector<Layer*>& owners = found->second.layers;
    return std::find(owners.begin(), owners.end(), layer) != owners.end();
}

void Director::releaseOwner(const Layer* layer) {
    for (auto& [id, record] : touches_)
        record.layers.erase(std::remove(record.layers.begin(), record.layers.end(), layer),
                            record.layers.end());
}

void Director::releaseOwner(const Menu* menu) {
    for (auto& [id, record] : touches_)
        if (record.menu == menu) record.menu = nullptr;
}

// A switch ends the menus' claims; the fingers stay recorded so their ends match.
void Director::releaseMenuClaims() {
    for (auto& [id, record] : touches_)
        record.menu = nullptr;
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
