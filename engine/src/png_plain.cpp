// png_plain.cpp - plain PNGs inflated whole by libdeflate, unfiltered in place.
#include "png_plain.h"

#include <libdeflate.h>
#include <zlib.h>  // streaming inflate: counting image data without keeping it

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Walks a PNG's chunks for two separate purposes. decodePlainPng accepts only a narrow kind of
// file: it checks the chunks and header first, then inflates into the very buffer it hands out and
// undoes the row filters there. imageDataWithinItsSize keeps no pixels; it inflates into a scratch
// block and compares a running count with the size worked out from the header. The two share small
// helpers and the signature but no state, so either can run without the other.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The caller must have four readable bytes at `p`. Each byte is widened to unsigned before
// shifting, since a promoted signed int would overflow for a first byte of 0x80 or more.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool isType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Chunk types are four letters, the third upper case.
bool isValidType(const uint8_t* type) {
    for (int k = 0; k < 4; ++k) {
        // Clearing bit 0x20 folds lower case onto upper, 'a' (0x61) to 'A' (0x41), so one range
        // test covers both cases.
        const uint8_t c = type[k] & ~0x20;
        if (c < 'A' || c > 'Z') return false;
    }
    return (type[2] & 0x20) == 0;
}

// Besides the image data, only chunks that cannot change the pixels read:
// the sRGB intent (what 8-bit output is anyway) and the pixel size.
bool leavesPixelsAlone(const uint8_t* type, const uint8_t* data, uint32_t length) {
    // The length is tested before data[0], so an empty chunk is refused without reading its
    // content.
    if (isType(type, "sRGB")) return length == 1 && data[0] < 4;
    return isType(type, "pHYs") && length == 9;
}

