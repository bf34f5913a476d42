// settings.cpp - the key/value store and its checksummed, atomically replaced file.
#include "engine/settings.h"

#include <fcntl.h>   // open
#include <unistd.h>  // write, fsync, close

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/log.h"

namespace engine {
namespace {

// Keeps bool and int settings in memory and saves them as a text file that is either complete or
// rejected as a whole. The file has a magic line, one "type key value" line per entry and a
// checksum line over everything before it. load() fills the map through parse(), setters change
// only the map, and nothing reaches the disk until flush() writes the output of serialize(). Keys
// are escaped on the way out and unescaped on the way in, so the two spaces in an entry line stay
// unambiguous.
constexpr std::string_view kMagicLine = "tidytot-settings 1";
constexpr std::string_view kChecksumWord = "checksum ";

uint32_t fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Spaces and line breaks would split an entry line and '%' starts an escape, so all of them are
// escaped, along with the other control characters and every byte from 0x7f up.
bool needsEscape(unsigned char c) {
    return c <= ' ' || c == '%' || c >= 0x7f;
}

std::string escapeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: a negative char would index hex out of range. "my key" becomes
    // "my%20key".
    for (unsigned char c : key) {
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Only upper-case digits count, as escapeKey() writes no others.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescapeKey(std::string_view text, std::string& key) {
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;  // '%' needs two hex digits
        int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty key is refused here just as set() refuses it.
    return !key.empty();
}

std::string valueText(SettingsStore::Type type, int value) {
    if (type == SettingsStore::Type::Bool) return value ? "true" : "false";
    return std::to_string(value);
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the result can always
// be opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write() may take only part of the bytes, so the loop goes on with the rest, and a call
// interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

void SettingsStore::load() {
    values_.clear();
    // An empty path means a store that lives in memory only; flush() has the same test.
    if (path_.empty()) return;
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) {
        // A file that does not exist yet is the normal first start and is not logged.
        if (errno != ENOENT)
            log("settings: cannot read " + path_ + " (" + std::strerror(errno) +
                "), starting empty");
        return;
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    std::string reason = "read error";
    if (readError || !parse(text, reason)) {
        // parse() stores entries as it reads them, so a failure halfway leaves some behind;
        // clearing makes it all or nothing.
        values_.clear();
        log("settings: " + path_ + " is corrupt (" + reason + "), starting empty");
    }
}

bool SettingsStore::parse(const std::string& text, std::string& reason) {
    std::string_view all(text);
    const std::string header = std::string(kMagicLine) + '\n';
    // Compares only the length both have, so a file cut off inside the header, such as "tidyt", is
    // reported as truncated and not as a foreign file.
    const bool startsAsHeader = all.substr(0, header.size()) == header.substr(0, all.size());
    if (!startsAsHeader && all.rfind("tidytot-settings ", 0) != 0) {
        reason = "not a settings file";
        return false;
    }
    if (all.empty() || all.back() != '\n') {
        reason = "truncated";
        return false;
    }
    // The checksum line is the last line; it covers every byte before it.
    size_t lastLineStart = all.rfind('\n', all.size() - 2);
    // The search above skips the final line break. In "A\nB\n" it finds index 1, so the last line
    // starts at 2 and the body is "A\n".
    lastLineStart = lastLineStart == std::string_view::npos ? 0 : lastLineStart + 1;
    std::string_view body = all.substr(0, lastLineStart);
    std::string_view checksumLine = all.substr(lastLineStart, all.size() - 1 - lastLineStart);
    if (checksumLine.substr(0, kChecksumWord.size()) != kChecksumWord) {
        reason = "no checksum";
        return false;
    }
    std::string_view digits = checksumLine.substr(kChecksumWord.size());
    uint32_t expected = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), expected, 16);
    // Exactly eight hex digits must fill the line, as serialize() writes them: "0000002a" passes,
    // "2a" does not.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.size() != 8) {
        reason = "bad checksum line";
        return false;
    }
    if (fnv1a(body) != expected) {
        reason = "checksum mismatch";
        return false;
    }
    bool first = true;
    while (!body.empty()) {
        size_t newline = body.find('\n');
        std::string_view line = body.substr(0, newline);
        // The body ends in a line break because it was cut just after one, so newline is always
        // found here.
        body.remove_prefix(newline + 1);
        if (first) {
            // A file with another number after "tidytot-settings " gets this far if its checksum
            // holds, and is then refused.
            if (line != kMagicLine) {
                reason = "unknown format";
                return false;
            }
            first = false;
            continue;
        }
        size_t space1 = line.find(' ');
        size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
        if (space2 == std::string_view::npos) {
            reason = "bad line";
            return false;
        }
        std::string_view typeWord = line.substr(0, space1);
        std::string_view value = line.substr(space2 + 1);
        std::string key;
        if (!unescapeKey(line.substr(space1 + 1, space2 - space1 - 1), key)) {
            reason = "bad key";
            return false;
        }
        if (typeWord == "bool" && (value == "true" || value == "false")) {
            values_[key] = {Type::Bool, value == "true" ? 1 : 0};
        } else if (typeWord == "int") {
            int number = 0;
            auto [intEnd, intEc] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (intEc != std::errc() || intEnd != value.data() + value.size()) {
                reason = "bad int";
                return false;
            }
            // A key that occurs twice keeps its last value.
            values_[key] = {Type::Int, number};
        } else {
            reason = "bad line";
            return false;
        }
    }
    if (first) {
        reason = "no header";
        return false;
    }
    return true;
}

// An int entry reads as true when it is not 0, and a missing key as false.
bool SettingsStore::getBool(std::string_view key) const {
    return getInt(key) != 0;
}

int SettingsStore::getInt(std::string_view key) const {
    auto found = values_.find(key);
    return found == values_.end() ? 0 : found->second.value;
}

bool SettingsStore::contains(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::setBool(std::string_view key, bool value) {
    set(key, Type::Bool, value ? 1 : 0);
}

void SettingsStore::setInt(std::string_view key, int value) {
    set(key, Type::Int, value);
}

// The type is replaced along with the value, so setInt() on a bool entry turns it into an int. The
// observer hears of every accepted write, even one that changes nothing.
void SettingsStore::set(std::string_view key, Type type, int value) {
    if (key.empty()) {
        log("settings: ignored a write with an empty key");
        return;
    }
    auto found = values_.find(key);
    if (found == values_.end())
        values_.emplace(std::string(key), Stored{type, value});
    else
        found->second = {type, value};
    if (writeObserver_) writeObserver_(key, valueText(type, value));
}

std::vector<SettingsStore::Entry> SettingsStore::entries() const {
    std::vector<Entry> all;
    all.reserve(values_.size());
    for (const auto& [key, stored] : values_)
        all.push_back({key, stored.type, stored.value});
    return all;
}

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> all;
    all.reserve(values_.size());
    for (const auto& entry : values_)
        all.push_back(entry.first);
    return all;
}

// The text must stay in step with parse(): the checksum is taken before its own line is added, and
// covers the line break just before it.
std::string SettingsStore::serialize() const {
    std::string text(kMagicLine);
    text += '\n';
    for (const auto& [key, stored] : values_) {
        text += stored.type == Type::Bool ? "bool " : "int ";
        text += escapeKey(key);
        text += ' ';
        text += valueText(stored.type, stored.value);
        text += '\n';
    }
    char checksum[32];
    std::snprintf(checksum, sizeof checksum, "%08x", fnv1a(text));
    text += kChecksumWord;
    text += checksum;
    text += '\n';
    return text;
}

// Writes a temporary file and renames it over the old one, so a failure before the rename leaves
// the previous settings in place.
bool SettingsStore::flush() {
    if (flushObserver_) flushObserver_();
    if (path_.empty()) return true;
    // Lies in the same folder as the target, since a rename replaces a file atomically only within
    // one file system.
    const std::string temporary = path_ + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("settings: cannot create " + temporary + " (" + std::strerror(errno) + ")");
        return false;
    }
    // The data is synced before the rename; otherwise a power cut could leave the new name on a
    // file without its contents.
    bool written = writeAll(fd, serialize()) && ::fsync(fd) == 0;
    // close() comes first in the condition so that the descriptor is released even after a failed
    // write.
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        log("settings: cannot write " + path_ + " (" + std::strerror(errno) + ")");
        std::remove(temporary.c_str());
        return false;
    }
    // The rename itself is durable only once the folder is synced.
    int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing the folder is best effort: the new file is already in place, so a failure here does
    // not change the result.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace engine
