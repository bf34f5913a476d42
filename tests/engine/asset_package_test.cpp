// asset_package_test.cpp - the asset source read from a package (a zip with
// an assets/ folder, stored and deflated entries as Android packs them): what
// the readers get from it, what a broken package gives, the size budget, and
// reads from many threads at once.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/texture.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// A file that cannot be opened gives an empty vector and no error, because the first iterator then
// already equals the end one.
std::vector<uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of its own colour per name, so a read from the wrong entry shows.
std::vector<uint8_t> pngBytes(const fs::path& scratch, int width, int height, uint8_t shade) {
    engine::Image image;
    image.width = width, image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    // The cast wraps at 256, so shade 10 gives the bytes 10, 17, 24, 31 and so on. The alpha bytes
    // vary along with the colours.
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<uint8_t>(shade + i * 7);
    std::string why;
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and this function
    // has to return one.
    EXPECT_TRUE(engine::writePng(scratch.string(), image, &why)) << why;
    // The bytes are taken out at once, so the next call may reuse the same scratch file.
    return fileBytes(scratch);
}

// Names star.png as its texture, so loading this effect from the package takes a second lookup in
// the same package.
const std::string kSparkles =
    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
    "<key>maxParticles</key><real>20</real><key>particleLifespan</key><real>1</real>"
    "<key>textureFileName</key><string>star.png</string></dict></plist>";

struct Entry {
    std::string name;  // inside the zip
    // Lent to libzip and not copied, so the vector has to stay alive and unchanged until writeZip
    // has closed the zip.
    std::vector<uint8_t> bytes;
    bool deflated;
};

// Writes a zip of the entries; a file on disk may stand in for an entry's bytes.
void writeZip(const fs::path& path, const std::vector<Entry>& entries,
              const std::vector<std::pair<std::string, fs::path>>& fromFiles = {}) {
    int code = 0;
    // Truncating lets a test write its package again at the same path: the old entries go instead
    // of being added to.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr) << code;
    for (const Entry& e : entries) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only when the
        // zip is closed, so the loop must not work on temporary copies of the entries.
        zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        // The method is set outright for both cases. Left at its default, libzip would choose for
        // itself and the stored entries might come out deflated.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 e.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // These entries keep libzip's default compression, so a huge file of zeros adds little to the
    // package. The start 0 and length -1 take the file whole.
    for (const auto& [name, file] : fromFiles) {
        zip_source_t* source = zip_source_file(zip, file.c_str(), 0, -1);
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, 0), 0) << name;
    }
    // The package is written here and not before; the buffers and files named above are read
    // during this call. A failed ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// Gives each test its own folder with a package of four assets and a record of the log lines. The
// asset folders and the caches outlive a test, so TearDown has to put them back for the next one.
class AssetPackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        folder_ = fs::temp_directory_path() / ("asset_package_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // Taken before a test can change them, because using a package empties the list of
        // folders.
        saved_ = engine::assetFolders().folders();
        star_ = pngBytes(folder_ / "scratch.png", 12, 7, 10);
        cloud_ = pngBytes(folder_ / "scratch.png", 33, 20, 90);
        // Six entries but four assets: the manifest lies outside assets/ and the folder entry
        // holds no file. Stored and deflated entries are mixed so that both ways of reading are
        // used.
        entries_ = {{"AndroidManifest.xml", bytesOf("<manifest/>"), true},
                    {"assets/", {}, false},  // a folder entry, as some packers write
                    {"assets/star.png", star_, false},
                    {"assets/cloud.png", cloud_, true},
                    {"assets/sparkles.plist", bytesOf(kSparkles), true},
                    {"assets/sounds/tap.wav", bytesOf("RIFF....WAVE"), false}};
        package_ = folder_ / "game.apk";
        writeZip(package_, entries_);
        // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        sink_ = engine::addLogSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink_);
        engine::assetFolders().dropPackage();
        // Comes after the package is dropped, so the next test starts with plain folders and no
        // package.
        engine::assetFolders().setFolders(saved_);
        // Both caches are keyed by names that the next test uses again; what they kept from this
        // package would otherwise answer for the next one.
        engine::ParticleSystem::clearConfigCache();
        engine::textureCache().clear();
        fs::remove_all(folder_);
    }
    // Counts the lines that contain the words, not the occurrences, so a result of 1 means the
    // message was logged once.
    size_t logged(const std::string& words) const {
        return std::count_if(log_.begin(), log_.end(), [&](const std::string& line) {
            return line.find(words) != std::string::npos;
        });
    }

    fs::path folder_, package_;
    std::vector<std::string> saved_;
    // The encoded PNG files, not pixels: star_ is 12 by 7 and cloud_ 33 by 20, so a size alone
    // tells which one was read.
    std::vector<uint8_t> star_, cloud_;
    // Kept after SetUp so that a test can write the package again with entries of its own added.
    std::vector<Entry> entries_;
    std::vector<std::string> log_;
    int sink_ = 0;
};

