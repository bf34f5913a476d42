// platform.h - the application object, the settings slot and the entry points
// a host drives (the Android activity over JNI, the desktop window, the
// headless harness).
//
//   engine::setApplicationFactory([] { return std::make_unique<GameApplication>(); });
//   engine::nativeInit(1920, 1080);    // first call: create the application and launch
//   engine::nativeFrame();             // one frame of 1/60 s
//   engine::nativeTouches(engine::TouchPhase::Began, {0}, {{100, 200}});
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/director.h"
#include "engine/settings.h"

namespace engine {

class Application {
  public:
    virtual ~Application() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

using ApplicationFactory = std::function<std::unique_ptr<Application>()>;
void setApplicationFactory(ApplicationFactory factory);

// The persistent key/value store the game writes (memory-only until a backend
// installs a file-backed one).
SettingsStore& settings();
void setSettings(SettingsStore* store);  // nullptr restores the memory store

// The host's native-initialisation call with the surface size in pixels. Every
// call sets the frame size, so frames and touches follow the surface (a size
// that is not positive is logged and ignored: the game keeps the one it has).
// The first call also creates the one application and runs its launch. The GL
// context is the host's: when it was recreated, the host rebuilds the
// renderer's state itself (Director::reloadGraphicsState).
void nativeInit(int width, int height);
bool hasApplication();
Application* application();
// One frame; dt defaults to the director's frame interval.
void nativeFrame(double dt = 0);
// Touches in surface pixels, origin top left.
void nativeTouches(TouchPhase phase, const std::vector<int>& ids,
                   const std::vector<Vec2>& surfacePoints);
void nativeBackKey();
void nativePause();
void nativeResume();
// Releases the application, the scenes and all caches (process exit, tests).
void nativeShutdown();

}  // namespace engine
