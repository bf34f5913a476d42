// Synthesised sound effects and WAV encoding. Every effect is built from a few
// plain ingredients (sine and bell tones, pitch sweeps, filtered noise,
// envelopes) with a random source seeded by the effect's name, so a build
// always makes the same sound.
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

#include "fingerprint.h"

namespace assetgen {
namespace {

constexpr double kTau = 2 * M_PI;

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 255));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

struct Synth {
    std::vector<float> out;
    std::mt19937 rng;
    explicit Synth(double seconds, uint32_t seed)
        : out(static_cast<size_t>(seconds * kSampleRate), 0.0f), rng(seed) {}
    double noise() { return std::uniform_real_distribution<double>(-1, 1)(rng); }
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    size_t at(double t) const { return static_cast<size_t>(std::max(0.0, t) * kSampleRate); }

    // A tone whose frequency glides from f0 to f1, with an attack and an
    // exponential decay.
    void tone(double start, double length, double f0, double f1, double gain, double decay,
              double attack = 0.004, double harmonics = 0) {
        double phase = 0;
        size_t n = at(length);
        for (size_t i = 0; i < n && at(start) + i < out.size(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            double f = f0 * std::pow(f1 / f0, t / length);
            phase += kTau * f / kSampleRate;
            double env = std::min(1.0, t / attack) * std::exp(-t * decay);
            double tail = std::min(1.0, (length - t) / 0.01);
            double v = std::sin(phase) + harmonics * std::sin(2 * phase) * 0.5 +
                       harmonics * std::sin(3 * phase) * 0.25;
            out[at(start) + i] += static_cast<float>(gain * env * tail * v);
        }
    }
    // A bell: inharmonic partials with their own decays.
    void bell(double start, double freq, double gain, double length = 0.9) {
        static const double ratio[] = {1.0, 2.0, 2.76, 5.4};
        static const double level[] = {1.0, 0.45, 0.3, 0.12};
        static const double decay[] = {5.0, 8.0, 11.0, 18.0};
        for (int p = 0; p < 4; ++p)
            tone(start, length, freq * ratio[p], freq * ratio[p], gain * level[p], decay[p], 0.002);
    }
    // Noise through a band-pass whose centre glides from c0 to c1 Hz; `shape`
    // gives the envelope at time fraction x (0..1).
    void noiseBand(double start, double length, double c0, double c1, double q, double gain,
                   const std::function<double(double)>& shape) {
        double low = 0, band = 0;
        size_t n = at(length);
        for (size_t i = 0; i < n && at(start) + i < out.size(); ++i) {
            double x = static_cast<double>(i) / n;
            double centre = c0 * std::pow(c1 / c0, x);
            // The filter stays stable only below about a sixth of the sample rate.
            double f = 2 * std::sin(M_PI * std::min(centre, kSampleRate * 0.16) / kSampleRate);
            double high = noise() - low - q * band;
            band += f * high;
            low += f * band;
            out[at(start) + i] += static_cast<float>(gain * shape(x) * band);
        }
    }
    void thud(double start, double freq, double gain) {
        tone(start, 0.25, freq * 1.8, freq, gain, 18, 0.002);
        noiseBand(start, 0.05, 600, 200, 1.2, gain * 0.6, [](double x) { return 1 - x; });
    }
};

double param(const EffectRow& row, const std::string& key, double fallback) {
    auto it = row.params.find(key);
    if (it == row.params.end()) return fallback;
    try {
        size_t used = 0;
        double v = std::stod(it->second, &used);
        if (used == it->second.size()) return v;
    } catch (const std::exception&) {
    }
    throw SourceError(row.where, "parameter \"" + key + "\" wants a number");
}

uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

using Recipe = std::function<std::vector<float>(const EffectRow&, uint32_t)>;

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"tap",
         [](const EffectRow& r, uint32_t seed) {
             double f = param(r, "pitch", 900);
             Synth s(0.14, seed);
             s.tone(0, 0.12, f * 1.7, f, 0.9, 38, 0.001, 0.3);
             s.noiseBand(0, 0.015, 4000, 2500, 0.8, 0.5, [](double x) { return 1 - x; });
             return s.out;
         }},
        {"pop",
         [](const EffectRow& r, uint32_t seed) {
             double f = param(r, "pitch", 500);
             Synth s(0.16, seed);
             s.tone(0, 0.1, f * 0.6, f * 2.6, 0.9, 25, 0.002);
             s.tone(0.03, 0.1, f * 1.5, f * 3.2, 0.3, 30, 0.002);
             return s.out;
         }},
        {"click",
         [](const EffectRow& r, uint32_t seed) {
             double f = param(r, "pitch", 1200);
             Synth s(0.2, seed);
             s.tone(0, 0.08, f, f * 0.9, 0.7, 45, 0.001, 0.4);
             s.tone(0.06, 0.12, f * 1.5, f * 1.5, 0.5, 30, 0.001, 0.2);
             return s.out;
         }},
        {"drop",
         [](const EffectRow& r, uint32_t seed) {
             double f = param(r, "pitch", 1000);
             Synth s(0.55, seed);
             s.thud(0, param(r, "body", 140), 0.9);
             s.bell(0.04, f, 0.35, 0.5);
             s.bell(0.1, f * 1.5, 0.25, 0.45);
             return s.out;
         }},
        {"whoosh",
         [](const EffectRow& r, uint32_t seed) {
             double len = param(r, "length", 0.45);
             Synth s(len + 0.05, seed);
             s.noiseBand(0, len, param(r, "from", 400), param(r, "to", 2500), 0.35, 0.9,
                         [](double x) { return std::sin(M_PI * x) * std::sin(M_PI * x); });
             return s.out;
         }},
        {"sparkle",
         [](const EffectRow& r, uint32_t seed) {
             double len = param(r, "length", 1.0);
             int notes = static_cast<int>(param(r, "notes", 12));
             Synth s(len + 0.7, seed);
             static const double scale[] = {1.0, 9.0 / 8, 5.0 / 4, 3.0 / 2, 5.0 / 3, 2.0};
             double base = param(r, "pitch", 1320);
             for (int i = 0; i < notes; ++i) {
                 double t = len * i / notes + s.uniform(0, 0.03);
                 double f = base * scale[static_cast<int>(s.uniform(0, 5.99))] *
                            (s.uniform(0, 1) < 0.4 ? 2 : 1);
                 s.bell(t, f, 0.32 * (1 - 0.4 * i / notes), 0.6);
             }
             s.noiseBand(0, len, 6000, 9000, 0.5, 0.05,
                         [](double x) { return std::sin(M_PI * x); });
             return s.out;
         }},
        {"chime",
         [](const EffectRow& r, uint32_t seed) {
             double f = param(r, "pitch", 784);
             Synth s(1.1, seed);
             const double steps[] = {1.0, 1.26, 1.5, 2.0};
             for (int i = 0; i < 4; ++i)
                 s.bell(i * 0.09, f * steps[i], 0.4, 0.8);
             s.noiseBand(0, 0.4, 800, 5000, 0.4, 0.15, [](double x) { return 1 - x; });
             return s.out;
         }},
        {"spray",
         [](const EffectRow& r, uint32_t seed) {
             double len = param(r, "length", 0.6);
             Synth s(len + 0.05, seed);
             s.noiseBand(0, len, 5200, 3800, 0.6, 0.9, [](double x) {
                 return std::min(1.0, x * 25) * (x < 0.7 ? 1.0 : (1 - x) / 0.3);
             });
             s.noiseBand(0, 0.04, 1500, 900, 0.8, 0.5, [](double x) { return 1 - x; });
             return s.out;
         }},
        {"wipe",
         [](const EffectRow& r, uint32_t seed) {
             double len = param(r, "length", 0.7);
             double rub = param(r, "rubs", 4);
             Synth s(len + 0.05, seed);
             s.noiseBand(0, len, param(r, "low", 1400), param(r, "high", 2200), 0.5, 0.8,
                         [rub](double x) {
                             return 0.35 + 0.65 * std::pow(std::fabs(std::sin(M_PI * rub * x)), 2);
                         });
             for (int i = 0; i < static_cast<int>(rub); ++i)
                 s.tone(len * i / rub + 0.03, 0.08, 1900, 2400, 0.12, 20, 0.01);
             return s.out;
         }},
        {"vacuum",
         [](const EffectRow& r, uint32_t seed) {
             double len = param(r, "length", 1.4);
             Synth s(len, seed);
             s.tone(0, len, 95, 130, 0.35, 0, 0.15, 0.9);
             s.noiseBand(0, len, 500, 900, 0.3, 0.7, [](double x) {
                 return std::min(1.0, x * 6) * std::min(1.0, (1 - x) * 6);
             });
             s.noiseBand(0, len, 2600, 3200, 0.2, 0.25, [](double x) {
                 return std::min(1.0, x * 6) * std::min(1.0, (1 - x) * 6);
             });
             return s.out;
         }},
        {"door_open",
         [](const EffectRow&, uint32_t seed) {
             Synth s(0.9, seed);
             // A creak: a sliding tone with a rough edge, then the latch.
             s.tone(0.02, 0.6, 220, 520, 0.35, 1.5, 0.05, 1.0);
             s.noiseBand(0.02, 0.6, 700, 1500, 0.15, 0.25,
                         [](double x) { return std::sin(M_PI * x); });
             s.tone(0, 0.05, 2400, 1800, 0.4, 60, 0.001);
             return s.out;
         }},
        {"door_close",
         [](const EffectRow&, uint32_t seed) {
             Synth s(0.5, seed);
             s.thud(0, 110, 1.0);
             s.tone(0.03, 0.06, 2600, 2000, 0.35, 70, 0.001);
             return s.out;
         }},
        {"throw",
         [](const EffectRow& r, uint32_t seed) {
             Synth s(0.85, seed);
             s.noiseBand(0, 0.3, 500, 3000, 0.35, 0.7, [](double x) { return std::sin(M_PI * x); });
             s.thud(0.28, param(r, "body", 120), 0.9);
             s.noiseBand(0.3, 0.25, 3000, 1500, 0.6, 0.35,
                         [](double x) { return (1 - x) * (1 - x); });
             if (param(r, "toy", 0) > 0) s.bell(0.32, 1047, 0.3, 0.4);
             return s.out;
         }},
    };
    return table;
}

}  // namespace

