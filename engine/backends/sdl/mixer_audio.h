// mixer_audio.h - music and sound effects through SDL2_mixer.
//
// Files are found through the asset folders ("X.mp3" is tried as X.mp3, X.ogg,
// X.wav). Effects get ids that stay unique for the whole run; stopping an id
// whose effect has finished (or whose channel has been reused) does nothing.
// The mix is made in floating point and passes a limiter before it reaches the
// device, so effects and voices that overlap never clip.
//
//   std::string why;
//   auto mixer = sdl::MixerAudio::open(&why);     // nullptr: no sound device
//   if (mixer) engine::setAudio(mixer.get());
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace sdl {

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

class MixerAudio : public engine::Audio {
  public:
    static constexpr int kChannels = 32;

    static std::unique_ptr<MixerAudio> open(std::string* error);
    ~MixerAudio() override;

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

  private:
    explicit MixerAudio(int sampleRate, int channels) : limiter_(sampleRate), channels_(channels) {}
    Mix_Chunk* chunkFor(const std::string& file);
    static void channelFinished(int channel);
    // Runs on the mixer's thread after every mix.
    static void limitMix(void* self, Uint8* stream, int bytes);

    MixLimiter limiter_;  // used by the mixer's thread only
    int channels_;

    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    bool musicUnloadable_ = false;  // musicFile_ is missing or does not decode
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<std::string> missing_;
    // The effect id each channel plays, 0 when idle; written by the mixer thread.
    static std::atomic<unsigned> channelEffect_[kChannels];
};

}  // namespace sdl
