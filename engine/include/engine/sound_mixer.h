// sound_mixer.h - the one mix every sound device plays: music and effects in
// floating point, through a limiter, at the device's rate.
//
// The game thread uses a SoundMixer as its engine::Audio; a sound device's
// thread pulls the mix from it with render(). The two never wait for each
// other: the game thread queues what it asks for under a lock held for a
// push, and the device's thread takes the queue only when the lock is free at
// once (otherwise at its next buffer), allocates nothing and frees nothing.
//
// Sounds are found with assetFolders().findSound() and read with
// readAssetFile(); WAV is decoded here, other formats by the decoder a
// platform may set, each within the budget of an effect or of music
// (assets.h). A sound is decoded at its first play and kept for the next:
// effects up to kMaxKeptEffectBytes in all (past that the one played longest
// ago that is not sounding goes), music until other music is decoded. A missing,
// undecodable or oversized file is logged once and stays silent. A file cut
// short is logged once and plays what it holds; as music it plays once
// instead of looping, since a loop of a fragment is a buzz.
//
//   engine::SoundMixer mixer(48000, 2);
//   engine::setAudio(&mixer);            // the game thread's Audio
//   ... on the device's thread:  mixer.render(buffer, frames);
//   ... stop the device before the mixer goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/wav.h"

namespace engine {

// Keeps a mix of interleaved float samples below full scale. A fixed gain
// gives the mix headroom for an effect over the music; where more pile up,
// the gain drops at once so no sample passes the ceiling, and recovers over
// about a fifth of a second.
class MixLimiter {
  public:
    static constexpr float kGain = 0.7f;      // about -3 dB
    static constexpr float kCeiling = 0.89f;  // -1 dBFS
    static constexpr float kReleaseSeconds = 0.2f;

    explicit MixLimiter(int sampleRate);
    void process(float* samples, int frames, int channels);
    // The gain on top of kGain just now: 1 while nothing is limited.
    float reduction() const { return reduction_; }

  private:
    float recovery_;  // the share of the way back to 1 made per sample frame
    float reduction_ = 1.0f;
};

class SoundMixer : public Audio {
  public:
    // Effects that sound at once; a new one past these replaces the oldest.
    static constexpr int kVoices = 32;
    // For formats other than WAV (and WAV encodings decodeWav does not read).
    using Decoder = std::function<bool(const std::vector<uint8_t>& bytes, DecodedSound& out,
                                       std::string* error)>;

    // `channels` is 1 or 2: the interleaved frames render() writes.
    SoundMixer(int rate, int channels);
    ~SoundMixer() override;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    void setDecoder(Decoder decoder) { decoder_ = std::move(decoder); }
    // What the effects kept decoded take, at most kMaxKeptEffectBytes.
    size_t keptEffectBytes() const { return effectBytes_; }

    // --- the game thread
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override;

    unsigned playEffect(const std::string& file) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
    float effectsVolume() const override { return effectsVolume_; }

    // --- the device's thread: `frames` interleaved frames of the mix into `out`.
    void render(float* out, int frames);

  private:
    struct Clip;
    struct Command;
    struct Voice;
    struct Mixing;  // what only the device's thread touches

    const Clip* clipFor(const std::string& file, AssetKind kind);
    std::unique_ptr<Clip> decode(const std::string& file, AssetKind kind);
    // Drops kept clips nothing plays until `bytes` more effects fit; false
    // when the effects sounding take too much for them.
    bool makeRoomForEffect(size_t bytes);
    // The device's thread lets go of a clip it played.
    static void release(const Clip* clip);
    void push(const Command& command);
    void takeCommands();
    void apply(const Command& command);
    // Adds `clip` from `voice`'s place on, `gain` times, for `frames` frames;
    // false once a clip that does not loop has ended.
    bool mixVoice(Voice& voice, bool loop, float gain, float* out, int frames);

    const int rate_;
    const int channels_;
    Decoder decoder_;

    // Game thread.
    std::map<std::string, std::unique_ptr<Clip>> clips_;
    std::set<std::string> unplayable_;
    std::set<std::string> warnedBusy_;  // effects not played for want of room, logged once
    size_t effectBytes_ = 0;            // of the effects kept
    uint64_t uses_ = 0;                 // counts plays, to find the one played longest ago
    enum class MusicState { Stopped, Playing, Paused } musicState_ = MusicState::Stopped;
    unsigned musicSerial_ = 0;  // one per play
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    bool warnedBacklog_ = false;

    // Shared: the queue, and the serial of the last play of music that ran out.
    std::mutex queueMutex_;
    std::vector<Command> queue_;
    std::atomic<unsigned> musicEndedSerial_{0};

    std::unique_ptr<Mixing> mixing_;
};

}  // namespace engine