TEST_F(AssetPackageTest, EveryReaderGetsStoredAndDeflatedAssetsFromThePackageAlone) {
    // A folder holding the same names must no longer be searched.
    fs::create_directories(folder_ / "loose");
    // Not a PNG at all, so if this folder were still searched, both the byte comparison and the
    // decoding below would fail.
    std::ofstream(folder_ / "loose" / "cloud.png") << "not this one";
    engine::assetFolders().setFolders({(folder_ / "loose").string()});
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    EXPECT_EQ(logged("4 assets read from the package " + package_.string()), 1u);
    EXPECT_TRUE(engine::assetFolders().folders().empty());
    EXPECT_EQ(engine::assetFolders().packageFile(), package_.string());

    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::vector<uint8_t>>>{
             {"star.png", star_}, {"cloud.png", cloud_}, {"sparkles.plist", bytesOf(kSparkles)}}) {
        auto where = engine::assetFolders().find(name);
        ASSERT_TRUE(where) << name;
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(engine::readAssetFile(*where, bytes, &why)) << why;
        EXPECT_EQ(bytes, expected) << name;
        // A header of a deflated entry, and a header longer than the file.
        ASSERT_TRUE(engine::readAssetHead(*where, 8, bytes, &why)) << why;
        // The vector still held the whole file from the read before, so this also shows that a
        // read replaces the old contents.
        EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.begin() + 8));
        ASSERT_TRUE(engine::readAssetHead(*where, 1 << 20, bytes, &why)) << why;
        EXPECT_EQ(bytes, expected) << name;
    }
    // Pictures: the size from the header, the pixels as from a file on disk.
    int w = 0, h = 0;
    EXPECT_TRUE(engine::readPngSize(*engine::assetFolders().find("cloud.png"), w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(33, 20));
    engine::Texture* cloud = engine::textureCache().get("cloud.png");
    ASSERT_FALSE(cloud->isPlaceholder());
    // The same bytes as the package entry, written to disk so that the ordinary file path supplies
    // the pixels to compare with.
    std::ofstream(folder_ / "cloud.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(cloud_.data()), std::streamsize(cloud_.size()));
    engine::Image fromDisk;
    std::string why;
    ASSERT_TRUE(engine::loadPng((folder_ / "cloud.png").string(), fromDisk, &why)) << why;
    EXPECT_EQ(cloud->pixels().rgba, fromDisk.rgba);
    // A particle file and the picture it names.
    auto plist = engine::loadPlistFile(*engine::assetFolders().find("sparkles.plist"), &why);
    EXPECT_TRUE(plist) << why;
    std::unique_ptr<engine::ParticleSystem> sparkles(
        engine::ParticleSystem::create("sparkles.plist"));
    ASSERT_TRUE(sparkles->texture());
    EXPECT_FALSE(sparkles->texture()->isPlaceholder());
    // Width 12 is star.png; cloud.png would give 33.
    EXPECT_EQ(sparkles->texture()->width(), 12);
    // Sounds by their .mp3 name, in a sub-folder.
    auto tap = engine::assetFolders().findSound("sounds/tap.mp3");
    ASSERT_TRUE(tap);
    // A location inside a package is the package's path, then "!/", then the full entry name. The
    // .mp3 name has been answered with the .wav that is there.
    EXPECT_EQ(*tap, package_.string() + "!/assets/sounds/tap.wav");
}

TEST_F(AssetPackageTest, NamesOutsideAssetsAndClimbingNamesAreNotFound) {
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    // Names are taken relative to assets/, so "assets/star.png" does not name the star. "sounds"
    // is only a folder and is not an asset either.
    for (const char* name : {"AndroidManifest.xml", "../AndroidManifest.xml", "/assets/star.png",
                             "assets/star.png", "", "sounds", "sounds/"})
        EXPECT_FALSE(engine::assetFolders().find(name)) << name;
    // A location naming an entry the package does not hold reads nothing.
    std::vector<uint8_t> bytes;
    std::string why;
    // The location is built by hand because find would not return one; the failure then has to
    // come from the read itself and name the entry.
    EXPECT_FALSE(engine::readAssetFile(package_.string() + "!/assets/none.png", bytes, &why));
    EXPECT_NE(why.find("none.png"), std::string::npos) << why;
}

TEST_F(AssetPackageTest, RealAssetsPutInFrontOfThePackageWin) {
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    fs::create_directories(folder_ / "real");
    std::ofstream(folder_ / "real" / "star.png") << "real";
    // Must follow usePackage, which empties the folder list. A name this folder lacks, such as
    // cloud.png, still falls through to the package.
    engine::assetFolders().addFolderInFront((folder_ / "real").string());
    EXPECT_EQ(engine::assetFolders().find("star.png"), (folder_ / "real" / "star.png").string());
    EXPECT_EQ(engine::assetFolders().find("cloud.png"), package_.string() + "!/assets/cloud.png");
}

TEST_F(AssetPackageTest, ABrokenPackageIsSaidOnceAndEveryAssetIsMissing) {
    const std::vector<uint8_t> whole = fileBytes(package_);
    // Returns the path, so the table below can create each broken file in the line that lists it.
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return folder_ / name;
    };
    const fs::path noAssets = folder_ / "no-assets.apk";
    // A sound zip whose star.png lies under res/, so the picture is present but must not be found.
    writeZip(noAssets, {entries_[0], {"res/star.png", star_, false}});
    // A zip keeps its directory at its end. Half the file loses that directory, and cutting 10
    // bytes damages just the closing record, which is at least 22 bytes long; both must be refused
    // as a whole.
    struct Case {
        fs::path file;
        const char* reason;
    } cases[] = {
        {folder_ / "absent.apk", "No such file"},
        {write("truncated.apk", {whole.begin(), whole.begin() + long(whole.size() / 2)}),
         "Not a zip"},
        {write("cut-short.apk", {whole.begin(), whole.end() - 10}), "Not a zip"},
        {write("picture.apk", star_), "Not a zip"},
        {write("empty.apk", {}), "Not a zip"},
        {noAssets, "holds no assets/ folder"},
    };
    for (const Case& c : cases) {
        log_.clear();
        // Without clearing, the placeholder and the failed effect cached in one case would answer
        // for the next, and its own lookups would go untested.
        engine::textureCache().clear();
        engine::ParticleSystem::clearConfigCache();
        engine::assetFolders().setFolders(saved_);  // the build's folder is not fallen back to
        EXPECT_FALSE(engine::assetFolders().usePackage(c.file.string())) << c.file;
        // ASSERT, because the next line's message uses log_.front(), which needs at least one
        // logged line.
        ASSERT_EQ(logged("cannot read the package " + c.file.string()), 1u) << c.file;
        EXPECT_EQ(logged(c.reason), 1u) << c.file << ": " << log_.front();
        EXPECT_EQ(engine::assetFolders().packageFile(), "");
        EXPECT_FALSE(engine::assetFolders().find("star.png")) << c.file;
        EXPECT_FALSE(engine::assetFolders().findSound("Button_Select.mp3")) << c.file;
        // A missing picture still gives a texture object, a placeholder, and a missing effect
        // gives an object that is not loaded; neither is null.
        EXPECT_TRUE(engine::textureCache().get("star.png")->isPlaceholder());
        std::unique_ptr<engine::ParticleSystem> sparkles(
            engine::ParticleSystem::create("sparkles.plist"));
        EXPECT_FALSE(sparkles->loaded());
    }
}

