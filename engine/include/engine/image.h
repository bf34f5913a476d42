// image.h - RGBA8 images and PNG reading/writing (libdeflate, libpng).
//
// Every PNG, whatever its colour type or depth (palette, grey, 16-bit), loads
// as 8-bit RGBA with straight alpha, rows from top to bottom.
//
//   engine::Image img;
//   std::string why;
//   if (!engine::loadPng("book.png", img, &why)) engine::log("no book: " + why);
//   int w, h;
//   engine::readPngSize("book.png", w, h);   // header only, no decoding
//   engine::writePng("shot.png", img, &why); // temporary file + rename
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/assets.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, straight alpha, top row first

    bool empty() const { return width <= 0 || height <= 0; }
};

// Pictures wider or taller than this are refused rather than allocated.
inline constexpr int kMaxImageSide = 16384;
// Decoded pixels may take at most this (4096 x 2048 RGBA): a picture's size is
// checked against it before any pixel is allocated. From the budget in assets.h.
inline constexpr uint64_t kMaxImageBytes = assetBudget(AssetKind::Picture).decodedBytes;

// On failure these return false, leave `out` empty and, when given, put the
// reason in *error.
bool decodePng(std::span<const uint8_t> bytes, Image& out, std::string* error);
bool loadPng(const std::string& path, Image& out, std::string* error);

// Reads the size from the PNG header without decoding the pixels.
bool readPngSize(const std::string& path, int& width, int& height);

// Writes path + ".tmp" and renames it over path, so a reader never sees half a file.
bool writePng(const std::string& path, const Image& img, std::string* error);

}  // namespace engine
