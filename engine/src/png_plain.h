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

// Whether a PNG's compressed image data inflates to no more than its header
// promises, found by inflating it in small steps (so a deflate bomb costs no
// more than its picture). True for what it cannot parse: the decoders say why.
bool imageDataWithinItsSize(std::span<const uint8_t> bytes, std::string* error);

// Any PNG, through libpng's simplified API.
bool decodePngThroughLibpng(std::span<const uint8_t> bytes, Image& out, std::string* error);

}  // namespace engine
