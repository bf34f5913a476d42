// asset_read_bench.cpp - reading the generated assets from their folder and
// from an application package, in the same run.
//
// The package is packed here with libzip as Android's packager packs it:
// pictures and sounds stored, the rest deflated, under assets/. Each benchmark
// reads every asset whole through engine::readAssetFile (the pictures also
// decoded through engine::loadPng) from the folder and from the package; the
// package is also read by 8 threads at once, as the renderer's decoders do,
// and opened (its directory listed) alone.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/image.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

// The folder and package lists are filled side by side: the same index names the same asset in
// both, so the two sets of benchmarks read the same files in the same order.
struct Locations {
    std::string package;
    std::vector<std::string> folder, inPackage, folderPictures, packagePictures;
    uint64_t bytes = 0;
};

bool storedByThePackager(const fs::path& file) {
    return file.extension() == ".png" || file.extension() == ".wav";
}

// Packs on the first call and returns the same lists afterwards. The static's initialisation runs
// once even with several threads calling, and main makes the first call, so packing is never
// inside a measurement.
const Locations& locations() {
    static const Locations found = [] {
        Locations l;
        const fs::path assets = engine::generatedAssetFolder();
        // The process id keeps two runs at the same time from writing the same package.
        l.package =
            (fs::temp_directory_path() / ("asset-bench-" + std::to_string(::getpid()) + ".apk"))
                .string();
        int code = 0;
        zip_t* zip = zip_open(l.package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(assets)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            names.push_back(name);
            l.bytes += entry.file_size();
            // Start 0 and length -1 take the whole file. This only registers the source; libzip
            // reads it when the archive is closed.
            const zip_int64_t index =
                zip_file_add(zip, ("assets/" + name).c_str(),
                             zip_source_file(zip, entry.path().c_str(), 0, -1), ZIP_FL_ENC_UTF_8);
            zip_set_file_compression(
                zip, static_cast<zip_uint64_t>(index),
                storedByThePackager(entry.path()) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        }
        // The package is compressed and written here, so it must come before usePackage opens it.
        zip_close(zip);
        // The shared folders must know the package before the loop below asks them for each
        // asset's path in it.
        engine::assetFolders().usePackage(l.package);
        for (const std::string& name : names) {
            l.folder.push_back((assets / name).string());
            l.inPackage.push_back(engine::assetFolders().find(name).value_or(""));
            if (fs::path(name).extension() == ".png") {
                l.folderPictures.push_back(l.folder.back());
                l.packagePictures.push_back(l.inPackage.back());
            }
        }
        return l;
    }();
    return found;
}

void readEach(benchmark::State& state, const std::vector<std::string>& files) {
    // Declared outside the loop, so one buffer serves all files; each thread has its own.
    std::vector<uint8_t> bytes;
    uint64_t total = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            if (!engine::readAssetFile(file, bytes, nullptr)) state.SkipWithError(file.c_str());
            total += bytes.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    // Counters are summed over threads, and kAvgThreads divides again: 8 threads with n files each
    // still report n.
    state.counters["files"] =
        benchmark::Counter(static_cast<double>(files.size()), benchmark::Counter::kAvgThreads);
}

void decodeEach(benchmark::State& state, const std::vector<std::string>& pictures) {
    for (auto _ : state) {
        for (const std::string& file : pictures) {
            engine::Image image;
            if (!engine::loadPng(file, image, nullptr)) state.SkipWithError(file.c_str());
            // Keeps the compiler from dropping a decode whose pixels nothing else uses.
            benchmark::DoNotOptimize(image.rgba.data());
        }
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}

void BM_ReadEveryAsset_Folder(benchmark::State& state) {
    readEach(state, locations().folder);
}
void BM_ReadEveryAsset_Package(benchmark::State& state) {
    readEach(state, locations().inPackage);
}
void BM_DecodeEveryPicture_Folder(benchmark::State& state) {
    decodeEach(state, locations().folderPictures);
}
void BM_DecodeEveryPicture_Package(benchmark::State& state) {
    decodeEach(state, locations().packagePictures);
}
void BM_OpenPackage(benchmark::State& state) {
    const std::string file = locations().package;
    engine::AssetFolders folders;  // its own: the others keep reading the shared one
    for (auto _ : state)
        benchmark::DoNotOptimize(folders.usePackage(file));
}

BENCHMARK(BM_ReadEveryAsset_Folder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEveryAsset_Package)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each of the 8 threads reads the whole set, so one iteration of all threads moves eight times the
// bytes; wall-clock time then shows what reading side by side gains.
BENCHMARK(BM_ReadEveryAsset_Folder)->Threads(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEveryAsset_Package)->Threads(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeEveryPicture_Folder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeEveryPicture_Package)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Returns before anything is packed, so a mistyped option leaves no package behind.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int quiet = engine::addLogSink([](std::string_view) {});  // a line per package opened
    // Packs now, with the log already silenced and no benchmark running, and keeps the path for
    // the removal at the end.
    const std::string package = locations().package;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    engine::removeLogSink(quiet);
    // Only after the last benchmark, since they read from this file until then.
    fs::remove(package);
    return 0;
}
