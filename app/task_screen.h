// task_screen.h - what every task shares on top of the scene layer: the task
// prologue, the chrome (back arrow, strip, frame, stars, hint hand), the piece
// a finger holds, the reward voice, the finish and the back key.
//
//   class Book_area : public tidytot::Screen<Book_area, tidytot::TaskScreen> {
//     public:
//       const char* className() const override { return "Book_area"; }
//       bool init() override {
//           if (!taskPrologue()) return false;     // layer init, host calls, analytics, ...
//           addTaskChrome();
//           ... layout ...
//           scheduleOnce(&Book_area::touch_true, 2.0f);
//           return true;
//       }
//       void onTouchesBegan(const engine::TouchSet& touches) override {
//           auto p = touchPoint(touches, TouchStage::Began);
//           if (!p) return;
//           if (book hit) takePiece(c, *touches.front());
//       }
//       void onBackKey() override { taskBackKey(Task::Book_area, allColoursDone()); }
//   };
//   TIDYTOT_REGISTER_TASK(Book_area)     // in Book_area.cpp (app/screens.h)
#pragma once

#include <vector>

#include "app/held_piece.h"
#include "app/scene_layer.h"

namespace tidytot {

inline constexpr const char* kRewardVoices[10] = {
    "great work.mp3", "good job.mp3",         "very weldone.mp3", "bravo.mp3",   "fantastic.mp3",
    "good work.mp3",  "very intelligent.mp3", "wonderful.mp3",    "weldone.mp3", "very good.mp3"};

// How a finished task hands over to its hub (finishTask).
struct TaskFinish {
    float hubAfter = 0;  // seconds until the hub opens
    // Touch and back key off for good. Otherwise only touch is: the back key
    // still leaves at once (the pending hand-over is dropped).
    bool closesBackKey = false;
    bool stopsEffects = false;    // every running effect stopped first
    const char* voice = nullptr;  // said with the finish sound, before it
    bool showsStars = true;       // the chrome's stars, when built
};

class TaskScreen : public SceneLayer {
  public:
    // --- reward voice ---------------------------------------------------------------
    // Maybe plays a reward voice; returns its effect id, 0 when silent.
    unsigned random_sound();

    // --- hint hand ------------------------------------------------------------------
    // Z-order 1 on the hint hand, then the forever loop to its target and back home.
    void hand_display();
    // The loop alone, for screens that keep the hand's z-order.
    void runHintLoop();
    // The fading variant, forever: slide to the target in 1.0 s, fade out in
    // 0.2 s, back to the return point in 0.2 s, fade in in 0.2 s.
    void hand_movement();
    // The hint hand, once added (read by tests).
    engine::Sprite* hintHand() const { return hint_hand_; }

    // --- leaving --------------------------------------------------------------------
    // Touch on, then the hub of this class's level (no transition).
    void scene_replace();
    // The back key: unfinished -> reset this task's flags; stop all effects; the hub.
    void taskBackKey(Task task, bool finished);

    // The finger holding a piece lifted or was cancelled while touch is off:
    // the piece goes home (returnHeldPiece) and nothing else happens.
    void onTouchesLost(const engine::TouchSet& touches) override;
    // The finger holding a piece lifted: logged, and the piece goes home
    // (returnHeldPiece). Only the holder's lift is logged, unless
    // logEveryLift() was called. Tasks whose pieces land on a lift override it.
    void onTouchesEnded(const engine::TouchSet& touches) override;

    // The piece a finger holds now (drag screens), for tests and the soak.
    const HeldPiece& heldPiece() const { return held; }
    // Where each draggable piece belongs while no finger holds it: at home, or
    // placed (on its target, or put away). The soak checks that no piece rests
    // anywhere else once the fingers are gone.
    struct PieceRest {
        const engine::Node* piece;
        engine::Vec2 home;  // in the piece's parent's space
        bool placed;
    };
    virtual std::vector<PieceRest> pieceRests() const { return {}; }

