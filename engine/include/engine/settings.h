// settings.h - the persistent key/value store: bools and ints by key.
//
// A key never written reads false / 0. Writes stay in memory until flush().
// The file is only ever replaced by a complete file: flush() writes a
// temporary of its own (a name no other write uses), syncs it, renames it over
// the file and syncs the folder, so a crash leaves either the old or the new
// file, never a torn one.
//
// Several copies of the game may share one file (the desktop game started
// twice, a second process of the Android app). Flushes take turns under an
// advisory lock beside the file ("<file>.lock"), and each merges: the keys
// this store wrote since its last flush replace the file's, every other entry
// of the file is kept. A copy that finds the file in use by another says so
// once in the log and plays on.
//
// Nothing stored is thrown away: a file that cannot be read, or that fails its
// checksum, is renamed aside with the date ("<file>.unreadable-20270102-204512")
// and reported in one "settings:" line, and the store starts empty; where it
// cannot even be moved aside, nothing is ever written over it. Entries of
// types this build does not know (another version of the game may write them)
// are kept and written back unchanged. An empty path keeps everything in
// memory only.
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
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"  // the budget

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

    // A settings file larger than this is not one of ours: it is kept aside.
    static constexpr size_t kMaxFileBytes = assetBudget(AssetKind::Settings).fileBytes;

    explicit SettingsStore(std::string path = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::string& path() const { return path_; }

    // Replaces what is in memory by the file's contents (empty when missing;
    // an unreadable or corrupt file is kept aside first).
    void load();

    // A bool read as an int gives 0 / 1; an int read as a bool gives value != 0.
    bool getBool(std::string_view key) const;
    int getInt(std::string_view key) const;
    bool contains(std::string_view key) const;
    // An empty key is refused with a log line.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);

    // Every entry of a known type, sorted by key.
    std::vector<Entry> entries() const;
    std::vector<std::string> keys() const;

    // Writes what this store changed into the file durably (merged with what
    // other copies stored). True on success; with no path it only tells the
    // flush observer and succeeds.
    bool flush();

    // The value string is "true" / "false" or the int in decimal.
    void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }
    void setFlushObserver(FlushObserver observer) { flushObserver_ = std::move(observer); }

  private:
    struct Stored {
        Type type;
        int value;
    };
    // An entry this build cannot read, exactly as the file spelled it.
    struct Foreign {
        std::string typeWord, valueText;
    };
    struct Contents {
        std::map<std::string, Stored, std::less<>> known;
        std::map<std::string, Foreign, std::less<>> foreign;
    };
    enum class FileState { Missing, Read, NotReadable, Folder };

    void set(std::string_view key, Type type, int value);
    // Reads the file as it is now; on NotReadable the reason says why.
    FileState readFile(Contents& into, std::string& reason) const;
    static bool parse(const std::string& text, Contents& into, std::string& reason);
    std::string serialize() const;
    // Moves an unreadable file aside; false when it could not be moved.
    bool keepAside(const std::string& reason);
    bool lockForWriting();
    void unlock();
    void removeLeftoverTemporaries() const;

    std::string path_;
    std::map<std::string, Stored, std::less<>> values_;
    std::map<std::string, Foreign, std::less<>> foreign_;
    std::set<std::string, std::less<>> written_;  // since the last flush
    bool mayWrite_ = true;  // false over a file that could be neither read nor moved
    bool toldShared_ = false;
    int lockFd_ = -1;
    int temporaries_ = 0;
    WriteObserver writeObserver_;
    FlushObserver flushObserver_;
};

}  // namespace engine
