// window.cpp - SDL2 window, GLES2 context, input and the frame loop.
#include "sdl/window.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "gles2/renderer.h"
#include "sdl/message_box.h"
#include "sdl/mixer_audio.h"

namespace sdl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameSeconds = 1.0 / 60;
// A frame step never covers more than this much time (after a stall or a drag of the window).
constexpr double kLongestStep = 0.25;
// How long a minimised or stopped loop waits for an event before looking again.
constexpr int kIdleWaitMs = 100;
// The mouse is touch 0; fingers are numbered from here.
constexpr int kFirstFingerTouch = 1;

struct Surface {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Surface() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

class InputState {
  public:
    explicit InputState(SDL_Window* window) : window_(window) {}

    // Window coordinates (points) to drawable pixels.
    engine::Vec2 toPixels(int x, int y) const {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f;
        const float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
        return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    }

    void mouse(const SDL_Event& e) {
        // Touches also arrive as synthetic mouse events; the finger events carry them.
        if (e.type == SDL_MOUSEMOTION) {
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
            engine::nativeTouches(engine::TouchPhase::Moved, {0},
                                  {toPixels(e.motion.x, e.motion.y)});
            return;
        }
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        const engine::Vec2 at = toPixels(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
            mouseDown_ = true;
            engine::nativeTouches(engine::TouchPhase::Began, {0}, {at});
        } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
            mouseDown_ = false;
            engine::nativeTouches(engine::TouchPhase::Ended, {0}, {at});
        }
    }

    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const engine::Vec2 at{f.x * static_cast<float>(dw), f.y * static_cast<float>(dh)};
        if (type == SDL_FINGERDOWN) {
            const int id = nextFinger_++;
            fingers_[f.fingerId] = id;
            engine::nativeTouches(engine::TouchPhase::Began, {id}, {at});
            return;
        }
        auto it = fingers_.find(f.fingerId);
        if (it == fingers_.end()) return;
        if (type == SDL_FINGERMOTION) {
            engine::nativeTouches(engine::TouchPhase::Moved, {it->second}, {at});
        } else {
            engine::nativeTouches(engine::TouchPhase::Ended, {it->second}, {at});
            fingers_.erase(it);
            if (fingers_.empty()) nextFinger_ = kFirstFingerTouch;
        }
    }

    // The window lost its pointer grab: a touch that cannot end is cancelled.
    void cancelAll() {
        if (mouseDown_) engine::nativeTouches(engine::TouchPhase::Cancelled, {0}, {{0, 0}});
        mouseDown_ = false;
        for (auto& [finger, id] : fingers_)
            engine::nativeTouches(engine::TouchPhase::Cancelled, {id}, {{0, 0}});
        fingers_.clear();
        nextFinger_ = kFirstFingerTouch;
    }

  private:
    SDL_Window* window_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = kFirstFingerTouch;
};

class Lifecycle {
  public:
    void background() {
        if (inBackground_) return;
        inBackground_ = true;
        engine::nativePause();
    }
    void foreground() {
        if (!inBackground_) return;
        inBackground_ = false;
        engine::nativeResume();
    }

  private:
    bool inBackground_ = false;
};

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

}  // namespace

double millisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Fields after the command name start at field 3; the start time is field 22.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
    }
    const double startTicks = std::stod(field);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int runWindowGame(const WindowOptions& options) {
    // EGL on X11 too, so the GLES2 library's entry points serve the context.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!isSet("SDL_VIDEODRIVER")) {
        if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
            std::cerr << "tidytot: cannot open a window: no display ($DISPLAY and "
                         "$WAYLAND_DISPLAY are unset)"
                      << std::endl;
            return kNoWindow;
        }
        // Only X: probing for Wayland where there is none prints complaints.
        if (!isSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "tidytot: cannot open a window: " << SDL_GetError() << std::endl;
        return kNoWindow;
    }
    Surface surface;
    // Without a display SDL falls back to drivers that show nothing; unless asked
    // for by name, that is no window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        !isSet("SDL_VIDEODRIVER")) {
        std::cerr << "tidytot: cannot open a window: no display (only SDL's " << driver
                  << " video driver is available)" << std::endl;
        return kNoWindow;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    const int x = options.x >= 0 ? options.x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    const int y = options.y >= 0 ? options.y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    surface.window =
        SDL_CreateWindow(options.title.c_str(), x, y, options.width, options.height,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!surface.window) {
        std::cerr << "tidytot: cannot open a window: " << SDL_GetError() << std::endl;
        return kNoWindow;
    }
    SDL_SetWindowMinimumSize(surface.window, 1, 1);
    surface.context = SDL_GL_CreateContext(surface.window);
    if (!surface.context) {
        std::cerr << "tidytot: no GL context: " << SDL_GetError() << std::endl;
        return kNoWindow;
    }
    SDL_GL_MakeCurrent(surface.window, surface.context);
    SDL_GL_SetSwapInterval(1);

    std::string why;
    std::unique_ptr<gles2::Renderer> renderer = gles2::Renderer::create(&why);
    if (!renderer) {
        std::cerr << "tidytot: " << why << std::endl;
        return kNoRenderer;
    }
    renderer->setTargetFramebuffer(0);

    std::unique_ptr<MixerAudio> mixer;
    if (options.sound) {
        mixer = MixerAudio::open(&why);
        if (mixer)
            engine::setAudio(mixer.get());
        else
            engine::log("audio: " + why + "; playing silently");
    }
    MessageBox messageBox(surface.window);
    engine::setMessageBoxPresenter(&messageBox);

    engine::Director& director = engine::Director::instance();
    director.setRenderer(renderer.get());
    // One line per screen, so a player (or a test) can follow the game.
    director.setSceneStartedObserver(
        [](engine::Scene* scene) { engine::logf("scene: %s", scene->screenName()); });
    int drawableW = 0, drawableH = 0;
    SDL_GL_GetDrawableSize(surface.window, &drawableW, &drawableH);
    engine::nativeInit(drawableW, drawableH);

    InputState input(surface.window);
    Lifecycle lifecycle;
    bool minimised = false;
    bool running = true;
    bool startupReported = !options.reportStartup;
    size_t nextShot = 0;
    std::vector<std::pair<double, std::string>> shots = options.screenshots;
    std::sort(shots.begin(), shots.end());
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start, lastShown = start;
    Clock::time_point deadline = start;
    FrameInfo info;
    info.renderer = renderer.get();

    while (running) {
        SDL_Event e;
        bool haveEvent = SDL_PollEvent(&e);
        // Nothing to draw: wait for the window to come back without spinning.
        if (!haveEvent && (minimised || !director.isAnimating()))
            haveEvent = SDL_WaitEventTimeout(&e, kIdleWaitMs);
        for (; haveEvent; haveEvent = SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION:
                    input.mouse(e);
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP:
                    input.finger(e.tfinger, e.type);
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    if (isBackKey(e.key.keysym.sym)) {
                        engine::nativeBackKey();
                    } else if (e.key.keysym.sym == SDLK_F11) {
                        const bool full =
                            SDL_GetWindowFlags(surface.window) & SDL_WINDOW_FULLSCREEN;
                        SDL_SetWindowFullscreen(surface.window,
                                                full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            input.cancelAll();
                            lifecycle.background();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            lifecycle.foreground();
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                            minimised = true;
                            input.cancelAll();
                            lifecycle.background();
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                            if (minimised) lifecycle.foreground();
                            minimised = false;
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    break;
            }
        }
        if (!running) break;

        const Clock::time_point now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (options.runSeconds > 0 && elapsed >= options.runSeconds) break;
        if (minimised) {
            last = now;
            continue;
        }

        SDL_GL_GetDrawableSize(surface.window, &drawableW, &drawableH);
        if (drawableW > 0 && drawableH > 0 &&
            (director.frameSize().width != static_cast<float>(drawableW) ||
             director.frameSize().height != static_cast<float>(drawableH)))
            director.setFrameSize(drawableW, drawableH);
        const double step =
            std::min(std::chrono::duration<double>(now - last).count(), kLongestStep);
        last = now;
        const uint64_t framesBefore = director.frameCount();
        engine::nativeFrame(step > 0 ? step : kFrameSeconds);
        const bool drew = director.frameCount() != framesBefore && drawableW > 0 && drawableH > 0;

        if (drew) {
            while (nextShot < shots.size() && shots[nextShot].first <= elapsed) {
                if (!renderer->screenshot(shots[nextShot].second, &why))
                    engine::log("screenshot failed: " + why);
                ++nextShot;
            }
            info.frame += 1;
            info.seconds = elapsed;
            info.drawableWidth = drawableW;
            info.drawableHeight = drawableH;
            if (options.afterFrame && !options.afterFrame(info)) running = false;
            SDL_GL_SwapWindow(surface.window);
            const Clock::time_point shown = Clock::now();
            info.intervalMs = std::chrono::duration<double, std::milli>(shown - lastShown).count();
            lastShown = shown;
            if (!startupReported) {
                std::printf("first frame on screen after %.0f ms\n",
                            millisecondsSinceProcessStart());
                std::fflush(stdout);
                startupReported = true;
            }
        }
        // Keep to 60 frames per second even where the swap does not wait for the display.
        deadline += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kFrameSeconds));
        const Clock::time_point after = Clock::now();
        if (deadline > after)
            std::this_thread::sleep_until(deadline);
        else if (after - deadline > std::chrono::milliseconds(50))
            deadline = after;  // far behind: do not try to catch up
    }

    engine::nativeShutdown();
    director.setRenderer(nullptr);
    engine::setMessageBoxPresenter(nullptr);
    if (mixer) engine::setAudio(nullptr);
    mixer.reset();
    renderer.reset();
    return 0;
}

}  // namespace sdl
