// asset_location.h - where the desktop program finds its generated assets: next
// to its own executable, so that the installed game runs from any prefix and
// the one in the build tree from any checkout.
//
//   <prefix>/bin/tidytot  ->  <prefix>/share/tidytot/assets  (installed)
//   build/tidytot         ->  build/assets                   (build tree)
//
// The TIDYTOT_GENERATED_ASSETS environment variable still overrides both.
#pragma once

#include <filesystem>
#include <optional>

namespace desktop {

// The folder of generated assets for a program at `executable`, or nothing
// when neither the installed nor the build-tree folder is there.
std::optional<std::filesystem::path> generatedAssetsBeside(const std::filesystem::path& executable);

// Points the engine's asset search at the folder beside the running program
// (found through /proc/self/exe), unless TIDYTOT_GENERATED_ASSETS names one.
// The folder compiled into the engine belongs to one build tree, so a program
// with no folder beside it says so on standard error instead of using it.
void useGeneratedAssetsBesideThisProgram();

}  // namespace desktop
