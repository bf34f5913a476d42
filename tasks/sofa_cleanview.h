// sofa_cleanview.h - the sofa tidy, a task of the shoe room (level 1).
//
// Thirteen things lie around the sofa, on one of three layouts. Rubbish goes
// into the dustbin on the left, toys into the toy box on the right: a held item
// follows the finger while it and its own bin tremble; touching its own bin's
// mouth puts it away (a hop into the bin, a step of the bar, maybe a reward
// voice), the wrong bin's mouth speaks once per drag and the item stays in hand.
// When all thirteen are put away the stars show and the hub comes back. An item
// put away sets its flag to 1; the hub reads the thirteen flags (see
// shoes_backview).
#pragma once

#include <array>
#include <cstdint>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class sofa_cleanview : public tidytot::Screen<sofa_cleanview, tidytot::TaskScreen> {
  public:
    static constexpr int kItems = 13;
    enum class Bin { Dustbin, ToyBox };

    const char* className() const override { return "sofa_cleanview"; }

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed methods.
    void sound_dustbin();
    void touch_true();
    void arrange_all();
    // Draws the layout and fills home_points; runs once per item, the last draw counts.
    void random();

    static bool allPutAway();

    // Read by tests; k is 0 for item 1 .. 12 for item 13.
    engine::Sprite* item(int k) const { return sofa_items[k]; }
    engine::Vec2 homePoint(int k) const { return home_points[k]; }
    bool isHeld(int k) const { return held.holds(k); }
    static Bin ownBin(int k);
    engine::Sprite* bin(Bin which) const { return which == Bin::Dustbin ? dustbin : toy_box; }
    engine::Rect mouth(Bin which) const;
    // Whether the item is over the bin's mouth or the middle of its drawn opening.
    bool reaches(engine::Sprite* item, Bin which) const;
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* starsSystem() const { return stars; }
    engine::ParticleSystem* stowBurst() const { return stow_burst; }

  protected:
    // Home with a hop, its bin still; nothing is put away.
    void returnHeldPiece(int k) override;

    std::vector<PieceRest> pieceRests() const override;

  private:
    void putAway(int k);
    void speakWrongBin(int k);
    void stopVoices();
    void complete();

    engine::Sprite* dustbin = nullptr;
    engine::Sprite* toy_box = nullptr;
    std::array<engine::Sprite*, kItems> sofa_items{};
    std::array<engine::Vec2, kItems> home_points{};
    uint8_t wrong_voice_armed = 1;
    std::array<unsigned, 3> wrong_voice_ids{};
    unsigned prompt_voice_id = 0;
    unsigned done_voice_id = 0;
    engine::Sprite* back_button = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::ParticleSystem* stow_burst = nullptr;
};
