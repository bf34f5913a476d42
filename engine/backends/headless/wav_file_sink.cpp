// wav_file_sink.cpp - the mix pulled into memory and written as a WAV file.
#include "headless/wav_file_sink.h"

#include <algorithm>
#include <fstream>

#include "engine/wav.h"

namespace headless {

// Successive pulls append to one growing sample buffer, and write encodes all of it, so a later
// write also holds what earlier ones did. The mixer is held by reference and must outlive the
// sink's use.
WavFileSink::WavFileSink(engine::SoundMixer& mixer, std::string path)
    : mixer_(mixer), path_(std::move(path)) {}

void WavFileSink::pull(int frames, int bufferFrames) {
    const size_t channels = static_cast<size_t>(mixer_.channels());
    // With zero or less, `now` would never be positive and the loop would not end.
    bufferFrames = std::max(bufferFrames, 1);
    while (frames > 0) {
        // 1200 frames in buffers of 512 render as 512, 512 and 176.
        const int now = std::min(frames, bufferFrames);
        const size_t at = samples_.size();
        samples_.resize(at + static_cast<size_t>(now) * channels);
        // The pointer is taken after the resize, which may move the storage.
        mixer_.render(samples_.data() + at, now);
        frames -= now;
    }
}

bool WavFileSink::write(std::string* error) const {
    engine::DecodedSound sound{
        .rate = mixer_.rate(), .channels = mixer_.channels(), .samples = samples_};
    const std::vector<uint8_t> bytes = engine::encodeFloatWav(sound);
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing flushes, so this one check catches a failed open, write or flush.
    if (!out) {
        if (error) *error = "cannot write " + path_;
        return false;
    }
    return true;
}

}  // namespace headless
