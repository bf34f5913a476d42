// window_test.cpp - the desktop window under a virtual X display (Xvfb): it
// runs in real time, draws frames, answers a synthetic mouse click (xdotool),
// survives a 1 x 1 window and minimising without spinning, and the real game
// reaches the level map from a click on the title's play button. Failures to
// open a window or a GL context are reported in one line.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/layer.h"
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/texture.h"
#include "gles2/renderer.h"
#include "render_fixture.h"
#include "sdl/window.h"

extern char** environ;

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard output (and error) on a pipe.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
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

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A screen with one button in the middle of the window, and the lifecycle calls it gets.
struct ButtonApp : engine::Application {
    static inline int clicks = 0, backgrounds = 0, foregrounds = 0;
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
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }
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
    uint64_t frames = 0;
    double seconds = 0;
    int drawCalls = 0;
    options.afterFrame = [&](const sdl::FrameInfo& f) {
        frames = f.frame;
        seconds = f.seconds;
        drawCalls = f.renderer->drawCallsLastFrame();
        if (f.frame == 30) click(VirtualDisplay::instance().name(), 512, 384);
        return !(ButtonApp::clicks > 0 && f.seconds >= 3.0) && f.seconds < 20;
    };
    ASSERT_EQ(sdl::runWindowGame(options), 0);
    EXPECT_EQ(ButtonApp::clicks, 1);
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 20.0) << "the click never arrived";
    // Paced at 60 frames per second of real time.
    EXPECT_NEAR(static_cast<double>(frames) / seconds, 60.0, 10.0);
    EXPECT_EQ(drawCalls, 1);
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

// A screen that notes every touch and back key it gets, in order.
class InputLayer : public engine::Layer {
  public:
    static inline std::vector<std::string> events;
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
        for (const engine::Touch* touch : touches)
            events.push_back(std::string(phase) + " " + std::to_string(touch->id));
    }
};

struct InputApp : engine::Application {
    bool applicationDidFinishLaunching() override {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(InputLayer::create());
        engine::Director::instance().runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { InputLayer::events.push_back("background"); }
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
        // Two fingers down together, then one moves and both lift: two touch ids.
        {finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 72, 0.75f, 0.5f)},
        {finger(SDL_FINGERMOTION, 72, 0.7f, 0.5f)},
        {finger(SDL_FINGERUP, 71, 0.25f, 0.5f), finger(SDL_FINGERUP, 72, 0.7f, 0.5f)},
        // The mouse is touch 0; a focus loss cancels it and sends the game to the background.
        {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100)},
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
        if (step >= 11)  // the steps after each F11 look at the window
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
    const std::vector<std::string> expected = {
        "back",    "back",    "back",    "began 1",    "began 2",     "moved 2",
        "ended 1", "ended 2", "began 0", "background", "cancelled 0", "foreground"};
    EXPECT_EQ(InputLayer::events, expected);
    // After the first F11 the window is fullscreen, after the second it is not.
    ASSERT_EQ(fullscreen.size(), 6u);
    EXPECT_TRUE(fullscreen[2]);
    EXPECT_FALSE(fullscreen[5]);
}

// ------------------------------------------------------------------ the real game

TEST_F(WindowTest, GameReachesTheLevelMapFromAClickOnPlay) {
    const std::string settings = ::testing::TempDir() + "/window_game_settings";
    std::remove(settings.c_str());
    Child game({TIDYTOT_BINARY, "--quit-after", "30", "--settings", settings},
               {"TIDYTOT_REPORT_STARTUP=1"});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("first frame on screen after", 15)) << game.output();
    ASSERT_TRUE(game.waitFor("scene: HelloWorld", 15)) << game.output();
    // The play button rests at design (697, 281): window pixel (697, 768 - 281).
    bool onMap = false;
    for (int attempt = 0; attempt < 20 && !onMap; ++attempt) {
        click(VirtualDisplay::instance().name(), 697, 768 - 281);
        onMap = game.waitFor("scene: Main_playarea", 1.0);
    }
    EXPECT_TRUE(onMap) << game.output();
}

TEST(WindowFailures, NoDisplayIsOneLineAndExitThree) {
    Child game({TIDYTOT_BINARY, "--quit-after", "1"}, {"DISPLAY=:999", "WAYLAND_DISPLAY="});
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
