// assetgen: makes the game's pictures, particle files and sounds from the
// sources in assets/.
//   assetgen --sources DIR --out DIR [--stamp FILE] [--jobs N] [--quiet]
//   assetgen --sources DIR --out DIR --contact-sheet FILE.png
//   assetgen --sources DIR --out DIR --previews DIR
// Exit status 0 on success, 1 when a source is bad or an output failed, 2 on
// bad usage.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "contact_sheet.h"
#include "generator.h"

int main(int argc, char** argv) {
    assetgen::GeneratorOptions options;
    std::string contactSheet, previews;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "assetgen: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--sources")
            options.sources = value();
        else if (arg == "--out")
            options.out = value();
        else if (arg == "--stamp")
            options.stamp = value();
        else if (arg == "--jobs")
            options.jobs = std::stoi(value());
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--contact-sheet")
            contactSheet = value();
        else if (arg == "--previews")
            previews = value();
        else {
            std::fprintf(stderr, "assetgen: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.sources.empty() || options.out.empty()) {
        std::fprintf(stderr,
                     "usage: assetgen --sources DIR --out DIR [--stamp FILE] [--jobs N]\n"
                     "       [--contact-sheet FILE.png] [--previews DIR]\n");
        return 2;
    }
    try {
        if (!contactSheet.empty()) {
            assetgen::writeContactSheet(assetgen::loadSources(options.sources), options.out,
                                        contactSheet);
            std::printf("assetgen: wrote %s\n", contactSheet.c_str());
            return 0;
        }
        if (!previews.empty()) {
            assetgen::writeScreenPreviews(options.sources + "/layouts", options.out, previews);
            std::printf("assetgen: wrote the screen previews into %s\n", previews.c_str());
            return 0;
        }
        assetgen::GenerationReport report = assetgen::generate(options);
        return report.failed ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: error: %s\n", e.what());
        return 1;
    }
}
