// Review sheets. The contact sheet shows every picture of the manifest at a
// readable size with its name. Screen previews lay pictures out as a screen
// places them (from a layout sheet: picture, design position, scale, anchor),
// so that the composition of a room can be checked before the game runs.
#pragma once

#include <string>

#include "manifest.h"

namespace assetgen {

// Writes `path` (one sheet of everything) and, beside it, the same sheet cut
// into pages that are easier to look at one by one.
void writeContactSheet(const Sources& sources, const std::string& assetDir,
                       const std::string& path);

// Renders every "*.layout" file of `layoutDir` into `previewDir`/<name>.png.
void writeScreenPreviews(const std::string& layoutDir, const std::string& assetDir,
                         const std::string& previewDir);

}  // namespace assetgen
