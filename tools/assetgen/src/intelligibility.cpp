// The speech recogniser and the word matching behind the intelligibility
// benchmark and test.
#include "intelligibility.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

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

// Takes voice lines from their WAVs or straight from the speech synthesiser, has a recogniser
// write down what it hears, and scores each line by the words that survive in order.
// readVoiceLines and speakVoiceLines both yield SpokenLine values, which measureIntelligibility
// hands out to worker threads. Each worker owns one SpeechRecogniser, and wordsOf splits the
// script and the transcript alike before wordsInOrder compares them. Workers share a counter and
// write to separate slots, so results stay in list order. The one state shared by the recognisers
// here is the lock around loading and freeing.
constexpr int kModelRate = 16000;
constexpr double kQuietSeconds = 0.3;

// Loading and freeing a decoder touch the library's global log file: one at a
// time. Decoding itself runs side by side.
std::mutex modelLoading;

// A 16-bit mono PCM WAV file as samples in -1..1, with its rate.
std::vector<float> readMonoWav(const std::string& path, int& rate) {
    // Binary mode matters because text mode may translate bytes on some platforms and damage the
    // samples.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples = decodeWav(bytes, rate);
    // An empty result is the only sign of failure looked at here, so it must not go on as a silent
    // line.
    if (samples.empty()) throw std::runtime_error(path + " is not 16-bit mono PCM WAV");
    return samples;
}

// Runs work(0) .. work(count - 1) on `threads` threads side by side.
template <typename Work>
void forEachSideBySide(size_t count, int threads, const Work& work) {
    // Work must not throw: an exception that leaves a thread function ends the whole program. The
    // callers' lambda therefore has to catch its own.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            // The atomic increment returns the old value, so no index is given out twice. With 3
            // items and 2 threads the counter ends at 5, as each thread takes one index past the
            // end before it stops.
            for (size_t i = next++; i < count; i = next++)
                work(i);
        });
    // The threads hold references to the counter and to work, so they must be joined before this
    // function returns.
    for (std::thread& t : pool)
        t.join();
}

}  // namespace

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // isalnum and tolower are undefined for negative values, which a plain char can hold for
        // bytes above 127.
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'') {
            word.push_back(static_cast<char>(std::tolower(u)));
        } else if (!word.empty()) {
            // Only a non-empty word is stored, so runs of spaces or punctuation make no empty
            // entries. A hyphen also separates: "well-done" gives well and done.
            words.push_back(word);
            word.clear();
        }
    }
    // A text that ends in a letter has no separator after it to store its last word.
    if (!word.empty()) words.push_back(word);
    return words;
}

int wordsInOrder(const std::vector<std::string>& said, const std::vector<std::string>& heard) {
    // row[j] is the best count for the said words handled so far against the first j heard words.
    // Index 0 stays 0 in both rows, which covers an empty transcript.
    std::vector<int> row(heard.size() + 1, 0), next(heard.size() + 1, 0);
    for (const std::string& s : said) {
        // A match extends the count before both words; otherwise the better of skipping either
        // word is kept. For "great work" against "great big work" the row becomes 0 1 1 1 and then
        // 0 1 1 2, so the result is 2.
        for (size_t j = 0; j < heard.size(); ++j)
            next[j + 1] = s == heard[j] ? row[j] + 1 : std::max(row[j + 1], next[j]);
        std::swap(row, next);
    }
    return row.back();
}

const char* settingsName(RecogniserSettings settings) {
    return settings == RecogniserSettings::Forgiving ? "forgiving" : "defaults";
}

// Defined here so that the header needs no pocketsphinx types. The struct has no destructor of its
// own; SpeechRecogniser frees both handles.
struct SpeechRecogniser::Decoder {
    RecogniserSettings settings = RecogniserSettings::Forgiving;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    std::vector<mfcc_t> initialMean;  // the running cepstral mean's start
};

