// texture.cpp - texture cache and placeholders.
#include "engine/texture.h"

#include <algorithm>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

// Keeps one Texture per name and puts a checkerboard in place of images that can't be used. get()
// makes an entry from the size in the PNG header alone; the pixels are decoded on the first call
// to pixels() and may be dropped again by releasePixels(). add() fills or replaces an entry with
// pixels made in memory. The pointers handed out stay the same across later get() and add() calls
// for that name.
Image placeholderImage() {
    Image img;
    img.width = img.height = Texture::kPlaceholderSize;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Squares are 8 pixels wide: x = 0, y = 0 gives 0, even, so 255, 0, 255; x = 8, y = 0
            // gives 1, so 40, 0, 40.
            bool dark = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            p[0] = dark ? 255 : 40;
            p[1] = 0;
            p[2] = dark ? 255 : 40;
            p[3] = 255;
        }
    }
    return img;
}

const Image& Texture::pixels() {
    if (pixels_) return *pixels_;
    Image img;
    std::string error;
    // An image that fails to decode is cached as the placeholder too, so the attempt and its
    // warning are not repeated on each call. Textures already marked as placeholders were logged
    // by get().
    if (placeholder_ || path_.empty() || !loadPng(path_, img, &error)) {
        if (!placeholder_)
            logf(LogLevel::Warning, "texture: cannot decode %s (%s); a placeholder stands in",
                 name_.c_str(), error.c_str());
        img = placeholderImage();
    }
    pixels_ = std::move(img);
    return *pixels_;
}

void Texture::releasePixels() {
    if (canDecodeAgain()) pixels_.reset();
}

Texture* TextureCache::newTexture(const std::string& name) {
    static uint64_t serials = 0;
    auto& slot = textures_[name];
    slot = std::make_unique<Texture>();
    slot->name_ = name;
    slot->serial_ = ++serials;
    // resident_ holds names, not textures, so a name listed before its image is first asked for
    // still gets the flag here.
    slot->resident_ = std::find(resident_.begin(), resident_.end(), name) != resident_.end();
    return slot.get();
}

void TextureCache::setResident(const std::vector<std::string>& names) {
    resident_ = names;
    for (auto& [name, tex] : textures_)
        tex->resident_ = std::find(names.begin(), names.end(), name) != names.end();
}

size_t TextureCache::decodedBytes() const {
    size_t total = 0;
    for (const auto& [name, tex] : textures_)
        total += tex->decodedBytes();
    return total;
}

Texture* TextureCache::get(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    Texture* tex = newTexture(name);
    int w = 0, h = 0;
    auto path = assetFolders().find(name);
    const bool readable = path && readPngSize(*path, w, h) && w > 0 && h > 0;
    // A size that could never be decoded must not reach the logic either.
    const bool drawable = readable && w <= kMaxImageSide && h <= kMaxImageSide;
    if (drawable) {
        tex->path_ = *path;
        tex->width_ = w;
        tex->height_ = h;
    } else {
        if (readable)
            logf(LogLevel::Warning,
                 "texture: %s claims %d x %d pixels, more than %d a side; a placeholder stands in",
                 path->c_str(), w, h, kMaxImageSide);
        else if (path)
            logf(LogLevel::Warning, "texture: %s is not a readable PNG; a placeholder stands in",
                 path->c_str());
        else
            logf(LogLevel::Warning, "missing image: %s", name.c_str());
        // The failed entry stays in the map, so later calls return it without searching the disk
        // or logging again.
        tex->placeholder_ = true;
        tex->width_ = tex->height_ = Texture::kPlaceholderSize;
    }
    return tex;
}

Texture* TextureCache::add(const std::string& name, Image image) {
    // Replaced in place: sprites keep pointing at the same texture.
    auto found = textures_.find(name);
    Texture* tex = found != textures_.end() ? found->second.get() : newTexture(name);
    // With no path, pixels() cannot go back to a file that once had this name and undo the
    // replacement.
    tex->path_.clear();
    tex->placeholder_ = false;
    tex->width_ = image.width;
    tex->height_ = image.height;
    tex->pixels_ = std::move(image);
    // serial_ is unchanged by a replacement in place; version_ is what tells the new pixels from
    // the old.
    ++tex->version_;
    return tex;
}

TextureCache& textureCache() {
    static TextureCache cache;
    return cache;
}

}  // namespace engine
