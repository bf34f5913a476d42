// layer.cpp - layers, scenes and touches.
#include "engine/layer.h"

#include <cassert>
#include <unordered_set>

#include "engine/director.h"

namespace engine {
namespace {
// Defines the base layer and scene nodes, keeps sets of those now alive, and filters touches on
// their way to a layer. receiveTouches drops touches the director does not count as this layer's
// and passes the rest to deliverTouches, which picks the handler for the phase. Constructors and
// destructors keep the two sets current, so isAlive can test a pointer by address without reading
// through it. closeInput ends this flow for a layer, since receiveTouches then returns at once.
std::unordered_set<const Layer*>& liveLayers() {
    static std::unordered_set<const Layer*> set;
    return set;
}
std::unordered_set<const Scene*>& liveSceneSet() {
    static std::unordered_set<const Scene*> set;
    return set;
}
}  // namespace

Vec2 Touch::locationInView() const {
    return Director::instance().convertToUI(location);
}
Vec2 Touch::previousLocationInView() const {
    return Director::instance().convertToUI(previousLocation);
}

Layer::Layer() {
    liveLayers().insert(this);
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
}

Layer::~Layer() {
    liveLayers().erase(this);
    Director::instance().releaseOwner(this);
}

bool Layer::isAlive(const Layer* layer) {
    return liveLayers().count(layer) != 0;
}

namespace {
long foreignDeliveries = 0;
}

long Layer::foreignTouchDeliveries() {
    return foreignDeliveries;
}

void Layer::closeInput() {
    inputClosed_ = true;
    touchEnabled_ = false;
    backKeyEnabled_ = false;
    Director::instance().releaseOwner(this);
}

bool Layer::ownsTouch(int id) const {
    return Director::instance().ownsTouch(this, id);
}

void Layer::receiveTouches(TouchPhase phase, const TouchSet& touches) {
    // A closed layer returns before the count below, so touches sent to it here do not show up in
    // foreignTouchDeliveries.
    if (inputClosed_) return;
    TouchSet own;
    own.reserve(touches.size());
    for (const Touch* t : touches) {
        if (!t) continue;
        if (!ownsTouch(t->id)) {
            // Counts touches, not calls: a set of three with two foreign ones adds 2 and still
            // delivers the third.
            ++foreignDeliveries;
            continue;
        }
        own.push_back(t);
    }
    if (!own.empty()) deliverTouches(phase, own);
}

void Layer::deliverTouches(TouchPhase phase, const TouchSet& touches) {
#ifndef NDEBUG
    for (const Touch* t : touches)
        assert(t && ownsTouch(t->id) && "a layer is handed a touch whose begin it did not take");
#endif
    switch (phase) {
        case TouchPhase::Began:
            onTouchesBegan(touches);
            break;
        case TouchPhase::Moved:
            onTouchesMoved(touches);
            break;
        case TouchPhase::Ended:
            // If touches were switched off in mid-gesture, the end still arrives, but through
            // onTouchesLost; Cancelled is handled alike.
            if (touchEnabled_)
                onTouchesEnded(touches);
            else
                onTouchesLost(touches);
            break;
        case TouchPhase::Cancelled:
            if (touchEnabled_)
                onTouchesCancelled(touches);
            else
                onTouchesLost(touches);
            break;
    }
}

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    return layer;
}

bool Layer::init() {
    setContentSize(Director::instance().winSize());
    return true;
}

Scene::Scene() {
    liveSceneSet().insert(this);
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorForPosition(true);
    setContentSize(Director::instance().winSize());
}

Scene::~Scene() {
    liveSceneSet().erase(this);
}

// A snapshot in no particular order; scenes made or destroyed later do not change it, and its
// pointers do not keep a scene alive.
std::vector<const Scene*> Scene::liveScenes() {
    return {liveSceneSet().begin(), liveSceneSet().end()};
}

Scene* Scene::create() {
    return new Scene();
}

Node* Scene::screen() const {
    auto& kids = const_cast<Scene*>(this)->children();
    return kids.empty() ? nullptr : kids.front();
}

// Names the first child, or the scene itself when it has none.
const char* Scene::screenName() const {
    Node* s = screen();
    return s ? s->className() : className();
}

}  // namespace engine
