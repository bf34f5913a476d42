// SplashScreen.h - the first scene: the splash picture for 2.0 s, then the
// background music starts and the title screen takes over.
#pragma once

#include "app/scene_layer.h"

class SplashScreen : public tidytot::Screen<SplashScreen> {
  public:
    const char* className() const override { return "SplashScreen"; }
    bool init() override;
    // Music "MAIN SCREEN.mp3" looping at 0.3, then the title screen.
    void RunMyScene();

    // Touches are accepted and ignored.
    void onTouchesBegan(const engine::TouchSet&) override {}
    void onTouchesMoved(const engine::TouchSet&) override {}
    void onTouchesEnded(const engine::TouchSet&) override {}

  private:
    engine::Sprite* splash_ = nullptr;
};
