// harness.h - drives the game headless on a virtual clock.
//
// The harness installs the recording backends and a settings store, launches
// through the host's native-initialisation call, advances time in frames of
// 1/60 s, injects touches in design coordinates (turned into surface pixels as
// a device delivers them), the back key, background/foreground and incoming
// host calls, and reads back the running screen, game-wide variables,
// settings, sounds, music, host calls and log lines. Tests use it directly;
// the --headless scenario runner drives it from a script.
//
//   headless::Harness h;                 // before anything else of the game runs
//   h.launch();                          // 1024 x 768
//   h.advance(2.0);
//   EXPECT_EQ(h.screen(), "HelloWorld");
//   h.tap(697, 281);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "headless/recording.h"

namespace headless {

// One node of the running scene as the `nodes` dump lists it, in draw order.
struct NodeView {
    const char* kind = "";  // sprite, particles, progress, menuitem, canvas, layer
    std::string image;      // the picture or particle file, a layer's class; empty = none
    engine::Vec2 at;        // position in design coordinates
    float scaleX = 1, scaleY = 1, rotation = 0;
    int opacity = 255;
    bool visible = true;
    int z = 0;
    engine::Rect box;  // content box in design coordinates
};

class Harness {
  public:
    static constexpr double kFrame = 1.0 / 60;

    // settingsPath empty = settings in memory only.
    explicit Harness(std::string settingsPath = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Every event as one JSON line (the scenario runner prints them). Lines
    // logged before there was a sink (reading the settings file, in the
    // constructor) come first, as log events.
    void setEventSink(std::function<void(const std::string& jsonLine)> sink);

    // --- before launch ----------------------------------------------------
    void setLanguage(const std::string& isoCode);
    void seed(uint64_t seed);
    void queueRandom(uint32_t value);
    void queueNonNegative(int value);

    // --- host -------------------------------------------------------------
    void launch(int width = 1024, int height = 768);
    bool launched() const { return launched_; }
    // A later native-initialisation call (the host recreated or resized its
    // surface). Touches are turned into pixels of the last surface given.
    void surface(int width, int height);
    void advance(double seconds);
    void frame();
    // Design coordinates, origin bottom left; delivered at the next frame.
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    void cancel(float x, float y, int id = 0);
    // Down, one frame, up, one frame.
    void tap(float x, float y);
    // Down; `steps` moves spread evenly over `seconds`; one frame; up; one frame.
    void drag(float x1, float y1, float x2, float y2, int steps = 10, double seconds = 0.2);
    void back();
    void background();
    void foreground();
    // An incoming host call by native method name; false when unknown.
    bool hostCall(const std::string& method, const std::string& argument = {});

    // --- reading ------------------------------------------------------------
    double time() const { return time_; }
    std::string screen() const;
    engine::Node* screenNode() const;
    engine::SettingsStore& settings() { return *settings_; }
    RecordingAudio& audio() { return audio_; }
    RecordingHostChannel& host() { return host_; }
    RecordingMessageBox& messageBoxes() { return messageBox_; }
    const std::vector<std::string>& logs() const { return logs_; }
    int countLog(const std::string& line) const;
    bool logged(const std::string& line) const { return countLog(line) > 0; }
    // Screens that started running, in order.
    const std::vector<std::string>& screensStarted() const { return screens_; }
    // The running screen's newest progress-bar percentage.
    std::optional<double> progress() const;
    // A game-wide variable's JSON literal by name.
    std::optional<std::string> global(const std::string& name) const;
    std::string stateJson() const;
    std::string nodesJson() const;
    // The nodes the `nodes` dump lists (sprites, particles, bars, buttons, canvases, layers).
    std::vector<NodeView> nodeList() const;

  private:
    void emit(const std::string& ev, const std::function<void(class JsonObject&)>& fill) const;
    void queueTouch(engine::TouchPhase phase, float x, float y, int id);

    std::unique_ptr<engine::SettingsStore> settings_;
    RecordingAudio audio_;
    RecordingHostChannel host_;
    RecordingMessageBox messageBox_;
    void emitLog(size_t index) const;
    std::vector<std::string> logs_;
    std::vector<engine::LogLevel> logLevels_;  // of each line of logs_
    std::vector<std::string> screens_;
    std::function<void(const std::string&)> sink_;
    int logSink_ = 0;
    size_t logsSent_ = 0;  // of logs_, the lines a sink has had
    bool launched_ = false;
    double time_ = 0;
    int surfaceWidth_ = 1024, surfaceHeight_ = 768;  // pixels of the host's surface
};

}  // namespace headless
