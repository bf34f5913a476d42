// The mixing core: WAV decoding, the mix sample by sample through the file
// sink (effects over music, loops, stop by id, pause and resume, volumes,
// rates), the limiter's ceiling, faulty files and a device that stops pulling.
#include "engine/sound_mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/wav.h"
#include "headless/wav_file_sink.h"

namespace {

namespace fs = std::filesystem;
using engine::DecodedSound;
using engine::MixLimiter;
using engine::SoundMixer;

// ------------------------------------------------------------------ fixture files

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    // Lowest byte first, as RIFF files want it, whatever the host's byte order. Only the low
    // `bytes` bytes are kept, at most 4: put(out, 0xFFFE, 2) appends FE FF.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void tag(std::vector<uint8_t>& out, const char* t) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(t[i]));
}

// The defaults describe plain 16-bit mono at 16 kHz, so a test names just the fields in which its
// file differs. Designated initializers have to follow the order of declaration here.
struct WavShape {
    uint16_t format = 1;  // PCM
    uint16_t channels = 1;
    uint32_t rate = 16000;
    uint16_t bits = 16;
    bool extensible = false;
    bool oddChunkFirst = false;  // a chunk of odd size (padded) before the format
    bool sizeTooLarge = false;   // the data size a streaming writer leaves
    bool dataBeforeFormat = false;
};

// A WAV file of raw sample bytes.
std::vector<uint8_t> wav(const WavShape& s, const std::vector<uint8_t>& data) {
    // The body is built first because the RIFF header needs its size, which counts everything
    // after the size field, "WAVE" included.
    std::vector<uint8_t> body;
    tag(body, "WAVE");
    if (s.oddChunkFirst) {
        tag(body, "LIST");
        // The size says 3 although 4 bytes follow: the pad byte is not counted. A reader that
        // skips only 3 would look for the next chunk one byte too early.
        put(body, 3, 4);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    // Written once and called either before or after the format chunk, so both orders hold
    // identical bytes.
    auto dataChunk = [&] {
        tag(body, "data");
        put(body, s.sizeTooLarge ? 0xFFFFFFFFu : static_cast<uint32_t>(data.size()), 4);
        body.insert(body.end(), data.begin(), data.end());
    };
    if (s.dataBeforeFormat) dataChunk();
    tag(body, "fmt ");
    // The plain format chunk has 16 bytes; the extensible one adds a 2-byte length and the 22
    // bytes it announces, which makes 40.
    put(body, s.extensible ? 40 : 16, 4);
    // 0xFFFE marks the extensible form; the real format then moves into the sub-format further
    // down.
    put(body, s.extensible ? 0xFFFE : s.format, 2);
    put(body, s.channels, 2);
    put(body, s.rate, 4);
    // Bytes per second, then bytes per frame: 16 kHz mono at 16 bits gives 32000 and 2.
    put(body, s.rate * s.channels * s.bits / 8, 4);
    put(body, s.channels * s.bits / 8u, 2);
    put(body, s.bits, 2);
    if (s.extensible) {
        // The 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the GUID. The
        // last 14 of the GUID stay zero, so the decoder is expected to go by its first field
        // alone.
        put(body, 22, 2);
        put(body, s.bits, 2);
        put(body, 0, 4);
        put(body, s.format, 2);  // the sub-format GUID's first field
        for (int i = 0; i < 14; ++i)
            body.push_back(0);
    }
    if (!s.dataBeforeFormat) dataChunk();
    std::vector<uint8_t> out;
    tag(out, "RIFF");
    put(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 16-bit PCM, as the asset generator writes.
std::vector<uint8_t> pcm16(const std::vector<float>& samples, uint32_t rate,
                           uint16_t channels = 1) {
    std::vector<uint8_t> data;
    // The cast through int16_t gives negative samples their two's complement form. Input has to
    // stay within -1 to 1; 0.5 is 16383.5 before rounding and is stored as 16384.
    for (float v : samples)
        put(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))), 2);
    return wav({.channels = channels, .rate = rate}, data);
}

// What a 16-bit sample of `v` decodes to.
float as16(float v) {
    // Encoding multiplies by 32767 but decoding divides by 32768, so values do not come back quite
    // as they went in: 1.0 returns as 32767/32768, while 0.5 returns as exactly 0.5 thanks to the
    // rounding. Expected values go through here for that reason.
    return static_cast<float>(std::lround(v * 32767.0f)) / 32768.0f;
}

// ------------------------------------------------------------------ decoding