    // Input closed, or touch closed while a finished task waits to hand over.
    bool isLeaving() const override { return SceneLayer::isLeaving() || handOverPending_; }

  protected:
    // --- set-up prologue -------------------------------------------------------------
    // Back key on, "hideMore", "mainScreenFalse", layer init (false on failure),
    // touch off, the screen name, the view scale, the music volume from `music`.
    bool taskPrologue();

    // Every finger's lift is logged (the holder's when it is among them).
    void logEveryLift() { logs_every_lift_ = true; }

    // --- task chrome ------------------------------------------------------------------
    // What addTaskChrome builds, each piece only where the traits row places it.
    enum ChromePart : unsigned {
        kBackArrow = 1,  // "Previous.png" with its entrance
        kBar = 2,        // "strip.png", then "increse.png"
        kStars = 4,      // "silverStars.plist", hidden
        kAllChrome = kBackArrow | kBar | kStars,
    };
    struct BuiltChrome {
        engine::Sprite* backArrow = nullptr;
        engine::ParticleSystem* stars = nullptr;
    };
    // Adds the chosen pieces in the order back arrow, strip, frame, stars, at
    // the positions of traits().chrome; returns all built so far.
    const BuiltChrome& addTaskChrome(unsigned parts = kAllChrome);
    // The hint hand at scale 0 at its home (traits, or the given window point,
    // for a home drawn at random); sets its home, target and return point and,
    // when the traits row says so, starts its delayed growth and loop.
    engine::Sprite* addHintHand();
    engine::Sprite* addHintHand(engine::Vec2 windowHome);
    engine::Vec2 hintHome() const { return hint_home_; }
    engine::Vec2 hintTarget() const { return hint_target_; }
    // The back arrow's handler: when p is on it, the press wobble, "other
    // button.mp3" and leaving by `leave` after `delay`; true when it was hit.
    template <class T>
    bool backArrowPressed(engine::Vec2 p, void (T::*leave)(), float delay) {
        engine::Sprite* arrow = chrome_.backArrow;
        if (!arrow || !arrow->boundingBox().containsPoint(p)) return false;
        pressWobble(arrow);
        playButtonSound();
        scheduleLeaving(leave, delay);
        return true;
    }

    // --- finish and back key ------------------------------------------------------------
    // The task is done: effects stopped when asked, the hand-over (or leaving)
    // to the hub by `method` after f.hubAfter, the stars shown, f.voice and
    // "main screen particle.mp3". The task's own closing moves and voices follow.
    template <class T>
    void finishTask(void (T::*method)(), const TaskFinish& f) {
        if (f.stopsEffects) stopAllEffects();
        if (f.closesBackKey)
            scheduleLeaving(method, f.hubAfter);
        else
            scheduleHandOver(method, f.hubAfter);
        showFinish(f);
    }

    // Puts the held piece back where it came from, without placing it (its
    // finger is gone, or touch is off). Drag screens override it.
    virtual void returnHeldPiece(int piece) {}

    // A finished task hands over to its hub: touch off for good, the method
    // after the delay. The back key still works: taskBackKey (or
    // cancelHandOver) drops the pending hand-over, so leaving is one switch.
    template <class T>
    void scheduleHandOver(void (T::*method)(), float delay) {
        closeTouch();
        handOverPending_ = true;
        scheduleOnce(kHandOverKey, delay, [this, method] { (static_cast<T*>(this)->*method)(); });
    }
    void cancelHandOver();

    // The piece a finger holds (drag screens).
    HeldPiece held;

  private:
    static constexpr const char* kHandOverKey = "hand-over";
    static void stopAllEffects();
    void showFinish(const TaskFinish& f);

    bool handOverPending_ = false;
    bool logs_every_lift_ = false;
    BuiltChrome chrome_;
    engine::Sprite* hint_hand_ = nullptr;  // "Vantoki Hand.png"
    engine::Vec2 hint_home_;
    engine::Vec2 hint_target_;
    engine::Vec2 hint_return_;  // hand_movement's way back
};

}  // namespace tidytot
