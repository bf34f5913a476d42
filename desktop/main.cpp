// main.cpp - the desktop program: the game in an SDL2 window, or headless on
// the virtual clock (a scenario script, screenshots drawn on an EGL
// surfaceless context).
//
//   tidytot [--lang CODE] [--assets DIR] [--apk FILE] [--settings PATH] [--quit-after SECONDS]
//           [--verbose]
//   tidytot --headless --script FILE [--settings PATH] [--assets DIR] [--apk FILE] [--lang CODE]
//           [--screenshot-at SECONDS FILE]... [--screens DIR]
//   tidytot --headless --seconds N [...]          (no script: launch and run N seconds)
//   tidytot --headless --soak SECONDS [--seed N] [--settings PATH] [--lang CODE]
//           (random input, invariants checked; soak.h)
//   tidytot --headless --child TASK|game [--seed N] [--child-script FILE]
//           (a simulated child plays from what is drawn; child_player.h)
//   tidytot --help
//
// The window game keeps its settings in $XDG_DATA_HOME/tidytot/settings
// (~/.local/share/tidytot/settings) and writes its log to
// $XDG_STATE_HOME/tidytot/tidytot.log (~/.local/state/tidytot/tidytot.log),
// printing only the lines that report a fault unless started with --verbose.
// --apk FILE reads every asset from an application package (its assets/ folder)
// instead of the generated folder, as a device does; --assets DIR still goes in
// front of it. Exit status 3: no window or GL context.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/game.h"
#include "asset_location.h"
#include "child_player.h"
#include "engine/assets.h"
#include "engine/host.h"
#include "engine/language.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "headless/harness.h"
#include "log_file.h"
#include "scenario.h"
#include "soak.h"

#ifdef TIDYTOT_HAS_EGL
#include "egl/headless_context.h"
#include "gles2/renderer.h"
#endif
#ifdef TIDYTOT_HAS_WINDOW
#include "sdl/window.h"
#endif

namespace {

// Exit status when no window or GL context can be made.
constexpr int kNoGraphics = 3;
// A screen is photographed this long after it starts (its entrance has played).
constexpr double kScreenSettleSeconds = 1.0;

struct CommandLine {
    bool headless = false;
    std::string script;
    std::string settings;
    std::string assets;
    std::string apk;
    std::string lang;
    std::vector<std::pair<double, std::string>> screenshotsAt;
    std::string screensFolder;
    double seconds = 0;
    double quitAfter = 0;
    double soakSeconds = 0;
    std::string child;        // --child: a task's class name or "game"
    std::string childScript;  // where the child writes what it played
    uint64_t seed = 1;
    bool verbose = false;
    bool help = false;
    bool ok = true;
    std::string error;
};

// The whole text must be a number: "1.5" passes, while "1.5s" leaves end at the "s" and is
// refused. Empty, negative and NaN values are refused too. out is written even then, so callers go
// by the result.
bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0;
}

CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    for (int i = 1; i < argc && cl.ok; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                cl.ok = false;
                cl.error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        auto seconds = [&](double& into) {
            std::string text;
            if (!value(text)) return false;
            if (!parseSeconds(text, into)) {
                cl.ok = false;
                cl.error = arg + " needs a number of seconds, not " + text;
                return false;
            }
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--script") {
            value(cl.script);
        } else if (arg == "--settings") {
            value(cl.settings);
        } else if (arg == "--assets") {
            value(cl.assets);
        } else if (arg == "--apk") {
            value(cl.apk);
        } else if (arg == "--lang") {
            value(cl.lang);
        } else if (arg == "--screenshot-at") {
            double at = 0;
            std::string file;
            if (seconds(at) && value(file)) cl.screenshotsAt.emplace_back(at, file);
        } else if (arg == "--screens") {
            value(cl.screensFolder);
        } else if (arg == "--seconds") {
            seconds(cl.seconds);
        } else if (arg == "--quit-after") {
            seconds(cl.quitAfter);
        } else if (arg == "--verbose") {
            cl.verbose = true;
        } else if (arg == "--soak") {
            seconds(cl.soakSeconds);
        } else if (arg == "--child") {
            value(cl.child);
        } else if (arg == "--child-script") {
            value(cl.childScript);
        } else if (arg == "--seed") {
            std::string text;
            char* end = nullptr;
            if (value(text)) cl.seed = std::strtoull(text.c_str(), &end, 10);
            if (cl.ok && (text.empty() || !end || *end || text[0] == '-')) {
                cl.ok = false;
                cl.error = "--seed needs a whole number, not " + text;
            }
        } else {
            cl.ok = false;
            cl.error = "unknown option " + arg;
        }
    }
    return cl;
}

