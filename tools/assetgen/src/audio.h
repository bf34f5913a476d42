// Sound making: 16-bit PCM WAV encoding, the synthesised effects (taps, drops,
// whooshes, sparkles, spray, wipe, vacuum, doors, bin throws), the looping
// music and the spoken voice lines. All sounds are mono at kSampleRate.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

namespace assetgen {

constexpr int kSampleRate = 22050;

// A RIFF/WAVE file of 16-bit PCM samples.
std::string encodeWav(const std::vector<float>& samples, int rate = kSampleRate);
// The samples (-1..1) of a 16-bit mono PCM WAV file and its rate; empty when
// the bytes are not one.
std::vector<float> decodeWav(const std::string& bytes, int& rate);

bool knownRecipe(const std::string& recipe);
// Synthesises an effect row; throws SourceError for bad parameters.
std::vector<float> synthesiseEffect(const EffectRow& row);

// Renders a tune (see assets/music) into one loop whose end runs into its
// start without a click. Throws SourceError for a bad tune.
std::vector<float> renderTune(const std::string& tune, const SourceLocation& where);

// Speaks the words with Festival's HTS voice (its text2wave program, one
// process per line), trimmed of silence and levelled to the voice's own
// loudness. Safe to call from several threads; the same words always give the
// same samples.
std::vector<float> speak(const std::string& words);

// The loudness every voice line is levelled to: about what the voice speaks at
// by itself (0.06 to 0.15 over the lines, 0.1 in the middle), so levelling
// evens the lines out without making the voice louder than it speaks. At twice
// that, a speech recogniser with its default settings heard 3 points fewer of
// the words.
constexpr float kVoiceLoudness = 0.1f;

// The steps after synthesis, each of which can be left out to measure what it
// costs the listener; all of them make a shipped line.
struct VoiceSteps {
    bool slower = true;     // 0.85 of the voice's rate
    bool resampled = true;  // at kSampleRate rather than the voice's own rate
    bool trimmed = true;    // the silence around the words cut
    bool levelled = true;   // brought to the lines' common loudness
    // That loudness: the root mean square of a line's louder half.
    float loudness = kVoiceLoudness;
};
// The words spoken with only the given steps, at `rate`.
std::vector<float> speak(const std::string& words, const VoiceSteps& steps, int& rate);

// Band-limited (windowed-sinc) resampling from one sample rate to another.
std::vector<float> resample(const std::vector<float>& in, int from, int to);

// Scales the samples so that their peak is `peak`, with short fades at both
// ends so that the sound starts and stops without a click.
void normalise(std::vector<float>& samples, float peak, bool fadeEdges = true);

}  // namespace assetgen
