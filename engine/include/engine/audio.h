// audio.h - background music and sound effects.
//
// Effects: play returns a non-zero id; stop by id (an unknown or finished id
// is ignored), stop all, pause all, resume all, one volume for all. Music:
// play (looping or not), stop, pause, resume, volume. Backends: the engine's
// SoundMixer (sound_mixer.h) behind an SDL2 device on the desktop and an
// AAudio or OpenSL ES stream on Android, and the recording audio used headless.
//
//   engine::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);
//   unsigned id = engine::audio().playEffect("great work.mp3");
//   engine::audio().stopEffect(id);
#pragma once

#include <string>

namespace engine {

class Audio {
  public:
    virtual ~Audio() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float backgroundMusicVolume() const = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    virtual unsigned playEffect(const std::string& file) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual float effectsVolume() const = 0;
};

// Keeps the state and makes no sound.
class SilentAudio : public Audio {
  public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override { playing_ = false; }
    void pauseBackgroundMusic() override { playing_ = false; }
    void resumeBackgroundMusic() override { playing_ = !musicFile_.empty(); }
    void setBackgroundMusicVolume(float v) override { musicVolume_ = v; }
    float backgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override { return playing_; }
    unsigned playEffect(const std::string&) override { return nextId_++; }
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float v) override { effectsVolume_ = v; }
    float effectsVolume() const override { return effectsVolume_; }

  protected:
    std::string musicFile_;
    bool playing_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

Audio& audio();
// The platform installs its backend; nullptr restores the silent one.
void setAudio(Audio* backend);

}  // namespace engine
