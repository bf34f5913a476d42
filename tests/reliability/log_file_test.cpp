// log_file_test.cpp - copies of the window game starting and ending in turns
// over one log folder: each writes its own file, none moves or removes a file
// another running copy writes, and the run before's log is kept.
#include "desktop/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>  // getpid

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Running copies by process id, each with its open log.
class Copies {
  public:
    explicit Copies(fs::path folder) : folder_(std::move(folder)) {}
    ~Copies() {
        for (auto& [pid, log] : running_)
            if (log.file) std::fclose(log.file);
    }
    desktop::LogFile start(long pid) {
        desktop::LogFile log = desktop::openLogFile(folder_, pid);
        EXPECT_NE(log.file, nullptr) << log.path;
        running_[pid] = log;
        return log;
    }
    void write(long pid, const std::string& line) {
        std::fprintf(running_.at(pid).file, "%s\n", line.c_str());
        std::fflush(running_.at(pid).file);
    }
    void end(long pid) {
        std::fclose(running_.at(pid).file);
        running_.erase(pid);
    }

  private:
    fs::path folder_;
    std::map<long, desktop::LogFile> running_;
};

class LogFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder per test process: the cases run side by side.
        folder = fs::path(::testing::TempDir()) /
                 ("tidytot_log_file_test_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(LogFileTest, OneCopyAtATimeKeepsTheRunBeforeBesideItsLog) {
    Copies copies(folder);
    EXPECT_EQ(copies.start(100).path, (folder / "tidytot.log").string());
    copies.write(100, "first run");
    copies.end(100);
    const desktop::LogFile second = copies.start(200);
    EXPECT_EQ(second.path, (folder / "tidytot.log").string());
    EXPECT_FALSE(second.sharedFolder);
    copies.write(200, "second run");
    copies.end(200);
    EXPECT_EQ(readFile(folder / "tidytot.log"), "second run\n");
    EXPECT_EQ(readFile(folder / "tidytot.previous.log"), "first run\n");
}

TEST_F(LogFileTest, CopiesRunningTogetherWriteApartAndNoneMovesAnothersFile) {
    Copies copies(folder);
    {
        std::ofstream before(folder / "tidytot.log");
        before << "the run before\n";
    }
    copies.start(100);
    copies.write(100, "first copy starts");

    const desktop::LogFile second = copies.start(200);
    EXPECT_EQ(second.path, (folder / "tidytot-200.log").string());
    EXPECT_TRUE(second.sharedFolder);
    copies.write(200, "second copy");
    const desktop::LogFile third = copies.start(300);
    EXPECT_EQ(third.path, (folder / "tidytot-300.log").string());
    copies.write(300, "third copy");
    copies.write(100, "first copy goes on");

    // The first copy's lines stay in its file; the run before's were not lost
    // again by the later starts.
    EXPECT_EQ(readFile(folder / "tidytot.log"), "first copy starts\nfirst copy goes on\n");
    EXPECT_EQ(readFile(folder / "tidytot.previous.log"), "the run before\n");
    EXPECT_EQ(readFile(folder / "tidytot-200.log"), "second copy\n");
    EXPECT_EQ(readFile(folder / "tidytot-300.log"), "third copy\n");

    // Once the first and second have ended, the next copy takes the main log;
    // the per-copy log of the ended second goes, the running third's stays.
    copies.end(100);
    copies.end(200);
    EXPECT_EQ(copies.start(400).path, (folder / "tidytot.log").string());
    EXPECT_EQ(readFile(folder / "tidytot.previous.log"), "first copy starts\nfirst copy goes on\n");
    EXPECT_FALSE(fs::exists(folder / "tidytot-200.log"));
    EXPECT_EQ(readFile(folder / "tidytot-300.log"), "third copy\n");
}

TEST_F(LogFileTest, AFolderThatCannotBeWrittenGivesNoFile) {
    const desktop::LogFile log = desktop::openLogFile(folder / "missing" / "deeper", 100);
    EXPECT_EQ(log.file, nullptr);
    EXPECT_FALSE(log.path.empty());
}

}  // namespace
