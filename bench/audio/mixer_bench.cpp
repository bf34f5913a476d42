// mixer_bench.cpp - what one second of mixed sound costs.
//
// Looping music and 0 to 32 effects at once, all in the generator's format
// (mono at 22050 Hz, so every voice is resampled), mixed into float stereo
// at 48 kHz in device-sized buffers of 256 frames, limiter included. Prints
// the time per second of audio and that time as a share of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/assets.h"
#include "engine/sound_mixer.h"
#include "engine/wav.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr int kBufferFrames = 256;
constexpr int kSourceRate = 22050;

std::string writeClips() {
    const auto dir = std::filesystem::temp_directory_path() / "tidytot-mixer-bench";
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, double seconds, double hz) {
        engine::DecodedSound s{.rate = kSourceRate, .channels = 1, .samples = {}};
        for (int i = 0; i < static_cast<int>(seconds * kSourceRate); ++i)
            s.samples.push_back(0.4f *
                                static_cast<float>(std::sin(i * hz * 6.2831853 / kSourceRate)));
        const std::vector<uint8_t> bytes = engine::encodeFloatWav(s);
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    write("music.wav", 8.0, 220.0);
    write("effect.wav", 1.5, 660.0);  // restarted every second of sound
    return dir.string();
}

void BM_MixOneSecond(benchmark::State& state) {
    static const std::string dir = writeClips();
    engine::assetFolders().setFolders({dir});
    engine::SoundMixer mixer(kOutputRate, 2);
    mixer.playBackgroundMusic("music.wav", true);
    std::vector<float> buffer(2 * kBufferFrames);
    double seconds = 0;
    for (auto _ : state) {
        mixer.stopAllEffects();
        for (int i = 0; i < state.range(0); ++i)
            mixer.playEffect("effect.wav");
        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < kOutputRate; done += kBufferFrames) {
            mixer.render(buffer.data(), kBufferFrames);
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["effects"] = static_cast<double>(state.range(0));
    // Seconds of mixing per second of sound: the share of one core the mix takes.
    state.counters["core_share_pct"] =
        benchmark::Counter(100.0 * seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(4)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
