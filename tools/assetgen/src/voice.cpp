// The voice lines: espeak-ng speaks each line in a bright, slow, child-friendly
// voice; the result is trimmed of silence and given a gentle level.
#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <mutex>
#include <stdexcept>

#include "audio.h"

namespace assetgen {
namespace {

std::mutex speechMutex;  // the speech engine keeps global state
int engineRate = 0;
std::vector<short>* capture = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && capture) capture->insert(capture->end(), wav, wav + count);
    return 0;
}

void startEngine() {
    if (engineRate > 0) return;
    engineRate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (engineRate <= 0) throw std::runtime_error("espeak-ng could not start");
    espeak_SetSynthCallback(collect);
    if (espeak_SetVoiceByName("en-us+f4") != EE_OK && espeak_SetVoiceByName("en") != EE_OK)
        throw std::runtime_error("espeak-ng has no English voice");
    espeak_SetParameter(espeakRATE, 128, 0);  // slow and clear
    espeak_SetParameter(espeakPITCH, 78, 0);  // high, bright
    espeak_SetParameter(espeakRANGE, 88, 0);  // lively intonation
    espeak_SetParameter(espeakWORDGAP, 1, 0);
}

// Linear resampling from the engine's rate to ours.
std::vector<float> resample(const std::vector<short>& in, int from, int to) {
    std::vector<float> out;
    if (in.empty()) return out;
    double step = static_cast<double>(from) / to;
    size_t n = static_cast<size_t>(in.size() / step);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        double pos = i * step;
        size_t a = static_cast<size_t>(pos);
        size_t b = std::min(a + 1, in.size() - 1);
        double t = pos - a;
        out.push_back(static_cast<float>((in[a] * (1 - t) + in[b] * t) / 32768.0));
    }
    return out;
}

void trimSilence(std::vector<float>& s) {
    const float threshold = 0.01f;
    size_t begin = 0, end = s.size();
    while (begin < end && std::fabs(s[begin]) < threshold)
        ++begin;
    while (end > begin && std::fabs(s[end - 1]) < threshold)
        --end;
    size_t pad = kSampleRate / 50;
    begin = begin > pad ? begin - pad : 0;
    end = std::min(s.size(), end + pad * 2);
    s = std::vector<float>(s.begin() + static_cast<long>(begin),
                           s.begin() + static_cast<long>(end));
}

}  // namespace

std::vector<float> speak(const std::string& words) {
    std::vector<short> raw;
    int rate;
    {
        std::lock_guard<std::mutex> lock(speechMutex);
        startEngine();
        capture = &raw;
        espeak_ERROR err = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, nullptr);
        espeak_Synchronize();
        capture = nullptr;
        if (err != EE_OK) throw std::runtime_error("espeak-ng could not speak \"" + words + "\"");
        rate = engineRate;
    }
    std::vector<float> samples = resample(raw, rate, kSampleRate);
    if (samples.empty()) throw std::runtime_error("espeak-ng said nothing for \"" + words + "\"");
    trimSilence(samples);
    normalise(samples, 0.89f);
    return samples;
}

}  // namespace assetgen
