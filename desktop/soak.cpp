// soak.cpp - random input on every screen with the game's invariants checked
// after every frame.
#include "soak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "app/task_screen.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/host.h"
#include "engine/inspect.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/settings.h"
#include "engine/transition.h"
#include "frontend/Main_playarea.h"
#include "headless/harness.h"
#include "headless/json.h"

namespace soak {
namespace {

using headless::jsonNumber;
using headless::JsonObject;
using headless::jsonString;

// ------------------------------------------------------------------ game-wide variables

// What values a game-wide variable may hold, from the game's own tables: the
// 8-bit flags of app/game_state.h and the meaning of each shell variable.
struct GlobalRule {
    enum class Kind { Flag, Range, OneOf, Finite };
    const char* name;
    Kind kind;
    std::function<double()> read;
    double low = 0, high = 0;    // Range
    std::vector<double> values;  // OneOf
    // One more value allowed besides those, read when checked (nullptr: none).
    std::function<double()> alsoAllowed;
};

GlobalRule flagRule(const char* name, std::function<double()> read) {
    return {name, GlobalRule::Kind::Flag, std::move(read)};
}

std::vector<GlobalRule> globalRules() {
    using Kind = GlobalRule::Kind;
    std::vector<GlobalRule> rules = {
        flagRule("music", [] { return double(music); }),  // 1 sound on, 0 sound off
        {"ScalePixels", Kind::Finite, [] { return double(ScalePixels); }},
        flagRule("IsScaleWithAnimation", [] { return double(IsScaleWithAnimation); }),
        // An index 0..10; from launch to the title it may hold the stored
        // "MyLanguageCode", which the host writes and the game only reads.
        {"LanguageID",
         Kind::Range,
         [] { return double(LanguageID); },
         0,
         10,
         {},
         [] { return double(engine::settings().getInt(tidytot::keys::kMyLanguageCode)); }},
        // 0 before the title, 1 the title, 1000 the level map.
        {"which_phase", Kind::OneOf, [] { return double(which_phase); }, 0, 0, {0, 1, 1000}},
        flagRule("var_lang_open", [] { return double(var_lang_open); }),
        flagRule("level1_touch", [] { return double(level1_touch); }),
        flagRule("level2_touch", [] { return double(level2_touch); }),
        flagRule("level3_touch", [] { return double(level3_touch); }),
    };
#define SOAK_TASK_FLAG(group, name, ...) \
    rules.push_back(flagRule(#name, [] { return double(name); }));
#define SOAK_MARKER(level, name) rules.push_back(flagRule(#name, [] { return double(name); }));
    TIDYTOT_TASK_FLAGS(SOAK_TASK_FLAG)
    TIDYTOT_HUB_MARKERS(SOAK_MARKER)
#undef SOAK_TASK_FLAG
#undef SOAK_MARKER
    return rules;
}

// Why a value breaks its rule, or empty.
std::string breaks(const GlobalRule& rule, double v) {
    if (rule.alsoAllowed && v == rule.alsoAllowed()) return {};
    char text[160];
    switch (rule.kind) {
        case GlobalRule::Kind::Flag:
            if (v == 0 || v == 1) return {};
            std::snprintf(text, sizeof text, "flag %s is %g, not 0 or 1", rule.name, v);
            return text;
        case GlobalRule::Kind::Range:
            if (v >= rule.low && v <= rule.high) return {};
            std::snprintf(text, sizeof text, "%s is %g, outside %g..%g", rule.name, v, rule.low,
                          rule.high);
            return text;
        case GlobalRule::Kind::OneOf:
            if (std::find(rule.values.begin(), rule.values.end(), v) != rule.values.end())
                return {};
            std::snprintf(text, sizeof text, "%s is %g, not one of its values", rule.name, v);
            return text;
        case GlobalRule::Kind::Finite:
            if (std::isfinite(v)) return {};
            std::snprintf(text, sizeof text, "%s is not finite", rule.name);
            return text;
    }
    return {};
}

// ------------------------------------------------------------------ limits

// Nodes the game's rules keep in the tree, hidden, for as long as their screen
// runs, one more with each use: the node counts leave out all but the first of
// each (the summary reports how many were left out).
struct KeptInPlace {
    const char* name;  // a layer's class or a particle file
    const char* why;
};
constexpr KeptInPlace kKeptInPlace[] = {
    {"LanguageSelection", "a language pop-up closed by its close button stays, hidden"},
    {"coverTitle.plist", "each flip of the title logo adds a new cover; the old one stays hidden"},
};

const char* keptInPlace(engine::Node* node) {
    std::string name;
    if (node->kind() == engine::NodeKind::Layer)
        name = node->className();
    else if (node->kind() == engine::NodeKind::Particles)
        name = static_cast<engine::ParticleSystem*>(node)->file();
    else
        return nullptr;
    for (const KeptInPlace& k : kKeptInPlace)
        if (name == k.name) return k.name;
    return nullptr;
}

// A screen's node count may differ between visits (tidy spots, random
// layouts, bars); it may not run away from what its first visit needed.
size_t nodeLimit(size_t firstVisitPeak) {
    return firstVisitPeak * 2 + 100;
}
// The first visit that lasts this long (past every intro) sets a screen's measure.
constexpr double kSettledVisitSeconds = 8.0;
// With no finger down for this long, nothing may be held and every piece rests
// at home or placed.
constexpr double kFingersGoneSeconds = 1.5;
// How far outside its box a held piece may be from the finger holding it still.
constexpr float kUnderFinger = 20;
// A piece away from home that has not moved for this long is resting there.
constexpr double kRestingSeconds = 1.0;
constexpr float kRestTolerance = 2.0f;
// Running actions one node may carry: repeated taps replace loops, never add them.
constexpr int kMaxActionsPerNode = 12;
// Within one visit, growth past this over the count it started with is a leak.
size_t visitLimit(size_t entryCount) {
    return entryCount * 3 + 300;
}
// Nodes alive but in no scene (erasers, pictures screens keep off the tree).
constexpr size_t kMaxDetachedNodes = 64;
// Sound effects playing at once, each counted until its sound has run out.
constexpr size_t kMaxLiveEffects = 48;
// Length assumed for a sound whose file cannot be read.
constexpr double kUnknownSoundSeconds = 2.0;

// Seconds of a PCM WAV file, or a negative number when it is not one.
double wavSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE")
        return -1;
    uint32_t byteRate = 0;
    char header[8];
    while (in.read(header, 8)) {
        const std::string id(header, 4);
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | static_cast<unsigned char>(header[4 + i]);
        if (id == "fmt ") {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return -1;
            for (int i = 11; i >= 8; --i)
                byteRate = byteRate << 8 | static_cast<unsigned char>(fmt[i]);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            return byteRate ? double(size) / byteRate : -1;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return -1;
}

// ------------------------------------------------------------------ the soak

struct Candidate {
    std::string image;
    int occurrence = 0;  // among the listed nodes with that image, in draw order
    engine::Rect box;
    bool visible = true;
    bool button = false;  // a menu item
    bool onView() const {
        return box.midX() >= 0 && box.midX() <= 1024 && box.midY() >= 0 && box.midY() <= 768;
    }
};

class Soak {
  public:
    Soak(const Options& options, headless::Harness& harness, std::ostream& out)
        : options_(options), h_(harness), out_(out), rng_(options.seed), rules_(globalRules()) {
        for (const tidytot::ScreenEntry& e : tidytot::registeredScreens())
            screens_.push_back(e);
    }

    int run();

  private:
    // --- frames and checks --------------------------------------------------------
    void frame();
    void frames(int n) {
        for (int i = 0; i < n && !failed_; ++i)
            frame();
    }
    void wait(double seconds) { frames(std::max(1, int(std::lround(seconds * 60)))); }
    bool timeLeft() const { return !failed_ && h_.time() < options_.seconds; }
    void check();
    void checkScenes();
    void checkGlobals();
    void checkTree(engine::Node* node, size_t& count);
    void checkNodeCounts(size_t treeCount);
    void checkEffects();
    void checkInput();
    void checkHubSpots();
    void fail(const std::string& invariant, const std::string& message);
    void note(const std::string& event);

    // --- random input ---------------------------------------------------------------
    double uniform(double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng_);
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return uniform(0, 1) < p; }
    // The running screen's nodes with a box; off the view too when asked.
    std::vector<Candidate> candidates(bool offView = false) const;
    engine::Vec2 somewhere();
    engine::Vec2 onOrOffTarget(double onShare);
    std::string randomText();
    void randomEvent();
    void tapAt(engine::Vec2 p);
    void dragFrom(engine::Vec2 from, engine::Vec2 to, int steps, double seconds);
    void multiTouch();
    void multiDrag();
    void flick();
    void restThroughChange();
    void backKeys();
    void leaveAndReturn();
    void hostCall();
    void hammerBackDuringTransition();
    void mapPlay();
    void tapHouse(Main_playarea* map, int thumb);
    void dragFromHouse(Main_playarea* map);
    void regrab();
    void squashedViewScale();
    void play(double seconds);
    // Fingers: where each is on the glass, as the soak put it.
    void down(float x, float y, int id = 0) {
        fingers_[id] = {x, y};
        h_.down(x, y, id);
    }
    void move(float x, float y, int id = 0) {
        fingers_[id] = {x, y};
        h_.move(x, y, id);
    }
    void up(float x, float y, int id = 0) {
        fingers_.erase(id);
        h_.up(x, y, id);
    }
    void cancel(float x, float y, int id = 0) {
        fingers_.erase(id);
        h_.cancel(x, y, id);
    }

    // --- navigation -----------------------------------------------------------------
    const tidytot::ScreenEntry* entryOf(const std::string& name) const;
    std::vector<std::string> routeTo(const tidytot::ScreenEntry& target) const;
    bool settle(double seconds);
    bool waitForScreenChange(const std::string& from, double seconds);
    bool waitForTouch(double seconds);
    bool navigateTo(const tidytot::ScreenEntry& target, double budget);
    void buildDirectly(const tidytot::ScreenEntry& target);

    void summary();

    const Options options_;
    headless::Harness& h_;
    std::ostream& out_;
    std::mt19937_64 rng_;
    std::vector<GlobalRule> rules_;
    std::vector<tidytot::ScreenEntry> screens_;
    bool failed_ = false;

    uint64_t events_ = 0;
    std::map<std::string, uint64_t> kinds_;  // events by their first word
    uint64_t touchesOnNodes_ = 0;
    // Back keys through scene changes (in random play, not while walking).
    bool hammering_ = false;
    int hammerFrames_ = 0;
    const engine::Scene* lastRunning_ = nullptr;
    uint64_t frames_ = 0;
    std::deque<std::string> recent_;

    // Screens: visits, and how they were reached.
    struct ScreenStats {
        int visits = 0;
        bool firstVisitDone = false;  // the first settled visit is over
        size_t firstVisitPeak = 0;
    };
    std::map<std::string, ScreenStats> stats_;
    std::set<std::string> navigated_, built_, missed_;
    const engine::Scene* visitScene_ = nullptr;
    std::string visitName_;
    size_t visitEntry_ = 0, visitPeak_ = 0;
    double visitStart_ = 0;
    size_t maxNodes_ = 0, maxDetached_ = 0, maxLiveEffects_ = 0, maxPrescribed_ = 0;
    size_t maxPausedEffects_ = 0;

    // Sound effects still sounding: id -> when its sound runs out, and its file.
    struct LiveEffect {
        double end;
        std::string file;
        bool paused = false;  // paused with the others; runs out only once resumed
    };
    std::map<unsigned, LiveEffect> liveEffects_;
    std::map<std::string, double> soundSeconds_;
    size_t audioSeen_ = 0;
    uint64_t audioTotal_ = 0;  // audio events seen in all

    // What the navigation learned: (screen, next screen) -> the node that leads there.
    std::map<std::pair<std::string, std::string>, Candidate> learned_;
    std::map<std::pair<std::string, std::string>, std::set<std::pair<std::string, int>>> tried_;

    // Fingers and resting pieces.
    double lastFingerAt_ = 0;
    struct Resting {
        engine::Vec2 at;
        double since;
    };
    std::map<const engine::Node*, Resting> resting_;
    const engine::Scene* restingScene_ = nullptr;
    long foreignTouchesAtStart_ = 0;
    uint64_t replacedRequestsAtStart_ = 0;
    const engine::Scene* spotsCheckedScene_ = nullptr;
    // A screen the soak built itself, off the game's paths (its flags may be anything).
    const engine::Scene* builtDirectly_ = nullptr;
    int maxActionsOnANode_ = 0;
    std::map<int, engine::Vec2> fingers_;
    // The map: taps on a house that opened it, drags begun on a house that did not.
    uint64_t mapTapsOpened_ = 0, mapDragsKept_ = 0, regrabs_ = 0;
};

// ------------------------------------------------------------------ checks

void Soak::frame() {
    if (failed_) return;
    h_.frame();
    ++frames_;
    check();
    if (!failed_) hammerBackDuringTransition();
}

void Soak::check() {
    checkScenes();
    if (failed_) return;
    checkGlobals();
    if (failed_) return;
    engine::Director& d = engine::Director::instance();
    size_t count = 0;
    if (engine::Scene* running = d.runningScene()) {
        checkTree(running, count);
        if (auto* t = dynamic_cast<engine::Transition*>(running); t && t->outgoing()) {
            size_t outgoing = 0;
            checkTree(t->outgoing(), outgoing);
        }
    }
    if (failed_) return;
    size_t screenCount = 0, prescribed = 0;
    if (engine::Scene* s = d.screenScene()) {
        std::map<std::string, int> seen;
        std::function<size_t(engine::Node*)> subtree = [&](engine::Node* n) {
            size_t k = 1;
            for (engine::Node* c : n->children())
                k += subtree(c);
            return k;
        };
        std::function<void(engine::Node*)> countAll = [&](engine::Node* n) {
            if (const char* kept = keptInPlace(n); kept && ++seen[kept] > 1) {
                prescribed += subtree(n);
                return;
            }
            ++screenCount;
            for (engine::Node* c : n->children())
                countAll(c);
        };
        countAll(s);
    }
    maxPrescribed_ = std::max(maxPrescribed_, prescribed);
    checkNodeCounts(screenCount);
    if (failed_) return;
    checkEffects();
    if (failed_) return;
    checkInput();
    if (failed_) return;
    checkHubSpots();
}

// Who receives touches, what stays held, where pieces rest, one switch per request.
void Soak::checkInput() {
    engine::Director& d = engine::Director::instance();
    if (engine::Layer::foreignTouchDeliveries() != foreignTouchesAtStart_)
        return fail("touch_owner", "a layer received a touch whose begin it did not take");
    if (d.replacedSceneRequests() != replacedRequestsAtStart_)
        return fail("one_switch", "a scene request replaced an earlier one before its switch");

    if (d.touchesDown() > 0) lastFingerAt_ = h_.time();
    auto* screen = dynamic_cast<tidytot::TaskScreen*>(h_.screenNode());
    if (d.screenScene() != restingScene_) {
        resting_.clear();
        restingScene_ = d.screenScene();
    }
    // In the background nothing moves, and during a transition nothing is touched.
    if (!d.isAnimating()) resting_.clear();
    if (!screen || !d.isAnimating() || d.runningScene() != d.screenScene()) return;
    const bool fingersGone = h_.time() - lastFingerAt_ >= kFingersGoneSeconds;
    // A screen that is leaving (its input closed) lets go when it is released.
    if (fingersGone && screen->heldPiece().isHeld() && !screen->isLeaving())
        return fail("held_piece", std::string(screen->className()) + " still holds piece " +
                                      std::to_string(screen->heldPiece().piece()) +
                                      " with no finger down");
    for (const tidytot::TaskScreen::PieceRest& r : screen->pieceRests()) {
        const engine::Vec2 at = r.piece->position();
        Resting& rest = resting_[r.piece];
        if (rest.since == 0 || std::hypot(at.x - rest.at.x, at.y - rest.at.y) > 0.01f)
            rest = {at, h_.time()};
        // Pieces waiting for their entrance, or for an animation, are not in play yet.
        if (!fingersGone || r.placed || !screen->isTouchEnabled() ||
            h_.time() - rest.since < kRestingSeconds)
            continue;
        if (std::hypot(at.x - r.home.x, at.y - r.home.y) <= kRestTolerance) continue;
        char text[200];
        std::snprintf(text, sizeof text, "a %s piece rests at (%.0f, %.0f), home is (%.0f, %.0f)",
                      screen->className(), at.x, at.y, r.home.x, r.home.y);
        return fail("stranded_piece", text);
    }
}

// Whenever a hub is built, every spot of its level is untouched or finished.
void Soak::checkHubSpots() {
    engine::Director& d = engine::Director::instance();
    const engine::Scene* scene = d.screenScene();
    if (scene == spotsCheckedScene_) return;
    spotsCheckedScene_ = scene;
    if (scene == builtDirectly_) return;
    const tidytot::ScreenEntry* entry = entryOf(h_.screen());
    if (!entry || entry->role != tidytot::ScreenRole::Hub) return;
    for (tidytot::Task task : tidytot::tasksOfLevel(entry->level)) {
        if (tidytot::taskPartlyDone(task))
            return fail("partial_spot", h_.screen() + " was built with " +
                                            tidytot::taskSpot(task).name +
                                            " neither untouched nor finished");
    }
}

// How many scenes a scene accounts for: itself, and a transition's two.
size_t scenesHeldBy(const engine::Scene* scene) {
    if (!scene) return 0;
    size_t n = 1;
    if (auto* t = dynamic_cast<const engine::Transition*>(scene))
        n += scenesHeldBy(t->incoming()) + scenesHeldBy(t->outgoing());
    return n;
}

void Soak::checkScenes() {
    engine::Director& d = engine::Director::instance();
    if (!d.runningScene()) return fail("one_scene", "no scene is running");
    if (!entryOf(h_.screen()))
        return fail("known_screen", "the running screen " + h_.screen() + " is not registered");
    const std::vector<const engine::Scene*> live = engine::Scene::liveScenes();
    int running = 0;
    for (const engine::Scene* s : live)
        if (s->isRunning() && !dynamic_cast<const engine::Transition*>(s)) ++running;
    if (running != 1)
        return fail("one_scene", std::to_string(running) + " scenes are running at once");
    if (!d.screenScene() || !d.screenScene()->isRunning())
        return fail("one_scene", "the screen in charge is not the one running");
    const size_t held = scenesHeldBy(d.runningScene()) + scenesHeldBy(d.pendingScene());
    if (live.size() != held)
        return fail("scene_leak", std::to_string(live.size()) +
                                      " scenes alive, the director holds " + std::to_string(held));
}

void Soak::checkGlobals() {
    for (const GlobalRule& rule : rules_) {
        const std::string why = breaks(rule, rule.read());
        if (!why.empty()) return fail("global", why);
    }
    if (lang && !engine::Layer::isAlive(lang))
        return fail("global", "lang names a language pop-up that no longer exists");
}

void Soak::checkTree(engine::Node* node, size_t& count) {
    ++count;
    const engine::Vec2 p = node->position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(node->scaleX()) ||
        !std::isfinite(node->scaleY()) || !std::isfinite(node->rotation())) {
        char text[200];
        std::snprintf(
            text, sizeof text, "a %s node has position (%g, %g), scale (%g, %g), rotation %g",
            node->className(), p.x, p.y, node->scaleX(), node->scaleY(), node->rotation());
        return fail("finite_transform", text);
    }
    if (node->kind() == engine::NodeKind::Progress) {
        const double pc = static_cast<engine::ProgressTimer*>(node)->percentage();
        if (!(pc >= 0 && pc <= 100))
            return fail("progress_range", "a progress bar is at " + jsonNumber(pc) + " %");
    }
    const int actions = node->numberOfRunningActions();
    maxActionsOnANode_ = std::max(maxActionsOnANode_, actions);
    if (actions > kMaxActionsPerNode)
        return fail("action_growth", std::string("a ") + node->className() + " node runs " +
                                         std::to_string(actions) + " actions at once");
    for (engine::Node* child : node->children()) {
        checkTree(child, count);
        if (failed_) return;
    }
}

void Soak::checkNodeCounts(size_t treeCount) {
    engine::Director& d = engine::Director::instance();
    const engine::Scene* scene = d.screenScene();
    const std::string name = h_.screen();
    if (scene != visitScene_) {
        // The previous visit ended: its peak is what later visits are held to.
        if (visitScene_) {
            ScreenStats& old = stats_[visitName_];
            if (!old.firstVisitDone && h_.time() - visitStart_ >= kSettledVisitSeconds) {
                old.firstVisitDone = true;
                old.firstVisitPeak = visitPeak_;
            }
        }
        visitScene_ = scene;
        visitName_ = name;
        visitEntry_ = visitPeak_ = treeCount;
        visitStart_ = h_.time();
        ++stats_[name].visits;
    }
    visitPeak_ = std::max(visitPeak_, treeCount);
    maxNodes_ = std::max(maxNodes_, treeCount);
    const ScreenStats& s = stats_[name];
    if (s.firstVisitDone && treeCount > nodeLimit(s.firstVisitPeak))
        return fail("node_growth", name + " holds " + std::to_string(treeCount) +
                                       " nodes on visit " + std::to_string(s.visits) +
                                       "; its first settled visit needed at most " +
                                       std::to_string(s.firstVisitPeak));
    if (treeCount > visitLimit(visitEntry_))
        return fail("node_growth", name + " grew from " + std::to_string(visitEntry_) + " to " +
                                       std::to_string(treeCount) + " nodes in one visit");

    // Every node alive is in a scene the director holds, but for a few kept aside.
    size_t held = 0;
    std::function<void(const engine::Node*)> countAll = [&](const engine::Node* n) {
        ++held;
        for (engine::Node* c : const_cast<engine::Node*>(n)->children())
            countAll(c);
    };
    std::function<void(const engine::Scene*)> countScene = [&](const engine::Scene* sc) {
        if (!sc) return;
        countAll(sc);
        if (auto* t = dynamic_cast<const engine::Transition*>(sc)) countScene(t->outgoing());
    };
    countScene(d.runningScene());
    countScene(d.pendingScene());
    const size_t live = engine::Node::liveCount();
    const size_t detached = live > held ? live - held : 0;
    maxDetached_ = std::max(maxDetached_, detached);
    if (detached > kMaxDetachedNodes)
        return fail("node_leak", std::to_string(detached) + " nodes alive outside every scene");
}

void Soak::checkEffects() {
    const double now = h_.time();
    const auto& events = h_.audio().events();
    for (; audioSeen_ < events.size(); ++audioSeen_) {
        const headless::AudioEvent& e = events[audioSeen_];
        ++audioTotal_;
        switch (e.kind) {
            case headless::AudioEvent::Kind::EffectPlay: {
                auto known = soundSeconds_.find(e.file);
                if (known == soundSeconds_.end()) {
                    double seconds = -1;
                    if (auto path = engine::assetFolders().findSound(e.file))
                        seconds = wavSeconds(*path);
                    known =
                        soundSeconds_.emplace(e.file, seconds > 0 ? seconds : kUnknownSoundSeconds)
                            .first;
                }
                liveEffects_[e.id] = {now + known->second, e.file};
                break;
            }
            case headless::AudioEvent::Kind::EffectStop:
                liveEffects_.erase(e.id);
                break;
            case headless::AudioEvent::Kind::EffectStopAll:
                liveEffects_.clear();
                break;
            // Pausing holds the effects sounding then; later ones play on.
            case headless::AudioEvent::Kind::EffectPauseAll:
            case headless::AudioEvent::Kind::EffectResumeAll:
                for (auto& [id, effect] : liveEffects_)
                    effect.paused = e.kind == headless::AudioEvent::Kind::EffectPauseAll;
                break;
            default:
                break;
        }
    }
    size_t playing = 0, paused = 0;
    for (auto it = liveEffects_.begin(); it != liveEffects_.end();) {
        LiveEffect& effect = it->second;
        if (effect.paused) effect.end += headless::Harness::kFrame;
        if (effect.end <= now) {
            it = liveEffects_.erase(it);
            continue;
        }
        ++(effect.paused ? paused : playing);
        ++it;
    }
    maxLiveEffects_ = std::max(maxLiveEffects_, playing);
    maxPausedEffects_ = std::max(maxPausedEffects_, paused);
    if (playing > kMaxLiveEffects) {
        std::map<std::string, int> files;
        for (const auto& [id, effect] : liveEffects_)
            if (!effect.paused) ++files[effect.file];
        std::string which;
        for (const auto& [file, n] : files)
            which += (which.empty() ? "" : ", ") + std::to_string(n) + " x " + file;
        return fail("live_effects",
                    std::to_string(playing) + " sound effects are playing at once: " + which);
    }
    // The records are the harness's, not the game's: keep them from piling up.
    if (events.size() > 20000) {
        h_.audio().clearEvents();
        audioSeen_ = 0;
    }
    if (h_.host().calls().size() > 20000) h_.host().clear();
}

void Soak::fail(const std::string& invariant, const std::string& message) {
    if (failed_) return;
    failed_ = true;
    JsonObject o;
    std::string recent = "[";
    for (const std::string& r : recent_)
        recent += (recent.size() > 1 ? "," : "") + jsonString(r);
    o.num("t", std::round(h_.time() * 1e6) / 1e6)
        .str("ev", "fail")
        .num("line", 0)
        .str("msg", invariant + ": " + message)
        .str("invariant", invariant)
        .str("screen", h_.screen())
        .num("seed", double(options_.seed))
        .num("events", double(events_))
        .num("frames", double(frames_))
        .add("recent", recent + "]");
    out_ << o.finish() << std::endl;
    // What the screen held, for whoever looks into it.
    std::cerr << h_.nodesJson() << std::endl;
}

void Soak::note(const std::string& event) {
    ++events_;
    ++kinds_[event.substr(0, event.find_first_of(" :,"))];
    recent_.push_back(jsonNumber(std::round(h_.time() * 1000) / 1000) + " " + h_.screen() + ": " +
                      event);
    if (recent_.size() > 24) recent_.pop_front();
    if (std::getenv("TIDYTOT_SOAK_TRACE")) std::fprintf(stderr, "%s\n", recent_.back().c_str());
}

// ------------------------------------------------------------------ random input

std::vector<Candidate> Soak::candidates(bool offView) const {
    std::vector<Candidate> out;
    std::map<std::string, int> seen;
    for (const headless::NodeView& v : h_.nodeList()) {
        const std::string kind = v.kind;
        if (kind != "sprite" && kind != "menuitem" && kind != "progress") continue;
        const int occurrence = seen[v.image]++;
        const engine::Rect& b = v.box;
        if (!(b.size.width > 0 && b.size.height > 0)) continue;
        Candidate c{v.image, occurrence, b, v.visible, kind == "menuitem"};
        if (offView || c.onView()) out.push_back(std::move(c));
    }
    return out;
}

engine::Vec2 Soak::somewhere() {
    return {float(uniform(-20, 1044)), float(uniform(-20, 788))};
}

// A point on one of the running screen's nodes with the given share, else anywhere.
engine::Vec2 Soak::onOrOffTarget(double onShare) {
    if (chance(onShare)) {
        const std::vector<Candidate> nodes = candidates();
        if (!nodes.empty()) {
            ++touchesOnNodes_;
            const engine::Rect& b = nodes[pick(int(nodes.size()))].box;
            // Mostly near the middle, sometimes anywhere in the box (clipped to the screen).
            const double spread = chance(0.7) ? 0.25 : 1.0;
            const double x = b.midX() + uniform(-0.5, 0.5) * spread * b.size.width;
            const double y = b.midY() + uniform(-0.5, 0.5) * spread * b.size.height;
            return {float(std::clamp(x, 0.0, 1024.0)), float(std::clamp(y, 0.0, 768.0))};
        }
    }
    return somewhere();
}

std::string Soak::randomText() {
    static const char* const kTexts[] = {
        "90",          "100",      "0",     "-5", "75",  "99999999999999999999",
        "-2147483649", " 42abc",   "abc",   "",   "nan", "inf",
        "1e9",         "0x10",     "+",     "-",  "  ",  "\xc3\xa9\xf0\x9f\x98\x80",
        "12.5",        "\xff\xfe", "%s%n%d"};
    switch (pick(4)) {
        case 0:
            return std::to_string(std::uniform_int_distribution<int>(-1000, 1000)(rng_));
        case 1:
            return std::to_string(std::uniform_int_distribution<int>(50, 150)(rng_));
        case 2: {
            std::string s(size_t(pick(chance(0.1) ? 4000 : 40)), ' ');
            for (char& c : s)
                c = char(1 + pick(255));
            return s;
        }
        default:
            return kTexts[pick(int(std::size(kTexts)))];
    }
}

void Soak::tapAt(engine::Vec2 p) {
    down(p.x, p.y);
    frames(1 + (chance(0.2) ? pick(30) : 0));
    up(p.x, p.y);
    frame();
}

void Soak::dragFrom(engine::Vec2 from, engine::Vec2 to, int steps, double seconds) {
    down(from.x, from.y);
    frame();
    const int framesPerStep = std::max(1, int(std::lround(seconds * 60 / steps)));
    for (int i = 1; i <= steps && !failed_; ++i) {
        const float f = float(i) / steps;
        move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        frames(framesPerStep);
    }
    if (chance(0.2)) frames(1 + pick(60));  // the finger rests before it lifts
    if (chance(0.1))
        cancel(to.x, to.y);  // the system takes the touch away (a call, a palm)
    else
        up(to.x, to.y);
    frame();
}

// A fast stroke that lifts well away from its last move.
void Soak::flick() {
    const engine::Vec2 from = onOrOffTarget(0.8);
    const engine::Vec2 mid{from.x + float(uniform(-150, 150)), from.y + float(uniform(-150, 150))};
    down(from.x, from.y);
    frame();
    move(mid.x, mid.y);
    frame();
    const engine::Vec2 lift{mid.x + float(uniform(-300, 300)), mid.y + float(uniform(-300, 300))};
    up(lift.x, lift.y);
    frame();
}

// Two or three fingers dragging at once, each along its own line.
void Soak::multiDrag() {
    const int fingers = 2 + pick(2);
    std::vector<engine::Vec2> from, to;
    for (int id = 0; id < fingers; ++id) {
        from.push_back(onOrOffTarget(0.7));
        to.push_back(onOrOffTarget(0.5));
        down(from.back().x, from.back().y, id);
    }
    frame();
    const int steps = 2 + pick(20);
    for (int i = 1; i <= steps && !failed_; ++i) {
        const float f = float(i) / steps;
        for (int id = 0; id < fingers; ++id) {
            const size_t k = size_t(id);
            move(from[k].x + (to[k].x - from[k].x) * f, from[k].y + (to[k].y - from[k].y) * f, id);
        }
        frame();
    }
    for (int id = 0; id < fingers; ++id) {
        const size_t k = size_t(id);
        if (chance(0.2))
            cancel(to[k].x, to[k].y, id);
        else
            up(to[k].x, to[k].y, id);
        if (chance(0.5)) frame();
    }
    frame();
}

// A finger that rests on the glass while the screen changes or an intro plays.
void Soak::restThroughChange() {
    const engine::Vec2 at = onOrOffTarget(0.6);
    down(at.x, at.y, 7);
    wait(uniform(0.5, 4));
    const engine::Vec2 to{at.x + float(uniform(-200, 200)), at.y + float(uniform(-200, 200))};
    move(to.x, to.y, 7);
    frame();
    if (chance(0.3))
        cancel(to.x, to.y, 7);
    else
        up(to.x, to.y, 7);
    frame();
}

void Soak::multiTouch() {
    const int fingers = 2 + pick(9);
    std::vector<engine::Vec2> at(static_cast<size_t>(fingers));
    for (int id = 0; id < fingers; ++id) {
        at[size_t(id)] = onOrOffTarget(0.5);
        down(at[size_t(id)].x, at[size_t(id)].y, id);
        if (chance(0.3)) frame();  // fingers land one after another
    }
    frame();
    const int moves = pick(12);
    for (int m = 0; m < moves && !failed_; ++m) {
        for (int id = 0; id < fingers; ++id) {
            if (!chance(0.6)) continue;
            at[size_t(id)].x += float(uniform(-60, 60));
            at[size_t(id)].y += float(uniform(-60, 60));
            move(at[size_t(id)].x, at[size_t(id)].y, id);
        }
        frames(1 + pick(4));
    }
    std::vector<int> order(static_cast<size_t>(fingers));
    for (int id = 0; id < fingers; ++id)
        order[size_t(id)] = id;
    std::shuffle(order.begin(), order.end(), rng_);
    for (int id : order) {
        if (chance(0.15))
            cancel(at[size_t(id)].x, at[size_t(id)].y, id);
        else
            up(at[size_t(id)].x, at[size_t(id)].y, id);
        if (chance(0.4)) frame();
    }
    frame();
}

void Soak::backKeys() {
    const int presses = chance(0.7) ? 1 : 2 + pick(5);
    const bool sameFrame = chance(0.3);
    for (int i = 0; i < presses && !failed_; ++i) {
        h_.back();
        if (!sameFrame) frame();
    }
    frame();
}

void Soak::leaveAndReturn() {
    h_.background();
    wait(uniform(0.02, 3));
    h_.foreground();
    frame();
}

void Soak::hostCall() {
    static const char* const kCalls[] = {"ScaleMyView", "isAdColonyAdAvailable",
                                         "AdColonyVideoShown", "saveShareCallback"};
    const char* method = kCalls[pick(4)];
    const std::string argument = randomText();
    h_.hostCall(method, argument);
    note(std::string("host ") + method + " " + jsonString(argument.substr(0, 40)));
    frame();
}

// Back keys on the frames a scene change plays out, when a handler is most likely
// to act on a screen that is on its way out or not yet set up.
void Soak::hammerBackDuringTransition() {
    engine::Director& d = engine::Director::instance();
    const engine::Scene* running = d.runningScene();
    const bool started = running != lastRunning_;
    lastRunning_ = running;
    if (!hammering_) return;
    if (started && hammerFrames_ == 0 && chance(0.5)) {
        note("transition: back keys through a scene change");
        hammerFrames_ = 1 + pick(20);
    }
    if (hammerFrames_ > 0) {
        --hammerFrames_;
        if (chance(0.6)) h_.back();
    }
}

void Soak::randomEvent() {
    const int what = pick(100);
    if (what < 30) {
        const engine::Vec2 p = onOrOffTarget(0.6);
        note("tap " + jsonNumber(std::round(p.x)) + " " + jsonNumber(std::round(p.y)));
        tapAt(p);
    } else if (what < 55) {
        const engine::Vec2 from = onOrOffTarget(0.7), to = onOrOffTarget(0.5);
        const int steps = 1 + pick(30);
        const double seconds = uniform(0.05, 1.5);
        note("drag " + jsonNumber(std::round(from.x)) + " " + jsonNumber(std::round(from.y)) + " " +
             jsonNumber(std::round(to.x)) + " " + jsonNumber(std::round(to.y)));
        dragFrom(from, to, steps, seconds);
    } else if (what < 60) {
        note("multi-touch");
        multiTouch();
    } else if (what < 63) {
        note("two or three fingers dragging");
        multiDrag();
    } else if (what < 66) {
        note("flick");
        flick();
    } else if (what < 68) {
        note("a finger resting");
        restThroughChange();
    } else if (what < 70) {
        note("back");
        backKeys();
    } else if (what < 73) {
        note("background, foreground");
        leaveAndReturn();
    } else if (what < 78) {
        hostCall();
    } else if (what < 84 && dynamic_cast<Main_playarea*>(h_.screenNode())) {
        mapPlay();
    } else if (what < 87) {
        regrab();
    } else if (what < 88) {
        squashedViewScale();
    } else {
        note("wait");
        frames(chance(0.8) ? 1 + pick(30) : 30 + pick(150));
    }
}

// --- the level map as a child plays it ----------------------------------------------

namespace {
const uint8_t* const kHouseFlags[Main_playarea::kHouseCount] = {&level1_touch, &level2_touch,
                                                                &level3_touch};
int housesOpened() {
    int n = 0;
    for (const uint8_t* f : kHouseFlags)
        n += *f;
    return n;
}
// The houses' tap areas on the glass, and whether their middles are on view.
std::vector<engine::Rect> houseBoxes(Main_playarea* map) {
    std::vector<engine::Rect> out;
    for (engine::Node* n : map->scrollLayer()->children()) {
        auto* s = dynamic_cast<engine::Sprite*>(n);
        if (!s || s->image() != "Dust_backgroung.png") continue;
        const engine::Rect b = s->boundingBox();
        const engine::Vec2 lo = map->scrollLayer()->convertToWorldSpace(b.origin);
        const engine::Vec2 hi = map->scrollLayer()->convertToWorldSpace(
            {b.origin.x + b.size.width, b.origin.y + b.size.height});
        out.push_back({lo, {hi.x - lo.x, hi.y - lo.y}});
    }
    return out;
}
}  // namespace

// Taps on houses (with a thumb resting, or in the intro's last part) and drags
// that begin on a house.
void Soak::mapPlay() {
    auto* map = dynamic_cast<Main_playarea*>(h_.screenNode());
    if (!map) return;
    const int what = pick(4);
    if (what == 0) {
        note("map: taps in the last part of the intro");
        for (int i = 0; i < 8 * 60 && !failed_ && !map->isTouchEnabled() && !map->isLeaving() &&
                        h_.screenNode() == map;
             ++i)
            frame();
        if (h_.screenNode() != map) return;
        wait(uniform(0, 1.4));
        if (h_.screenNode() == map) tapHouse(map, -1);
    } else if (what == 1) {
        note("map: a thumb resting while other fingers tap");
        const engine::Vec2 thumb{float(uniform(0, 170)), float(uniform(0, 768))};
        down(thumb.x, thumb.y, 9);
        frame();
        for (int taps = 1 + pick(3); taps > 0 && !failed_ && h_.screenNode() == map; --taps)
            tapHouse(map, 9);
        if (chance(0.2))
            cancel(thumb.x, thumb.y, 9);
        else
            up(thumb.x, thumb.y, 9);
        frame();
    } else {
        note("map: a drag that begins on a house");
        dragFromHouse(map);
    }
}

// A short tap on a house on view: once touch is on, it opens within one frame.
void Soak::tapHouse(Main_playarea* map, int thumb) {
    const std::vector<engine::Rect> boxes = houseBoxes(map);
    std::vector<int> onView;
    for (int i = 0; i < int(boxes.size()); ++i)
        if (boxes[size_t(i)].midY() > 40 && boxes[size_t(i)].midY() < 728) onView.push_back(i);
    if (onView.empty()) return;
    const int house = onView[size_t(pick(int(onView.size())))];
    const engine::Rect& b = boxes[size_t(house)];
    const engine::Vec2 at{
        float(b.midX() + uniform(-0.3, 0.3) * b.size.width),
        float(std::clamp(b.midY() + uniform(-0.3, 0.3) * b.size.height, 20.0, 748.0))};
    const bool shouldOpen = map->isTouchEnabled() && !map->isLeaving() &&
                            *kHouseFlags[house] == 0 && housesOpened() == 0 &&
                            !engine::Director::instance().hasPendingScene();
    const int finger = thumb == 0 ? 1 : 0;
    down(at.x, at.y, finger);
    frame();
    up(at.x, at.y, finger);
    frame();
    if (!shouldOpen || failed_ || h_.screenNode() != map) return;
    if (*kHouseFlags[house] == 0) {
        char text[160];
        std::snprintf(text, sizeof text, "a tap at (%.0f, %.0f) on house %d opened nothing%s", at.x,
                      at.y, house + 1, thumb >= 0 ? " (a thumb resting)" : "");
        return fail("house_tap", text);
    }
    ++mapTapsOpened_;
}

// A drag from a house, mostly up or down: it scrolls, and never opens a house.
void Soak::dragFromHouse(Main_playarea* map) {
    const std::vector<engine::Rect> boxes = houseBoxes(map);
    const engine::Rect& b = boxes[size_t(pick(int(boxes.size())))];
    const engine::Vec2 from{float(b.midX() + uniform(-0.4, 0.4) * b.size.width),
                            float(std::clamp(double(b.midY()), 30.0, 738.0))};
    const float dy = float(uniform(15, 400)) * (chance(0.5) ? 1 : -1);
    const engine::Vec2 to{from.x + float(uniform(-12, 12)), from.y + dy};
    const int before = housesOpened();
    const bool open = map->isTouchEnabled() && !map->isLeaving();
    down(from.x, from.y);
    frame();
    const int steps = 2 + pick(12);
    for (int i = 1; i <= steps && !failed_; ++i) {
        const float f = float(i) / steps;
        move(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f);
        frame();
    }
    if (chance(0.2)) {
        // Slowly back to where it began: still a drag.
        move(from.x, from.y);
        frame();
        up(from.x, from.y);
    } else {
        up(to.x, to.y);
    }
    frame();
    if (!open || failed_ || h_.screenNode() != map) return;
    if (housesOpened() != before)
        return fail("drag_opened_house", "a drag that began on a house opened one");
    ++mapDragsKept_;
}

// --- re-grabs and the host's view scale -----------------------------------------------

// A piece carried, let go in mid-air and caught again at once: held, it stays
// under its finger.
void Soak::regrab() {
    auto* screen = dynamic_cast<tidytot::TaskScreen*>(h_.screenNode());
    if (!screen || !screen->isTouchEnabled() || screen->heldPiece().isHeld()) return;
    const std::vector<tidytot::TaskScreen::PieceRest> rests = screen->pieceRests();
    if (rests.empty()) return;
    const engine::Node* piece = rests[size_t(pick(int(rests.size())))].piece;
    if (!piece->parent() || !piece->isVisible()) return;
    auto where = [&] { return piece->parent()->convertToWorldSpace(piece->position()); };
    note("re-grab while a piece slides home");
    engine::Vec2 at = where();
    down(at.x, at.y);
    frame();
    const engine::Vec2 away{at.x + float(uniform(-250, 250)), at.y + float(uniform(-200, 200))};
    for (int i = 1; i <= 4 && !failed_; ++i) {
        move(at.x + (away.x - at.x) * i / 4, at.y + (away.y - at.y) * i / 4);
        frame();
    }
    const bool tookIt = screen->heldPiece().isHeld();
    up(away.x, away.y);
    frames(1 + pick(3));
    if (failed_ || h_.screenNode() != screen) return;
    at = where();
    down(at.x, at.y);
    frame();
    if (tookIt && screen->heldPiece().isHeld() && screen->isTouchEnabled() &&
        !screen->isLeaving() && h_.screenNode() == screen) {
        ++regrabs_;
        const float scaleBefore = screen->scaleY();
        wait(uniform(0.3, 1.0));
        if (failed_) return;
        // The finger may have caught another piece lying there: whichever it
        // holds, one piece is still under it.
        bool under = false;
        for (const tidytot::TaskScreen::PieceRest& r : screen->pieceRests()) {
            engine::Node* parent = r.piece->parent();
            if (!parent) continue;
            const engine::Rect b = r.piece->boundingBox();
            const engine::Vec2 lo = parent->convertToWorldSpace(b.origin);
            const engine::Vec2 hi = parent->convertToWorldSpace(
                {b.origin.x + b.size.width, b.origin.y + b.size.height});
            under = under || (at.x >= std::min(lo.x, hi.x) - kUnderFinger &&
                              at.x <= std::max(lo.x, hi.x) + kUnderFinger &&
                              at.y >= std::min(lo.y, hi.y) - kUnderFinger &&
                              at.y <= std::max(lo.y, hi.y) + kUnderFinger);
        }
        // A view the host squeezes meanwhile moves the piece.
        const bool checked = screen->scaleY() == scaleBefore;
        if (checked && h_.screenNode() == screen && screen->heldPiece().isHeld() &&
            !screen->isLeaving() && !under) {
            char text[200];
            std::snprintf(text, sizeof text,
                          "a %s piece grabbed again at (%.0f, %.0f) is no longer under the finger",
                          screen->className(), at.x, at.y);
            return fail("held_under_finger", text);
        }
    }
    up(at.x, at.y);
    frame();
}

// The host squashes the view with what is not a positive number.
void Soak::squashedViewScale() {
    static const char* const kTexts[] = {"", "0", "inf", "-0", "nan", "abc", "-40"};
    const char* text = kTexts[pick(int(std::size(kTexts)))];
    note(std::string("host ScaleMyView ") + jsonString(text) + " (not a scale)");
    h_.hostCall("ScaleMyView", text);
    frame();
    if (ScalePixels <= 0) return fail("view_scale", "a view scale that is not a number was kept");
}

void Soak::play(double seconds) {
    const double until = h_.time() + seconds;
    hammering_ = true;
    while (timeLeft() && h_.time() < until)
        randomEvent();
    hammering_ = false;
    hammerFrames_ = 0;
}

// ------------------------------------------------------------------ navigation

const tidytot::ScreenEntry* Soak::entryOf(const std::string& name) const {
    for (const tidytot::ScreenEntry& e : screens_)
        if (e.name == name) return &e;
    return nullptr;
}

// The screens the game passes through from the title to the target.
std::vector<std::string> Soak::routeTo(const tidytot::ScreenEntry& target) const {
    auto first = [&](tidytot::ScreenRole role, tidytot::Level level) -> std::string {
        for (const tidytot::ScreenEntry& e : screens_)
            if (e.role == role && (role != tidytot::ScreenRole::Hub || e.level == level))
                return e.name;
        return {};
    };
    std::vector<std::string> route;
    route.push_back(first(tidytot::ScreenRole::Title, target.level));
    if (target.role == tidytot::ScreenRole::Title) return route;
    route.push_back(first(tidytot::ScreenRole::Map, target.level));
    if (target.role == tidytot::ScreenRole::Map) return route;
    route.push_back(first(tidytot::ScreenRole::Hub, target.level));
    if (target.role == tidytot::ScreenRole::Task) route.push_back(target.name);
    return route;
}

// Waits until no scene change is under way; false when time ran out.
bool Soak::settle(double seconds) {
    engine::Director& d = engine::Director::instance();
    const double until = h_.time() + seconds;
    while (timeLeft() && h_.time() < until) {
        if (!d.hasPendingScene() && !dynamic_cast<engine::Transition*>(d.runningScene()))
            return true;
        frame();
    }
    return false;
}

bool Soak::waitForScreenChange(const std::string& from, double seconds) {
    const double until = h_.time() + seconds;
    while (timeLeft() && h_.time() < until) {
        if (h_.screen() != from) return settle(2);
        frame();
    }
    return false;
}

bool Soak::waitForTouch(double seconds) {
    const double until = h_.time() + seconds;
    while (timeLeft() && h_.time() < until) {
        engine::Node* node = h_.screenNode();
        if (node && node->kind() == engine::NodeKind::Layer &&
            static_cast<engine::Layer*>(node)->isTouchEnabled())
            return true;
        frame();
    }
    return false;
}

// Taps its way to the target as a player would: up with the back key when off
// the route, forward by tapping the node that leads on (learned once, found by
// trying the screen's nodes, scrolling when none on view does).
bool Soak::navigateTo(const tidytot::ScreenEntry& target, double budget) {
    // A squeezed or flipped view from earlier host calls makes taps miss; the
    // host sets it back the way it set it.
    h_.hostCall("ScaleMyView", "100");
    frame();
    const std::vector<std::string> route = routeTo(target);
    const double until = h_.time() + budget;
    while (timeLeft() && h_.time() < until) {
        settle(3);
        const std::string here = h_.screen();
        if (here == target.name) return true;
        const auto at = std::find(route.begin(), route.end(), here);
        const tidytot::ScreenEntry* entry = entryOf(here);
        if (at == route.end()) {
            if (entry && entry->role == tidytot::ScreenRole::Splash) {
                waitForScreenChange(here, 3);
                continue;
            }
            note("navigate: back from " + here);
            h_.back();
            frame();
            waitForScreenChange(here, 3);
            continue;
        }
        const std::string next = *(at + 1);
        const auto key = std::make_pair(here, next);
        waitForTouch(8);
        const std::vector<Candidate> nodes = candidates(true);
        const Candidate* choice = nullptr;
        const auto known = learned_.find(key);
        if (known != learned_.end())
            for (const Candidate& c : nodes)
                if (c.image == known->second.image && c.occurrence == known->second.occurrence)
                    choice = &c;
        std::set<std::pair<std::string, int>>& tried = tried_[key];
        if (!choice) {
            // Hit areas are often invisible and buttons are menu items: those first.
            auto rank = [](const Candidate& c) { return !c.visible ? 0 : c.button ? 1 : 2; };
            std::vector<const Candidate*> fresh;
            for (const Candidate& c : nodes)
                if (!tried.count({c.image, c.occurrence})) fresh.push_back(&c);
            if (fresh.empty()) {
                note("navigate: nothing left to try on " + here);
                tried.clear();
                backKeys();
                continue;
            }
            std::shuffle(fresh.begin(), fresh.end(), rng_);
            std::stable_sort(
                fresh.begin(), fresh.end(),
                [&](const Candidate* a, const Candidate* b) { return rank(*a) < rank(*b); });
            choice = fresh.front();
        }
        Candidate c = *choice;
        tried.insert({c.image, c.occurrence});
        if (!c.onView()) {
            // Scroll it into view, the finger carrying the screen along.
            note("navigate: scroll " + c.image + " into view on " + here);
            for (int i = 0; i < 4 && !c.onView() && !failed_; ++i) {
                const float dy = std::clamp(384 - c.box.midY(), -600.0f, 600.0f);
                const float dx = std::clamp(512 - c.box.midX(), -800.0f, 800.0f);
                dragFrom({512 - dx / 2, 384 - dy / 2}, {512 + dx / 2, 384 + dy / 2}, 12, 0.4);
                bool found = false;
                for (const Candidate& now : candidates(true))
                    if (now.image == c.image && now.occurrence == c.occurrence) {
                        c = now;
                        found = true;
                    }
                if (!found || h_.screen() != here) break;
            }
            if (!c.onView() || h_.screen() != here) continue;
        }
        note("navigate: tap " + c.image + " #" + std::to_string(c.occurrence) + " on " + here +
             " for " + next);
        const uint64_t soundsBefore = audioTotal_;
        tapAt({c.box.midX(), c.box.midY()});
        frames(6);
        // A node that leads somewhere answers at once (a sound, a scene change);
        // one that does not is not worth the wait.
        engine::Director& d = engine::Director::instance();
        const bool answered =
            audioTotal_ != soundsBefore || d.hasPendingScene() || h_.screen() != here;
        if (answered && waitForScreenChange(here, 2.5)) {
            learned_[{here, h_.screen()}] = c;
            if (h_.screen() == next) tried.clear();
        }
        if (h_.screen() != next && known != learned_.end() && known->second.image == c.image &&
            known->second.occurrence == c.occurrence)
            learned_.erase(key);  // it led there once; not now
    }
    return !failed_ && h_.screen() == target.name;
}

void Soak::buildDirectly(const tidytot::ScreenEntry& target) {
    note("build " + target.name);
    // Leaving a house off the game's paths forgets its progress, as its back key
    // would: a task left half done must not meet its hub later.
    if (const tidytot::ScreenEntry* from = entryOf(h_.screen());
        from && (from->role == tidytot::ScreenRole::Task || from->role == tidytot::ScreenRole::Hub))
        tidytot::resetLevelState(from->level);
    if (tidytot::openScene(tidytot::makeScene(target.name))) {
        built_.insert(target.name);
        builtDirectly_ = engine::Director::instance().pendingScene();
    }
    frame();
}

// ------------------------------------------------------------------ the run

void Soak::summary() {
    std::set<std::string> visited(h_.screensStarted().begin(), h_.screensStarted().end());
    auto list = [](const std::set<std::string>& names) {
        std::string s = "[";
        for (const std::string& n : names)
            s += (s.size() > 1 ? "," : "") + jsonString(n);
        return s + "]";
    };
    JsonObject o;
    o.num("t", std::round(h_.time() * 1e6) / 1e6)
        .str("ev", "soak")
        .num("seed", double(options_.seed))
        .num("events", double(events_))
        .num("frames", double(frames_))
        .num("seconds", std::round(h_.time() * 1000) / 1000)
        .num("screens", double(visited.size()))
        .add("visited", list(visited))
        .add("navigated", list(navigated_))
        .add("built", list(built_))
        .add("missed", list(missed_))
        .add("kinds",
             [&] {
                 JsonObject k;
                 for (const auto& [kind, n] : kinds_)
                     k.num(kind, double(n));
                 return k.finish();
             }())
        .num("touchesOnNodes", double(touchesOnNodes_))
        .num("maxNodes", double(maxNodes_))
        .num("maxDetachedNodes", double(maxDetached_))
        .num("maxKeptInPlaceNodes", double(maxPrescribed_))
        .num("maxLiveEffects", double(maxLiveEffects_))
        .num("maxPausedEffects", double(maxPausedEffects_))
        .num("maxActionsOnANode", double(maxActionsOnANode_))
        .num("mapTapsOpened", double(mapTapsOpened_))
        .num("mapDragsKept", double(mapDragsKept_))
        .num("regrabs", double(regrabs_));
    out_ << o.finish() << std::endl;
}

int Soak::run() {
    // Every game-wide variable has a rule; a new one must be given one here.
    std::set<std::string> known;
    for (const GlobalRule& r : rules_)
        known.insert(r.name);
    for (const engine::NamedValue& v : engine::reportGlobals()) {
        if (v.name != "lang" && !known.count(v.name)) {
            fail("global", "no rule says what " + v.name + " may hold");
            return 1;
        }
    }

    foreignTouchesAtStart_ = engine::Layer::foreignTouchDeliveries();
    replacedRequestsAtStart_ = engine::Director::instance().replacedSceneRequests();
    h_.seed(options_.seed);
    h_.launch();
    note("launch");
    frame();
    play(2.5);  // the splash ignores touches; the title follows

    std::vector<const tidytot::ScreenEntry*> order;
    for (const tidytot::ScreenEntry& e : screens_)
        if (options_.screens.empty() ||
            std::count(options_.screens.begin(), options_.screens.end(), e.name))
            order.push_back(&e);
    if (order.empty()) {
        fail("screens", "none of the screens asked for is registered");
        return 1;
    }
    size_t next = 0;
    while (timeLeft()) {
        if (next % order.size() == 0) std::shuffle(order.begin(), order.end(), rng_);
        const tidytot::ScreenEntry& target = *order[next++ % order.size()];
        // Through the game's own screens (the splash runs only at launch).
        if (options_.walk && target.role != tidytot::ScreenRole::Splash) {
            if (navigateTo(target, 120))
                navigated_.insert(target.name);
            else if (!failed_ && h_.time() < options_.seconds)
                missed_.insert(target.name);
            play(chance(0.2) ? uniform(30, 60) : uniform(4, 20));
        }
        if (!timeLeft()) break;
        buildDirectly(target);
        settle(2);
        play(chance(0.2) ? uniform(30, 60) : uniform(4, 20));
    }
    if (failed_) return 1;
    // What was missed before the end may have been reached later.
    for (const std::string& n : navigated_)
        missed_.erase(n);
    summary();
    return 0;
}

}  // namespace

int run(const Options& options, std::ostream& out) {
    headless::Harness harness(options.settingsPath);
    tidytot::installGame();
    if (!options.language.empty()) harness.setLanguage(options.language);
    Soak soak(options, harness, out);
    return soak.run();
}

}  // namespace soak
