// wav_file_sink.h - a sound device that writes the mix to a WAV file.
//
// Pulls frames from a SoundMixer when told to, as a device's thread would,
// and writes everything pulled as one 32-bit float WAV file, so a test reads
// back exactly the samples the mixer rendered.
//
//   engine::SoundMixer mixer(44100, 2);
//   headless::WavFileSink sink(mixer, "/tmp/mix.wav");
//   mixer.playEffect("tap.mp3");
//   sink.pull(4410);                 // 0.1 s
//   std::string why;
//   if (!sink.write(&why)) ...
#pragma once

#include <string>
#include <vector>

#include "engine/sound_mixer.h"

namespace headless {

class WavFileSink {
  public:
    WavFileSink(engine::SoundMixer& mixer, std::string path);
    // Renders `frames` more frames, in buffers of at most `bufferFrames`, as
    // a device's callbacks would ask for them.
    void pull(int frames, int bufferFrames = 512);
    const std::vector<float>& samples() const { return samples_; }
    // Writes the file (replacing it); false with the reason.
    bool write(std::string* error) const;

  private:
    engine::SoundMixer& mixer_;
    std::string path_;
    std::vector<float> samples_;
};

}  // namespace headless
