// The music loop. A tune source names a tempo, a loop length in beats and a
// few voices (lead, bell, bass, drums) as lists of NOTE:beats tokens. Notes are
// rendered into one circular buffer the length of the loop, so tails that run
// past the end come back in at the start and the loop joins without a click.
#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "audio.h"

namespace assetgen {
namespace {

// Parses a tune text into voices of timed notes and mixes them into one wrapping sample buffer.
// renderTune reads line by line and keeps a cursor in beats for each voice, so notes follow one
// another without written start times. Sound is made only after the whole text has been checked,
// because tempo and loop length may stand anywhere in it. renderNote then synthesises each note
// sample by sample and adds it through Loop, and one random generator runs through all the drum
// noise.
constexpr double kTau = 2 * M_PI;

// One named line of the tune. The cursor is where the next note starts, and ends up as the voice's
// total length.
struct Voice {
    std::string instrument;
    double gain = 0.3;
    double cursor = 0;  // in beats
    struct Note {
        // Start and length are in beats. Pitched notes leave drum at 0, and drum hits leave freq
        // at 0.
        double start, beats, freq;
        char drum;
    };
    std::vector<Note> notes;
};

// "C5", "F#4", "Bb3" -> Hz; 0 when the text is not a note.
double noteFrequency(const std::string& name) {
    // Semitones above C within an octave.
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.size() < 2 || !steps.count(name[0])) return 0;
    int semitone = steps.at(name[0]);
    size_t i = 1;
    if (name[i] == '#')
        semitone += 1, ++i;
    else if (name[i] == 'b')
        semitone -= 1, ++i;
    if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    int octave = name[i] - '0';
    // MIDI numbering, where A4 is 69. Bb3 gives 12 * 4 + 10 = 58, which is 11 semitones below A4
    // and so about 233.1 Hz.
    int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

class Loop {
  public:
    explicit Loop(size_t length) : buffer_(length, 0.0f) {}
    // The modulo carries a tail past the end back to the start, and adding lets notes overlap. The
    // buffer must not be empty.
    void add(size_t index, double v) { buffer_[index % buffer_.size()] += static_cast<float>(v); }
    // Moves the samples out, so this has to be the last use of the loop.
    std::vector<float> take() { return std::move(buffer_); }
    size_t size() const { return buffer_.size(); }

  private:
    std::vector<float> buffer_;
};

void renderNote(Loop& loop, const std::string& instrument, size_t start, double seconds,
                double freq, char drum, double gain, std::mt19937& rng) {
    std::uniform_real_distribution<double> noise(-1, 1);
    const double rate = kSampleRate;
    if (instrument == "drums") {
        // Filter memory carried from sample to sample; the hat uses low for its previous noise
        // value instead.
        double low = 0, band = 0;
        // A drum hit lasts a quarter of a second whatever length is written. That length still
        // moves the voice's cursor.
        size_t n = static_cast<size_t>(0.25 * rate);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            double t = i / rate, v = 0;
            if (drum == 'k') {
                // The kick's pitch falls from 160 Hz towards 50 Hz. The phase is summed step by
                // step because the frequency changes at each sample.
                double f = 50 + 110 * std::exp(-t * 30);
                phase += kTau * f / rate;
                v = std::sin(phase) * std::exp(-t * 14);
            } else if (drum == 's') {
                // A state-variable filter tuned to 1800 Hz shapes the snare's noise. Its three
                // update lines depend on one another's latest values, so their order matters.
                double f = 2 * std::sin(M_PI * 1800 / rate);
                double high = noise(rng) - low - 0.7 * band;
                band += f * high;
                low += f * band;
                phase += kTau * 190 / rate;
                v = (band * 0.8 + std::sin(phase) * 0.4) * std::exp(-t * 22);
            } else if (drum == 'h') {
                double x = noise(rng);
                // Subtracting the previous noise value removes the low end and leaves a thin hiss.
                v = (x - low) * std::exp(-t * 70) * 0.5;
                low = x;
            }
            loop.add(start + i, gain * v);
        }
        return;
    }
    double release = 0.08;
    // The bell gets 0.9 s to ring out after its written length, the others just the short release.
    size_t n = static_cast<size_t>((seconds + (instrument == "bell" ? 0.9 : release)) * rate);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        double t = i / rate, v = 0;
        if (instrument == "bell") {
            // Higher partials die away faster, and the third sits slightly off a whole multiple,
            // which gives a metallic colour.
            v = std::sin(kTau * freq * t) * std::exp(-t * 4) +
                0.4 * std::sin(kTau * freq * 2 * t) * std::exp(-t * 7) +
                0.25 * std::sin(kTau * freq * 3.01 * t) * std::exp(-t * 10);
            // A 3 ms rise from zero avoids a click at the start.
            v *= std::min(1.0, t / 0.003);
        } else if (instrument == "bass") {
            phase += kTau * freq / rate;
            // The arcsine of a sine is a triangle wave, scaled here to -1..1.
            double tri = 2 / M_PI * std::asin(std::sin(phase));
            v = (0.7 * std::sin(phase) + 0.5 * tri) * std::exp(-t * 3.0);
            v *= std::min(1.0, t / 0.005);
        } else {  // lead: a soft triangle with a touch of square and vibrato
            // Vibrato of 0.4 % at 5.5 Hz that grows over the first 0.2 s, so short notes stay
            // nearly steady.
            double vib = 1 + 0.004 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.2);
            phase += kTau * freq * vib / rate;
            double tri = 2 / M_PI * std::asin(std::sin(phase));
            double sq = std::sin(phase) > 0 ? 1 : -1;
            v = 0.8 * tri + 0.12 * sq;
            // Rises within 12 ms, then sinks towards 0.65 of full level while the note is held.
            double env = std::min(1.0, t / 0.012) * (0.65 + 0.35 * std::exp(-t * 6));
            v *= env;
        }
        // Fades in a straight line to zero over the release: 0.04 s past the end the factor is
        // 0.5. The bell relies on its own decay.
        if (instrument != "bell" && t > seconds) v *= std::max(0.0, 1 - (t - seconds) / release);
        loop.add(start + i, gain * v);
    }
}

}  // namespace

