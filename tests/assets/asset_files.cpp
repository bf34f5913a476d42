// Helpers of the asset tests.
#include "asset_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace assettest {

// Gives the asset tests access to the generated folder and to the names used in game sources.
// Names collected by assetLiterals() can go through expandName(), which turns a numbered format
// into concrete file names, and then to assetExists(). Separately, readFile() loads a whole file
// as bytes, from which pngSize() and readWav() pick out the fields the tests compare. Formats with
// no series and headers that do not match come back as nullopt.
std::string generatedDir() {
    return TIDYTOT_GENERATED_ASSETS_DIR;
}

// Both ends of a range count, so {1, 8} stands for eight files. Each format takes exactly one
// number, because expandName() passes one int to snprintf.
const std::vector<NameSeries>& nameSeries() {
    static const std::vector<NameSeries> series = {
        {"dust%d.png", 1, 8},
        {"dust_%d.png", 1, 13},
        {"floor_dvd_%d.png", 1, 7},
        {"dvd_set_%d.png", 1, 7},
        {"Language_%d.png", 0, 10},
        {"l1_dust%d.png", 1, 16},
        {"l2_dust%d.png", 1, 5},
        {"l3dust_%d.png", 1, 10},
        {"cloth%d.png", 1, 11},
        // The eye frames after the first, should a screen number them.
        {"baby_eye_ani_L_0%d.png", 2, 3},
        {"baby_eye_ani_R_0%d.png", 1, 3},
    };
    return series;
}

std::optional<std::vector<std::string>> expandName(const std::string& name) {
    if (name.find('%') == std::string::npos) return std::vector<std::string>{name};
    // Names with two numbers: the house and the dust overlay of the map.
    if (name == "l%d_dust%d.png") {
        // Gives 16 + 5 = 21 names. value() throws if either series is taken out of the table.
        std::vector<std::string> out = expandName("l1_dust%d.png").value();
        std::vector<std::string> second = expandName("l2_dust%d.png").value();
        out.insert(out.end(), second.begin(), second.end());
        return out;
    }
    for (const NameSeries& s : nameSeries()) {
        // The whole format text must match, so "dust%d.png" and "dust_%d.png" are separate series.
        if (name != s.format) continue;
        std::vector<std::string> out;
        for (int i = s.first; i <= s.last; ++i) {
            char buf[256];
            std::snprintf(buf, sizeof buf, s.format, i);
            out.push_back(buf);
        }
        return out;
    }
    return std::nullopt;
}

bool assetExists(const std::string& name) {
    fs::path dir(generatedDir());
    if (fs::is_regular_file(dir / name)) return true;
    const std::string mp3 = ".mp3";
    // The length test comes first because the subtraction would wrap around for a shorter name; it
    // also rules out a bare ".mp3".
    if (name.size() > mp3.size() && name.compare(name.size() - mp3.size(), mp3.size(), mp3) == 0) {
        std::string stem = name.substr(0, name.size() - mp3.size());
        return fs::is_regular_file(dir / (stem + ".ogg")) ||
               fs::is_regular_file(dir / (stem + ".wav"));
    }
    return false;
}

namespace {

bool namesAsset(const std::string& s) {
    for (const char* ext : {".png", ".plist", ".mp3"}) {
        std::string e = ext;
        if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

}  // namespace

// Scans once from left to right, and each branch consumes a whole token, so a quote inside a
// comment or a comment mark inside a string is not misread. Names keep their source order and
// duplicates stay.
std::vector<std::string> assetLiterals(const std::string& src) {
    std::vector<std::string> out;
    size_t i = 0, n = src.size();
    while (i < n) {
        char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'') {
            // A character literal such as '"' or '\''.
            ++i;
            // A backslash takes the next character with it, so '\'' does not end at its middle
            // quote. The index may run past n, which ends the outer loop.
            while (i < n && src[i] != '\'')
                i += src[i] == '\\' ? 2 : 1;
            ++i;
        } else if (c == 'R' && i + 2 < n && src[i + 1] == '"') {
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos) break;
            // The delimiter stands between the quote and the parenthesis: R"code( is closed by
            // )code".
            std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            std::string body =
                src.substr(open + 1, (end == std::string::npos ? n : end) - open - 1);
            if (namesAsset(body)) out.push_back(body);
            i = end == std::string::npos ? n : end + close.size();
        } else if (c == '"') {
            std::string lit;
            ++i;
            while (i < n && src[i] != '"') {
                if (src[i] == '\\' && i + 1 < n) {
                    char e = src[i + 1];
                    // Escapes other than \n and \t just lose their backslash, so \" becomes a
                    // plain quote.
                    lit += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    i += 2;
                } else {
                    lit += src[i++];
                }
            }
            ++i;
            if (namesAsset(lit) && lit[0] != '.') out.push_back(lit);
        } else {
            ++i;
        }
    }
    return out;
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
// string, which pngSize() and readWav() reject as too short.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::optional<PngSize> pngSize(const std::string& path) {
    std::string bytes = readFile(path);
    // These 24 bytes hold the signature, the chunk length, the IHDR tag at 12, the width at 16 and
    // the height at 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // The cast to uint8_t stops bytes from 0x80 up from spreading their sign into the higher bits.
    // The bytes 00 00 04 00 give 1024.
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(bytes[at]) << 24) |
               (static_cast<uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    return PngSize{static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

std::optional<Wav> readWav(const std::string& path) {
    std::string b = readFile(path);
    auto le16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                     (static_cast<uint8_t>(b[at + 1]) << 8));
    };
    auto le32 = [&](size_t at) { return static_cast<uint32_t>(le16(at) | (le16(at + 2) << 16)); };
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    Wav w;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        uint32_t size = le32(at + 4);
        if (id == "fmt ") {
            w.format = le16(at + 8);
            w.channels = le16(at + 10);
            w.rate = static_cast<int>(le32(at + 12));
            w.bits = le16(at + 22);
        } else if (id == "data") {
            if (at + 8 + size > b.size()) return std::nullopt;
            for (size_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<int16_t>(le16(at + 8 + i)));
            // Stops at the first data chunk, so format fields are filled only if the fmt chunk
            // came before it.
            return w;
        }
        // RIFF pads odd chunks with a byte the size does not count: size 5 takes 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

}  // namespace assettest
