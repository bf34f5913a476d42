// SplashScreen.cpp - the splash and its timed hand-over to the title screen.
#include "app/SplashScreen.h"

#include "app/demoClass.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace {
// Shows a centred picture, then hands over after this delay: init schedules RunMyScene once, which
// starts the music and opens the title scene.
constexpr float kSplashSeconds = 2.0f;
}

bool SplashScreen::init() {
    // Without a working base layer there is nothing to attach the sprite or timer to, so init
    // reports failure.
    if (!Layer::init()) return false;
    // The promotion button belongs to the host, so it is hidden by a call rather than by drawing
    // over it.
    demoClass::ZELPromotion_HideMoreButton();
    setTouchEnabled(true);
    splash_ = engine::Sprite::create("Splash_ipad_landscape@Normal.png");
    const engine::Size win = tidytot::winSize();
    splash_->setPosition({win.width * 0.5f, win.height * 0.5f});
    tidytot::setFullScale(splash_);
    addChild(splash_);
    scheduleOnce(&SplashScreen::RunMyScene, kSplashSeconds);
    return true;
}

void SplashScreen::RunMyScene() {
    engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
    engine::log("in music1");
    engine::audio().setBackgroundMusicVolume(0.3f);
    tidytot::openScene(tidytot::makeTitleScene());
}

TIDYTOT_REGISTER_SCREEN(SplashScreen, tidytot::ScreenRole::Splash, tidytot::Level::ShoeRoom)
