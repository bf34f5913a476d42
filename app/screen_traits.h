// screen_traits.h - the per-class numbers of the shared screen helpers, kept as
// one table: progress step and bar position (funProgress_1), reward-voice
// divisor and speaking rows (random_sound), the level a screen belongs to, and
// the chrome a task shares (back arrow, bar strip and frame, stars, hint hand).
//
//   const tidytot::ScreenTraits& t = tidytot::screenTraits("Book_area");
//   t.progressStep == 5, t.rewardDivisor == 18
//
// Classes not in the table get kNoTraits: no bar step, a silent random_sound.
#pragma once

#include <string_view>

#include "app/game_state.h"
#include "engine/geometry.h"

namespace tidytot {

// The pieces every task lays out the same way, built by SceneLayer's
// addTaskChrome and addHintHand. Design points; a zero point means the screen
// has no such piece.
struct TaskChrome {
    engine::Vec2 backArrowStart;          // "Previous.png" slides in from here
    engine::Vec2 backArrowRest;           // ... to here (backButtonEntrance)
    bool backArrowStartsUniform = false;  // at scale u until the flip, not full scale
    engine::Vec2 strip;                   // "strip.png", the title strip
    engine::Vec2 barFrame;                // "increse.png", the bar frame
    int barZ = 0;
    engine::Vec2 stars;  // "silverStars.plist", the completion stars, hidden
    // The hint hand "Vantoki Hand.png", added at scale 0.
    engine::Vec2 handHome;    // zero: the task gives the home (a random point)
    engine::Vec2 handTarget;  // where the loop slides it
    engine::Vec2 handReturn;  // where hand_movement brings it back; zero: home
    int handZ = 0;
    // After handDelay it grows in handGrow s to handFactor x u and starts its
    // loop: hand_movement (fades) or hand_display. handGrow 0: the task runs it.
    float handDelay = 0;
    float handGrow = 0;
    float handFactor = 0;
    bool handFades = false;
};

struct ScreenTraits {
    const char* className = "";
    Level level = Level::LivingRoom;
    double progressStep = 0;          // percent per progress_count
    engine::Vec2 barPosition;         // design position of the progress bar
    int rewardDivisor = 0;            // r = random % divisor; 0 = never speaks
    int firstSpeakingRow = 0;         // rows below this are silent
    bool particleSoundFirst = false;  // plays "object particle.mp3" before drawing
    TaskChrome chrome;                // tasks only
};

inline constexpr ScreenTraits kNoTraits{};

const ScreenTraits& screenTraits(std::string_view className);

}  // namespace tidytot
