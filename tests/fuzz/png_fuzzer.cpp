// png_fuzzer.cpp - PNG files and the textures embedded in particle files.
//
// The bytes are decoded as a PNG file (a file the plain decoder takes must read
// the same through libpng), then embedded in a particle file as its
// base64 texture (they inflate first when they look like gzip or zlib), so the
// decoder, its size budget and the embedded-texture path all see them.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/codec.h"
#include "engine/image.h"
#include "engine/particle_emitter.h"
#include "engine/plist.h"
#include "engine/src/png_plain.h"

namespace {

// The same bytes with every chunk's CRC made right, so that changes inside
// chunks reach the decoders' checks beyond the CRC.
std::vector<uint8_t> withCrcsMended(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> mended(bytes.begin(), bytes.end());
    for (size_t at = 8; at + 12 <= mended.size();) {
        const uint32_t length = (uint32_t{mended[at]} << 24) | (uint32_t{mended[at + 1]} << 16) |
                                (uint32_t{mended[at + 2]} << 8) | mended[at + 3];
        if (mended.size() - at - 12 < length) break;
        const uLong crc = crc32(0, mended.data() + at + 4, length + 4);
        for (int k = 0; k < 4; ++k)
            mended[at + 8 + length + size_t(k)] = static_cast<uint8_t>(crc >> (24 - 8 * k));
        at += size_t{length} + 12;
    }
    return mended;
}

// A file the plain decoder takes reads the same through libpng.
void checkPlainAgreesWithLibpng(std::span<const uint8_t> bytes) {
    engine::Image plain, reference;
    std::string why;
    if (engine::decodePlainPng(bytes, plain) &&
        (!engine::decodePngThroughLibpng(bytes, reference, &why) ||
         reference.width != plain.width || reference.height != plain.height ||
         reference.rgba != plain.rgba))
        std::abort();
}

std::string base64(std::span<const uint8_t> bytes) {
    return engine::encodeBase64(bytes);
}

// A decoded picture is whole and within the budget; a refusal says why.
void checkDecoded(bool ok, const engine::Image& image, const std::string& why) {
    if (!ok) {
        if (why.empty() || !image.empty()) std::abort();
        return;
    }
    const uint64_t bytes = uint64_t(image.width) * uint64_t(image.height) * 4;
    if (image.empty() || image.rgba.size() != bytes || bytes > engine::kMaxImageBytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    engine::Image image;
    std::string why;
    checkDecoded(engine::decodePng(bytes, image, &why), image, why);
    checkPlainAgreesWithLibpng(bytes);
    checkPlainAgreesWithLibpng(withCrcsMended(bytes));

    engine::PlistValue dict = engine::PlistValue::makeDict();
    dict.set("maxParticles", engine::PlistValue::makeInteger(10));
    dict.set("textureImageData", engine::PlistValue::makeString(base64(bytes)));
    engine::ParticleEmitterConfig config;
    why.clear();
    if (engine::particleConfigFromPlist(dict, config, &why)) {
        if (config.embeddedTexture) checkDecoded(true, *config.embeddedTexture, why);
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
