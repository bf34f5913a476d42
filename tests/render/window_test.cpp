// window_test.cpp - the desktop window under a virtual X display (Xvfb): it
// runs in real time, draws frames, answers a synthetic mouse click (xdotool),
// survives a 1 x 1 window and minimising without spinning, gathers one frame's
// touches into sets, keeps its picture fitted to the real window, and under a
// window manager (openbox) takes the focusing click, repaints itself while in
// the background and shows its icon. The sound of a busy stretch, written by
// SDL's disk audio driver, never reaches full scale. The real game reaches the
// level map from a click on the title's play button with a quiet standard
// error and its log in a file. Failures to open a window or a GL context are
// reported in one line.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/texture.h"
#include "gles2/renderer.h"
#include "render_fixture.h"
#include "sdl/mixer_audio.h"
#include "sdl/window.h"

// Xlib last: its macros (Bool, Status, None) would clash with the engine's names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard output (and error, unless it goes to a
// file) on a pipe.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
          const std::string& stderrFile = "") {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        if (stderrFile.empty())
            posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The extra variables replace any of the same name.
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string key = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(extraEnv.begin(), extraEnv.end(),
                             [&](const std::string& x) { return x.rfind(key, 0) == 0; }))
                envText.push_back(entry);
        }
        envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> env;
        for (std::string& e : envText)
            env.push_back(e.data());
        env.push_back(nullptr);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
    }
    bool started() const { return pid_ > 0; }

    // Reads output until `needle` shows up or the deadline passes.
    bool waitFor(const std::string& needle, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (output_.find(needle, searched_) == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !readSome(static_cast<int>(left))) return false;
        }
        searched_ = output_.find(needle, searched_) + needle.size();
        return true;
    }
    // Waits for the exit; the status, or -1 on a timeout.
    int wait(double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            readSome(50);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                while (readSome(10)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    // Asks the process to end (SDL turns SIGTERM into a quit) and waits for it.
    int stop(double seconds) {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGTERM);
        return wait(seconds);
    }
    const std::string& output() const { return output_; }
    int outputFd() const { return out_; }

  private:
    bool readSome(int timeoutMs) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }
    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    size_t searched_ = 0;
};

// One virtual display for the whole binary; Xvfb picks a free number itself.
class VirtualDisplay {
  public:
    static VirtualDisplay& instance() {
        static VirtualDisplay display;
        return display;
    }
    bool ok() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

  private:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        xvfb_ = std::make_unique<Child>(std::vector<std::string>{
            "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        close(fds[1]);
        if (!xvfb_->started()) {
            error_ = "Xvfb cannot start (is the xvfb package installed?)";
            return;
        }
        pollfd p{fds[0], POLLIN, 0};
        char number[32] = {};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
            name_ = ":" + std::string(number, strcspn(number, "\n"));
        else
            error_ = "Xvfb did not report its display";
        close(fds[0]);
    }
    std::unique_ptr<Child> xvfb_;
    std::string name_, error_;
};

// Clicks at a point of the game's window, in window pixels.
bool click(const std::string& display, int x, int y) {
    const std::string command = "DISPLAY=" + display +
                                " xdotool search --sync --name '^Tidy Tot Home$' mousemove "
                                "--window %1 " +
                                std::to_string(x) + " " + std::to_string(y) + " click 1";
    return std::system(command.c_str()) == 0;
}

// Runs xdotool on the virtual display; true when it succeeded.
bool xdotool(const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + VirtualDisplay::instance().name() + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
}

// Waits in real time (the window runs on the wall clock) until `ready` holds.
bool waitUntil(const std::function<bool()>& ready, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// ------------------------------------------------------------------ the X side

// A connection of its own to the virtual display; each thread opens one.
class XConnection {
  public:
    XConnection() : display_(XOpenDisplay(VirtualDisplay::instance().name().c_str())) {}
    ~XConnection() {
        if (display_) XCloseDisplay(display_);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    Display* get() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // The window's size as the X server has it.
    std::pair<int, int> size(Window window) const {
        Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &w, &h, &border, &depth);
        return {static_cast<int>(w), static_cast<int>(h)};
    }
    // Where a point of the window lies on the screen.
    std::pair<int, int> onScreen(Window window, int x, int y) const {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root(), x, y, &rx, &ry, &child);
        return {rx, ry};
    }
    // A pixel of the window as the screen shows it (read from the screen: what
    // the X server keeps of an obscured window's own contents is undefined).
    Rgba pixel(Window window, int x, int y) const {
        const auto [sx, sy] = onScreen(window, x, y);
        XImage* image = XGetImage(display_, root(), sx, sy, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {0, 0, 0, 0};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                static_cast<uint8_t>(p), 255};
    }
    // A 32-bit property as numbers (Xlib hands format-32 items over as longs).
    std::vector<unsigned long> cardinals(Window window, const char* name) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 24,
                               False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data) XFree(data);
        return values;
    }
    // A window filled with one colour; an override-redirect one passes by the window manager.
    Window plainWindow(int x, int y, int w, int h, Rgba colour, bool overrideRedirect) const {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = (static_cast<unsigned long>(colour.r) << 16) |
                                      (static_cast<unsigned long>(colour.g) << 8) | colour.b;
        attributes.override_redirect = overrideRedirect;
        const Window window =
            XCreateWindow(display_, root(), x, y, static_cast<unsigned>(w),
                          static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWOverrideRedirect, &attributes);
        XMapRaised(display_, window);
        XSync(display_, False);
        return window;
    }
    // Asks the window manager to give the window the focus, as a task bar does.
    void activate(Window window) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // from a pager: no focus-stealing rules apply
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSync(display_, False);
    }

  private:
    Display* display_;
};

