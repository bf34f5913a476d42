// window.cpp - SDL2 window, GLES2 context, input and the frame loop.
#include "sdl/window.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "gles2/renderer.h"
#include "sdl/message_box.h"
#include "sdl/mixer_audio.h"

#ifdef TIDYTOT_SDL_HAS_EGL
#include <EGL/egl.h>
#endif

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
// The picture the window manager shows for the window, found among the assets.
constexpr const char* kWindowIcon = "tidytot-icon.png";

struct Surface {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Surface() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

// Gathers the touches of one frame (mouse and fingers) into one set per phase:
// flush() hands them over as began, moved, ended, cancelled, so a finger that
// goes down and up within one frame still taps.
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
            add(engine::TouchPhase::Moved, kMouseTouch, toPixels(e.motion.x, e.motion.y));
            return;
        }
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        const engine::Vec2 at = toPixels(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN && !mouseDown_) {
            mouseDown_ = true;
            add(engine::TouchPhase::Began, kMouseTouch, at);
        } else if (e.type == SDL_MOUSEBUTTONUP && mouseDown_) {
            mouseDown_ = false;
            add(engine::TouchPhase::Ended, kMouseTouch, at);
        }
    }

    void finger(const SDL_TouchFingerEvent& f, Uint32 type) {
        // SDL normalises finger positions by its own idea of the window's size.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        const engine::Vec2 at{f.x * static_cast<float>(dw), f.y * static_cast<float>(dh)};
        if (type == SDL_FINGERDOWN) {
            if (fingers_.count(f.fingerId)) return;
            const int id = nextFinger_++;
            fingers_[f.fingerId] = id;
            add(engine::TouchPhase::Began, id, at);
            return;
        }
        auto it = fingers_.find(f.fingerId);
        if (it == fingers_.end()) return;
        if (type == SDL_FINGERMOTION) {
            add(engine::TouchPhase::Moved, it->second, at);
        } else {
            add(engine::TouchPhase::Ended, it->second, at);
            fingers_.erase(it);
        }
    }

    // The window lost its pointer grab: a touch that cannot end is cancelled.
    void cancelAll() {
        if (mouseDown_) add(engine::TouchPhase::Cancelled, kMouseTouch, {0, 0});
        mouseDown_ = false;
        for (auto& [finger, id] : fingers_)
            add(engine::TouchPhase::Cancelled, id, {0, 0});
        fingers_.clear();
    }

    // Hands this frame's sets to the game, one call per phase.
    void flush() {
        for (size_t phase = 0; phase < kPhases; ++phase) {
            Set& set = pending_[phase];
            if (set.ids.empty()) continue;
            engine::nativeTouches(static_cast<engine::TouchPhase>(phase), set.ids, set.points);
            set.ids.clear();
            set.points.clear();
        }
        // Numbers are handed out afresh once every finger is up, never within
        // one frame's sets, where an old and a new touch would share one.
        if (fingers_.empty()) nextFinger_ = kFirstFingerTouch;
    }

  private:
    static constexpr size_t kPhases = 4;  // began, moved, ended, cancelled
    static_assert(static_cast<size_t>(engine::TouchPhase::Cancelled) == kPhases - 1,
                  "the sets are kept and handed over in the order of the phases");
    static constexpr int kMouseTouch = 0;
    struct Set {
        std::vector<int> ids;
        std::vector<engine::Vec2> points;
    };

    void add(engine::TouchPhase phase, int id, engine::Vec2 at) {
        const size_t index = static_cast<size_t>(phase);
        // A touch already at this phase or a later one in this frame (the mouse
        // pressed again after its release) starts the next sets; a second move
        // only updates the point.
        for (size_t later = index; later < kPhases; ++later) {
            Set& set = pending_[later];
            auto it = std::find(set.ids.begin(), set.ids.end(), id);
            if (it == set.ids.end()) continue;
            if (later == index && phase == engine::TouchPhase::Moved) {
                set.points[static_cast<size_t>(it - set.ids.begin())] = at;
                return;
            }
            flush();
            break;
        }
        pending_[index].ids.push_back(id);
        pending_[index].points.push_back(at);
    }

    SDL_Window* window_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = kFirstFingerTouch;
    Set pending_[kPhases];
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

// The size of the surface GL draws into. Without a window manager SDL can
// believe a size change that never happened (F11 there leaves the window as it
// was), so the GL surface is asked first.
void realDrawableSize(SDL_Window* window, int& width, int& height) {
#ifdef TIDYTOT_SDL_HAS_EGL
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    EGLint w = 0, h = 0;
    if (display != EGL_NO_DISPLAY && surface != EGL_NO_SURFACE &&
        eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &h) && w > 0 && h > 0) {
        width = w;
        height = h;
        return;
    }