SpeechRecogniser::SpeechRecogniser(RecogniserSettings settings)
    : decoder_(std::make_unique<Decoder>()) {
    std::lock_guard<std::mutex> lock(modelLoading);
    decoder_->settings = settings;
    const std::string model = POCKETSPHINX_MODEL_DIR "/en-us";
    const std::string hmm = model + "/en-us", lm = model + "/en-us.lm.bin",
                      dict = model + "/cmudict-en-us.dict";
    decoder_->config =
        settings == RecogniserSettings::Forgiving
            ? cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                          dict.c_str(), "-cmn", "batch", "-remove_noise", "no", "-logfn",
                          "/dev/null", nullptr)
            : cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                          dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (decoder_->config) decoder_->ps = ps_init(decoder_->config);
    // Catches a failed configuration as well as a failed ps_init, since ps stays null in both
    // cases.
    if (!decoder_->ps) {
        // The destructor does not run for an object whose constructor throws, so the configuration
        // has to be released here.
        if (decoder_->config) cmd_ln_free_r(decoder_->config);
        throw std::runtime_error("the speech recogniser could not load its model from " + model);
    }
    // Must be read before the first line is decoded, because live decoding moves this mean.
    cmn_t* mean = ps_get_feat(decoder_->ps)->cmn_struct;
    decoder_->initialMean.resize(static_cast<size_t>(mean->veclen));
    cmn_live_get(mean, decoder_->initialMean.data());
}

SpeechRecogniser::~SpeechRecogniser() {
    // Takes the same lock as the constructor. Both handles are set by now, as construction throws
    // otherwise.
    std::lock_guard<std::mutex> lock(modelLoading);
    ps_free(decoder_->ps);
    cmd_ln_free_r(decoder_->config);
}

std::string SpeechRecogniser::transcribe(const std::vector<float>& samples, int rate) {
    std::vector<float> at16k = resample(samples, rate, kModelRate);
    // The line as a listener hears it: with a moment of quiet on both sides.
    const size_t quiet = static_cast<size_t>(kModelRate * kQuietSeconds);
    // The buffer starts as zeros, so only the middle needs filling. The quiet is 4800 samples a
    // side: a line of 16000 samples becomes 25600.
    std::vector<int16> pcm(quiet + at16k.size() + quiet, 0);
    // Clamping comes first because resampling can overshoot the range, and a value beyond 16 bits
    // would not survive the cast. Full scale maps to 32767 and -32767.
    for (size_t i = 0; i < at16k.size(); ++i)
        pcm[quiet + i] =
            static_cast<int16>(std::lround(std::clamp(at16k[i], -1.0f, 1.0f) * 32767.0f));
    ps_decoder_t* ps = decoder_->ps;
    // Forgets the noise estimate, which the speech detector keeps whether or
    // not noise is removed.
    ps_start_stream(ps);
    // Collects the outcome of the start and feed calls of both branches, so one check further down
    // covers them.
    bool ok = true;
    if (decoder_->settings == RecogniserSettings::Forgiving) {
        // The whole line at once: its cepstral mean is its own.
        ok = ps_start_utt(ps) >= 0 && ps_process_raw(ps, pcm.data(), pcm.size(), FALSE, TRUE) >= 0;
    } else {
        // Streamed in blocks as a live listener gets it, from the running
        // mean a freshly started recogniser has.
        cmn_live_set(ps_get_feat(ps)->cmn_struct, decoder_->initialMean.data());
        ok = ps_start_utt(ps) >= 0;
        constexpr size_t kBlock = 2048;
        // The last block may be shorter: 25600 samples go out as 12 blocks of 2048 and one of
        // 1024. The loop ends at the first failed block.
        for (size_t at = 0; ok && at < pcm.size(); at += kBlock)
            ok = ps_process_raw(ps, pcm.data() + at, std::min(kBlock, pcm.size() - at), FALSE,
                                FALSE) >= 0;
    }
    if (!ok || ps_end_utt(ps) < 0) throw std::runtime_error("the speech recogniser failed");
    int32 score = 0;
    // The hypothesis is null when nothing was recognised. That gives an empty transcript, not an
    // error, and the line simply matches no words.
    const char* hyp = ps_get_hyp(ps, &score);
    return hyp ? hyp : "";
}

