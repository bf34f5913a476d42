// render_bench.cpp - drawing speed of the busiest screens at 1024 x 768.
//
// Each screen is reached through the headless harness with the steps of the
// game's own scenario scripts: the title (waving logo, particles), the level
// map mid-scroll, the window task mid-wipe. Every frame is drawn by our GLES2
// renderer on the EGL surfaceless context and the very same draw list is then
// drawn through SDL2's own renderer (SDL_Renderer, opengles2 driver, on SDL's
// offscreen video driver), frame by frame in turn; both are finished with
// glFinish before the clock stops. Offscreen targets of the list (canvases, a
// wave's offscreen picture) are SDL target textures, our pages of pictures are
// SDL textures read back from ours, all filtered linearly; the picture column
// shows how far the two last frames differ. Then the window game runs
// on $DISPLAY (or an Xvfb of its own): time from process start to the first
// frame on screen, and the frame-time distribution on the title and during a
// scripted wipe of the window task, with all of llvmpipe's threads and with
// two on two processors (each in a process of its own).
//
// Then the demo playthrough on the virtual clock, every frame drawn whole,
// damage-tracked and through SDL's renderer: frame costs, pixels shaded, and
// per screen the first frame's cost and the textures held after its switch.
//
//   render_bench [--frames N] [--list] [--playthrough]
//     --list: print one frame's draw list per screen; --playthrough: that run alone
//   render_bench --window-game [--cores N]: the window's title and wipe alone
#include <GLES2/gl2.h>
#include <SDL.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game.h"
#include "egl/headless_context.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "gles2/renderer.h"
#include "headless/harness.h"
#include "scenario.h"
#include "sdl/window.h"
#include "tasks/window_cleanview.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Screen {
    const char* name;
    const char* script;  // a scenario script (relative to the source tree)
    int lastLine;        // its commands up to this line bring the screen up
    // Per measured frame: input that keeps the screen busy (the wipe).
    bool wipe;
};

// Line numbers name the point in each script where the screen is at its busiest.
const Screen kScreens[] = {
    {"title (waving logo, particles)", "tests/scenario/level2_cleaning.txt", 6, false},
    {"level map mid-scroll", "tests/scenario/level2_cleaning.txt", 10, false},
    {"window task mid-wipe", "tests/scenario/level2_cleaning.txt", 0, true},
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The line of the first "down" after the window task's "wipe it off properly".
int wipeLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    bool seen = false;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (line.find("wipe it off properly") != std::string::npos) seen = true;
        if (seen && line.rfind("down ", 0) == 0) return n;
    }
    return 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * v.size()));
    return v[i];
}

// ------------------------------------------------------------------ SDL's renderer