// The X window of an SDL window, or 0.
Window xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// A window manager (openbox) on the virtual display while it lives.
class WindowManager {
  public:
    WindowManager()
        : openbox_({"openbox", "--sm-disable"}, {"DISPLAY=" + VirtualDisplay::instance().name()}) {
        XConnection x;
        ready_ =
            openbox_.started() &&
            waitUntil([&] { return !x.cardinals(x.root(), "_NET_SUPPORTING_WM_CHECK").empty(); },
                      10);
    }
    ~WindowManager() {
        openbox_.stop(5);
        // Later windows must not think a manager is still there.
        XConnection x;
        XDeleteProperty(x.get(), x.root(), XInternAtom(x.get(), "_NET_SUPPORTING_WM_CHECK", False));
        XSync(x.get(), False);
    }
    bool ready() const { return ready_; }
    const std::string& output() const { return openbox_.output(); }

  private:
    Child openbox_;
    bool ready_ = false;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A screen with one button in the middle of the window, and the lifecycle calls
// it gets; like the game it stops its frames in the background.
struct ButtonApp : engine::Application {
    static inline std::atomic<int> clicks = 0, backgrounds = 0, foregrounds = 0;
    bool applicationDidFinishLaunching() override {
        engine::Director::instance().runWithScene(sceneOf([](engine::Layer* layer) {
            auto* button = engine::MenuItemImage::create("button.png", "button.png",
                                                         [](engine::MenuItemImage*) { ++clicks; });
            auto* menu = engine::Menu::create({button});
            menu->setPosition({512, 384});
            layer->addChild(menu);
        }));
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        engine::Director::instance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        engine::Director::instance().startAnimation();
    }
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(VirtualDisplay::instance().ok()) << VirtualDisplay::instance().error();
        setenv("DISPLAY", VirtualDisplay::instance().name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::nativeShutdown();
        engine::textureCache().add("button.png", solid(200, 100, {255, 200, 0, 255}));
        ButtonApp::clicks = ButtonApp::backgrounds = ButtonApp::foregrounds = 0;
        engine::setApplicationFactory([] { return std::make_unique<ButtonApp>(); });
        options.x = options.y = 0;
        options.sound = false;
    }
    void TearDown() override { engine::setApplicationFactory(nullptr); }
    sdl::WindowOptions options;
};

TEST_F(WindowTest, RunsInRealTimeDrawsFramesAndAnswersAClick) {
    uint64_t frames = 0, shown = 0;
    double seconds = 0;
    int firstDrawCalls = -1, stillDrawCalls = 0;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        frames = f.frame;
        seconds = f.seconds;
        shown += f.shown ? 1 : 0;
        if (firstDrawCalls < 0) firstDrawCalls = f.renderer->drawCallsLastFrame();
        if (f.frame > 10 && !f.shown) stillDrawCalls += f.renderer->drawCallsLastFrame();
        if (f.frame == 30) click(VirtualDisplay::instance().name(), 512, 384);
        return !(ButtonApp::clicks > 0 && f.seconds >= 3.0) && f.seconds < 20;
    };
    ASSERT_EQ(sdl::runWindowGame(options), 0);
    EXPECT_EQ(ButtonApp::clicks, 1);
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 20.0) << "the click never arrived";
    // Paced to at most 60 frames per second of real time. A loaded machine may
    // draw fewer; it must never run unpaced.
    EXPECT_GT(frames, 30u);
    EXPECT_LE(static_cast<double>(frames) / seconds, 70.0);
    // The button in one call, and the kept frame copied onto the window.
    EXPECT_EQ(firstDrawCalls, 2);
    // A still screen is drawn once and then left on screen as it is.
    EXPECT_LT(shown, frames / 2);
    EXPECT_EQ(stillDrawCalls, 0);
}

