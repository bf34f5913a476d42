// Reading the asset sources: the picture manifest ("name | size | painter |
// colours | label"), the voice list ("name | words"), the effect list ("name |
// recipe | key=value ...") and the particle sources (sections of "key = value"
// with presets).
#include "manifest.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {
namespace {

// Strips spaces, tabs and the carriage return that a CRLF file leaves at the end of a line. A
// blank string gives "", which readLines relies on to skip blank lines.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '|'))
        cells.push_back(trim(cell));
    // getline yields no cell after a final '|', so the empty one is added here. "a.png | 8x8 |"
    // therefore gives three cells, the last one empty, and the callers' cell counts hold.
    if (!line.empty() && line.back() == '|') cells.push_back("");
    return cells;
}

struct Line {
    SourceLocation where;
    std::string text;
};

// Non-blank lines that are not comments ('#' first on the line).
std::vector<Line> readLines(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw SourceError({path, 0}, "cannot open the file");
    std::vector<Line> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before blank and comment lines are skipped, so that error messages carry the
        // line number an editor shows.
        ++number;
        std::string t = trim(text);
        // Only a leading '#' makes a comment; later ones must survive because colours are written
        // with them.
        if (t.empty() || t[0] == '#') continue;
        lines.push_back({{path, number}, t});
    }
    return lines;
}

// Accepts "64x32" but not "64 x 32" or "64x32x8", as both sides must be digits only. The outputs
// may already be overwritten when the range test returns false, so callers must not use them then.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto digits = [](const std::string& s) {
        // At most five digits keeps stoi from overflowing; 99999 still gets through and is turned
        // down by the range test below.
        return !s.empty() && s.size() <= 5 &&
               std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    std::string a = text.substr(0, x), b = text.substr(x + 1);
    if (!digits(a) || !digits(b)) return false;
    w = std::stoi(a);
    h = std::stoi(b);
    return w >= 1 && h >= 1 && w <= 4096 && h <= 4096;
}

// Checks and records in one step, so it must be called just once per name. Each list has its own
// set; collisions between lists are caught by claim in readSources.
void requireUnique(std::set<std::string>& seen, const std::string& name,
                   const SourceLocation& where) {
    if (!seen.insert(name).second) throw SourceError(where, "duplicate name \"" + name + "\"");
}

}  // namespace

bool parseColour(const std::string& text, Colour& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Every digit is checked before conversion because stoi stops at the first bad character and
    // would read "4g" as 4. The output is untouched when the text is refused.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    // Scales two hex digits to 0..1: "#ff8000" gives red 1, green 128/255 or about 0.502, blue 0,
    // and alpha 1 because the short form has none.
    auto byte = [&](size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16) / 255.0; };
    out.r = byte(1);
    out.g = byte(3);
    out.b = byte(5);
    out.a = text.size() == 9 ? byte(7) : 1.0;
    return true;
}

// A name that does not end in lower-case ".mp3", or is nothing but ".mp3", comes back unchanged.
// The voice and effect readers use that as their test for a bad name, so this must not start
// rewriting other endings.
std::string soundOutputName(const std::string& gameName) {
    const std::string ext = ".mp3";
    if (gameName.size() > ext.size() &&
        gameName.compare(gameName.size() - ext.size(), ext.size(), ext) == 0)
        return gameName.substr(0, gameName.size() - ext.size()) + ".wav";
    return gameName;
}

