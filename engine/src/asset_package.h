// asset_package.h - an application package (a zip whose assets/ folder holds
// the game's files) read through libzip.
//
// A libzip handle is not safe to share between threads, so each read borrows a
// handle no other thread holds: an idle one, or a new one opened for it. The
// handles stay open for the next reads and close with the package.
//
//   std::string why;
//   auto package = engine::AssetPackage::open("/data/app/game.apk", &why);
//   std::vector<uint8_t> bytes;
//   if (package && package->contains("cloud.png")) package->read("cloud.png", 0, 1 << 20, "a
//   picture", bytes, &why);
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine {

class AssetPackage {
  public:
    // The folder inside the package that holds the assets, as Android packs them.
    static constexpr const char* kAssetFolder = "assets/";

    // Opens the zip and lists its assets; nullptr with the reason when the file
    // is missing, is not a whole zip, or holds no assets/ folder.
    static std::shared_ptr<AssetPackage> open(const std::string& file, std::string* error);
    ~AssetPackage();
    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;

    const std::string& file() const { return file_; }
    size_t assetCount() const { return entries_.size(); }
    // A name relative to assets/ ("cloud.png", "fonts/a.fnt").
    bool contains(const std::string& name) const { return entries_.count(name) > 0; }
    // Reads the asset, or its first `limit` bytes when limit is not 0. What
    // would be read is checked against `budget` before anything is allocated
    // (`kind` names what the budget is for in the reason).
    bool read(const std::string& name, size_t limit, uint64_t budget, const char* kind,
              std::vector<uint8_t>& bytes, std::string* error) const;

  private:
    struct Entry {
        uint64_t index = 0;
        uint64_t size = 0;
    };
    explicit AssetPackage(std::string file) : file_(std::move(file)) {}
    zip* borrowHandle(std::string* error) const;
    void returnHandle(zip* handle) const;

    std::string file_;
    std::unordered_map<std::string, Entry> entries_;
    mutable std::mutex mutex_;
    mutable std::vector<zip*> idle_;  // handles no thread is reading with
};

}  // namespace engine
