// image_test.cpp - PNG round trips, conversion of other colour types to RGBA8, header-only size,
// and the plain decoder against libpng.
#include "engine/image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/assets.h"
#include "engine/src/png_plain.h"
#include "hostile_files.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder under the system's temporary directory, so tests can write real
// files without seeing one another's. SetUp makes the folder empty, file() turns a bare name into
// a path inside it, and TearDown deletes it with whatever the test left.
class ImageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder name, which keeps the tests of this fixture apart.
        // The seed can be the same from one run to the next, so it does not make the folder new by
        // itself.
        folder_ =
            fs::temp_directory_path() /
            ("image_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name; a stale file would
        // upset the checks that a file does not exist.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    // googletest calls this even when an ASSERT ended the test early, so a failing test leaves no
    // folder behind either.
    void TearDown() override { fs::remove_all(folder_); }
    std::string file(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Encodes pixels of any simplified-API format into PNG bytes.
std::vector<uint8_t> encode(png_uint_32 format, int width, int height, const void* pixels,
                            const void* colormap = nullptr, int colormapEntries = 0) {
    // The simplified API needs the whole struct zeroed before the version is set; its internal
    // pointer has to start out null.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    // With no buffer this call just works out the size needed; the second call does the writing.
    // The row stride of 0 means rows packed without gaps, and the 0 before the pixels leaves
    // 16-bit linear samples at 16 bits.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap));
    // The second call stores the count of bytes it wrote in size, so the vector is cut to exactly
    // the PNG and later tests can count back from its end.
    bytes.resize(size);
    return bytes;
}

// Writes an image, reads it back and compares all 24 bytes, then asks for the size alone. Equal
// bytes also prove the row order, as the two rows differ.
TEST_F(ImageFiles, WriteThenLoadKeepsEveryPixelAndStraightAlphaAndLeavesNoTemporary) {
    engine::Image img;
    img.width = 3;
    img.height = 2;
    // Pixels with little or no alpha are the telling ones. If (200, 100, 50, 1) were multiplied by
    // its alpha on the way, its colour would round down to 1 or 0 and could not be recovered; the
    // blue with alpha 0 would turn black.
    img.rgba = {255, 0,  0,  255, 0,   255, 0,  128, 0,   0,   255, 0,  // top row
                10,  20, 30, 40,  200, 100, 50, 1,   255, 255, 255, 255};
    std::string error;
    ASSERT_TRUE(engine::writePng(file("a.png"), img, &error)) << error;
    EXPECT_FALSE(fs::exists(file("a.png.tmp")));

    engine::Image back;
    ASSERT_TRUE(engine::loadPng(file("a.png"), back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.rgba, img.rgba);

    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPngSize(file("a.png"), w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

// Builds one small PNG for each kind of source and checks the RGBA8 bytes that decodePng gives.
// The same output image is used throughout, so a decode must also replace what the one before left
// in it.
TEST(ImageDecode, GreyPaletteAndSixteenBitBecomeRgba8) {
    engine::Image out;
    std::string error;

    // A grey sample is copied to red, green and blue and gets alpha 255, so 85 becomes 85, 85, 85,
    // 255.
    const uint8_t grey[4] = {0, 85, 170, 255};
    ASSERT_TRUE(engine::decodePng(encode(PNG_FORMAT_GRAY, 2, 2, grey), out, &error)) << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255,
                                              255, 255, 255, 255}));

    // Entry 0 is opaque red and entry 1 is blue with alpha 0. The indices 1, 0, 1 must give blue,
    // red, blue, with the blue kept although it is invisible.
    const uint8_t palette[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 0};
    const uint8_t indices[3] = {1, 0, 1};
    ASSERT_TRUE(
        engine::decodePng(encode(PNG_FORMAT_RGBA_COLORMAP, 3, 1, indices, palette, 2), out, &error))
        << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0}));

    // Just the end values 0 and 65535 are used, with full alpha, because linear samples are gamma
    // encoded on the way to 8 bits. The ends map to 0 and 255 under any gamma, so the expected
    // bytes need no rounding allowance.
    const uint16_t wide[2 * 4] = {65535, 0, 0, 65535, 0, 65535, 65535, 65535};
    ASSERT_TRUE(engine::decodePng(encode(PNG_FORMAT_LINEAR_RGB_ALPHA, 2, 1, wide), out, &error))
        << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 255, 255}));
}