std::vector<PictureRow> readPictureManifest(const std::string& path,
                                            const PainterCheck& knownPainter) {
    std::vector<PictureRow> rows;
    std::set<std::string> seen;
    for (const Line& line : readLines(path)) {
        std::vector<std::string> cells = splitCells(line.text);
        if (cells.size() < 3 || cells.size() > 5)
            throw SourceError(line.where, "expected \"name | size | painter | colours | label\"");
        PictureRow row;
        row.where = line.where;
        row.text = line.text;
        row.name = cells[0];
        // At least one character must come before ".png". The length test runs first, as substr
        // would throw on a name shorter than four characters.
        if (row.name.size() < 5 || row.name.substr(row.name.size() - 4) != ".png")
            throw SourceError(line.where, "picture name \"" + row.name + "\" does not end in .png");
        if (!parseSize(cells[1], row.width, row.height))
            throw SourceError(line.where, "bad size \"" + cells[1] + "\" (want WxH, 1 to 4096)");
        row.painter = cells[2];
        if (!knownPainter(row.painter))
            throw SourceError(line.where, "unknown painter \"" + row.painter + "\"");
        if (cells.size() > 3) {
            std::istringstream colours(cells[3]);
            std::string c;
            // Colours are separated by white space, with an optional comma after each.
            // "#ff0000,#00ff00" without a space is one token of 15 characters, which parseColour
            // refuses. An empty cell leaves the list empty.
            while (colours >> c) {
                if (c.back() == ',') c.pop_back();
                Colour colour;
                if (!parseColour(c, colour))
                    throw SourceError(line.where, "bad colour \"" + c + "\"");
                row.colours.push_back(colour);
            }
        }
        if (cells.size() > 4) row.label = cells[4];
        requireUnique(seen, row.name, line.where);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<VoiceRow> readVoiceList(const std::string& path) {
    std::vector<VoiceRow> rows;
    std::set<std::string> seen;
    for (const Line& line : readLines(path)) {
        std::vector<std::string> cells = splitCells(line.text);
        if (cells.empty() || cells.size() > 2)
            throw SourceError(line.where, "expected \"name | words\"");
        VoiceRow row;
        row.where = line.where;
        row.text = line.text;
        row.name = cells[0];
        // An unchanged name means there was no ".mp3" ending. Passing this test also guarantees at
        // least five characters, so cutting four off below cannot fail.
        if (soundOutputName(row.name) == row.name)
            throw SourceError(line.where, "sound name \"" + row.name + "\" does not end in .mp3");
        // The file name is the words unless the row spells them out.
        row.words = cells.size() == 2 && !cells[1].empty()
                        ? cells[1]
                        : row.name.substr(0, row.name.size() - 4);
        requireUnique(seen, row.name, line.where);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<EffectRow> readEffectList(const std::string& path, const std::string& dir) {
    std::vector<EffectRow> rows;
    std::set<std::string> seen;
    for (const Line& line : readLines(path)) {
        std::vector<std::string> cells = splitCells(line.text);
        if (cells.size() < 2 || cells.size() > 3)
            throw SourceError(line.where, "expected \"name | recipe | key=value ...\"");
        EffectRow row;
        row.where = line.where;
        row.text = line.text;
        row.name = cells[0];
        row.recipe = cells[1];
        if (soundOutputName(row.name) == row.name)
            throw SourceError(line.where, "sound name \"" + row.name + "\" does not end in .mp3");
        if (cells.size() == 3) {
            std::istringstream params(cells[2]);
            std::string kv;
            // Parameters split at white space, so a value cannot contain a space.
            while (params >> kv) {
                size_t eq = kv.find('=');
                if (eq == std::string::npos || eq == 0)
                    throw SourceError(line.where, "bad parameter \"" + kv + "\" (want key=value)");
                // The split is at the first '=', so "a=b=c" stores "b=c" under a. "a=" stores an
                // empty value, and a key given twice keeps the last one.
                row.params[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        }
        // The parameter named file is special for every recipe: its content is loaded from dir
        // into the row, so a file that cannot be opened stops the reading with this row's
        // location.
        auto file = row.params.find("file");
        if (file != row.params.end()) {
            std::ifstream in(dir + "/" + file->second);
            if (!in) throw SourceError(line.where, "cannot open \"" + file->second + "\"");
            std::ostringstream all;
            all << in.rdbuf();
            row.extraInput = all.str();
        }
        requireUnique(seen, row.name, line.where);
        rows.push_back(std::move(row));
    }
    return rows;
}

// This one table drives both the check for unknown keys and the completeness check in
// readParticleSources, and its order becomes the order of ParticleDef::keys. Adding an entry
// therefore makes every .plist section that does not set it, directly or through a preset, fail to
// read; only configName has a default.
const std::vector<ParticleKey>& particleKeys() {
    static const std::vector<ParticleKey> keys = {
        {"configName", false},
        {"maxParticles", true},
        {"duration", false},
        {"emitterType", true},
        {"angle", false},
        {"angleVariance", false},
        {"blendFuncSource", true},
        {"blendFuncDestination", true},
        {"startColorRed", false},
        {"startColorGreen", false},
        {"startColorBlue", false},
        {"startColorAlpha", false},
        {"startColorVarianceRed", false},
        {"startColorVarianceGreen", false},
        {"startColorVarianceBlue", false},
        {"startColorVarianceAlpha", false},
        {"finishColorRed", false},
        {"finishColorGreen", false},
        {"finishColorBlue", false},
        {"finishColorAlpha", false},
        {"finishColorVarianceRed", false},
        {"finishColorVarianceGreen", false},
        {"finishColorVarianceBlue", false},
        {"finishColorVarianceAlpha", false},
        {"startParticleSize", false},
        {"startParticleSizeVariance", false},
        {"finishParticleSize", false},
        {"finishParticleSizeVariance", false},
        {"sourcePositionx", false},
        {"sourcePositiony", false},
        {"sourcePositionVariancex", false},
        {"sourcePositionVariancey", false},
        {"rotationStart", false},
        {"rotationStartVariance", false},
        {"rotationEnd", false},
        {"rotationEndVariance", false},
        {"gravityx", false},
        {"gravityy", false},
        {"speed", false},
        {"speedVariance", false},
        {"radialAcceleration", false},
        {"radialAccelVariance", false},
        {"tangentialAcceleration", false},
        {"tangentialAccelVariance", false},
        {"maxRadius", false},
        {"maxRadiusVariance", false},
        {"minRadius", false},
        {"rotatePerSecond", false},
        {"rotatePerSecondVariance", false},
        {"particleLifespan", false},
        {"particleLifespanVariance", false},
        {"textureFileName", false},
    };
    return keys;
}

// Works as a small state machine: a header line opens a section and the lines after it fill that
// section. Presets and output files are kept apart, and only the files are checked for
// completeness and returned, so a preset may hold just a few keys.
std::vector<ParticleDef> readParticleSources(const std::string& path) {
    struct Section {
        std::string name;
        SourceLocation where;
        std::map<std::string, std::string> values;
        std::string text;
    };
    std::map<std::string, Section> presets;
    std::deque<Section> files;  // stable addresses while sections are added
    // Points into presets or files and is null until the first header. Map nodes do not move on
    // insertion either, so both containers suit it.
    Section* current = nullptr;
    std::set<std::string> seen;
    auto known = [](const std::string& key) {
        for (const ParticleKey& k : particleKeys())
            if (key == k.name) return true;
        return false;
    };
    static const char* colourGroups[] = {"startColor", "startColorVariance", "finishColor",
                                         "finishColorVariance"};
    for (const Line& line : readLines(path)) {
        if (line.text.front() == '[') {
            if (line.text.back() != ']') throw SourceError(line.where, "unclosed section name");
            Section s{trim(line.text.substr(1, line.text.size() - 2)), line.where, {}, ""};
            if (s.name.empty()) throw SourceError(line.where, "empty section name");
            // Presets and files share this set, so no section can be reopened further down.
            requireUnique(seen, s.name, line.where);
            // The '@' stays part of the stored name, so a preset line must write it too.
            if (s.name[0] == '@') {
                current = &(presets[s.name] = s);
            } else {
                // Seven characters is one character plus the six of ".plist", which also keeps the
                // substr in range.
                if (s.name.size() < 7 || s.name.substr(s.name.size() - 6) != ".plist")
                    throw SourceError(line.where, "\"" + s.name + "\" does not end in .plist");
                files.push_back(s);
                current = &files.back();
            }
            continue;
        }
        if (!current) throw SourceError(line.where, "a key before the first section");
        size_t eq = line.text.find('=');
        if (eq == std::string::npos) throw SourceError(line.where, "expected \"key = value\"");
        std::string key = trim(line.text.substr(0, eq));
        std::string value = trim(line.text.substr(eq + 1));
        current->text += line.text + "\n";
        // The preset's values are copied at this point, so the order of lines matters: keys after
        // this line override the preset, while keys set before it are overwritten. The preset must
        // stand higher up in the file. A preset may itself use an earlier one.
        if (key == "preset") {
            auto p = presets.find(value);
            if (p == presets.end())
                throw SourceError(line.where, "unknown preset \"" + value + "\"");
            for (auto& [k, v] : p->second.values)
                current->values[k] = v;
            // Taking in the preset's text means that an edit to a preset also changes the text of
            // each file using it, even though the file's own lines stay the same.
            current->text += p->second.text;
            continue;
        }
        bool group = false;
        // One line sets four keys: "startColor = 1 0.5 0 1" stores startColorRed 1,
        // startColorGreen 0.5, startColorBlue 0 and startColorAlpha 1.
        for (const char* g : colourGroups) {
            if (key != g) continue;
            std::istringstream parts(value);
            std::string c[4];
            if (!(parts >> c[0] >> c[1] >> c[2] >> c[3]))
                throw SourceError(line.where, key + " wants four numbers: red green blue alpha");
            const char* channel[] = {"Red", "Green", "Blue", "Alpha"};
            for (int i = 0; i < 4; ++i)
                current->values[key + channel[i]] = c[i];
            group = true;
        }
        // The group names are not in particleKeys, so without this jump they would be refused as
        // unknown on the next line.
        if (group) continue;
        if (!known(key)) throw SourceError(line.where, "unknown particle key \"" + key + "\"");
        if (key != "textureFileName" && key != "configName") {
            try {
                size_t used = 0;
                std::stod(value, &used);
                // stod accepts a number followed by other text; for "12px" it uses 2 of 4
                // characters. The throw lands in the catch below, together with stod's own errors
                // for empty or out-of-range values, so all of them give the same message.
                if (used != value.size()) throw std::invalid_argument(value);
            } catch (const std::exception&) {
                throw SourceError(line.where,
                                  "\"" + key + "\" wants a number, not \"" + value + "\"");
            }
        }
        // A later line for the same key replaces the earlier value.
        current->values[key] = value;
    }
    std::vector<ParticleDef> defs;
    for (Section& s : files) {
        ParticleDef def;
        def.name = s.name;
        def.where = s.where;
        def.text = s.text;
        // Must come before the completeness loop, which would otherwise refuse a section without
        // configName. "silverStars.plist" gets "silverStars".
        if (!s.values.count("configName"))
            s.values["configName"] = s.name.substr(0, s.name.size() - 6);
        // Walking the table and not the map gives the fixed writing order, and any key the section
        // lacks stops the reading. The error points at the section's header, as there is no line
        // for a key that is absent.
        for (const ParticleKey& k : particleKeys()) {
            auto v = s.values.find(k.name);
            if (v == s.values.end())
                throw SourceError(s.where, "\"" + s.name + "\" has no \"" + k.name + "\"");
            def.keys.emplace_back(k.name, v->second);
        }
        defs.push_back(std::move(def));
    }
    return defs;
}

Sources readSources(const std::string& dir, const PainterCheck& knownPainter) {
    Sources s;
    s.pictures = readPictureManifest(dir + "/pictures.manifest", knownPainter);
    s.voices = readVoiceList(dir + "/voices.list");
    s.effects = readEffectList(dir + "/effects.list", dir);
    s.particles = readParticleSources(dir + "/particles.txt");
    // One output folder: names may not collide across the lists either.
    std::map<std::string, SourceLocation> outputs;
    // emplace leaves an existing entry alone, so the error is raised at the later row and names
    // the place of the first claim.
    auto claim = [&](const std::string& out, const SourceLocation& where) {
        auto [it, fresh] = outputs.emplace(out, where);
        if (!fresh)
            throw SourceError(where, "\"" + out + "\" is also made at " + it->second.describe());
    };
    for (auto& p : s.pictures)
        claim(p.name, p.where);
    for (auto& v : s.voices)
        claim(soundOutputName(v.name), v.where);
    for (auto& e : s.effects)
        claim(soundOutputName(e.name), e.where);
    for (auto& p : s.particles)
        claim(p.name, p.where);
    return s;
}

}  // namespace assetgen
