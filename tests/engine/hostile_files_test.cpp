// hostile_files_test.cpp - particle files, PNGs and property lists built to
// hang, exhaust or mislead the loaders: each loads or fails at once with a
// reason, and what loads simulates in bounded time and memory.
#include <gtest/gtest.h>
#include <sys/resource.h>  // getrusage: peak memory
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/number_range.h"
#include "engine/particle_emitter.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/texture.h"
#include "hostile_files.h"

namespace {

using Config = engine::ParticleEmitterConfig;

// A small sound emitter in the key set of the game's files.
const std::string kSoundFile =
    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n" +
    hostile::real("maxParticles", "50") + hostile::real("particleLifespan", "1") +
    hostile::real("particleLifespanVariance", "0.5") + hostile::real("speed", "40") +
    hostile::real("angleVariance", "180") + hostile::real("startParticleSize", "10") +
    "<key>positionType</key><integer>2</integer>\n</dict></plist>";

// Gives the highest resident size the process has reached so far, which Linux reports in
// kilobytes. The figure never falls, so a difference of two readings shows just the growth beyond
// the earlier peak.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The second field of statm is the resident size in pages, so 4096-byte pages count 4 KiB each. If
// the file can't be read the result stays 0, which the caller asserts against.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the whole list of hostile variants through the parser. A variant may load or fail, but a
// failure needs a reason and a loaded one has to survive the simulation.
TEST(HostileParticleFiles, EachLoadsOrFailsWithAReasonAndSimulatesInBoundedTime) {
    for (const hostile::Case& c : hostile::particleFiles(kSoundFile)) {
        Config config;
        std::string why;
        const bool loaded = engine::parseParticleConfig(c.bytes, config, &why);
        // A refused file leaves no emitter worth stepping, so the loop moves on once the reason
        // has been checked.
        if (!loaded) {
            EXPECT_FALSE(why.empty()) << c.what;
            continue;
        }
        // Ten seconds at 60 frames a second: before, the endless emission never
        // returned from its first step.
        engine::ParticleSimulation simulation(config);
        size_t most = 0;
        for (int frame = 0; frame < 600; ++frame) {
            simulation.update(1.0f / 60);
            // The count is sampled after each step, because a burst in the middle of the run could
            // be gone again by frame 600.
            most = std::max(most, simulation.particleCount());
        }
        EXPECT_LE(most, static_cast<size_t>(config.maxParticles)) << c.what;
    }
}

TEST(HostileParticleFiles, EndlessEmissionIsBoundedAndStillEmitsItsYoungest) {
    Config config;
    std::string why;
    ASSERT_TRUE(
        engine::parseParticleConfig(hostile::particleFiles(kSoundFile)[0].bytes, config, &why))
        << why;
    // A lifespan of 0.001 s with 100000 particles asks for about 100 million births a second, and
    // the parser has to flag that it held this back.
    EXPECT_TRUE(config.emissionBounded);
    engine::ParticleSimulation simulation(config);
    simulation.update(1.0f / 60);
    EXPECT_GT(simulation.particleCount(), 0u);  // the youngest were born, not skipped
}

// A value outside its range doesn't fail the load. The field gets its default and the key's name
// goes into outOfRangeKeys, while a file with sound values leaves that list empty.
TEST(HostileParticleFiles, OutOfRangeValuesFallBackToTheirDefaultsAndAreNamed) {
    struct Case {
        std::string entries;
        std::vector<std::string> named;
    } cases[] = {
        {hostile::real("positionType", "9e69"), {"positionType"}},
        {hostile::real("positionType", "-3"), {"positionType"}},
        {hostile::real("blendFuncSource", "1e9") + hostile::real("blendFuncDestination", "-1"),
         {"blendFuncSource", "blendFuncDestination"}},
        {hostile::real("particleLifespan", "-5"), {"particleLifespan"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Config config;
        std::string why;
        ASSERT_TRUE(
            engine::parseParticleConfig(hostile::withEntries(kSoundFile, c.entries), config, &why))
            << why;
        // The vectors are compared in order, so the blend source has to be named before the
        // destination.
        EXPECT_EQ(config.outOfRangeKeys, c.named) << c.entries;
        // The sound file already holds positionType 2, which reads as Grouped. The bad entry added
        // behind it wins as the last value and then falls back to Free, the default, not to the
        // earlier 2.
        if (c.entries.find("positionType") != std::string::npos)
            EXPECT_EQ(config.positionType, Config::PositionType::Free);
        else
            EXPECT_EQ(config.positionType, Config::PositionType::Grouped);  // the sound value
        if (c.entries.find("blendFunc") != std::string::npos) {
            // These are the same values a file without blend keys gets.
            EXPECT_EQ(config.blendFuncSource, 1);
            EXPECT_EQ(config.blendFuncDestination, 0x0303);
        }
    }
}

TEST(NumberInRange, ConvertsOnlyWhatFits) {
    // The fraction is cut towards zero, so 2.9 becomes 2 and -0.5 becomes 0, while NaN and
    // infinity are refused along with numbers that are merely too large.
    EXPECT_EQ(engine::numberInRange<int>(2.9, 0, 3), 2);
    EXPECT_EQ(engine::numberInRange<int>(-0.5, -1, 2), 0);
    for (double outside : {9e69, -9e69, 3.0, -1.5, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(engine::numberInRange<int>(outside, 0, 2)) << outside;
    // 1e300 is an ordinary double but lies far beyond the largest float, so it has to be refused
    // before the conversion.
    EXPECT_FALSE(engine::numberInRange<float>(1e300, -1e9f, 1e9f));
}

TEST(HostilePng, AHeaderClaimingMoreThanTheBudgetIsRefusedBeforeAllocating) {
    // Read before the first decode, so that a buffer allocated for a claimed size would show as a
    // higher peak, even if it were freed again at once.
    const long before = peakKilobytes();
    // As RGBA these sides need 1 GiB, 256 MiB and a little over 64 MiB, each above the 32 MiB
    // budget. The files themselves hold just a 4 x 4 picture.
    for (uint32_t side : {16384u, 8192u, 4097u}) {
        engine::Image image;
        std::string why;
        EXPECT_FALSE(engine::decodePng(hostile::pngClaiming(side, side), image, &why)) << side;
        EXPECT_NE(why.find("MiB, more than 32 MiB"), std::string::npos) << why;
        EXPECT_TRUE(image.empty());
    }
    // Before, 16384 x 16384 zero-filled 1 GiB before failing.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
    // Within the budget, the same lie fails on the missing pixels instead.
    engine::Image image;
    // 2048 x 2048 x 4 bytes is 16 MiB and fits the budget, so the reason must not speak of MiB.
    std::string why;
    EXPECT_FALSE(engine::decodePng(hostile::pngClaiming(2048, 2048), image, &why));
    EXPECT_EQ(why.find("MiB"), std::string::npos) << why;
}

// Puts a temporary folder in front of the asset folders so that a test can load its own files by
// bare name, and undoes this afterwards.
class EmbeddedTexture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("embedded_texture_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The list has to be copied before the new folder is added, or TearDown would restore a
        // list that still holds it.
        saved_ = engine::assetFolders().folders();
        engine::assetFolders().addFolderInFront(folder_.string());
    }
    void TearDown() override {
        engine::assetFolders().setFolders(saved_);
        // Both caches outlive the fixture, so they are emptied here to keep this test's large
        // picture out of later tests and their memory figures.
        engine::ParticleSystem::clearConfigCache();
        engine::textureCache().clear();
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::vector<std::string> saved_;
};

TEST_F(EmbeddedTexture, IsKeptOnceAndComesBackAfterTheTextureCacheIsCleared) {
    constexpr uint32_t kSide = 2048;  // 16 MiB of pixels
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything loads it.
    std::ofstream(folder_ / "big.plist") << hostile::withEntries(
        kSoundFile, hostile::embedded(hostile::gzip(hostile::png(kSide, kSide))));
    // Taken after the file is built, so the encoder's own 16 MiB of pixels don't count as growth.
    const long before = residentKilobytes();
    std::unique_ptr<engine::ParticleSystem> first(engine::ParticleSystem::create("big.plist"));
    std::unique_ptr<engine::ParticleSystem> second(engine::ParticleSystem::create("big.plist"));
    ASSERT_TRUE(first->texture());
    // The pointers are compared, not the pixels: both systems have to share one texture object.
    EXPECT_EQ(first->texture(), second->texture());
    EXPECT_EQ(first->texture()->width(), static_cast<int>(kSide));
    // One copy is 16 MiB; before, the parsed file kept a second one. (Only the
    // upper bound holds in every test order: earlier tests may leave freed pages
    // that the copy reuses.)
    ASSERT_GT(before, 0);
    const long grown = residentKilobytes() - before;
    // The limit lies between one copy of 16 MiB and two copies of 32 MiB, with room for smaller
    // allocations.
    EXPECT_LT(grown, 24 * 1024);

    // Both systems go first, so neither holds the texture when the cache is emptied. The config
    // cache is left alone, so the third system has to get its pixels back even if the parsed
    // config is reused.
    first.reset();
    second.reset();
    engine::textureCache().clear();  // as at shutdown
    std::unique_ptr<engine::ParticleSystem> again(engine::ParticleSystem::create("big.plist"));
    ASSERT_TRUE(again->texture());
    EXPECT_EQ(again->texture()->pixels().width, static_cast<int>(kSide));
}

TEST(PlistDict, RepeatedKeysKeepTheirLastValueInTheirFirstPlace) {
    auto root = engine::parsePlist(
        "<plist><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
        "<key>a</key><integer>3</integer><key>c</key><integer>4</integer></dict></plist>",
        nullptr);
    ASSERT_TRUE(root);
    // The second "a" changes the value in place and adds no fourth entry, so "a" stays at position
    // 0 and "c" is at position 2.
    EXPECT_EQ(root->keys(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(root->number("a"), 3);
    EXPECT_EQ(root->at(0).asNumber(), 3);
    EXPECT_EQ(root->at(2).asNumber(), 4);
}

}  // namespace
