// progress_timer.cpp - bar progress timers.
#include "engine/progress_timer.h"

#include <algorithm>

namespace engine {

// Owns a sprite and turns a percentage, held within 0 to 100, into the rectangle of that sprite a
// bar shows.
ProgressTimer::ProgressTimer(Sprite* sprite) : sprite_(sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(sprite->contentSize());
}

ProgressTimer::~ProgressTimer() {
    delete sprite_;
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    return new ProgressTimer(sprite);
}

void ProgressTimer::setPercentage(double p) {
    percentage_ = std::clamp(p, 0.0, 100.0);
}

Rect ProgressTimer::visibleRect() const {
    const Size s = sprite_->contentSize();
    const float f = static_cast<float>(percentage_ / 100.0);
    // A radial timer reports the whole sprite at every percentage.
    if (type_ == Type::Radial) return {{0, 0}, s};
    // The shown part grows from the midpoint along each axis with its rate.
    const float fx = rate_.x * f + (1 - rate_.x);
    const float fy = rate_.y * f + (1 - rate_.y);
    const float w = s.width * fx, h = s.height * fy;
    const float x = (s.width - w) * midpoint_.x;
    const float y = (s.height - h) * midpoint_.y;
    return {{x, y}, {w, h}};
}

}  // namespace engine