// Picks the neighbour closest to left + up - upLeft. With left 10, up 20 and upLeft 12 the
// estimate is 18, the distances are 8, 2 and 6, and up wins. Ties go to left, then up; that order
// is part of the format, so changing it corrupts pixels.
uint8_t paeth(uint8_t left, uint8_t up, uint8_t upLeft) {
    const int p = int{left} + up - upLeft;
    const int toLeft = std::abs(p - left), toUp = std::abs(p - up), toUpLeft = std::abs(p - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Rows one after another, each a filter byte and `rowBytes` bytes; `prior` is
// the row above already unfiltered, or null for the first row.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t rowBytes, size_t bpp) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            // The first pixel has no left neighbour, which counts as zero, so it stays as it is.
            // The loop must run upwards because row[i - bpp] has to be unfiltered already. Sums
            // wrap modulo 256: 200 + 100 gives 44.
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            // Without a row above, its bytes count as zero and the row is already right.
            if (prior)
                for (size_t i = 0; i < rowBytes; ++i)
                    row[i] = static_cast<uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < rowBytes; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int up = prior ? prior[i] : 0;
                // The sum is taken in int, so 255 + 255 halves to 255 instead of wrapping first.
                row[i] = static_cast<uint8_t>(row[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < rowBytes; ++i) {
                const uint8_t left = i >= bpp ? row[i - bpp] : 0;
                const uint8_t up = prior ? prior[i] : 0;
                const uint8_t upLeft = prior && i >= bpp ? prior[i - bpp] : 0;
                row[i] = static_cast<uint8_t>(row[i] + paeth(left, up, upLeft));
            }
            return true;
        default:
            return false;
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

// `out` is cleared at once and filled only after the last check, so a false return at any stage
// leaves it empty.
bool decodePlainPng(std::span<const uint8_t> bytes, Image& out) {
    out = Image{};
    // 25 bytes is a whole IHDR chunk: 4 of length, 4 of type, 13 of data and 4 of CRC. The test
    // also keeps the first `bytes.size() - at` below from wrapping.
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;

    uint32_t width = 0, height = 0;
    size_t channels = 0;
    // The image data: where it lies when in one chunk, else gathered.
    std::span<const uint8_t> compressed;
    std::vector<uint8_t> gathered;
    int idatRuns = 0;
    bool inIdat = false, ended = false;
    for (size_t at = 8; !ended;) {
        if (bytes.size() - at < 12) return false;
        const uint32_t length = bigEndian32(bytes.data() + at);
        // The length is compared with what remains after the 12 bytes of length, type and CRC, so
        // `at` can never pass the end and the subtractions stay non-negative.
        if (length > 0x7fffffffu || bytes.size() - at - 12 < length) return false;
        const uint8_t* type = bytes.data() + at + 4;
        const uint8_t* data = type + 4;
        if (!isValidType(type)) return false;
        // A chunk's CRC covers its type and data but not its length, hence length + 4 bytes
        // starting at the type.
        if (libdeflate_crc32(0, type, size_t{length} + 4) != bigEndian32(data + length))
            return false;
        const bool first = at == 8;
        at += size_t{length} + 12;
        // Holds both ways: the first chunk must be IHDR, and no later chunk may be.
        if (first != isType(type, "IHDR")) return false;
        const bool idat = isType(type, "IDAT");
        // Counts runs of adjacent IDAT chunks, not chunks. IDAT, IDAT is one run; IDAT, pHYs, IDAT
        // is two and is refused.
        if (idat && !inIdat && ++idatRuns > 1) return false;
        inIdat = idat;
        if (first) {
            if (length != 13) return false;
            width = bigEndian32(data);
            height = bigEndian32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            // Colour type 2 is RGB and 6 is RGBA. The last three header bytes are the compression,
            // filter and interlace methods, which must all be zero here.
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] || data[11] || data[12])
                return false;
            channels = colour == 6 ? 4 : 3;
            if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
                uint64_t{width} * height * 4 > kMaxImageBytes)
                return false;
        } else if (idat) {
            // A single chunk is only pointed at. When a second arrives, the first is copied into
            // `gathered` and the new one appended, so the common case copies nothing.
            if (compressed.empty() && gathered.empty()) {
                compressed = {data, length};
            } else {
                if (gathered.empty()) gathered.assign(compressed.begin(), compressed.end());
                gathered.insert(gathered.end(), data, data + length);
            }
        } else if (isType(type, "IEND")) {
            if (length != 0) return false;
            ended = true;
        } else if (!leavesPixelsAlone(type, data, length)) {
            return false;  // a palette, transparency, gamma, text...: libpng's to read
        }
    }
    if (idatRuns != 1) return false;
    // Pointed at `gathered` only once it has stopped growing, since an insert may move its
    // storage.
    if (!gathered.empty()) compressed = gathered;

    const size_t rowBytes = size_t{width} * channels;
    const size_t filtered = size_t{height} * (rowBytes + 1);
    const size_t pixels = size_t{width} * height * 4;
    // Inflated where the unfiltered rows can be moved or widened to RGBA in
    // place: at the start (RGBA, one byte a row longer) or at the end (RGB).
    std::vector<uint8_t> buffer(std::max(filtered, pixels));
    // A 2x2 RGB picture has 14 filtered bytes and 16 of pixels, so the rows start at 2; as RGBA it
    // has 18 and 16, and they start at 0.
    const size_t start = buffer.size() - filtered;
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return false;
    size_t used = 0, produced = 0;
    // The output size is capped at `filtered`, and both counts must match exactly: a short picture
    // or bytes left after the stream make the file fail.
    if (libdeflate_zlib_decompress_ex(inflater.get(), compressed.data(), compressed.size(),
                                      buffer.data() + start, filtered, &used,
                                      &produced) != LIBDEFLATE_SUCCESS ||
        used != compressed.size() || produced != filtered)
        return false;

    uint8_t* rows = buffer.data() + start;
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = rows + y * (rowBytes + 1);
        // `row` is at its filter byte, so going back rowBytes lands just past the filter byte of
        // the row above. Rows go top to bottom because each needs the one above unfiltered.
        const uint8_t* prior = y ? row - rowBytes : nullptr;
        if (!unfilterRow(row[0], row + 1, prior, rowBytes, channels)) return false;
    }
    if (channels == 4) {
        // Row y moves down by y + 1 bytes, so source and target overlap and memcpy would not do.
        // In ascending order no move touches a row still to come.
        for (size_t y = 0; y < height; ++y)
            std::memmove(buffer.data() + y * rowBytes, rows + y * (rowBytes + 1) + 1, rowBytes);
        buffer.resize(pixels);
    } else {
        // Each pixel is read before its wider copy is written, and the copy
        // never reaches a pixel not yet read.
        uint8_t* to = buffer.data();
        // In the 2x2 case the first pixel is read from 3 to 5 and written to 0 to 3; the last is
        // read from 13 to 15 and written to 12 to 15.
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* from = rows + y * (rowBytes + 1) + 1;
            for (size_t x = 0; x < width; ++x, from += 3, to += 4) {
                const uint8_t r = from[0], g = from[1], b = from[2];
                to[0] = r, to[1] = g, to[2] = b, to[3] = 255;
            }
        }
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba = std::move(buffer);
    return true;
}

