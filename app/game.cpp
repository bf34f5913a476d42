// game.cpp - installs the game: application factory, incoming host calls and
// the globals reporter. Game-wide variables start from their initial values,
// as in a fresh process.
#include "app/game.h"

#include <memory>

#include "app/AndroidJNI.h"
#include "app/GameApplication.h"
#include "app/game_state.h"
#include "engine/platform.h"
#include "engine/texture.h"

namespace tidytot {

void installGame() {
    resetGameState();
    engine::setApplicationFactory([] { return std::make_unique<GameApplication>(); });
    installIncomingCalls();
    installGlobalsReporter();
    // The chrome most screens show stays uploaded from screen to screen: the
    // back arrow, the sound buttons, the progress strip, frame and fill, the
    // hint hand and the reward stars.
    engine::textureCache().setResident({"Previous.png", "Sound_On.png", "Sound_Off.png",
                                        "strip.png", "increse.png", "progressbar_back.png",
                                        "Vantoki Hand.png", "fx_star.png"});
}

}  // namespace tidytot
