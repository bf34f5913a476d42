// window.h - the desktop game in an SDL2 window with a GLES2 context.
//
// Opens the window (resizable, stretched with exact fit to the size its GL
// surface really has, F11 toggles fullscreen, the icon "tidytot-icon.png" from
// the assets), makes the GLES2 renderer, launches the installed application
// through the host's native-initialisation call and runs the frame loop at 60
// frames per second. The mouse is a single touch (id 0), SDL finger events are
// multi-touch; the touches of one frame reach the game as one set per phase,
// and the click that focuses the window counts. Escape, Backspace and the
// Android back key are the device back key; losing focus or minimising enters
// the background, coming back enters the foreground. While minimised the loop
// waits for events instead of drawing; while the game stands still in the
// background an expose shows its last frame again.
//
//   sdl::WindowOptions options;
//   int status = sdl::runWindowGame(options);   // kNoWindow when none can open
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gles2 {
class Renderer;
}

namespace sdl {

// Exit statuses of runWindowGame.
inline constexpr int kNoWindow = 3;    // no display, window or GL context
inline constexpr int kNoRenderer = 4;  // the shaders did not build

struct FrameInfo {
    uint64_t frame = 0;     // frames drawn so far, this one included
    double seconds = 0;     // real time since the loop started
    double intervalMs = 0;  // real time since the previous frame was shown
    bool shown = false;     // this frame goes on screen (false: it changed nothing)
    gles2::Renderer* renderer = nullptr;
    int drawableWidth = 0, drawableHeight = 0;
};

struct WindowOptions {
    int width = 1024, height = 768;
    std::string title = "Tidy Tot Home";
    // Window position; negative lets the window system choose.
    int x = -1, y = -1;
    // Real seconds to run; 0 = until the window is closed.
    double runSeconds = 0;
    // Seconds of real time at which to write the frame as a PNG.
    std::vector<std::pair<double, std::string>> screenshots;
    // Called after each frame is drawn, before it is shown; false ends the loop.
    std::function<bool(const FrameInfo&)> afterFrame;
    // Install the SDL2_mixer audio (otherwise the engine's current audio stays).
    bool sound = true;
    // Print "first frame on screen after N ms" once (time since the process started).
    bool reportStartup = false;
    // Draw only what changed since the last frame, and show nothing new when
    // nothing did; off: every frame is drawn whole and shown.
    bool damageTracking = true;
};

// Milliseconds since this process started (10 ms resolution of the kernel's clock).
double millisecondsSinceProcessStart();

// Runs until the window closes, runSeconds pass or afterFrame says stop.
// Returns 0, kNoWindow (after one line on standard error) or kNoRenderer.
int runWindowGame(const WindowOptions& options);

}  // namespace sdl
