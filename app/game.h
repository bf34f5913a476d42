// game.h - installs the game into the engine: the application factory the
// host's native-initialisation call uses, the incoming host calls, and the
// reporter of the game-wide variables. Every front end (Android, desktop,
// headless runner, tests) calls installGame() once before launching.
#pragma once

namespace tidytot {

void installGame();

}  // namespace tidytot