SDL_BlendFactor sdlFactor(uint32_t gl) {
    switch (gl) {
        case engine::kBlendZero:
            return SDL_BLENDFACTOR_ZERO;
        case engine::kBlendOne:
        case engine::kBlendSrcAlpha:  // pictures are premultiplied, as in our renderer
            return SDL_BLENDFACTOR_ONE;
        case engine::kBlendSrcColor:
            return SDL_BLENDFACTOR_SRC_COLOR;
        case engine::kBlendOneMinusSrcColor:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case engine::kBlendOneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case engine::kBlendDstAlpha:
            return SDL_BLENDFACTOR_DST_ALPHA;
        case engine::kBlendOneMinusDstAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case engine::kBlendDstColor:
            return SDL_BLENDFACTOR_DST_COLOR;
        default:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
}

class SdlReplay {
  public:
    bool open(std::string& why) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(why);
        window_ = SDL_CreateWindow("replay", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
        if (!window_) return fail(why);
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer_) return fail(why);
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        driver_ = info.name;
        sdlContext_ = SDL_GL_GetCurrentContext();
        // SDL's context is current now: name the GL driver under it.
        const auto* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        driver_ += std::string(" on ") + (gl ? gl : "?");
        return true;
    }
    ~SdlReplay() {
        forget();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }
    const std::string& driver() const { return driver_; }
    // Another context was made current behind SDL's back: make SDL's own current
    // again. (Not all of SDL's calls make it current themselves: setting a render
    // target first thing would go to no context at all and fail.)
    // SDL skips a switch to what it believes is current already: release it first.
    void activate() {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_MakeCurrent(window_, sdlContext_);
    }
    // Textures belong to one screen's run: drop them before the next. SDL's own
    // context must be current: SDL believes it still is, and would otherwise
    // delete names in whichever context is (ours). The caller makes its own
    // current again.
    void forget() {
        activate();
        for (auto& [k, t] : images_)
            SDL_DestroyTexture(t);
        for (auto& [k, t] : targets_)
            SDL_DestroyTexture(t);
        for (auto& [k, copy] : pages_)
            if (copy.texture) SDL_DestroyTexture(copy.texture);
        images_.clear();
        targets_.clear();
        pages_.clear();
    }

    // Pages of pictures the list draws from, read from our renderer (its context
    // current) whenever they changed; SDL gets them at its next draw.
    void preparePages(const std::vector<gles2::DrawRecord>& records, gles2::Renderer& ours) {
        for (const gles2::DrawRecord& r : records) {
            if (r.page <= 0) continue;
            PageCopy& copy = pages_[r.page];
            if (copy.read && copy.version == r.pageVersion) continue;
            copy.version = r.pageVersion;
            copy.read = ours.readPage(r.page, copy.pixels);
            copy.pending = copy.read;
        }
    }

    void draw(const std::vector<gles2::DrawRecord>& records) {
        for (const gles2::DrawRecord& r : records) {
            SDL_SetRenderTarget(renderer_, r.target ? target(r) : nullptr);
            if (r.op == gles2::DrawRecord::Op::Clear) {
                SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(r.clearColor[0] * 255),
                                       static_cast<Uint8>(r.clearColor[1] * 255),
                                       static_cast<Uint8>(r.clearColor[2] * 255),
                                       static_cast<Uint8>(r.clearColor[3] * 255));
                SDL_RenderClear(renderer_);
                continue;
            }
            SDL_Texture* texture = r.sourceTarget ? targets_[r.sourceTarget]
                                   : r.page       ? page(r.page)
                                                  : image(r.image);
            if (!texture) continue;
            const SDL_BlendFactor src = sdlFactor(r.blend.src), dst = sdlFactor(r.blend.dst);
            SDL_SetTextureBlendMode(
                texture, SDL_ComposeCustomBlendMode(src, dst, SDL_BLENDOPERATION_ADD, src, dst,
                                                    SDL_BLENDOPERATION_ADD));
            const float sx = static_cast<float>(r.targetWidth) / r.viewWidth;
            const float sy = static_cast<float>(r.targetHeight) / r.viewHeight;
            vertices_.resize(r.vertices.size());
            for (size_t i = 0; i < r.vertices.size(); ++i) {
                const gles2::Vertex& v = r.vertices[i];
                vertices_[i].position = {v.x * sx, (r.viewHeight - v.y) * sy};
                vertices_[i].color = {v.r, v.g, v.b, v.a};
                vertices_[i].tex_coord = {v.u, r.flippedSource ? 1 - v.v : v.v};
            }
            indices_.assign(r.indices.begin(), r.indices.end());
            SDL_RenderGeometry(renderer_, texture, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
        }
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    // The window's pixels, top row first.
    bool readPixels(engine::Image& out) {
        out.width = 1024;
        out.height = 768;
        out.rgba.resize(1024 * 768 * 4);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, out.rgba.data(),
                                    1024 * 4) == 0;
    }
    // Everything issued so far has reached the pixels.
    void finish() {
        SDL_RenderFlush(renderer_);
        glFinish();
    }

  private:
    bool fail(std::string& why) {
        why = SDL_GetError();
        return false;
    }
    SDL_Texture* image(engine::Texture* t) {
        auto it = images_.find(t);
        if (it != images_.end()) return it->second;
        SDL_Texture* texture = nullptr;
        if (t) {
            const engine::Image& img = t->pixels();
            std::vector<uint8_t> pre(img.rgba.size());
            for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
                const unsigned a = img.rgba[i + 3];
                for (int c = 0; c < 3; ++c)
                    pre[i + c] = static_cast<uint8_t>((img.rgba[i + c] * a + 127) / 255);
                pre[i + 3] = static_cast<uint8_t>(a);
            }
            texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                        SDL_TEXTUREACCESS_STATIC, img.width, img.height);
            SDL_UpdateTexture(texture, nullptr, pre.data(), img.width * 4);
        } else {
            const uint8_t white[4] = {255, 255, 255, 255};
            texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                        SDL_TEXTUREACCESS_STATIC, 1, 1);
            SDL_UpdateTexture(texture, nullptr, white, 4);
        }
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        images_[t] = texture;
        return texture;
    }
    SDL_Texture* page(int id) {
        PageCopy& copy = pages_[id];
        if (copy.pending) {
            const int w = copy.pixels.width, h = copy.pixels.height;
            if (!copy.texture) {
                copy.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888,
                                                 SDL_TEXTUREACCESS_STATIC, w, h);
                SDL_SetTextureScaleMode(copy.texture, SDL_ScaleModeLinear);
            }
            SDL_UpdateTexture(copy.texture, nullptr, copy.pixels.rgba.data(), w * 4);
            copy.pending = false;
        }
        return copy.texture;
    }
    SDL_Texture* target(const gles2::DrawRecord& r) {
        SDL_Texture*& t = targets_[r.target];
        if (!t) {
            t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                  r.targetWidth, r.targetHeight);
            // Filtered like ours (SDL's default for new textures is the nearest texel).
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        }
        return t;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_GLContext sdlContext_ = nullptr;
    std::string driver_;
    std::map<engine::Texture*, SDL_Texture*> images_;
    std::map<int, SDL_Texture*> targets_;
    struct PageCopy {
        engine::Image pixels;  // premultiplied, row 0 (v = 0) first
        uint64_t version = 0;
        bool read = false, pending = false;
        SDL_Texture* texture = nullptr;
    };
    std::map<int, PageCopy> pages_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// ------------------------------------------------------------------ processes

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, out, 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> all;
    // The given variables replace inherited ones; a video driver chosen for this
    // process would keep the child out of its window.
    auto replaced = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        if (name == "SDL_VIDEODRIVER=") return true;
        return std::any_of(env.begin(), env.end(),
                           [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) all.emplace_back(*e);
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts Xvfb on a free display; its name, or "" when it cannot start.
std::string startXvfb(pid_t& pid) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp"},
                {}, -1);
    close(fds[1]);
    char number[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    std::string name;
    if (pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
        name = ":" + std::string(number, strcspn(number, "\n"));
    close(fds[0]);
    return name;
}

// Runs the window game once and reads its "first frame on screen after N ms".
double startupMilliseconds(const std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string settings = "/tmp/render_bench_settings";
    std::remove(settings.c_str());
    pid_t pid =
        spawn({TIDYTOT_BINARY, "--quit-after", "2", "--settings", settings},
              {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "TIDYTOT_REPORT_STARTUP=1"}, fds[1]);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    const size_t at = output.find("first frame on screen after ");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + 28);
}

