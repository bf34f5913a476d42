// settings.h - the persistent key/value store: bools and ints by key.
//
// A key never written reads false / 0. Writes stay in memory until flush(),
// which replaces the file atomically (temporary file, fsync, rename, fsync of
// the folder), so a crash leaves either the old or the new file, never a torn
// one. A corrupt or unreadable file reads as empty with one "settings:" warning
// in the log. An empty path keeps everything in memory only.
//
//   engine::SettingsStore settings("/data/tidytot.settings");
//   settings.load();
//   if (!settings.getBool("IsLocalAppLanguage")) ...
//   settings.setInt("Completlevel_2", 6);
//   settings.flush();
//
// File format (text, one entry per line, keys sorted; bytes of a key that are
// blank, control or '%' are written as %XX):
//   tidytot-settings 1
//   bool IsLocalAppLanguage true
//   int MyMultiLanguageID 3
//   checksum 1a2b3c4d          <- FNV-1a of every byte above it
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
  public:
    enum class Type { Bool, Int };
    struct Entry {
        std::string key;
        Type type;
        int value;  // 0 / 1 for a bool
    };
    using WriteObserver = std::function<void(std::string_view key, std::string_view value)>;
    using FlushObserver = std::function<void()>;

    explicit SettingsStore(std::string path = {});

    const std::string& path() const { return path_; }

    // Replaces what is in memory by the file's contents (empty when missing or corrupt).
    void load();

    // A bool read as an int gives 0 / 1; an int read as a bool gives value != 0.
    bool getBool(std::string_view key) const;
    int getInt(std::string_view key) const;
    bool contains(std::string_view key) const;
    // An empty key is refused with a log line.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);

    // Every entry, sorted by key.
    std::vector<Entry> entries() const;
    std::vector<std::string> keys() const;

    // Writes what is in memory to the file durably. True on success; with no
    // path it only tells the flush observer and succeeds.
    bool flush();

    // The value string is "true" / "false" or the int in decimal.
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }
    void setFlushObserver(FlushObserver observer) { flushObserver_ = std::move(observer); }

  private:
    struct Stored {
        Type type;
        int value;
    };
    void set(std::string_view key, Type type, int value);
    bool parse(const std::string& text, std::string& reason);
    std::string serialize() const;

    std::string path_;
    std::map<std::string, Stored, std::less<>> values_;
    WriteObserver writeObserver_;
    FlushObserver flushObserver_;
};

}  // namespace engine
