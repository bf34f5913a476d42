// voice_bench: transcribes every generated voice line with an offline speech
// recogniser and prints, per line, the words heard and the words matched, and
// the share of all words heard in order; then times the transcription.
//   voice_bench [--voices DIR] [--sources DIR] [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "intelligibility.h"

namespace {

std::string voicesDir = VOICE_BENCH_GENERATED;
std::string sourcesDir = VOICE_BENCH_SOURCES;

void BM_TranscribeEveryLine(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    assetgen::IntelligibilityReport report;
    for (auto _ : state)
        report = assetgen::measureIntelligibility(sourcesDir, voicesDir, threads);
    state.counters["lines"] = static_cast<double>(report.lines.size());
    state.counters["words"] = report.words;
    state.counters["matched"] = report.matched;
    state.counters["heard_pct"] = report.percent();
}
BENCHMARK(BM_TranscribeEveryLine)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--voices") && i + 1 < argc)
            voicesDir = argv[++i];
        else if (!std::strcmp(argv[i], "--sources") && i + 1 < argc)
            sourcesDir = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    try {
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        assetgen::IntelligibilityReport report =
            assetgen::measureIntelligibility(sourcesDir, voicesDir, threads);
        std::printf("voices in %s\n%s", voicesDir.c_str(), assetgen::formatReport(report).c_str());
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
