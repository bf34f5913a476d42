// Every asset the game names exists in the generated folder: the names in
// the game's own sources (string literals in app/, frontend/, hubs/ and
// tasks/, with "%d" names expanded to their series) and the full list of
// names the game is meant to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "asset_files.h"

namespace fs = std::filesystem;
using namespace assettest;

namespace {

// Checks the names and returns a readable list of the problems.
std::string missingAssets(const std::vector<std::pair<std::string, std::string>>& named) {
    // Collects all problems instead of stopping at the first, so one run lists everything missing.
    // An empty result means success, which is why callers compare it with "".
    std::string problems;
    for (const auto& [name, where] : named) {
        auto files = expandName(name);
        if (!files) {
            problems += where + ": \"" + name + "\" is a numbered name with no known series\n";
            continue;
        }
        // Each file of a series is checked and reported by its own name, so "dust_%d.png" can add
        // up to 13 lines.
        for (const std::string& file : *files)
            if (!assetExists(file)) problems += where + ": \"" + file + "\" was not generated\n";
    }
    return problems;
}

}  // namespace

TEST(GameAssetNames, EveryNameInTheGameCodeIsGenerated) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const char* dir : {"app", "frontend", "hubs", "tasks"}) {
        fs::path root = fs::path(GAME_SOURCE_ROOT) / dir;
        // The directory iterator would throw on a folder that does not exist.
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc") continue;
            for (const std::string& name : assetLiterals(readFile(entry.path().string())))
                named.emplace_back(name,
                                   entry.path().lexically_relative(GAME_SOURCE_ROOT).string());
        }
    }
    EXPECT_EQ(missingAssets(named), "");
}

TEST(GameAssetNames, EveryNameTheGameIsMeantToLoadIsGenerated) {
    std::ifstream in(GAME_ASSET_NAMES_FILE);
    ASSERT_TRUE(in) << GAME_ASSET_NAMES_FILE;
    std::vector<std::pair<std::string, std::string>> named;
    std::string line;
    // A line is one name, taken whole, so names may contain spaces; empty lines and lines starting
    // with # are skipped.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') named.emplace_back(line, "game_asset_names.txt");
    // Catches a list that was cut short, which would otherwise pass after checking only a few
    // names.
    ASSERT_GT(named.size(), 300u);
    EXPECT_EQ(missingAssets(named), "");
}

TEST(GameAssetNames, LiteralsAreFoundInCodeButNotInComments) {
    // The delimiter "code" lets the sample hold a raw string of its own without its )" ending the
    // outer one.
    const std::string code = R"code(
        // "commented out.png" is not loaded
        /* nor "block comment.mp3" */
        auto quote = '"'; auto a = "Vantoki Hand.png";
        play("a aw it doesn't fit there.mp3"); load("smoke_black.plist");
        std::string ext = ".png"; label("not an asset");
        sprite(R"(shoes copmlet  box.png)"); format("dust_%d.png", k);
        escaped("say \"hi\".mp3");
    )code";
    // The names come in source order and the numbered one stays unexpanded. The bare ".png" is
    // left out, the '"' literal must not open a string, and the apostrophe in "doesn't" must not
    // start a character literal.
    std::vector<std::string> expected = {"Vantoki Hand.png",  "a aw it doesn't fit there.mp3",
                                         "smoke_black.plist", "shoes copmlet  box.png",
                                         "dust_%d.png",       "say \"hi\".mp3"};
    EXPECT_EQ(assetLiterals(code), expected);
}

TEST(GameAssetNames, NumberedNamesExpandToTheirSeries) {
    auto language = expandName("Language_%d.png");
    ASSERT_TRUE(language);
    // The series runs from 0 to 10 with both ends included, hence 11 names.
    ASSERT_EQ(language->size(), 11u);
    EXPECT_EQ(language->front(), "Language_0.png");
    EXPECT_EQ(language->back(), "Language_10.png");
    auto heaps = expandName("dust%d.png");
    ASSERT_TRUE(heaps);
    EXPECT_EQ(heaps->size(), 8u);
    EXPECT_EQ(expandName("dust_%d.png")->back(), "dust_13.png");
    EXPECT_EQ(expandName("l%d_dust%d.png")->size(), 21u);
    // An unknown numbered name gives nullopt, whereas a name without a number stands for itself.
    EXPECT_FALSE(expandName("mystery_%d.png"));
    EXPECT_EQ(*expandName("bg.png"), std::vector<std::string>{"bg.png"});
}

TEST(GameAssetNames, SoundsAreFoundUnderTheirFallbackNames) {
    EXPECT_TRUE(assetExists("great work.mp3"));
    EXPECT_TRUE(assetExists("MAIN SCREEN.mp3"));
    EXPECT_FALSE(assetExists("no such sound.mp3"));
    // The fallback belongs to .mp3 names alone, so an existing sound does not satisfy a .png name.
    EXPECT_FALSE(assetExists("great work.png"));
}