// Covers the ways a file can fail before or during decoding: not there, cut short, and not a PNG
// at all. Both loadPng and the header-only readPngSize have to refuse the first and the last.
TEST_F(ImageFiles, MissingCorruptAndTruncatedFilesFailWithAReason) {
    engine::Image out;
    std::string error;
    EXPECT_FALSE(engine::loadPng(file("none.png"), out, &error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
    int w, h;
    EXPECT_FALSE(engine::readPngSize(file("none.png"), w, h));

    const uint8_t pixel[4] = {1, 2, 3, 4};
    auto bytes = encode(PNG_FORMAT_RGBA, 1, 1, pixel);
    // The end chunk takes 12 bytes and the checksum of the image data chunk 4, so taking 20 also
    // removes the last 4 bytes of the compressed data.
    bytes.resize(bytes.size() - 20);  // cut into the image data
    // The failed load above left its reason in the string; without this the check that a reason
    // was given would pass on the old text.
    error.clear();
    EXPECT_FALSE(engine::decodePng(bytes, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.empty());

    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read. At 44 bytes it is longer than a PNG signature and header chunk together (33), so
    // being short cannot be the reason for refusal.
    std::ofstream(file("text.png")) << "this is not a picture at all, not even close";
    EXPECT_FALSE(engine::loadPng(file("text.png"), out, &error));
    EXPECT_FALSE(engine::readPngSize(file("text.png"), w, h));
}

// Checks both halves of a refused write: the buffer is compared with width and height before a
// file appears, and a path that cannot be opened is reported as a failure.
TEST_F(ImageFiles, WriteRefusesAnImageWhoseBufferDoesNotMatchItsSize) {
    engine::Image img;
    img.width = 2;
    img.height = 2;
    // 2 x 2 pixels need 16 bytes, so this buffer holds half the image.
    img.rgba.resize(8);
    std::string error;
    EXPECT_FALSE(engine::writePng(file("bad.png"), img, &error));
    EXPECT_FALSE(fs::exists(file("bad.png")));
    // Now the buffer fits, which leaves the missing folders as the cause of the failure: writePng
    // does not create them.
    img.rgba.resize(16);
    EXPECT_FALSE(engine::writePng((folder_ / "no" / "such" / "dir.png").string(), img, &error));
}

}  // namespace

namespace {

// The filter byte of every row of an 8-bit, non-interlaced PNG.
std::set<int> rowFilters(const std::vector<uint8_t>& png, size_t rowBytes) {
    // Image data may be split over several IDAT chunks that form one zlib stream, so their
    // contents are joined before inflating.
    std::vector<uint8_t> compressed;
    // Starts after the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte type, the
    // data and a 4-byte CRC, so even an empty one takes 12 bytes and the step is length + 12.
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) |
                              (size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.begin() + static_cast<long>(at + 8),
                              png.begin() + static_cast<long>(at + 8 + length));
        at += length + 12;
    }
    // 4 MiB is far more than the test needs: 90 rows of 67 RGBA pixels inflate to 90 * (1 + 268) =
    // 24210 bytes. A larger picture would make uncompress fail, not give a partial answer.
    std::vector<uint8_t> rows(1 << 22);
    uLongf size = rows.size();
    EXPECT_EQ(uncompress(rows.data(), &size, compressed.data(), compressed.size()), Z_OK);
    std::set<int> filters;
    // Every inflated row is one filter byte followed by rowBytes of samples, so this steps from
    // filter byte to filter byte. A wrong rowBytes would collect sample values instead.
    for (size_t at = 0; at < size; at += rowBytes + 1)
        filters.insert(rows[at]);
    return filters;
}

// Reads the file without newline translation. A file that cannot be opened gives an empty vector,
// which then fails in the decoder.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

// Gradients, noise and flat runs make libpng's writer choose every row filter.
TEST(PlainPng, DecodesRgbAndRgbaWithEveryRowFilterAsLibpngDoes) {
    for (const auto& [format, channels] : {std::pair{PNG_FORMAT_RGB, 3}, {PNG_FORMAT_RGBA, 4}}) {
        const int width = 67, height = 90;
        std::vector<uint8_t> pixels(size_t{width} * height * static_cast<size_t>(channels));
        // A fixed start value makes the noise, and with it the filters libpng picks, the same on
        // every run.
        uint32_t noise = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Unsigned arithmetic wraps, which this generator relies on. It advances for
                    // every sample, also in bands that do not use it, and the top 8 bits are taken
                    // because the low bits of such a generator repeat quickly.
                    noise = noise * 1103515245u + 12345u;
                    // 90 rows give six bands of 15, so each of the three patterns occurs twice.
                    // The gradient may pass 255 (at most 198 + 118 + 120 = 436) and wraps to a
                    // byte, here 180, when stored.
                    const int band = y / 15;
                    const int value = band % 3 == 0   ? (x * 3 + y * 2 + c * 40)
                                      : band % 3 == 1 ? static_cast<int>(noise >> 24)
                                                      : (x / 8) * 30 + c;
                    pixels[(size_t(y) * width + size_t(x)) * size_t(channels) + size_t(c)] =
                        static_cast<uint8_t>(value);
                }
        const std::vector<uint8_t> png = encode(format, width, height, pixels.data());
        // 0 to 4 are None, Sub, Up, Average and Paeth. The writer picks filters by its own
        // heuristic, so this proves that the picture really exercises all five before the decoders
        // are compared.
        ASSERT_EQ(rowFilters(png, size_t{width} * size_t(channels)), (std::set<int>{0, 1, 2, 3, 4}))
            << "the fixture no longer covers every filter";
        engine::Image plain, reference;
        std::string error;
        ASSERT_TRUE(engine::decodePlainPng(png, plain)) << channels << " channels";
        ASSERT_TRUE(engine::decodePngThroughLibpng(png, reference, &error)) << error;
        EXPECT_EQ(plain.width, width);
        EXPECT_EQ(plain.height, height);
        EXPECT_EQ(plain.rgba, reference.rgba) << channels << " channels";
    }
}

