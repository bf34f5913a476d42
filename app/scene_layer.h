// scene_layer.h - the skeleton every screen is built on.
//
// A screen class derives from tidytot::Screen<Itself>, which gives it
// `create()` and `scene()`, and from SceneLayer the shared helpers: the touch
// pipeline, the view scale (`ScaleMyView_Init` / `ScaleMyView`), the progress
// bar (`funProgress_1`), the reward voice (`random_sound`), the hint hand
// (`hand_display`), `touch_true` / `touch_false`, `scene_replace`, the sound
// switch and the back-key helpers. Per-class numbers (bar step and position,
// reward divisor, level) come from the table in app/screen_traits.cpp, looked
// up by the class name, so a screen only names itself:
//
//   class Book_area : public tidytot::Screen<Book_area> {
//     public:
//       const char* className() const override { return "Book_area"; }
//       bool init() override {
//           if (!taskPrologue()) return false;     // layer init, host calls, analytics, ...
//           ... layout ...
//           scheduleOnce(&Book_area::touch_true, 2.0f);
//           return true;
//       }
//       void onTouchesBegan(const engine::TouchSet& touches) override {
//           auto p = touchPoint(touches, TouchStage::Began);   // logs, converts
//           if (!p) return;                                     // nothing to hit
//           if (book->boundingBox().containsPoint(*p)) pressWobble(book);
//       }
//       void onBackKey() override { taskBackKey(allColoursDone()); }
//   };
//   TIDYTOT_REGISTER_TASK(Book_area)     // in Book_area.cpp (app/screens.h)
//
// Design space: positions are 1024 x 768 design points; design(x, y) scales
// them to the window, fullScale() and uniformScale() give the scale forms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/held_piece.h"
#include "app/screen_traits.h"
#include "engine/action.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"

namespace tidytot {

// --- design space --------------------------------------------------------------
inline constexpr float kDesignWidth = 1024;
inline constexpr float kDesignHeight = 768;
engine::Size winSize();
// (window width / 1024, window height / 768)
engine::Vec2 fullScale();
// (window width / 1024 + window height / 768) * 0.5
float uniformScale();
// A design point in window coordinates.
engine::Vec2 design(float x, float y);
inline engine::Vec2 design(engine::Vec2 p) {
    return design(p.x, p.y);
}
void setFullScale(engine::Node* node, float factorX = 1, float factorY = 1);

// --- pictures and particles at full scale -------------------------------------------
// A picture at a design point, at full scale.
engine::Sprite* fullScaleSprite(const std::string& image, engine::Vec2 designAt);
// The same, added to parent at z.
engine::Sprite* addFullScaleSprite(engine::Node* parent, const std::string& image,
                                   engine::Vec2 designAt, int z = 0);
engine::ParticleSystem* addFullScaleParticles(engine::Node* parent, const std::string& file,
                                              engine::Vec2 designAt, int z = 0);

// --- press wobble -----------------------------------------------------------------
// Five 0.1 s scale-tos through (1.1u, u), (u, 1.1u), (1.1u, u), (u, 1.1u), (u, u).
engine::ActionPtr pressWobbleAction(float u);
void pressWobble(engine::Node* node);

// --- a task's back button ----------------------------------------------------------
// Slides to its rest point in 1.0 s, then flips over in three 0.5 s scale-tos:
// (full x, 0), (0, -full y), (full x, full y).
engine::ActionPtr backButtonEntrance(engine::Vec2 designRest);

// --- reward voices ----------------------------------------------------------------
inline constexpr const char* kRewardVoices[10] = {
    "great work.mp3", "good job.mp3",         "very weldone.mp3", "bravo.mp3",   "fantastic.mp3",
    "good work.mp3",  "very intelligent.mp3", "wonderful.mp3",    "weldone.mp3", "very good.mp3"};

enum class TouchStage { Began, Moved, Ended };

class SceneLayer : public engine::Layer {
  public:
    // The per-class row of app/screen_traits.cpp (kNoTraits when none).
    const ScreenTraits& traits() const;

    // --- view scale ---------------------------------------------------------------
    // Anchor (0.5, 1), y scale ScalePixels / 100, clears IsScaleWithAnimation.
    void ScaleMyView_Init();
    // Scheduled every frame; one flag test when there is nothing to do.
    void ScaleMyView();
    // ScaleMyView_Init and ScaleMyView scheduled every frame.
    void startViewScale();

    // --- progress bar ---------------------------------------------------------------
    // A fresh bar at progress_count x step, at the class's bar position.
    void funProgress_1(int unused = 0);

    // --- reward voice ---------------------------------------------------------------
    // Maybe plays a reward voice; returns its effect id, 0 when silent.
    unsigned random_sound();

    // --- hint hand ------------------------------------------------------------------
    // Z-order 1 on hint_hand, then the forever loop to hint_target and back home.
    void hand_display();
    // The loop alone, for screens that keep the hand's z-order.
    void runHintLoop();
    // The fading variant, forever: slide to hint_target in 1.0 s, fade out in
    // 0.2 s, back to hint_return in 0.2 s, fade in in 0.2 s.
    void hand_movement();

    // --- touch switches -------------------------------------------------------------
    void touch_true();
    void touch_false();  // enables too: hubs end their intro with it