// $VARIABLE, or ~/FALLBACK, or "" when neither is set.
std::string xdgFolder(const char* variable, const char* fallback) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/" + fallback;
    return "";
}

// With neither variable set, the settings go to a file in the current directory. Only the window
// build calls this, hence maybe_unused.
[[maybe_unused]] std::string defaultSettingsPath() {
    const std::string base = xdgFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? "tidytot-settings" : base + "/tidytot/settings";
}

// The generated folder beside this program, or the package given; real assets in front.
// Called once a log sink is in place, so a package that cannot be read is said there.
void useAssetSource(const CommandLine& cl) {
    if (!cl.apk.empty()) engine::assetFolders().usePackage(cl.apk);
    if (!cl.assets.empty()) engine::assetFolders().addFolderInFront(cl.assets);
}

// ------------------------------------------------------------------ the window's log

// Every line of the platform log goes to the log file; standard error gets the
// faults only, or everything with --verbose. The log of the previous run is
// kept beside it as tidytot.previous.log; a second copy running at the same
// time writes a log of its own (log_file.h).
class WindowLog {
  public:
    explicit WindowLog(bool verbose) : verbose_(verbose) {
        const std::string base = xdgFolder("XDG_STATE_HOME", ".local/state");
        bool shared = false;
        if (!base.empty()) {
            const std::filesystem::path folder = std::filesystem::path(base) / "tidytot";
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            const desktop::LogFile log = desktop::openLogFile(folder, getpid());
            path_ = log.path;
            file_ = log.file;
            shared = log.sharedFolder;
        }
        handle_ = engine::addLevelledLogSink(
            [this](engine::LogLevel level, std::string_view line) { write(level, line); });
        if (file_ && shared)
            engine::logf("log: another copy of the game is running; this one writes %s",
                         path_.c_str());
        if (!file_)
            engine::logf(
                engine::LogLevel::Warning,
                "log: cannot write the log file %s; only faults are shown",
                path_.empty() ? "(neither $XDG_STATE_HOME nor $HOME is set)" : path_.c_str());
    }
    ~WindowLog() {
        engine::removeLogSink(handle_);
        if (file_) std::fclose(file_);
    }
    WindowLog(const WindowLog&) = delete;
    WindowLog& operator=(const WindowLog&) = delete;

  private:
    void write(engine::LogLevel level, std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex_);
        const int length = static_cast<int>(line.size());
        if (file_) {
            std::fprintf(file_, "%.*s\n", length, line.data());
            std::fflush(file_);  // the lines survive a crash or a kill
        }
        // The faults are the errors and warnings.
        if (verbose_ || level != engine::LogLevel::Info)
            std::fprintf(stderr, "%.*s\n", length, line.data());
    }

    bool verbose_;
    std::string path_;
    std::FILE* file_ = nullptr;
    int handle_ = 0;
    std::mutex mutex_;
};

// ------------------------------------------------------------------ headless drawing

#ifdef TIDYTOT_HAS_EGL
// Draws only when a picture is wanted: the frame's look depends on the scene
// alone (canvases keep their draws until drawn), so skipping the other frames
// changes no screenshot and keeps scripts fast.
class HeadlessCamera : public engine::Renderer {
  public:
    // Only references to the context, renderer and harness are kept, so all three must outlive the
    // camera.
    HeadlessCamera(egl::HeadlessContext& context, gles2::Renderer& renderer,
                   const headless::Harness& harness, std::vector<std::pair<double, std::string>> at,
                   std::string screensFolder)
        : context_(context),
          renderer_(renderer),
          harness_(harness),
          at_(std::move(at)),
          screensFolder_(std::move(screensFolder)) {
        // Sorting by time lets next_ walk the list once, whatever order the options came in.
        std::sort(at_.begin(), at_.end());
    }

    void drawFrame(engine::Director& director) override {
        const double now = director.time();
        // The small tolerance accepts a clock that rounding left just short: a picture asked for
        // at 0.5 is taken at 0.4999999999. The loop takes every picture due by this frame, not
        // just one.
        while (next_ < at_.size() && at_[next_].first <= now + 1e-9)
            shoot(director, at_[next_++].second);
        if (screensFolder_.empty()) return;
        const auto& started = harness_.screensStarted();
        if (started.size() > screensSeen_) {
            // Only the newest screen is kept. If one starts at 3.0 it is due at 4.0, but another
            // starting at 3.6 replaces it and is due at 4.6, so the first gets no picture.
            screensSeen_ = started.size();
            pendingScreen_ = started.back();
            screenDue_ = now + kScreenSettleSeconds;
        }
        if (!pendingScreen_.empty() && now + 1e-9 >= screenDue_) shootScreen(director);
    }

