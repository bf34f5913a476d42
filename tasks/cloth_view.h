// cloth_view.h - the clothes line, the bedroom's cupboard task.
//
// Six pieces lie in a row (its order rotated at random on every visit): the
// pink dress and the shorts go on either of two hangers, the two pairs of
// shoes into the shelf's left column and the two diapers into its right
// column. Picking a piece speaks its instruction and hints its free targets;
// a piece dropped on a free target of its kind swings into place and
// sparkles; a shoe or diaper over the wrong column hears that it does not
// fit. After the sixth piece the hub returns. Each piece's game-wide flag is
// 1 while it is to be placed and 0 once placed.
#pragma once

#include <array>
#include <cstdint>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class cloth_view : public tidytot::Screen<cloth_view, tidytot::TaskScreen> {
  public:
    // The pieces in the order of their table (and of their flags' checks).
    enum Piece { pink_dress, mini_short, white_shoes, blue_diper, blue_shoes, pink_diper };
    static constexpr int kPieceCount = 6;

    const char* className() const override { return "cloth_view"; }
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Read by tests.
    int arrangementNumber() const { return arrangement; }
    engine::Sprite* icon(int piece) const { return icons_[piece]; }
    engine::Sprite* hungImage(int piece) const { return hung_[piece]; }
    engine::Sprite* hanger(int which) const { return hangers_[which]; }
    engine::Sprite* glow(int which) const { return glows_[which]; }
    engine::Sprite* backArrow() const { return back_arrow_; }
    engine::Vec2 homePoint(int piece) const { return home_points[piece]; }
    bool voiceReady() const { return voice_ready == 1; }
    // The piece a finger holds, -1 when none.
    int heldPieceIndex() const { return heldPiece().piece(); }
    // Whether a piece sits on the first (k = 0) or second target of its kind.
    bool placedOn(int piece, int k) const { return placement_flags[piece * 2 + k] == 1; }

    // Timed methods.
    void arrange_cloth();
    void top_dry();
    void botom_dry();
    void sox_set();
    void diper_set();
    void pink_touch_false();
    void last_replace_sound();
    void back_scene();

    std::vector<PieceRest> pieceRests() const override;

  private:
    void random_no();
    void layoutScene();
    void pickPiece(int piece);
    void showHint(int piece);
    void placePiece(int piece, int k);
    void wrongColumn(int piece);
    void complete();
    void hideGlows();
    void stopVoices(bool alsoNoFit = true);
    void cancelInstruction();
    void returnHeldPiece(int piece) override;
    bool targetFree(int piece, int k) const;
    bool allPlaced() const;

    int arrangement = 1;
    std::array<engine::Vec2, kPieceCount> home_points{};
    std::array<int, kPieceCount * 2> placement_flags{};
    uint8_t voice_ready = 1;
    std::array<uint8_t, 4> wrong_voice_armed{1, 1, 1, 1};
    unsigned prompt_voice_id = 0;
    unsigned top_voice_id = 0;
    unsigned bottom_voice_id = 0;
    unsigned socks_voice_id = 0;
    unsigned diaper_voice_id = 0;
    unsigned no_fit_voice_id = 0;

    std::array<engine::Sprite*, kPieceCount> icons_{};
    std::array<engine::Sprite*, kPieceCount> hung_{};
    std::array<engine::Sprite*, 2> hangers_{};
    std::array<engine::Sprite*, 2> glows_{};
    engine::ParticleSystem* sparkle_ = nullptr;
    engine::ParticleSystem* stars_ = nullptr;
    engine::Sprite* back_arrow_ = nullptr;
};