    // --- leaving --------------------------------------------------------------------
    // Touch on, then the hub of this class's level (no transition).
    void scene_replace();
    // Task back key: unfinished -> reset this task's flags; stop all effects; the hub.
    void taskBackKey(Task task, bool finished);
    // Hub back key: reset the level's flags and markers; stop all effects; the map.
    void hubBackKey();

    // --- hubs -----------------------------------------------------------------------
    // Stops the music and starts "MAIN SCREEN.mp3" looping at the volume `music` gives.
    static void startHubMusic();
    // A finished spot counted at set-up: one more bar step, its done marker set,
    // and the first time its particles shown with "sub screen particle.mp3".
    void countFinishedSpot(Task task, engine::Node* particles);
    // Stores and flushes this hub's level key ("Completlevel" 5, "Completlevel_2"
    // 6, "Completlevel_3" 7).
    void storeLevelComplete();
    // The finished house: "PressView_Finish1Par.plist" at (510, 270), full scale,
    // and "main screen particle.mp3".
    void showHouseFinish();

    // --- sound switch (hubs) --------------------------------------------------------
    static const char* soundSwitchImage();  // "Sound_On.png" / "Sound_Off.png" by music
    // Plays "other button.mp3", toggles music and the button's images and the music volume.
    static void toggleSound(engine::MenuItemImage* button);

    // Logs "TAG %d" with the button's tag (menu_action's first step).
    static void logMenuTag(engine::MenuItemImage* button);

    // The default handlers only run the touch pipeline.
    void onTouchesBegan(const engine::TouchSet& touches) override;
    void onTouchesMoved(const engine::TouchSet& touches) override;
    void onTouchesEnded(const engine::TouchSet& touches) override;
    // The finger holding a piece lifted or was cancelled while touch is off:
    // the piece goes home (returnHeldPiece) and nothing else happens.
    void onTouchesLost(const engine::TouchSet& touches) override;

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

    // --- leaving ------------------------------------------------------------------
    // Whether this screen has asked for its replacement (its input is closed,
    // or its touch is while a finished task waits to hand over).
    bool isLeaving() const { return isInputClosed() || handOverPending_; }

  protected:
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
    // for a home drawn at random); sets hint_home, hint_target, hint_return and,
    // when the traits row says so, starts its delayed growth and loop.
    engine::Sprite* addHintHand();
    engine::Sprite* addHintHand(engine::Vec2 windowHome);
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

    // --- set-up prologue -------------------------------------------------------------
    // The task prologue: back key on, "hideMore", "mainScreenFalse", fields already
    // reset by construction, layer init (false on failure), touch off, the screen
    // name, the view scale, the music volume from `music`.
    bool taskPrologue();
    // "TidyTotHome_" + className().
    void sendScreenName();
    // music 1: "in music1", volume 0.3; otherwise "in music0", volume 0.
    static void applyMusicVolume();

    // --- touch pipeline -------------------------------------------------------------
    // One touch of the set, logged with the stage's format, in this layer's space.
    // nullopt when the set is empty or the layer's transform cannot be inverted
    // (a view scale of 0): such a point hits nothing.
    std::optional<engine::Vec2> touchPoint(const engine::TouchSet& touches, TouchStage stage);
    // The same without the log line.
    std::optional<engine::Vec2> touchPointQuiet(const engine::TouchSet& touches) const;
    // One given touch (the finger that holds a piece), logged and converted.
    std::optional<engine::Vec2> touchPoint(const engine::Touch* touch, TouchStage stage);
    std::optional<engine::Vec2> touchPointQuiet(const engine::Touch* touch) const;

    // Puts the held piece back where it came from, without placing it (its
    // finger is gone while touch is off). Drag screens override it.
    virtual void returnHeldPiece(int piece) {}

    // Leaving is final: touch and back key off for good, then the method after
    // the delay (which opens the next screen).
    template <class T>
    void scheduleLeaving(void (T::*method)(), float delay) {
        closeInput();
        scheduleOnce(method, delay);
    }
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
    // A world point in a node's space, nullopt when the node cannot invert.
    static std::optional<engine::Vec2> toNodeSpace(const engine::Node* node, engine::Vec2 world);

    // Fields shared by the screens that use the helpers.
    engine::ProgressTimer* progress_bar = nullptr;
    int progress_count = 0;
    engine::Sprite* hint_hand = nullptr;  // "Vantoki Hand.png", made by the screen
    engine::Vec2 hint_home;
    engine::Vec2 hint_target;
    engine::Vec2 hint_return;  // hand_movement's way back
    // The piece a finger holds (drag screens).
    HeldPiece held;

  private:
    static constexpr const char* kHandOverKey = "hand-over";
    static void playButtonSound();
    bool handOverPending_ = false;
    mutable const ScreenTraits* traits_ = nullptr;
    BuiltChrome chrome_;
};

// create() and scene() for a screen class T (which must be default-constructible).
template <class T>
class Screen : public SceneLayer {
  public:
    // Builds and sets up the layer; nullptr (and the object deleted) if set-up fails.
    static T* create() {
        T* layer = new T();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        return layer;
    }
    // A scene holding one new layer (empty if set-up failed).
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (T* layer = create()) scene->addChild(layer);
        return scene;
    }
};

}  // namespace tidytot
