// mixer_audio.h - music and sound effects through SDL2_mixer.
//
// Files are found through the asset folders ("X.mp3" is tried as X.mp3, X.ogg,
// X.wav). Effects get ids that stay unique for the whole run; stopping an id
// whose effect has finished (or whose channel has been reused) does nothing.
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
    MixerAudio() = default;
    Mix_Chunk* chunkFor(const std::string& file);
    static void channelFinished(int channel);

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