TEST_F(WindowTest, OneByOneWindowAndMinimisingNeitherCrashNorSpin) {
    enum class Stage { Start, Tiny, Minimised, Back } stage = Stage::Start;
    double stageStart = 0, cpuAtStage = 0, tinyCpu = 0, minimisedCpu = 0, minimisedSeconds = 0;
    engine::Size tinyFrame;
    auto restore = [](Uint32, void*) -> Uint32 {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&e);
        return 0;
    };
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        switch (stage) {
            case Stage::Start:
                if (f.seconds < 0.5) return true;
                SDL_SetWindowSize(window, 1, 1);
                stage = Stage::Tiny, stageStart = f.seconds, cpuAtStage = cpuSeconds();
                return true;
            case Stage::Tiny:
                if (f.seconds - stageStart < 1.0) return true;
                tinyFrame = engine::Director::instance().frameSize();
                tinyCpu = (cpuSeconds() - cpuAtStage) / (f.seconds - stageStart);
                {
                    // What a window manager reports when the window is iconified.
                    SDL_Event e{};
                    e.type = SDL_WINDOWEVENT;
                    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
                    SDL_PushEvent(&e);
                }
                SDL_AddTimer(1000, restore, nullptr);
                stage = Stage::Minimised, stageStart = f.seconds, cpuAtStage = cpuSeconds();
                return true;
            case Stage::Minimised:
                // The first frame after the restore.
                minimisedSeconds = f.seconds - stageStart;
                minimisedCpu = (cpuSeconds() - cpuAtStage) / minimisedSeconds;
                stage = Stage::Back, stageStart = f.seconds;
                return true;
            case Stage::Back:
                return f.seconds - stageStart < 0.3;
        }
        return false;
    };
    options.runSeconds = 20;
    ASSERT_EQ(sdl::runWindowGame(options), 0);
    ASSERT_EQ(stage, Stage::Back) << "the loop stopped before the window came back";
    EXPECT_EQ(tinyFrame, (engine::Size{1, 1}));
    EXPECT_LT(tinyCpu, 0.5) << "CPU share while 1 x 1";
    EXPECT_GE(minimisedSeconds, 0.9);
    EXPECT_LT(minimisedCpu, 0.1) << "CPU share while minimised";
    EXPECT_EQ(ButtonApp::backgrounds, 1);
    EXPECT_EQ(ButtonApp::foregrounds, 1);
}

// ------------------------------------------------------------------ input

// A screen that notes every touch set and back key it gets, in order: "began 1 2"
// is one set of the touches 1 and 2.
class InputLayer : public engine::Layer {
  public:
    static inline std::vector<std::string> events;
    static inline std::atomic<int> endedSets = 0, backgrounds = 0;
    static InputLayer* create() {
        auto* layer = new InputLayer();
        layer->init();
        layer->setTouchEnabled(true);
        layer->setBackKeyEnabled(true);
        return layer;
    }
    void onTouchesBegan(const engine::TouchSet& t) override { note("began", t); }
    void onTouchesMoved(const engine::TouchSet& t) override { note("moved", t); }
    void onTouchesEnded(const engine::TouchSet& t) override { note("ended", t); }
    void onTouchesCancelled(const engine::TouchSet& t) override { note("cancelled", t); }
    void onBackKey() override { events.push_back("back"); }

  private:
    void note(const char* phase, const engine::TouchSet& touches) {
        std::string line = phase;
        for (const engine::Touch* touch : touches)
            line += " " + std::to_string(touch->id);
        events.push_back(line);
        if (line.rfind("ended", 0) == 0) ++endedSets;
    }
};

