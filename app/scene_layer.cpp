// scene_layer.cpp - the thin layer every screen shares: touch pipeline, view
// scale, progress bar, switches and the screen name.
#include "app/scene_layer.h"

#include <cmath>
#include <iterator>

#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"

namespace tidytot {

// Gives screens their common ground: conversion from design coordinates to the window, nodes
// placed and scaled by it, the press wobble, touch points, the view scale and the progress bar.
// The scale factors are worked out from the window size on each call, so there is no stored scale
// to refresh. A touch is logged, then carried from world space into the layer's own space; this
// can give no point, so callers must test the result. The view scale works through a flag that a
// scheduled callback checks, and the music flag sets the volume.
engine::Size winSize() {
    return engine::Director::instance().winSize();
}

// One factor per axis, so a window of another shape stretches full-scale pictures: 1.5 times the
// design width and 1.25 times the design height give (1.5, 1.25).
engine::Vec2 fullScale() {
    engine::Size w = winSize();
    return {w.width / kDesignWidth, w.height / kDesignHeight};
}

// The sprite comes back without a parent; the caller has to add it, as addFullScaleSprite does.
engine::Sprite* fullScaleSprite(const std::string& image, engine::Vec2 designAt) {
    engine::Sprite* sprite = engine::Sprite::create(image);
    sprite->setPosition(design(designAt));
    setFullScale(sprite);
    return sprite;
}

engine::Sprite* addFullScaleSprite(engine::Node* parent, const std::string& image,
                                   engine::Vec2 designAt, int z) {
    engine::Sprite* sprite = fullScaleSprite(image, designAt);
    parent->addChild(sprite, z);
    return sprite;
}

engine::ParticleSystem* addFullScaleParticles(engine::Node* parent, const std::string& file,
                                              engine::Vec2 designAt, int z, float factorX) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    system->setPosition(design(designAt));
    setFullScale(system, factorX);
    parent->addChild(system, z);
    return system;
}

// Gives only the resting point: the slide starts wherever the node stands when the action runs. It
// takes 1 + 3 * 0.5 = 2.5 s and ends at full scale, not at u.
engine::ActionPtr backButtonEntrance(engine::Vec2 designRest) {
    const engine::Vec2 f = fullScale();
    return engine::sequence(engine::moveTo(1.0f, design(designRest)), engine::scaleTo(0.5f, f.x, 0),
                            engine::scaleTo(0.5f, 0, -f.y), engine::scaleTo(0.5f, f.x, f.y));
}

// The mean of the two axis factors, for nodes that must keep their proportions: (1.5, 1.25) gives
// 1.375.
float uniformScale() {
    engine::Vec2 f = fullScale();
    return (f.x + f.y) * 0.5f;
}

engine::Vec2 design(float x, float y) {
    engine::Vec2 f = fullScale();
    return {x * f.x, y * f.y};
}

void setFullScale(engine::Node* node, float factorX, float factorY) {
    engine::Vec2 f = fullScale();
    node->setScale(f.x * factorX, f.y * factorY);
}

// With u = 1 the scale swings between (1.1, 1) and (1, 1.1) and settles at (1, 1) after 0.5 s. The
// values are absolute, so a node that rested at another scale is left at u.
engine::ActionPtr pressWobbleAction(float u) {
    const float big = 1.1f * u;
    return engine::sequence(engine::scaleTo(0.1f, big, u), engine::scaleTo(0.1f, u, big),
                            engine::scaleTo(0.1f, big, u), engine::scaleTo(0.1f, u, big),
                            engine::scaleTo(0.1f, u, u));
}

void pressWobble(engine::Node* node) {
    node->runAction(pressWobbleAction(uniformScale()));
}

const ScreenTraits& SceneLayer::traits() const {
    // Looked up on first use and then kept. Only the address is stored, so the traits must live as
    // long as the layer.
    if (!traits_) traits_ = &screenTraits(className());
    return *traits_;
}

// --- set-up prologue ---------------------------------------------------------------

void SceneLayer::sendScreenName() {
    GoogleAnalytics::sendScreen(std::string("TidyTotHome_") + className());
}

void SceneLayer::applyMusicVolume() {
    if (music == 1) {
        engine::log("in music1");
        engine::audio().setBackgroundMusicVolume(0.3f);
    } else {
        engine::log("in music0");
        engine::audio().setBackgroundMusicVolume(0);
    }
}

// --- touch pipeline ----------------------------------------------------------------

