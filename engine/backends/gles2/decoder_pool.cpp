// decoder_pool.cpp - worker threads that decode, and the hand-over to the caller.
#include "gles2/decoder_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace gles2 {

// Opaque and clear texels (most of a picture) skip the arithmetic: the
// rounding below leaves the former as they are and makes the latter zero.
bool premultiply(std::vector<uint8_t>& rgba) {
    bool opaque = true;
    for (size_t k = 0; k + 3 < rgba.size(); k += 4) {
        uint8_t* p = &rgba[k];
        const unsigned a = p[3];
        if (a == 255) continue;
        opaque = false;
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return opaque;
}

namespace {

std::optional<DecodedPicture> decodeOne(engine::Texture& texture) {
    engine::Image image;
    // Pixels held in memory are only read here: pixels() decodes nothing then.
    if (texture.decodedBytes() > 0) image = texture.pixels();
    if (image.rgba.empty() && !engine::loadPng(texture.path(), image, nullptr)) return {};
    DecodedPicture picture;
    picture.premultiplied = std::move(image.rgba);
    picture.width = image.width;
    picture.height = image.height;
    picture.opaque = premultiply(picture.premultiplied);
    return picture;
}

}  // namespace

void DecoderPool::decode(const std::vector<engine::Texture*>& textures,
                         const std::function<void(size_t, DecodedPicture&&)>& ready) {
    std::vector<std::optional<DecodedPicture>> results(textures.size());
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<size_t> finished;
    size_t done = 0;
    auto worker = [&] {
        for (size_t i; (i = next++) < textures.size();) {
            results[i] = decodeOne(*textures[i]);
            std::lock_guard<std::mutex> lock(mutex);
            if (results[i]) finished.push_back(i);
            ++done;
            changed.notify_one();
        }
    };
    const size_t count = std::min<size_t>(
        {textures.size(), std::max(1u, std::thread::hardware_concurrency()), kMaxDecodeThreads});
    std::vector<std::thread> threads;
    for (size_t t = 0; t < count; ++t)
        threads.emplace_back(worker);
    for (bool last = false; !last;) {
        std::vector<size_t> batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !finished.empty() || done == textures.size(); });
            batch.swap(finished);
            last = done == textures.size();
        }
        for (size_t i : batch) {
            ready(i, std::move(*results[i]));
            results[i].reset();
        }
    }
    for (std::thread& t : threads)
        t.join();
}

}  // namespace gles2
