// The generator on small sources of its own: bad rows stop it with the file
// and line before anything is written, a run after a change remakes only what
// changed, stale outputs and leftovers of an interrupted run are removed, an
// output that fails leaves no half-written file, and the files are the same
// whatever the number of threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "asset_files.h"
#include "manifest.h"

namespace fs = std::filesystem;
using namespace assettest;

namespace {

// Drives the built generator as a separate process on a throwaway folder and judges it by its exit
// status, its two output streams and the files it leaves. The fixture writes four good source
// files before each test; a test then replaces one or more of them, calls generate() and compares
// file contents or file times from before and after. Tests that need an earlier run call
// generate() twice on the same output folder, because what the second run does depends on what the
// first one left there.
const char* kManifest =
    "# test manifest\n"
    "a.png | 40x30 | button | #ff0000 | icon=play\n"
    "b b.png | 20x20 | button | #0000ff\n"
    "fx_dot.png | 16x16 | fx_dot\n";

// Walks the generator's own key table, so a key added there gets a row here without an edit. Two
// keys take text, one of them the picture that the manifest above also makes; the rest get 1,
// which passes as a number.
std::string particleSource() {
    std::string s = "[p.plist]\n";
    for (const auto& k : assetgen::particleKeys())
        s += std::string(k.name) + " = " +
             (std::string(k.name) == "textureFileName" ? "fx_dot.png"
              : std::string(k.name) == "configName"    ? "p"
                                                       : "1") +
             "\n";
    return s;
}

struct RunResult {
    int status;
    std::string out, err;
};

class GeneratorInput : public ::testing::Test {
  protected:
    // The test's name is part of the folder name, so two tests do not share a folder. The removal
    // comes first because a run that was cut short may have left the same folder behind, and
    // because one test calls SetUp() again to start over.
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("assetgen-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "src");
        write("pictures.manifest", kManifest);
        write("voices.list", "hello.mp3 | hello\n");
        write("effects.list", "tap.mp3 | tap | pitch=900\n");
        write("particles.txt", particleSource());
    }
    void TearDown() override { fs::remove_all(root); }

    // Replaces the whole file. The stream is a temporary, so it is closed at the end of the
    // statement and the text is on disk before a following generate() starts.
    void write(const std::string& file, const std::string& text) {
        std::ofstream(root / "src" / file) << text;
    }
    RunResult generate(int jobs = 2, const std::string& outFolder = "out") {
        // The two logs lie beside the output folder, not in it, so snapshot() does not count them
        // as outputs. Each run overwrites the logs of the one before.
        fs::path out = root / outFolder, log = root / "log", err = root / "err";
        std::string cmd = std::string("\"") + ASSETGEN_EXECUTABLE + "\" --sources \"" +
                          (root / "src").string() + "\" --out \"" + out.string() + "\" --jobs " +
                          std::to_string(jobs) + " --quiet > \"" + log.string() + "\" 2> \"" +
                          err.string() + "\"";
        int status = std::system(cmd.c_str());
        // system() returns a wait status, not the exit code: an exit with 1 usually arrives as
        // 256, and WEXITSTATUS turns it back into 1.
        return {WEXITSTATUS(status), readFile(log.string()), readFile(err.string())};
    }
    // Every file of the output folder with its contents.
    std::map<std::string, std::string> snapshot(const std::string& outFolder = "out") {
        std::map<std::string, std::string> files;
        // A folder that was never made gives an empty map; without this check the iterator would
        // throw. The map sorts by name, so two snapshots compare equal whatever order the folder
        // is listed in.
        if (fs::is_directory(root / outFolder))
            for (const auto& e : fs::directory_iterator(root / outFolder))
                files[e.path().filename().string()] = readFile(e.path().string());
        return files;
    }
    // Throws if the file is missing, which fails the test. It looks in the default folder "out",
    // not in one passed to generate().
    fs::file_time_type mtime(const std::string& name) {
        return fs::last_write_time(root / "out" / name);
    }

    fs::path root;
};

}  // namespace

