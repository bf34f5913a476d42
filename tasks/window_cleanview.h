// window_cleanview.h - the living room's window task, in two phases. First the
// spray bottle is dragged over the dirty glass: ten spray points leave foam
// splats, then ten more moves stamp a foam layer into a canvas. After the hand-
// over the cleaner wipes the foam off along the finger with a rotating eraser
// stamp, and a probe under the cleaner ticks nine hidden patches
// (touch_dumy_window1 .. touch_dumy_window9). Nineteen steps fill the bar.
#pragma once

#include <array>

#include "app/spray_wipe.h"
#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/render_texture.h"

class window_cleanview : public tidytot::Screen<window_cleanview, tidytot::TaskScreen> {
  public:
    static constexpr int kSprayPointCount = 10;
    static constexpr int kPatchCount = 9;
    static constexpr int kFoamStampsForFull = 10;

    const char* className() const override { return "window_cleanview"; }
    bool init() override;

    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed steps.
    void sound_window();
    void sound_true();
    void sound_true1();
    void sparey_complete();

    // Read by tests and tools.
    engine::Sprite* sprayBottle() const { return bottle.sprite; }
    engine::Sprite* sprayHandle() const { return bottle.handle; }
    engine::Sprite* cleanerSprite() const { return cleaner.sprite; }
    engine::Sprite* dirtSprite() const { return dirt_sprite; }
    engine::Sprite* wipeArea() const { return wipe_area; }
    engine::Sprite* eraserSprite() const { return eraser; }
    engine::Sprite* sprayMarker(int index) const { return spray_markers.at(index); }
    engine::Sprite* foamSplat(int index) const { return foam_splats.at(index); }
    engine::Sprite* patchMarker(int index) const { return patch_markers.at(index); }
    engine::RenderTexture* dirtCanvas() const { return dirt_canvas; }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* shineParticles() const { return shine; }
    int sprayState() const { return bottle.state; }
    int cleanerState() const { return cleaner.state; }
    int foamLayers() const { return foam_layers; }
    bool foamFull() const { return foam_full != 0; }
    bool cleanerReady() const { return cleaner_ready != 0; }
    bool sprayed(int index) const { return sprayed_points.at(index) != 0; }

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildLayout();
    void moveSpray(engine::Vec2 p);
    void stampFoam();
    void moveCleaner(engine::Vec2 p, engine::Vec2 previousGl);
    void wipeAlong(engine::Vec2 p, engine::Vec2 previousGl);
    static bool allPatchesWiped();
    void complete();
    void returnHeldPiece(int tool) override;

    static constexpr int kCleanerTool = 0, kSprayTool = 1;  // what a finger may hold
    tidytot::SprayBottle bottle{kSprayTool};
    tidytot::CleaningTool cleaner{kCleanerTool};
    engine::Sprite* spray_probe = nullptr;
    std::array<engine::Sprite*, kSprayPointCount> spray_markers{};
    std::array<engine::Sprite*, kSprayPointCount> foam_splats{};
    engine::Sprite* dirt_sprite = nullptr;
    engine::Sprite* foam_stamp = nullptr;
    engine::RenderTexture* dirt_canvas = nullptr;
    engine::Sprite* eraser = nullptr;
    engine::Sprite* wipe_probe = nullptr;
    engine::Sprite* wipe_area = nullptr;
    std::array<engine::Sprite*, kPatchCount> patch_markers{};
    engine::ParticleSystem* shine = nullptr;
    engine::Sprite* back_button = nullptr;

    std::array<uint8_t, kSprayPointCount> sprayed_points{};
    int foam_layers = 0;
    uint8_t foam_full = 0;
    uint8_t cleaner_ready = 0;
    tidytot::SoundGate spray_sound;  // sound_true opens it
    tidytot::SoundGate wipe_sound;   // sound_true1 opens it
    unsigned prompt_voice_id = 0;
    // Where the last eraser stamp of this stroke went, so that a slow cleaner,
    // moving less than a unit per move, still wipes.
    engine::Vec2 last_stamp_point;
    bool stamping_ = false;
};