// The bytes of filtered rows a PNG's header promises: a filter byte and the
// packed pixels per row, per pass when interlaced.
uint64_t promisedImageBytes(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour,
                            bool interlaced) {
    // Indexed by PNG colour type; 1 and 5 are not defined and get no channels.
    static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const uint64_t bitsPerPixel = uint64_t{depth} * (colour < 7 ? kChannels[colour] : 4);
    const auto passBytes = [&](uint64_t columns, uint64_t rows) -> uint64_t {
        if (columns == 0 || rows == 0) return 0;
        // Pixels are packed and each row is rounded up to whole bytes: 10 columns of 1 bit take 2
        // bytes, 3 with the filter byte.
        return rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return passBytes(width, height);
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    static constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    // Each pass counts the columns and rows on its grid, rounded up. A width of 5 gives the second
    // pass (5 - 4 + 7) / 8 = 1 column; a width of 4 gives none, and the comparison keeps the
    // unsigned subtraction from wrapping.
    for (const Pass& p : kAdam7)
        total += passBytes(width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0,
                           height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0);
    return total;
}

bool imageDataWithinItsSize(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;
    // Stays zero until a header is seen, so image data that comes before one is over the limit
    // with its first inflated byte.
    uint64_t promised = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return true;
    std::vector<uint8_t> scratch(64 * 1024);
    uint64_t inflated = 0;
    bool within = true, streamEnded = false;
    for (size_t at = 8; within && !streamEnded && bytes.size() - at >= 12;) {
        const uint32_t length = bigEndian32(bytes.data() + at);
        if (length > 0x7fffffffu || bytes.size() - at - 12 < length) break;
        const uint8_t* type = bytes.data() + at + 4;
        const uint8_t* data = type + 4;
        at += size_t{length} + 12;
        if (isType(type, "IHDR") && length == 13) {
            promised = promisedImageBytes(bigEndian32(data), bigEndian32(data + 4), data[8],
                                          data[9], data[12] != 0);
        } else if (isType(type, "IDAT")) {
            // All IDAT chunks feed one z_stream, because the image data is a single zlib stream
            // cut at arbitrary points. The cast only suits zlib's signature; inflate reads this
            // input and does not write to it.
            stream.next_in = const_cast<Bytef*>(data);
            stream.avail_in = length;
            while (stream.avail_in > 0) {
                stream.next_out = scratch.data();
                stream.avail_out = static_cast<uInt>(scratch.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                inflated += scratch.size() - stream.avail_out;
                // Checked after every call, so at most one 64 KiB block is inflated beyond the
                // promise.
                if (inflated > promised) {
                    within = false;
                    break;
                }
                if (result == Z_STREAM_END) {
                    streamEnded = true;
                    break;
                }
                if (result != Z_OK) break;  // libpng words what is wrong
            }
        } else if (isType(type, "IEND")) {
            break;
        }
    }
    inflateEnd(&stream);
    if (!within && error)
        *error = "its image data inflates past the " + std::to_string(promised) +
                 " bytes its size holds";
    return within;
}

}  // namespace engine