TEST_F(AssetPackageTest, AnAssetOverTheBudgetIsRefusedBeforeItIsRead) {
    // A sparse file: 65 MiB claimed, nothing on disk.
    const fs::path huge = folder_ / "huge.bin";
    std::ofstream(huge).close();
    // The limit of 67108864 bytes is 64 MiB, and 1 << 20 adds one more. The file must exist before
    // it can be resized, hence the empty stream above.
    fs::resize_file(huge, engine::kMaxAssetFileBytes + (1 << 20));
    writeZip(package_, entries_, {{"assets/huge.bin", huge}});
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    for (const std::string& where : {*engine::assetFolders().find("huge.bin"),
                                     huge.string()}) {  // from the package, from disk
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_FALSE(engine::readAssetFile(where, bytes, &why)) << where;
        EXPECT_NE(why.find("more than the 67108864 an asset may take"), std::string::npos) << why;
        EXPECT_TRUE(bytes.empty());
        // An empty vector could still have been given room for the whole file first. A capacity
        // under 1 MiB shows that the size was checked before any such memory was taken.
        EXPECT_LT(bytes.capacity(), size_t{1} << 20);
        // Its header may still be read.
        EXPECT_TRUE(engine::readAssetHead(where, 24, bytes, &why)) << why;
        EXPECT_EQ(bytes, std::vector<uint8_t>(24, 0));
    }
}

