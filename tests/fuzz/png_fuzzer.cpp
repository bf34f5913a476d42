// png_fuzzer.cpp - PNG files and the textures embedded in particle files.
//
// The bytes are decoded as a PNG file, then embedded in a particle file as its
// base64 texture (they inflate first when they look like gzip or zlib), so the
// decoder, its size budget and the embedded-texture path all see them.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/codec.h"
#include "engine/image.h"
#include "engine/particle_emitter.h"
#include "engine/plist.h"

namespace {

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