std::vector<SpokenLine> readVoiceLines(const std::string& sourcesDir,
                                       const std::string& voicesDir) {
    std::vector<SpokenLine> lines;
    for (const VoiceRow& row : readVoiceList(sourcesDir + "/voices.list")) {
        SpokenLine line{row.name, row.words, {}, 0};
        line.samples = readMonoWav(voicesDir + "/" + soundOutputName(row.name), line.rate);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<SpokenLine> speakVoiceLines(const std::string& sourcesDir, const VoiceSteps& steps,
                                        int threads) {
    std::vector<SpokenLine> lines;
    // The vector gets its full size before the threads start, since each thread writes into its
    // own element and growth would move them.
    for (const VoiceRow& row : readVoiceList(sourcesDir + "/voices.list"))
        lines.push_back({row.name, row.words, {}, 0});
    // One slot per line, so threads can record failures without a lock.
    std::vector<std::string> errors(lines.size());
    forEachSideBySide(lines.size(), threads, [&](size_t i) {
        try {
            lines[i].samples = speak(lines[i].words, steps, lines[i].rate);
        } catch (const std::exception& e) {
            errors[i] = lines[i].name + ": " + e.what();
        }
    });
    // Reports the first failure in list order, whichever thread finished first. The other lines
    // have still been spoken by then.
    for (const std::string& e : errors)
        if (!e.empty()) throw std::runtime_error(e);
    return lines;
}

IntelligibilityReport measureIntelligibility(const std::vector<SpokenLine>& lines,
                                             RecogniserSettings settings, int threads) {
    IntelligibilityReport report;
    report.lines.resize(lines.size());
    std::atomic<size_t> next{0};
    std::mutex failing;
    std::string error;
    auto work = [&] {
        try {
            // Built once per thread and reused for the lines it claims, so the model is not loaded
            // per line. It sits inside the try so that a missing model reaches the caller as an
            // exception.
            SpeechRecogniser recogniser(settings);
            for (size_t i = next++; i < lines.size(); i = next++) {
                LineScore& score = report.lines[i];
                score.name = lines[i].name;
                score.said = wordsOf(lines[i].words);
                score.heard = recogniser.transcribe(lines[i].samples, lines[i].rate);
                score.matched = wordsInOrder(score.said, wordsOf(score.heard));
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(failing);
            error = e.what();
            // Moves the counter to the end so that the other workers stop after their current
            // line.
            next = lines.size();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back(work);
    for (std::thread& t : pool)
        t.join();
    if (!error.empty()) throw std::runtime_error(error);
    // Totals are added up after the join, so they need no lock. They pool words, not line shares:
    // 1 of 1 and 1 of 3 give 2 of 4, or 50 %.
    for (const LineScore& line : report.lines) {
        report.words += static_cast<int>(line.said.size());
        report.matched += line.matched;
    }
    return report;
}

IntelligibilityReport measureIntelligibility(const std::string& sourcesDir,
                                             const std::string& voicesDir, int threads,
                                             RecogniserSettings settings) {
    return measureIntelligibility(readVoiceLines(sourcesDir, voicesDir), settings, threads);
}

std::string formatReport(const IntelligibilityReport& report) {
    std::ostringstream out;
    char buf[64];
    out << "matched/words share | words of the line | what the recogniser heard\n";
    for (const LineScore& line : report.lines) {
        // Only the numbers go through the fixed buffer; words and transcript have no length limit
        // and go straight to the stream. A line without words shows 0.0 instead of dividing by
        // zero.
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
