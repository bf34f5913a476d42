// settings.cpp - the key/value store and its checksummed, atomically replaced file.
#include "engine/settings.h"

#include <fcntl.h>     // open, fcntl record locks
#include <sys/file.h>  // flock
#include <sys/stat.h>  // fstat
#include <unistd.h>    // write, fsync, close, getpid

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/log.h"

namespace engine {
namespace {

// Keeps settings in memory and exchanges them with a text file made of a header line, one line per
// entry and a closing checksum. Setters change memory only and note the key in written_; flush
// takes the lock, reads the file again, merges it key by key and replaces it by a rename. Entries
// that load cannot interpret wait in foreign_ and are written back. An unreadable file is moved
// aside; if that fails, mayWrite_ turns false and flush leaves the file alone until another load.
constexpr std::string_view kMagicLine = "tidytot-settings 1";
constexpr std::string_view kChecksumWord = "checksum ";

// 32-bit FNV-1a, wrapping modulo 2^32. The loop variable is unsigned so that bytes from 0x80 up
// are not sign-extended, which would change the checksum of the same file.
uint32_t fnv1a(std::string_view bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// A space separates the fields, a newline ends the entry and '%' starts an escape, so none of them
// may appear bare in a key.
bool needsEscape(unsigned char c) {
    return c <= ' ' || c == '%' || c >= 0x7f;
}

// The key "a b" becomes "a%20b"; unescapeKey reverses it.
std::string escapeKey(std::string_view key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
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

// Accepts upper case only, which is what escapeKey writes.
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
        // For "a%4" the '%' is at 1, and 1 + 2 reaches the size of 3, so the key is refused rather
        // than read past its end.
        if (i + 2 >= text.size()) return false;  // '%' needs two hex digits
        int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // An empty key is refused here as it is in set().
    return !key.empty();
}

std::string valueText(SettingsStore::Type type, int value) {
    if (type == SettingsStore::Type::Bool) return value ? "true" : "false";
    return std::to_string(value);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "settings" gives ".", "/settings" gives "/" and "a/settings" gives "a", so the result can always
// be opened as a folder name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// write may take only part of the bytes, so the rest is offered again until none is left; an
// interrupted call is simply repeated.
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

// Parses "type key value" lines; types this build does not read, and values
// of known types it cannot hold, are kept as written.
bool readLine(std::string_view line, std::string& key, std::string_view& typeWord,
              std::string_view& value, std::string& reason) {
    size_t space1 = line.find(' ');
    // A missing first space carries npos through, so one test catches lines with too few fields.
    size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    if (space2 == std::string_view::npos) {
        reason = "bad line";
        return false;
    }
    typeWord = line.substr(0, space1);
    // Everything after the second space is the value, further spaces included. Like typeWord it is
    // a view into the caller's text, while the key is a copy because it is unescaped.
    value = line.substr(space2 + 1);
    if (typeWord.empty() || !unescapeKey(line.substr(space1 + 1, space2 - space1 - 1), key)) {
        reason = "bad key";
        return false;
    }
    return true;
}

std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

// Only remembers the path; nothing is read until load(). An empty path makes a store that lives in
// memory alone.
SettingsStore::SettingsStore(std::string path) : path_(std::move(path)) {}

SettingsStore::~SettingsStore() {
    // Closing the descriptor also gives up the record lock that marks the file as in use.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Missing is an ordinary first start, while NotReadable makes the callers move the file aside.
// `into` holds entries only when the result is Read.
SettingsStore::FileState SettingsStore::readFile(Contents& into, std::string& reason) const {
    into = {};
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileState::Missing;
        if (errno == EISDIR) return FileState::Folder;
        reason = std::string("cannot read: ") + std::strerror(errno);
        return FileState::NotReadable;
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so open's own error does not reveal it.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return FileState::Folder;
    }
    if (info.st_size > static_cast<off_t>(kMaxFileBytes)) {
        ::close(fd);
        reason = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return FileState::NotReadable;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reason = std::string("cannot read: ") + std::strerror(errno);
            ::close(fd);
            return FileState::NotReadable;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
        // Checked again while reading, since the file may grow after fstat or fstat may have
        // failed.
        if (text.size() > kMaxFileBytes) {
            reason = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
            ::close(fd);
            return FileState::NotReadable;
        }
    }
    ::close(fd);
    if (!parse(text, into, reason)) {
        // parse may have stored some entries before it met a bad line.
        into = {};
        reason = "corrupt: " + reason;
        return FileState::NotReadable;
    }
    return FileState::Read;
}

// Replaces everything in memory, so changes not yet flushed are lost. It also allows writing again
// after an earlier failure.
void SettingsStore::load() {
    values_.clear();
    foreign_.clear();
    written_.clear();
    mayWrite_ = true;
    if (path_.empty()) return;
    // Reading goes on without the lock, so settings in a read-only folder still load.
    const bool locked = lockForWriting();
    Contents contents;
    std::string reason;
    switch (readFile(contents, reason)) {
        case FileState::Missing:
            break;
        case FileState::Read:
            values_ = std::move(contents.known);
            foreign_ = std::move(contents.foreign);
            break;
        case FileState::Folder:
            log(LogLevel::Warning,
                "settings: " + path_ +
                    " is a folder, not a settings file; settings stay in memory");
            mayWrite_ = false;
            break;
        case FileState::NotReadable:
            mayWrite_ = keepAside(reason);
            break;
    }
    if (locked) unlock();
}

bool SettingsStore::keepAside(const std::string& reason) {
    // Only ever renamed, never deleted: a parent may still recover it.
    std::string aside = path_ + ".unreadable-" + stamp();
    std::error_code ec;
    // rename would replace an existing file, so a free name is sought first: the stamp has a
    // resolution of one second, and a second file in it gets "-2".
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
        aside = path_ + ".unreadable-" + stamp() + "-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        log(LogLevel::Warning, "settings: " + path_ + " is " + reason + "; kept aside as " +
                                   nameOf(aside) + ", starting empty");
        return true;
    }
    log(LogLevel::Error, "settings: " + path_ + " is " + reason + " and cannot be kept aside (" +
                             std::strerror(errno) + "); starting empty and never writing over it");
    return false;
}

bool SettingsStore::lockForWriting() {
    if (lockFd_ < 0) {
        // The lock sits on a file of its own because flush replaces the settings file: a lock on
        // the old file would not hold back a copy that opens the new one.
        lockFd_ = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lockFd_ < 0) return false;  // a read-only folder: no writer can be in it either
        // A record lock held for the life of the store tells another copy of
        // the game (a process) that this file is shared.
        struct flock presence {};
        presence.l_type = F_WRLCK;
        presence.l_whence = SEEK_SET;
        presence.l_len = 1;
        // F_SETLK does not wait. Its failure only brings a warning, given once per store; the
        // flock below is what keeps writers apart.
        if (::fcntl(lockFd_, F_SETLK, &presence) != 0 && !toldShared_) {
            toldShared_ = true;
            log(LogLevel::Warning, "settings: " + path_ +
                                       " is in use by another copy of the game; each copy's "
                                       "changes are merged into it");
        }
    }
    // Waits until any other holder lets go, and tries again only when a signal interrupts the
    // wait.
    while (::flock(lockFd_, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

void SettingsStore::unlock() {
    // The descriptor stays open, so the record lock outlasts each unlock.
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_UN);
}

// Call only with the lock held: the prefix matches temporaries of any process, so without it
// another copy's write in progress could be deleted.
void SettingsStore::removeLeftoverTemporaries() const {
    // Temporaries are only made under the lock: any found while holding it
    // are what a killed write left.
    const std::string prefix = nameOf(path_) + ".tmp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folderOf(path_), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
}

// Checks the header, the final newline and the checksum before reading any entry. On false, `into`
// may be partly filled and the caller must drop it.
bool SettingsStore::parse(const std::string& text, Contents& into, std::string& reason) {
    std::string_view all(text);
    const std::string header = std::string(kMagicLine) + '\n';
    // Compares only as much as both have, so a file cut off within its header is reported as
    // truncated rather than as something else. A header with another number passes the next test
    // and ends as "unknown format".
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
    // from_chars would accept fewer digits or stop early, so the length and the end are tested
    // too; serialize writes exactly eight.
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
        // A newline is always found, because the body was cut just after one.
        body.remove_prefix(newline + 1);
        if (first) {
            if (line != kMagicLine) {
                reason = "unknown format";
                return false;
            }
            first = false;
            continue;
        }
        std::string key;
        std::string_view typeWord, value;
        if (!readLine(line, key, typeWord, value, reason)) return false;
        int number = 0;
        auto [intEnd, intEc] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole value must be a number that fits: "12x" and 2147483648 are not ints here and
        // go to the foreign entries.
        const bool isInt = intEc == std::errc() && intEnd == value.data() + value.size();
        // A key given both readably and in a foreign form keeps both here;
        // the readable value is what the game reads and what is written back.
        if (typeWord == "bool" && (value == "true" || value == "false")) {
            into.known[key] = {Type::Bool, value == "true" ? 1 : 0};
        } else if (typeWord == "int" && isInt) {
            into.known[key] = {Type::Int, number};
        } else {
            into.foreign[key] = {std::string(typeWord), std::string(value)};
        }
    }
    if (first) {
        reason = "no header";
        return false;
    }
    return true;
}

bool SettingsStore::getBool(std::string_view key) const {
    // Types are not compared: a missing key is false and any nonzero int is true.
    return getInt(key) != 0;
}

int SettingsStore::getInt(std::string_view key) const {
    auto found = values_.find(key);
    // A missing key and a stored 0 look the same; contains() tells them apart.
    return found == values_.end() ? 0 : found->second.value;
}

bool SettingsStore::contains(std::string_view key) const {
    // Keys present only in foreign_ do not count.
    return values_.find(key) != values_.end();
}

void SettingsStore::setBool(std::string_view key, bool value) {
    set(key, Type::Bool, value ? 1 : 0);
}

void SettingsStore::setInt(std::string_view key, int value) {
    set(key, Type::Int, value);
}

void SettingsStore::set(std::string_view key, Type type, int value) {
    if (key.empty()) {
        log(LogLevel::Warning, "settings: ignored a write with an empty key");
        return;
    }
    auto found = values_.find(key);
    if (found == values_.end())
        values_.emplace(std::string(key), Stored{type, value});
    else
        found->second = {type, value};
    // The new value replaces any form that could not be read; otherwise the old one would linger
    // beside it.
    if (auto other = foreign_.find(key); other != foreign_.end()) foreign_.erase(other);
    // Noted even when the value is unchanged, so this store's value wins over another copy's at
    // the next flush.
    written_.emplace(key);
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

// The map holds views of keys in values_ and foreign_, so neither may change while the text is
// built.
std::string SettingsStore::serialize() const {
    // Known and foreign entries together, in key order.
    std::map<std::string_view, std::pair<std::string_view, std::string>> lines;
    for (const auto& [key, stored] : values_)
        lines[key] = {stored.type == Type::Bool ? "bool" : "int",
                      valueText(stored.type, stored.value)};
    // A key the file held both readably and in a foreign form keeps the value
    // the game read.
    for (const auto& [key, kept] : foreign_)
        lines.emplace(key, std::pair{std::string_view(kept.typeWord), kept.valueText});
    std::string text(kMagicLine);
    text += '\n';
    for (const auto& [key, line] : lines) {
        text += line.first;
        text += ' ';
        // Only the key is escaped; a foreign value goes back exactly as it was read.
        text += escapeKey(key);
        text += ' ';
        text += line.second;
        text += '\n';
    }
    char checksum[32];
    // Taken before its own line is added, as parse expects, and padded to eight digits: 0xab
    // becomes "000000ab".
    std::snprintf(checksum, sizeof checksum, "%08x", fnv1a(text));
    text += kChecksumWord;
    text += checksum;
    text += '\n';
    return text;
}

// Without a path there is nothing to write and the result is true, though the observer has still
// run. After a failure written_ is kept, so the next flush merges the same changes again.
bool SettingsStore::flush() {
    if (flushObserver_) flushObserver_();
    if (path_.empty()) return true;
    if (!mayWrite_) return false;  // said once, when the file could not be read
    struct Unlock {
        SettingsStore* store;
        // Releases the lock on every return below.
        ~Unlock() { store->unlock(); }
    };
    if (!lockForWriting()) {
        log(LogLevel::Error,
            "settings: cannot lock " + path_ + ".lock (" + std::strerror(errno) + ")");
        return false;
    }
    Unlock unlockAtEnd{this};

    // What other copies stored since: their entries stay, this store's
    // changes replace them key by key.
    Contents current;
    std::string reason;
    switch (readFile(current, reason)) {
        case FileState::Folder:
            log(LogLevel::Error, "settings: cannot write " + path_ + " (it is a folder)");
            return false;
        case FileState::NotReadable:
            if (!keepAside(reason)) {
                mayWrite_ = false;
                return false;
            }
            // With the old file out of the way, the merge starts from nothing and this store's
            // entries make up the new file.
            current = {};
            break;
        case FileState::Missing:
        case FileState::Read:
            break;
    }
    // If the file holds a=1 and b=9, the latter from another copy, and this store set a=5 while
    // still holding b=2, the result is a=5 and b=9.
    for (const std::string& key : written_) {
        current.foreign.erase(key);
        if (auto mine = values_.find(key); mine != values_.end()) current.known[key] = mine->second;
    }
    // Entries that were loaded but not changed here are added only when the file has no such key,
    // as after it was removed or moved aside.
    for (const auto& [key, stored] : values_)
        if (!current.known.count(key) && !current.foreign.count(key)) current.known[key] = stored;
    for (const auto& [key, kept] : foreign_)
        if (!current.known.count(key) && !current.foreign.count(key)) current.foreign[key] = kept;
    // The store takes over the merged entries before writing, so getters may return another copy's
    // values after a flush, even one that fails later. The write observer is not told of them.
    values_ = std::move(current.known);
    foreign_ = std::move(current.foreign);

    removeLeftoverTemporaries();
    // A name no other write uses: this process, this write.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary =
            path_ + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++temporaries_);
        // O_EXCL refuses a name that already exists; the loop then tries the next number, while
        // any other error ends it.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        log(LogLevel::Error,
            "settings: cannot create " + temporary + " (" + std::strerror(errno) + ")");
        return false;
    }
    // The data is synced before the rename; otherwise a crash could leave the final name on an
    // incomplete file.
    bool written = writeAll(fd, serialize()) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when writing
    // failed.
    written = ::close(fd) == 0 && written;
    // The rename swaps the file in one step, so a reader finds either the old content or the new,
    // never a part.
    if (!written || std::rename(temporary.c_str(), path_.c_str()) != 0) {
        log(LogLevel::Error, "settings: cannot write " + path_ + " (" + std::strerror(errno) + ")");
        std::remove(temporary.c_str());
        return false;
    }
    written_.clear();
    // The rename itself is durable only once the folder is synced.
    int folder = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open or sync the folder does not change the
    // result.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

}  // namespace engine
