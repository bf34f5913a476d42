// HelloWorld.h - the title screen: the logo in the player's language, the
// child with blinking eyes, the play, language and sound buttons with floating
// notes. Play opens the level map; the language button lays the language
// pop-up over this screen. Building it decides the current language.
#pragma once

#include <array>

#include "app/scene_layer.h"
#include "engine/particle_system.h"

class HelloWorld : public tidytot::Screen<HelloWorld> {
  public:
    const char* className() const override { return "HelloWorld"; }
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // The title voice; touch off until the next touch_true.
    void title_sound();
    // A fresh cover particle system over the logo.
    void particle_true();
    void play_button_scene_replace();
    void multi_language_scene_replace();
    void keyback_Touch();

  private:
    void buildLayout();
    // Five 0.1 s rotate-tos through the angles, then a squeeze and back to u.
    void spin(engine::Node* button, const std::array<float, 5>& angles);
    void toggleSound();
    void setNotesRunning(bool running);

    engine::Sprite* logo_ = nullptr;
    engine::Sprite* light_ = nullptr;
    engine::Sprite* play_ = nullptr;
    engine::Sprite* playShadow_ = nullptr;
    engine::Sprite* languageButton_ = nullptr;
    engine::Sprite* baby_ = nullptr;
    engine::Sprite* leftEye_ = nullptr;
    engine::Sprite* rightEye_ = nullptr;
    engine::Sprite* soundButton_ = nullptr;
    std::array<engine::ParticleSystem*, 3> notes_{};
    engine::ParticleSystem* cover_ = nullptr;  // the newest "coverTitle.plist"
};
