// assets.cpp - the asset source: folders searched in order, or a package.
#include "engine/assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "asset_package.h"
#include "engine/log.h"

namespace engine {
namespace {

// Guards every AssetFolders' package pointer: readers copy it from any thread.
std::mutex packageMutex;

// Joins a package's path to the path inside it, as in "game.apk!/assets/cloud.png". find() builds
// this form and readLocation() recognises it.
constexpr const char* kInPackage = "!/";

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// A path on disk, read whole (count 0, up to `budget` bytes) or its first count bytes.
bool readDiskFile(const std::string& path, size_t count, uint64_t budget,
                  std::vector<uint8_t>& bytes, std::string* error, const char* kind) {
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        setError(error, "cannot open " + path);
        return false;
    }
    struct stat info {};
    // fopen can succeed on a directory, so the type is checked on the open file. The size used
    // below comes from the same call.
    bool ok = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) {
        setError(error, "cannot open " + path + ": not a file");
    } else if (count == 0 && static_cast<uint64_t>(info.st_size) > budget) {
        ok = false;
        setError(error, path + " is " + std::to_string(info.st_size) + " bytes, more than the " +
                            std::to_string(budget) + " " + kind + " may take");
    } else {
        const size_t size = static_cast<size_t>(info.st_size);
        // A count beyond the end is cut to the file: 16 asked of a 10-byte file gives 10 bytes and
        // still succeeds. An empty file succeeds with no bytes.
        bytes.resize(count ? std::min(count, size) : size);
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (!ok) setError(error, "cannot read " + path);
    }
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

// Sends a location to the package when it starts with the current package's own prefix, and to the
// disk otherwise. The local shared_ptr keeps the package open until the read ends, even if another
// thread drops it meanwhile.
bool readLocation(const std::string& location, size_t count, uint64_t budget, const char* kind,
                  std::vector<uint8_t>& bytes, std::string* error) {
    if (auto package = assetFolders().package()) {
        const std::string prefix = package->file() + kInPackage + AssetPackage::kAssetFolder;
        if (location.compare(0, prefix.size(), prefix) == 0)
            return package->read(location.substr(prefix.size()), count, budget, kind, bytes, error);
    }
    return readDiskFile(location, count, budget, bytes, error, kind);
}

constexpr const char* kAnyKind = "an asset";

}  // namespace

// A failed open still takes effect: the folders are cleared and the package becomes null, so
// find() finds nothing until one of them is set again.
bool AssetFolders::usePackage(const std::string& file) {
    std::string why;
    std::shared_ptr<const AssetPackage> package = AssetPackage::open(file, &why);
    if (package)
        logf("assets: %zu assets read from the package %s", package->assetCount(), file.c_str());
    else
        logf(LogLevel::Error,
             "assets: cannot read the package %s: %s; pictures show placeholders and sounds "
             "stay silent",
             file.c_str(), why.c_str());
    folders_.clear();
    std::lock_guard<std::mutex> lock(packageMutex);
    package_ = std::move(package);
    return package_ != nullptr;
}

// Readers that already copied the pointer finish with the old package, which closes when the last
// copy goes. Folders cleared by usePackage() do not come back here.
void AssetFolders::dropPackage() {
    std::lock_guard<std::mutex> lock(packageMutex);
    package_.reset();
}

std::string AssetFolders::packageFile() const {
    auto package = this->package();
    return package ? package->file() : std::string();
}

// Returns a copy made under the lock, so the caller can use the package without holding it.
std::shared_ptr<const AssetPackage> AssetFolders::package() const {
    std::lock_guard<std::mutex> lock(packageMutex);
    return package_;
}

std::optional<std::string> AssetFolders::find(const std::string& name) const {
    // Names are plain file names; anything that climbs out of a folder is refused.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        return std::nullopt;
    // With an error code, is_regular_file reports an unreadable folder as a miss instead of
    // throwing, and the search goes on.
    std::error_code ec;
    for (const std::string& folder : folders_) {
        std::filesystem::path p = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    // The package comes last, so a file of the same name in a folder hides the packaged one.
    if (auto package = this->package(); package && package->contains(name))
        return package->file() + kInPackage + AssetPackage::kAssetFolder + name;
    return std::nullopt;
}

// Lets another format stand in for an .mp3: "boom.mp3" tries boom.mp3, boom.ogg, then boom.wav.
// Each spelling is looked up in all the folders and the package before the next, so a packaged
// .mp3 beats an .ogg in a folder. Names with other endings are looked up as they are.
std::optional<std::string> AssetFolders::findSound(const std::string& name) const {
    std::string stem = name;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".mp3") == 0)
        stem.resize(stem.size() - 4);
    else
        return find(name);
    for (const char* ext : {".mp3", ".ogg", ".wav"})
        if (auto found = find(stem + ext)) return found;
    return std::nullopt;
}

AssetFolders& assetFolders() {
    // Built once, on first use, so a later change to the environment variable does not move the
    // starting folder.
    static AssetFolders folders = [] {
        AssetFolders f;
        f.setFolders({generatedAssetFolder()});
        return f;
    }();
    return folders;
}

bool readAssetFile(const std::string& location, AssetKind kind, std::vector<uint8_t>& bytes,
                   std::string* error) {
    // The smaller of the kind's own limit and the general file limit applies, and the kind's name
    // goes into the refusal message.
    const AssetBudget& budget = assetBudget(kind);
    return readLocation(location, 0, std::min(budget.fileBytes, kMaxAssetFileBytes), budget.name,
                        bytes, error);
}

bool readAssetFile(const std::string& location, std::vector<uint8_t>& bytes, std::string* error) {
    return readLocation(location, 0, kMaxAssetFileBytes, kAnyKind, bytes, error);
}

bool readAssetHead(const std::string& location, size_t count, std::vector<uint8_t>& bytes,
                   std::string* error) {
    // readLocation() takes a count of 0 to mean the whole file, so an empty head is answered here
    // without opening anything.
    if (count == 0) {
        bytes.clear();
        return true;
    }
    return readLocation(location, count, kMaxAssetFileBytes, kAnyKind, bytes, error);
}

std::string generatedAssetFolder() {
    // A variable that is set but empty counts as unset. After it come the folder fixed at build
    // time, if there is one, and then "assets" relative to the working directory.
    if (const char* env = std::getenv("TIDYTOT_GENERATED_ASSETS"); env && *env) return env;
#ifdef TIDYTOT_GENERATED_ASSETS_DIR
    return TIDYTOT_GENERATED_ASSETS_DIR;
#else
    return "assets";
#endif
}

}  // namespace engine