std::optional<engine::Vec2> SceneLayer::toNodeSpace(const engine::Node* node, engine::Vec2 world) {
    engine::AffineTransform toWorld = node->nodeToWorldTransform();
    const float det = toWorld.determinant();
    // A scale of 0 on either axis makes the determinant 0, and then there is no inverse to take.
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    engine::Vec2 local = toWorld.inverted().apply(world);
    // A tiny determinant passes the test above but can still overflow in the inverse.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return local;
}

std::optional<engine::Vec2> SceneLayer::touchPoint(const engine::TouchSet& touches,
                                                   TouchStage stage) {
    if (touches.empty()) return std::nullopt;
    // Only the first touch of the set counts; further fingers are ignored.
    return touchPoint(touches.front(), stage);
}

std::optional<engine::Vec2> SceneLayer::touchPoint(const engine::Touch* touch, TouchStage stage) {
    if (!touch) return std::nullopt;
    const engine::Vec2 gl = touch->location;
    switch (stage) {
        case TouchStage::Began:
            // Logs the location as it came, before the conversion, so even a touch that yields no
            // point leaves a line.
            engine::logf("TouchesBegans:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
        case TouchStage::Moved:
            engine::logf("TouchesMoved:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
        case TouchStage::Ended:
            engine::logf("TouchesEneded:Posx-->%3.0f,Posy-->%3.0f", gl.x, gl.y);
            break;
    }
    return toNodeSpace(this, gl);
}

std::optional<engine::Vec2> SceneLayer::touchPointQuiet(const engine::TouchSet& touches) const {
    if (touches.empty()) return std::nullopt;
    return touchPointQuiet(touches.front());
}

std::optional<engine::Vec2> SceneLayer::touchPointQuiet(const engine::Touch* touch) const {
    if (!touch) return std::nullopt;
    return toNodeSpace(this, touch->location);
}

void SceneLayer::onTouchesBegan(const engine::TouchSet& touches) {
    // The result is dropped on purpose here: the default handlers only log, and a screen that
    // reacts to touches overrides them.
    touchPoint(touches, TouchStage::Began);
}
void SceneLayer::onTouchesMoved(const engine::TouchSet& touches) {
    touchPoint(touches, TouchStage::Moved);
}
void SceneLayer::onTouchesEnded(const engine::TouchSet& touches) {
    touchPoint(touches, TouchStage::Ended);
}

// --- view scale --------------------------------------------------------------------

void SceneLayer::ScaleMyView_Init() {
    // Scaling works from the anchor, so the top middle keeps the upper edge in place while the
    // height changes.
    setAnchorPoint({0.5f, 1.0f});
    setScaleY(ScalePixels / 100);
    IsScaleWithAnimation = 0;
}

void SceneLayer::ScaleMyView() {
    // Runs on every frame, so the flag acts as a request for one animation. It is cleared below,
    // or each frame would start another.
    if (!IsScaleWithAnimation) return;
    setAnchorPoint({0.5f, 1.0f});
    runAction(engine::scaleTo(0.5f, 1.0f, ScalePixels / 100));
    IsScaleWithAnimation = 0;
}

void SceneLayer::startViewScale() {
    // Clears a request left from before, so the callback scheduled next starts idle.
    ScaleMyView_Init();
    schedule(&SceneLayer::ScaleMyView, 0);
}

// --- progress bar ------------------------------------------------------------------

void SceneLayer::advanceProgress() {
    ++progress_count_;
    funProgress_1();
}

void SceneLayer::funProgress_1(int) {
    engine::ProgressTimer* bar =
        engine::ProgressTimer::create(engine::Sprite::create("progressbar_back.png"));
    if (!bar) return;
    // Each call builds and adds a bar of its own, and this pointer follows the newest.
    progress_bar_ = bar;
    bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint at x 0 and a change rate of (1, 0) make the fill grow from the left edge at full
    // height.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    // For example, three steps of 12.5 give 37.5 per cent.
    bar->setPercentage(static_cast<double>(progress_count_) * traits().progressStep + 0);
    bar->setPosition(design(traits().barPosition));
    setFullScale(bar);
    addChild(bar);
}

void SceneLayer::playButtonSound() {
    engine::audio().playEffect("other button.mp3");
}

// --- switches and leaving -------------------------------------------------------------

void SceneLayer::touch_true() {
    setTouchEnabled(true);
}

void SceneLayer::touch_false() {
    setTouchEnabled(true);
}

}  // namespace tidytot
