// spray_wipe.cpp - the spray bottle, the wiping tool and their probes.
#include "app/spray_wipe.h"

#include "app/scene_layer.h"

namespace tidytot {

// The probe comes back without a parent, so the caller must add it to a node before its box means
// anything.
engine::Sprite* invisibleProbe(float scale) {
    auto* probe = engine::Sprite::create("for_interscet.png");
    probe->setScale(uniformScale() * scale);
    probe->setVisible(false);
    return probe;
}

bool CleaningTool::take(HeldPiece& held, const engine::Touch& touch, engine::Vec2 p) {
    if (held.isHeld() || state == kDone || !sprite->boundingBox().containsPoint(p)) return false;
    held.take(piece, touch);
    state = kHeld;
    sprite->stopAllActions();
    return true;
}

// Going idle first makes movedBy() and returns() false at once, while take() can still catch the
// tool on its way. Older actions are stopped so that two moves don't pull at one position.
void CleaningTool::sendHome(engine::ActionPtr move) {
    state = kIdle;
    sprite->stopAllActions();
    sprite->runAction(std::move(move));
}

void SprayBottle::buildNozzle(engine::Vec2 handleAt, engine::Vec2 mistAt) {
    handle = engine::Sprite::create("handel_use.png");
    handle->setAnchorPoint({0.5f, 1.0f});
    handle->setPosition(handleAt);
    handle->setVisible(false);
    sprite->addChild(handle, 0);
    // Started once for good, 0.6 s a swing; showSpraying() and showResting() only switch the
    // visibility.
    handle->runAction(engine::repeatForever(
        engine::sequence(engine::rotateTo(0.3f, -10), engine::rotateTo(0.3f, 0))));

    mist = engine::ParticleSystem::create("cleaningSpray (2).plist");
    mist->setPosition(mistAt);
    sprite->addChild(mist, kMistZ);
}

void SprayBottle::showSpraying(engine::Vec2 handleAt, engine::Vec2 mistAt) {
    sprite->setImage(kBottleSpraying);
    handle->setVisible(true);
    handle->setPosition(handleAt);
    mist->setPosition(mistAt);
}

void SprayBottle::showResting() {
    sprite->setImage(kBottleResting);
    handle->setVisible(false);
}

// With kDone, take() refuses the bottle and returns() is false, so a later lift can't send it
// home. A hold on another tool is left alone.
void SprayBottle::park(HeldPiece& held, engine::ActionPtr move, int opacity) {
    state = kDone;
    if (held.holds(piece)) held.release();
    sprite->stopAllActions();
    sprite->runAction(std::move(move));
    sprite->setOpacity(opacity);
    showResting();
}

}  // namespace tidytot
