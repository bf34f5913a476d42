// voice_bench: transcribes every generated voice line with an offline speech
// recogniser, under its forgiving settings and under its defaults, next to
// the same lines spoken by the raw voice (its own rate and defaults, nothing
// done after synthesis). Prints the share of words heard in order for each,
// then per line the words heard; with --steps, the share with each step after
// synthesis alone and with each left out. Then times the transcription.
//   voice_bench [--voices DIR] [--sources DIR] [--steps] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "intelligibility.h"

namespace {

using assetgen::RecogniserSettings;

std::string voicesDir = VOICE_BENCH_GENERATED;
std::string sourcesDir = VOICE_BENCH_SOURCES;
const RecogniserSettings kBothSettings[] = {RecogniserSettings::Forgiving,
                                            RecogniserSettings::Defaults};

std::string share(const assetgen::IntelligibilityReport& r) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%3d/%-3d %5.1f %%", r.matched, r.words, r.percent());
    return buf;
}

// One row of the side-by-side table: the lines rated under both settings.
std::vector<assetgen::IntelligibilityReport> rate(const std::vector<assetgen::SpokenLine>& lines,
                                                  int threads) {
    std::vector<assetgen::IntelligibilityReport> reports;
    for (RecogniserSettings s : kBothSettings)
        reports.push_back(assetgen::measureIntelligibility(lines, s, threads));
    return reports;
}

void printRow(const char* what, const std::vector<assetgen::IntelligibilityReport>& reports) {
    std::printf("%-26s", what);
    for (const auto& r : reports)
        std::printf(" | %-17s", share(r).c_str());
    std::printf("\n");
    std::fflush(stdout);
}

void printHeader() {
    std::printf("%-26s", "words heard in order");
    for (RecogniserSettings s : kBothSettings)
        std::printf(" | %-17s", assetgen::settingsName(s));
    std::printf("\n");
}

// The lines spoken again with each step after synthesis alone, then with each
// left out.
void printSteps(int threads) {
    struct Step {
        const char* name;
        assetgen::VoiceSteps steps;
    };
    assetgen::VoiceSteps louder;
    louder.loudness = 2 * assetgen::kVoiceLoudness;
    const Step table[] = {
        {"raw voice", {false, false, false, false}},
        {"slower (-r 0.85) alone", {true, false, false, false}},
        {"resampled alone", {false, true, false, false}},
        {"silence trimmed alone", {false, false, true, false}},
        {"levelled alone", {false, false, false, true}},
        {"every step but slower", {false, true, true, true}},
        {"every step but resampled", {true, false, true, true}},
        {"every step but trimmed", {true, true, false, true}},
        {"every step but levelled", {true, true, true, false}},
        {"every step (as shipped)", {}},
        {"every step, twice as loud", louder},
    };
    std::printf("\nthe steps after synthesis, alone and left out, spoken again\n");
    printHeader();
    for (const Step& step : table)
        printRow(step.name,
                 rate(assetgen::speakVoiceLines(sourcesDir, step.steps, threads), threads));
}

void BM_TranscribeEveryLine(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const auto settings = static_cast<RecogniserSettings>(state.range(1));
    const std::vector<assetgen::SpokenLine> lines = assetgen::readVoiceLines(sourcesDir, voicesDir);
    assetgen::IntelligibilityReport report;
    for (auto _ : state)
        report = assetgen::measureIntelligibility(lines, settings, threads);
    state.SetLabel(assetgen::settingsName(settings));
    state.counters["lines"] = static_cast<double>(report.lines.size());
    state.counters["heard_pct"] = report.percent();
}
BENCHMARK(BM_TranscribeEveryLine)
    ->ArgsProduct({{1, 2},
                   {static_cast<int>(RecogniserSettings::Forgiving),
                    static_cast<int>(RecogniserSettings::Defaults)}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    bool steps = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--voices") && i + 1 < argc)
            voicesDir = argv[++i];
        else if (!std::strcmp(argv[i], "--sources") && i + 1 < argc)
            sourcesDir = argv[++i];
        else if (!std::strcmp(argv[i], "--steps"))
            steps = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    try {
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const auto shipped = rate(assetgen::readVoiceLines(sourcesDir, voicesDir), threads);
        const auto raw = rate(
            assetgen::speakVoiceLines(sourcesDir, {false, false, false, false}, threads), threads);
        std::printf("voices in %s\n", voicesDir.c_str());
        printHeader();
        printRow("these lines", shipped);
        printRow("raw voice, same lines", raw);
        std::printf("%-26s", "these lines - raw voice");
        for (size_t i = 0; i < shipped.size(); ++i)
            std::printf(" | %+5.1f points     ", shipped[i].percent() - raw[i].percent());
        std::printf("\n");
        for (size_t i = 0; i < shipped.size(); ++i)
            std::printf("\nthese lines, %s settings\n%s", assetgen::settingsName(kBothSettings[i]),
                        assetgen::formatReport(shipped[i]).c_str());
        if (steps) printSteps(threads);
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "voice_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