struct InputApp : engine::Application {
    bool applicationDidFinishLaunching() override {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(InputLayer::create());
        engine::Director::instance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        InputLayer::events.push_back("background");
        ++InputLayer::backgrounds;
    }
    void applicationWillEnterForeground() override { InputLayer::events.push_back("foreground"); }
};

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST_F(WindowTest, KeysFingersMouseAndFocusReachTheGame) {
    InputLayer::events.clear();
    engine::setApplicationFactory([] { return std::make_unique<InputApp>(); });
    // Each step's events go out in one frame; the next step waits two frames.
    const std::vector<std::vector<SDL_Event>> steps = {
        {keyDown(SDLK_ESCAPE)},
        {keyDown(SDLK_BACKSPACE)},
        {keyDown(SDLK_AC_BACK)},
        {keyDown(SDLK_a)},  // not a back key
        // Two fingers down in one frame are one set, then one moves and both lift together.
        {finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 72, 0.75f, 0.5f)},
        {finger(SDL_FINGERMOTION, 72, 0.7f, 0.5f)},
        {finger(SDL_FINGERUP, 71, 0.25f, 0.5f), finger(SDL_FINGERUP, 72, 0.7f, 0.5f)},
        // A tap within one frame: down, two moves (one set), up; numbers start again at 1.
        {finger(SDL_FINGERDOWN, 73, 0.2f, 0.2f), finger(SDL_FINGERMOTION, 73, 0.3f, 0.2f),
         finger(SDL_FINGERMOTION, 73, 0.4f, 0.2f), finger(SDL_FINGERUP, 73, 0.4f, 0.2f)},
        // A finger lifts and a new one lands in the same frame: the new one gets a
        // number of its own, not that of the touch ending beside it.
        {finger(SDL_FINGERDOWN, 74, 0.2f, 0.2f)},
        {finger(SDL_FINGERUP, 74, 0.2f, 0.2f), finger(SDL_FINGERDOWN, 75, 0.6f, 0.6f)},
        {finger(SDL_FINGERUP, 75, 0.6f, 0.6f)},
        // The mouse is touch 0: pressed, released and pressed again within one frame
        // it begins, ends and begins in that order. A focus loss then cancels it and
        // sends the game to the background.
        {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), mouseButton(SDL_MOUSEBUTTONUP, 100, 100),
         mouseButton(SDL_MOUSEBUTTONDOWN, 120, 100)},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {keyDown(SDLK_F11)},
        {},
        {},
        {keyDown(SDLK_F11)},
        {},
        {},
    };
    size_t step = 0;
    uint64_t nextAt = 0;
    std::vector<bool> fullscreen;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        if (f.frame < 10 || f.frame < nextAt) return true;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        if (step >= 15)  // the steps after each F11 look at the window
            fullscreen.push_back(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
        if (step == steps.size()) return false;
        for (SDL_Event e : steps[step]) {
            e.key.windowID = e.window.windowID = SDL_GetWindowID(window);
            SDL_PushEvent(&e);
        }
        ++step;
        nextAt = f.frame + 2;
        return true;
    };
    options.runSeconds = 20;
    ASSERT_EQ(sdl::runWindowGame(options), 0);
    ASSERT_EQ(step, steps.size());
    // The pause is immediate; the cancel arrives with the next frame's touches.
    const std::vector<std::string> expected = {"back",       "back",        "back",       //
                                               "began 1 2",  "moved 2",     "ended 1 2",  //
                                               "began 1",    "moved 1",     "ended 1",    //
                                               "began 1",    "began 2",     "ended 1",
                                               "ended 2",                               //
                                               "began 0",    "ended 0",     "began 0",  //
                                               "background", "cancelled 0", "foreground"};
    EXPECT_EQ(InputLayer::events, expected);
    // After the first F11 the window is fullscreen, after the second it is not.
    ASSERT_EQ(fullscreen.size(), 6u);
    EXPECT_TRUE(fullscreen[2]);
    EXPECT_FALSE(fullscreen[5]);
}

// ------------------------------------------------------------------ the window itself

TEST_F(WindowTest, ShowsTheIconFoundAmongTheAssets) {
    const std::string folder = ::testing::TempDir() + "/window_icon_assets";
    std::filesystem::create_directories(folder);
    const engine::Image icon = picture(24, 16, [](int x, int y) {
        return Rgba{static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 15), 90, 255};
    });
    std::string why;
    ASSERT_TRUE(engine::writePng(folder + "/tidytot-icon.png", icon, &why)) << why;
    const std::vector<std::string> folders = engine::assetFolders().folders();
    engine::assetFolders().addFolderInFront(folder);
    std::vector<unsigned long> property;
    options.afterFrame = [&](const sdl::FrameInfo&) {
        XConnection x;
        property = x.cardinals(xWindowOf(SDL_GL_GetCurrentWindow()), "_NET_WM_ICON");
        return false;
    };
    options.runSeconds = 10;
    const int status = sdl::runWindowGame(options);
    engine::assetFolders().setFolders(folders);
    ASSERT_EQ(status, 0);
    // Width, height, then one ARGB number per pixel, rows from the top.
    ASSERT_EQ(property.size(), 2u + 24 * 16);
    EXPECT_EQ(property[0], 24u);
    EXPECT_EQ(property[1], 16u);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const Rgba c = pixelAt(icon, x, y);
            const unsigned long argb = 0xff000000ul | (static_cast<unsigned long>(c.r) << 16) |
                                       (static_cast<unsigned long>(c.g) << 8) | c.b;
            ASSERT_EQ(property[2 + static_cast<size_t>(y) * 24 + x] & 0xfffffffful, argb)
                << "pixel " << x << ", " << y;
        }
    }
}

