// The voice lines: Festival speaks each line with its HTS voice, run as its
// text2wave program (one process per line, so lines can be spoken side by
// side and each comes out the same whatever was spoken before it). The words
// travel in a temporary file, never on a command line; the result is
// resampled to the game's rate, trimmed of silence and levelled.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "audio.h"

extern char** environ;

namespace assetgen {
namespace {

// The voice, speaking a little slower than by default (0.85 of its rate),
// which small children follow more easily. Changing this changes the
// generator, so its fingerprint makes every voice line again.
const char* const kVoiceSetup =
    "(begin (voice_cmu_us_slt_arctic_hts)"
    " (set! hts_engine_params (append hts_engine_params (list (list \"-r\" 0.85)))))";
// The voice as it speaks by default.
const char* const kPlainVoice = "(voice_cmu_us_slt_arctic_hts)";

// Under the desktop mix's limiter ceiling (-1 dBFS).
constexpr float kPeakLimit = 0.89f;

// A temporary file that removes itself.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& suffix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("tidytot-voice-XXXXXX" + suffix)).string();
        int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) throw std::runtime_error("cannot make a temporary file: " + errnoText());
        close(fd);
        path_ = pattern;
    }
    ~TemporaryFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    static std::string errnoText() { return std::strerror(errno); }

  private:
    std::string path_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a program with the given arguments (no shell), its input and output
// on /dev/null; returns its exit status and what it wrote to stderr.
int run(const std::vector<std::string>& args, std::string& errors) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeFds[2];
    // Close-on-exec, so that programs started by other threads do not hold
    // this pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe: " + TemporaryFile::errnoText());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    }
    char buf[4096];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        errors.append(buf, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Cuts the silence before the first and after the last sound louder than a
// small share of the peak, keeping a short margin.
void trimSilence(std::vector<float>& s, int rate) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    const float threshold = peak * 0.02f;
    size_t begin = 0, end = s.size();
    while (begin < end && std::fabs(s[begin]) < threshold)
        ++begin;
    while (end > begin && std::fabs(s[end - 1]) < threshold)
        --end;
    const size_t pad = static_cast<size_t>(rate / 40);
    begin = begin > pad ? begin - pad : 0;
    end = std::min(s.size(), end + pad * 2);
    s = std::vector<float>(s.begin() + static_cast<long>(begin),
                           s.begin() + static_cast<long>(end));
}

// Every line equally loud (the root mean square of its louder half at
// `loudness`), unless its peak would then go above `peakLimit`.
void level(std::vector<float>& s, float loudness, float peakLimit) {
    std::vector<float> energy;
    energy.reserve(s.size());
    float peak = 0;
    for (float v : s) {
        energy.push_back(v * v);
        peak = std::max(peak, std::fabs(v));
    }
    if (peak <= 0) return;
    std::sort(energy.begin(), energy.end());
    double sum = 0;
    for (size_t i = energy.size() / 2; i < energy.size(); ++i)
        sum += energy[i];
    const double rms = std::sqrt(sum / static_cast<double>(energy.size() - energy.size() / 2));
    const float gain = std::min(static_cast<float>(loudness / rms), peakLimit / peak);
    for (float& v : s)
        v *= gain;
}

}  // namespace

std::vector<float> speak(const std::string& words, const VoiceSteps& steps, int& rate) {
    TemporaryFile text(".txt"), wave(".wav");
    {
        std::ofstream out(text.path(), std::ios::binary);
        out << words << "\n";
        if (!out) throw std::runtime_error("cannot write " + text.path());
    }
    std::string errors;
    int status = run({"text2wave", "-eval", steps.slower ? kVoiceSetup : kPlainVoice, "-o",
                      wave.path(), text.path()},
                     errors);
    std::vector<float> samples = decodeWav(readAll(wave.path()), rate);
    if (status != 0 || samples.empty())
        throw std::runtime_error("Festival's text2wave could not speak \"" + words + "\" (status " +
                                 std::to_string(status) + ")" +
                                 (errors.empty() ? "" : ": " + errors));
    if (steps.resampled) {
        samples = resample(samples, rate, kSampleRate);
        rate = kSampleRate;
    }
    if (steps.trimmed) trimSilence(samples, rate);
    if (steps.levelled) {
        level(samples, steps.loudness, kPeakLimit);
        float peak = 0;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        normalise(samples, peak);  // keeps the level; fades the edges
    }
    return samples;
}

std::vector<float> speak(const std::string& words) {
    int rate = 0;
    return speak(words, VoiceSteps{}, rate);
}

}  // namespace assetgen
