// wav.h - RIFF/WAVE files in and out, as interleaved float samples.
//
// Reads PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, plain or
// in the extensible header, at any rate; files with more than two channels
// keep their first two. Writes 32-bit float, so what was rendered reads back
// exactly.
//
//   engine::DecodedSound sound;
//   std::string why;
//   if (!engine::decodeWav(bytes, sound, &why)) engine::log(why);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedSound {
    int rate = 0;
    int channels = 0;            // 1 or 2
    std::vector<float> samples;  // interleaved, full scale is 1
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// False with the reason when the bytes are not a WAV file this reads or hold
// no sample at all.
bool decodeWav(const std::vector<uint8_t>& bytes, DecodedSound& out, std::string* error);

// A 32-bit float WAV file of the samples.
std::vector<uint8_t> encodeFloatWav(const DecodedSound& sound);

}  // namespace engine