// Without a window manager SDL believes in a full screen that never came; the
// picture follows the size the window really has, after F11 and after a resize.
TEST_F(WindowTest, PictureFollowsTheRealWindowSizeWithoutAWindowManager) {
    struct Look {
        int xWidth = 0, xHeight = 0;
        engine::Size frame;
        GLint viewport[4] = {};
    };
    std::vector<Look> looks;
    int stage = 0;
    uint64_t nextAt = 20;
    XConnection x;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        if (f.frame < nextAt) return true;
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        const Window xWindow = xWindowOf(window);
        if (stage > 0) {
            Look look;
            std::tie(look.xWidth, look.xHeight) = x.size(xWindow);
            look.frame = engine::Director::instance().frameSize();
            glGetIntegerv(GL_VIEWPORT, look.viewport);
            looks.push_back(look);
        }
        nextAt = f.frame + 20;
        switch (stage++) {
            case 0:
            case 1: {
                SDL_Event e = keyDown(SDLK_F11);
                e.key.windowID = SDL_GetWindowID(window);
                SDL_PushEvent(&e);
                return true;
            }
            case 2:  // as a window manager or a user's tool would
                XResizeWindow(x.get(), xWindow, 800, 600);
                XSync(x.get(), False);
                return true;
            default:
                return false;
        }
    };
    options.runSeconds = 20;
    ASSERT_EQ(sdl::runWindowGame(options), 0);
    ASSERT_EQ(looks.size(), 3u);
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look& look = looks[i];
        SCOPED_TRACE("look " + std::to_string(i));
        EXPECT_EQ(look.frame.width, static_cast<float>(look.xWidth));
        EXPECT_EQ(look.frame.height, static_cast<float>(look.xHeight));
        EXPECT_EQ(look.viewport[2], look.xWidth);
        EXPECT_EQ(look.viewport[3], look.xHeight);
    }
    EXPECT_EQ(looks[2].xWidth, 800);
    EXPECT_EQ(looks[2].xHeight, 600);
}

// ------------------------------------------------------------------ sound

TEST(MixLimiter, LeavesRoomKeepsEverySampleUnderTheCeilingAndRecovers) {
    constexpr int kRate = 1000;
    engine::MixLimiter limiter(kRate);
    // Quiet sound passes with the fixed gain only.
    std::vector<float> quiet = {0.5f, -0.5f, 0.25f, -0.25f};
    limiter.process(quiet.data(), 2, 2);
    EXPECT_FLOAT_EQ(quiet[0], 0.5f * engine::MixLimiter::kGain);
    EXPECT_FLOAT_EQ(quiet[3], -0.25f * engine::MixLimiter::kGain);
    // Four loud effects at once sum far beyond full scale.
    std::vector<float> loud;
    for (int i = 0; i < kRate / 10; ++i)
        loud.insert(loud.end(), {3.2f * std::sin(i * 0.3f), -3.2f * std::sin(i * 0.3f)});
    limiter.process(loud.data(), kRate / 10, 2);
    float peak = 0;
    for (float v : loud)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, engine::MixLimiter::kCeiling);
    EXPECT_GT(peak, engine::MixLimiter::kCeiling * 0.99f);
    EXPECT_LT(limiter.reduction(), 0.5f);
    // A second of silence later the full gain is back.
    std::vector<float> silence(2 * kRate, 0.0f);
    limiter.process(silence.data(), kRate, 2);
    EXPECT_GT(limiter.reduction(), 0.99f);
}

