// GameApplication.h - the application object the host's first native
// initialisation creates: launch, background and foreground.
#pragma once

#include "engine/platform.h"

class GameApplication : public engine::Application {
  public:
    // Analytics tracker, frame interval, design size, the splash, the language code.
    bool applicationDidFinishLaunching() override;
    // Frame loop stopped, music and effects paused and silenced.
    void applicationDidEnterBackground() override;
    // Frame loop restarted, effects at 1.0, music resumed only when `music` is 1.
    void applicationWillEnterForeground() override;
};
