// wav_fuzzer.cpp - WAV files, as effects and as music, through the reader and the mix.
//
// The bytes are decoded within the budget of an effect and of music: what
// decodes is whole, within its kind's rate, channels, length and size, and
// reads back bit for bit once written as float; a refusal says why and leaves
// no samples. Then they are played, as an effect and as looping music, by a
// mixer reading them from an assets folder as the game does, and the mix
// stays finite and below the limiter's ceiling.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/sound_mixer.h"
#include "engine/wav.h"

namespace {

namespace fs = std::filesystem;

void checkDecoded(const std::vector<uint8_t>& bytes, engine::AssetKind kind) {
    engine::DecodedSound sound;
    std::string why;
    bool beyond = false;
    if (!engine::decodeWav(bytes, kind, sound, &why, &beyond)) {
        if (why.empty() || !sound.samples.empty()) std::abort();
        return;
    }
    if (beyond) std::abort();
    if (sound.channels != 1 && sound.channels != 2) std::abort();
    if (sound.frames() == 0 || sound.samples.size() != sound.frames() * size_t(sound.channels))
        std::abort();
    if (!engine::soundBeyondBudget(sound.rate, sound.channels, sound.frames(), kind).empty())
        std::abort();

    engine::DecodedSound back;
    if (!engine::decodeWav(engine::encodeFloatWav(sound), kind, back, &why)) std::abort();
    if (back.rate != sound.rate || back.channels != sound.channels || back.missingFrames != 0 ||
        back.samples.size() != sound.samples.size() ||
        std::memcmp(back.samples.data(), sound.samples.data(),
                    sound.samples.size() * sizeof(float)) != 0)
        std::abort();
}

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("wav_fuzzer_" + std::to_string(::getpid()))) {
        fs::create_directories(path);
        engine::assetFolders().setFolders({path.string()});
        engine::addLogSink([](std::string_view) {});  // each input's refusal is no news
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void checkMixed(const std::vector<uint8_t>& bytes) {
    static Folder folder;
    std::ofstream(folder.path / "sound.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    engine::SoundMixer mixer(44100, 2);
    mixer.playBackgroundMusic("sound.mp3", true);
    mixer.playEffect("sound.mp3");
    float out[2 * 512];
    for (int buffer = 0; buffer < 4; ++buffer) {
        mixer.render(out, 512);
        for (float s : out)
            if (!std::isfinite(s) || std::fabs(s) > engine::MixLimiter::kCeiling) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    checkDecoded(bytes, engine::AssetKind::Effect);
    checkDecoded(bytes, engine::AssetKind::Music);
    checkMixed(bytes);
    return 0;
}
