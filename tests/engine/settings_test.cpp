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
    // The sum runs over the header as well as the entries, so a test that passes another header
    // still gets a matching checksum and is refused for its version line alone.
    std::string body = header + entries;
    // 32-bit FNV-1a: each byte is xored in before the multiply, and the product wraps modulo 2^32
    // because the hash is a uint32_t. The loop reads unsigned chars, since a sign-extended byte
    // above 0x7F would flip the upper 24 bits as well.
    uint32_t hash = 2166136261u;
    for (unsigned char c : body)
        hash = (hash ^ c) * 16777619u;
    // The line takes 9 characters, 8 hex digits, a line end and the terminator: 19 of the 32
    // bytes.
    char line[32];
    std::snprintf(line, sizeof line, "checksum %08x\n", hash);
    return body + line;
}

// Gives every test an empty folder of its own, the path of a settings file in it that does not
// exist yet, and a record of what is logged meanwhile. The tests open several stores on the one
// path, because only a second store shows what reached the disk.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("settings_test_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so an earlier run that died before TearDown may have
        // left this very folder. Removing a folder that is not there is no error.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "tidytot.settings").string();
        // The view is copied into a string because it need not outlive the call. The sink holds
        // `this`, which is why TearDown has to remove it before the fixture goes.
        sink_ = engine::addLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink_);
        fs::remove_all(folder_);
    }
    std::string readFile(const std::string& path) const {
        // Binary mode, so that comparisons see the exact bytes. A file that cannot be opened reads
        // as an empty string, not as a failure.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void writeFile(const std::string& path, const std::string& text) const {
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // when the helper returns.
        std::ofstream(path, std::ios::binary) << text;
    }
    // A store with a few values, flushed to the file.
    void writeGoodFile() {
        // The store ends with this function, so a test that reads the values back has only the
        // file to get them from. A failed ASSERT leaves this helper alone: the failure is
        // recorded, but the calling test goes on.
        engine::SettingsStore store(path_);
        store.setBool("IsLocalAppLanguage", true);
        store.setInt("MyMultiLanguageID", 3);
        store.setInt("Completlevel_2", -6);
        ASSERT_TRUE(store.flush());
    }
    // These are the values of writeGoodFile; a change to one helper needs the same change in the
    // other.
    void expectGoodValues(const engine::SettingsStore& store) {
        EXPECT_TRUE(store.getBool("IsLocalAppLanguage"));
        EXPECT_EQ(store.getInt("MyMultiLanguageID"), 3);
        EXPECT_EQ(store.getInt("Completlevel_2"), -6);
    }

    fs::path folder_;
    std::string path_;
    int sink_ = 0;
    // Everything logged since SetUp or the last clear(), so an empty list means the steps since
    // then were silent.
    std::vector<std::string> lines_;
};

TEST_F(SettingsFile, RoundTripAndNeverWrittenKeysReadFalseAndZero) {
    writeGoodFile();
    // The search is for ".tmp" anywhere in a name, which catches a plain ".tmp" as well as one
    // followed by a process id and a number.
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    engine::SettingsStore store(path_);
    store.load();
    expectGoodValues(store);
    // This key is the beginning of the stored "Completlevel_2", so false and zero also show that
    // keys are matched whole. contains() comes after both reads and shows that reading a key does
    // not create it.
    EXPECT_FALSE(store.getBool("Completlevel"));
    EXPECT_EQ(store.getInt("Completlevel"), 0);
    EXPECT_FALSE(store.contains("Completlevel"));
    EXPECT_TRUE(lines_.empty());

    // Entries are expected in key order, not in the order written: Completlevel_2 was stored last
    // and comes first. The ASSERT on the size guards the indexing below it.
    auto entries = store.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Completlevel_2");
    EXPECT_EQ(entries[0].type, engine::SettingsStore::Type::Int);
    EXPECT_EQ(entries[1].key, "IsLocalAppLanguage");
    EXPECT_EQ(entries[1].type, engine::SettingsStore::Type::Bool);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"Completlevel_2", "IsLocalAppLanguage",
                                                      "MyMultiLanguageID"}));
}

