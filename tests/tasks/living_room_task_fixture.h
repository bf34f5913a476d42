// living_room_task_fixture.h - starts a living-room task scene headless.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/game.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace living_room_tests {

// Launches the game and replaces the splash by the task scene; returns the
// running task layer. Time 0 of the task is the frame after this returns.
// beforeScene runs just before the scene is built (to queue random values).
template <class Task>
Task* openTask(headless::Harness& h, const std::function<void()>& beforeScene = {}) {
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
