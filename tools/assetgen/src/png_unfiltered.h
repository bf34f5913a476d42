// png_unfiltered.h - pictures written as PNG files without row filters.
//
// Flat-coloured art compresses as well without PNG's row filters, and it
// decodes about twice as fast: the game's slowest screen to appear waits on
// the decoding of its largest picture. A picture is written once, straight
// from its drawn surface: straight (not premultiplied) RGBA, or RGB when every
// pixel is opaque, at the best compression.
#pragma once

#include <cairo.h>

#include <string>

namespace assetgen {

// Writes the ARGB32 image surface to `to`. False (and why) when the surface
// is of another kind or the file cannot be written.
bool writeUnfiltered(cairo_surface_t* surface, const std::string& to, std::string* error);

}  // namespace assetgen
