// wav.h - RIFF/WAVE files in and out, as interleaved float samples.
//
// Reads PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64 bits, plain or
// in the extensible header; files with more than two channels keep their
// first two. The rate, the channels, the length and the decoded size are
// checked against the budget (assets.h) before any sample is allocated.
// Writes 32-bit float, so what was rendered reads back exactly.
//
//   engine::DecodedSound sound;
//   std::string why;
//   if (!engine::decodeWav(bytes, engine::AssetKind::Effect, sound, &why)) engine::log(why);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace engine {

struct DecodedSound {
    int rate = 0;
    int channels = 0;            // 1 or 2
    std::vector<float> samples;  // interleaved, full scale is 1
    // Frames the file's header promised that it does not hold: a file cut
    // short (a file that a streaming writer left open, with no length, is not).
    size_t missingFrames = 0;
    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// False with the reason when the bytes are not a WAV file this reads, hold no
// sample at all, or are beyond what `kind` may take (rate, channels, length,
// decoded size; then *beyondBudget, when given, is true: no other decoder
// should try it).
bool decodeWav(const std::vector<uint8_t>& bytes, AssetKind kind, DecodedSound& out,
               std::string* error, bool* beyondBudget = nullptr);
// The same within the budget of music, the most a sound may take.
bool decodeWav(const std::vector<uint8_t>& bytes, DecodedSound& out, std::string* error);

// Empty when a sound decoded by any means is within what `kind` may take;
// otherwise the reason.
std::string soundBeyondBudget(int64_t rate, int channels, size_t frames, AssetKind kind);

// A 32-bit float WAV file of the samples.
std::vector<uint8_t> encodeFloatWav(const DecodedSound& sound);

}  // namespace engine