// No file at all is the normal state of a first start, so nothing is logged. A file that exists
// but is empty is another matter: the corrupt cases below expect a line for it.
TEST_F(SettingsFile, MissingFileIsEmptyAndSilent) {
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(lines_.empty());
}

TEST_F(SettingsFile, KeysThatWouldBreakTheFormatRoundTripEscaped) {
    // Each key carries something the file's text form uses or might trip over: the space between
    // fields, the line end, the percent sign of an escape, control characters, bytes above 0x7F,
    // and the look of the checksum line itself.
    const std::string odd[] = {"two words",  "line\nbreak", "100%",
                               "tab\tand\r", "ünïcode",     "checksum 00000000"};
    {
        engine::SettingsStore store(path_);
        // Values run from 1 to 6, since a lost key reads as 0 and a stored 0 would hide the loss.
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
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind("settings:", 0), 0u);
}

TEST_F(SettingsFile, TornTemporaryFromACrashIsIgnored) {
    writeGoodFile();
    std::string good = readFile(path_);
    // Half of a valid file stands under the temporary name while the real file is whole, so load
    // must take its values from path_ alone and say nothing about the other.
    writeFile(path_ + ".tmp", good.substr(0, good.size() / 2));  // crash in the middle of a flush
    engine::SettingsStore store(path_);
    store.load();
    expectGoodValues(store);
    EXPECT_TRUE(lines_.empty());
    store.setInt("MyMultiLanguageID", 4);
    ASSERT_TRUE(store.flush());  // replaces the stale temporary
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    // A third store reads the file afresh; asking `store` again would only show its own memory.
    engine::SettingsStore again(path_);
    again.load();
    EXPECT_EQ(again.getInt("MyMultiLanguageID"), 4);
}

TEST_F(SettingsFile, ALongerLeftoverTemporaryNeverLeavesItsTailInTheFile) {
    // Killed writes of this very process id left long temporaries under the
    // names its next writes would try.
    const std::string junk(4096, 'x');
    for (int n = 1; n <= 3; ++n)
        writeFile(path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n), junk);
    writeGoodFile();
    engine::SettingsStore store(path_);
    store.load();
    expectGoodValues(store);
    EXPECT_TRUE(lines_.empty()) << lines_.front();
    // No key, value, header or checksum digit of the good file contains an x, so a single one must
    // come from the junk.
    EXPECT_EQ(readFile(path_).find('x'), std::string::npos);
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << entry.path() << " left behind";
}

