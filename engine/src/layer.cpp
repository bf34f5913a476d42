// layer.cpp - layers, scenes and touches.
#include "engine/layer.h"

#include <unordered_set>

#include "engine/director.h"

namespace engine {
namespace {
// Tracks which layers and scenes exist and passes each layer only the touches that began on it.
// Constructors put the object in a static set and destructors take it out, so isAlive can test a
// pointer without dereferencing it. receiveTouches claims ids on Began and filters later phases by
// them, until closeInput drops the claims and shuts the layer off.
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
}

bool Layer::isAlive(const Layer* layer) {
    return liveLayers().count(layer) != 0;
}

namespace {
// Counts the moved, ended and cancelled touches dropped because the layer did not own them.
long foreignDeliveries = 0;
}

long Layer::foreignTouchDeliveries() {
    return foreignDeliveries;
}

void Layer::closeInput() {
    inputClosed_ = true;
    touchEnabled_ = false;
    backKeyEnabled_ = false;
    ownedTouches_.clear();
}

void Layer::receiveTouches(TouchPhase phase, const TouchSet& touches) {
    if (inputClosed_) return;
    TouchSet own;
    own.reserve(touches.size());
    for (const Touch* t : touches) {
        if (!t) continue;
        if (phase == TouchPhase::Began) {
            ownedTouches_.insert(t->id);
        } else if (!ownsTouch(t->id)) {
            ++foreignDeliveries;
            continue;
        }
        own.push_back(t);
    }
    if (own.empty()) return;
    // Ids are released before the handler runs, so no member is touched after that call.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const Touch* t : own)
            ownedTouches_.erase(t->id);
    }
    switch (phase) {
        case TouchPhase::Began:
            onTouchesBegan(own);
            break;
        case TouchPhase::Moved:
            onTouchesMoved(own);
            break;
        case TouchPhase::Ended:
            // With touch switched off since the touch began, the layer still learns of its end, as
            // a lost touch.
            if (touchEnabled_)
                onTouchesEnded(own);
            else
                onTouchesLost(own);
            break;
        case TouchPhase::Cancelled:
            if (touchEnabled_)
                onTouchesCancelled(own);
            else
                onTouchesLost(own);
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

std::vector<const Scene*> Scene::liveScenes() {
    return {liveSceneSet().begin(), liveSceneSet().end()};
}

Scene* Scene::create() {
    return new Scene();
}

Node* Scene::screen() const {
    // children() sorts first, so the front is the child with the lowest z-order; the sorting is
    // why the const has to be cast away.
    auto& kids = const_cast<Scene*>(this)->children();
    return kids.empty() ? nullptr : kids.front();
}

const char* Scene::screenName() const {
    Node* s = screen();
    return s ? s->className() : className();
}

}  // namespace engine
