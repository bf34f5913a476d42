// recording.cpp - recording audio, host channel and message box.
#include "headless/recording.h"

namespace headless {

// Stands in for the audio, host and message box backends by noting each call instead of carrying
// it out. Audio methods update their state first and then go through record, which stores the
// event and tells the observer, so an observer sees the new state. The host channel and message
// box likewise store before they notify. Observers are optional.
void RecordingAudio::record(AudioEvent e) {
    events_.push_back(e);
    if (observer_) observer_(events_.back());
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    musicFile_ = file;
    musicLoop_ = loop;
    musicPlaying_ = true;
    record({AudioEvent::Kind::MusicPlay, file, 0, loop, 0});
}

void RecordingAudio::stopBackgroundMusic() {
    musicPlaying_ = false;
    record({AudioEvent::Kind::MusicStop});
}

void RecordingAudio::pauseBackgroundMusic() {
    musicPlaying_ = false;
    record({AudioEvent::Kind::MusicPause});
}

void RecordingAudio::resumeBackgroundMusic() {
    // Resuming before a file has been played leaves the music marked as not playing, though the
    // event is still recorded.
    musicPlaying_ = !musicFile_.empty();
    record({AudioEvent::Kind::MusicResume});
}

void RecordingAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = volume;
    record({AudioEvent::Kind::MusicVolume, "", 0, false, volume});
}

unsigned RecordingAudio::playEffect(const std::string& file) {
    // Ids count upwards and are not reused after a stop, so each one names a single play call.
    unsigned id = nextId_++;
    active_.insert(id);
    record({AudioEvent::Kind::EffectPlay, file, id});
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    // Erasing an unknown id does nothing, but the stop is recorded all the same.
    active_.erase(id);
    record({AudioEvent::Kind::EffectStop, "", id});
}

void RecordingAudio::stopAllEffects() {
    active_.clear();
    record({AudioEvent::Kind::EffectStopAll});
}

void RecordingAudio::pauseAllEffects() {
    // Pausing leaves active_ alone; paused effects still count as active.
    effectsPaused_ = true;
    record({AudioEvent::Kind::EffectPauseAll});
}

void RecordingAudio::resumeAllEffects() {
    effectsPaused_ = false;
    record({AudioEvent::Kind::EffectResumeAll});
}

void RecordingAudio::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    record({AudioEvent::Kind::EffectVolume, "", 0, false, volume});
}

std::vector<std::string> RecordingAudio::effectsPlayed() const {
    std::vector<std::string> files;
    for (const AudioEvent& e : events_)
        if (e.kind == AudioEvent::Kind::EffectPlay) files.push_back(e.file);
    return files;
}

int RecordingAudio::timesPlayed(const std::string& file) const {
    int times = 0;
    for (const AudioEvent& e : events_)
        if (e.kind == AudioEvent::Kind::EffectPlay && e.file == file) ++times;
    return times;
}

// firstEvent is an index into events_: note the event count, act, then ask with that count. An
// index at or past the end gives false.
bool RecordingAudio::recordedSince(AudioEvent::Kind kind, size_t firstEvent) const {
    for (size_t i = firstEvent; i < events_.size(); ++i)
        if (events_[i].kind == kind) return true;
    return false;
}

void RecordingHostChannel::callStatic(const engine::HostCall& call) {
    calls_.push_back(call);
    if (observer_) observer_(calls_.back());
}

void RecordingMessageBox::show(const std::string& title, const std::string& text) {
    shown_.push_back({title, text});
    if (observer_) observer_(shown_.back());
}

}  // namespace headless
