// bed_cloth_view.h - bed clothes into baskets, the bedroom's bed task.
//
// Eleven things lie on the floor in one of five arrangements: nine clothes
// go into the pair of baskets, the gift into its box and the teddy onto its
// outline on the shelf. Each thing tests only its own target; a cloth jumps
// into the basket with a spin, the gift slides into the opening box, the
// teddy settles on its outline. Each placed thing advances the bar; after
// the eleventh a voice cheers and the hub returns. Thing i's game-wide flag
// `clothi_touch_end` is 1 while it is to be placed and 0 once placed.
#pragma once

#include <array>

#include "app/task_screen.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

class bed_cloth_view : public tidytot::Screen<bed_cloth_view, tidytot::TaskScreen> {
  public:
    static constexpr int kThingCount = 11;
    static constexpr int kGift = 10;  // thing numbers are 1 to 11
    static constexpr int kTeddy = 11;

    const char* className() const override { return "bed_cloth_view"; }
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onBackKey() override;

    // Read by tests; things are numbered 1 to 11.
    int arrangementNumber() const { return arrangement; }
    engine::Sprite* thing(int number) const { return things_[number - 1]; }
    engine::Vec2 homePoint(int number) const { return home_points[number - 1]; }
    engine::Sprite* basket(int which) const { return which == 1 ? basket_1_ : basket_2_; }
    engine::Sprite* openBox() const { return open_box_; }
    engine::Sprite* boxHint() const { return box_hint_; }
    engine::Sprite* teddyOutline() const { return teddy_outline_; }
    engine::Sprite* backArrow() const { return back_arrow_; }

    // Timed methods.
    void sound_bed();
    void gift_done();
    void last_sound_scene();
    void scene_replace();

    std::vector<PieceRest> pieceRests() const override;

  private:
    void random();
    void layoutScene();
    void pickThing(int number);
    void landCloth(int number);
    void landGift();
    void landTeddy();
    void sparkleAt(engine::Vec2 at, engine::Vec2 away);
    void complete();
    void returnHeldPiece(int n) override;
    void restBaskets();
    bool allPlaced() const;

    int arrangement = 1;
    std::array<engine::Vec2, kThingCount> home_points{};
    unsigned prompt_voice_id = 0;
    unsigned closing_voice_id = 0;

    std::array<engine::Sprite*, kThingCount> things_{};
    engine::Sprite* closed_box_ = nullptr;
    engine::Sprite* open_box_ = nullptr;
    engine::Sprite* basket_1_ = nullptr;
    engine::Sprite* basket_2_ = nullptr;
    engine::Sprite* teddy_outline_ = nullptr;
    engine::Sprite* box_hint_ = nullptr;
    engine::ParticleSystem* sparkle_ = nullptr;
    engine::Sprite* back_arrow_ = nullptr;
    engine::ParticleSystem* stars_ = nullptr;
};
