// harness.cpp - the headless game driver.
#include "headless/harness.h"

#include <cmath>

#include "engine/inspect.h"
#include "engine/language.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/random.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "headless/json.h"

namespace headless {
namespace {

// Runs the game without a display: a Harness puts recording backends into the engine's global
// slots, steps a virtual clock frame by frame and reports what happens. Observers set in the
// constructor turn sounds, host calls, message boxes, setting writes, flushes and scene starts
// into JSON events, which pass through emit to the sink. Input goes the other way, through the
// engine's native entry points, as from a real host. The dump functions walk the scene tree on
// demand. Since the engine state is global, only one Harness can be in use at a time.
const char* audioOp(AudioEvent::Kind k) {
    switch (k) {
        case AudioEvent::Kind::MusicPlay:
        case AudioEvent::Kind::EffectPlay:
            return "play";
        case AudioEvent::Kind::MusicStop:
        case AudioEvent::Kind::EffectStop:
            return "stop";
        case AudioEvent::Kind::MusicPause:
            return "pause";
        case AudioEvent::Kind::MusicResume:
            return "resume";
        case AudioEvent::Kind::MusicVolume:
        case AudioEvent::Kind::EffectVolume:
            return "volume";
        case AudioEvent::Kind::EffectStopAll:
            return "stopAll";
        case AudioEvent::Kind::EffectPauseAll:
            return "pauseAll";
        case AudioEvent::Kind::EffectResumeAll:
            return "resumeAll";
    }
    return "?";
}

// Chooses between the "music" and "sfx" event names, so a kind missing from this list is reported
// as a sound effect.
bool isMusic(AudioEvent::Kind k) {
    return k == AudioEvent::Kind::MusicPlay || k == AudioEvent::Kind::MusicStop ||
           k == AudioEvent::Kind::MusicPause || k == AudioEvent::Kind::MusicResume ||
           k == AudioEvent::Kind::MusicVolume;
}

// A null result keeps the node itself out of the dump; listNodes still visits its children.
const char* dumpKind(engine::NodeKind k) {
    switch (k) {
        case engine::NodeKind::Sprite:
            return "sprite";
        case engine::NodeKind::Particles:
            return "particles";
        case engine::NodeKind::Progress:
            return "progress";
        case engine::NodeKind::MenuItem:
            return "menuitem";
        case engine::NodeKind::Canvas:
            return "canvas";
        case engine::NodeKind::Layer:
            return "layer";
        default:
            return nullptr;
    }
}

// The static casts rely on kind() matching the node's real class. Kinds without a picture, such as
// a canvas, give an empty string, which nodesJson writes as null.
std::string imageOf(engine::Node* node) {
    switch (node->kind()) {
        case engine::NodeKind::Sprite:
            return static_cast<engine::Sprite*>(node)->image();
        case engine::NodeKind::Particles:
            return static_cast<engine::ParticleSystem*>(node)->file();
        case engine::NodeKind::Progress:
            return static_cast<engine::ProgressTimer*>(node)->sprite()->image();
        case engine::NodeKind::MenuItem:
            return static_cast<engine::MenuItemImage*>(node)->currentImage();
        default:
            return {};
    }
}

// Walks depth first and adds a parent before its children, in the order children() gives them.
void listNodes(engine::Node* node, std::vector<NodeView>& out) {
    if (const char* kind = dumpKind(node->kind())) {
        NodeView v;
        v.kind = kind;
        // A node's position is relative to its parent, so the parent's transform takes it to world
        // space; the root has no parent and its position is used as it is.
        v.at = node->parent() ? node->parent()->convertToWorldSpace(node->position())
                              : node->position();
        // The content rectangle starts at the node's own origin, so it goes through the node's
        // full transform, unlike the position above.
        v.box = node->nodeToWorldTransform().applyToRect({{0, 0}, node->contentSize()});
        v.image = node->kind() == engine::NodeKind::Layer ? node->className() : imageOf(node);
        v.scaleX = node->scaleX();
        v.scaleY = node->scaleY();
        v.rotation = node->rotation();
        v.opacity = node->opacity();
        v.visible = node->isVisible();
        v.z = node->zOrder();
        out.push_back(std::move(v));
    }
    for (engine::Node* child : node->children())
        listNodes(child, out);
}

// The reference carries the best candidate through the whole recursion. Start it at null; it stays
// null when the tree holds no progress bar.
void newestProgress(engine::Node* node, engine::ProgressTimer*& best) {
    if (node->kind() == engine::NodeKind::Progress &&
        (!best || node->creationSerial() > best->creationSerial()))
        best = static_cast<engine::ProgressTimer*>(node);
    for (engine::Node* child : node->children())
        newestProgress(child, best);
}

}  // namespace

Harness::Harness(std::string settingsPath)
    : settings_(std::make_unique<engine::SettingsStore>(std::move(settingsPath))) {
    // Shuts the engine down before its backends are swapped for this harness's own.
    engine::nativeShutdown();
    engine::setSettings(settings_.get());
    engine::setAudio(&audio_);
    engine::setHostChannel(&host_);
    engine::setMessageBoxPresenter(&messageBox_);
    // Dropping queued values and fixing the seed keeps one run's random numbers from depending on
    // an earlier harness.
    engine::randomSource().clearQueues();
    engine::randomSource().seed(1);
    engine::Director::instance().setRenderer(nullptr);

    logSink_ = engine::addLevelledLogSink([this](engine::LogLevel level, std::string_view line) {
        // Both vectors grow together before emitLog, which reads them with the same index. Without
        // a sink, logsSent_ stays behind and marks where setEventSink must resume.
        logs_.emplace_back(line);
        logLevels_.push_back(level);
        if (!sink_) return;
        emitLog(logs_.size() - 1);
        logsSent_ = logs_.size();
    });
    audio_.setObserver([this](const AudioEvent& e) {
        emit(isMusic(e.kind) ? "music" : "sfx", [&](JsonObject& o) {
            o.str("op", audioOp(e.kind));
            if (e.kind == AudioEvent::Kind::MusicPlay)
                o.str("file", e.file).boolean("loop", e.loop);
            if (e.kind == AudioEvent::Kind::EffectPlay) o.str("file", e.file).num("id", e.id);
            if (e.kind == AudioEvent::Kind::EffectStop) o.num("id", e.id);
            if (e.kind == AudioEvent::Kind::MusicVolume || e.kind == AudioEvent::Kind::EffectVolume)
                o.num("value", e.value);
        });
    });
    host_.setObserver([this](const engine::HostCall& call) {
        emit("host", [&](JsonObject& o) {
            // Builds a raw JSON array for add(): arguments a and b become ["a","b"], and no
            // arguments give [].
            std::string args = "[";
            for (size_t i = 0; i < call.args.size(); ++i)
                args += (i ? "," : "") + jsonString(call.args[i]);
            o.str("class", call.className).str("method", call.method).add("args", args + "]");
        });
    });
    messageBox_.setObserver([this](const MessageBoxRecord& m) {
        emit("messagebox", [&](JsonObject& o) { o.str("title", m.title).str("text", m.text); });
    });
    settings_->load();  // after the log sink: a corrupt file's warning is a log line
    // Set after load(), so that reading the stored file raises no setting events.
    settings_->setWriteObserver([this](std::string_view key, std::string_view value) {
        emit("setting", [&](JsonObject& o) {
            o.str("key", key);
            // The two boolean words are already JSON literals and pass unquoted; other text is
            // parsed and printed again as a number, so "0.50" comes out as 0.5.
            bool literal = value == "true" || value == "false";
            o.add("value",
                  literal ? std::string(value) : jsonNumber(std::stod(std::string(value))));
        });
    });
    settings_->setFlushObserver([this] { emit("flush", [](JsonObject&) {}); });
    engine::Director::instance().setSceneStartedObserver([this](engine::Scene* scene) {
        screens_.emplace_back(scene->screenName());
        emit("scene", [&](JsonObject& o) { o.str("name", scene->screenName()); });
    });
}

// Shutdown runs first, while the backends it may use are still installed. The global pointers to
// members are then cleared before those members are destroyed.
Harness::~Harness() {
    engine::nativeShutdown();
    engine::removeLogSink(logSink_);
    engine::setAudio(nullptr);
    engine::setHostChannel(nullptr);
    engine::setMessageBoxPresenter(nullptr);
    engine::setSettings(nullptr);
    engine::setDeviceLanguageOverride("");
    engine::randomSource().clearQueues();
}

// Replays the log lines that no sink has had yet, oldest first. Other events are not stored, so
// those raised without a sink are lost to it. Passing an empty function stops the output, and
// later log lines wait for the next sink.
void Harness::setEventSink(std::function<void(const std::string& jsonLine)> sink) {
    sink_ = std::move(sink);
    if (!sink_) return;
    for (; logsSent_ < logs_.size(); ++logsSent_)
        emitLog(logsSent_);
}

void Harness::emitLog(size_t index) const {
    emit("log", [&](JsonObject& o) {
        o.str("msg", logs_[index]);
        o.str("level", engine::logLevelName(logLevels_[index]));
    });
}

// Without a sink, fill is not even called, so it must do nothing but add fields. Time is rounded
// to microseconds: after one frame t is 0.016667.
void Harness::emit(const std::string& ev, const std::function<void(JsonObject&)>& fill) const {
    if (!sink_) return;
    JsonObject o;
    o.num("t", std::round(time_ * 1e6) / 1e6).str("ev", ev);
    fill(o);
    sink_(o.finish());
}

void Harness::setLanguage(const std::string& isoCode) {
    engine::setDeviceLanguageOverride(isoCode);
}
void Harness::seed(uint64_t seed) {
    engine::randomSource().seed(seed);
}
void Harness::queueRandom(uint32_t value) {
    engine::randomSource().queue32(value);
}
void Harness::queueNonNegative(int value) {
    engine::randomSource().queueNonNegative(value);
}

void Harness::launch(int width, int height) {
    launched_ = true;
    surface(width, height);
}

// The engine is told of every size, even an empty one, while the stored size changes only when
// both sides are positive, as queueTouch scales by it.
void Harness::surface(int width, int height) {
    // A host with a surface of no pixels delivers no touches; it keeps the last.
    if (width > 0 && height > 0) {
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }
    engine::nativeInit(width, height);
}

// The clock moves after the engine has run, so events raised during the first frame carry t = 0.
void Harness::frame() {
    engine::nativeFrame(kFrame);
    time_ += kFrame;
}

void Harness::advance(double seconds) {
    // Whole frames; a small tolerance keeps 0.1 s at six frames.
    const long frames = std::lround(std::ceil(seconds / kFrame - 1e-6));
    for (long i = 0; i < frames; ++i)
        frame();
}

void Harness::queueTouch(engine::TouchPhase phase, float x, float y, int id) {
    // Into the pixels of the surface the host was last given, as a device
    // delivers them, whatever size the game believes it has.
    const engine::Director& d = engine::Director::instance();
    const engine::Vec2 view = d.convertToUI({x, y});
    const engine::Size design = d.winSize();
    // Scales each axis on its own from design size to surface size. With a design 1024 wide on a
    // surface 2048 wide, a view x of 100 becomes pixel 200.
    const engine::Vec2 pixels{view.x * static_cast<float>(surfaceWidth_) / design.width,
                              view.y * static_cast<float>(surfaceHeight_) / design.height};
    engine::nativeTouches(phase, {id}, {pixels});
}

void Harness::down(float x, float y, int id) {
    queueTouch(engine::TouchPhase::Began, x, y, id);
}
void Harness::move(float x, float y, int id) {
    queueTouch(engine::TouchPhase::Moved, x, y, id);
}
void Harness::up(float x, float y, int id) {
    queueTouch(engine::TouchPhase::Ended, x, y, id);
}
void Harness::cancel(float x, float y, int id) {
    queueTouch(engine::TouchPhase::Cancelled, x, y, id);
}

// The frame between down and up lets the game handle the press before the release arrives.
void Harness::tap(float x, float y) {
    down(x, y);
    frame();
    up(x, y);
    frame();
}

void Harness::drag(float x1, float y1, float x2, float y2, int steps, double seconds) {
    // Guards the divisions below; with steps at 0 or less, a single move goes straight to the end
    // point.
    steps = std::max(steps, 1);
    down(x1, y1);
    for (int i = 1; i <= steps; ++i) {
        // At least one frame passes before each move. As advance rounds up, the defaults ask for
        // 0.02 s a step and get two frames, so the ten moves take 20 frames.
        advance(std::max(seconds / steps, kFrame));
        float f = static_cast<float>(i) / steps;
        move(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    frame();
    up(x2, y2);
    frame();
}

void Harness::back() {
    engine::nativeBackKey();
}
void Harness::background() {
    engine::nativePause();
}
void Harness::foreground() {
    engine::nativeResume();
}

bool Harness::hostCall(const std::string& method, const std::string& argument) {
    return engine::postIncomingCall(method, argument);
}

std::string Harness::screen() const {
    return engine::Director::instance().runningScreenName();
}

// Null when there is no screen scene, so callers must check before using it.
engine::Node* Harness::screenNode() const {
    engine::Scene* s = engine::Director::instance().screenScene();
    return s ? s->screen() : nullptr;
}

// Counts whole-line, case-sensitive matches, not substrings.
int Harness::countLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : logs_)
        if (l == line) ++n;
    return n;
}

// Searches the whole screen scene and gives nothing when there is no scene or no bar in it, which
// stateJson writes as null.
std::optional<double> Harness::progress() const {
    engine::Scene* s = engine::Director::instance().screenScene();
    if (!s) return std::nullopt;
    engine::ProgressTimer* best = nullptr;
    newestProgress(s, best);
    if (!best) return std::nullopt;
    return best->percentage();
}

// The value is returned as JSON text, so a string variable would keep its quotes.
std::optional<std::string> Harness::global(const std::string& name) const {
    for (const engine::NamedValue& v : engine::reportGlobals())
        if (v.name == name) return v.json;
    return std::nullopt;
}

std::string Harness::stateJson() const {
    JsonObject o;
    o.num("t", std::round(time_ * 1e6) / 1e6).str("ev", "state").str("scene", screen());
    engine::Node* node = screenNode();
    // The cast is made only for a Layer; with any other screen node, or none, touch and backKey
    // are both false.
    auto* layer = node && node->kind() == engine::NodeKind::Layer
                      ? static_cast<engine::Layer*>(node)
                      : nullptr;
    o.boolean("touch", layer && layer->isTouchEnabled());
    o.boolean("backKey", layer && layer->isBackKeyEnabled());
    JsonObject globals;
    for (const engine::NamedValue& v : engine::reportGlobals())
        globals.add(v.name, v.json);
    o.add("globals", globals.finish());
    JsonObject stored;
    for (const auto& e : settings_->entries()) {
        // Entries hold booleans as numbers too, so the type decides whether a 1 is written as true
        // or as 1.
        if (e.type == engine::SettingsStore::Type::Bool)
            stored.boolean(e.key, e.value != 0);
        else
            stored.num(e.key, e.value);
    }
    o.add("settings", stored.finish());
    auto p = progress();
    o.add("progress", p ? jsonNumber(*p) : "null");
    JsonObject music;
    if (audio_.musicFile().empty())
        music.add("file", "null");
    else
        music.str("file", audio_.musicFile());
    music.boolean("playing", audio_.isBackgroundMusicPlaying())
        .num("volume", audio_.backgroundMusicVolume());
    o.add("music", music.finish());
    return o.finish();
}

// Starts at the running scene's root, whereas progress() starts at the screen scene. Without a
// running scene the list is empty.
std::vector<NodeView> Harness::nodeList() const {
    std::vector<NodeView> nodes;
    if (engine::Scene* s = engine::Director::instance().runningScene()) listNodes(s, nodes);
    return nodes;
}

std::string Harness::nodesJson() const {
    std::string list;
    for (const NodeView& v : nodeList()) {
        JsonObject o;
        o.str("kind", v.kind);
        if (v.image.empty())
            o.add("image", "null");
        else
            o.str("image", v.image);
        o.num("x", v.at.x).num("y", v.at.y).num("sx", v.scaleX).num("sy", v.scaleY);
        o.num("rot", v.rotation).num("opacity", v.opacity);
        o.boolean("visible", v.visible).num("z", v.z);
        // The box is written as [x, y, width, height], origin first.
        o.add("box", "[" + jsonNumber(v.box.origin.x) + "," + jsonNumber(v.box.origin.y) + "," +
                         jsonNumber(v.box.size.width) + "," + jsonNumber(v.box.size.height) + "]");
        // The comma goes before each object but the first, so an empty list yields a valid [].
        if (!list.empty()) list += ",";
        list += o.finish();
    }
    JsonObject o;
    o.num("t", std::round(time_ * 1e6) / 1e6).str("ev", "nodes").add("nodes", "[" + list + "]");
    return o.finish();
}

}  // namespace headless
