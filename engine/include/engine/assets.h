// assets.h - where pictures, particle files and sounds are found.
//
// Folders are searched in order: real assets given by the player or the host
// first, then the generated ones. A sound named "X.mp3" is looked up as
// "X.mp3", then "X.ogg", then "X.wav".
//
//   engine::assetFolders().setFolders({"/my/real/assets", generatedDir});
//   std::optional<std::string> path = engine::assetFolders().find("cloud.png");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetFolders {
  public:
    void setFolders(std::vector<std::string> folders) { folders_ = std::move(folders); }
    void addFolderInFront(const std::string& folder) { folders_.insert(folders_.begin(), folder); }
    const std::vector<std::string>& folders() const { return folders_; }
    // The full path of a file by its name, or nothing.
    std::optional<std::string> find(const std::string& name) const;
    // The full path of a sound, trying .mp3, .ogg and .wav in that order.
    std::optional<std::string> findSound(const std::string& name) const;

  private:
    std::vector<std::string> folders_;
};

AssetFolders& assetFolders();

// Reads the whole of a file that find() or findSound() returned; false with
// the reason. Every reader of pictures, property lists and sounds goes
// through here, so it works alike for a folder and for a package.
bool readAssetFile(const std::string& location, std::vector<uint8_t>& bytes, std::string* error);

// The folder generated at build time (compiled in; overridable by the
// TIDYTOT_GENERATED_ASSETS environment variable).
std::string generatedAssetFolder();

}  // namespace engine
