// png_plain.h - the two PNG decoders behind engine::decodePng.
//
// The pictures the game ships are plain PNGs: 8-bit RGB or RGBA, not
// interlaced, with no chunk beside the image data but sRGB and pHYs. Those are inflated in
// one go and unfiltered in place, several times faster than libpng's row by
// row reading; every other file (and every file that is not quite right) goes
// through libpng, which also words the errors.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/image.h"

namespace engine {

// Decodes a plain PNG within the image limits; false (out empty) for any
// other file, which libpng then reads.
bool decodePlainPng(std::span<const uint8_t> bytes, Image& out);

// Any PNG, through libpng's simplified API.
bool decodePngThroughLibpng(std::span<const uint8_t> bytes, Image& out, std::string* error);

}  // namespace engine
