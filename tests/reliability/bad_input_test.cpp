// bad_input_test.cpp - broken files and sizes on the real loading paths.
//
// Each case puts one fault where the game loads from (a folder of real assets
// in front of the generated ones, the settings file, the surface size), plays
// from launch through the title screen (every picture drawn, as a renderer
// would) and the level map into the first room, and checks the fault gave exactly one clear log
// line and the game went on.
#include <gtest/gtest.h>

#include <stdlib.h>  // setenv
#include <unistd.h>  // getpid

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "app/game.h"
#include "app/screens.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"
#include "engine/texture.h"
#include "headless/harness.h"
#ifdef TIDYTOT_HAS_MIXER
#include <SDL.h>

#include "sdl/mixer_audio.h"
#endif

namespace {

namespace fs = std::filesystem;

std::string readGenerated(const std::string& name) {
    auto path = fs::path(engine::generatedAssetFolder()) / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "no generated " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string garbage(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

struct Fault {
    const char* what;
    // Where the fault lies: a file of the real-assets folder, or the settings file.
    std::string assetName;
    std::function<std::string()> assetBytes;
    std::string settingsBytes;
    int launchWidth = 1024, launchHeight = 768;
    std::function<void(headless::Harness&)> afterLaunch;
    bool needsMixer = false;
    // What the one line says.
    std::string expectedLine;
    // A word of that line that no other line of the run holds.
    std::string marker;
};

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("bad_input_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "assets");
        savedFolders_ = engine::assetFolders().folders();
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // a sound device is not needed to decode
    }
    void TearDown() override {
        engine::assetFolders().setFolders(savedFolders_);
        engine::ParticleSystem::clearConfigCache();
        fs::remove_all(folder_);
    }

    // Plays from launch to the level map with the fault in place; the log lines.
    std::vector<std::string> play(const Fault& f) {
        const fs::path assets = folder_ / "assets";
        fs::remove_all(assets);
        fs::create_directories(assets);
        if (!f.assetName.empty())
            std::ofstream(assets / f.assetName, std::ios::binary) << f.assetBytes();
        std::string settingsPath;
        if (!f.settingsBytes.empty()) {
            settingsPath = (folder_ / "tidytot.settings").string();
            std::ofstream(settingsPath, std::ios::binary) << f.settingsBytes;
        }
        engine::assetFolders().setFolders(savedFolders_);
        engine::assetFolders().addFolderInFront(assets.string());
        engine::ParticleSystem::clearConfigCache();

        headless::Harness h(settingsPath);
#ifdef TIDYTOT_HAS_MIXER
        std::unique_ptr<sdl::MixerAudio> mixer;
        if (f.needsMixer) {
            std::string why;
            mixer = sdl::MixerAudio::open(&why);
            EXPECT_TRUE(mixer) << why;
            if (mixer) engine::setAudio(mixer.get());
        }
#endif
        tidytot::installGame();
        h.launch(f.launchWidth, f.launchHeight);
        if (f.afterLaunch) f.afterLaunch(h);
        h.advance(5.6);
        EXPECT_EQ(h.screen(), "HelloWorld") << f.what;
        // Draw every picture the way a renderer does (logic alone reads only sizes).
        for (int draws = 0; draws < 2; ++draws)
            engine::textureCache().forEach([](engine::Texture& t) { t.pixels(); });
        h.tap(697, 281);
        h.advance(1.05);
        EXPECT_EQ(h.screen(), "Main_playarea") << f.what << ": the game did not go on";
        // The first room starts the title music again.
        EXPECT_TRUE(tidytot::openScene(tidytot::makeHubScene(tidytot::Level::ShoeRoom)));
        h.advance(2);
        EXPECT_EQ(h.screen(), "shoes_backview") << f.what;
        if (!settingsPath.empty()) h.settings().flush();
        engine::setAudio(nullptr);
        return h.logs();
    }

    fs::path folder_;
    std::vector<std::string> savedFolders_;
};

TEST_F(BadInput, EachFaultIsOneClearLogLineAndTheGameGoesOn) {
    const std::string title = "background_sound.png";
    const std::vector<Fault> faults = {
        {.what = "a PNG full of garbage",
         .assetName = title,
         .assetBytes = [] { return garbage(5000); },
         .expectedLine = "is not a readable PNG; a placeholder stands in",
         .marker = title},
        {.what = "a PNG cut after its header",
         .assetName = title,
         .assetBytes = [&] { return readGenerated(title).substr(0, 200); },
         .expectedLine = "texture: cannot decode " + title + " (",
         .marker = title},
        {.what = "a PNG whose header claims 100000 x 100000 pixels",
         .assetName = title,
         .assetBytes =
             [&] {
                 std::string png = readGenerated(title);
                 for (size_t at : {16, 20})  // IHDR width and height, big-endian
                     png.replace(at, 4, std::string("\x00\x01\x86\xa0", 4));
                 return png;
             },
         .expectedLine = "claims 100000 x 100000 pixels, more than 16384 a side",
         .marker = title},
        {.what = "a particle file cut in half",
         .assetName = "coverTitle.plist",
         .assetBytes =
             [] {
                 std::string xml = readGenerated("coverTitle.plist");
                 return xml.substr(0, xml.size() / 2);
             },
         .expectedLine = "particles: coverTitle.plist: ",
         .marker = "coverTitle.plist"},
        {.what = "a particle file with a misspelt key",
         .assetName = "coverTitle.plist",
         .assetBytes =
             [] {
                 std::string xml = readGenerated("coverTitle.plist");
                 xml.insert(xml.find("<dict>") + 6, "<key>particleLifeSpan</key><real>2</real>");
                 return xml;
             },
         .expectedLine = "particles: coverTitle.plist: unknown keys ignored: particleLifeSpan",
         .marker = "coverTitle.plist"},
        {.what = "a settings file full of garbage",
         .settingsBytes = garbage(3000),
         .expectedLine = "is corrupt: not a settings file; kept aside as tidytot.settings.unreadable-",
         .marker = "tidytot.settings"},
        {.what = "a surface of 0 x 0 at launch",
         .launchWidth = 0,
         .launchHeight = 0,
         .expectedLine = "engine: surface size 0 x 0 ignored; keeping 1024 x 768",
         .marker = "surface size"},
        {.what = "a surface of 0 x 0 later",
         .afterLaunch = [](headless::Harness& h) { h.surface(0, 0); },
         .expectedLine = "engine: surface size 0 x 0 ignored; keeping 1024 x 768",
         .marker = "surface size"},
        {.what = "music that does not decode",
         .assetName = "MAIN SCREEN.mp3",
         .assetBytes = [] { return garbage(4000); },
         .needsMixer = true,
         .expectedLine = "audio: cannot load ",
         .marker = "MAIN SCREEN"},
        {.what = "an effect that does not decode",
         .assetName = "tidy tot home.mp3",
         .assetBytes = [] { return garbage(4000); },
         .needsMixer = true,
         .expectedLine = "audio: cannot load ",
         .marker = "tidy tot home"},
    };
    for (const Fault& f : faults) {
#ifndef TIDYTOT_HAS_MIXER
        if (f.needsMixer) continue;  // headless audio decodes nothing
#endif
        std::vector<std::string> lines = play(f);
        std::vector<std::string> marked;
        for (const std::string& line : lines)
            if (line.find(f.marker) != std::string::npos) marked.push_back(line);
        ASSERT_EQ(marked.size(), 1u) << f.what << ": " << ::testing::PrintToString(marked);
        EXPECT_NE(marked[0].find(f.expectedLine), std::string::npos) << f.what << ": " << marked[0];
        std::printf("%s: %s\n", f.what, marked[0].c_str());
    }
}

}  // namespace

// The particle warnings must stay quiet on the game's own files.
TEST(BadInputQuiet, TheGamesOwnParticleFilesHaveNoUnknownKeys) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(engine::generatedAssetFolder())) {
        if (entry.path().extension() != ".plist") continue;
        engine::ParticleEmitterConfig config;
        std::string why;
        ASSERT_TRUE(engine::loadParticleConfig(entry.path().string(), config, &why)) << why;
        EXPECT_EQ(config.unknownKeys, std::vector<std::string>{}) << entry.path();
        EXPECT_EQ(config.outOfRangeKeys, std::vector<std::string>{}) << entry.path();
        EXPECT_FALSE(config.emissionBounded) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}
