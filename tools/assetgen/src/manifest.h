// Asset sources: the picture manifest, the voice and effect lists and the
// particle sources of assets/, read into plain rows. Every row remembers its
// file and line so that a bad row stops the generation with a message naming
// both.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

struct SourceLocation {
    std::string file;
    int line = 0;
    std::string describe() const { return file + ":" + std::to_string(line); }
};

// A bad source row; what() already names the file and line.
class SourceError : public std::runtime_error {
  public:
    SourceError(const SourceLocation& where, const std::string& message)
        : std::runtime_error(where.describe() + ": " + message) {}
};

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb" or "#rrggbbaa"; false when the text is not a colour.
bool parseColour(const std::string& text, Colour& out);

struct PictureRow {
    std::string name;  // file name exactly as the game writes it
    int width = 0;
    int height = 0;
    std::string painter;
    std::vector<Colour> colours;
    std::string label;
    SourceLocation where;
    std::string text;  // the row as written, for fingerprints
};

struct VoiceRow {
    std::string name;   // "great work.mp3"
    std::string words;  // what is spoken
    SourceLocation where;
    std::string text;
};

struct EffectRow {
    std::string name;    // "touch tap.mp3"
    std::string recipe;  // synthesiser recipe
    std::map<std::string, std::string> params;
    SourceLocation where;
    std::string text;
    std::string extraInput;  // contents of a file the recipe reads (the tune)
};

struct ParticleDef {
    std::string name;  // "silverStars.plist"
    // Resolved keys in writing order, after presets are applied.
    std::vector<std::pair<std::string, std::string>> keys;
    SourceLocation where;
    std::string text;
};

struct Sources {
    std::vector<PictureRow> pictures;
    std::vector<VoiceRow> voices;
    std::vector<EffectRow> effects;
    std::vector<ParticleDef> particles;
};

using PainterCheck = std::function<bool(const std::string&)>;

// Reads every source file under `dir`. Throws SourceError on the first bad row
// (unknown painter, bad size or colour, duplicate output name, unknown key).
Sources readSources(const std::string& dir, const PainterCheck& knownPainter);

// The file name a sound is written under: "X.mp3" becomes "X.wav".
std::string soundOutputName(const std::string& gameName);

std::vector<PictureRow> readPictureManifest(const std::string& path,
                                            const PainterCheck& knownPainter);
std::vector<VoiceRow> readVoiceList(const std::string& path);
std::vector<EffectRow> readEffectList(const std::string& path, const std::string& dir);
std::vector<ParticleDef> readParticleSources(const std::string& path);

// The keys every particle file carries, in writing order, with their kind.
struct ParticleKey {
    const char* name;
    bool integer;
};
const std::vector<ParticleKey>& particleKeys();

}  // namespace assetgen
