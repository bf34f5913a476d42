// How well the voice lines can be understood: an offline speech recogniser
// (pocketsphinx with its US English model) transcribes a line, and the words
// of the line found in order in the transcript are counted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio.h"

namespace assetgen {

// The words of a text as the recogniser writes them: lower case, letters,
// digits and apostrophes ("Let's clean it!" -> let's, clean, it).
std::vector<std::string> wordsOf(const std::string& text);

// How many words of `said` appear in `heard` in the same order (the length of
// their longest common subsequence).
int wordsInOrder(const std::vector<std::string>& said, const std::vector<std::string>& heard);

// How the recogniser listens. Each line is decoded on its own either way, so
// the same samples always give the same transcript, whatever came before.
enum class RecogniserSettings {
    // The cepstral mean taken over the whole line and no noise removal: kind
    // to a line whose level or spectrum sits away from what the model expects.
    Forgiving,
    // The recogniser's defaults: a running cepstral mean from its initial
    // value and spectral noise removal, each started afresh for every line.
    Defaults,
};
const char* settingsName(RecogniserSettings settings);  // "forgiving", "defaults"

// One recogniser with its model loaded; decodes one line at a time.
class SpeechRecogniser {
  public:
    // Throws std::runtime_error when the model is missing.
    explicit SpeechRecogniser(RecogniserSettings settings = RecogniserSettings::Forgiving);
    ~SpeechRecogniser();
    SpeechRecogniser(const SpeechRecogniser&) = delete;
    SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

    // Mono samples in -1..1 at `rate`; resampled to the model's 16 kHz, with
    // a moment of quiet on both sides.
    std::string transcribe(const std::vector<float>& samples, int rate);

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

// A voice line to be rated: its name and words, and its samples.
struct SpokenLine {
    std::string name;   // "great work.mp3"
    std::string words;  // "great work!"
    std::vector<float> samples;
    int rate = 0;
};

// The lines of `sourcesDir`/voices.list read from their WAVs in `voicesDir`.
// Throws when a file is missing or unreadable.
std::vector<SpokenLine> readVoiceLines(const std::string& sourcesDir, const std::string& voicesDir);
// The same lines spoken again with only `steps` after synthesis, on `threads`
// speech processes side by side (VoiceSteps{false, false, false, false} is the
// raw voice: its own rate and defaults, nothing done afterwards).
std::vector<SpokenLine> speakVoiceLines(const std::string& sourcesDir, const VoiceSteps& steps,
                                        int threads);

struct LineScore {
    std::string name;               // "great work.mp3"
    std::vector<std::string> said;  // the words of the line
    std::string heard;              // the transcript
    int matched = 0;                // words of `said` heard in order
};

struct IntelligibilityReport {
    std::vector<LineScore> lines;  // in list order
    int words = 0, matched = 0;
    double percent() const { return words ? 100.0 * matched / words : 0; }
};

// Transcribes every line on `threads` recognisers side by side.
IntelligibilityReport measureIntelligibility(const std::vector<SpokenLine>& lines,
                                             RecogniserSettings settings, int threads);
// The same for the WAVs in `voicesDir` of the lines in `sourcesDir`.
IntelligibilityReport measureIntelligibility(
    const std::string& sourcesDir, const std::string& voicesDir, int threads,
    RecogniserSettings settings = RecogniserSettings::Forgiving);

// The report as a table: one row per line with its words, the transcript and
// the words matched, then the total.
std::string formatReport(const IntelligibilityReport& report);

}  // namespace assetgen