// Whatever the plain decoder leaves to libpng reads as libpng reads it: the
// same pixels, or a failure with a reason.
TEST(PlainPng, LeavesOtherFilesAndDamagedOnesToLibpng) {
    const uint8_t grey[4] = {0, 85, 170, 255};
    const uint8_t pixel[4] = {1, 2, 3, 4};
    std::vector<uint8_t> badCrc = encode(PNG_FORMAT_RGBA, 1, 1, pixel);
    // Offset 29 is the first CRC byte: 8 bytes of signature, 8 of chunk length and type, 13 of
    // header data.
    badCrc[8 + 8 + 13] ^= 1;  // the header chunk's CRC
    std::vector<uint8_t> cut = encode(PNG_FORMAT_RGBA, 1, 1, pixel);
    // An end chunk has no data, so it is exactly 12 bytes: length, type and CRC. The image data
    // stays whole.
    cut.resize(cut.size() - 12);  // no end chunk
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"grey", encode(PNG_FORMAT_GRAY, 2, 2, grey)}, {"bad CRC", badCrc}, {"no end", cut}};
    for (const auto& [name, bytes] : files) {
        engine::Image plain, decoded, reference;
        std::string why, referenceWhy;
        EXPECT_FALSE(engine::decodePlainPng(bytes, plain)) << name;
        // A refusal must leave the image empty, so no half-decoded pixels are taken for a result.
        EXPECT_TRUE(plain.empty()) << name;
        const bool ok = engine::decodePng(bytes, decoded, &why);
        // Agreement is what counts here, not a fixed outcome: whether libpng accepts the file
        // without an end chunk is left open.
        ASSERT_EQ(ok, engine::decodePngThroughLibpng(bytes, reference, &referenceWhy)) << name;
        EXPECT_EQ(decoded.rgba, reference.rgba) << name;
        EXPECT_EQ(why, referenceWhy) << name;
        if (!ok) {
            EXPECT_FALSE(why.empty()) << name;
        }
    }
    // The loop would also pass if both ways were wrong alike, so two outcomes are pinned: the grey
    // file decodes to known pixels and the bad CRC fails.
    engine::Image out;
    std::string why;
    ASSERT_TRUE(engine::decodePng(files[0].second, out, &why)) << why;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255,
                                              255, 255, 255, 255}));
    EXPECT_FALSE(engine::decodePng(badCrc, out, &why));
}

// The pictures the game ships all take the plain path, and read as libpng reads them.
TEST(PlainPng, EveryShippedPictureDecodesAsLibpngDecodesIt) {
    int pictures = 0;
    // Looks at the folder itself, not at subfolders. The order of entries is unspecified, which
    // does not matter as each picture is checked alone.
    for (const auto& entry : fs::directory_iterator(engine::generatedAssetFolder())) {
        if (entry.path().extension() != ".png") continue;
        const std::vector<uint8_t> png = readBytes(entry.path().string());
        engine::Image plain, reference;
        std::string error;
        ASSERT_TRUE(engine::decodePlainPng(png, plain)) << entry.path();
        ASSERT_TRUE(engine::decodePngThroughLibpng(png, reference, &error)) << error;
        ASSERT_EQ(plain.rgba, reference.rgba) << entry.path();
        ++pictures;
    }
    // Without a lower bound the test would pass on an empty folder, having compared nothing.
    EXPECT_GT(pictures, 100);
}

