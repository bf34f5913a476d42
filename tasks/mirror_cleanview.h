// mirror_cleanview.h - mirror cleaning, a task of the bedroom (level 3).
//
// Two phases, both counted in touch moves rather than pixels. First the player
// drags a spray bottle over the dusty mirror: a spot whose marker stays under
// the nozzle for eleven moves of one stroke shows its soap bubble; the ninth
// spot shows all fourteen bubbles and, 2 s later, hands over to the napkin.
// Then a bubble rubbed for sixteen moves of one stroke vanishes and sets its
// flag touch_dumy_mirror<i>. Lifting the finger forgets every stroke count.
// With bubbles 1 to 10 wiped the mirror shines and the bedroom comes back; the
// bedroom reads flags 1 to 9 (see cloth_backview).
#pragma once

#include <array>
#include <cstdint>

#include "app/spray_wipe.h"
#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class mirror_cleanview : public tidytot::Screen<mirror_cleanview, tidytot::TaskScreen> {
  public:
    static constexpr int kSpots = 14;

    const char* className() const override { return "mirror_cleanview"; }

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed methods.
    void start_sound();
    void sound_true1();
    void sound_true();
    void sparey_complete();

    // The flag of bubble i (0-based): touch_dumy_mirror<i + 1>.
    static uint8_t& bubbleFlag(int i);
    // Bubbles 1 to 10 wiped: the task is finished.
    static bool mirrorClean();

    // Read by tests; i is 0-based.
    engine::Sprite* sprayBottle() const { return bottle.sprite; }
    engine::Sprite* sprayProbe() const { return spray_probe; }
    engine::Sprite* sprayMarker(int i) const { return spray_markers[i]; }
    engine::Sprite* bubble(int i) const { return bubbles[i]; }
    engine::Sprite* napkinSprite() const { return napkin.sprite; }
    engine::Sprite* backButton() const { return back_button; }
    engine::Sprite* dustSprite() const { return dust; }
    int strokeCount(int i) const { return stroke_counts[i]; }
    int sprayedCount() const { return sprayed_count; }
    bool allBubblesShown() const { return all_bubbles_shown != 0; }
    bool napkinReady() const { return napkin_ready != 0; }

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildLayout();
    void sprayMove(engine::Vec2 p);
    void wipeMove(engine::Vec2 p);
    void sprayOneSpot();
    void complete();
    void returnHeldPiece(int tool) override;
    void clearStrokeCounts();
    void pulse(engine::Node* node);
    // Flags 1 to 9, the ones the bedroom reads; 10 to 14 stay as they are.
    static void clearReadFlags();

    static constexpr int kSprayTool = 0, kNapkinTool = 1;  // what a finger may hold
    tidytot::SprayBottle bottle{kSprayTool};
    tidytot::CleaningTool napkin{kNapkinTool};
    engine::Sprite* spray_probe = nullptr;
    std::array<engine::Sprite*, kSpots> spray_markers{};
    std::array<engine::Sprite*, kSpots> bubbles{};
    engine::Sprite* dust = nullptr;
    engine::Sprite* back_button = nullptr;
    engine::ParticleSystem* shine = nullptr;

    std::array<int, kSpots> stroke_counts{};
    std::array<uint8_t, kSpots> sprayed{};
    int sprayed_count = 0;
    uint8_t all_bubbles_shown = 0;
    uint8_t napkin_ready = 0;
    tidytot::SoundGate spray_sound;  // sound_true1 opens it
    tidytot::SoundGate wipe_sound;   // sound_true opens it
    unsigned prompt_voice_id = 0;
    unsigned cheer_voice_id = 0;
};