TEST_F(AssetPackageTest, EachKindOfFileIsRefusedUnreadPastItsOwnBudget) {
    using engine::AssetKind;
    // The text is how the error message names the kind, as in "a picture may take".
    const std::pair<AssetKind, const char*> kinds[] = {
        {AssetKind::Picture, "a picture"},
        {AssetKind::PropertyList, "a property list"},
        {AssetKind::Effect, "an effect"},
        {AssetKind::Music, "music"},
    };
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        const uint64_t limit = engine::assetBudget(kind).fileBytes;
        const fs::path over = folder_ / "over.bin", within = folder_ / "within.bin";
        // One byte over and exactly the limit, which pins the budget as inclusive.
        for (const auto& [file, size] : {std::pair{over, limit + 1}, std::pair{within, limit}}) {
            std::ofstream(file).close();
            fs::resize_file(file, size);  // sparse
        }
        writeZip(package_, entries_, {{"assets/over.bin", over}, {"assets/within.bin", within}});
        ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
        for (const std::string& where : {*engine::assetFolders().find("over.bin"), over.string()}) {
            std::vector<uint8_t> bytes;
            std::string why;
            EXPECT_FALSE(engine::readAssetFile(where, kind, bytes, &why)) << where;
            EXPECT_NE(why.find(std::string(name) + " may take"), std::string::npos) << why;
            EXPECT_LT(bytes.capacity(), size_t{1} << 20);
        }
        std::vector<uint8_t> bytes;
        std::string why;
        EXPECT_TRUE(engine::readAssetFile(within.string(), kind, bytes, &why)) << why;
        EXPECT_EQ(bytes.size(), limit);
        // Let go before the next round writes a new zip over the same path.
        engine::assetFolders().dropPackage();
    }
}

// The renderer decodes a screen's pictures on worker threads; each read must
// get its own entry's bytes however many threads read at once.
TEST_F(AssetPackageTest, ThreadsReadingAtOnceEachGetTheirOwnEntry) {
    std::vector<Entry> many = entries_;
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 24; ++i) {
        // The width, 40 to 63, identifies the picture after decoding. The largest shade is 23 * 11
        // = 253, so none wraps and each picture gets its own.
        pictures.push_back(
            pngBytes(folder_ / "scratch.png", 40 + i, 30, static_cast<uint8_t>(i * 11)));
        many.push_back({"assets/p" + std::to_string(i) + ".png", pictures.back(), i % 2 == 0});
    }
    writeZip(package_, many);
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    // Looked up before the threads start, so the threads do nothing but read and decode.
    std::vector<std::string> locations;
    for (int i = 0; i < 24; ++i)
        locations.push_back(*engine::assetFolders().find("p" + std::to_string(i) + ".png"));

    std::atomic<int> wrong{0}, decoded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (size_t k = 0; k < locations.size(); ++k) {
                    // Each thread starts five entries further on, wrapping at 24: thread 1 at
                    // entry 5, thread 7 at 35 % 24 = 11. They begin on different entries, yet each
                    // goes through all 24 in every round.
                    const size_t i = (k + size_t(t) * 5) % locations.size();
                    std::vector<uint8_t> bytes;
                    // A failed read counts as wrong too, since the package stays in use throughout
                    // this test.
                    if (!engine::readAssetFile(locations[i], bytes, nullptr) ||
                        bytes != pictures[i])
                        ++wrong;
                    engine::Image image;
                    if (engine::loadPng(locations[i], image, nullptr) && image.width == 40 + int(i))
                        ++decoded;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // 3840 decodes, one for each thread, round and picture, so a single failure shows.
    EXPECT_EQ(decoded.load(), 8 * 20 * 24);
}

// Readers still at work keep the package they started with when it is dropped.
TEST_F(AssetPackageTest, DroppingThePackageWhileThreadsReadIsSafe) {
    ASSERT_TRUE(engine::assetFolders().usePackage(package_.string()));
    // The location is only text and stays the same while the package behind it is dropped and
    // opened again.
    const std::string star = *engine::assetFolders().find("star.png");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop) {
                std::vector<uint8_t> bytes;
                // Read whole or not at all: never a part, never another entry.
                if (engine::readAssetFile(star, bytes, nullptr) && bytes != star_) ++wrong;
            }
        });
    for (int i = 0; i < 50; ++i) {
        engine::assetFolders().dropPackage();
        engine::assetFolders().usePackage(package_.string());
    }
    // Has to come before the joins, as the readers loop until they see it.
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
