// screen_traits.cpp - the per-class table of the shared screen helpers.
#include "app/screen_traits.h"

#include <array>

namespace tidytot {
namespace {
using L = Level;

// The back arrow slides in from off screen on the left.
constexpr engine::Vec2 kArrowStart{-1000, 706};

// clang-format off
constexpr std::array kTraits = {
    //            class               level         step    bar position   divisor first particle
    ScreenTraits{"Book_area",        L::LivingRoom, 5,      {495, 723},    18,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {40, 706},
         .strip = {494, 718}, .barFrame = {495, 723}, .stars = {510, 270}}},
    ScreenTraits{"book_backview",    L::LivingRoom, 20,     {500, 723},    0,      0,    false},
    ScreenTraits{"cloth_backview",   L::Bedroom,    25,     {500, 723},    0,      0,    false},
    ScreenTraits{"shoes_backview",   L::ShoeRoom,   50,     {500, 723},    0,      0,    false},
    ScreenTraits{"mirror_view",      L::Bedroom,    20,     {800, 712},    17,     0,    true,
        {.backArrowStart = kArrowStart, .backArrowRest = {100, 706},
         .strip = {800, 706}, .barFrame = {800, 712}, .stars = {510, 270},
         .handHome = {500, 200}, .handTarget = {513, 503}, .handZ = 150}},
    ScreenTraits{"bed_cloth_view",   L::Bedroom,    9.09,   {500, 723},    17,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {50, 718},
         .strip = {500, 718}, .barFrame = {500, 723}, .stars = {510, 270},
         .handTarget = {234, 174}, .handDelay = 2.0f, .handGrow = 0.3f, .handFactor = 0.7f}},
    ScreenTraits{"cloth_view",       L::Bedroom,    16.666, {500, 723},    17,     1,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {50, 718},
         .strip = {500, 718}, .barFrame = {500, 723}, .stars = {510, 270}}},
    ScreenTraits{"shoes_view",       L::ShoeRoom,   16.66,  {500, 711},    15,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {40, 706},
         .strip = {500, 706}, .barFrame = {500, 711}, .stars = {510, 270},
         .handTarget = {308, 622}, .handDelay = 4.0f, .handGrow = 0.3f, .handFactor = 0.7f}},
    ScreenTraits{"dust_view",        L::LivingRoom, 12.5,   {503, 716},    17,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {50, 706},
         .strip = {501, 711}, .barFrame = {503, 716}, .stars = {510, 270},
         .handTarget = {888, 288}}},
    ScreenTraits{"dvd_view",         L::LivingRoom, 12.5,   {800, 716},    18,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {40, 706},
         .strip = {800, 711}, .barFrame = {800, 716}, .stars = {510, 270},
         .handHome = {500, 625}}},
    ScreenTraits{"floor_cleanview",  L::LivingRoom, 7.14,   {503, 716},    0,      0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {50, 706},
         .strip = {501, 711}, .barFrame = {503, 716}, .stars = {510, 270},
         .handHome = {870, 165}, .handTarget = {672, 253}, .handZ = 150,
         .handDelay = 2.3f, .handGrow = 0.2f, .handFactor = 0.7f, .handFades = true}},
    ScreenTraits{"sofa_cleanview",   L::ShoeRoom,   7.69,   {500, 711},    17,     0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {40, 706}, .backArrowStartsUniform = true,
         .strip = {500, 706}, .barFrame = {500, 711}, .stars = {481, 123},
         .handTarget = {90, 190}, .handDelay = 2.0f, .handGrow = 0.3f, .handFactor = 0.7f}},
    ScreenTraits{"window_cleanview", L::LivingRoom, 5.26,   {800, 716},    0,      0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {60, 706},
         .strip = {800, 711}, .barFrame = {800, 716}, .barZ = 200,
         .handHome = {890, 106}, .handTarget = {511, 458}, .handReturn = {900, 106}, .handZ = 150,
         .handDelay = 2.3f, .handGrow = 0.2f, .handFactor = 0.7f, .handFades = true}},
    ScreenTraits{"mirror_cleanview", L::Bedroom,    3.57,   {800, 711},    0,      0,    false,
        {.backArrowStart = kArrowStart, .backArrowRest = {50, 706},
         .strip = {800, 706}, .barFrame = {800, 711},
         .handHome = {890, 106}, .handTarget = {511, 458}, .handReturn = {800, 130}, .handZ = 150,
         .handDelay = 2.3f, .handGrow = 0.2f, .handFactor = 0.7f, .handFades = true}},
};
// clang-format on
}  // namespace

// Holds the numbers that set one screen apart from another and finds a screen's row by its class
// name. SceneLayer::traits() asks once per screen object and keeps the address, after which the
// progress bar, reward voice, task chrome and hint hand all read from that row. The rows are
// compile-time constants, so nothing can change them while the game runs and the returned
// reference stays valid to the end. Fields a row leaves out keep the defaults of the struct, which
// is how a screen says it has no such piece: the hub rows give no chrome at all.
const ScreenTraits& screenTraits(std::string_view className) {
    // Iterates by reference on purpose: the function returns the row itself, and a copy made by
    // the loop would be gone once the function returned. The search is linear, which is enough for
    // a short table consulted once per screen object.
    for (const ScreenTraits& t : kTraits) {
        // Compares the characters of the whole name, case included, so "cloth_view" does not match
        // "bed_cloth_view". A screen's className() must therefore repeat the table's spelling
        // exactly. If two rows had the same name, the first would win.
        if (className == t.className) return t;
    }
    // A misspelt or unlisted name raises no error; the screen just gets the defaults. Its bar
    // stays at 0 percent whatever the count, random_sound() returns 0, and addTaskChrome() adds
    // nothing. The default level is LivingRoom, so scene_replace() would lead to that hub.
    return kNoTraits;
}

}  // namespace tidytot
