// package_screens.cpp - checks the screenshots of the game played from a package.
//
//   package_screens same DIR_A DIR_B   every PNG in DIR_A has a twin of the same
//                                      name in DIR_B, of the same size and pixels;
//                                      each one that differs is printed (how many
//                                      pixels, the first one)
//   package_screens placeholders FILE  the picture shows the missing-picture
//                                      placeholder (its pure magenta squares)
// Exits 0 when the check holds, 1 when not, 2 on wrong use.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/image.h"

namespace fs = std::filesystem;

namespace {

int placeholders(const char* file) {
    engine::Image image;
    std::string why;
    if (!engine::loadPng(file, image, &why)) {
        std::printf("%s\n", why.c_str());
        return 1;
    }
    size_t magenta = 0;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        magenta += image.rgba[i] == 255 && image.rgba[i + 1] == 0 && image.rgba[i + 2] == 255;
    // One placeholder drawn at its own size covers 64 x 64 pixels, half of them magenta.
    constexpr size_t kOnePlaceholder = 32 * 64;
    std::printf("%s: %zu placeholder pixels\n", file, magenta);
    return magenta >= kOnePlaceholder ? 0 : 1;
}

int same(const char* left, const char* right) {
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(left))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    int differing = 0;
    for (const fs::path& a : pictures) {
        const fs::path b = fs::path(right) / a.filename();
        engine::Image left, right;
        std::string why;
        if (!engine::loadPng(a.string(), left, &why) || !engine::loadPng(b.string(), right, &why)) {
            std::printf("%s: %s\n", a.filename().c_str(), why.c_str());
            ++differing;
            continue;
        }
        if (left.width != right.width || left.height != right.height) {
            std::printf("%s: %d x %d against %d x %d\n", a.filename().c_str(), left.width,
                        left.height, right.width, right.height);
            ++differing;
            continue;
        }
        size_t count = 0, first = 0;
        for (size_t i = 0; i < left.rgba.size(); i += 4)
            if (!std::equal(&left.rgba[i], &left.rgba[i] + 4, &right.rgba[i]) && count++ == 0)
                first = i / 4;
        if (count) {
            const int x = static_cast<int>(first % left.width),
                      y = static_cast<int>(first / left.width);
            const uint8_t* p = &left.rgba[first * 4];
            const uint8_t* q = &right.rgba[first * 4];
            std::printf(
                "%s: %zu pixels differ, the first at (%d, %d): %d,%d,%d,%d against %d,%d,%d,%d\n",
                a.filename().c_str(), count, x, y, p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3]);
            ++differing;
        }
    }
    std::printf("%zu pictures compared, %d differ\n", pictures.size(), differing);
    return pictures.empty() || differing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "same" && argc == 4) return same(argv[2], argv[3]);
    if (mode == "placeholders" && argc == 3) return placeholders(argv[2]);
    std::fprintf(stderr,
                 "usage: package_screens same DIR_A DIR_B | package_screens placeholders FILE\n");
    return 2;
}
