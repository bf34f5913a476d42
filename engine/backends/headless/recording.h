// recording.h - headless backends that record what the game asks of them:
// audio calls, outgoing host calls and message boxes. Tests and the scenario
// runner read the records; an observer sees each one as it happens.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/host.h"

namespace headless {

struct AudioEvent {
    enum class Kind {
        MusicPlay,
        MusicStop,
        MusicPause,
        MusicResume,
        MusicVolume,
        EffectPlay,
        EffectStop,
        EffectStopAll,
        EffectPauseAll,
        EffectResumeAll,
        EffectVolume
    };
    Kind kind;
    std::string file;
    unsigned id = 0;
    bool loop = false;
    float value = 0;
};

class RecordingAudio : public engine::Audio {
  public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override { return musicPlaying_; }
    unsigned playEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }

    const std::string& musicFile() const { return musicFile_; }
    bool musicLoops() const { return musicLoop_; }
    const std::vector<AudioEvent>& events() const { return events_; }
    // Files of every effect played, in order.
    std::vector<std::string> effectsPlayed() const;
    // How many times an effect file was played.
    int timesPlayed(const std::string& file) const;
    // Whether some event of `kind` was recorded at index `firstEvent` or later.
    bool recordedSince(AudioEvent::Kind kind, size_t firstEvent = 0) const;
    // Ids started and not stopped since.
    const std::set<unsigned>& activeEffects() const { return active_; }
    bool effectsPaused() const { return effectsPaused_; }
    void setObserver(std::function<void(const AudioEvent&)> o) { observer_ = std::move(o); }
    void clearEvents() { events_.clear(); }

  private:
    void record(AudioEvent e);
    std::string musicFile_;
    bool musicLoop_ = false;
    bool musicPlaying_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    bool effectsPaused_ = false;
    unsigned nextId_ = 1;
    std::set<unsigned> active_;
    std::vector<AudioEvent> events_;
    std::function<void(const AudioEvent&)> observer_;
};

class RecordingHostChannel : public engine::HostChannel {
  public:
    void callStatic(const engine::HostCall& call) override;
    const std::vector<engine::HostCall>& calls() const { return calls_; }
    void setObserver(std::function<void(const engine::HostCall&)> o) { observer_ = std::move(o); }
    void clear() { calls_.clear(); }

  private:
    std::vector<engine::HostCall> calls_;
    std::function<void(const engine::HostCall&)> observer_;
};

struct MessageBoxRecord {
    std::string title, text;
};

class RecordingMessageBox : public engine::MessageBoxPresenter {
  public:
    void show(const std::string& title, const std::string& text) override;
    const std::vector<MessageBoxRecord>& shown() const { return shown_; }
    void setObserver(std::function<void(const MessageBoxRecord&)> o) { observer_ = std::move(o); }

  private:
    std::vector<MessageBoxRecord> shown_;
    std::function<void(const MessageBoxRecord&)> observer_;
};

}  // namespace headless