std::string encodeWav(const std::vector<float>& samples, int rate) {
    std::string out;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(rate));
    put32(out, static_cast<uint32_t>(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

void normalise(std::vector<float>& samples, float peak, bool fadeEdges) {
    float max = 0;
    for (float& s : samples) {
        if (!std::isfinite(s)) s = 0;
        max = std::max(max, std::fabs(s));
    }
    if (max > 0)
        for (float& s : samples)
            s *= peak / max;
    if (!fadeEdges) return;
    size_t fade = std::min(samples.size() / 2, static_cast<size_t>(kSampleRate * 0.004));
    for (size_t i = 0; i < fade; ++i) {
        float g = static_cast<float>(i) / fade;
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

std::vector<float> decodeWav(const std::string& bytes, int& rate) {
    rate = 0;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        size_t size = le32(bytes, at + 4);
        const size_t body = at + 8;
        size = std::min(size, bytes.size() - body);
        if (id == "fmt " && size >= 16) {
            if (le16(bytes, body) != 1 || le16(bytes, body + 2) != 1 ||
                le16(bytes, body + 14) != 16)
                return {};
            rate = static_cast<int>(le32(bytes, body + 4));
        } else if (id == "data" && rate > 0) {
            std::vector<float> samples(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(le16(bytes, body + 2 * i)) / 32768.0f;
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

std::vector<float> resample(const std::vector<float>& in, int from, int to) {
    if (from == to || in.empty()) return in;
    const double step = static_cast<double>(from) / to;         // input samples per output sample
    const double cutoff = std::min(1.0, 1.0 / step) * 0.95;     // below the lower Nyquist frequency
    const int half = static_cast<int>(std::ceil(16 / cutoff));  // taps each side
    const size_t n = static_cast<size_t>(static_cast<double>(in.size()) / step);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double centre = static_cast<double>(i) * step;
        const long first = static_cast<long>(std::floor(centre)) - half + 1;
        double sum = 0;
        for (long k = first; k < first + 2 * half; ++k) {
            if (k < 0 || k >= static_cast<long>(in.size())) continue;
            const double x = static_cast<double>(k) - centre;
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * cutoff * x) / (M_PI * cutoff * x);
            const double w = 0.5 + 0.5 * std::cos(M_PI * x / half);  // Hann window
            sum += in[static_cast<size_t>(k)] * cutoff * sinc * w;
        }
        out[i] = static_cast<float>(sum);
    }
    return out;
}

bool knownRecipe(const std::string& recipe) {
    return recipe == "tune" || recipes().count(recipe) > 0;
}

std::vector<float> synthesiseEffect(const EffectRow& row) {
    if (row.recipe == "tune") {
        std::vector<float> loop = renderTune(row.extraInput, row.where);
        normalise(loop, 0.7f, false);
        return loop;
    }
    auto it = recipes().find(row.recipe);
    if (it == recipes().end())
        throw SourceError(row.where, "unknown recipe \"" + row.recipe + "\"");
    std::vector<float> s = it->second(row, static_cast<uint32_t>(hashBytes(row.name)));
    normalise(s, static_cast<float>(param(row, "level", 0.8)));
    return s;
}

}  // namespace assetgen
