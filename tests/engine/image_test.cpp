// image_test.cpp - PNG round trips, conversion of other colour types to RGBA8, header-only size.
#include "engine/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class ImageFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() /
            ("image_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string file(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Encodes pixels of any simplified-API format into PNG bytes.
std::vector<uint8_t> encode(png_uint_32 format, int width, int height, const void* pixels,
                            const void* colormap = nullptr, int colormapEntries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    image.colormap_entries = colormapEntries;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, colormap));
    bytes.resize(size);
    return bytes;
}

TEST_F(ImageFiles, WriteThenLoadKeepsEveryPixelAndStraightAlphaAndLeavesNoTemporary) {
    engine::Image img;
    img.width = 3;
    img.height = 2;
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

TEST(ImageDecode, GreyPaletteAndSixteenBitBecomeRgba8) {
    engine::Image out;
    std::string error;

    const uint8_t grey[4] = {0, 85, 170, 255};
    ASSERT_TRUE(engine::decodePng(encode(PNG_FORMAT_GRAY, 2, 2, grey), out, &error)) << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255,
                                              255, 255, 255, 255}));

    const uint8_t palette[2 * 4] = {255, 0, 0, 255, 0, 0, 255, 0};
    const uint8_t indices[3] = {1, 0, 1};
    ASSERT_TRUE(
        engine::decodePng(encode(PNG_FORMAT_RGBA_COLORMAP, 3, 1, indices, palette, 2), out, &error))
        << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0}));

    const uint16_t wide[2 * 4] = {65535, 0, 0, 65535, 0, 65535, 65535, 65535};
    ASSERT_TRUE(engine::decodePng(encode(PNG_FORMAT_LINEAR_RGB_ALPHA, 2, 1, wide), out, &error))
        << error;
    EXPECT_EQ(out.rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 255, 255}));
}

TEST_F(ImageFiles, MissingCorruptAndTruncatedFilesFailWithAReason) {
    engine::Image out;
    std::string error;
    EXPECT_FALSE(engine::loadPng(file("none.png"), out, &error));
    EXPECT_NE(error.find("none.png"), std::string::npos);
    int w, h;
    EXPECT_FALSE(engine::readPngSize(file("none.png"), w, h));

    const uint8_t pixel[4] = {1, 2, 3, 4};
    auto bytes = encode(PNG_FORMAT_RGBA, 1, 1, pixel);
    bytes.resize(bytes.size() - 20);  // cut into the image data
    error.clear();
    EXPECT_FALSE(engine::decodePng(bytes, out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.empty());

    std::ofstream(file("text.png")) << "this is not a picture at all, not even close";
    EXPECT_FALSE(engine::loadPng(file("text.png"), out, &error));
    EXPECT_FALSE(engine::readPngSize(file("text.png"), w, h));
}

TEST_F(ImageFiles, WriteRefusesAnImageWhoseBufferDoesNotMatchItsSize) {
    engine::Image img;
    img.width = 2;
    img.height = 2;
    img.rgba.resize(8);
    std::string error;
    EXPECT_FALSE(engine::writePng(file("bad.png"), img, &error));
    EXPECT_FALSE(fs::exists(file("bad.png")));
    img.rgba.resize(16);
    EXPECT_FALSE(engine::writePng((folder_ / "no" / "such" / "dir.png").string(), img, &error));
}

}  // namespace