// Files the game cannot trust are moved aside with their bytes intact, never
// overwritten, and the game starts empty.
TEST_F(SettingsFile, CorruptFilesAreKeptAsideWithOneLineAndTheNextFlushIsGood) {
    writeGoodFile();
    const std::string good = readFile(path_);
    std::string flipped = good;
    // No other stored value ends in 3, so the first match is the value of MyMultiLanguageID.
    // Swapping one digit keeps the length and the syntax right and leaves only the checksum to
    // object.
    flipped[flipped.find("3\n")] = '4';  // a changed value no longer matches the checksum
    struct Case {
        const char* what;
        std::string text;
    };
    // Cutting 5 bytes takes the line end and four checksum digits. The search from offset 30
    // starts beyond the 19-byte header, so that cut keeps a whole entry line but loses the
    // checksum. The withChecksum cases have a right sum and must fail on their lines. The garbage
    // gives its length, 11, because it begins with a zero byte that would otherwise end the
    // string.
    for (const Case& c :
         {Case{"truncated in a line", good.substr(0, good.size() - 5)},
          Case{"truncated at a line end", good.substr(0, good.find('\n', 30) + 1)},
          Case{"value changed", flipped}, Case{"bad escape", withChecksum("int a%4 1\n")},
          Case{"line without a value", withChecksum("int lonely\n")},
          Case{"newer version", withChecksum("", "tidytot-settings 2\n")}, Case{"empty", ""},
          Case{"garbage", std::string("\x00\xff\x13garbage\n", 11)},
          Case{"other format", "bool a true\ncheksum 0\n"},
          Case{"far too large", std::string(engine::SettingsStore::kMaxFileBytes + 1, '\n')}}) {
        // A fresh folder for each case, so that the one file kept aside further down belongs to
        // this case.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeFile(path_, c.text);
        lines_.clear();
        engine::SettingsStore store(path_);
        store.setInt("stale", 1);  // load replaces what was in memory
        store.load();
        EXPECT_TRUE(store.entries().empty()) << c.what;
        ASSERT_EQ(lines_.size(), 1u) << c.what;
        EXPECT_EQ(lines_[0].rfind("settings:", 0), 0u) << lines_[0];
        EXPECT_NE(lines_[0].find("kept aside"), std::string::npos) << lines_[0];
        std::vector<fs::path> aside;
        // The end of the name is the store's choice, so the copy is found by the fixed part of its
        // name. The ASSERT on the count then makes aside[0] valid.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(readFile(aside[0].string()), c.text) << c.what;

        // Writing after a refusal must produce a good new file under the old name and leave the
        // kept copy as it was, byte for byte.
        store.setInt("Completlevel", 6);
        ASSERT_TRUE(store.flush()) << c.what;
        EXPECT_EQ(readFile(aside[0].string()), c.text) << c.what << ": the kept copy changed";
        lines_.clear();
        engine::SettingsStore again(path_);
        again.load();
        EXPECT_EQ(again.getInt("Completlevel"), 6) << c.what;
        EXPECT_TRUE(lines_.empty()) << c.what;
    }
}

// Another version of the game may store types, or values, this build cannot
// read: they are kept and written back as they were.
TEST_F(SettingsFile, EntriesOfUnknownTypesAreKeptAndWrittenBack) {
    // One unknown type, one int beyond 32 bits (2^32), one bool that is neither true nor false,
    // and one value with a space in it.
    const std::string foreign[] = {"float ratio 1.5", "int big 4294967296", "bool maybe perhaps",
                                   "string name Ann Lee"};
    std::string lines = "bool IsLocalAppLanguage true\nint MyMultiLanguageID 3\n";
    for (const std::string& line : foreign)
        lines += line + "\n";
    writeFile(path_, withChecksum(lines));
    engine::SettingsStore store(path_);
    store.load();
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(lines_.empty()) << lines_.front();
    EXPECT_TRUE(store.getBool("IsLocalAppLanguage"));
    EXPECT_EQ(store.getInt("MyMultiLanguageID"), 3);
    EXPECT_EQ(store.getInt("ratio"), 0);  // not readable here
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"IsLocalAppLanguage", "MyMultiLanguageID"}));

    store.setInt("Completlevel", 6);
    store.setInt("big", 7);  // a write of a known type replaces the foreign entry
    ASSERT_TRUE(store.flush());
    const std::string written = readFile(path_);
    // foreign[1] is left out because "big" was overwritten with 7. Searching with the line end
    // attached makes a value cut at its end, such as "Ann" for "Ann Lee", count as lost.
    for (const std::string& line : {foreign[0], foreign[2], foreign[3]})
        EXPECT_NE(written.find(line + "\n"), std::string::npos) << line << " lost:\n" << written;
    EXPECT_EQ(written.find("4294967296"), std::string::npos) << written;
    engine::SettingsStore again(path_);
    again.load();
    EXPECT_TRUE(lines_.empty()) << lines_.front();
    EXPECT_EQ(again.getInt("Completlevel"), 6);
    EXPECT_EQ(again.getInt("big"), 7);
    EXPECT_TRUE(again.getBool("IsLocalAppLanguage"));
}

