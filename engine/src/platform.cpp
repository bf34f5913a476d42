// platform.cpp - entry points the host drives.
#include "engine/platform.h"

#include "engine/log.h"
#include "engine/texture.h"

namespace engine {
namespace {
// Holds the one running application and forwards the host's calls to it and to the director. The
// factory must be set before nativeInit can build the application; after that, frames, touches and
// the back key pass to the director, pause and resume to the application. nativeShutdown takes
// things down in the order director, application, textures.
ApplicationFactory factory;
std::unique_ptr<Application> app;
SettingsStore memoryStore("");
SettingsStore* store = &memoryStore;
}  // namespace

void setApplicationFactory(ApplicationFactory f) {
    factory = std::move(f);
}

SettingsStore& settings() {
    return *store;
}
void setSettings(SettingsStore* s) {
    // The caller keeps ownership, so the store must outlive its use here; null returns to the one
    // in memory.
    store = s ? s : &memoryStore;
}

void nativeInit(int width, int height) {
    Director& director = Director::instance();
    // A surface with no pixels (a host mid-rotation, a minimised window) cannot
    // map touches; the game keeps the size it has.
    if (width > 0 && height > 0)
        director.setFrameSize(width, height);
    else
        logf("engine: surface size %d x %d ignored; keeping %.0f x %.0f", width,
             height, director.frameSize().width, director.frameSize().height);
    // Once an application exists, further calls only update the surface size.
    if (app || !factory) return;
    app = factory();
    if (app) app->applicationDidFinishLaunching();
}

bool hasApplication() {
    return app != nullptr;
}
Application* application() {
    return app.get();
}

void nativeFrame(double dt) {
    Director& director = Director::instance();
    // A zero or negative dt is replaced by the director's own frame interval.
    director.mainLoop(dt > 0 ? dt : director.animationInterval());
}

void nativeTouches(TouchPhase phase, const std::vector<int>& ids,
                   const std::vector<Vec2>& surfacePoints) {
    Director::instance().queueTouches(phase, ids, surfacePoints);
}

void nativeBackKey() {
    Director::instance().queueBackKey();
}

void nativePause() {
    if (app) app->applicationDidEnterBackground();
}

void nativeResume() {
    if (app) app->applicationWillEnterForeground();
}

void nativeShutdown() {
    Director::instance().reset();
    app.reset();
    textureCache().clear();
}

}  // namespace engine
