// held_piece.h - the one piece a screen holds, bound to the finger that picked it.
//
// A drag screen takes a piece with the touch that began on it; from then on
// only that finger moves it, and only that finger's end or cancel lets it go.
// Other fingers neither move nor release it. The screen says only where the
// piece may go and what happens when it gets there:
//
//   void onTouchesBegan(const engine::TouchSet& touches) override {
//       if (held.isHeld()) return;                 // one piece at a time
//       const engine::Touch* t = touches.front();
//       ... if (book hit) held.take(c, *t);
//   }
//   void onTouchesMoved(const engine::TouchSet& touches) override {
//       const engine::Touch* t = held.touchIn(touches);
//       if (!t) return;                            // another finger
//       ... move piece held.piece() to the touch ...
//   }
//   void onTouchesEnded(const engine::TouchSet& touches) override {
//       if (!held.touchIn(touches)) return;
//       const int piece = held.release();          // home, or placed, as the rule says
//   }
#pragma once

#include "engine/director.h"
#include "engine/layer.h"

namespace tidytot {

class HeldPiece {
  public:
    static constexpr int kNone = -1;

    bool isHeld() const { return piece_ != kNone; }
    // The held piece, kNone when nothing is held.
    int piece() const { return piece_; }
    bool holds(int piece) const { return piece_ != kNone && piece_ == piece; }
    int touchId() const { return touchId_; }
    // The holding finger as the director records it now; nullptr when nothing
    // is held or that finger is no longer down. Who owns a touch is the
    // director's to say: a hold keeps only which finger it is bound to.
    const engine::Touch* finger() const {
        return isHeld() ? engine::Director::instance().touch(touchId_) : nullptr;
    }

    // The finger that began on the piece now holds it (replacing any earlier hold).
    void take(int piece, const engine::Touch& touch) {
        piece_ = piece;
        touchId_ = touch.id;
    }
    // The touch of the set that holds the piece, or nullptr.
    const engine::Touch* touchIn(const engine::TouchSet& touches) const {
        if (!isHeld()) return nullptr;
        for (const engine::Touch* t : touches) {
            if (t && t->id == touchId_) return t;
        }
        return nullptr;
    }
    // Ends the hold; returns the piece that was held (kNone when none).
    int release() {
        const int piece = piece_;
        piece_ = kNone;
        touchId_ = -1;
        return piece;
    }

  private:
    int piece_ = kNone;
    int touchId_ = -1;
};

}  // namespace tidytot
