// decoder_pool.h - a screen's pictures decoded and premultiplied side by side.
//
// Worker threads (as many as the machine has cores, at most kMaxDecodeThreads)
// decode the pictures in the order given; the calling thread is handed each
// one as soon as it is ready, so only the pictures in flight are held twice.
// Plain PNGs decode through the engine's loader; pictures made in memory are
// only read (and premultiplied) there.
//
//   DecoderPool::decode(textures, [&](size_t i, DecodedPicture&& picture) {
//       upload(textures[i], picture);   // on this thread, in the order they finish
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/texture.h"

namespace gles2 {

// Straight alpha to premultiplied, in place; whether every texel is opaque.
bool premultiply(std::vector<uint8_t>& rgba);

struct DecodedPicture {
    std::vector<uint8_t> premultiplied;
    int width = 0, height = 0;
    bool opaque = true;
};

class DecoderPool {
  public:
    // Threads that decode side by side, at most.
    static constexpr size_t kMaxDecodeThreads = 8;
    // A picture that does not decode is not handed over.
    static void decode(const std::vector<engine::Texture*>& textures,
                       const std::function<void(size_t, DecodedPicture&&)>& ready);
};

}  // namespace gles2
