// png_unfiltered.cpp - PNG files written again without row filters.
#include "png_unfiltered.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace assetgen {
namespace {

// Lets unique_ptr own a FILE, so every return path below closes it.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; the message is kept for the caller.
void onPngError(png_structp png, png_const_charp message) {
    // The error pointer is the `why` string given when the read or write struct was created.
    // libpng requires that an error handler does not return, hence the jump back to the setjmp of
    // readRaw or writeRaw.
    auto* why = static_cast<std::string*>(png_get_error_ptr(png));
    if (why) *why = message;
    std::longjmp(png_jmpbuf(png), 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The image as readRaw leaves it and writeRaw takes it: rows packed top to bottom, rowBytes apart,
// with samples in the file's own layout because no libpng transformation is asked for.
struct Decoded {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<png_byte> pixels;
    size_t rowBytes = 0;
};

bool readRaw(const std::string& path, Decoded& out, std::string& why) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    // Declared before setjmp, so that an error jump does not skip over its construction and its
    // memory is still released on return.
    std::vector<png_bytep> rows;
    // libpng errors from here on land in this branch, with the message already in `why`; the path
    // is put in front of it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = path + ": " + why;
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &interlace,
                 nullptr, nullptr);
    // Interlaced or paletted files are left for libpng to expand: none are made here.
    if (interlace != PNG_INTERLACE_NONE || out.colourType == PNG_COLOR_TYPE_PALETTE)
        png_error(png, "only plain, non-interlaced truecolour or grey files are rewritten");
    // The row size comes from libpng because it depends on channels and bit depth: 100 pixels of
    // 8-bit RGBA take 400 bytes, so row 2 starts at byte 800.
    out.rowBytes = png_get_rowbytes(png, info);
    out.pixels.resize(out.rowBytes * out.height);
    rows.resize(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y)
        rows[y] = out.pixels.data() + out.rowBytes * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writeRaw(const std::string& path, const Decoded& in, std::string& why) {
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
    std::vector<png_bytep> rows(in.height);
    // libpng takes non-const row pointers even for writing, hence the cast.
    for (png_uint_32 y = 0; y < in.height; ++y)
        rows[y] = const_cast<png_bytep>(in.pixels.data() + in.rowBytes * y);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        why = path + ": " + why;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, in.width, in.height, in.bitDepth, in.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG_FILTER_TYPE_DEFAULT above only names the filter method in the header; the filter used on
    // each row is chosen here, and must be set before the rows are written.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // stdio may still hold the last bytes, so a full disk can show up only at this flush.
    if (std::fflush(file.get()) != 0) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool writeUnfiltered(const std::string& from, const std::string& to, std::string* error) {
    Decoded image;
    std::string why;
    // The source is fully decoded and closed before the target is opened, and a failed read leaves
    // the target untouched.
    const bool ok = readRaw(from, image, why) && writeRaw(to, image, why);
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace assetgen
