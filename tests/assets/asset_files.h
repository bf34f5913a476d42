// Helpers of the asset tests: the generated folder, the game's numbered name
// series, string literals naming assets in C++ sources, PNG and WAV headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assettest {

std::string generatedDir();

// The game's "%d" names and the numbers each runs through.
struct NameSeries {
    const char* format;
    int first, last;
};
const std::vector<NameSeries>& nameSeries();

// The files a name stands for: a "%d" name expands to its series (nullopt when
// the format is not one of the game's); other names stand for themselves.
std::optional<std::vector<std::string>> expandName(const std::string& name);

// Whether the generated folder holds the asset; "X.mp3" may be X.mp3, X.ogg
// or X.wav.
bool assetExists(const std::string& name);

// String literals of a C++ source that name a .png, .plist or .mp3 file
// (comments are skipped).
std::vector<std::string> assetLiterals(const std::string& source);

std::string readFile(const std::string& path);

struct PngSize {
    int width = 0, height = 0;
};
std::optional<PngSize> pngSize(const std::string& path);

struct Wav {
    int rate = 0, channels = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};
std::optional<Wav> readWav(const std::string& path);

}  // namespace assettest