// A key on a readable line and again on a foreign one (in either order) keeps
// the value the game read when the file is written again.
TEST_F(SettingsFile, AKeyAlsoStoredInAForeignFormKeepsItsReadableValue) {
    for (const std::string lines : {"int Completlevel 4\nstring Completlevel four\n",
                                    "string Completlevel four\nint Completlevel 4\n"}) {
        SCOPED_TRACE(lines);
        writeFile(path_, withChecksum(lines));
        engine::SettingsStore store(path_);
        store.load();
        EXPECT_EQ(store.getInt("Completlevel"), 4);
        // An unrelated key is written so that the flush rewrites the file while Completlevel is
        // left as loaded.
        store.setBool("IsLocalAppLanguage", true);
        ASSERT_TRUE(store.flush());
        engine::SettingsStore again(path_);
        again.load();
        EXPECT_EQ(again.getInt("Completlevel"), 4) << readFile(path_);
        EXPECT_TRUE(lines_.empty()) << lines_.front();
    }
}

TEST_F(SettingsFile, AFolderInPlaceOfTheFileIsReportedAndNeverTouched) {
    // The file's own path becomes a folder, and the file inside shows whether anything was removed
    // or moved.
    fs::create_directories(path_);
    writeFile(path_ + "/inside", "kept");
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_TRUE(store.entries().empty());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("is a folder"), std::string::npos) << lines_[0];
    store.setBool("a", true);
    // The flush must report failure to its caller, yet add no second line to the one load has
    // logged.
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(lines_.size(), 1u) << "said once";
    EXPECT_EQ(readFile(path_ + "/inside"), "kept");
}

// Two copies of the game share the file: each flush keeps what the other
// stored, and a key both wrote holds the last write.
TEST_F(SettingsFile, TwoStoresOnOneFileMergeTheirWrites) {
    writeGoodFile();
    // Both stores load before either writes, so each holds a view that the other's flush makes
    // outdated.
    engine::SettingsStore first(path_), second(path_);
    first.load();
    second.load();
    first.setInt("Completlevel", 6);
    first.setInt("Shared", 1);
    ASSERT_TRUE(first.flush());
    second.setBool("Completlevel_3", true);
    second.setInt("Shared", 2);
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(second.getInt("Completlevel"), 6) << "the flush brings the other copy's entries";
    // `first` still remembers its own Shared = 1, which it has already flushed. This second flush
    // may carry only what changed since: were the whole memory written, Shared would go back from
    // 2 to 1.
    first.setInt("MyMultiLanguageID", 5);
    ASSERT_TRUE(first.flush());

    engine::SettingsStore after(path_);
    after.load();
    EXPECT_EQ(after.getInt("Completlevel"), 6);
    EXPECT_TRUE(after.getBool("Completlevel_3"));
    EXPECT_EQ(after.getInt("Shared"), 2);
    EXPECT_EQ(after.getInt("MyMultiLanguageID"), 5);
    EXPECT_TRUE(after.getBool("IsLocalAppLanguage"));
    EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(SettingsFile, ObserversSeeEveryWriteAndFlush) {
    engine::SettingsStore store(path_);
    std::vector<std::string> seen;
    // Values reach the observer as text, and each set is reported at once: true and then false for
    // one key gives two calls, although only the last could reach a file.
    store.setWriteObserver([&](std::string_view key, std::string_view value) {
        seen.push_back(std::string(key) + "=" + std::string(value));
    });
    store.setFlushObserver([&] { seen.push_back("flush"); });
    store.setBool("IsLocalAppLanguage", true);
    store.setBool("IsLocalAppLanguage", false);
    store.setInt("MyMultiLanguageID", 7);
    store.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"IsLocalAppLanguage=true", "IsLocalAppLanguage=false",
                                              "MyMultiLanguageID=7", "flush"}));
}

// A store without a path lives in memory only: load and flush have nothing to do, and flush counts
// that as success, so callers need no special case. The two types also read as each other, 6 as
// true and true as 1.
TEST(SettingsMemory, WithoutAPathFlushIsANoOpSuccess) {
    engine::SettingsStore store;
    store.load();
    store.setInt("Completlevel_3", 6);
    store.setBool("flag", true);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("Completlevel_3"), 6);
    EXPECT_EQ(store.getInt("flag"), 1);  // a bool reads as 0 / 1
    EXPECT_TRUE(store.getBool("Completlevel_3"));
}

}  // namespace
