// The speech recogniser and the word matching behind the intelligibility
// benchmark and test.
#include "intelligibility.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "audio.h"
#include "manifest.h"

namespace assetgen {
namespace {

// The one rate everything is fed to the decoder at; transcribe resamples each line to it and sizes
// its margins of quiet from it.
constexpr int kModelRate = 16000;
constexpr double kQuietSeconds = 0.3;

// Loading and freeing a decoder touch the library's global log file: one at a
// time. Decoding itself runs side by side.
std::mutex modelLoading;

// A 16-bit mono PCM WAV file as samples in -1..1, with its rate.
std::vector<float> readMonoWav(const std::string& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty result is how a WAV of another format shows up here, so it is turned into an error
    // that names the path.
    std::vector<float> samples = decodeWav(bytes, rate);
    if (samples.empty()) throw std::runtime_error(path + " is not 16-bit mono PCM WAV");
    return samples;
}

}  // namespace

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // The apostrophe counts as a letter, so "let's" stays one word. The cast to unsigned char
        // matters because isalnum is undefined for negative char values.
        if (std::isalnum(u) || c == '\'') {
            word.push_back(static_cast<char>(std::tolower(u)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A word is otherwise stored only when a separator follows it, so a text ending in a letter or
    // digit needs this last push.
    if (!word.empty()) words.push_back(word);
    return words;
}

int wordsInOrder(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    // Two rows replace the full subsequence table: after each said word, row[j] is the best match
    // count against the first j heard words. Slot 0 stays 0 and stands for no heard words, so an
    // empty transcript gives 0.
    std::vector<int> row(heard.size() + 1, 0), next(heard.size() + 1, 0);
    for (const std::string& s : said) {
        // A match extends the count from before both words; otherwise the better result of
        // dropping one of them is kept. For said "great work" and heard "great big work", the row
        // goes from 0 0 0 0 to 0 1 1 1 and then to 0 1 1 2, so the result is 2.
        for (size_t j = 0; j < heard.size(); ++j)
            next[j + 1] = s == heard[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
        std::swap(row, next);
    }
    return row.back();
}

struct SpeechRecogniser::Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
};

SpeechRecogniser::SpeechRecogniser() : decoder_(std::make_unique<Decoder>()) {
    std::lock_guard<std::mutex> lock(modelLoading);
    const std::string model = POCKETSPHINX_MODEL_DIR "/en-us";
    decoder_->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", (model + "/en-us").c_str(),
                                   "-lm", (model + "/en-us.lm.bin").c_str(), "-dict",
                                   (model + "/cmudict-en-us.dict").c_str(), "-cmn", "batch",
                                   "-remove_noise", "no",  // its noise estimate would carry over

                                   "-logfn", "/dev/null", nullptr);
    // ps stays null when either the config or the decoder fails, so the single test below catches
    // both cases.
    if (decoder_->config) decoder_->ps = ps_init(decoder_->config);
    if (!decoder_->ps) {
        // The destructor does not run when a constructor throws, so the config has to be released
        // here. The lock is still held at this point.
        if (decoder_->config) cmd_ln_free_r(decoder_->config);
        throw std::runtime_error("the speech recogniser could not load its model from " + model);
    }
}

// Neither handle can be null here, because the constructor throws unless both were made. It is
// defined in this file because unique_ptr needs the full Decoder type to delete it.
SpeechRecogniser::~SpeechRecogniser() {
    std::lock_guard<std::mutex> lock(modelLoading);
    ps_free(decoder_->ps);
    cmd_ln_free_r(decoder_->config);
}

std::string SpeechRecogniser::transcribe(const std::vector<float>& samples, int rate) {
    std::vector<float> at16k = resample(samples, rate, kModelRate);
    // The line as a listener hears it: with a moment of quiet on both sides.
    const size_t quiet = static_cast<size_t>(kModelRate * kQuietSeconds);
    std::vector<int16> pcm(quiet + at16k.size() + quiet, 0);
    // Clamping comes first because a sample beyond 1 would not fit in 16 bits after scaling. 1.0
    // becomes 32767 and -0.5 becomes -16384. The samples start after the leading quiet of 4800
    // zeros.
    for (size_t i = 0; i < at16k.size(); ++i)
        pcm[quiet + i] =
            static_cast<int16>(std::lround(std::clamp(at16k[i], -1.0f, 1.0f) * 32767.0f));
    // The three calls must run in this order, and the first failure skips the rest. The final TRUE
    // says the buffer is the whole utterance, which the batch cepstral mean needs.
    if (ps_start_utt(decoder_->ps) < 0 ||
        ps_process_raw(decoder_->ps, pcm.data(), pcm.size(), FALSE, TRUE) < 0 ||
        ps_end_utt(decoder_->ps) < 0)
        throw std::runtime_error("the speech recogniser failed");
    int32 score = 0;
    const char* hyp = ps_get_hyp(decoder_->ps, &score);
    // No hypothesis comes back as null and becomes an empty transcript, not an error, so the line
    // simply scores 0.
    return hyp ? hyp : "";
}

IntelligibilityReport measureIntelligibility(const std::string& sourcesDir,
                                             const std::string& voicesDir, int threads) {
    const std::vector<VoiceRow> rows = readVoiceList(sourcesDir + "/voices.list");
    IntelligibilityReport report;
    report.lines.resize(rows.size());
    std::atomic<size_t> next{0};
    // One slot per row lets workers record failures without a lock, since no two workers get the
    // same row.
    std::vector<std::string> errors(rows.size());
    std::mutex failing;
    std::string modelError;
    auto work = [&] {
        try {
            SpeechRecogniser recogniser;
            // The shared counter hands each row to exactly one worker. Results go to the row's own
            // index, so the report keeps list order however the threads interleave.
            for (size_t i = next++; i < rows.size(); i = next++) {
                LineScore& line = report.lines[i];
                line.name = rows[i].name;
                line.said = wordsOf(rows[i].words);
                try {
                    int rate = 0;
                    std::vector<float> samples =
                        readMonoWav(voicesDir + "/" + soundOutputName(rows[i].name), rate);
                    line.heard = recogniser.transcribe(samples, rate);
                    line.matched = wordsInOrder(line.said, wordsOf(line.heard));
                } catch (const std::exception& e) {
                    errors[i] = rows[i].name + ": " + e.what();
                }
            }
        } catch (const std::exception& e) {  // the model itself failed to load
            std::lock_guard<std::mutex> g(failing);
            modelError = e.what();
            // Moving the counter to the end stops the other workers from taking more rows; they
            // finish only the line in hand.
            next = rows.size();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    // A model failure is reported before any line's error. Among the lines, the first in list
    // order wins, so the message does not depend on thread timing.
    if (!modelError.empty()) throw std::runtime_error(modelError);
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    for (const LineScore& line : report.lines) {
        report.words += static_cast<int>(line.said.size());
        report.matched += line.matched;
    }
    return report;
}

std::string formatReport(const IntelligibilityReport& report) {
    std::ostringstream out;
    char buf[64];
    out << "matched/words share | words of the line | what the recogniser heard\n";
    for (const LineScore& line : report.lines) {
        std::snprintf(buf, sizeof buf, "%2d/%-2d %5.1f %% | ", line.matched,
                      static_cast<int>(line.said.size()),
                      line.said.empty() ? 0.0 : 100.0 * line.matched / line.said.size());
        out << buf;
        for (size_t i = 0; i < line.said.size(); ++i)
            out << (i ? " " : "") << line.said[i];
        out << " | " << (line.heard.empty() ? "(nothing)" : line.heard) << "\n";
    }
    std::snprintf(buf, sizeof buf, "total: %d of %d words heard in order (%.1f %%)\n",
                  report.matched, report.words, report.percent());
    out << buf;
    return out.str();
}

}  // namespace assetgen