// What the engine does not decode itself (here a mu-law WAV file; MP3 and Ogg
// files of a real assets folder alike) SDL2_mixer decodes from the bytes read,
// and it plays.
TEST(MixerAudio, PlaysWhatOnlySdlDecodes) {
    const std::filesystem::path dir = ::testing::TempDir() + "/mixer_decode";
    std::filesystem::create_directories(dir);
    std::string bytes = "RIFF";
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    put(36 + 800, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(7, 2);  // mu-law
    put(1, 2);
    put(8000, 4);
    put(8000, 4);
    put(1, 2);
    put(8, 2);
    bytes += "data";
    put(800, 4);
    bytes += std::string(800, static_cast<char>(0x8F));
    std::ofstream(dir / "mulaw.wav", std::ios::binary) << bytes;

    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
    std::string why;
    auto mixer = sdl::MixerAudio::open(&why);
    ASSERT_TRUE(mixer) << why;
    std::vector<std::string> lines;
    const int sink = engine::addLogSink([&](std::string_view line) { lines.emplace_back(line); });
    const std::vector<std::string> saved = engine::assetFolders().folders();
    engine::assetFolders().setFolders({dir.string()});
    mixer->playBackgroundMusic("mulaw.mp3", true);
    EXPECT_TRUE(mixer->isBackgroundMusicPlaying());
    engine::assetFolders().setFolders(saved);
    engine::removeLogSink(sink);
    mixer.reset();
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(lines.empty()) << lines.front();
    std::filesystem::remove_all(dir);
}

// Samples at full scale in what SDL's disk audio driver wrote, and the loudest sample.
struct Loudness {
    size_t samples = 0, atFullScale = 0;
    double peak = 0;
};

Loudness measure(const std::string& rawFile, SDL_AudioFormat format) {
    std::ifstream in(rawFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Loudness l;
    auto count = [&](double value) {  // value in full-scale units
        ++l.samples;
        l.peak = std::max(l.peak, std::fabs(value));
        if (std::fabs(value) >= 1.0) ++l.atFullScale;
    };
    if (format == AUDIO_F32SYS) {
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            float v = 0;
            std::memcpy(&v, bytes.data() + i, 4);
            count(v);
        }
    } else if (format == AUDIO_S16SYS) {
        for (size_t i = 0; i + 2 <= bytes.size(); i += 2) {
            int16_t v = 0;
            std::memcpy(&v, bytes.data() + i, 2);
            count(v >= 0 ? v / 32767.0 : v / 32768.0);
        }
    }
    return l;
}

// The sofa task's busiest moments, overlapped as quick hands make them: two
// items put away a few frames apart, each with its bin's sound, the sparkle and
// a reward voice, then the task's end over them, all over the music.
TEST_F(WindowTest, OverlappingEffectsNeverReachFullScale) {
    const std::string raw = ::testing::TempDir() + "/window_mix.raw";
    std::remove(raw.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    const std::map<uint64_t, std::vector<std::string>> script = {
        {10, {"dustbin 1.mp3", "object particle.mp3", "wow you did it so smartly.mp3"}},
        {14, {"dustbin 2.mp3", "object particle.mp3", "touch tap_sofa_cloth.mp3"}},
        {16, {"dustbin 1.mp3", "object particle.mp3", "other button.mp3"}},
        {40, {"main screen particle.mp3", "wow you did it so smartly.mp3", "dustbin 2.mp3"}},
        {42, {"main screen particle.mp3", "object particle.mp3"}},
    };
    SDL_AudioFormat format = 0;
    options.sound = true;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        if (f.frame == 1) {
            int rate = 0, channels = 0;
            Mix_QuerySpec(&rate, &format, &channels);
            engine::audio().setBackgroundMusicVolume(1.0f);
            engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
        }
        if (auto it = script.find(f.frame); it != script.end())
            for (const std::string& file : it->second)
                engine::audio().playEffect(file);
        return f.frame < 150;
    };
    options.runSeconds = 20;
    const int status = sdl::runWindowGame(options);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(status, 0);
    const Loudness l = measure(raw, format);
    ASSERT_GT(l.samples, 44100u) << "the disk driver wrote too little";
    std::printf("mix: %zu of %zu samples at full scale (%.3f %%), peak %.3f of full scale\n",
                l.atFullScale, l.samples, 100.0 * static_cast<double>(l.atFullScale) / l.samples,
                l.peak);
    EXPECT_GT(l.peak, 0.3) << "the effects did not play";
    EXPECT_EQ(l.atFullScale, 0u);
    EXPECT_LE(l.peak, engine::MixLimiter::kCeiling + 1e-4);
}

// ------------------------------------------------------------------ under a window manager

// The window game runs on this thread while `drive` acts on the X display from
// another; the game ends when `drive` returns (it gets the game's X window).
// `frames` counts the frames the game has drawn.
int runDriven(sdl::WindowOptions& options,
              const std::function<void(Window game, const std::atomic<uint64_t>& frames)>& drive) {
    std::atomic<Window> game = 0;
    std::atomic<uint64_t> frames = 0;
    std::thread driver;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        frames = f.frame;
        if (!driver.joinable()) {
            game = xWindowOf(SDL_GL_GetCurrentWindow());
            driver = std::thread([&] {
                drive(game, frames);
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            });
        }
        return true;
    };
    options.runSeconds = 30;
    const int status = sdl::runWindowGame(options);
    if (driver.joinable()) driver.join();
    return status;
}

