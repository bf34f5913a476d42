// The generation run: fingerprints, the job pool, progress and the summary.
#include "generator.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "audio.h"
#include "fingerprint.h"
#include "painters.h"
#include "particles.h"
#include "png_unfiltered.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Everything made by this build of the generator changes when its code does.
std::string toolFingerprint() {
    // On Linux this path is the running executable, so a changed binary alters every fingerprint
    // and all outputs are made again.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return hashText(hashBytes(all.str()));
}

// The output name is also the key in the fingerprint store. A make function reports failure only
// by throwing.
struct Job {
    std::string output;  // file name in the output folder
    std::string fingerprint;
    std::function<void(const std::string& path)> make;  // writes the file atomically
};

void writePng(cairo_surface_t* surface, const std::string& path) {
    const std::string temporary = temporaryNameFor(path);
    std::string why;
    if (!writeUnfiltered(surface, temporary, &why)) {
        std::error_code ec;
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot write " + path + ": " + why);
    }
    commitTemporary(temporary, path);
}

// Switches unit at 1048576 bytes: 1536 gives "1.5 KiB", 1048576 gives "1.0 MiB".
std::string humanSize(uint64_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f MiB", bytes / (1024.0 * 1024.0));
    else
        std::snprintf(buf, sizeof buf, "%.1f KiB", bytes / 1024.0);
    return buf;
}

}  // namespace

// Adds the checks that need more than one source: painter names against the registry, recipes
// against the known ones, and particle textures against the picture names. The first mismatch
// throws with the place of the offending row.
Sources loadSources(const std::string& dir) {
    const PainterRegistry& registry = painters();
    Sources s = readSources(dir, [&](const std::string& n) { return registry.find(n) != nullptr; });
    for (const EffectRow& e : s.effects)
        if (!knownRecipe(e.recipe))
            throw SourceError(e.where, "unknown recipe \"" + e.recipe + "\"");
    // Every texture a particle file names must be a picture of the manifest.
    std::set<std::string> pictures;
    for (const PictureRow& p : s.pictures)
        pictures.insert(p.name);
    for (const ParticleDef& d : s.particles)
        for (const auto& [key, value] : d.keys)
            if (key == "textureFileName" && !pictures.count(value))
                throw SourceError(d.where, "texture \"" + value + "\" is not in the manifest");
    return s;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t* paintPicture(const PictureRow& row) {
    const Painter* painter = painters().find(row.painter);
    if (!painter) throw SourceError(row.where, "unknown painter \"" + row.painter + "\"");
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, row.width, row.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Canvas canvas(cr, row);
    (*painter)(canvas);
    // A cairo context keeps its first error, so one check after the painter covers all its drawing
    // calls. The status has to be read before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw SourceError(row.where,
                          std::string("drawing failed: ") + cairo_status_to_string(status));
    }
    cairo_surface_flush(surface);
    return surface;
}