    // The script ended: a screen still waiting for its picture gets it now.
    void finish(engine::Director& director) {
        if (!pendingScreen_.empty()) shootScreen(director);
    }

    bool shoot(engine::Director& director, const std::string& path, std::string* error = nullptr) {
        const engine::Size frame = director.frameSize();
        std::string why;
        bool ok = context_.resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
        if (ok) {
            renderer_.drawFrame(director);
            ok = renderer_.screenshot(path, &why);
        } else {
            why = "cannot make a framebuffer of the surface's size";
        }
        if (!ok) engine::log(engine::LogLevel::Error, "screenshot failed: " + path + ": " + why);
        if (error) *error = why;
        return ok;
    }

  private:
    // The number rises with each attempt, so files sort in order of appearance: a first screen
    // called "menu" becomes 01-menu.png. The name is cleared even after a failure, which stops the
    // same picture being tried again on every frame.
    void shootScreen(engine::Director& director) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++screenNumber_);
        const std::string path = screensFolder_ + "/" + prefix + pendingScreen_ + ".png";
        if (shoot(director, path)) std::cerr << "screen: " << path << '\n';
        pendingScreen_.clear();
    }

    egl::HeadlessContext& context_;
    gles2::Renderer& renderer_;
    const headless::Harness& harness_;
    std::vector<std::pair<double, std::string>> at_;
    // Index of the first picture in at_ not yet attempted; those before it are done.
    size_t next_ = 0;
    std::string screensFolder_;
    // How many of the harness's started screens have been noticed; a longer list means a new one.
    size_t screensSeen_ = 0;
    std::string pendingScreen_;
    double screenDue_ = 0;
    int screenNumber_ = 0;
};
#endif

int runHeadless(const CommandLine& cl) {
    std::string text;
    if (!cl.script.empty()) {
        std::ifstream file(cl.script, std::ios::binary);
        if (!file) {
            std::cout << scenario::errorLine(0, "cannot read script " + cl.script) << std::endl;
            return 2;
        }
        std::stringstream buffer;
        buffer << file.rdbuf();
        text = buffer.str();
    }

    tidytot::installGame();
    scenario::Options options;
    options.hostMethods = engine::incomingCallNames();
#ifdef TIDYTOT_HAS_EGL
    options.canScreenshot = true;
#endif
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    if (!scenario::parse(text, options, commands, error)) {
        std::cout << scenario::errorLine(error.line, error.message) << std::endl;
        return 2;
    }
    bool wantsPictures = !cl.screenshotsAt.empty() || !cl.screensFolder.empty();
    for (const scenario::Command& c : commands)
        wantsPictures = wantsPictures || c.name == "screenshot";

    headless::Harness harness(cl.settings);
    if (!cl.lang.empty()) harness.setLanguage(cl.lang);
    harness.setEventSink([](const std::string& line) { std::cout << line << '\n'; });
    useAssetSource(cl);

    scenario::ScreenshotFn screenshot;
#ifdef TIDYTOT_HAS_EGL
    std::unique_ptr<egl::HeadlessContext> context;
    std::unique_ptr<gles2::Renderer> renderer;
    std::unique_ptr<HeadlessCamera> camera;
    if (wantsPictures) {
        std::string why;
        context = egl::HeadlessContext::create(1024, 768, &why);
        if (!context) {
            std::cerr << "tidytot: " << why << std::endl;
            return kNoGraphics;
        }
        renderer = gles2::Renderer::create(&why);
        if (!renderer) {
            std::cerr << "tidytot: " << why << std::endl;
            return kNoGraphics + 1;
        }
        renderer->setTargetFramebuffer(context->framebuffer());
        if (!cl.screensFolder.empty()) std::filesystem::create_directories(cl.screensFolder);
        camera = std::make_unique<HeadlessCamera>(*context, *renderer, harness, cl.screenshotsAt,
                                                  cl.screensFolder);
        engine::Director::instance().setRenderer(camera.get());
        screenshot = [&](const std::string& path, std::string* why) {
            return camera->shoot(engine::Director::instance(), path, why);
        };
    }
#else
    if (wantsPictures) {
        std::cerr << "tidytot: no GL context: this build has no EGL renderer" << std::endl;
        return kNoGraphics;
    }
#endif

    int status = 0;
    if (!commands.empty()) {
        status = scenario::run(commands, harness, std::cout, screenshot);
    } else {
        // No script: launch and let the game run on its own.
        double seconds = cl.seconds;
        for (const auto& [at, file] : cl.screenshotsAt)
            seconds = std::max(seconds, at + headless::Harness::kFrame);
        harness.launch();
        harness.advance(seconds);
    }
#ifdef TIDYTOT_HAS_EGL
    if (camera) {
        camera->finish(engine::Director::instance());
        engine::nativeShutdown();
        engine::Director::instance().setRenderer(nullptr);
    }
#endif
    std::cout.flush();
    return status;
}