TEST(DecodeWav, ReadsEveryEncodingTheGameMeetsAndKeepsTwoChannels) {
    struct Case {
        const char* what;
        WavShape shape;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    // Copies the floats in the host's own byte order, which equals the file's on a little-endian
    // machine.
    auto floats = [](std::vector<float> v) {
        std::vector<uint8_t> d(v.size() * 4);
        std::memcpy(d.data(), v.data(), d.size());
        return d;
    };
    std::vector<uint8_t> doubles(16);
    const double twoDoubles[] = {0.25, -1.5};
    std::memcpy(doubles.data(), twoDoubles, 16);
    // Integers are scaled by their negative full scale: 8-bit 192 is (192 - 128) / 128 = 0.5, and
    // the 24-bit bytes 00 00 C0 are -4194304 / 8388608 = -0.5. Floats pass unchanged, even -2.0.
    // In the case with too large a data size, the third byte is half a sample and is dropped.
    const std::vector<Case> cases = {
        {"8-bit unsigned", {.bits = 8}, {128, 0, 192}, {0.0f, -1.0f, 0.5f}},
        {"16-bit", {}, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}},
        {"24-bit",
         {.bits = 24},
         {0x00, 0x00, 0xC0, 0xFF, 0xFF, 0x7F},
         {-0.5f, 8388607 / 8388608.0f}},
        {"32-bit", {.bits = 32}, {0, 0, 0, 0x20}, {0.25f}},
        {"32-bit float", {.format = 3, .bits = 32}, floats({0.75f, -2.0f}), {0.75f, -2.0f}},
        {"64-bit float", {.format = 3, .bits = 64}, doubles, {0.25f, -1.5f}},
        {"extensible 16-bit", {.extensible = true}, {0x00, 0x20}, {0.25f}},
        {"extensible float",
         {.format = 3, .bits = 32, .extensible = true},
         floats({0.125f}),
         {0.125f}},
        {"a padded odd chunk before the format", {.oddChunkFirst = true}, {0x00, 0x40}, {0.5f}},
        {"a data size past the end", {.sizeTooLarge = true}, {0x00, 0x40, 0x00}, {0.5f}},
        {"stereo", {.channels = 2}, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"four channels keep the first two",
         {.channels = 4},
         {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0xFF, 0x7F},
         {0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedSound sound;
        std::string why;
        ASSERT_TRUE(engine::decodeWav(wav(c.shape, c.data), sound, &why)) << why;
        EXPECT_EQ(sound.rate, 16000);
        EXPECT_EQ(sound.channels, std::min<int>(c.shape.channels, 2));
        // Exact comparison works because every expected value is a fraction over a power of two
        // that a float holds without rounding.
        EXPECT_EQ(sound.samples, c.expected);
    }
}

TEST(DecodeWav, RefusesWhatItCannotPlayWithAReason) {
    const std::vector<uint8_t> two = {0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> badAlign = wav({}, two);
    // 12 bytes of RIFF header, 8 of chunk header and 12 of format fields come before it, hence
    // offset 32. The right value for 16-bit mono is 2.
    badAlign[32] = 3;  // the block size field
    const std::vector<uint8_t> whole = wav({}, two);
    // Each file is meant to have one thing wrong, so that no other check can refuse it first. The
    // cut at 30 bytes falls inside the format chunk, which runs from offset 20 to 36.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"not RIFF", {'O', 'g', 'g', 'S', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"samples before the format", wav({.dataBeforeFormat = true}, two)},
        {"ADPCM", wav({.format = 2, .bits = 4}, two)},
        {"12-bit", wav({.bits = 12}, two)},
        {"no samples", wav({}, {})},
        {"a zero rate", wav({.rate = 0}, two)},
        {"a wrong block size", badAlign},
        {"cut in the header", std::vector<uint8_t>(whole.begin(), whole.begin() + 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedSound sound;
        std::string why;
        EXPECT_FALSE(engine::decodeWav(c.bytes, sound, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(DecodeWav, ASoundBeyondItsBudgetIsRefusedBeforeItsSamplesAreAllocated) {
    using engine::AssetKind;
    // One byte a sample, at 128, the 8-bit silence: the files stay a quarter of the size of the
    // floats they would decode to.
    const auto eightBit = [](WavShape shape, size_t frames) {
        return wav(shape, std::vector<uint8_t>(frames * shape.channels, 128));
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool asEffect, asMusic;  // decodes within that budget
        const char* reason;
    };
    // The last case is short enough in seconds but not in bytes: 2112000 frames of two 4-byte
    // floats are 16896000, just over 16777216. Eight channels pass because the count itself is
    // allowed; nine are refused for either kind.
    const std::vector<Case> cases = {
        {"a header claiming 100 Hz", eightBit({.rate = 100, .bits = 8}, 4000), false, false,
         "a rate of 100 Hz"},
        {"400 kHz", eightBit({.rate = 400000, .bits = 8}, 100), false, false, "400000 Hz"},
        {"9 channels", eightBit({.channels = 9, .bits = 8}, 10), false, false, "9 channels"},
        {"8 channels", eightBit({.channels = 8, .bits = 8}, 10), true, true, ""},
        {"an effect of 31 s", eightBit({.rate = 8000, .bits = 8}, 31 * 8000), false, true,
         "31 s long, more than the 30 s an effect may last"},
        {"11 s at 192 kHz: 17 MB of samples",
         eightBit({.channels = 2, .rate = 192000, .bits = 8}, 11 * 192000), false, true,
         "bytes decoded, more than the 16777216 an effect may take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const AssetKind kind : {AssetKind::Effect, AssetKind::Music}) {
            // A new sound for each kind, so that storage from an earlier decode cannot blur the
            // capacity check below.
            DecodedSound sound;
            std::string why;
            bool beyond = false;
            const bool within = kind == AssetKind::Effect ? c.asEffect : c.asMusic;
            EXPECT_EQ(engine::decodeWav(c.bytes, kind, sound, &why, &beyond), within) << why;
            if (within) continue;
            EXPECT_TRUE(beyond);
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
            // The capacity is checked and not the size, because a vector that was filled and then
            // cleared would also have size 0.
            EXPECT_EQ(sound.samples.capacity(), 0u);
        }
    }
}

TEST(DecodeWav, AFileCutShortIsToldApartFromOneAStreamingWriterLeftOpen) {
    // The header still promises 200 bytes of samples. 60 bytes less leave 70 frames of two bytes
    // and 30 missing.
    std::vector<uint8_t> cut = pcm16(std::vector<float>(100, 0.5f), 16000);
    cut.resize(cut.size() - 60);  // 30 of its 100 frames gone
    // The same 70 frames, but with the size field of an unfinished stream, which says nothing
    // about how many frames there should have been.
    std::vector<uint8_t> open = wav({.sizeTooLarge = true}, std::vector<uint8_t>(140, 0));
    DecodedSound sound;
    ASSERT_TRUE(engine::decodeWav(cut, sound, nullptr));
    EXPECT_EQ(sound.frames(), 70u);
    EXPECT_EQ(sound.missingFrames, 30u);
    // Decoding into the sound used before also shows that the 30 missing frames of the first file
    // do not linger.
    ASSERT_TRUE(engine::decodeWav(open, sound, nullptr));
    EXPECT_EQ(sound.frames(), 70u);
    EXPECT_EQ(sound.missingFrames, 0u);
}

TEST(DecodeWav, FloatFilesReadBackExactly) {
    // 0.1 and -0.7 have no exact 16-bit form and 1.25 lies beyond full scale, so rounding or
    // clipping on the way would show.
    const DecodedSound sound{.rate = 48000, .channels = 2, .samples = {0.1f, -0.7f, 1.25f, 0.0f}};
    DecodedSound back;
    ASSERT_TRUE(engine::decodeWav(engine::encodeFloatWav(sound), back, nullptr));
    EXPECT_EQ(back.rate, 48000);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.samples, sound.samples);
}

// ------------------------------------------------------------------ the limiter

// A waveform whose negative half alone passes the ceiling, mono and in phase
// on both channels (the right at half the left), so that no positive sample
// of the same frame can stand in for a negative peak: limited like its mirror
// image, one gain for every channel of a frame, and that gain drops at once
// but climbs back no faster than the release (a clipped peak would dip alone).
TEST(MixLimiter, NegativePeaksAreLimitedLikePositiveOnesNotClipped) {
    // A low rate keeps the run small: 200 frames stand for a fifth of a second.
    constexpr int kLimiterRate = 1000, kFrames = kLimiterRate / 5;
    // The share of the remaining distance to full gain that a one-pole release wins back in one
    // frame. It bounds how fast the gain may climb in the walk below.
    const float recovery =
        1.0f - std::exp(-1.0f / (MixLimiter::kReleaseSeconds * static_cast<float>(kLimiterRate)));
    const struct {
        const char* name;
        int channels;
        float rightLevel;  // the right channel as a share of the left
    } cases[] = {{"mono", 1, 0}, {"stereo in phase", 2, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> in;
        for (int i = 0; i < kFrames; ++i) {
            // One period takes about 21 frames, so the run has over nine negative peaks of up to
            // -3.2, with positive halves of at most 0.4 between them.
            const float wave = std::sin(static_cast<float>(i) * 0.3f);
            const float left = wave < 0 ? 3.2f * wave : 0.4f * wave;
            in.push_back(left);
            if (c.channels == 2) in.push_back(left * c.rightLevel);
        }
        std::vector<float> out = in, mirrored(in.size());
        for (size_t i = 0; i < in.size(); ++i)
            mirrored[i] = -in[i];
        // Two limiters, because the gain carries over from frame to frame and each signal needs
        // its own history.
        MixLimiter limiter(kLimiterRate), mirrorLimiter(kLimiterRate);
        limiter.process(out.data(), kFrames, c.channels);
        mirrorLimiter.process(mirrored.data(), kFrames, c.channels);

        float peak = 0;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        // Both bounds matter: the first alone would also hold if everything were turned down far
        // too much.
        EXPECT_LE(peak, MixLimiter::kCeiling);
        EXPECT_GT(peak, MixLimiter::kCeiling * 0.99f);
        EXPECT_LT(limiter.reduction(), 0.5f);
        // Counts up to the first sample that is not the exact opposite of its mirror. Negating a
        // float loses nothing, so equality can be strict, and reaching the end means that none
        // differed.
        size_t unlike = 0;
        while (unlike < out.size() && mirrored[unlike] == -out[unlike])
            ++unlike;
        EXPECT_EQ(unlike, out.size()) << "the mirror image is limited otherwise from here";

        // The first frame whose channels part or whose gain climbs too fast.
        float lastGain = MixLimiter::kGain;
        int lastFrame = -1, split = -1, jump = -1;
        for (int f = 0; f < kFrames && split < 0 && jump < 0; ++f) {
            const float* at = &out[static_cast<size_t>(f) * c.channels];
            const float* was = &in[static_cast<size_t>(f) * c.channels];
            // Dividing by a sample near zero would magnify rounding errors. Skipped frames leave
            // lastFrame as it is, so the bound below allows for the time they took.
            if (std::fabs(was[0]) < 0.05f) continue;  // too quiet to read a gain from
            const float gain = at[0] / was[0];
            if (c.channels == 2 && std::fabs(at[1] / was[1] - gain) > 1e-5f) split = f;
            // The distance to full gain shrinks by the same factor in each frame. Were full gain
            // 1, the last gain 0.5 and the recovery 0.1, two frames would leave 0.5 * 0.81 and
            // allow at most 0.595.
            const float back = std::pow(1.0f - recovery, static_cast<float>(f - lastFrame));
            // Only a climb is bounded; the gain may drop by any amount from one frame to the next.
            if (gain > MixLimiter::kGain - (MixLimiter::kGain - lastGain) * back + 1e-5f) jump = f;
            lastGain = gain;
            lastFrame = f;
        }
        EXPECT_EQ(split, -1) << "the channels of this frame are limited apart";
        EXPECT_EQ(jump, -1) << "the gain jumps back at this frame: a peak was clipped";
    }
}

// ------------------------------------------------------------------ the mix

constexpr int kRate = 16000;
// The limiter applies this fixed gain to quiet mixes too, so every expected sample carries it.
constexpr float kGain = MixLimiter::kGain;

// Runs a mixer on a folder of small known files. A WavFileSink stands in for the device: nothing
// is mixed until a test pulls, so the tests decide on which frame each call takes effect, and the
// sink keeps every frame it pulled for comparison.
class Mix : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sound_mixer_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The asset folders are shared by the whole process. They are saved here and put back in
        // TearDown, and with the test folder as the only one, no other sound can be found by name.
        saved_ = engine::assetFolders().folders();
        engine::assetFolders().setFolders({folder_.string()});
        logSink_ = engine::addLogSink([this](std::string_view line) { logs_.emplace_back(line); });
        // A ramp of ten steps for music, and flat effects of known levels.
        std::vector<float> ramp;
        // Ten different levels from 0.05 to 0.5, so that a single sample tells which frame of the
        // music was played.
        for (int i = 0; i < 10; ++i)
            ramp.push_back(0.05f * static_cast<float>(i + 1));
        write("ramp.wav", pcm16(ramp, kRate));
        // Five frames, so a test can play it to its end; the files of 1000 frames below outlast
        // the short pulls of most tests.
        write("short.wav", pcm16(std::vector<float>(5, 0.2f), kRate));
        write("long.wav", pcm16(std::vector<float>(1000, 0.1f), kRate));
        write("other.wav", pcm16(std::vector<float>(1000, 0.3f), kRate));
        write("silent.wav", pcm16(std::vector<float>(1000, 0.0f), kRate));
        write("full.wav", pcm16(std::vector<float>(1000, 1.0f), kRate));
    }
    void TearDown() override {
        engine::removeLogSink(logSink_);
        engine::assetFolders().setFolders(saved_);
        fs::remove_all(folder_);
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Counts lines and not just presence, because several tests demand that a repeated fault is
    // logged exactly once.
    int logged(const std::string& part) const {
        int n = 0;
        for (const std::string& line : logs_)
            n += line.find(part) != std::string::npos;
        return n;
    }
    // The left channel of frames [from, to) of what the sink pulled.
    static std::vector<float> left(const headless::WavFileSink& sink, int from, int to) {
        // Samples are interleaved left and right, hence 2 * i, so this fits two-channel sinks
        // only. Frames count from the sink's first pull and run on across later ones.
        std::vector<float> out;
        for (int i = from; i < to; ++i)
            out.push_back(sink.samples()[static_cast<size_t>(2 * i)]);
        return out;
    }
    // A mix after the limiter's fixed gain, as the mixer adds it up.
    static float mixed(float music, float effects = 0) { return (0.0f + music + effects) * kGain; }

    fs::path folder_;
    std::vector<std::string> saved_;
    std::vector<std::string> logs_;
    int logSink_ = 0;
};

// The level of the looping ramp at any frame since its start: frame 13 is step 3 of the second
// round, 0.05 * 4 = 0.2.
float rampAt(int frame) {
    return as16(0.05f * static_cast<float>(frame % 10 + 1));
}

TEST_F(Mix, AnEffectOverLoopingMusicWrittenAndReadBackSampleBySample) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, (folder_ / "mix.wav").string());
    mixer.playBackgroundMusic("ramp.mp3", true);  // found as ramp.wav
    // Three frames of music alone come first, so the effect starts on frame 3 and covers frames 3
    // to 7.
    sink.pull(3, 4);
    const unsigned id = mixer.playEffect("short.mp3");
    EXPECT_NE(id, 0u);
    // The buffers now start at frames 3, 7, 11 and so on. The one from 7 to 10 holds both the
    // effect's last frame and the music's return to its start at 10.
    sink.pull(22, 4);  // buffers of four frames cross the effect's end and the loop point
    std::string why;
    ASSERT_TRUE(sink.write(&why)) << why;

    // Read back from disk through the decoder, so the file that was written is checked along with
    // the mix.
    std::ifstream in(folder_ / "mix.wav", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    DecodedSound file;
    ASSERT_TRUE(engine::decodeWav(bytes, file, &why)) << why;
    ASSERT_EQ(file.rate, kRate);
    ASSERT_EQ(file.channels, 2);
    ASSERT_EQ(file.frames(), 25u);
    for (int f = 0; f < 25; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const float effect = f >= 3 && f < 8 ? as16(0.2f) : 0.0f;
        const float expected = effect ? mixed(rampAt(f), effect) : mixed(rampAt(f));
        EXPECT_FLOAT_EQ(file.samples[static_cast<size_t>(2 * f)], expected);
        EXPECT_FLOAT_EQ(file.samples[static_cast<size_t>(2 * f + 1)], expected);
    }
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
}

TEST_F(Mix, MusicThatDoesNotLoopEndsAndSaysSo) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.playBackgroundMusic("ramp.wav", false);
    // 8 of the 10 frames, so the music still plays. The next pull of 6 runs past the end inside
    // one buffer, which must hold two more frames of music and then four of silence.
    sink.pull(8);
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
    sink.pull(6);
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(left(sink, 9, 10)[0], mixed(rampAt(9)));
    EXPECT_EQ(left(sink, 10, 14), std::vector<float>(4, 0.0f));
    // Playing again starts from the top.
    mixer.playBackgroundMusic("ramp.wav", false);
    sink.pull(1);
    EXPECT_FLOAT_EQ(left(sink, 14, 15)[0], mixed(rampAt(0)));
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
}

TEST_F(Mix, EffectsStopByIdAndUnknownOrFinishedIdsAreIgnored) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    const unsigned finished = mixer.playEffect("short.wav");
    // Twice the length of the short effect, so its id now names something that has ended. The next
    // two effects start on frame 10.
    sink.pull(10);
    const unsigned a = mixer.playEffect("long.wav");
    const unsigned b = mixer.playEffect("other.wav");
    EXPECT_NE(a, b);
    EXPECT_NE(a, finished);
    sink.pull(2);
    EXPECT_FLOAT_EQ(left(sink, 11, 12)[0], mixed(as16(0.1f), as16(0.3f)));
    mixer.stopEffect(a);
    // None of these may disturb the other effect, which has to sound on alone at frame 13. Zero
    // cannot name an effect, as the tests expect playEffect to return something else.
    mixer.stopEffect(a);  // twice
    mixer.stopEffect(finished);
    mixer.stopEffect(0);
    mixer.stopEffect(123456);
    sink.pull(2);
    EXPECT_FLOAT_EQ(left(sink, 13, 14)[0], mixed(0.0f, as16(0.3f)));
    mixer.stopAllEffects();
    sink.pull(2);
    EXPECT_EQ(left(sink, 14, 16), std::vector<float>(2, 0.0f));
}

TEST_F(Mix, PauseAndResumeKeepTheirPlaceForMusicAndEffects) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.playBackgroundMusic("ramp.wav", true);
    mixer.playEffect("short.wav");
    // Both the ramp and the short effect are now two frames in, and this is where they must go on
    // after the pause.
    sink.pull(2);
    mixer.pauseBackgroundMusic();
    mixer.pauseAllEffects();
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    sink.pull(3);
    EXPECT_EQ(left(sink, 2, 5), std::vector<float>(3, 0.0f));
    // An effect started while the others are paused plays.
    mixer.playEffect("long.wav");
    sink.pull(1);
    EXPECT_FLOAT_EQ(left(sink, 5, 6)[0], mixed(0.0f, as16(0.1f)));
    mixer.resumeBackgroundMusic();
    mixer.resumeAllEffects();
    mixer.resumeBackgroundMusic();  // not paused: nothing
    EXPECT_TRUE(mixer.isBackgroundMusicPlaying());
    // Frame 6 holds all three: the ramp's third step, the long effect's second frame and the short
    // one's third. Had the pause let time run on, the five-frame effect would be over.
    sink.pull(1);
    // The music goes on at its third frame, the short effect at its third.
    EXPECT_FLOAT_EQ(left(sink, 6, 7)[0], mixed(rampAt(2), as16(0.1f) + as16(0.2f)));
    // Stopped music does not come back on resume.
    mixer.stopBackgroundMusic();
    mixer.stopAllEffects();
    mixer.resumeBackgroundMusic();
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    sink.pull(1);
    EXPECT_EQ(left(sink, 7, 8)[0], 0.0f);
}

TEST_F(Mix, VolumesApplyAtOnceToWhatPlaysAndStayInRange) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.setBackgroundMusicVolume(0.5f);
    mixer.playBackgroundMusic("ramp.wav", true);
    mixer.playEffect("long.wav");
    sink.pull(1);
    EXPECT_FLOAT_EQ(left(sink, 0, 1)[0], (0.0f + rampAt(0) * 0.5f + as16(0.1f)) * kGain);
    // No new play call is made: the second frame of the same effect must already use the new
    // volume.
    mixer.setEffectsVolume(0.25f);
    sink.pull(1);
    EXPECT_FLOAT_EQ(left(sink, 1, 2)[0], (0.0f + rampAt(1) * 0.5f + as16(0.1f) * 0.25f) * kGain);
    EXPECT_FLOAT_EQ(mixer.effectsVolume(), 0.25f);
    // NaN has a row of its own because it compares false with everything, so a plain range check
    // can let it through. It has to end up as 0.
    const struct { float asked, kept; } limits[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& l : limits) {
        mixer.setBackgroundMusicVolume(l.asked);
        mixer.setEffectsVolume(l.asked);
        EXPECT_EQ(mixer.backgroundMusicVolume(), l.kept);
        EXPECT_EQ(mixer.effectsVolume(), l.kept);
    }
    // The last row left both volumes at 0, so the sounds still playing give exact silence.
    sink.pull(1);
    EXPECT_EQ(left(sink, 2, 3)[0], 0.0f);
}

TEST_F(Mix, OtherRatesAndChannelsAreConverted) {
    // The generator's own format: 16-bit mono at half the output rate.
    write("half.wav", pcm16({0.0f, 0.5f, -0.5f}, kRate / 2));
    write("stereo.wav", pcm16({0.5f, -0.25f, 0.5f, -0.25f}, kRate, 2));
    {
        SoundMixer mixer(kRate, 2);
        headless::WavFileSink sink(mixer, "");
        mixer.playEffect("half.wav");
        mixer.playEffect("stereo.wav");
        sink.pull(8);
        // At half the output rate each source frame covers two output frames, with the midpoint to
        // its successor in between: 0, 0.25, 0.5, 0, -0.5. The last frame has no successor and is
        // held once more.
        const float h0 = 0.0f, h1 = as16(0.5f), h2 = as16(-0.5f);
        const std::vector<float> halfway = {
            h0, h0 + (h1 - h0) * 0.5f, h1, h1 + (h2 - h1) * 0.5f, h2, h2, 0, 0};
        for (int f = 0; f < 8; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            // The stereo file is only two frames long and differs between left and right, while
            // the mono one has to arrive equally on both.
            const float l = f < 2 ? as16(0.5f) : 0.0f, r = f < 2 ? as16(-0.25f) : 0.0f;
            EXPECT_FLOAT_EQ(sink.samples()[2 * f], (0.0f + halfway[f] + l) * kGain);
            EXPECT_FLOAT_EQ(sink.samples()[2 * f + 1], (0.0f + halfway[f] + r) * kGain);
        }
    }
    SoundMixer mono(kRate, 1);
    headless::WavFileSink sink(mono, "");
    mono.playEffect("stereo.wav");
    sink.pull(1);
    // A mono mixer averages the two channels: (0.5 - 0.25) / 2 = 0.125 before the fixed gain.
    EXPECT_FLOAT_EQ(sink.samples()[0], (as16(0.5f) + as16(-0.25f)) * 0.5f * kGain);
}

TEST_F(Mix, PilesOfEffectsNeverPassTheCeilingAndTheOldestGivesWay) {
    // Louder on the left than on the right: limited, not clipped, the two keep
    // their proportion.
    std::vector<float> loud;
    for (int i = 0; i < 1000; ++i)
        loud.insert(loud.end(), {1.0f, 0.5f});
    write("loud.wav", pcm16(loud, kRate, 2));
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.playBackgroundMusic("loud.wav", true);
    // 40 loud effects on top of loud music, far beyond full scale, so the limiter has to work on
    // every frame.
    for (int i = 0; i < 40; ++i)
        mixer.playEffect("loud.wav");
    // The buffers of 64 frames also make the limiter carry its gain across buffer borders.
    sink.pull(300, 64);
    float peak = 0;
    for (float v : sink.samples())
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, MixLimiter::kCeiling);
    EXPECT_GT(peak, MixLimiter::kCeiling * 0.99f);
    // One gain for both channels keeps the right at half the left; clipping would push both
    // towards the same ceiling.
    for (int f = 0; f < 300; f += 50)
        EXPECT_NEAR(sink.samples()[2 * f + 1] / sink.samples()[2 * f], as16(0.5f) / as16(1.0f),
                    1e-4)
            << "frame " << f;
    mixer.stopAllEffects();
    mixer.stopBackgroundMusic();

    // Past the voices there are, a new effect replaces the oldest one.
    SoundMixer fresh(kRate, 2);
    headless::WavFileSink quiet(fresh, "");
    // The one audible sound goes first and silent ones fill the remaining voices. The next effect
    // has to take the place of the first: the sample then holds 0.3 alone and not 0.4.
    fresh.playEffect("long.wav");
    for (int i = 1; i < SoundMixer::kVoices; ++i)
        fresh.playEffect("silent.wav");
    fresh.playEffect("other.wav");
    quiet.pull(1);
    EXPECT_FLOAT_EQ(quiet.samples()[0], mixed(0.0f, as16(0.3f)));
}

TEST_F(Mix, AMissingOrBrokenFileIsLoggedOnceAndStaysSilent) {
    write("broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    write("song.ogg", {'O', 'g', 'g', 'S', 1, 2, 3, 4});
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    // Three rounds of the same faults, with one log line expected for each file. A failed effect
    // still returns an id other than 0, so callers need no check of their own.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(mixer.playEffect("nowhere.mp3"), 0u);
        EXPECT_NE(mixer.playEffect("broken.mp3"), 0u);
        mixer.playBackgroundMusic("song.mp3", true);  // found as song.ogg; no decoder for it
        EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    }
    sink.pull(10);
    EXPECT_EQ(left(sink, 0, 10), std::vector<float>(10, 0.0f));
    EXPECT_EQ(logged("missing sound: nowhere.mp3"), 1);
    EXPECT_EQ(logged("audio: cannot load " + (folder_ / "broken.wav").string()), 1);
    EXPECT_EQ(logged("song.ogg"), 1);

    // Other formats go to the platform's decoder, from the bytes read.
    SoundMixer decoding(kRate, 2);
    // Gets the bytes of the whole file and returns false for what it does not know. It delivers at
    // the mixer's own rate, so its two samples are not resampled.
    decoding.setDecoder([](const std::vector<uint8_t>& bytes, DecodedSound& out, std::string*) {
        if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return false;
        out = {.rate = kRate, .channels = 1, .samples = {0.5f, 0.25f}};
        return true;
    });
    headless::WavFileSink decoded(decoding, "");
    decoding.playBackgroundMusic("song.mp3", true);
    EXPECT_TRUE(decoding.isBackgroundMusicPlaying());
    decoded.pull(3);
    // Index 4 is the left sample of frame 2, where the two-frame song has begun again. The decoder
    // hands over floats, so as16 is not needed here.
    EXPECT_FLOAT_EQ(decoded.samples()[4], mixed(0.5f));
}

TEST_F(Mix, MusicCutShortPlaysOnceInsteadOfBuzzingAndSaysSoOnce) {
    std::vector<uint8_t> cut = pcm16(std::vector<float>(100, 0.5f), kRate);
    // 100 frames take 200 bytes, and 180 less leave 20, which is 10 frames.
    cut.resize(cut.size() - 180);  // 10 frames left
    write("cut.wav", cut);
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.playBackgroundMusic("cut.mp3", true);
    // Three times what is left of the file: a loop would fill all 30 frames, while playing once
    // leaves 20 of silence, although looping was asked for.
    sink.pull(30);
    EXPECT_EQ(left(sink, 0, 10), std::vector<float>(10, mixed(as16(0.5f))));
    EXPECT_EQ(left(sink, 10, 30), std::vector<float>(20, 0.0f));
    EXPECT_FALSE(mixer.isBackgroundMusicPlaying());
    // A second play of the same file must not log again; the total of one line also rules out a
    // message in other words.
    mixer.playBackgroundMusic("cut.mp3", true);
    EXPECT_EQ(logged("cut.wav is cut short (10 of 100 frames); played once, not looped"), 1);
    EXPECT_EQ(logs_.size(), 1u);

    // An effect cut short is just a shorter effect.
    SoundMixer effects(kRate, 2);
    headless::WavFileSink played(effects, "");
    effects.playEffect("cut.mp3");
    played.pull(12);
    EXPECT_EQ(left(played, 0, 10), std::vector<float>(10, mixed(0, as16(0.5f))));
    EXPECT_EQ(logged("cut.wav is cut short (10 of 100 frames); played as it is"), 1);
}

TEST_F(Mix, TheEffectsKeptAreBoundedInBytesAndWhatSoundsIsNeverDropped) {
    // Five effects of 8 MiB decoded each (1 Mi stereo frames of 0.125): four fit.
    constexpr size_t kFrames = size_t{1} << 20;
    // An 8-bit 144 decodes to (144 - 128) / 128 = 0.125, and at that level even four such effects
    // together add up to only 0.5.
    for (int i = 0; i < 5; ++i)
        write("big" + std::to_string(i) + ".wav", wav({.channels = 2, .rate = 48000, .bits = 8},
                                                      std::vector<uint8_t>(2 * kFrames, 144)));
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    for (int i = 0; i < 4; ++i)
        mixer.playEffect("big" + std::to_string(i) + ".mp3");
    sink.pull(1);
    EXPECT_EQ(mixer.keptEffectBytes(), engine::kMaxKeptEffectBytes);
    // Asked twice but logged once, and the bytes kept must not change. The frames pulled next
    // still hold four times 0.125.
    for (int i = 0; i < 2; ++i)
        mixer.playEffect("big4.mp3");  // no room while the four sound
    sink.pull(2);
    EXPECT_EQ(left(sink, 1, 3), std::vector<float>(2, mixed(0, 4 * 0.125f)));
    EXPECT_EQ(logged("big4.mp3 not played"), 1);
    EXPECT_EQ(mixer.keptEffectBytes(), engine::kMaxKeptEffectBytes);

    // Once the device has let them go, the one played longest ago makes room;
    // the rest stay kept.
    mixer.stopAllEffects();
    // Stopping is not enough by itself: the device side has to render once more before the samples
    // count as unused and may make room.
    sink.pull(1);
    // big0 was played longest ago and makes way for big4, while big3 is still kept. Both sound at
    // once, hence twice 0.125.
    mixer.playEffect("big4.mp3");
    mixer.playEffect("big3.mp3");
    sink.pull(2);
    EXPECT_EQ(left(sink, 4, 6), std::vector<float>(2, mixed(0, 2 * 0.125f)));
    EXPECT_EQ(mixer.keptEffectBytes(), engine::kMaxKeptEffectBytes);
    for (int i = 0; i < 5; ++i)  // round and round: always within the bound
        mixer.playEffect("big" + std::to_string(i) + ".mp3");
    sink.pull(1);
    EXPECT_LE(mixer.keptEffectBytes(), engine::kMaxKeptEffectBytes);

    // Effects that end on their own let go too: any four fit again.
    sink.pull(static_cast<int>(kFrames / 3) + 2);  // 48 kHz played at 16 kHz
    for (int i = 4; i > 0; --i)
        mixer.playEffect("big" + std::to_string(i) + ".mp3");
    // The first frame of the next pull, taken from the samples pulled so far at two per frame.
    const int now = static_cast<int>(sink.samples().size() / 2);
    sink.pull(5);
    EXPECT_EQ(left(sink, now, now + 5), std::vector<float>(5, mixed(0, 4 * 0.125f)));
}

TEST_F(Mix, AWavBeyondItsBudgetNeverReachesAnotherDecoder) {
    write("slow.wav", wav({.rate = 100, .bits = 8}, std::vector<uint8_t>(4000, 128)));
    write("long.ogg", {'O', 'g', 'g', 'S'});
    int decoded = 0;
    SoundMixer mixer(kRate, 2);
    // Counts its calls, which shows whether a file got as far as this decoder. What it returns
    // lasts 40 s, so the length limit has to be applied to a decoder's output as well.
    mixer.setDecoder([&](const std::vector<uint8_t>&, DecodedSound& out, std::string*) {
        ++decoded;
        out = {.rate = 8000, .channels = 1, .samples = std::vector<float>(40 * 8000, 0.1f)};
        return true;
    });
    // The decoder would have accepted these bytes. A count of 0 shows that a WAV refused for its
    // rate is not handed on for a second try.
    mixer.playEffect("slow.mp3");
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(logged("slow.wav: not a WAV file this game reads: a rate of 100 Hz"), 1);
    mixer.playEffect("long.mp3");  // found as long.ogg: its decoder's 40 s are too long
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(logged("long.ogg: 40 s long, more than the 30 s an effect may last"), 1);
    EXPECT_EQ(mixer.keptEffectBytes(), 0u);
}

TEST_F(Mix, ADeviceThatStopsPullingFindsOnlyWhatStillMattersWhenItComesBack) {
    SoundMixer mixer(kRate, 2);
    headless::WavFileSink sink(mixer, "");
    mixer.playBackgroundMusic("ramp.wav", true);
    sink.pull(4);
    // The app is away: many calls, no pull.
    for (int i = 0; i < 5000; ++i) {
        mixer.playEffect("long.wav");
        mixer.pauseBackgroundMusic();
        mixer.resumeBackgroundMusic();
        mixer.setEffectsVolume(0.5f);
    }
    mixer.stopAllEffects();
    mixer.playEffect("other.wav");
    mixer.playBackgroundMusic("ramp.wav", true);
    sink.pull(1);
    // Only the latest state is heard on frame 4: the music from its first step, the last effect
    // alone, and the volume of 0.5 set in the loop.
    EXPECT_FLOAT_EQ(left(sink, 4, 5)[0], mixed(rampAt(0), as16(0.3f) * 0.5f));
    EXPECT_EQ(logged("old effects dropped"), 1);
}

// The device's thread pulls without pause while the game thread plays and
// stops; once everything is stopped the next buffers are silent.
TEST_F(Mix, TheGameAndTheDeviceThreadRunSideBySide) {
    SoundMixer mixer(kRate, 2);
    mixer.playEffect("long.wav");  // decoded before the device runs
    std::atomic<bool> running{true};
    // The thread uses the mixer and the flag by reference, so it has to be joined before either
    // goes out of scope.
    std::thread device([&] {
        std::vector<float> buffer(2 * 64);
        while (running)
            mixer.render(buffer.data(), 64);
    });
    // The different steps make the calls meet in changing combinations, among them effects stopped
    // right after they start and effects left paused.
    for (int i = 0; i < 3000; ++i) {
        const unsigned id = mixer.playEffect(i % 2 ? "long.wav" : "other.wav");
        if (i % 3 == 0) mixer.stopEffect(id);
        if (i % 100 == 0) mixer.playBackgroundMusic("ramp.wav", true);
        if (i % 7 == 0) mixer.pauseAllEffects();
        if (i % 11 == 0) mixer.resumeAllEffects();
    }
    // Effects paused in the loop have to end here too, or they would still hold their voices.
    mixer.stopAllEffects();
    mixer.stopBackgroundMusic();
    running = false;
    // After the join this thread is the only one that calls render.
    device.join();
    // Filled with 1.0 beforehand, so the zeros expected below must have been written by render and
    // cannot be left from the start.
    std::vector<float> after(2 * 64, 1.0f);
    mixer.render(after.data(), 64);
    EXPECT_EQ(after, std::vector<float>(2 * 64, 0.0f));
}

}  // namespace
