// assets.h - where pictures, particle files and sounds are found, and the one
// way they are read.
//
// Folders are searched in order: real assets given by the player or the host
// first, then the generated ones. On a device the assets come from a package
// instead (the APK, read as a zip: its assets/ folder), searched after any
// folder put in front of it. A sound named "X.mp3" is looked up as "X.mp3",
// then "X.ogg", then "X.wav".
//
//   engine::assetFolders().setFolders({"/my/real/assets", generatedDir});
//   engine::assetFolders().usePackage("/data/app/game.apk");  // the folders are dropped
//   std::optional<std::string> where = engine::assetFolders().find("cloud.png");
//   std::vector<uint8_t> bytes;
//   if (where) engine::readAssetFile(*where, bytes, &why);
//
// A location find() gives is a path on disk, or "PACKAGE!/assets/NAME" for an
// asset in the package.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetPackage;

// No asset file is read, or inflated from the package, beyond this size.
inline constexpr uint64_t kMaxAssetFileBytes = 64u * 1024u * 1024u;

// The budget: every file the engine reads has a kind, and its kind's limits.
// A file larger than its kind allows is refused unread; what it decodes to is
// checked against the rest before anything is allocated for it. A refusal is
// one log line naming the file, and the game goes on without it (a
// placeholder picture, an emitter with no particles, silence, empty settings
// with the file kept aside).
//
//   kind            file      decoded to at most
//   picture         40 MiB    32 MiB of pixels, 16384 a side (image.h)
//   property list    4 MiB    256 levels of nesting (plist.h)
//   effect          16 MiB    16 MiB of samples, 30 s
//   music           48 MiB    96 MiB of samples, 10 minutes
//   settings         1 MiB    (its text; settings.h)
//
// Sounds are also refused outside 8 to 192 kHz or above 8 channels, and the
// effects kept decoded for their next play take 32 MiB at most.
enum class AssetKind { Picture, PropertyList, Effect, Music, Settings };

struct AssetBudget {
    const char* name;       // in log lines: "more than the 30 s an effect may last"
    uint64_t fileBytes;     // refused unread above this
    uint64_t decodedBytes;  // decoded size refused above this, before allocation
    double seconds;         // sounds: the longest; 0 for the rest
};

// clang-format off
inline constexpr AssetBudget kAssetBudgets[] = {
    {"a picture",        40u << 20, 32u << 20,   0},
    {"a property list",   4u << 20,  4u << 20,   0},
    {"an effect",        16u << 20, 16u << 20,  30},
    {"music",            48u << 20, 96u << 20, 600},
    {"a settings file",   1u << 20,  1u << 20,   0},
};
// clang-format on
constexpr const AssetBudget& assetBudget(AssetKind kind) {
    return kAssetBudgets[static_cast<int>(kind)];
}
inline constexpr int kMinSoundRate = 8000;
inline constexpr int kMaxSoundRate = 192000;
inline constexpr int kMaxSoundChannels = 8;
inline constexpr uint64_t kMaxKeptEffectBytes = 32u << 20;
inline constexpr int kMaxPlistDepth = 256;

class AssetFolders {
  public:
    void setFolders(std::vector<std::string> folders) { folders_ = std::move(folders); }
    void addFolderInFront(const std::string& folder) { folders_.insert(folders_.begin(), folder); }
    const std::vector<std::string>& folders() const { return folders_; }

    // Every asset comes from the package's assets/ folder from now on: the
    // folders are dropped (real assets may be put in front again). A package
    // that is missing, not a whole zip or holds no assets/ is said in one log
    // line and nothing is found in it: pictures show placeholders, sounds stay
    // silent. False then.
    bool usePackage(const std::string& file);
    // Back to the folders alone.
    void dropPackage();
    // The package in use, or "" (also when it could not be read).
    std::string packageFile() const;

    // The location of a file by its name, or nothing.
    std::optional<std::string> find(const std::string& name) const;
    // The location of a sound, trying .mp3, .ogg and .wav in that order.
    std::optional<std::string> findSound(const std::string& name) const;
    // The package itself, for the engine's readers (engine/src/asset_package.h).
    std::shared_ptr<const AssetPackage> package() const;

  private:
    std::vector<std::string> folders_;
    std::shared_ptr<const AssetPackage> package_;  // guarded: decoder threads read through it
};

AssetFolders& assetFolders();

// Reads the whole of a file that find() or findSound() returned (or any path on
// disk); false with the reason. Every reader of pictures, property lists and
// sounds goes through here, so it works alike for a folder and for a package,
// from any thread. A file larger than its kind's budget is refused unread.
bool readAssetFile(const std::string& location, AssetKind kind, std::vector<uint8_t>& bytes,
                   std::string* error);
// Any file at all, up to kMaxAssetFileBytes.
bool readAssetFile(const std::string& location, std::vector<uint8_t>& bytes, std::string* error);
// Reads at most the first `count` bytes (a header); false when the file is
// missing or unreadable. Shorter files give what they hold.
bool readAssetHead(const std::string& location, size_t count, std::vector<uint8_t>& bytes,
                   std::string* error);

// The folder generated at build time (compiled in except on Android;
// overridable by the TIDYTOT_GENERATED_ASSETS environment variable).
std::string generatedAssetFolder();

}  // namespace engine
