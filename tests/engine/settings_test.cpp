// settings_test.cpp - the settings store: round trips, crash safety and corrupt files.
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>  // getpid: a folder per test process

#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// A file whose checksum is right, so only its lines can make it corrupt.
std::string withChecksum(const std::string& entries,
                         const std::string& header = "tidytot-settings 1\n") {
    // The hash covers the header as well as the entries, so a file with another version number
    // still has a matching checksum and is refused for its version alone.
    std::string body = header + entries;
    // This is 32-bit FNV-1a and must agree with the store's own checksum. The loop reads unsigned
    // char because a negative char would be sign-extended and change the upper bits of the hash.
    uint32_t hash = 2166136261u;
    for (unsigned char c : body)
        hash = (hash ^ c) * 16777619u;
    char line[32];
    // Padded to eight digits, so a small hash such as 0xab is written as 000000ab.
    std::snprintf(line, sizeof line, "checksum %08x\n", hash);
    return body + line;
}

// Gives each test an empty folder of its own, a path for the settings file in it and a record of
// the log lines written meanwhile. Tests usually write with one store and read with a second, so
// the values must have passed through the file.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("settings_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died before TearDown may have left a folder with
        // this name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "tidytot.settings").string();
        sink_ = engine::addLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override {
        // The sink's lambda holds this fixture's address, so it must be gone before the fixture is
        // destroyed.
        engine::removeLogSink(sink_);
        fs::remove_all(folder_);
    }
    std::string readFile(const std::string& path) const {
        // Binary mode keeps every byte as stored; translated line ends would no longer match the
        // checksum.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeFile(const std::string& path, const std::string& text) const {
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a store loads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A store with a few values, flushed to the file.
    void writeGoodFile() {
        engine::SettingsStore store(path_);
        store.setBool("IsLocalAppLanguage", true);
        store.setInt("MyMultiLanguageID", 3);
        store.setInt("Completlevel_2", -6);
        ASSERT_TRUE(store.flush());
    }
    void expectGoodValues(const engine::SettingsStore& store) {
        EXPECT_TRUE(store.getBool("IsLocalAppLanguage"));
        EXPECT_EQ(store.getInt("MyMultiLanguageID"), 3);
        EXPECT_EQ(store.getInt("Completlevel_2"), -6);
    }

    fs::path folder_;
    std::string path_;
    int sink_ = 0;
    // Log lines since SetUp or the last clear. Tests count them to tell a silent load from one
    // that warned.
    std::vector<std::string> lines_;
};

TEST_F(SettingsFile, RoundTripAndNeverWrittenKeysReadFalseAndZero) {
    writeGoodFile();
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    engine::SettingsStore store(path_);
    store.load();
    expectGoodValues(store);
    // Completlevel_2 is in the file, so this also shows that keys are matched whole and not by
    // their beginning.
    EXPECT_FALSE(store.getBool("Completlevel"));
    EXPECT_EQ(store.getInt("Completlevel"), 0);
    EXPECT_FALSE(store.contains("Completlevel"));
    EXPECT_TRUE(lines_.empty());

    auto entries = store.entries();
    // Entries come back sorted by key, not in the order written: Completlevel_2 was set last and
    // is first here.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Completlevel_2");
    EXPECT_EQ(entries[0].type, engine::SettingsStore::Type::Int);
    EXPECT_EQ(entries[1].key, "IsLocalAppLanguage");
    EXPECT_EQ(entries[1].type, engine::SettingsStore::Type::Bool);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"Completlevel_2", "IsLocalAppLanguage",
                                                      "MyMultiLanguageID"}));
}

TEST_F(SettingsFile, MissingFileIsEmptyAndSilent) {
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsFile, KeysThatWouldBreakTheFormatRoundTripEscaped) {
    // Each key holds something the line format could trip over: a space between fields, a line
    // end, the percent sign used for escapes, bytes outside ASCII, or text that looks like the
    // checksum line.
    const std::string odd[] = {"two words",  "line\nbreak", "100%",
                               "tab\tand\r", "ünïcode",     "checksum 00000000"};
    {
        engine::SettingsStore store(path_);
        for (int i = 0; i < 6; ++i)
            store.setInt(odd[i], i + 1);
        store.setBool("", true);  // refused
        ASSERT_TRUE(store.flush());
    }
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_EQ(store.entries().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.getInt(odd[i]), i + 1) << odd[i];
    // The one line comes from refusing the empty key; the six odd keys are written and read back
    // without a warning.
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind("settings:", 0), 0u);
}