GenerationReport generate(const GeneratorOptions& options) {
    auto started = std::chrono::steady_clock::now();
    Sources sources = loadSources(options.sources);  // throws before anything is written

    fs::create_directories(options.out);
    removeStaleTemporaries(options.out);
    FingerprintStore store(options.out);
    store.load();
    const std::string tool = toolFingerprint();
    auto fingerprint = [&](const std::string& kind, const std::string& text,
                           const std::string& extra = "") {
        return hashText(hashBytes(kind + "\n" + text + "\n" + extra + "\n" + tool));
    };

    std::vector<Job> all;
    for (const PictureRow& row : sources.pictures)
        all.push_back({row.name, fingerprint("picture", row.text), [row](const std::string& path) {
                           cairo_surface_t* s = paintPicture(row);
                           try {
                               writePng(s, path);
                           } catch (...) {
                               cairo_surface_destroy(s);
                               throw;
                           }
                           cairo_surface_destroy(s);
                       }});
    for (const ParticleDef& def : sources.particles)
        all.push_back({def.name, fingerprint("particle", def.text), [def](const std::string& path) {
                           writeFileAtomically(path, particlePlist(def));
                       }});
    for (const VoiceRow& row : sources.voices)
        all.push_back({soundOutputName(row.name), fingerprint("voice", row.words),
                       [row](const std::string& path) {
                           writeFileAtomically(path, encodeWav(speak(row.words)));
                       }});
    for (const EffectRow& row : sources.effects)
        all.push_back({soundOutputName(row.name), fingerprint("effect", row.text, row.extraInput),
                       [row](const std::string& path) {
                           writeFileAtomically(path, encodeWav(synthesiseEffect(row)));
                       }});

    GenerationReport report;
    report.outputs = static_cast<int>(all.size());
    std::vector<const Job*> todo;
    for (const Job& job : all)
        if (!store.upToDate(job.output, job.fingerprint)) todo.push_back(&job);
    // A voice waits longest (a speech process of its own): start them first so
    // that they spread over the threads and overlap with the pictures.
    std::stable_partition(todo.begin(), todo.end(), [](const Job* j) {
        return j->output.size() > 4 && j->output.substr(j->output.size() - 4) == ".wav";
    });

    int threads = options.jobs > 0
                      ? options.jobs
                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::max(1, std::min<int>(threads, static_cast<int>(todo.size())));
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    std::mutex lock;
    std::condition_variable progress;
    std::vector<std::string> errors;
    auto make = [&](const Job& job) {
        std::string path = (fs::path(options.out) / job.output).string();
        try {
            job.make(path);
            std::lock_guard<std::mutex> g(lock);
            store.set(job.output, job.fingerprint);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> g(lock);
            errors.push_back(job.output + ": " + e.what());
            store.forget(job.output);
        }
        ++done;
        progress.notify_one();
    };
    auto worker = [&] {
        for (;;) {
            size_t i = next++;
            if (i >= todo.size()) break;
            make(*todo[i]);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads && !todo.empty(); ++t)
        pool.emplace_back(worker);

    const bool tty = isatty(fileno(stdout));
    int shownPercent = -1;
    double shownAt = 0;
    auto show = [&](bool last) {
        if (options.quiet || todo.empty()) return;
        int n = done.load(), total = static_cast<int>(todo.size());
        int percent = 100 * n / total;
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (last && shownPercent == 100 && !tty) return;
        // Into a log: a line at the start, at every tenth done and every few
        // seconds between, so that a slow step is seen to move from its start.
        constexpr double kQuietestSeconds = 4;
        if (!tty && !last && shownPercent >= 0 && percent / 10 == shownPercent / 10 &&
            elapsed - shownAt < kQuietestSeconds)
            return;
        shownPercent = percent;
        shownAt = elapsed;
        std::printf("%sassetgen: [%3d%%] %d/%d files, %.1f s%s", tty ? "\r" : "", percent, n, total,
                    elapsed, tty && !last ? "" : "\n");
        std::fflush(stdout);
    };
    show(false);
    while (done.load() < static_cast<int>(todo.size())) {
        std::unique_lock<std::mutex> g(lock);
        progress.wait_for(g, std::chrono::milliseconds(150));
        g.unlock();
        show(false);
    }
    for (std::thread& t : pool)
        t.join();
    show(true);

    // Outputs made by an earlier run that no source names any more.
    std::set<std::string> wanted;
    for (const Job& job : all)
        wanted.insert(job.output);
    std::vector<std::string> stale;
    for (const auto& [name, fp] : store.entries())
        if (!wanted.count(name)) stale.push_back(name);
    for (const std::string& name : stale) {
        std::error_code ec;
        fs::remove(fs::path(options.out) / name, ec);
        store.forget(name);
        ++report.removed;
    }
    store.save();

    for (const Job& job : all) {
        std::error_code ec;
        auto size = fs::file_size(fs::path(options.out) / job.output, ec);
        if (!ec) report.totalBytes += size;
    }
    report.regenerated = done.load() - static_cast<int>(errors.size());
    report.failed = static_cast<int>(errors.size());
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const std::string& e : errors)
        std::fprintf(stderr, "assetgen: error: %s\n", e.c_str());
    std::printf(
        "assetgen: %d outputs (%zu pictures, %zu particle files, %zu sounds): "
        "%d made, %d up to date, %d removed%s\n",
        report.outputs, sources.pictures.size(), sources.particles.size(),
        sources.voices.size() + sources.effects.size(), report.regenerated,
        report.outputs - static_cast<int>(todo.size()), report.removed,
        report.failed ? (", " + std::to_string(report.failed) + " FAILED").c_str() : "");
    std::printf("assetgen: generation took %.2f s; generated assets total %s in %s\n",
                report.seconds, humanSize(report.totalBytes).c_str(), options.out.c_str());
    if (report.failed == 0 && !options.stamp.empty()) writeFileAtomically(options.stamp, "done\n");
    return report;
}

}  // namespace assetgen
