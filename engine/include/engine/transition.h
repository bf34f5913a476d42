// transition.h - scene changes that show both scenes for a while.
//
//   director.replaceScene(engine::Transition::create(
//       engine::TransitionKind::ProgressInOut, 0.5f, book_backview::scene()));
//
// While a transition plays, input is off, the incoming scene runs and the
// outgoing one stands still; then the incoming scene runs alone.
#pragma once

#include "engine/layer.h"

namespace engine {

enum class TransitionKind { PageTurnBackward, ProgressInOut, ProgressVertical };

class Transition : public Scene {
  public:
    static Transition* create(TransitionKind kind, float duration, Scene* incoming);
    const char* className() const override { return "Transition"; }
    ~Transition() override;

    TransitionKind transitionKind() const { return kind_; }
    float duration() const { return duration_; }
    // 0..1 through the transition.
    float progress() const;
    Scene* incoming() const { return incoming_; }
    Scene* outgoing() const { return outgoing_; }
    const char* screenName() const override;
    Node* screen() const override;

    // Director internals.
    void begin(Scene* outgoing);
    Scene* takeIncoming();
    void update(double dt) override;

  private:
    Transition(TransitionKind kind, float duration, Scene* incoming);
    TransitionKind kind_;
    float duration_;
    double elapsed_ = 0;
    Scene* incoming_ = nullptr;  // owned until taken
    Scene* outgoing_ = nullptr;  // owned
};

}  // namespace engine