// Prints one frame's draw list (what breaks the batches).
void printDrawList(const std::vector<gles2::DrawRecord>& records) {
    for (const gles2::DrawRecord& r : records) {
        if (r.op == gles2::DrawRecord::Op::Clear) {
            std::printf("    target %d: clear\n", r.target);
            continue;
        }
        std::string source = "white";
        if (r.sourceTarget)
            source = "offscreen target " + std::to_string(r.sourceTarget);
        else if (r.page)
            source = "page " + std::to_string(r.page) + " of pictures";
        else if (r.image)
            source = r.image->name() + " " + std::to_string(r.image->width()) + "x" +
                     std::to_string(r.image->height());
        std::printf("    target %d: %s, blend 0x%x/0x%x, %zu vertices, %zu triangles\n", r.target,
                    source.c_str(), r.blend.src, r.blend.dst, r.vertices.size(),
                    r.indices.size() / 3);
    }
}

// Seconds: until the last call returned, and until glFinish returned.
struct Timing {
    double issue = 0;
    double total = 0;
};

// ------------------------------------------------------------------ the playthrough

long residentKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

double megabytes(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Every frame of the demo, drawn three ways in turn: damage-tracked onto a
// framebuffer kept from frame to frame, whole (its draw list recorded), and
// that list through SDL's renderer. Each is finished with glFinish.
class PlaythroughCamera : public engine::Renderer {
  public:
    PlaythroughCamera(gles2::Renderer& ours, SdlReplay& sdl, egl::HeadlessContext& context,
                      GLuint kept, const headless::Harness& harness)
        : ours_(ours), sdl_(sdl), context_(context), kept_(kept), harness_(harness) {}

    struct Way {
        std::vector<double> ms;
        double pixels = 0;
    };
    struct ScreenFigures {
        std::string name;
        double firstFrameMs = 0, logicMs = 0;
        size_t textureBytes = 0, decodedBytes = 0;
        int pages = 0;
        long residentKb = 0;
    };

    void drawFrame(engine::Director& director) override {
        const auto logicEnd = Clock::now();
        const bool appears = harness_.screensStarted().size() > screensSeen_;
        screensSeen_ = harness_.screensStarted().size();

        ours_.setCountShading(true);
        ours_.setDamageTracking(true);
        ours_.setTargetKeepsContents(true);
        ours_.setTargetFramebuffer(kept_);
        auto start = Clock::now();
        ours_.drawFrame(director);
        auto issuedTracked = Clock::now();
        glFinish();
        auto done = Clock::now();
        tracked.ms.push_back(ms(start, done));
        const double issueMs = ms(start, issuedTracked);
        trackedIssueMs += issueMs;
        tracked.pixels += static_cast<double>(ours_.pixelsShadedLastFrame());
        int64_t redrawn = 0;
        for (const auto& rect : ours_.damageLastFrame())
            redrawn += rect.area();
        const double share = static_cast<double>(redrawn) / (1024.0 * 768.0);
        const int band = share <= 0 ? 0 : share <= 0.1 ? 1 : share <= 0.4 ? 2 : share < 1 ? 3 : 4;
        bands[band].first += 1;
        bands[band].second += ms(start, done);
        if (!ours_.drewLastFrame()) {
            ++unchanged;
            unchangedMs += ms(start, done);
            unchangedDrawCalls += ours_.drawCallsLastFrame();
            unchangedPixels += ours_.pixelsShadedLastFrame();
        }
        if (appears) {
            ScreenFigures s;
            s.name = harness_.screensStarted().back();
            s.firstFrameMs = ms(lastEnd_, done);
            s.logicMs = ms(lastEnd_, logicEnd);
            screens.push_back(s);
        }

        ours_.setDamageTracking(false);
        ours_.setTargetFramebuffer(context_.framebuffer());
        list_.clear();
        ours_.setDrawRecorder(&list_);
        start = Clock::now();
        ours_.drawFrame(director);
        glFinish();
        done = Clock::now();
        ours_.setDrawRecorder(nullptr);
        whole.ms.push_back(ms(start, done));
        if (perFrame) {
            const auto* running = director.runningScene();
            std::fprintf(
                perFrame, "%s\t%.4f\t%.4f\t%.4f\t%.4f\t%d\n",
                harness_.screensStarted().empty() ? "-" : harness_.screensStarted().back().c_str(),
                share, tracked.ms.back(), issueMs, whole.ms.back(),
                running && dynamic_cast<const engine::Transition*>(running) ? 1 : 0);
        }
        whole.pixels += static_cast<double>(ours_.pixelsShadedLastFrame());

        sdl_.preparePages(list_, ours_);
        sdl_.activate();
        start = Clock::now();
        sdl_.draw(list_);
        sdl_.finish();
        done = Clock::now();
        sdlWay.ms.push_back(ms(start, done));
        context_.makeCurrent();

        // A switch has completed: the figures of what stays resident, a frame
        // later (the renderer gives pictures back on the frame after a load).
        engine::Scene* scene = director.runningScene();
        const bool settled = scene && !dynamic_cast<engine::Transition*>(scene);
        const bool measure = settledFrames_ == 1;
        if (settled && scene->creationSerial() != settledSerial_) {
            settledSerial_ = scene->creationSerial();
            settledFrames_ = 0;
        }
        ++settledFrames_;
        if (measure) {
            sdl_.forget();  // SDL's copies belong to the screens too
            context_.makeCurrent();
            if (!screens.empty()) {
                const auto memory = ours_.textureMemory();
                screens.back().textureBytes = memory.total();
                screens.back().pages = memory.pagesInUse;
                screens.back().decodedBytes = engine::textureCache().decodedBytes();
                screens.back().residentKb = residentKilobytes("VmRSS:");
            }
        }
        peakTextureBytes = std::max(peakTextureBytes, ours_.textureMemory().total());
        lastEnd_ = Clock::now();
    }

    // The frame before the first: where the first frame's cost starts.
    void markStart() { lastEnd_ = Clock::now(); }

    Way tracked, whole, sdlWay;
    std::FILE* perFrame = nullptr;
    // Frames by the share of the screen redrawn (none, to 10 %, to 40 %, less
    // than all, all): how many and their summed cost.
    std::pair<int, double> bands[5] = {};
    double trackedIssueMs = 0;
    int unchanged = 0, unchangedDrawCalls = 0;
    uint64_t unchangedPixels = 0;
    double unchangedMs = 0;
    size_t peakTextureBytes = 0;
    std::vector<ScreenFigures> screens;

  private:
    static double ms(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    }
    gles2::Renderer& ours_;
    SdlReplay& sdl_;
    egl::HeadlessContext& context_;
    GLuint kept_;
    const headless::Harness& harness_;
    std::vector<gles2::DrawRecord> list_;
    size_t screensSeen_ = 0;
    uint64_t settledSerial_ = 0;
    int settledFrames_ = 2;  // frames since the last switch completed
    Clock::time_point lastEnd_ = Clock::now();
};

double mean(const std::vector<double>& v) {
    double total = 0;
    for (double x : v)
        total += x;
    return v.empty() ? 0 : total / static_cast<double>(v.size());
}

// A 32 x 32 clear of the bound framebuffer, finished: the mean of many.
double leastFinishedFrameMs() {
    constexpr int kRounds = 500;
    glEnable(GL_SCISSOR_TEST);
    double total = 0;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        glScissor(100 + i % 7, 100, 32, 32);
        glClearColor(static_cast<float>(i % 2), 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    glDisable(GL_SCISSOR_TEST);
    return total / kRounds;
}

// The demo, every frame drawn three ways; prints the per-screen memory and
// first-frame figures and the frame costs. False when it cannot run.
bool runPlaythrough(gles2::Renderer& renderer, SdlReplay& sdl, egl::HeadlessContext& context) {
    const std::string text =
        readFile(std::string(TIDYTOT_SOURCE_DIR) + "/demo/full_playthrough.txt");
    scenario::Options options;
    options.hostMethods = engine::incomingCallNames();
    std::vector<scenario::Command> commands;
    scenario::ParseError error;
    if (!scenario::parse(text, options, commands, error)) {
        std::fprintf(stderr, "render_bench: the demo does not parse: %s\n", error.message.c_str());
        return false;
    }
    tidytot::installGame();  // the game's state as in a fresh process
    context.makeCurrent();
    GLuint keptTexture = 0, kept = 0;
    glGenTextures(1, &keptTexture);
    glBindTexture(GL_TEXTURE_2D, keptTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 768, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &kept);
    glBindFramebuffer(GL_FRAMEBUFFER, kept);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keptTexture, 0);

    // What the driver charges for any finished frame, however little it draws.
    const double leastFrameMs = leastFinishedFrameMs();

    headless::Harness harness;
    PlaythroughCamera camera(renderer, sdl, context, kept, harness);
    engine::Director& director = engine::Director::instance();
    director.setRenderer(&camera);
    std::ostringstream ignored;
    if (const char* path = std::getenv("TIDYTOT_BENCH_FRAMES")) {
        camera.perFrame = std::fopen(path, "w");
        if (!camera.perFrame) std::fprintf(stderr, "render_bench: cannot create %s\n", path);
    }
    camera.markStart();
    const int status = scenario::run(commands, harness, ignored, nullptr);
    if (camera.perFrame && std::fclose(camera.perFrame) != 0)
        std::fprintf(stderr, "render_bench: the per-frame figures could not be written\n");
    camera.perFrame = nullptr;
    director.setRenderer(nullptr);
    engine::nativeShutdown();
    sdl.forget();
    context.makeCurrent();
    renderer.setCountShading(false);
    renderer.setTargetFramebuffer(context.framebuffer());
    glDeleteFramebuffers(1, &kept);
    glDeleteTextures(1, &keptTexture);
    if (status != 0) {
        const std::string lines = ignored.str();
        const size_t fail = lines.rfind("\"ev\":\"fail\"");
        std::fprintf(stderr, "render_bench: the demo stopped with status %d: %s\n", status,
                     fail == std::string::npos ? "" : lines.substr(fail).c_str());
        return false;
    }

    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf(
        "\nthe demo playthrough (demo/full_playthrough.txt), every frame of the virtual clock "
        "drawn three ways, LP_NUM_THREADS=%s\n",
        threads ? threads : "(unset)");
    std::printf(
        "  per screen: first frame (its logic, loading and first draw), and after its "
        "switch completed: textures held, pages, decoded pixels, process RSS\n");
    std::printf("  %-24s %10s %9s %12s %6s %10s %9s\n", "screen", "first ms", "logic ms",
                "textures MB", "pages", "decoded MB", "RSS MB");
    double worstFirst = 0;
    for (const auto& s : camera.screens) {
        std::printf("  %-24s %10.1f %9.1f %12.1f %6d %10.1f %9.1f\n", s.name.c_str(),
                    s.firstFrameMs, s.logicMs, megabytes(s.textureBytes), s.pages,
                    megabytes(s.decodedBytes), static_cast<double>(s.residentKb) / 1024.0);
        worstFirst = std::max(worstFirst, s.firstFrameMs);
    }
    std::printf("  slowest first frame %.1f ms; textures held at most %.1f MB; peak RSS %.1f MB\n",
                worstFirst, megabytes(camera.peakTextureBytes),
                static_cast<double>(residentKilobytes("VmHWM:")) / 1024.0);
    const size_t frames = camera.whole.ms.size();
    const double screenPixels = 1024.0 * 768.0;
    std::printf("  %zu frames; cost per frame until glFinish returned:\n", frames);
    std::printf("  %-28s %9s %9s %16s\n", "", "mean ms", "p99 ms", "pixels/frame");
    auto row = [&](const char* name, const PlaythroughCamera::Way& way, double pixels) {
        std::printf("  %-28s %9.3f %9.3f %9.0f (%4.0f%%)\n", name, mean(way.ms),
                    percentile(way.ms, 99), pixels, 100.0 * pixels / screenPixels);
    };
    const double wholePixels = camera.whole.pixels / static_cast<double>(frames);
    row("ours, whole redraw", camera.whole, wholePixels);
    row("ours, damage-tracked", camera.tracked,
        camera.tracked.pixels / static_cast<double>(frames));
    // SDL draws the whole redraw's list: the same triangles, the same pixels.
    row("SDL_Renderer, same frames", camera.sdlWay, wholePixels);
    const double tracked = mean(camera.tracked.ms);
    std::printf(
        "  damage-tracked / whole redraw: %.1f%% of the cost; SDL_Renderer / damage-tracked: "
        "%.2fx\n",
        100.0 * tracked / mean(camera.whole.ms), mean(camera.sdlWay.ms) / tracked);
    std::printf(
        "  the least a finished frame costs here (a 32 x 32 clear, then glFinish): %.3f ms, "
        "%.1f%% of a whole redraw\n",
        leastFrameMs, 100.0 * leastFrameMs / mean(camera.whole.ms));
    const char* bandNames[5] = {"nothing", "up to 10%", "10-40%", "40-99%", "whole screen"};
    std::printf("  damage-tracked: %.3f ms mean until the last call returned\n",
                camera.trackedIssueMs / static_cast<double>(frames));
    std::printf("  damage-tracked frames by the share of the screen redrawn:");
    for (int b = 0; b < 5; ++b)
        std::printf(" %s %d (%.2f ms mean)%s", bandNames[b], camera.bands[b].first,
                    camera.bands[b].first ? camera.bands[b].second / camera.bands[b].first : 0,
                    b < 4 ? "," : "\n");
    std::printf(
        "  frames with nothing changed: %d of %zu, drawn in %.3f ms mean with %d draw "
        "calls and %llu pixels shaded in all\n",
        camera.unchanged, frames, camera.unchanged ? camera.unchangedMs / camera.unchanged : 0,
        camera.unchangedDrawCalls, static_cast<unsigned long long>(camera.unchangedPixels));
    std::fflush(stdout);
    return true;
}

// ------------------------------------------------------------------ the window game

// Processor time of this process and all its threads (the driver's too), ms.
double processorMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Intervals {
    std::vector<double> ms;
    std::vector<double> redrawn;  // per frame, the share of the window's area
    // Processor time from the first frame measured to the last: what the frames
    // cost, whatever else the machine runs.
    double firstProcessorMs = -1, lastProcessorMs = 0;
    void add(double intervalMs, double share) {
        ms.push_back(intervalMs);
        redrawn.push_back(share);
        lastProcessorMs = processorMs();
        if (firstProcessorMs < 0) firstProcessorMs = lastProcessorMs;
    }
};

void printIntervals(const char* what, const Intervals& frames) {
    const std::vector<double>& v = frames.ms;
    const size_t late =
        static_cast<size_t>(std::count_if(v.begin(), v.end(), [](double ms) { return ms > 20.0; }));
    double total = 0;
    for (double ms : v)
        total += ms;
    std::printf(
        "    %s, %zu frames: %.1f fps; frame interval ms p50 %.2f, p90 %.2f, p99 %.2f, max "
        "%.2f; %zu over 20 ms; %.0f %% of the window redrawn per frame, %.2f ms of processor "
        "time per frame\n",
        what, v.size(), v.size() * 1000.0 / total, percentile(v, 50), percentile(v, 90),
        percentile(v, 99), percentile(v, 100), late, 100.0 * mean(frames.redrawn),
        (frames.lastProcessorMs - frames.firstProcessorMs) / static_cast<double>(v.size()));
    std::fflush(stdout);
}

// A design point as a touch of the window (surface pixels, origin top left).
void touchWindow(engine::TouchPhase phase, engine::Vec2 p, const sdl::FrameInfo& f) {
    const float x = p.x * static_cast<float>(f.drawableWidth) / 1024.0f;
    const float y = (768.0f - p.y) * static_cast<float>(f.drawableHeight) / 768.0f;
    engine::nativeTouches(phase, {0}, {{x, y}});
}

// `render_bench --window-game`: the window game in this process, on $DISPLAY.
// Five seconds of the title after its entrance; then the window task, its
// spray phase played by script (the moves of tests/scenario/level2_cleaning.txt)
// and five seconds of the cleaner sweeping the foam at about 1,000 units a
// second, along a path that never reaches the top patches, so the task never
// ends while it is measured. Frame intervals are real time, from one frame
// shown to the next.
int windowGame(int cores) {
    // A two-core tablet's share: this process on that many of its processors.
    if (cores > 0) {
        cpu_set_t allowed, chosen;
        CPU_ZERO(&chosen);
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
                if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), ++taken;
            sched_setaffinity(0, sizeof chosen, &chosen);
        }
    }
    // The game's log lines would cost the frames a write each.
    const int quiet = engine::addLogSink([](std::string_view) {});
    tidytot::installGame();
    engine::Director& director = engine::Director::instance();
    constexpr engine::Vec2 kBottle{858, 190}, kCleaner{671, 160}, kGlass{515, 440};
    constexpr engine::Vec2 kSprayFingers[] = {{491, 468}, {615, 465}, {470, 336}, {613, 339},
                                              {505, 183}, {619, 181}, {368, 227}, {371, 410},
                                              {749, 267}, {749, 402}};
    constexpr double kTitleSettle = 3.5, kMeasure = 5.0, kTouchOn = 4.8, kHandOver = 2.8;
    constexpr double kWipeSettle = 0.5;
    enum class Stage { Title, TaskIntro, Spraying, HandOver, Wiping };
    Stage stage = Stage::Title;
    double since = -1;  // when the stage began (real seconds)
    int step = 0;
    Intervals title, wipe;
    bool held = true;
    auto redrawn = [](const sdl::FrameInfo& f) {
        int64_t area = 0;
        for (const gles2::Renderer::PixelRect& r : f.renderer->damageLastFrame())
            area += r.area();
        return static_cast<double>(area) /
               (static_cast<double>(f.drawableWidth) * f.drawableHeight);
    };
    auto task = [&]() {
        engine::Scene* scene = director.screenScene();
        return scene ? dynamic_cast<window_cleanview*>(scene->screen()) : nullptr;
    };

    sdl::WindowOptions window;
    window.sound = false;
    window.runSeconds = 60;
    window.afterFrame = [&](const sdl::FrameInfo& f) {
        const double at = since < 0 ? 0 : f.seconds - since;
        switch (stage) {
            case Stage::Title:
                if (std::string(director.runningScreenName()) != "HelloWorld") return true;
                if (since < 0) since = f.seconds;
                if (at > kTitleSettle && f.shown) {
                    title.add(f.intervalMs, redrawn(f));
                }
                if (at >= kTitleSettle + kMeasure) {
                    director.replaceScene(window_cleanview::scene());
                    stage = Stage::TaskIntro;
                    since = f.seconds;
                }
                return true;
            case Stage::TaskIntro:
                if (at >= kTouchOn) {
                    touchWindow(engine::TouchPhase::Began, kBottle, f);
                    stage = Stage::Spraying;
                }
                return true;
            case Stage::Spraying:
                // The ten spray points, then nine foam moves on the glass, a move a frame.
                if (step < 10) {
                    touchWindow(engine::TouchPhase::Moved, kSprayFingers[step], f);
                } else if (step < 19) {
                    touchWindow(engine::TouchPhase::Moved, {kGlass.x + 4.0f * (step % 2), kGlass.y},
                                f);
                } else {
                    touchWindow(engine::TouchPhase::Ended, kGlass, f);
                    stage = Stage::HandOver;
                    since = f.seconds;
                }
                ++step;
                return true;
            case Stage::HandOver:
                if (at >= kHandOver) {
                    touchWindow(engine::TouchPhase::Began, kCleaner, f);
                    stage = Stage::Wiping;
                    since = f.seconds;
                    step = 0;
                }
                return true;
            case Stage::Wiping: {
                // Across the glass in 24 frames and back, up and down in 60.
                const float across = static_cast<float>(step % 24) / 24.0f;
                const float up = static_cast<float>(step % 60) / 60.0f;
                const float x = 300 + 400 * (step / 24 % 2 ? 1 - across : across);
                const float y = 200 + 200 * (step / 60 % 2 ? 1 - up : up);
                touchWindow(engine::TouchPhase::Moved, {x, y}, f);
                ++step;
                if (at > kWipeSettle && f.shown) {
                    wipe.add(f.intervalMs, redrawn(f));
                }
                const window_cleanview* view = task();
                held = held && view && view->cleanerState() == 1;
                if (at < kWipeSettle + kMeasure && held) return true;
                touchWindow(engine::TouchPhase::Ended, {x, y}, f);
                return false;
            }
        }
        return true;
    };
    const int status = sdl::runWindowGame(window);
    engine::removeLogSink(quiet);
    // The first interval of each spans the start of its measurement.
    for (Intervals* v : {&title, &wipe})
        if (!v->ms.empty()) {
            v->ms.erase(v->ms.begin());
            v->redrawn.erase(v->redrawn.begin());
        }
    if (status != 0 || title.ms.empty()) {
        std::printf("    the window game did not run (status %d): no frame times\n", status);
        return 1;
    }
    printIntervals("title screen", title);
    if (!held || wipe.ms.size() < 60) {
        std::printf("    the window task's wipe did not run (the cleaner was not held)\n");
        return 1;
    }
    printIntervals("window task wiping", wipe);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 240;
    bool listDraws = false, playthroughOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) frames = std::max(10, std::atoi(argv[++i]));
        if (arg == "--list") listDraws = true;
        if (arg == "--playthrough") playthroughOnly = true;
        if (arg == "--window-game")
            return windowGame(
                i + 2 < argc && std::string(argv[i + 1]) == "--cores" ? std::atoi(argv[i + 2]) : 0);
    }

    std::string why;
    auto context = egl::HeadlessContext::create(1024, 768, &why);
    if (!context) {
        std::fprintf(stderr, "render_bench: %s\n", why.c_str());
        return 3;
    }
    const std::string glRenderer = context->rendererName();
    auto renderer = gles2::Renderer::create(&why);
    if (!renderer) {
        std::fprintf(stderr, "render_bench: %s\n", why.c_str());
        return 4;
    }
    renderer->setTargetFramebuffer(context->framebuffer());

    // A hint, not the environment: the window game started later must not inherit it.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    auto sdl = std::make_unique<SdlReplay>();
    if (!sdl->open(why)) {
        std::fprintf(stderr, "render_bench: SDL's renderer cannot start: %s\n", why.c_str());
        return 3;
    }
    context->makeCurrent();
    std::printf("GL renderer: %s; SDL renderer driver: %s (offscreen video)\n", glRenderer.c_str(),
                sdl->driver().c_str());
    std::printf(
        "%d frames per screen at 1024 x 768; each frame is drawn by ours, then its draw list by "
        "SDL's renderer, each finished with glFinish before the clock stops\n\n",
        frames);
    std::printf(
        "calls: draw calls per frame, median and max; picture: mean difference of the two last "
        "frames per colour value (of 255)\n");
    std::printf("%-32s %9s %9s %7s %7s %7s %10s\n", "screen", "ours fps", "SDL fps", "ratio",
                "calls", "(max)", "picture");

    tidytot::installGame();
    scenario::Options options;
    options.hostMethods = engine::incomingCallNames();
    engine::Director& director = engine::Director::instance();
    const std::string scriptText =
        readFile(std::string(TIDYTOT_SOURCE_DIR) + "/" + kScreens[0].script);

    for (const Screen& screen : kScreens) {
        if (playthroughOnly) break;
        const int lastLine = screen.wipe ? wipeLine(scriptText) : screen.lastLine;
        std::vector<scenario::Command> all, prefix;
        scenario::ParseError error;
        if (!scenario::parse(scriptText, options, all, error) || lastLine == 0) {
            std::fprintf(stderr, "render_bench: cannot use the script: %s\n",
                         error.message.c_str());
            return 2;
        }
        for (const scenario::Command& c : all)
            if (c.line <= lastLine && c.name != "expect") prefix.push_back(c);

        headless::Harness harness;
        std::ostringstream ignored;
        scenario::run(prefix, harness, ignored, nullptr);
        if (!screen.wipe && screen.lastLine == 10) harness.advance(3.0);  // into the scroll

        context->makeCurrent();
        director.setRenderer(nullptr);
        // One frame for each before the clock: pictures are uploaded, targets made.
        std::vector<gles2::DrawRecord> list;
        renderer->setDrawRecorder(&list);
        renderer->drawFrame(director);
        renderer->setDrawRecorder(nullptr);
        glFinish();
        sdl->forget();
        context->makeCurrent();
        sdl->preparePages(list, *renderer);
        sdl->activate();
        sdl->draw(list);
        sdl->finish();
        context->makeCurrent();

        // Frame by frame in turn, so both meet the same load on the machine.
        Timing ours, theirs;
        engine::Image ourPicture, theirPicture;
        std::vector<int> drawCalls;
        for (int f = 0; f < frames; ++f) {
            if (screen.wipe) {
                // The cleaner sweeps back and forth across the glass.
                const float t = static_cast<float>(f % 60) / 60.0f;
                const float x = 300 + 400 * (f / 60 % 2 ? 1 - t : t);
                harness.move(x, 200 + 200 * t);
            }
            harness.frame();
            list.clear();
            renderer->setDrawRecorder(&list);
            auto start = Clock::now();
            renderer->drawFrame(director);
            auto issued = Clock::now();
            glFinish();
            auto done = Clock::now();
            ours.issue += std::chrono::duration<double>(issued - start).count();
            ours.total += std::chrono::duration<double>(done - start).count();
            renderer->setDrawRecorder(nullptr);
            drawCalls.push_back(renderer->drawCallsLastFrame());
            if (listDraws && f == 0) {
                std::printf("  %s, one frame's draw list:\n", screen.name);
                printDrawList(list);
            }

            sdl->preparePages(list, *renderer);
            sdl->activate();
            start = Clock::now();
            sdl->draw(list);
            issued = Clock::now();
            sdl->finish();
            done = Clock::now();
            theirs.issue += std::chrono::duration<double>(issued - start).count();
            theirs.total += std::chrono::duration<double>(done - start).count();
            if (f == frames - 1) sdl->readPixels(theirPicture);
            context->makeCurrent();
            if (f == frames - 1) renderer->readFrame(ourPicture, nullptr);
        }
        if (const char* folder = std::getenv("RENDER_BENCH_PICTURES")) {
            const std::string stem = std::string(folder) + "/" + std::to_string(&screen - kScreens);
            engine::writePng(stem + "-ours.png", ourPicture, nullptr);
            engine::writePng(stem + "-sdl.png", theirPicture, nullptr);
        }
        const double oursFps = frames / ours.total, theirFps = frames / theirs.total;
        std::sort(drawCalls.begin(), drawCalls.end());
        // How far the two last frames differ: mean over colour values, of 255.
        double difference = 0;
        for (size_t i = 0; i < ourPicture.rgba.size() && i < theirPicture.rgba.size(); ++i)
            if (i % 4 != 3) difference += std::abs(ourPicture.rgba[i] - theirPicture.rgba[i]);
        difference /= static_cast<double>(ourPicture.rgba.size()) * 0.75;
        std::printf("%-32s %9.1f %9.1f %6.2fx %7d %7d %10.3f\n", screen.name, oursFps, theirFps,
                    oursFps / theirFps, drawCalls[drawCalls.size() / 2], drawCalls.back(),
                    difference);
        std::fflush(stdout);
        engine::nativeShutdown();
        sdl->forget();
        context->makeCurrent();
    }
    if (!runPlaythrough(*renderer, *sdl, *context)) return 2;
    renderer.reset();
    // SDL's offscreen video must be gone before the window game opens its own.
    sdl.reset();
    SDL_Quit();
    if (playthroughOnly) return 0;

    // ------------------------------------------------------------- the window game
    pid_t xvfb = -1;
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (display.empty()) display = startXvfb(xvfb);
    std::printf("\nwindow game on display %s:\n", display.c_str());
    if (display.empty()) {
        std::printf("  no display and Xvfb cannot start: window figures skipped\n");
        return 0;
    }
    const double startup = startupMilliseconds(display);
    std::printf("  process start to first frame on screen: %.0f ms (kernel clock, 10 ms steps)\n",
                startup);

    // The title and a scripted wipe of the window task in a real window, once
    // with all of llvmpipe's threads and once with two (a two-core tablet's
    // share), each in a process of its own: the driver reads its thread count
    // when it starts.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int failed = 0;
    for (const unsigned threads : {cores, 2u}) {
        // Two threads run on two processors, as on the tablet.
        const bool pinned = threads < cores;
        std::printf("  LP_NUM_THREADS=%u%s:\n", threads,
                    pinned ? ", the game on 2 processors" : " (all), the game on all processors");
        std::fflush(stdout);
        std::vector<std::string> argv = {"/proc/self/exe", "--window-game"};
        if (pinned) argv.insert(argv.end(), {"--cores", std::to_string(threads)});
        pid_t child = spawn(argv,
                            {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                             "LP_NUM_THREADS=" + std::to_string(threads)},
                            -1);
        int status = -1;
        if (child > 0) waitpid(child, &status, 0);
        if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    return failed;
}
