// transition.cpp - timed hand-over between two scenes.
#include "engine/transition.h"

#include <algorithm>

#include "engine/director.h"

namespace engine {

// Holds two scenes and counts the time while one replaces the other. The incoming scene is a child
// until takeIncoming() hands it over; the outgoing one belongs to the transition from begin() on
// and dies with it.
Transition::Transition(TransitionKind kind, float duration, Scene* incoming)
    : kind_(kind), duration_(std::max(duration, 0.0f)), incoming_(incoming) {
    if (incoming_) addChild(incoming_);
    enableUpdate();
}

Transition* Transition::create(TransitionKind kind, float duration, Scene* incoming) {
    return new Transition(kind, duration, incoming);
}

Transition::~Transition() {
    // The incoming scene is a child (deleted with the children) unless taken.
    delete outgoing_;
}

void Transition::begin(Scene* outgoing) {
    outgoing_ = outgoing;
    elapsed_ = 0;
}

// The caller owns the returned scene, which the destructor then no longer deletes. A second call
// gives null.
Scene* Transition::takeIncoming() {
    Scene* in = incoming_;
    if (in) detachChild(in, true);
    incoming_ = nullptr;
    return in;
}

float Transition::progress() const {
    // Avoids a division by zero: without a duration the transition is complete at once. Otherwise
    // 0.25 s of 0.5 s gives 0.5.
    if (duration_ <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void Transition::update(double dt) {
    elapsed_ += dt;
}

const char* Transition::screenName() const {
    return incoming_ ? incoming_->screenName() : "Transition";
}

Node* Transition::screen() const {
    return incoming_ ? incoming_->screen() : nullptr;
}

}  // namespace engine
