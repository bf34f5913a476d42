// codec_test.cpp - base64 decoding and gzip/zlib inflation, including the size cap.
#include "engine/codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

// Feeds the decoder fixed texts and the inflater streams packed on the spot with zlib, then
// compares the result byte for byte with the known input. Bad input must give an empty result, so
// good results are tested before they are read. This helper turns text into the byte vectors that
// both sides of the comparison use.
std::vector<uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// windowBits 15 makes a zlib stream, 15 + 16 a gzip one.
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& raw, int windowBits) {
    // Zeroed, so the allocator fields are null and zlib uses its own.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound() needs the initialised stream. The room it gives lets a single deflate() call
    // with Z_FINISH reach the end of the stream.
    std::vector<uint8_t> out(deflateBound(&stream, raw.size()) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // Cuts the spare room off; extra bytes would otherwise follow the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(Base64, DecodesStandardVectorsWithAndWithoutPadding) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Without padding, "Zm9vYg" leaves two symbols, 12 bits: one byte, with 4 bits dropped. "+/+/"
    // covers the last two symbols of the alphabet, 62 and 63.
    for (Case c : {Case{"", ""}, Case{"Zg==", "f"}, Case{"Zm8=", "fo"}, Case{"Zm9v", "foo"},
                   Case{"Zm9vYg==", "foob"}, Case{"Zm9vYmE=", "fooba"}, Case{"Zm9vYmFy", "foobar"},
                   Case{"Zm9vYg", "foob"}, Case{"+/+/", "\xfb\xff\xbf"}}) {
        auto decoded = engine::decodeBase64(c.text);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(*decoded, bytesOf(c.expected)) << c.text;
    }
}

TEST(Base64, SkipsWhitespaceAndNewlines) {
    // The line break falls inside a group of four symbols, so the bits collected so far must
    // survive it.
    auto decoded = engine::decodeBase64("  Zm9v\nYm\r\n\tFy \n");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, bytesOf("foobar"));
}

TEST(Base64, RejectsForeignCharactersDataAfterPaddingAndDanglingSymbol) {
    // The last text has one symbol left over, 6 bits, too few for a byte. The second uses the URL
    // alphabet, which is not accepted.
    for (const char* bad : {"Zm9v!", "Zm9v-_", "Zg==Zg==", "Zm9vY"})
        EXPECT_FALSE(engine::decodeBase64(bad)) << bad;
}

TEST(Inflate, DetectsGzipAndZlibHeaders) {
    std::vector<uint8_t> raw;
    for (int i = 0; i < 100000; ++i)
        raw.push_back(static_cast<uint8_t>(i * 7 % 251));
    for (int windowBits : {15, 15 + 16}) {
        auto packed = deflateBytes(raw, windowBits);
        EXPECT_TRUE(engine::looksCompressed(packed));
        auto inflated = engine::inflateGzipOrZlib(packed);
        ASSERT_TRUE(inflated) << windowBits;
        EXPECT_EQ(*inflated, raw);
    }
    EXPECT_FALSE(engine::looksCompressed(bytesOf("\x89PNG\r\n")));
}

TEST(Inflate, RefusesTruncatedAndGarbageStreams) {
    auto packed = deflateBytes(std::vector<uint8_t>(5000, 'a'), 15 + 16);
    // The header is still good, but the end of the stream is missing.
    packed.resize(packed.size() / 2);
    EXPECT_FALSE(engine::inflateGzipOrZlib(packed));
    EXPECT_FALSE(engine::inflateGzipOrZlib(bytesOf("not compressed at all")));
    EXPECT_FALSE(engine::inflateGzipOrZlib({}));
}

TEST(Inflate, CapStopsBombsButAllowsOutputOfExactlyTheCap) {
    const size_t cap = 64 * 1024;
    // Sixteen times the cap, 1 MiB of zeros, which packs very small.
    auto bomb = deflateBytes(std::vector<uint8_t>(cap * 16, 0), 15);
    EXPECT_FALSE(engine::inflateGzipOrZlib(bomb, cap));
    auto exact = deflateBytes(std::vector<uint8_t>(cap, 1), 15);
    auto inflated = engine::inflateGzipOrZlib(exact, cap);
    ASSERT_TRUE(inflated);
    EXPECT_EQ(inflated->size(), cap);
    // One byte over the cap is already refused, not cut short.
    EXPECT_FALSE(engine::inflateGzipOrZlib(exact, cap - 1));
}

}  // namespace
