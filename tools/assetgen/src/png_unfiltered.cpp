// png_unfiltered.cpp - pictures written as PNG files without row filters.
#include "png_unfiltered.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace assetgen {
namespace {

// Deleter for the File pointer, so every return from writeRaw closes the file, early ones
// included.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; the message is kept for the caller.
void onPngError(png_structp png, png_const_charp message) {
    // The error pointer is the address of writeRaw's `why`, handed over when the write struct was
    // created.
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    if (why) *why = message;
    // libpng requires that an error handler never returns; this jump lands at the setjmp in
    // writeRaw.
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Rows lie top to bottom with no padding between them, so row y starts at rowBytes * y, unlike the
// surface, whose stride may be wider.
struct RawImage {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 8, colourType = 0;
    std::vector<png_byte> pixels;
    size_t rowBytes = 0;
};

bool isOpaque(const uint8_t* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before it is read as
        // 32-bit words.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// The surface's premultiplied native-endian ARGB words as PNG bytes: RGB for
// an opaque picture, otherwise straight RGBA with the colour rounded to the
// nearest on the way back from premultiplied, and zero where alpha is zero.
bool readSurface(cairo_surface_t* surface, RawImage& out, std::string& why) {
    // The loops below read four bytes per pixel with alpha in the top byte, which holds only for
    // this format.
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        why = "only ARGB32 image surfaces are written";
        return false;
    }
    // Cairo may still have drawing pending; it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data || width <= 0 || height <= 0) {
        why = "an empty surface";
        return false;
    }
    const bool opaque = isOpaque(data, width, height, stride);
    const int channels = opaque ? 3 : 4;
    out.width = png_uint_32(width);
    out.height = png_uint_32(height);
    out.colourType = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    out.rowBytes = size_t(width) * channels;
    out.pixels.resize(out.rowBytes * out.height);
    png_byte* to = out.pixels.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(stride) * y);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            // Example: red 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128. Premultiplied
            // colour does not exceed alpha, so the result stays within 255.
            const uint32_t alpha = pixel >> 24;
            const uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            // At alpha 255 premultiplied and straight colour are equal, so the bytes are copied as
            // they are.
            if (opaque) {
                *to++ = png_byte(r);
                *to++ = png_byte(g);
                *to++ = png_byte(b);
            } else if (alpha == 0) {
                // Handled apart because the division below would be by zero.
                for (int c = 0; c < 4; ++c)
                    *to++ = 0;
            } else {
                *to++ = png_byte((r * 255 + alpha / 2) / alpha);
                *to++ = png_byte((g * 255 + alpha / 2) / alpha);
                *to++ = png_byte((b * 255 + alpha / 2) / alpha);
                *to++ = png_byte(alpha);
            }
        }
    }
    return true;
}

bool writeRaw(const std::string& path, const RawImage& in, std::string& why) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        why = "cannot create " + path;
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        why = "out of memory";
        return false;
    }
    // Built before setjmp, so that a longjmp does not skip the vector's construction or
    // destruction.
    std::vector<png_bytep> rows(in.height);
    for (png_uint_32 y = 0; y < in.height; ++y)
        rows[y] = const_cast<png_bytep>(in.pixels.data() + in.rowBytes * y);
    // Returns zero at first; a later libpng error comes back here with a nonzero value and its
    // message in `why`.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        why = path + ": " + why;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, in.width, in.height, in.bitDepth, in.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must be set before the first row is written.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // stdio may still hold the last bytes; flushing here reports a full disk, whereas FileCloser
    // ignores the result of fclose.
    if (std::fflush(file.get()) != 0) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Converts first and opens the file only if that succeeds, so a rejected surface leaves an
// existing file untouched. `error` may be null and is set only on failure.
bool writeUnfiltered(cairo_surface_t* surface, const std::string& to, std::string* error) {
    RawImage image;
    std::string why;
    const bool ok = readSurface(surface, image, why) && writeRaw(to, image, why);
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace assetgen
