// mixer_audio.h - the engine's sound mixer played through SDL2.
//
// SDL2_mixer opens the sound device (float stereo at 44.1 kHz; SDL converts
// to what the device takes) and hands its whole stream to the engine's
// SoundMixer, which mixes music and effects and limits the sum. SDL2_mixer's
// own channels and music player stay unused: it is kept as the decoder of
// the formats the engine does not read itself (MP3 and Ogg Vorbis in a real
// assets folder), from the bytes engine::readAssetFile gives.
//
//   std::string why;
//   auto mixer = sdl::MixerAudio::open(&why);     // nullptr: no sound device
//   if (mixer) engine::setAudio(mixer.get());
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>

#include "engine/sound_mixer.h"

namespace sdl {

class MixerAudio : public engine::SoundMixer {
  public:
    static std::unique_ptr<MixerAudio> open(std::string* error);
    // Stops the device before the mix it reads goes away.
    ~MixerAudio() override;

  private:
    MixerAudio(int rate, int channels) : SoundMixer(rate, channels) {}
    // Runs on SDL's audio thread for every buffer.
    static void fill(void* self, Uint8* stream, int bytes);
    // MP3, Ogg and the rest SDL2_mixer reads, as float frames at the device's rate.
    static bool decode(const std::vector<uint8_t>& bytes, engine::DecodedSound& out,
                       std::string* error);
};

}  // namespace sdl
