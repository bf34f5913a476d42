// living_room_task_fixture.h - starts a living-room task scene headless and
// makes its return to the hub visible.
//
// When the living-room hub is not linked into the game, a plain stand-in
// named "book_backview" is registered in its place, so a test can still see
// the task hand over to its hub at the right moment.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/game.h"
#include "app/screens.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace living_room_tests {

class StandInHub : public engine::Layer {
  public:
    const char* className() const override { return "book_backview"; }
};

inline void ensureLivingRoomHub() {
    for (const tidytot::ScreenEntry& e : tidytot::registeredScreens()) {
        if (e.role == tidytot::ScreenRole::Hub && e.level == tidytot::Level::LivingRoom) return;
    }
    tidytot::registerScreen(
        {"book_backview", tidytot::ScreenRole::Hub, tidytot::Level::LivingRoom, [] {
             engine::Scene* scene = engine::Scene::create();
             auto* layer = new StandInHub();
             layer->init();
             scene->addChild(layer);
             return scene;
         }});
}

// Launches the game and replaces the splash by the task scene; returns the
// running task layer. Time 0 of the task is the frame after this returns.
// beforeScene runs just before the scene is built (to queue random values).
template <class Task>
Task* openTask(headless::Harness& h, const std::function<void()>& beforeScene = {}) {
    ensureLivingRoomHub();
    tidytot::installGame();
    h.launch();
    h.frame();
    if (beforeScene) beforeScene();
    engine::Director::instance().replaceScene(Task::scene());
    h.frame();
    return dynamic_cast<Task*>(h.screenNode());
}

inline int countPlayed(headless::Harness& h, const std::string& file) {
    return h.audio().timesPlayed(file);
}

inline bool stoppedAllSince(headless::Harness& h, size_t firstEvent) {
    return h.audio().recordedSince(headless::AudioEvent::Kind::EffectStopAll, firstEvent);
}

}  // namespace living_room_tests
