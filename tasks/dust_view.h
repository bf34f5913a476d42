// dust_view.h - the living room's dust task: eight dust heaps lie on the floor
// and are dragged one by one into the dustbin. A heap that reaches the bin's
// mouth hops in, spins and vanishes, the bin rocks and the bar grows by one
// eighth. The flags dust1_touch_end .. dust8_touch_end (1 = still on the
// floor) tell the hub which heaps are in the bin.
#pragma once

#include <array>

#include "app/task_screen.h"
#include "engine/particle_system.h"

class dust_view : public tidytot::Screen<dust_view, tidytot::TaskScreen> {
  public:
    static constexpr int kHeapCount = 8;

    const char* className() const override { return "dust_view"; }
    bool init() override;

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed steps.
    void sound_start();
    // The hint loop from heap 3's home to the bin (0.3 s scale steps here).
    void hand_display();
    void last_sound();
    void replace_scene();
    // Draws the rotation that deals the floor spots to the heaps.
    void random_no();

    // Read by tests and tools.
    engine::Sprite* heap(int index) const { return dust_heaps.at(index); }
    engine::Vec2 homePoint(int index) const { return home_points.at(index); }
    engine::Sprite* dustbinSprite() const { return dustbin; }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* starsParticles() const { return stars; }
    engine::ParticleSystem* tossBurst() const { return toss_burst; }
    bool heapHeld(int index) const { return held.holds(index); }
    // The bin's mouth in layer space: a heap whose box meets it is tossed.
    engine::Rect mouthRect() const;

  protected:
    void returnHeldPiece(int index) override;

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildLayout();
    void trembleBin();
    void letGo(int index);
    void toss(int index);
    static bool allHeapsInBin();
    void complete();

    engine::Sprite* dustbin = nullptr;
    std::array<engine::Sprite*, kHeapCount> dust_heaps{};
    std::array<engine::Vec2, kHeapCount> home_points{};
    engine::Sprite* back_button = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::ParticleSystem* toss_burst = nullptr;
    unsigned prompt_voice_id = 0;
};
