// How well the voice lines can be understood: an offline speech recogniser
// (pocketsphinx with its US English model) transcribes a line, and the words
// of the line found in order in the transcript are counted.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace assetgen {

// The words of a text as the recogniser writes them: lower case, letters,
// digits and apostrophes ("Let's clean it!" -> let's, clean, it).
std::vector<std::string> wordsOf(const std::string& text);

// How many words of `said` appear in `heard` in the same order (the length of
// their longest common subsequence).
int wordsInOrder(const std::vector<std::string>& said, const std::vector<std::string>& heard);

// One recogniser with its model loaded; decodes one line at a time. Each
// line is decoded on its own (cepstral mean taken over that line only), so
// the same samples always give the same transcript, whatever came before.
class SpeechRecogniser {
  public:
    SpeechRecogniser();  // throws std::runtime_error when the model is missing
    ~SpeechRecogniser();
    SpeechRecogniser(const SpeechRecogniser&) = delete;
    SpeechRecogniser& operator=(const SpeechRecogniser&) = delete;

    // Mono samples in -1..1 at `rate`; resampled to the model's 16 kHz.
    std::string transcribe(const std::vector<float>& samples, int rate);

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
};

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

// Transcribes every voice line of `sourcesDir`/voices.list from its WAV in
// `voicesDir`, on `threads` recognisers side by side. Throws when a file is
// missing or unreadable.
IntelligibilityReport measureIntelligibility(const std::string& sourcesDir,
                                             const std::string& voicesDir, int threads);

// The report as a table: one row per line with its words, the transcript and
// the words matched, then the total.
std::string formatReport(const IntelligibilityReport& report);

}  // namespace assetgen