TEST_F(SettingsFile, TornTemporaryFromACrashIsIgnored) {
    writeGoodFile();
    std::string good = readFile(path_);
    writeFile(path_ + ".tmp", good.substr(0, good.size() / 2));  // crash in the middle of a flush
    engine::SettingsStore store(path_);
    store.load();
    // The values come from the real file. The half-written temporary is neither read nor reported.
    expectGoodValues(store);
    EXPECT_TRUE(lines_.empty());
    store.setInt("MyMultiLanguageID", 4);
    ASSERT_TRUE(store.flush());  // replaces the stale temporary
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    engine::SettingsStore again(path_);
    again.load();
    EXPECT_EQ(again.getInt("MyMultiLanguageID"), 4);
}

TEST_F(SettingsFile, CorruptFilesReadEmptyWithOneWarningAndTheNextFlushIsGood) {
    writeGoodFile();
    const std::string good = readFile(path_);
    std::string flipped = good;
    // The first match is the end of the MyMultiLanguageID line, so 3 becomes 4. The line stays
    // well formed and only the checksum can give the change away.
    flipped[flipped.find("3\n")] = '4';  // a changed value no longer matches the checksum
    struct Case {
        const char* what;
        std::string text;
    };
    // Cutting 5 characters leaves the checksum line incomplete. Searching from position 30 skips
    // the header's line end at 18, so the second cut keeps the header and one whole entry but no
    // checksum. 4294967296 is 2 to the 32nd, too big for an int. The garbage starts with a zero
    // byte, so its length of 11 is given; otherwise the string would end up empty.
    for (const Case& c :
         {Case{"truncated in a line", good.substr(0, good.size() - 5)},
          Case{"truncated at a line end", good.substr(0, good.find('\n', 30) + 1)},
          Case{"value changed", flipped}, Case{"unknown type", withChecksum("float a 1.5\n")},
          Case{"bad bool", withChecksum("bool a maybe\n")},
          Case{"bad int", withChecksum("int a 12x\n")},
          Case{"int too big", withChecksum("int a 4294967296\n")},
          Case{"bad escape", withChecksum("int a%4 1\n")},
          Case{"newer version", withChecksum("", "tidytot-settings 2\n")}, Case{"empty", ""},
          Case{"garbage", std::string("\x00\xff\x13garbage\n", 11)},
          Case{"other format", "bool a true\ncheksum 0\n"}}) {
        writeFile(path_, c.text);
        // Drops the lines of the previous round, so the count below belongs to this load alone.
        lines_.clear();
        engine::SettingsStore store(path_);
        store.setInt("stale", 1);  // load replaces what was in memory
        store.load();
        EXPECT_TRUE(store.entries().empty()) << c.what;
        ASSERT_EQ(lines_.size(), 1u) << c.what;
        EXPECT_EQ(lines_[0].rfind("settings:", 0), 0u) << lines_[0];

        // A failed load leaves the store usable: its next flush replaces the bad file with one
        // that a new store reads silently.
        store.setInt("Completlevel", 6);
        ASSERT_TRUE(store.flush()) << c.what;
        lines_.clear();
        engine::SettingsStore again(path_);
        again.load();
        EXPECT_EQ(again.getInt("Completlevel"), 6) << c.what;
        EXPECT_TRUE(lines_.empty()) << c.what;
    }
}

TEST_F(SettingsFile, UnreadableFileWarns) {
    fs::create_directories(path_);  // a folder where the file should be
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_TRUE(store.entries().empty());
    // Something exists at the path but cannot be read, which earns a warning; a file that is
    // simply absent does not.
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind("settings:", 0), 0u);
    store.setBool("a", true);
    EXPECT_FALSE(store.flush());  // cannot rename over a folder
}

TEST_F(SettingsFile, ObserversSeeEveryWriteAndFlush) {
    engine::SettingsStore store(path_);
    std::vector<std::string> seen;
    store.setWriteObserver([&](std::string_view key, std::string_view value) {
        seen.push_back(std::string(key) + "=" + std::string(value));
    });
    store.setFlushObserver([&] { seen.push_back("flush"); });
    store.setBool("IsLocalAppLanguage", true);
    store.setBool("IsLocalAppLanguage", false);
    store.setInt("MyMultiLanguageID", 7);
    store.flush();
    // Writes are reported when they are set, not when they are saved, so flush comes last. Both
    // writes to the same key appear, with their values as text.
    EXPECT_EQ(seen, (std::vector<std::string>{"IsLocalAppLanguage=true", "IsLocalAppLanguage=false",
                                              "MyMultiLanguageID=7", "flush"}));
}

TEST(SettingsMemory, WithoutAPathFlushIsANoOpSuccess) {
    engine::SettingsStore store;
    store.load();
    store.setInt("Completlevel_3", 6);
    store.setBool("flag", true);
    // With no file to write there is nothing to fail, so callers need no special case for a store
    // kept in memory.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("Completlevel_3"), 6);
    EXPECT_EQ(store.getInt("flag"), 1);  // a bool reads as 0 / 1
    // The reverse also holds: a nonzero int, here 6, reads as true.
    EXPECT_TRUE(store.getBool("Completlevel_3"));
}

}  // namespace
