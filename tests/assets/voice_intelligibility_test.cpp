// The voice lines are understood: an offline speech recogniser transcribes
// every generated line, and enough of the spoken words come back in order,
// over all lines and in each longer line, and about as many as from the raw
// voice speaking the same lines.
#include <gtest/gtest.h>

#include <algorithm>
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
    // A line decoded after another comes out as from a fresh recogniser under
    // either settings: nothing of one line (a running cepstral mean, the
    // speech detector's noise estimate) carries into the next. Each case is a
    // line whose transcript such a carry changes.
    auto other =
        readWav(generatedDir() + "/a aw the room is so dirty and messy let's clean it.wav");
    auto veryGood = readWav(generatedDir() + "/very good.wav");
    ASSERT_TRUE(other && veryGood);
    auto samples = [](const Wav& w) {
        std::vector<float> s;
        for (int16_t v : w.samples)
            s.push_back(v / 32768.0f);
        return s;
    };
    // A loud line drags a running mean far from where it starts.
    std::vector<float> loud = samples(*other);
    for (float& v : loud)
        v = std::clamp(v * 6, -1.0f, 1.0f);
    int rawRate = 0;
    const std::vector<float> rawLine =
        assetgen::speak("hang the top for drying", {false, false, false, false}, rawRate);
    struct Case {
        assetgen::RecogniserSettings settings;
        std::vector<float> line;
        int rate;
    };
    const Case cases[] = {
        {assetgen::RecogniserSettings::Defaults, samples(*veryGood), veryGood->rate},
        {assetgen::RecogniserSettings::Forgiving, rawLine, rawRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(assetgen::settingsName(c.settings));
        assetgen::SpeechRecogniser fresh(c.settings), used(c.settings);
        const std::string once = fresh.transcribe(c.line, c.rate);
        used.transcribe(loud, other->rate);
        EXPECT_EQ(used.transcribe(c.line, c.rate), once);
        EXPECT_FALSE(once.empty());
    }
}

TEST(GeneratedVoices, AreUnderstoodAsWellAsTheRawVoice) {
    // The shipped lines against the same lines from the raw voice (its own
    // rate and defaults, nothing done after synthesis), under the forgiving
    // settings and the recogniser's defaults: the steps after synthesis may
    // cost at most 2 points of the words heard under either.
    using assetgen::RecogniserSettings;
    constexpr int kThreads = 2;
    const std::vector<assetgen::SpokenLine> shipped =
        assetgen::readVoiceLines(ASSET_SOURCES_DIR, generatedDir());
    const std::vector<assetgen::SpokenLine> raw =
        assetgen::speakVoiceLines(ASSET_SOURCES_DIR, {false, false, false, false}, kThreads);
    ASSERT_FALSE(shipped.empty());
    for (auto settings : {RecogniserSettings::Forgiving, RecogniserSettings::Defaults}) {
        SCOPED_TRACE(assetgen::settingsName(settings));
        const assetgen::IntelligibilityReport ours =
            assetgen::measureIntelligibility(shipped, settings, kThreads);
        const assetgen::IntelligibilityReport reference =
            assetgen::measureIntelligibility(raw, settings, kThreads);
        const std::string table = assetgen::formatReport(ours);
        EXPECT_GE(ours.percent(), reference.percent() - 2.0)
            << "the raw voice: " << reference.percent() << " %\n"
            << table;
        EXPECT_GE(ours.percent(), 70.0) << table;
        for (const assetgen::LineScore& line : ours.lines) {
            if (line.said.size() < 3) continue;
            EXPECT_GE(100.0 * line.matched / line.said.size(), 40.0)
                << line.name << " was heard as \"" << line.heard << "\"";
        }
    }
}