class ManagedWindowTest : public WindowTest {
  protected:
    static void SetUpTestSuite() { manager = std::make_unique<WindowManager>(); }
    static void TearDownTestSuite() { manager.reset(); }
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(manager->ready()) << "openbox did not start: " << manager->output();
    }
    static inline std::unique_ptr<WindowManager> manager;
};

TEST_F(ManagedWindowTest, TheClickThatFocusesTheWindowStartsADrag) {
    InputLayer::events.clear();
    InputLayer::endedSets = InputLayer::backgrounds = 0;
    engine::setApplicationFactory([] { return std::make_unique<InputApp>(); });
    bool wentToBackground = false;
    const int status = runDriven(options, [&](Window game, const std::atomic<uint64_t>&) {
        XConnection x;
        // Another window takes the focus, as when a parent clicked elsewhere.
        const Window other = x.plainWindow(1100, 850, 120, 100, {40, 40, 200, 255}, false);
        x.activate(other);
        wentToBackground = waitUntil([] { return InputLayer::backgrounds > 0; }, 5);
        const std::string id = std::to_string(game);
        xdotool("mousemove --window " + id + " 300 300 mousedown 1 mousemove --window " + id +
                " 350 320 mousemove --window " + id + " 400 340 mouseup 1");
        waitUntil([] { return InputLayer::endedSets > 0; }, 5);
        XDestroyWindow(x.get(), other);
        XSync(x.get(), False);
    });
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(wentToBackground) << "the other window never took the focus";
    const std::vector<std::string>& events = InputLayer::events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "background");
    const auto began = std::find(events.begin(), events.end(), "began 0");
    ASSERT_NE(began, events.end()) << "the focusing click was dropped";
    EXPECT_NE(std::find(began, events.end(), "moved 0"), events.end());
    EXPECT_NE(std::find(began, events.end(), "ended 0"), events.end());
    EXPECT_NE(std::find(events.begin(), began, "foreground"), began);
}

TEST_F(ManagedWindowTest, AnExposeInTheBackgroundShowsTheLastFrameAgain) {
    const Rgba button{255, 200, 0, 255}, cover{220, 30, 30, 255};
    Rgba underCover, afterCover;
    int framesInBackground = -1;
    const int status = runDriven(options, [&](Window game, const std::atomic<uint64_t>& frames) {
        XConnection x;
        waitUntil([&] { return x.pixel(game, 512, 384) == button; }, 5);
        const Window other = x.plainWindow(1100, 850, 120, 100, {40, 40, 200, 255}, false);
        x.activate(other);
        if (!waitUntil([] { return ButtonApp::backgrounds > 0; }, 5)) return;
        const uint64_t framesAtBackground = frames;
        // A window passes across the middle of the game's and goes again.
        const auto [left, top] = x.onScreen(game, 412, 334);
        const Window passing = x.plainWindow(left, top, 200, 100, cover, true);
        underCover = x.pixel(game, 512, 384);
        XDestroyWindow(x.get(), passing);
        XSync(x.get(), False);
        waitUntil([&] { return x.pixel(game, 512, 384) == button; }, 3);
        afterCover = x.pixel(game, 512, 384);
        framesInBackground = static_cast<int>(frames - framesAtBackground);
        XDestroyWindow(x.get(), other);
        XSync(x.get(), False);
    });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ButtonApp::backgrounds, 1);
    EXPECT_EQ(underCover, cover) << "the passing window did not cover the game";
    EXPECT_EQ(afterCover, button) << "the window was not repainted";
    EXPECT_EQ(framesInBackground, 0) << "the game drew frames in the background";
}

// ------------------------------------------------------------------ the real game

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileHolds(const std::string& path, const std::string& needle, double seconds) {
    return waitUntil([&] { return readFile(path).find(needle) != std::string::npos; }, seconds);
}

