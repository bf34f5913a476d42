// hostile_files.h - files a stranger could drop into the assets folder: each
// built from a sound file of the game with one value, size or encoding gone wrong.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/codec.h"

namespace hostile {

inline std::string base64(const std::vector<uint8_t>& bytes) {
    return engine::encodeBase64(bytes);
}

inline std::vector<uint8_t> gzip(const std::vector<uint8_t>& raw) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&stream, raw.size()) + 32);
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A real PNG of one colour.
inline std::vector<uint8_t> png(uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(size_t{width} * height * 4, 200);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// A small PNG whose header (with a valid checksum) claims width x height.
inline std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = png(4, 4);
    // Signature (8), IHDR length (4) and type (4), then width and height.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17));  // type + 13 bytes
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return bytes;
}

// A whole, correct RGB picture whose compressed image data goes on after its
// last row with `junkMiB` more inflated bytes (a deflate bomb: a few kilobytes
// of file per mebibyte). Built from one flushed block of zeros repeated, so
// making it costs little.
inline std::vector<uint8_t> pngDeflateBomb(uint32_t width, uint32_t height, int junkMiB) {
    const auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
    };
    const auto chunk = [&](std::vector<uint8_t>& out, const char* type,
                           const std::vector<uint8_t>& data) {
        put32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    };
    z_stream stream{};
    deflateInit(&stream, 9);
    std::vector<uint8_t> compressed;
    const auto deflateSome = [&](const std::vector<uint8_t>& in, int flush) {
        std::vector<uint8_t> out(deflateBound(&stream, in.size()) + 64);
        stream.next_in = const_cast<Bytef*>(in.data());
        stream.avail_in = static_cast<uInt>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    std::vector<uint8_t> rows(size_t{height} * (size_t{width} * 3 + 1), 90);
    for (size_t y = 0; y < height; ++y)
        rows[y * (size_t{width} * 3 + 1)] = 0;  // filter: none
    compressed = deflateSome(rows, Z_FULL_FLUSH);
    const std::vector<uint8_t> block = deflateSome(std::vector<uint8_t>(1 << 20, 0), Z_FULL_FLUSH);
    for (int i = 0; i < junkMiB; ++i)
        compressed.insert(compressed.end(), block.begin(), block.end());
    const std::vector<uint8_t> tail = deflateSome({}, Z_FINISH);
    compressed.insert(compressed.end(), tail.begin(), tail.end());
    deflateEnd(&stream);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", compressed);
    chunk(file, "IEND", {});
    return file;
}

// A file of `head`, then `fill` bytes of `filler` (0 leaves a hole: the file
// is sparse, so a huge one costs neither memory nor disk to make), then `tail`.
inline bool writeLarge(const std::string& path, const std::string& head, uint64_t fill, char filler,
                       const std::string& tail) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(head.data(), 1, head.size(), file) == head.size();
    if (filler == 0) {
        ok = ok && std::fseek(file, static_cast<long>(fill), SEEK_CUR) == 0;
    } else {
        const std::string block(1 << 20, filler);
        for (uint64_t left = fill; ok && left > 0;) {
            const size_t now = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
            ok = std::fwrite(block.data(), 1, now, file) == now;
            left -= now;
        }
    }
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
    ok = std::fclose(file) == 0 && ok;
    // A hole at the very end is only made by setting the size.
    std::error_code ec;
    if (ok) std::filesystem::resize_file(path, head.size() + fill + tail.size(), ec);
    return ok && !ec;
}

// A PNG with a correct 1024 x 768 header whose one IDAT chunk says it holds
// `idatBytes` (a hole on disk), then IEND.
inline bool writePngWithHugeIdat(const std::string& path, uint32_t idatBytes) {
    const std::vector<uint8_t> small = pngClaiming(1024, 768);
    const std::string signatureAndHeader(small.begin(), small.begin() + 33);  // 8 + 25
    std::string idat;
    for (int i = 0; i < 4; ++i)
        idat.push_back(static_cast<char>(idatBytes >> (24 - 8 * i)));
    idat += "IDAT";
    const std::string crcAndEnd =
        std::string(4, '\0') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    return writeLarge(path, signatureAndHeader + idat, idatBytes, 0, crcAndEnd);
}

// The 44-byte header of a PCM WAV file whose data chunk says it holds `dataBytes`.
inline std::string wavHeader(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataBytes) {
    std::string out;
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    const uint16_t block = static_cast<uint16_t>(channels * (bits / 8));
    out += "RIFF";
    put(36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    out += "data";
    put(dataBytes, 4);
    return out;
}

// A whole 16-bit mono WAV of `frames` frames of a quiet tone, at `rate`.
inline std::string wavTone(uint32_t rate, uint32_t frames) {
    std::string out = wavHeader(rate, 1, 16, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(3000 * std::sin(static_cast<double>(i) * 0.05));
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return out;
}

// The plist with extra entries at the end of its top dict: a repeated key
// keeps its last value, so these win.
inline std::string withEntries(std::string xml, const std::string& entries) {
    size_t end = xml.rfind("</dict>");
    xml.insert(end == std::string::npos ? xml.size() : end, entries);
    return xml;
}

inline std::string real(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><real>" + value + "</real>\n";
}

inline std::string embedded(const std::vector<uint8_t>& bytes) {
    return "<key>textureImageData</key><string>" + base64(bytes) + "</string>\n";
}

struct Case {
    std::string what;
    std::string bytes;
};

// Every hostile variant of a sound particle file.
inline std::vector<Case> particleFiles(const std::string& good) {
    std::string manyKeys;
    for (int i = 0; i < 50000; ++i)
        manyKeys += "<key>k" + std::to_string(i) + "</key><integer>1</integer>";
    std::string deep = "<key>deep</key>";
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    for (int i = 0; i < 100000; ++i)
        deep += "</array>";
    std::vector<uint8_t> badGzip = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 'n', 'o', 't', 'd', 'e'};
    return {
        {"endless emission (100000 living 0.001 s, variance 1)",
         withEntries(good, real("maxParticles", "100000") + real("particleLifespan", "0.001") +
                               real("particleLifespanVariance", "1"))},
        {"embedded PNG claiming 16384 x 16384",
         withEntries(good, embedded(gzip(pngClaiming(16384, 16384))))},
        {"positionType 9e69", withEntries(good, real("positionType", "9e69"))},
        {"NaN speed", withEntries(good, real("speed", "nan"))},
        {"infinite gravity", withEntries(good, real("gravityy", "inf"))},
        {"1e400 angle", withEntries(good, real("angle", "1e400"))},
        {"huge count (1e12 particles)", withEntries(good, real("maxParticles", "1e12"))},
        {"negative life", withEntries(good, real("particleLifespan", "-5"))},
        {"deep nesting (100000 arrays)", withEntries(good, deep)},
        {"bad base64", withEntries(good, "<key>textureImageData</key><string>!!!!</string>")},
        {"bad gzip", withEntries(good, embedded(badGzip))},
        {"50000 keys", withEntries(good, manyKeys)},
    };
}

}  // namespace hostile