#endif
    SDL_GL_GetDrawableSize(window, &width, &height);
}

void setWindowIcon(SDL_Window* window) {
    const std::optional<std::string> path = engine::assetFolders().find(kWindowIcon);
    if (!path) {
        engine::logf(engine::LogLevel::Warning,
                     "window icon: missing image %s; the window has none", kWindowIcon);
        return;
    }
    engine::Image image;
    std::string why;
    if (!engine::loadPng(*path, image, &why)) {
        engine::logf(engine::LogLevel::Warning, "window icon: cannot read %s: %s", path->c_str(),
                     why.c_str());
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        image.rgba.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        engine::logf(engine::LogLevel::Warning, "window icon: cannot make a surface: %s",
                     SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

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
    // The click that brings the window back is the start of a child's drag.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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
    setWindowIcon(surface.window);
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
    // A window's back buffer holds nothing certain after a swap: the renderer
    // keeps the frame in a buffer of its own and copies it over when it changed.
    renderer->setTargetKeepsContents(false);
    renderer->setDamageTracking(options.damageTracking);

    std::unique_ptr<MixerAudio> mixer;
    if (options.sound) {
        mixer = MixerAudio::open(&why);
        if (mixer)
            engine::setAudio(mixer.get());
        else
            engine::log(engine::LogLevel::Warning, "audio: " + why + "; playing silently");
    }
    MessageBox messageBox(surface.window);
    engine::setMessageBoxPresenter(&messageBox);

    engine::Director& director = engine::Director::instance();
    director.setRenderer(renderer.get());
    // One line per screen, so a player (or a test) can follow the game.
    director.setSceneStartedObserver(
        [](engine::Scene* scene) { engine::logf("scene: %s", scene->screenName()); });
    int drawableW = 0, drawableH = 0;
    realDrawableSize(surface.window, drawableW, drawableH);
    engine::nativeInit(drawableW, drawableH);

    InputState input(surface.window);
    Lifecycle lifecycle;
    bool minimised = false;
    // The window system lost the window's picture (or its size changed): it is
    // shown again even when the game draws no frame.
    bool exposed = false;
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
                        case SDL_WINDOWEVENT_EXPOSED:
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            exposed = true;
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
        input.flush();

        const Clock::time_point now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (options.runSeconds > 0 && elapsed >= options.runSeconds) break;
        if (minimised) {
            last = now;
            continue;
        }

        realDrawableSize(surface.window, drawableW, drawableH);
        if (drawableW > 0 && drawableH > 0 &&
            (director.frameSize().width != static_cast<float>(drawableW) ||
             director.frameSize().height != static_cast<float>(drawableH)))
            director.setFrameSize(drawableW, drawableH);
        const double step =
            std::min(std::chrono::duration<double>(now - last).count(), kLongestStep);
        last = now;
        if (exposed) renderer->forgetKeptFrame();
        const uint64_t framesBefore = director.frameCount();
        engine::nativeFrame(step > 0 ? step : kFrameSeconds);
        const bool drew = director.frameCount() != framesBefore && drawableW > 0 && drawableH > 0;

        if (drew) {
            while (nextShot < shots.size() && shots[nextShot].first <= elapsed) {
                if (!renderer->screenshot(shots[nextShot].second, &why))
                    engine::log(engine::LogLevel::Error, "screenshot failed: " + why);
                ++nextShot;
            }
            info.frame += 1;
            info.seconds = elapsed;
            info.drawableWidth = drawableW;
            info.drawableHeight = drawableH;
            // A frame that changed nothing leaves the picture on screen as it is.
            info.shown = renderer->drewLastFrame() || exposed;
            if (options.afterFrame && !options.afterFrame(info)) running = false;
            if (info.shown) {
                SDL_GL_SwapWindow(surface.window);
                const Clock::time_point shown = Clock::now();
                info.intervalMs =
                    std::chrono::duration<double, std::milli>(shown - lastShown).count();
                lastShown = shown;
            }
            if (info.shown && !startupReported) {
                std::printf("first frame on screen after %.0f ms\n",
                            millisecondsSinceProcessStart());
                std::fflush(stdout);
                startupReported = true;
            }
        } else if (exposed && drawableW > 0 && drawableH > 0) {
            // In the background the game stands still, so drawing its scene again
            // shows the last frame; nothing of the game is updated.
            renderer->drawFrame(director);
            SDL_GL_SwapWindow(surface.window);
        }
        exposed = false;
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
