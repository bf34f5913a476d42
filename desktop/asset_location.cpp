// asset_location.cpp - the generated assets found from the program's own path.
#include "asset_location.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "engine/assets.h"

namespace desktop {

// The executable's folder is joined with the installed location first and the build-tree location
// second, so the installed folder wins when both exist.
std::optional<std::filesystem::path> generatedAssetsBeside(
    const std::filesystem::path& executable) {
    const std::filesystem::path bin = executable.parent_path();
    std::error_code ec;
    for (const char* relative :
         {TIDYTOT_INSTALLED_ASSETS_FROM_BIN, TIDYTOT_BUILD_ASSETS_FROM_BIN}) {
        std::filesystem::path folder = (bin / relative).lexically_normal();
        // The error_code overload answers false when the lookup itself fails, so a folder that is
        // absent or cannot be examined leads on to the next candidate instead of an exception.
        if (std::filesystem::is_directory(folder, ec)) return folder;
    }
    return std::nullopt;
}

void useGeneratedAssetsBesideThisProgram() {
    // A variable set to the empty string counts as unset, and the folder beside the program is
    // then looked for as usual.
    if (const char* env = std::getenv("TIDYTOT_GENERATED_ASSETS"); env && *env) return;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;  // no /proc: the engine's own default stays
    if (auto folder = generatedAssetsBeside(self)) {
        engine::assetFolders().setFolders({folder->string()});
        return;
    }
    std::cerr << "tidytot: no generated assets beside " << self.string() << " (looked in "
              << TIDYTOT_INSTALLED_ASSETS_FROM_BIN << " and " << TIDYTOT_BUILD_ASSETS_FROM_BIN
              << "); set TIDYTOT_GENERATED_ASSETS to their folder" << std::endl;
    engine::assetFolders().setFolders({});
}

}  // namespace desktop
