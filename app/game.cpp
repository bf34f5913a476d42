// game.cpp - installs the game: application factory, incoming host calls and
// the globals reporter. Game-wide variables start from their initial values,
// as in a fresh process.
#include "app/game.h"

#include <memory>

#include "app/AndroidJNI.h"
#include "app/GameApplication.h"
#include "app/game_state.h"
#include "engine/platform.h"

namespace tidytot {

void installGame() {
    resetGameState();
    engine::setApplicationFactory([] { return std::make_unique<GameApplication>(); });
    installIncomingCalls();
    installGlobalsReporter();
}

}  // namespace tidytot
