// wav.cpp - RIFF/WAVE decoding and float WAV encoding.
#include "engine/wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace engine {
namespace {

// Turns RIFF/WAVE bytes into interleaved float samples and writes such samples back as a 32-bit
// float WAV. decodeWav() walks the chunks in file order, carrying the fields of the format chunk
// forward to the data chunk, where the encoding, block size and budget are all checked before the
// output is allocated. It then converts sample by sample and returns, so chunks after the data are
// not looked at. Multi-byte header fields are read and written low byte first, whatever the host's
// order.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Lengths a writer that streams leaves in the header: the data ends with the file.
constexpr uint32_t kStreamedLengths[] = {0, 0x7FFFFFFF, 0xFFFFFFFF};

uint32_t le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

// Returns false in every case, so a caller can report and leave in one statement; error may be
// null.
bool fail(std::string* error, const std::string& why) {
    if (error) *error = "not a WAV file this game reads: " + why;
    return false;
}

// One sample at `p` in full-scale units.
float sampleAt(const uint8_t* p, uint16_t format, uint16_t bits) {
    // decodeWav() lets through only the pairs of format and bits handled here, so the last branch
    // of each choice needs no check. memcpy is used because p need not be aligned for a float or
    // double.
    if (format == kFormatFloat) {
        if (bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        double v;
        std::memcpy(&v, p, 8);
        return static_cast<float>(v);
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // about 0.992.
            return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16:
            return static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
        case 24: {
            // The three bytes go to the top of the word, so the shift back down by 8 copies the
            // sign. Bytes 00 00 80 become 0x80000000, then -8388608, which scales to -1.
            const int32_t v =
                static_cast<int32_t>(le16(p) << 8 | static_cast<uint32_t>(p[2]) << 24) >> 8;
            return static_cast<float>(v) / 8388608.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(le32(p))) / 2147483648.0f;
    }
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

// Returns the reason for a refusal, or an empty string when the sound fits. The rate is checked
// first because the length in seconds divides by it.
std::string soundBeyondBudget(int64_t rate, int channels, size_t frames, AssetKind kind) {
    const AssetBudget& budget = assetBudget(kind);
    if (rate < kMinSoundRate || rate > kMaxSoundRate)
        return "a rate of " + std::to_string(rate) + " Hz (" + std::to_string(kMinSoundRate) +
               " to " + std::to_string(kMaxSoundRate) + " are played)";
    if (channels < 1 || channels > kMaxSoundChannels)
        return std::to_string(channels) + " channels (1 to " + std::to_string(kMaxSoundChannels) +
               " are played)";
    const double seconds = static_cast<double>(frames) / static_cast<double>(rate);
    if (seconds > budget.seconds) {
        char text[96];
        std::snprintf(text, sizeof text, "%.0f s long, more than the %.0f s %s may last", seconds,
                      budget.seconds, budget.name);
        return text;
    }
    // Counts at most two channels, as decodeWav() keeps no more, at 4 bytes a float: 48000 frames
    // of 6 channels come to 48000 * 2 * 4 = 384000 bytes.
    const uint64_t decoded = uint64_t{frames} * static_cast<uint64_t>(std::min(channels, 2)) * 4;
    if (decoded > budget.decodedBytes)
        return std::to_string(decoded) + " bytes decoded, more than the " +
               std::to_string(budget.decodedBytes) + " " + budget.name + " may take";
    return {};
}

bool decodeWav(const std::vector<uint8_t>& bytes, DecodedSound& out, std::string* error) {
    return decodeWav(bytes, AssetKind::Music, out, error);
}

bool decodeWav(const std::vector<uint8_t>& bytes, AssetKind kind, DecodedSound& out,
               std::string* error, bool* beyondBudget) {
    // Set only for a well-formed file over budget, which lets the caller tell that from a file
    // another decoder might still read.
    if (beyondBudget) *beyondBudget = false;
    const size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "no RIFF/WAVE header");
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t at = 12;
    // A whole 8-byte chunk header must remain, which also keeps size - body below from wrapping
    // around.
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        const size_t body = at + 8;
        const uint32_t declared = le32(chunk + 4);
        // A length beyond the file: cut short, or left open by a writer that streams.
        const size_t length = std::min<size_t>(declared, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16) return fail(error, "a short format chunk");
            const uint8_t* f = data + body;
            format = static_cast<uint16_t>(le16(f));
            channels = static_cast<uint16_t>(le16(f + 2));
            rate = le32(f + 4);
            blockAlign = static_cast<uint16_t>(le16(f + 12));
            bits = static_cast<uint16_t>(le16(f + 14));
            if (format == kFormatExtensible) {
                if (length < 26) return fail(error, "a short extensible format chunk");
                format = static_cast<uint16_t>(le16(f + 24));  // the sub-format's first field
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // format is still 0 when no format chunk has come before the data, and without one the
            // samples can't be interpreted.
            if (format == 0) return fail(error, "samples before the format");
            const bool pcm =
                format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
            if (!pcm && !flt) return fail(error, "an encoding other than PCM or float");
            const size_t bytesPerSample = bits / 8u;
            // 16-bit stereo must have blocks of 2 * 2 = 4 bytes. The match keeps each read inside
            // its frame, and refusing 0 channels keeps blockAlign from being 0 in the divisions
            // below.
            if (channels == 0 || blockAlign != channels * bytesPerSample)
                return fail(error, "a wrong block size");
            // Bytes left over after the last whole frame are dropped: 10 bytes in blocks of 4 make
            // 2 frames.
            const size_t frames = length / blockAlign;
            if (frames == 0) return fail(error, "no samples");
            const std::string beyond = soundBeyondBudget(rate, channels, frames, kind);
            if (!beyond.empty()) {
                if (beyondBudget) *beyondBudget = true;
                return fail(error, beyond);
            }
            // From files with more than two channels the first two are kept and the others
            // skipped, not mixed in.
            const int kept = channels >= 2 ? 2 : 1;
            const bool streamed =
                std::find(std::begin(kStreamedLengths), std::end(kStreamedLengths), declared) !=
                std::end(kStreamedLengths);
            out.rate = static_cast<int>(rate);
            out.channels = kept;
            // A header declaring 1000 bytes with 600 present in blocks of 4 is missing 100 frames.
            // A streamed length says nothing about the real size, so nothing counts as missing;
            // the mixer would otherwise not loop such music.
            out.missingFrames =
                streamed || declared <= length ? 0 : (declared - length) / blockAlign;
            out.samples.resize(frames * static_cast<size_t>(kept));
            const uint8_t* frame = data + body;
            for (size_t i = 0; i < frames; ++i, frame += blockAlign)
                for (int c = 0; c < kept; ++c)
                    out.samples[i * static_cast<size_t>(kept) + static_cast<size_t>(c)] =
                        sampleAt(frame + static_cast<size_t>(c) * bytesPerSample, format, bits);
            return true;
        }
        // An odd chunk has a pad byte its length leaves out: a body at 20 with length 3 puts the
        // next header at 24. At the end of the file this may step one past size, which just ends
        // the loop.
        at = body + length + (length & 1);  // chunks are padded to an even size
    }
    return fail(error, "no data chunk");
}

std::vector<uint8_t> encodeFloatWav(const DecodedSound& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 4);
    const uint32_t channels = static_cast<uint32_t>(sound.channels);
    std::vector<uint8_t> out;
    // 44 bytes of headers: 12 for RIFF and WAVE, 8 + 16 for the format chunk and 8 for the data
    // chunk's header.
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF length leaves out its own tag and length field, hence 44 - 8 = 36 plus the data.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatFloat);
    put16(out, channels);
    put32(out, static_cast<uint32_t>(sound.rate));
    // Bytes per second, then bytes per frame, at 4 bytes a sample; decodeWav() checks the second
    // of these against the channels and bits.
    put32(out, static_cast<uint32_t>(sound.rate) * channels * 4);
    put16(out, channels * 4);
    put16(out, 32);
    putTag(out, "data");
    put32(out, dataBytes);
    // The bits are written as they are, with no scaling or clamping, so levels beyond full scale
    // are kept.
    for (float s : sound.samples) {
        uint32_t v;
        std::memcpy(&v, &s, 4);
        put32(out, v);
    }
    return out;
}

}  // namespace engine
