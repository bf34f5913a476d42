// screen_traits.cpp - the per-class table of the shared screen helpers.
#include "app/screen_traits.h"

#include <array>

namespace tidytot {
namespace {
using L = Level;

// clang-format off
constexpr std::array kTraits = {
    //            class               level         step    bar position   divisor first particle
    ScreenTraits{"Book_area",        L::LivingRoom, 5,      {495, 723},    18,     0,    false},
    ScreenTraits{"book_backview",    L::LivingRoom, 20,     {500, 723},    0,      0,    false},
    ScreenTraits{"cloth_backview",   L::Bedroom,    25,     {500, 723},    0,      0,    false},
    ScreenTraits{"shoes_backview",   L::ShoeRoom,   50,     {500, 723},    0,      0,    false},
    ScreenTraits{"mirror_view",      L::Bedroom,    20,     {800, 712},    17,     0,    true},
    ScreenTraits{"bed_cloth_view",   L::Bedroom,    9.09,   {500, 723},    17,     0,    false},
    ScreenTraits{"cloth_view",       L::Bedroom,    16.666, {500, 723},    17,     1,    false},
    ScreenTraits{"shoes_view",       L::ShoeRoom,   16.66,  {500, 711},    15,     0,    false},
    ScreenTraits{"dust_view",        L::LivingRoom, 12.5,   {503, 716},    17,     0,    false},
    ScreenTraits{"dvd_view",         L::LivingRoom, 12.5,   {800, 716},    18,     0,    false},
    ScreenTraits{"floor_cleanview",  L::LivingRoom, 7.14,   {503, 716},    0,      0,    false},
    ScreenTraits{"sofa_cleanview",   L::ShoeRoom,   7.69,   {500, 711},    17,     0,    false},
    ScreenTraits{"window_cleanview", L::LivingRoom, 5.26,   {800, 716},    0,      0,    false},
    ScreenTraits{"mirror_cleanview", L::Bedroom,    3.57,   {800, 711},    0,      0,    false},
};
// clang-format on
}  // namespace

const ScreenTraits& screenTraits(std::string_view className) {
    for (const ScreenTraits& t : kTraits) {
        if (className == t.className) return t;
    }
    return kNoTraits;
}

}  // namespace tidytot
