// settings_crash_test.cpp - the settings file survives the app being killed
// while it saves.
//
// A child process flushes one complete set of settings after another; the
// parent kills it (SIGKILL) at a random moment, hundreds of times, and after
// every kill reads the file with the real store: it must be exactly one of the
// sets the child wrote, never torn or empty, never older than the last flush
// the child saw succeed, and the stored level must always be there.
#include <fcntl.h>     // fcntl: a non-blocking read end
#include <signal.h>    // kill
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, pipe

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"

namespace {

namespace fs = std::filesystem;

// The set written by generation g: the level keys never change, the rest
// changes its values, so half of one file and half of another cannot pass for
// a whole one.
std::map<std::string, int> setFor(int generation) {
    std::map<std::string, int> set = {
        {"Completlevel", 3}, {"Completlevel_2", 6}, {"Generation", generation}};
    for (int i = 0; i < 9; ++i)
        set["Extra_" + std::to_string(i)] = generation * 31 + i * (generation % 9);
    return set;
}

// Whether a temporary of a write is in the folder.
bool temporaryLeft(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
    return false;
}

// Whether the bytes are one whole settings file: its last line is the
// checksum of everything before it.
bool whole(const std::string& text) {
    if (text.size() < 2 || text.back() != '\n') return false;
    size_t last = text.rfind('\n', text.size() - 2);
    if (last == std::string::npos) return false;
    std::string_view body(text.data(), last + 1);
    uint32_t hash = 2166136261u;
    for (unsigned char c : body)
        hash = (hash ^ c) * 16777619u;
    char line[32];
    std::snprintf(line, sizeof line, "checksum %08x\n", hash);
    return text.compare(last + 1, std::string::npos, line) == 0;
}

// The file's bytes; nothing when there is no file (yet).
std::optional<std::string> contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Never returns: flushes generation after generation and reports each one that
// succeeded on the pipe.
[[noreturn]] void flushForever(const std::string& path, int generation, int reportFd) {
    for (;; ++generation) {
        engine::SettingsStore store(path);
        for (const auto& [key, value] : setFor(generation))
            store.setInt(key, value);
        store.setBool("IsLocalAppLanguage", generation % 2 == 0);
        if (!store.flush()) _exit(3);
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(4);
    }
}

class SettingsCrash : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("settings_crash_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "tidytot.settings").string();
        sink_ = engine::addLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::string path_;
    int sink_ = 0;
    std::vector<std::string> lines_;
};

TEST_F(SettingsCrash, KilledWhileFlushingLeavesTheOldOrTheNewCompleteSet) {
    constexpr int kKills = 500;
    std::mt19937 random(20261223);
    // Mostly within the first few flushes, so many kills land inside one.
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int lastGeneration = 0;        // what the file held after the previous kill
    int killedMidWrite = 0;        // kills that left a temporary file behind
    int killedBeforeAnyFlush = 0;  // kills before the child finished a flush
    for (int kill = 0; kill < kKills; ++kill) {
        // So that a temporary found below is this child's.
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                fs::remove(entry.path());
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            flushForever(path_, lastGeneration + 1, report[1]);
        }
        ::close(report[1]);
        // Every other kill comes after the child's first finished flush, so
        // generations keep coming however slow the start of a process is.
        int first = 0;
        if (kill % 2 == 1) {
            ASSERT_EQ(::read(report[0], &first, sizeof first), ssize_t{sizeof first});
        }
        // The delay only picks the moment of the kill; no result depends on it.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with status " << status;

        // The newest generation whose flush returned before the kill.
        ::fcntl(report[0], F_SETFL, O_NONBLOCK);
        int durable = std::max(lastGeneration, first), got = 0;
        while (::read(report[0], &got, sizeof got) == sizeof got)
            durable = got;
        ::close(report[0]);
        if (durable == lastGeneration) ++killedBeforeAnyFlush;
        if (temporaryLeft(folder_)) ++killedMidWrite;

        lines_.clear();
        engine::SettingsStore store(path_);
        store.load();
        ASSERT_TRUE(lines_.empty()) << "kill " << kill << ": " << lines_.front();
        const int generation = store.getInt("Generation");
        if (!fs::exists(path_)) {
            ASSERT_EQ(durable, 0) << "kill " << kill << ": the file vanished";
            continue;  // killed before the very first file was in place
        }
        ASSERT_GE(generation, durable) << "kill " << kill << ": a finished flush was lost";
        ASSERT_GE(generation, lastGeneration) << "kill " << kill << ": the file went back";
        ASSERT_EQ(store.getInt("Completlevel"), 3) << "kill " << kill;
        std::map<std::string, int> read;
        for (const auto& e : store.entries())
            if (e.key != "IsLocalAppLanguage") read[e.key] = e.value;
        ASSERT_EQ(read, setFor(generation)) << "kill " << kill << ": not one whole set";
        ASSERT_EQ(store.getBool("IsLocalAppLanguage"), generation % 2 == 0) << "kill " << kill;
        lastGeneration = generation;
    }
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "settings crash safety: %d kills survived, %d during a write (temporary file "
                  "left), %d before the first flush finished, %d generations written, none lost",
                  kKills, killedMidWrite, killedBeforeAnyFlush, lastGeneration);
    std::printf("%s\n", summary);
    // Kept beside the test so `make test` can print the figure after the run.
    std::ofstream(TIDYTOT_SUMMARY_DIR "/settings-crash.txt") << summary << "\n";
    // The kills must really have hit the writes, or the test proved nothing.
    EXPECT_GT(killedMidWrite, kKills / 20);
    EXPECT_GE(lastGeneration, kKills / 2);
}