// ------------------------------------------------------------------ the window

int runWindow(const CommandLine& cl) {
#ifdef TIDYTOT_HAS_WINDOW
    WindowLog log(cl.verbose);
    useAssetSource(cl);
    const std::string path = cl.settings.empty() ? defaultSettingsPath() : cl.settings;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    engine::SettingsStore store(path);
    store.load();
    engine::setSettings(&store);
    if (!cl.lang.empty()) engine::setDeviceLanguageOverride(cl.lang);
    tidytot::installGame();

    sdl::WindowOptions options;
    options.runSeconds = cl.quitAfter;
    options.screenshots = cl.screenshotsAt;
    options.reportStartup = std::getenv("TIDYTOT_REPORT_STARTUP") != nullptr;
    const int status = sdl::runWindowGame(options);
    engine::setSettings(nullptr);
    return status;
#else
    std::cerr << "tidytot: this build has no window (SDL2 was not found); run with --headless"
              << std::endl;
    return kNoGraphics;
#endif
}

}  // namespace

constexpr const char* kUsage =
    "usage: tidytot [--lang CODE] [--assets DIR] [--apk FILE] [--settings PATH] "
    "[--quit-after SECONDS] [--screenshot-at SECONDS FILE]... [--verbose]\n"
    "       tidytot --headless (--script FILE | --seconds N) [--settings PATH] [--assets DIR] "
    "[--apk FILE] [--lang CODE] [--screenshot-at SECONDS FILE]... [--screens DIR]\n"
    "       tidytot --headless --soak SECONDS [--seed N] [--settings PATH] [--lang CODE]\n"
    "       tidytot --headless --child TASK|game [--seed N] [--child-script FILE]\n"
    "       tidytot --help\n";

constexpr const char* kHelp =
    "Tidy Tot Home, a children's game about tidying a house. Without --headless it\n"
    "opens a window; --headless runs the game on a virtual clock.\n"
    "\n"
    "  --lang CODE              the device language (two letters; default from the locale)\n"
    "  --assets DIR             a folder of real assets searched before the generated ones\n"
    "  --apk FILE               read the assets from an Android package's assets/ folder\n"
    "  --settings PATH          the settings file (default "
    "$XDG_DATA_HOME/tidytot/settings)\n"
    "  --quit-after SECONDS     close the window after so many seconds\n"
    "  --screenshot-at S FILE   a PNG of the frame at S seconds (repeatable)\n"
    "  --verbose                every log line on standard error, not only the faults\n"
    "  --headless               no window: --script FILE plays a scenario script, --seconds N\n"
    "                           runs the game alone, --screens DIR photographs every screen\n"
    "  --soak SECONDS           random input with the game's invariants checked\n"
    "  --child TASK|game        a simulated child plays a task or the whole game;\n"
    "                           --child-script FILE writes what it played\n"
    "  --seed N                 the random seed of --soak and --child\n"
    "\n"
    "The log: $XDG_STATE_HOME/tidytot/tidytot.log (~/.local/state/tidytot/tidytot.log).\n"
    "Environment variables and the script language: see README.md.\n";

int main(int argc, char** argv) {
    CommandLine cl = parseCommandLine(argc, argv);
    if (cl.help && cl.ok) {
        std::cout << kUsage << '\n' << kHelp;
        return 0;
    }
    if (!cl.ok) {
        std::cerr << "tidytot: " << cl.error << "\n" << kUsage;
        return 2;
    }
    desktop::useGeneratedAssetsBesideThisProgram();
    if (cl.headless && cl.soakSeconds > 0) {
        useAssetSource(cl);
        return soak::run({cl.soakSeconds, cl.seed, cl.settings, cl.lang}, std::cout);
    }
    if (cl.headless && !cl.child.empty()) {
        useAssetSource(cl);
        child::Options options;
        options.play = cl.child;
        options.seed = cl.seed;
        return child::run(options, cl.childScript, std::cout);
    }
    if (cl.headless) {
        if (cl.script.empty() && cl.seconds <= 0 && cl.screenshotsAt.empty()) {
            std::cerr << "tidytot: --headless needs --script FILE or --seconds N\n";
            return 2;
        }
        return runHeadless(cl);
    }
    engine::seedFromSystemEntropy();  // a fresh deal every launch; headless stays repeatable
    return runWindow(cl);
}
