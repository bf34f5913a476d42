// GameApplication.cpp - the launch sequence and the background/foreground handlers.
#include "app/GameApplication.h"

#include "app/GoogleAnalytics.h"
#include "app/SplashScreen.h"
#include "app/demoClass.h"
#include "app/game_state.h"
#include "app/scene_layer.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"

// Sets the game going and handles its trips to and from the background. Launch configures the
// director before the splash runs, since the splash lays itself out from the window size. The host
// first hears the initial language code, then the saved one if the player's own choice is stored.
// Going to the background stops frames and sets both volumes to 0, which the return must undo.
bool GameApplication::applicationDidFinishLaunching() {
    GoogleAnalytics::setTrackerWithTrackingId(tidytot::trackingId());
    engine::Director& director = engine::Director::instance();
    // The host's GL view is the director's surface already (set by nativeInit).
    director.setAnimationInterval(1.0 / 60);
    director.setDesignResolution(tidytot::kDesignWidth, tidytot::kDesignHeight);
    director.runWithScene(SplashScreen::scene());

    engine::logf("Language id is %d", LanguageID);
    demoClass::My_LanguageCodeIs(LanguageID);
    if (engine::settings().getBool(tidytot::keys::kIsLocalAppLanguage)) {
        LanguageID = engine::settings().getInt(tidytot::keys::kMyLanguageCode);
        demoClass::My_LanguageCodeIs(LanguageID);
    }
    director.setProjection2D();
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    engine::audio().pauseBackgroundMusic();
    engine::audio().pauseAllEffects();
    engine::log("in appdelgate background");
    engine::audio().setEffectsVolume(0);
    engine::audio().setBackgroundMusicVolume(0);
}

void GameApplication::applicationWillEnterForeground() {
    engine::log("in appdelgate forground");
    engine::Director::instance().startAnimation();
    // Undoes the zero set on the way to the background; without it, effects would stay silent.
    engine::audio().setEffectsVolume(1.0f);
    // With any other value the music stays paused and its volume stays at 0.
    if (music == 1) {
        engine::audio().setBackgroundMusicVolume(0.3f);
        engine::audio().resumeBackgroundMusic();
    }
}
