// Main_playarea.h - the level map: three houses stacked in one tall picture
// that scrolls under the finger. Every visit plays the intro (the map scrolls
// up, the child runs through the houses and dust pops up); a tap on a house
// opens its hub, the back arrow returns to the title screen, the language
// button lays the language pop-up over the map.
#pragma once

#include <array>
#include <map>

#include "app/held_piece.h"
#include "app/scene_layer.h"
#include "engine/particle_system.h"

class Main_playarea : public tidytot::Screen<Main_playarea> {
  public:
    static constexpr int kHouseCount = 3;

    const char* className() const override { return "Main_playarea"; }
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    // A cancel lets go of the map and is never a tap.
    void onTouchesCancelled(const engine::TouchSet& touches) override;
    void onTouchesLost(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // A tap: a touch that moved at most this far on the glass (window units,
    // either axis) from where it began, and lifted within this many seconds.
    static constexpr float kTapSlop = 10;
    static constexpr float kTapSeconds = 0.6f;

    // Intro steps (2.0 s, then 1.2 s, then 1.5 s later).
    void level3_move();
    void level2_move();
    void level1_move();
    // House openers, 1.0 s after a tap: the hub with a progress in-out of 0.5 s.
    void level1_shoes_back();
    void level2_book_back();
    void level3_cloth_back();
    // Back arrow, 0.5 s after its tap: the title screen with a page turn.
    void home_replace();
    // Language button, 0.5 s after its tap: the pop-up over the map.
    void multi_lang_scene_replace();

    // The map's y range: [minScrollY(), 0].
    float minScrollY() const;
    engine::Layer* scrollLayer() const { return scroll_layer; }

  private:
    static constexpr int kScrollFinger = 0;  // the finger the map follows
    tidytot::HeldPiece held;                 // the finger that scrolls the map
    static constexpr int kIntroScrollTag = 1;
    // Every finger down on the map may still be a tap.
    struct FingerDown {
        engine::Vec2 onGlass;  // where it began, in window space
        double since = 0;      // director time of its begin
        float farthest = 0;    // its largest move on either axis so far
    };
    void buildMap();
    void pressButtons(engine::Vec2 p);
    void tapHouse(engine::Vec2 inMap);
    void popDust(const std::vector<engine::Sprite*>& overlays, int firstRow);
    void resetSmoke();
    void openHub(tidytot::Level level);

    engine::Layer* scroll_layer = nullptr;
    engine::Size winSize_;
    std::array<engine::Sprite*, kHouseCount> house_hit_areas{};
    std::vector<engine::Sprite*> houseDust_[kHouseCount];
    engine::Sprite* character = nullptr;
    engine::Sprite* leftEye_ = nullptr;
    engine::Sprite* rightEye_ = nullptr;
    engine::ParticleSystem* smoke_ = nullptr;
    engine::Sprite* languageButton_ = nullptr;
    engine::Sprite* backArrow_ = nullptr;
    engine::ParticleSystem* levelParticles_ = nullptr;
    engine::Layer* languagePopup_ = nullptr;
    engine::Vec2 start_point;
    engine::Vec2 last_point;
    std::map<int, FingerDown> fingers_;
};
