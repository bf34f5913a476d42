// assets.cpp - asset folder search.
#include "engine/assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

std::optional<std::string> AssetFolders::find(const std::string& name) const {
    // Names are plain file names; anything that climbs out of a folder is refused.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        return std::nullopt;
    std::error_code ec;
    for (const std::string& folder : folders_) {
        std::filesystem::path p = std::filesystem::path(folder) / name;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return std::nullopt;
}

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
    static AssetFolders folders = [] {
        AssetFolders f;
        f.setFolders({generatedAssetFolder()});
        return f;
    }();
    return folders;
}

bool readAssetFile(const std::string& location, std::vector<uint8_t>& bytes, std::string* error) {
    std::ifstream file(location, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + location;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

std::string generatedAssetFolder() {
    if (const char* env = std::getenv("TIDYTOT_GENERATED_ASSETS"); env && *env) return env;
#ifdef TIDYTOT_GENERATED_ASSETS_DIR
    return TIDYTOT_GENERATED_ASSETS_DIR;
#else
    return "assets";
#endif
}

}  // namespace engine
