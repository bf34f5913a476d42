// png_unfiltered.h - PNG files written again without row filters.
//
// Flat-coloured art compresses as well without PNG's row filters, and it
// decodes about twice as fast: the game's slowest screen to appear waits on
// the decoding of its largest picture. The pixels and the colour type stay.
#pragma once

#include <string>

namespace assetgen {

// Reads the PNG at `from` and writes it to `to` with no row filter and the
// best compression. False (and why) when either file cannot be read or written.
bool writeUnfiltered(const std::string& from, const std::string& to, std::string* error);

}  // namespace assetgen