TEST_F(GeneratorInput, MakesEveryOutputOfTheSources) {
    RunResult run = generate();
    ASSERT_EQ(run.status, 0) << run.err;
    // Sound rows are named .mp3 in the lists but come out as .wav. Three pictures, one particle
    // file, one voice and one effect make the six counted below.
    for (const char* name : {"a.png", "b b.png", "fx_dot.png", "p.plist", "hello.wav", "tap.wav"})
        EXPECT_TRUE(fs::is_regular_file(root / "out" / name)) << name;
    EXPECT_EQ(pngSize((root / "out" / "a.png").string())->width, 40);
    EXPECT_NE(run.out.find("6 made"), std::string::npos) << run.out;
}

TEST_F(GeneratorInput, MakesTheSameFilesWhateverTheNumberOfThreads) {
    // Voices are spoken side by side, one speech process each: a line must
    // come out the same whichever thread speaks it and whatever came before.
    write("voices.list",
          "hello.mp3 | hello\nbravo.mp3 | bravo\ngood job.mp3 | good job\n"
          "wow.mp3 | wow it's so clean\nclean.mp3 | let's clean the room\nbooks.mp3 | "
          "put the books in the correct shelf\n");
    // Two separate output folders: with a shared one the second run would find its outputs up to
    // date and there would be nothing to compare.
    ASSERT_EQ(generate(1, "one").status, 0);
    ASSERT_EQ(generate(6, "six").status, 0);
    const auto one = snapshot("one"), six = snapshot("six");
    // Equal sizes plus finding each name of the first map in the second proves that both runs made
    // the same set of names.
    ASSERT_EQ(one.size(), six.size());
    for (const auto& [name, bytes] : one) {
        auto other = six.find(name);
        ASSERT_NE(other, six.end()) << name;
        // Compared inside EXPECT_TRUE, so a failure prints the name and not the binary contents.
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
}

TEST_F(GeneratorInput, SpeaksShellCharactersAsPlainWords) {
    // The words reach the speech program as text, never through a shell.
    const fs::path marker = root / "marker";
    // Three ways a shell would run the touch command: $(...), backticks and a semicolon. Any one
    // of them would create the marker file.
    write("voices.list", "odd.mp3 | hello $(touch " + marker.string() + ") `touch " +
                             marker.string() + "`; touch " + marker.string() + " \"quoted\"\n");
    RunResult run = generate();
    ASSERT_EQ(run.status, 0) << run.err;
    // The sound must exist too, or a run that skipped the row would also pass.
    EXPECT_TRUE(fs::is_regular_file(root / "out" / "odd.wav"));
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(GeneratorInput, BadRowsStopWithFileAndLineAndWriteNothing) {
    // A good run first, so the folder has outputs that a bad run could overwrite or remove.
    ASSERT_EQ(generate().status, 0);
    const auto before = snapshot();
    struct Case {
        const char* file;
        std::string text;
        const char* where;
        const char* message;
    };
    const Case cases[] = {
        {"pictures.manifest", std::string(kManifest) + "c.png | 10x10 | no_such_painter\n",
         "pictures.manifest:5:", "unknown painter \"no_such_painter\""},
        {"pictures.manifest", std::string(kManifest) + "c.png | 0x10 | fx_dot\n",
         "pictures.manifest:5:", "bad size"},
        {"pictures.manifest", std::string(kManifest) + "c.png | 12x | fx_dot\n",
         "pictures.manifest:5:", "bad size"},
        {"pictures.manifest", std::string(kManifest) + "c.png | 5000x10 | fx_dot\n",
         "pictures.manifest:5:", "bad size"},
        {"pictures.manifest", std::string(kManifest) + "\nb b.png | 10x10 | fx_dot\n",
         "pictures.manifest:6:", "duplicate name \"b b.png\""},
        {"pictures.manifest", std::string(kManifest) + "c.png | 10x10 | fx_dot | #12345\n",
         "pictures.manifest:5:", "bad colour"},
        {"effects.list", "tap.mp3 | tap\nboom.mp3 | explode\n",
         "effects.list:2:", "unknown recipe \"explode\""},
        {"voices.list", "hello.mp3\nhello.mp3 | again\n", "voices.list:2:", "duplicate name"},
        {"particles.txt", particleSource() + "sparkliness = 3\n",
         "particles.txt:", "unknown particle key"},
        {"particles.txt", particleSource() + "speed = fast\n", "particles.txt:", "wants a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();  // fresh sources, then one bad file
        write(c.file, c.text);
        fs::create_directories(root / "out");
        // SetUp() has wiped the output folder as well, so the good files are put back before the
        // bad run.
        for (const auto& [name, bytes] : before)
            std::ofstream(root / "out" / name, std::ios::binary) << bytes;
        RunResult run = generate();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.where), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The snapshot includes names that begin with a dot, so a leftover temporary file would
        // show up as a difference too.
        EXPECT_EQ(snapshot(), before) << "the output folder changed";
    }
}

TEST_F(GeneratorInput, RemakesOnlyWhatChanged) {
    ASSERT_EQ(generate().status, 0);
    auto aTime = mtime("a.png"), voiceTime = mtime("hello.wav"), plistTime = mtime("p.plist");
    std::string bBefore = readFile((root / "out" / "b b.png").string());
    std::this_thread::sleep_for(
        std::chrono::milliseconds(20));  // file times must be able to differ

    // Same sources, same folder: nothing is made and the six outputs are counted as up to date.
    RunResult again = generate();
    ASSERT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("0 made, 6 up to date"), std::string::npos) << again.out;

    // The one difference is the colour of "b b.png", from #0000ff to #00ff00, hence 1 made and 5
    // up to date.
    write("pictures.manifest",
          "a.png | 40x30 | button | #ff0000 | icon=play\nb b.png | 20x20 | button | "
          "#00ff00\nfx_dot.png | 16x16 | fx_dot\n");
    RunResult changed = generate();
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(changed.out.find("1 made, 5 up to date"), std::string::npos) << changed.out;
    EXPECT_TRUE(readFile((root / "out" / "b b.png").string()) != bBefore)
        << "b b.png was not redrawn";
    // Times, not contents: a file written again with the same bytes would pass a comparison of
    // contents.
    EXPECT_EQ(mtime("a.png"), aTime);
    EXPECT_EQ(mtime("hello.wav"), voiceTime);
    EXPECT_EQ(mtime("p.plist"), plistTime);
}

TEST_F(GeneratorInput, RemovesStaleOutputsAndLeftovers) {
    ASSERT_EQ(generate().status, 0);
    // One file carries the generator's prefix for temporary files, the other is a name it never
    // made. The first must go and the second must stay.
    std::ofstream(root / "out" / ".assetgen-tmp-999-0-a.png") << "half a picture";
    std::ofstream(root / "out" / "kept by hand.txt") << "not ours";
    write("pictures.manifest", "a.png | 40x30 | button\nfx_dot.png | 16x16 | fx_dot\n");
    RunResult run = generate();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(root / "out" / "b b.png"));
    EXPECT_FALSE(fs::exists(root / "out" / ".assetgen-tmp-999-0-a.png"));
    EXPECT_TRUE(fs::exists(root / "out" / "kept by hand.txt"));
    // The count covers the output whose row is gone; the temporary file is deleted without being
    // counted.
    EXPECT_NE(run.out.find("1 removed"), std::string::npos) << run.out;
}

TEST_F(GeneratorInput, AFailedOutputLeavesNoPartialFile) {
    // Unlike the bad rows above, this one does not stop the run before writing: the good row
    // beside it still gives tap.wav, and the exit status is 1 all the same.
    write("effects.list", "tap.mp3 | tap | pitch=900\nbad.mp3 | tap | pitch=high\n");
    RunResult run = generate();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("effects.list:2:"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(root / "out" / "bad.wav"));
    EXPECT_TRUE(fs::exists(root / "out" / "tap.wav"));
    for (const auto& e : fs::directory_iterator(root / "out"))
        EXPECT_EQ(e.path().filename().string().find(".assetgen-tmp-"), std::string::npos)
            << e.path();
    // Fixed, the next run makes the missing file.
    write("effects.list", "tap.mp3 | tap | pitch=900\nbad.mp3 | tap | pitch=1200\n");
    EXPECT_EQ(generate().status, 0);
    EXPECT_TRUE(fs::exists(root / "out" / "bad.wav"));
}
