// hostile_assets_test.cpp - hostile files dropped into a folder of real assets.
//
// Each file takes the place of one the title screen loads (its particle cover
// and its background). The game launches, plays the title for 10 s of virtual
// time with every picture drawn as a renderer would, and must finish, stay
// within 64 MB of the same run with the good file, and name the file in
// exactly one log line. Each run is a child process, so its peak memory is
// its own and a hang ends in a timeout instead of taking the suite with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "../engine/hostile_files.h"
#include "app/game.h"
#include "engine/assets.h"
#include "engine/particle_system.h"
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

// The child: the title for 10 s with `name` holding `bytes` in the assets folder.
[[noreturn]] void playTitle(const fs::path& assets, const std::string& name,
                            const std::string& bytes, int out) {
    alarm(kChildSeconds);
    std::ofstream(assets / name, std::ios::binary) << bytes;
    engine::assetFolders().addFolderInFront(assets.string());
    engine::ParticleSystem::clearConfigCache();
    std::string report;
    {
        headless::Harness h;
        tidytot::installGame();
        h.launch();
        for (int i = 0; i < 10 * 60 && h.screen() != "HelloWorld"; ++i)
            h.frame();
        for (int second = 0; second < 10; ++second) {
            h.advance(1);
            engine::textureCache().forEach([](engine::Texture& t) { t.pixels(); });
        }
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

TitleRun playInChild(const fs::path& assets, const std::string& name, const std::string& bytes) {
    fs::remove_all(assets);
    fs::create_directories(assets);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        playTitle(assets, name, bytes, pipeEnds[1]);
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
    const std::string cover = "coverTitle.plist", background = "background_sound.png";
    struct Case {
        std::string file, what, bytes;
    };
    std::vector<Case> cases;
    for (hostile::Case& c : hostile::particleFiles(readGenerated(cover)))
        cases.push_back({cover, c.what, std::move(c.bytes)});
    {
        std::vector<uint8_t> claim = hostile::pngClaiming(16384, 16384);
        cases.push_back({background, "PNG claiming 16384 x 16384 (1 GiB)",
                         std::string(claim.begin(), claim.end())});
        std::vector<uint8_t> bomb = hostile::pngDeflateBomb(1024, 768, 2048);
        cases.push_back({background, "PNG whose image data goes on for 2 GiB (deflate bomb)",
                         std::string(bomb.begin(), bomb.end())});
    }

    std::map<std::string, TitleRun> good;
    for (const std::string& file : {cover, background}) {
        good[file] = playInChild(assets, file, readGenerated(file));
        ASSERT_TRUE(good[file].finished) << file;
        ASSERT_EQ(good[file].screen, "HelloWorld");
        EXPECT_EQ(good[file].lines, std::vector<std::string>{}) << "the good " << file;
    }

    std::ostringstream table;
    table << "file | hostile content | seconds | peak MB (good run) | log line\n";
    for (const Case& c : cases) {
        const TitleRun run = playInChild(assets, c.file, c.bytes);
        const TitleRun& base = good[c.file];
        char row[160];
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
