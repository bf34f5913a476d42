// picture_store.cpp - uploading, placing, releasing and compacting pictures.
#include "gles2/picture_store.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "gles2/gl_objects.h"

namespace gles2 {
namespace {

// A page whose live pictures cover less than this share of it is emptied
// into others when a screen leaves.
constexpr double kSparsePageShare = 0.5;

}  // namespace

const Picture* PictureStore::find(const engine::Texture* texture) const {
    auto found = pictures_.find(texture);
    return texture && found != pictures_.end() && found->second.shows(*texture) ? &found->second
                                                                                : nullptr;
}

const Picture& PictureStore::upload(engine::Texture* texture) {
    const engine::Image& image = texture->pixels();
    DecodedPicture decoded{image.rgba, image.width, image.height};
    decoded.opaque = premultiply(decoded.premultiplied);
    upload(texture, std::move(decoded), {});
    return pictures_[texture];
}

bool PictureStore::upload(engine::Texture* texture, DecodedPicture&& decoded, const Slot& kept) {
    // The GL copy is the one drawn from: a picture read from a file is decoded
    // again only if it has to be uploaded again.
    texture->releasePixels();
    // A picture of its own is replaced; one on a page leaves its slot behind
    // (still taken while the new one is placed).
    if (auto old = pictures_.find(texture); old != pictures_.end() && old->second.texture) {
        glDeleteTextures(1, &old->second.texture);
        old->second.texture = 0;
    }
    const int w = decoded.width, h = decoded.height;
    Picture picture;
    picture.width = w;
    picture.height = h;
    picture.opaque = decoded.opaque;
    picture.serial = texture->serial();
    picture.version = texture->version();
    const bool takesKept = kept.placed() && kept.width == w + 2 && kept.height == h + 2;
    picture.slot = takesKept ? kept : w > 0 && h > 0 ? place(w + 2, h + 2) : Slot{};
    if (picture.slot.placed())
        atlas_.upload(picture.slot, decoded.premultiplied.data(), w, h);
    else
        picture.texture = newTexture(w, h, decoded.premultiplied.data());
    if (auto old = pictures_.find(texture); old != pictures_.end())
        atlas_.release(old->second.slot);
    pictures_[texture] = picture;
    return takesKept;
}

// On a page with room; failing that, on a page emptied of pictures no longer
// shown; failing that, on a new page.
Slot PictureStore::place(int width, int height) {
    if (!atlas_.fits(width, height)) return {};
    if (Slot slot = atlas_.placeOnOpenPage(width, height); slot.placed()) return slot;
    reclaimPages();
    if (Slot slot = atlas_.placeOnOpenPage(width, height); slot.placed()) return slot;
    return atlas_.placeOnNewPage(width, height);
}

void PictureStore::forgetPicture(const Picture& picture) {
    if (picture.texture) {
        GLuint own = picture.texture;
        glDeleteTextures(1, &own);
    }
    atlas_.release(picture.slot);
}

// Pages that hold no picture a texture still shows (nor a slot kept for one
// decoding) are emptied.
void PictureStore::reclaimPages() {
    std::vector<bool> live(static_cast<size_t>(atlas_.pageCount()), false);
    engine::textureCache().forEach([&](engine::Texture& texture) {
        auto found = pictures_.find(&texture);
        if (found != pictures_.end() && found->second.shows(texture) && found->second.slot.placed())
            live[static_cast<size_t>(found->second.slot.page - 1)] = true;
    });
    for (const Slot& slot : keptSlots_)
        live[static_cast<size_t>(slot.page - 1)] = true;
    std::erase_if(pictures_, [&](const auto& entry) {
        const Slot& slot = entry.second.slot;
        return slot.placed() && !live[static_cast<size_t>(slot.page - 1)];
    });
    atlas_.emptyPages(live);
}

void PictureStore::prepare(std::vector<engine::Texture*> textures) {
    if (textures.size() < 2) return;
    // The largest first: the frame waits for the last picture, so the longest
    // decodes must not start late. Ties go by height, then file, then name
    // (pictures made in memory have no file), so that a screen's pictures are
    // placed on the pages the same way every time.
    auto order = [](const engine::Texture* t) {
        return std::tuple<int64_t, int, const std::string&, const std::string&>(
            -int64_t{t->width()} * t->height(), -t->height(), t->path(), t->name());
    };
    std::sort(
        textures.begin(), textures.end(),
        [&](const engine::Texture* x, const engine::Texture* y) { return order(x) < order(y); });
    // Their places on the pages are kept now, in that order: large pictures
    // come first, which fills the shelves well.
    std::vector<Slot> kept(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        const int w = textures[i]->width() + 2, h = textures[i]->height() + 2;
        kept[i] = w > 2 && h > 2 ? place(w, h) : Slot{};
        if (kept[i].placed()) keptSlots_.push_back(kept[i]);
    }
    std::vector<bool> taken(textures.size(), false);
    DecoderPool::decode(textures, [&](size_t i, DecodedPicture&& decoded) {
        taken[i] = upload(textures[i], std::move(decoded), kept[i]);
    });
    // A picture that did not decode is left to its first draw, which reports it.
    for (size_t i = 0; i < textures.size(); ++i)
        if (!taken[i]) atlas_.release(kept[i]);
    keptSlots_.clear();
}

void PictureStore::releaseUnused(const std::unordered_set<const engine::Texture*>& shown) {
    std::unordered_set<const engine::Texture*> known;
    engine::textureCache().forEach([&](engine::Texture& texture) { known.insert(&texture); });
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        auto* texture = const_cast<engine::Texture*>(it->first);
        // An entry whose texture left the cache, or was replaced under the same address.
        const bool current = known.count(texture) && texture->serial() == it->second.serial;
        if (current && (shown.count(texture) || texture->isResident())) {
            ++it;
            continue;
        }
        forgetPicture(it->second);
        if (current) texture->releasePixels();
        it = pictures_.erase(it);
    }
    atlas_.freeEmptyPages();
}

void PictureStore::compact(GLuint framebuffer) {
    if (!atlas_.closeSparsePages(kSparsePageShare)) return;
    std::vector<Picture*> moving;
    for (auto& [texture, picture] : pictures_)
        if (picture.slot.placed() && atlas_.closed(picture.slot.page)) moving.push_back(&picture);
    // Tallest first: the shelves fill best. Ties go by where they lie now, so
    // the pages come out the same on every run (the map's order follows the
    // textures' addresses).
    std::sort(moving.begin(), moving.end(), [](const Picture* a, const Picture* b) {
        const Slot& x = a->slot;
        const Slot& y = b->slot;
        return std::make_tuple(-x.height, x.page, x.y, x.x) <
               std::make_tuple(-y.height, y.page, y.y, y.x);
    });
    for (Picture* picture : moving) {
        const Slot to = place(picture->slot.width, picture->slot.height);
        if (!to.placed()) continue;
        atlas_.copy(picture->slot, to);
        atlas_.release(picture->slot);
        picture->slot = to;
    }
    atlas_.finishCompaction(framebuffer);
}

size_t PictureStore::ownTextureBytes() const {
    size_t bytes = 0;
    for (const auto& [texture, picture] : pictures_)
        if (!picture.slot.placed())
            bytes += static_cast<size_t>(picture.width) * picture.height * 4;
    return bytes;
}

void PictureStore::forget() {
    pictures_.clear();
    keptSlots_.clear();
    atlas_.forget();
}

void PictureStore::release() {
    for (auto& [texture, picture] : pictures_)
        if (picture.texture) glDeleteTextures(1, &picture.texture);
    atlas_.release();
    pictures_.clear();
}

}  // namespace gles2
