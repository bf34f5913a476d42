// The voice lines are understood: an offline speech recogniser transcribes
// every generated line, and enough of the spoken words come back in order,
// over all lines and in each longer line.
#include <gtest/gtest.h>

#include <cmath>

#include "asset_files.h"
#include "audio.h"
#include "intelligibility.h"

using namespace assettest;

TEST(VoiceWords, AreCountedWhenHeardInOrder) {
    using assetgen::wordsInOrder;
    using assetgen::wordsOf;
    EXPECT_EQ(wordsOf("Aw! Let's clean it, one by one."),
              (std::vector<std::string>{"aw", "let's", "clean", "it", "one", "by", "one"}));
    struct Case {
        const char* said;
        const char* heard;
        int matched;
    };
    const Case cases[] = {
        {"use the mop and clean the floor", "use the mop and clean the floor", 7},
        {"use the mop and clean the floor", "you are not you not full", 0},
        {"great work", "work great", 1},               // order counts
        {"no no not that bin", "no not that bin", 4},  // a word is heard once
        {"good job", "a good big job", 2},             // extra words cost nothing
        {"wonderful", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsInOrder(wordsOf(c.said), wordsOf(c.heard)), c.matched)
            << c.said << " / " << c.heard;
}

TEST(VoiceRecogniser, GivesTheSameTranscriptForTheSameSamples) {
    // A line decoded again after another one comes out the same: nothing of
    // one line carries into the next.
    auto first = readWav(generatedDir() + "/great work.wav");
    auto other = readWav(generatedDir() + "/lets clean the room.wav");
    ASSERT_TRUE(first && other);
    auto samples = [](const Wav& w) {
        std::vector<float> s;
        for (int16_t v : w.samples)
            s.push_back(v / 32768.0f);
        return s;
    };
    assetgen::SpeechRecogniser recogniser;
    const std::string once = recogniser.transcribe(samples(*first), first->rate);
    recogniser.transcribe(samples(*other), other->rate);
    EXPECT_EQ(recogniser.transcribe(samples(*first), first->rate), once);
    EXPECT_FALSE(once.empty());
}

TEST(GeneratedVoices, AreUnderstoodByASpeechRecogniser) {
    const assetgen::IntelligibilityReport report =
        assetgen::measureIntelligibility(ASSET_SOURCES_DIR, generatedDir(), 2);
    ASSERT_FALSE(report.lines.empty());
    const std::string table = assetgen::formatReport(report);
    EXPECT_GE(report.percent(), 70.0) << table;
    for (const assetgen::LineScore& line : report.lines) {
        if (line.said.size() < 3) continue;
        EXPECT_GE(100.0 * line.matched / line.said.size(), 40.0)
            << line.name << " was heard as \"" << line.heard << "\"";
    }
}
