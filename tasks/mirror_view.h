// mirror_view.h - picture frames by shape, a task of the bedroom (level 3).
//
// A panel holds five frames: three squares, a semicircle and a circle. One
// dark outline at a time drops onto the wall; dragging the frame of its shape
// onto the outline's invisible probe hangs it (it swings and slides away), the
// panel copy goes back dimmed, the panel reshuffles and the next outline drops
// in. A wrong frame over the wall is told once per hold that it does not fit.
// An arrangement drawn per visit rotates the panel and orders the outlines.
// Hanging a shape sets its flag (square1_touch ...) to 0; the bedroom reads the
// five flags (see cloth_backview).
#pragma once

#include <array>
#include <cstdint>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class mirror_view : public tidytot::Screen<mirror_view, tidytot::TaskScreen> {
  public:
    // Shapes in the order of their home slots.
    enum Shape { kSquare1, kSemicircle, kSquare2, kCircle, kSquare3, kShapes };

    const char* className() const override { return "mirror_view"; }

    // Hides the host's promotion button before the layer is built.
    static engine::Scene* scene();

    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Timed methods.
    void black_frame_come();
    void sound_fame();
    void hand1();
    void hand2();
    void hand3();
    void hand4();
    void hand5();
    void frame_move();
    void black_frame_move();
    void last_replace_sound();
    // Draws the arrangement and lays out the panel homes.
    void random_fun();
    // The next outline number 1..4 never drawn before in this visit; 0 after four.
    int getRandom();

    // The flag of a shape: 1 while still to be hung.
    static uint8_t& shapeFlag(Shape s);
    static bool allHung();

    // Read by tests.
    int arrangementNumber() const { return arrangement; }
    engine::Sprite* panelFrame(Shape s) const { return panel_frames[s]; }
    engine::Sprite* outline(Shape s) const { return outlines[s]; }
    engine::Sprite* probe(Shape s) const { return probes[s]; }
    engine::Sprite* hungFrame(Shape s) const { return hung_frames[s]; }
    engine::Sprite* backButton() const { return back_button; }
    engine::ParticleSystem* completionStars() const { return stars; }
    engine::Vec2 homePoint(int slot) const { return home_points[slot]; }
    // Where the shape's panel frame rests now (initial or rearranged home).
    engine::Vec2 currentHome(Shape s) const;
    bool isHeld(Shape s) const { return held.holds(s); }

    std::vector<PieceRest> pieceRests() const override;

  private:
    void buildShapes();
    void showFirstHand(Shape s);
    void handFor(Shape s);
    void runHandMethod(Shape s);
    void dropOutline(Shape s);
    void hang(Shape s);
    void testWrongFits();
    // Whether the held frame's middle is on the outline of its shape on the wall.
    bool onItsOutline(Shape s) const;
    void complete();
    void returnHeldPiece(int piece) override;
    void pulse(engine::Node* node);
    engine::Vec2 rearrangedHome(Shape s) const;

    int arrangement = 1;  // 1..5
    std::array<engine::Vec2, kShapes> home_points{};
    uint8_t panel_rearranged = 0;
    std::array<int, 4> drawn_outlines{};
    int drawn_count = 0;
    uint8_t wrong_voice_played = 0;
    bool completed = false;
    unsigned prompt_voice_id = 0;
    unsigned no_fit_voice_id = 0;
    unsigned not_that_voice_id = 0;
    unsigned closing_voice_id = 0;

    std::array<engine::Sprite*, kShapes> panel_frames{};
    std::array<engine::Sprite*, kShapes> hung_frames{};
    std::array<engine::Sprite*, kShapes> probes{};
    std::array<engine::Sprite*, kShapes> outlines{};
    engine::ParticleSystem* sparkle = nullptr;
    engine::ParticleSystem* stars = nullptr;
    engine::Sprite* back_button = nullptr;
};
