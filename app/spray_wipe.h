// spray_wipe.h - the tools of the spray-and-wipe tasks (the mirror, the window):
// a spray bottle with its trigger and mist, a wiping tool, the invisible probes
// that say where the mist and the cloth reach, and a sound that plays at most
// once until its timed method opens its gate again. Each task keeps its own
// numbers (rest points, scales, timings) and says what its tools do to the room.
//
//   tidytot::SprayBottle bottle{kSprayTool};
//   bottle.sprite = tidytot::addFullScaleSprite(this, tidytot::kBottleResting, kStart);
//   bottle.buildNozzle(design(kHandleAt), design(kMistAt));
//   ... touch begin:   if (bottle.take(held, *touch, *p)) { pulse, sounds }
//   ... touch move:    if (bottle.movedBy(held)) { ... bottle.showSpraying(kHandle, kMist) }
//   ... a sound:       spray_sound.play(this, "water spray.mp3", &X::sound_true, 0.5f);
//   ... hand-over:     bottle.park(held, moveTo(...), kDimmed);
//   ... touch end:     if (bottle.returns(tool)) { bottle.sendHome(moveTo(...)); ... }
#pragma once

#include "app/held_piece.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

namespace tidytot {

inline constexpr const char* kBottleResting = "sprey_fix.png";
inline constexpr const char* kBottleSpraying = "clin_botal_use.png";

// An invisible "for_interscet.png" at uniformScale() * scale: a box to test
// against, never drawn.
engine::Sprite* invisibleProbe(float scale);

// A tool a finger takes from its rest, drags and lets go of, until the task
// is done with it.
struct CleaningTool {
    enum State { kIdle = 0, kHeld = 1, kDone = 2 };

    explicit CleaningTool(int heldId) : piece(heldId) {}

    // Taken by the touch when p is on it, no finger holds a tool and it is not
    // done: the hold is bound to that finger and the tool stops where it is
    // (caught on its way back, it follows the finger). True when taken.
    bool take(HeldPiece& held, const engine::Touch& touch, engine::Vec2 p);
    // The finger that holds it moves it.
    bool movedBy(const HeldPiece& held) const { return held.holds(piece) && state != kIdle; }
    // The held piece that went home is this tool, taken and not yet done.
    bool returns(int heldPiece) const { return heldPiece == piece && state == kHeld; }
    // Back to idle, on its way home by `move`.
    void sendHome(engine::ActionPtr move);

    engine::Sprite* sprite = nullptr;
    const int piece;  // its id in HeldPiece
    int state = kIdle;
};

// The spray bottle: its trigger ("handel_use.png", rocking while shown) and
// its mist ("cleaningSpray (2).plist", behind it) live inside it.
struct SprayBottle : CleaningTool {
    using CleaningTool::CleaningTool;

    // The trigger, hidden, and the mist, both at points in the bottle's space.
    void buildNozzle(engine::Vec2 handleAt, engine::Vec2 mistAt);
    // The pressed bottle: its spraying picture, the trigger shown at handleAt,
    // the mist at the nozzle.
    void showSpraying(engine::Vec2 handleAt, engine::Vec2 mistAt);
    // The bottle at rest: its resting picture, the trigger hidden.
    void showResting();
    // The spray phase is over: the bottle goes by `move` to where it stays,
    // dimmed to `opacity` and at rest, and the finger holding it holds nothing.
    void park(HeldPiece& held, engine::ActionPtr move, int opacity);

    static constexpr int kMistZ = -10;
    engine::Sprite* handle = nullptr;
    engine::ParticleSystem* mist = nullptr;
};

// A sound that plays at most once until `reopen`, a timed method of the
// screen that calls open(), runs after `every` seconds.
class SoundGate {
  public:
    template <class T>
    void play(T* screen, const char* file, void (T::*reopen)(), float every) {
        if (!open_) return;
        open_ = false;
        engine::audio().playEffect(file);
        screen->schedule(reopen, every);
    }
    void open() { open_ = true; }

  private:
    bool open_ = true;
};

}  // namespace tidytot