// A fresh folder under the test's temporary one.
std::string freshFolder(const std::string& name) {
    const std::string folder = ::testing::TempDir() + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The log goes to the file; standard error stays quiet while a child plays.
TEST_F(WindowTest, GameReachesTheLevelMapFromAClickOnPlayWithAQuietStandardError) {
    const std::string folder = freshFolder("window_game");
    const std::string log = folder + "/state/tidytot/tidytot.log";
    const std::string errors = folder + "/stderr.txt";
    Child game({TIDYTOT_BINARY, "--quit-after", "30", "--settings", folder + "/settings"},
               {"TIDYTOT_REPORT_STARTUP=1", "XDG_STATE_HOME=" + folder + "/state"}, errors);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("first frame on screen after", 15)) << game.output();
    ASSERT_TRUE(fileHolds(log, "scene: HelloWorld", 15)) << readFile(log);
    // The play button rests at design (697, 281): window pixel (697, 768 - 281).
    bool onMap = false;
    for (int attempt = 0; attempt < 20 && !onMap; ++attempt) {
        click(VirtualDisplay::instance().name(), 697, 768 - 281);
        onMap = fileHolds(log, "scene: Main_playarea", 1.0);
    }
    EXPECT_TRUE(onMap) << readFile(log);
    EXPECT_EQ(game.stop(10), 0);
    const std::string logged = readFile(log);
    EXPECT_NE(logged.find("TouchesBegans"), std::string::npos) << logged;
    EXPECT_NE(logged.find("host: "), std::string::npos) << logged;
    EXPECT_EQ(readFile(errors), "");
}

// --verbose prints every line; otherwise only the lines that report a fault
// reach standard error. Every line is in the log file either way, and the
// previous run's log is kept beside it.
TEST_F(WindowTest, StandardErrorHoldsFaultsOrWithVerboseEveryLine) {
    const std::string folder = freshFolder("window_log");
    const std::string state = "XDG_STATE_HOME=" + folder + "/state";
    const std::string log = folder + "/state/tidytot/tidytot.log";
    const std::string kSplashMissing = "missing image: Splash_ipad_landscape@Normal.png";
    struct Case {
        std::vector<std::string> arguments, environment;
        std::string onStderr, notOnStderr;
    };
    // A sound library configured with no card: the game says so in its one
    // line, the library's own complaints stay off standard error.
    const std::string noCard = folder + "/no-sound-card.conf";
    std::ofstream(noCard) << "# no card, no default device\n";
    const Case cases[] = {
        {{"--verbose"}, {state}, "scene: SplashScreen", kSplashMissing},
        {{},
         {state, "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + noCard},
         "audio: no sound device",
         "ALSA lib"},
        {{},
         {state, "TIDYTOT_GENERATED_ASSETS=" + folder + "/no-assets"},
         "missing image",
         "scene: SplashScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onStderr);
        std::vector<std::string> argv = {TIDYTOT_BINARY, "--quit-after", "1.5", "--settings",
                                         folder + "/settings"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        Child game(argv, c.environment, folder + "/stderr.txt");
        ASSERT_TRUE(game.started());
        EXPECT_EQ(game.wait(20), 0) << game.output();
        const std::string errors = readFile(folder + "/stderr.txt");
        EXPECT_NE(errors.find(c.onStderr), std::string::npos) << errors;
        EXPECT_EQ(errors.find(c.notOnStderr), std::string::npos) << errors;
        const std::string logged = readFile(log);
        EXPECT_NE(logged.find("scene: SplashScreen"), std::string::npos) << logged;
    }
    const std::string previous = readFile(folder + "/state/tidytot/tidytot.previous.log");
    EXPECT_EQ(previous.find(kSplashMissing), std::string::npos) << "not the previous run's log";
    EXPECT_NE(previous.find("scene: SplashScreen"), std::string::npos) << previous;
}

TEST(WindowFailures, NoDisplayIsOneLineAndExitThree) {
    Child game({TIDYTOT_BINARY, "--quit-after", "1"},
               {"DISPLAY=:999", "WAYLAND_DISPLAY=", "XDG_STATE_HOME=" + ::testing::TempDir()});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.wait(30), 3);
    EXPECT_NE(game.output().find("tidytot: cannot open a window"), std::string::npos)
        << game.output();
    EXPECT_EQ(std::count(game.output().begin(), game.output().end(), '\n'), 1) << game.output();
}

TEST(WindowFailures, NoGlContextHeadlessIsOneLineAndExitThree) {
    // No EGL vendor can be found: the context cannot be made.
    Child game({TIDYTOT_BINARY, "--headless", "--seconds", "1", "--screenshot-at", "0.5",
                ::testing::TempDir() + "/never.png"},
               {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json",
                "__EGL_VENDOR_LIBRARY_DIRS=/nonexistent"});
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.wait(30), 3);
    EXPECT_NE(game.output().find("tidytot: no GL context"), std::string::npos) << game.output();
    EXPECT_EQ(std::count(game.output().begin(), game.output().end(), '\n'), 1) << game.output();
}

}  // namespace
}  // namespace rendertest
