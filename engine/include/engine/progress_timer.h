// progress_timer.h - a bar that shows part of a sprite.
//
// A bar-type timer with midpoint (0, 0) and change rate (1, 0) shows the left
// `percentage` of its sprite: it fills from left to right.
//
//   auto* bar = engine::ProgressTimer::create(engine::Sprite::create("progressbar_back.png"));
//   bar->setType(engine::ProgressTimer::Type::Bar);
//   bar->setMidpoint({0, 0});
//   bar->setBarChangeRate({1, 0});
//   bar->setPercentage(40);
#pragma once

#include "engine/sprite.h"

namespace engine {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };
    // Takes ownership of the sprite; nullptr when there is none.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    const char* className() const override { return "ProgressTimer"; }
    NodeKind kind() const override { return NodeKind::Progress; }

    void setType(Type t) { type_ = t; }
    Type type() const { return type_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 midpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 barChangeRate() const { return rate_; }
    void setPercentage(double p);
    double percentage() const { return percentage_; }
    Sprite* sprite() const { return sprite_; }
    // The part of the sprite's content rectangle that shows, in its own space.
    Rect visibleRect() const;

  private:
    explicit ProgressTimer(Sprite* sprite);
    Sprite* sprite_;
    Type type_ = Type::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    double percentage_ = 0;
};

}  // namespace engine
