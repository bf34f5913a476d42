// shoes_view.h - shoe pairing, a task of the shoe room (level 1).
//
// Six right shoes jump into a shoe stand; six left shoes lie on the floor,
// dealt to the floor spots by a random rotation. The player drags each left
// shoe onto its partner: touching the partner's drop rectangle makes the pair
// (one pair picture, a step of the bar, maybe a reward voice), crossing a wrong
// partner's rectangle speaks a rebuke once per drag. With six pairs the stars
// show and the hub comes back. A made pair sets its colour flag to 0; the hub
// reads the six flags (see shoes_backview).
#pragma once

#include <array>
#include <cstdint>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class shoes_view : public tidytot::Screen<shoes_view, tidytot::TaskScreen> {
  public:
    static constexpr int kShoes = 6;

    const char* className() const override { return "shoes_view"; }

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed methods.
    void sound_shoes();
    void touch_true();
    void last_sound();
    // Draws the rotation of the floor spots and fills home_points.
    void random_no();

    // Whether every colour flag says its pair is made.
    static bool allPairsMade();

    // Read by tests; k is 0 for skin .. 5 for pink, the order of the colour table.
    engine::Sprite* leftShoe(int k) const { return left_shoes[k]; }
    engine::Sprite* rightShoe(int k) const { return right_shoes[k]; }
    engine::Sprite* pairPicture(int k) const { return pair_pictures[k]; }
    engine::Vec2 homePoint(int k) const { return home_points[k]; }
    engine::Rect dropRect(int k) const;
    bool isHeld(int k) const { return held.holds(k); }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* starsSystem() const { return stars; }
    engine::ParticleSystem* pairBurst() const { return pair_burst; }

  protected:
    void returnHeldPiece(int k) override;

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildShoes();
    void letGo(int k);
    void makePair(int k);
    void complete();

    std::array<engine::Sprite*, kShoes> right_shoes{};
    std::array<engine::Sprite*, kShoes> left_shoes{};
    std::array<engine::Sprite*, kShoes> pair_pictures{};
    std::array<engine::Vec2, kShoes> home_points{};
    uint8_t wrong_voice_armed = 1;
    unsigned wrong_voice_id = 0;
    unsigned done_voice_id = 0;
    engine::Sprite* back_button = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::ParticleSystem* pair_burst = nullptr;
};
