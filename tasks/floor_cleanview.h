// floor_cleanview.h - the living room's floor task: drag the vacuum over the
// dusty floor. The dust is a copy in a canvas that an eraser stamp clears under
// the nozzle; an invisible probe at the nozzle ticks fourteen hidden patches
// (touch_dumy_1 .. touch_dumy_14), each one step of the bar. When all are
// ticked the floor sparkles and the hub comes back.
#pragma once

#include <array>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/render_texture.h"

class floor_cleanview : public tidytot::Screen<floor_cleanview, tidytot::TaskScreen> {
  public:
    static constexpr int kPatchCount = 14;

    const char* className() const override { return "floor_cleanview"; }
    bool init() override;

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed steps.
    void clean_floor();
    void use_vacum();
    void sound_true();

    // Read by tests and tools.
    engine::Sprite* vacuumSprite() const { return vacuum; }
    engine::Sprite* dustSprite() const { return dust_sprite; }
    engine::Sprite* probeSprite() const { return probe; }
    engine::Sprite* patchMarker(int index) const { return patch_markers.at(index); }
    engine::RenderTexture* dirtCanvas() const { return dirt_canvas; }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* starsParticles() const { return stars; }
    bool vacuumHeld() const { return held.isHeld(); }

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildLayout();
    // Flag of patch index 0..13.
    static bool allPatchesTicked();
    // Eraser stamps at the nozzle, one per design unit the finger travelled since
    // the last stamp.
    void eraseUnderNozzle(engine::Vec2 point, engine::Vec2 previousGl, engine::Vec2 nozzle);
    void complete();
    void returnHeldPiece(int) override;

    engine::Sprite* vacuum = nullptr;
    engine::Sprite* dust_sprite = nullptr;
    engine::RenderTexture* dirt_canvas = nullptr;
    engine::Sprite* eraser = nullptr;
    engine::Sprite* probe = nullptr;
    std::array<engine::Sprite*, kPatchCount> patch_markers{};
    engine::ParticleSystem* stars = nullptr;
    engine::Sprite* back_button = nullptr;
    static constexpr int kVacuum = 0;  // the one tool a finger can hold
    int rub_sound_ready = 1;
    unsigned prompt_voice_id = 0;
    unsigned vacuum_sound_id = 0;
    bool finished_ = false;  // the completion runs once
    // Where the finger was at the last eraser stamp of this stroke, so that a slow
    // vacuum, moving less than a unit per move, still erases.
    engine::Vec2 last_stamp_point;
    bool stamping_ = false;
};
