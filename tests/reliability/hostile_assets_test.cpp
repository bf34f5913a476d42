// hostile_assets_test.cpp - hostile files dropped into a folder of real assets.
//
// Each file takes the place of one the title screen loads: its particle cover,
// its background, its music or its title voice. The game launches with the
// engine's own mixer as its sound (pulled as a device would pull it), plays
// the title for 10 s of virtual time with every picture drawn as a renderer
// would, and must finish, stay within 64 MB of the same run with the good
// file, and name the file in exactly one log line. Each run is a child
// process, so its peak memory is its own and a hang ends in a timeout instead
// of taking the suite with it; the files are written to disk before it starts
// (the huge ones sparse), so none of them is in its memory to begin with.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "../engine/hostile_files.h"
#include "app/game.h"
#include "engine/assets.h"
#include "engine/particle_system.h"
#include "engine/sound_mixer.h"
#include "engine/texture.h"
#include "headless/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kChildSeconds = 120;  // far beyond a sound run, even under the sanitizers
constexpr long kMemoryMarginKb = 64 * 1024;

std::string readGenerated(const std::string& name) {
    std::ifstream in(fs::path(engine::generatedAssetFolder()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TitleRun {
    bool finished = false;
    double seconds = 0;
    long peakKb = 0;
    std::string screen;
    std::vector<std::string> lines;  // log lines naming the file
};

using WriteFile = std::function<bool(const fs::path&)>;

WriteFile bytesOf(std::string bytes) {
    return [bytes = std::move(bytes)](const fs::path& path) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        return static_cast<bool>(out);
    };
}

// The child: the title for 10 s with `name` in the assets folder in front.
[[noreturn]] void playTitle(const fs::path& assets, const std::string& name, int out) {
    alarm(kChildSeconds);
    engine::assetFolders().addFolderInFront(assets.string());
    engine::ParticleSystem::clearConfigCache();
    std::string report;
    {
        constexpr int kRate = 44100, kBufferFrames = 1024;
        engine::SoundMixer mixer(kRate, 2);
        std::vector<float> buffer(kBufferFrames * 2);
        headless::Harness h;
        engine::setAudio(&mixer);
        tidytot::installGame();
        h.launch();
        const auto second = [&] {
            h.advance(1);
            for (int frames = 0; frames < kRate; frames += kBufferFrames)
                mixer.render(buffer.data(), kBufferFrames);
            engine::textureCache().forEach([](engine::Texture& t) { t.pixels(); });
        };
        for (int i = 0; i < 10 && h.screen() != "HelloWorld"; ++i)
            second();
        for (int i = 0; i < 10; ++i)
            second();
        report = h.screen() + "\n";
        for (const std::string& line : h.logs())
            if (line.find(name) != std::string::npos) report += line + "\n";
    }
    for (size_t done = 0; done < report.size();) {
        ssize_t n = write(out, report.data() + done, report.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

TitleRun playInChild(const fs::path& assets, const std::string& name, const WriteFile& write) {
    fs::remove_all(assets);
    fs::create_directories(assets);
    if (!write(assets / name)) return {};
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        playTitle(assets, name, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    TitleRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKb = usage.ru_maxrss;
    std::istringstream lines(text);
    std::getline(lines, run.screen);
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(line);
    return run;
}

TEST(HostileAssets, EachFileFinishesWithinMemoryAndIsNamedInOneLine) {
    const fs::path assets =
        fs::temp_directory_path() / ("hostile_assets_" + std::to_string(::getpid()));
    const std::string cover = "coverTitle.plist", background = "background_sound.png",
                      music = "MAIN SCREEN.wav", voice = "tidy tot home.wav";
    struct Case {
        std::string file, what;
        WriteFile write;
    };
    std::vector<Case> cases;
    for (hostile::Case& c : hostile::particleFiles(readGenerated(cover)))
        cases.push_back({cover, c.what, bytesOf(std::move(c.bytes))});
    const auto plistHolding = [](std::string head, char filler, std::string tail) {
        return [=](const fs::path& path) {
            return hostile::writeLarge(path.string(), head, 100'000'000, filler, tail);
        };
    };
    {
        const std::string top = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>";
        cases.push_back({cover, "property list with a 100 MB string",
                         plistHolding(top + "<key>textureFileName</key><string>", 'x',
                                      "</string></dict></plist>")});
        cases.push_back({cover, "property list with a 100 MB key",
                         plistHolding(top + "<key>", 'k', "</key><real>1</real></dict></plist>")});
        cases.push_back(
            {cover, "property list with a 100 MB number",
             plistHolding(top + "<key>speed</key><real>1", '0', "</real></dict></plist>")});
        cases.push_back({cover, "2 million nested arrays (30 MB)", [top](const fs::path& path) {
                             std::ofstream out(path, std::ios::binary);
                             out << top << "<key>deep</key>";
                             for (int i = 0; i < 2'000'000; ++i)
                                 out << "<array>";
                             for (int i = 0; i < 2'000'000; ++i)
                                 out << "</array>";
                             out << "</dict></plist>";
                             return static_cast<bool>(out);
                         }});
    }
    {
        std::vector<uint8_t> claim = hostile::pngClaiming(16384, 16384);
        cases.push_back({background, "PNG claiming 16384 x 16384 (1 GiB)",
                         bytesOf(std::string(claim.begin(), claim.end()))});
        std::vector<uint8_t> bomb = hostile::pngDeflateBomb(1024, 768, 2048);
        cases.push_back({background, "PNG whose image data goes on for 2 GiB (deflate bomb)",
                         bytesOf(std::string(bomb.begin(), bomb.end()))});
        cases.push_back({background, "PNG whose IDAT is 256 MB", [](const fs::path& path) {
                             return hostile::writePngWithHugeIdat(path.string(), 256u << 20);
                         }});
    }
    {
        constexpr uint32_t kEffectBytes = 64'000'000;  // six minutes of CD sound, under 64 MiB
        cases.push_back({voice, "64 MB effect WAV (44.1 kHz stereo)", [](const fs::path& path) {
                             return hostile::writeLarge(
                                 path.string(), hostile::wavHeader(44100, 2, 16, kEffectBytes - 44),
                                 kEffectBytes - 44, 0, "");
                         }});
        cases.push_back({voice, "84 KB effect WAV whose header claims 100 Hz (7 minutes)",
                         bytesOf(hostile::wavTone(100, 42'000))});
        cases.push_back(
            {music, "music WAV cut to 1,000 bytes", bytesOf(readGenerated(music).substr(0, 1000))});
    }

    std::map<std::string, TitleRun> good;
    for (const std::string& file : {cover, background, music, voice}) {
        good[file] = playInChild(assets, file, bytesOf(readGenerated(file)));
        ASSERT_TRUE(good[file].finished) << file;
        ASSERT_EQ(good[file].screen, "HelloWorld");
        EXPECT_EQ(good[file].lines, std::vector<std::string>{}) << "the good " << file;
    }

    std::ostringstream table;
    table << "file | hostile content | seconds | peak MB (good run) | log line\n";
    for (const Case& c : cases) {
        const TitleRun run = playInChild(assets, c.file, c.write);
        const TitleRun& base = good[c.file];
        char row[200];
        std::snprintf(row, sizeof row, "%s | %s | %.2f | %.0f (%.0f) | ", c.file.c_str(),
                      c.what.c_str(), run.seconds, run.peakKb / 1024.0, base.peakKb / 1024.0);
        table << row << (run.lines.size() == 1 ? run.lines[0].substr(0, 200) : "?") << "\n";
        EXPECT_TRUE(run.finished) << c.what << ": did not finish in " << kChildSeconds << " s";
        EXPECT_EQ(run.screen, "HelloWorld") << c.what;
        EXPECT_LE(run.peakKb - base.peakKb, kMemoryMarginKb) << c.what;
        EXPECT_EQ(run.lines.size(), 1u) << c.what << ": " << ::testing::PrintToString(run.lines);
    }
    fs::remove_all(assets);
    std::printf("%s", table.str().c_str());
    std::ofstream(fs::path(TIDYTOT_SUMMARY_DIR) / "hostile-assets.txt") << table.str();
}

}  // namespace