namespace {

// A PNG written by libpng's own writer in any colour type, bit depth and
// interlacing, its samples a pattern.
std::vector<uint8_t> writeWithLibpng(uint32_t width, uint32_t height, int colour, int depth,
                                     bool interlaced) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // libpng hands over its output in pieces; the lambda finds the vector through the io pointer
    // and appends each piece in order.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    // The header has to be set before the palette and the row size, as both depend on its depth
    // and colour type.
    png_set_IHDR(png, info, width, height, depth, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        // As many entries as the depth can index: 4 at depth 2, 256 at depth 8. The products wrap
        // to a byte, which is harmless in a pattern.
        std::vector<png_color> palette(size_t{1} << depth);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = {static_cast<png_byte>(i * 7), static_cast<png_byte>(i * 3), 90};
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_write_info(png, info);
    // The size of a full row rounded up to whole bytes: 17 one-bit pixels take 3.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(rowBytes));
    std::vector<png_bytep> pointers;
    for (uint32_t y = 0; y < height; ++y) {
        // For a palette image (colour type 3) the mask makes every sample 0, so each index is
        // valid. Other kinds use all 8 bits of the pattern.
        for (size_t x = 0; x < rowBytes; ++x)
            rows[y][x] = static_cast<uint8_t>((x * 31 + y * 17) & (colour == 3 ? 0 : 0xff));
        pointers.push_back(rows[y].data());
    }
    // Takes full rows even for an interlaced image and makes the seven passes itself. The pointers
    // refer to the buffers in rows, which therefore must stay unchanged until here.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

// What a header promises is exactly what every kind of PNG inflates to, so no
// real picture is refused; a deflate bomb is refused after inflating no more.
TEST(ImageDecode, ImageDataIsBoundedByWhatItsHeaderPromises) {
    struct Kind {
        int colour, depth;
    };
    for (const Kind kind : {Kind{PNG_COLOR_TYPE_GRAY, 1}, Kind{PNG_COLOR_TYPE_GRAY, 4},
                            Kind{PNG_COLOR_TYPE_GRAY, 16}, Kind{PNG_COLOR_TYPE_PALETTE, 2},
                            Kind{PNG_COLOR_TYPE_PALETTE, 8}, Kind{PNG_COLOR_TYPE_RGB, 16},
                            Kind{PNG_COLOR_TYPE_GRAY_ALPHA, 8}, Kind{PNG_COLOR_TYPE_RGBA, 8}})
        for (const bool interlaced : {false, true})
            for (const auto& [w, h] : {std::pair{1u, 1u}, {3u, 5u}, {17u, 9u}, {33u, 2u}}) {
                // 8 kinds, 2 interlacings and 4 sizes make 64 pictures. The small sizes matter for
                // interlacing: with a width of 1 or 3 the second pass, which starts at column 4,
                // has no pixels, and with a height of 2 the third, which starts at row 4, has
                // none. A width of 17 or 33 ends in a partly used byte at low depths.
                const std::vector<uint8_t> bytes =
                    writeWithLibpng(w, h, kind.colour, kind.depth, interlaced);
                // The writer returns an empty vector on its error path, so this tells a failed
                // fixture from a failed decode.
                ASSERT_FALSE(bytes.empty());
                engine::Image out;
                std::string error;
                EXPECT_TRUE(engine::decodePng(bytes, out, &error))
                    << "colour " << kind.colour << ", depth " << kind.depth << ", interlaced "
                    << interlaced << ", " << w << " x " << h << ": " << error;
            }

    const std::vector<uint8_t> bomb = hostile::pngDeflateBomb(1024, 768, 1024);
    engine::Image out;
    std::string error;
    EXPECT_FALSE(engine::decodePng(bomb, out, &error));
    // The number matches 8-bit RGB at 1024 x 768: 768 rows of 1 filter byte and 3072 sample bytes,
    // 768 * 3073 = 2360064.
    EXPECT_NE(error.find("inflates past the 2360064 bytes its size holds"), std::string::npos)
        << error;
    EXPECT_TRUE(out.empty());
}
