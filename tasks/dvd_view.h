// dvd_view.h - the DVD task of the living room: seven spinning discs lie on
// the floor; each dragged onto a free rack place fills it (manage_dvd1..7 go
// to 0). With the rack full a hand points at the TV; touching it switches the
// TV on (tv_on goes to 0), the scene cheers and the living room comes back.
#pragma once

#include <array>
#include <string>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class dvd_view : public tidytot::Screen<dvd_view, tidytot::TaskScreen> {
  public:
    const char* className() const override { return "dvd_view"; }

    static constexpr int kDiscs = 7;  // also the number of rack places

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    void onBackKey() override;

    void random_no();
    void touch_start();
    void sound_on();
    void tv_on_sound();
    void dvd_position(int place);
    void dvd1();
    void dvd2();
    void dvd3();
    void dvd4();
    void dvd5();
    void dvd6();
    void dvd7();

    // "dvd 1 is set in 1st position.." and its two sibling forms; disc and
    // place are 1-based.
    static std::string placedLogLine(int disc, int place);
    static bool allPlacesFilled();

    // Read by tests.
    engine::Sprite* disc(int k) const { return floor_discs[k - 1]; }
    engine::Vec2 homePoint(int k) const { return home_points[k - 1]; }
    engine::Sprite* rackPicture(int j) const { return rack_pictures[j - 1]; }
    engine::Sprite* tv() const { return tv_; }
    engine::Sprite* rackGlow() const { return rack_glow; }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* stars() const { return stars_; }
    bool discHeld(int k) const { return held.holds(k - 1); }

    std::vector<PieceRest> pieceRests() const override;

  private:
    void fillPlace(int place);
    void switchTvOn();
    void complete();
    void returnHeldPiece(int k) override;

    std::array<engine::Sprite*, kDiscs> floor_discs{};
    std::array<engine::Vec2, kDiscs> home_points{};
    std::array<engine::Sprite*, kDiscs> rack_pictures{};
    std::array<engine::Vec2, kDiscs> slot_points{};
    // A disc that filled a place is gone from play: it cannot be picked or fill another.
    std::array<bool, kDiscs> disc_placed{};
    engine::Sprite* tv_ = nullptr;
    engine::Sprite* rack_glow = nullptr;
    engine::Sprite* back_button = nullptr;
    engine::ParticleSystem* place_burst = nullptr;
    engine::ParticleSystem* stars_ = nullptr;
    unsigned prompt_voice_id = 0;
    unsigned reminder_voice_id = 0;
    unsigned tv_voice_id = 0;
    uint8_t tv_prompt_pending = 1;
};
