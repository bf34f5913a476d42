// screen_traits.h - the per-class numbers of the shared screen helpers, kept as
// one table: progress step and bar position (funProgress_1), reward-voice
// divisor and speaking rows (random_sound), and the level a screen belongs to.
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

struct ScreenTraits {
    const char* className = "";
    Level level = Level::LivingRoom;
    double progressStep = 0;          // percent per progress_count
    engine::Vec2 barPosition;         // design position of the progress bar
    int rewardDivisor = 0;            // r = random % divisor; 0 = never speaks
    int firstSpeakingRow = 0;         // rows below this are silent
    bool particleSoundFirst = false;  // plays "object particle.mp3" before drawing
};

inline constexpr ScreenTraits kNoTraits{};

const ScreenTraits& screenTraits(std::string_view className);

}  // namespace tidytot
