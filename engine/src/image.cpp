// image.cpp - PNG decoding and encoding; libpng reads what is not plain.
#include "engine/image.h"

#include <png.h>  // png_image

#include <cstdio>
#include <cstring>

#include "engine/assets.h"  // readAssetFile: folders and the package alike
#include "png_plain.h"

namespace engine {
namespace {

// Turns PNG bytes into tightly packed 8-bit RGBA images and back, and reads a picture's size from
// its first bytes alone. Decoding tries the plain decoder first and falls back to libpng, which
// gets to inflate only after the data and the claimed dimensions have been bounded. The functions
// share no state: failure is a false return, with the reason put in the optional error string,
// except for the size reader, which gives none. Writing goes through a temporary file that is
// renamed once complete.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// PNG signature, then the IHDR chunk: length, type, width, height (big-endian).
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t readBigEndian32(const uint8_t* p) {
    // The shifted bytes are widened first, as a plain byte would become a signed int and 0x80 <<
    // 24 would overflow it. Bytes 00 00 01 02 give 258.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool decodePng(std::span<const uint8_t> bytes, Image& out, std::string* error) {
    // The plain decoder hands back no reason when it declines, so error is filled only by the
    // libpng attempt.
    return decodePlainPng(bytes, out) || decodePngThroughLibpng(bytes, out, error);
}

bool decodePngThroughLibpng(std::span<const uint8_t> bytes, Image& out, std::string* error) {
    // Emptied up front, so the failure returns leave no stale picture in out.
    out = Image{};
    // libpng inflates all there is, however much that is: bound it first.
    if (!imageDataWithinItsSize(bytes, error)) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        setError(error, std::string("not a readable PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide ||
        image.height > kMaxImageSide) {
        setError(error, "PNG size out of range: " + std::to_string(image.width) + "x" +
                            std::to_string(image.height));
        png_image_free(&image);
        return false;
    }
    // The header is the file's claim: check what it would cost before paying.
    const uint64_t bytesNeeded = uint64_t{image.width} * image.height * 4;
    // The product is taken in 64 bits, so two large sides cannot wrap it. The shift by 20 shows
    // whole MiB, rounded down: 67,108,864 bytes print as 64.
    if (bytesNeeded > kMaxImageBytes) {
        setError(error, "PNG of " + std::to_string(image.width) + "x" +
                            std::to_string(image.height) + " needs " +
                            std::to_string(bytesNeeded >> 20) + " MiB, more than " +
                            std::to_string(kMaxImageBytes >> 20) + " MiB");
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE depends on the format, which must therefore be set before this.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        setError(error, std::string("corrupt PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // A finished read has already released libpng's state, so this path needs no png_image_free.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba = std::move(pixels);
    return true;
}

bool loadPng(const std::string& path, Image& out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!readAssetFile(path, AssetKind::Picture, bytes, error)) {
        out = Image{};
        return false;
    }
    if (!decodePng(bytes, out, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool readPngSize(const std::string& path, int& width, int& height) {
    // 8 bytes of signature, 4 of chunk length and 4 of chunk type, then the width at 16 and the
    // height at 20.
    constexpr size_t kHeaderBytes = 24;
    std::vector<uint8_t> header;
    if (!readAssetHead(path, kHeaderBytes, header, nullptr) || header.size() != kHeaderBytes ||
        std::memcmp(header.data(), kPngSignature, 8) != 0 ||
        std::memcmp(header.data() + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = readBigEndian32(header.data() + 16);
    uint32_t h = readBigEndian32(header.data() + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    // libpng takes the amount it reads from the dimensions, so the buffer must match them: 2x3
    // pixels take 24 bytes.
    if (img.empty() || img.rgba.size() != size_t(img.width) * size_t(img.height) * 4) {
        setError(error, "image has no pixels or a wrong buffer size");
        return false;
    }
    // A picture already at path stays as it is until the new one is fully written.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        setError(error, "cannot create " + temporary);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(img.width);
    image.height = static_cast<png_uint_32>(img.height);
    image.format = PNG_FORMAT_RGBA;
    bool written = png_image_write_to_stdio(&image, file, 0, img.rgba.data(), 0, nullptr) != 0;
    std::string message = image.message;
    png_image_free(&image);
    bool closed = std::fflush(file) == 0;
    // fclose stands first in the test so that the file is closed even after a failed flush.
    closed = std::fclose(file) == 0 && closed;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        setError(error, "cannot write " + temporary + (message.empty() ? "" : ": " + message));
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        setError(error, "cannot rename " + temporary + " to " + path);
        return false;
    }
    return true;
}

}  // namespace engine