std::vector<float> renderTune(const std::string& tune, const SourceLocation& where) {
    double tempo = 0, beats = 0;
    std::map<std::string, Voice> voices;
    std::istringstream in(tune);
    std::string line;
    int number = 0;
    // Always throws, so the code after a failed check can count on the check having held.
    auto fail = [&](const std::string& message) {
        throw SourceError(where, "tune line " + std::to_string(number) + ": " + message);
    };
    while (std::getline(in, line)) {
        ++number;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "tempo") {
            if (!(words >> tempo) || tempo <= 0) fail("bad tempo");
            continue;
        }
        if (first == "beats") {
            if (!(words >> beats) || beats <= 0) fail("bad loop length");
            continue;
        }
        std::string instrument = first;
        // Trailing digits only tell voices apart: "lead2" plays as a lead but has its own notes,
        // gain and cursor.
        while (!instrument.empty() && std::isdigit(static_cast<unsigned char>(instrument.back())))
            instrument.pop_back();
        if (instrument != "lead" && instrument != "bell" && instrument != "bass" &&
            instrument != "drums")
            fail("unknown voice \"" + first + "\"");
        // A later line with the same name finds the same voice and carries on from its cursor, so
        // a long part can span several lines.
        Voice& voice = voices[first];
        voice.instrument = instrument;
        std::string token;
        // Starts afresh on each line, so a continued voice needs its own ":" before the notes.
        bool notes = false;
        while (words >> token) {
            if (token == ":") {
                notes = true;
                continue;
            }
            if (!notes) {
                if (token.rfind("gain=", 0) == 0)
                    voice.gain = std::stod(token.substr(5));
                else
                    fail("expected gain=X before ':'");
                continue;
            }
            // Bar lines are for the reader and are not checked against the beats.
            if (token == "|") continue;
            size_t colon = token.find(':');
            if (colon == std::string::npos) fail("note \"" + token + "\" has no length");
            std::string name = token.substr(0, colon);
            double length = std::stod(token.substr(colon + 1));
            if (length <= 0) fail("note \"" + token + "\" has no length");
            // A rest adds no note but still moves the cursor below.
            if (name != "r") {
                Voice::Note note{voice.cursor, length, 0, 0};
                if (instrument == "drums") {
                    if (name != "k" && name != "s" && name != "h") fail("unknown drum " + name);
                    note.drum = name[0];
                } else {
                    note.freq = noteFrequency(name);
                    if (note.freq <= 0) fail("unknown note \"" + name + "\"");
                }
                voice.notes.push_back(note);
            }
            voice.cursor += length;
        }
    }
    if (tempo <= 0 || beats <= 0) fail("a tune needs \"tempo\" and \"beats\"");
    // The small tolerance absorbs rounding when fractional lengths are added up. A shorter voice
    // is allowed and stays silent for the remainder.
    for (auto& [name, voice] : voices)
        if (voice.cursor > beats + 1e-9) fail("voice \"" + name + "\" is longer than the loop");
    double secondsPerBeat = 60.0 / tempo;
    // At tempo 120 a beat lasts 0.5 s, so 8 beats make a buffer of 4 s.
    Loop loop(static_cast<size_t>(std::llround(beats * secondsPerBeat * kSampleRate)));
    // The fixed seed makes the drum noise repeat from run to run.
    std::mt19937 rng(7);
    // The map goes through voices by name, not in written order, so renaming a drum voice can
    // change which noise it draws. Pitched notes sound for 92 % of their length before the
    // release, which sets repeated notes apart.
    for (auto& [name, voice] : voices)
        for (const Voice::Note& note : voice.notes)
            renderNote(loop, voice.instrument,
                       static_cast<size_t>(std::llround(note.start * secondsPerBeat * kSampleRate)),
                       note.beats * secondsPerBeat * 0.92, note.freq, note.drum, voice.gain, rng);
    return loop.take();
}

}  // namespace assetgen