// Two copies of the game flush their own keys as fast as they can while a
// reader reads the file: every read is a whole file, and at the end each
// copy's last write is there.
TEST_F(SettingsCrash, TwoCopiesFlushingAtOnceNeverTearTheFileNorEraseEachOther) {
    constexpr int kFlushes = 300;
    pid_t copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        copies[copy] = ::fork();
        ASSERT_GE(copies[copy], 0);
        if (copies[copy] == 0) {
            engine::SettingsStore store(path_);
            store.load();
            const std::string mine = copy == 0 ? "First" : "Second";
            for (int i = 1; i <= kFlushes; ++i) {
                store.setInt(mine, i);
                store.setInt("Shared", i);
                if (!store.flush()) _exit(3);
            }
            _exit(0);
        }
    }
    int reads = 0, torn = 0, running = 2;
    while (running > 0) {
        for (pid_t& copy : copies) {
            int status = 0;
            if (copy > 0 && ::waitpid(copy, &status, WNOHANG) == copy) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                copy = 0;
                --running;
            }
        }
        const std::optional<std::string> text = contentsOf(path_);
        if (!text) continue;  // before the first flush
        ++reads;
        if (!whole(*text)) ++torn;
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 10);
    engine::SettingsStore store(path_);
    store.load();
    EXPECT_EQ(store.getInt("First"), kFlushes);
    EXPECT_EQ(store.getInt("Second"), kFlushes);
    EXPECT_EQ(store.getInt("Shared"), kFlushes);
    EXPECT_FALSE(temporaryLeft(folder_));
    EXPECT_TRUE(lines_.empty()) << lines_.front();
}

TEST_F(SettingsCrash, ASecondCopyOfTheGameSaysTheFileIsShared) {
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        engine::SettingsStore store(path_);
        store.load();
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) _exit(4);
        if (::read(done[0], &byte, 1) < 0) _exit(5);  // until the parent is done
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    {
        engine::SettingsStore second(path_);
        second.load();
        second.setInt("Completlevel", 3);
        EXPECT_TRUE(second.flush());
    }
    ASSERT_EQ(::write(done[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("in use by another copy of the game"), std::string::npos) << lines_[0];
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

TEST_F(SettingsCrash, EveryCutOfAFileIsDetectedAsCorrupt) {
    engine::SettingsStore writer(path_);
    for (const auto& [key, value] : setFor(8))
        writer.setInt(key, value);
    ASSERT_TRUE(writer.flush());
    std::stringstream whole;
    whole << std::ifstream(path_, std::ios::binary).rdbuf();
    const std::string good = whole.str();
    for (size_t length = 0; length < good.size(); ++length) {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << good.substr(0, length);
        lines_.clear();
        engine::SettingsStore store(path_);
        store.load();
        EXPECT_TRUE(store.entries().empty()) << "cut at " << length;
        ASSERT_EQ(lines_.size(), 1u) << "cut at " << length;
        EXPECT_NE(lines_[0].find("is corrupt"), std::string::npos) << lines_[0];
    }
}

}  // namespace
