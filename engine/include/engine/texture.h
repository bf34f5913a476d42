// texture.h - pictures by file name and the cache that holds them.
//
// Logic needs only a picture's size, which is read from the PNG header; the
// pixels are decoded when a renderer first asks for them. A missing picture, one
// whose header does not read or claims more than kMaxImageSide a side, and one
// whose pixels do not decode are each logged once and a visible placeholder
// (of kPlaceholderSize, when known at load) stands in.
//
//   engine::Texture* t = engine::textureCache().get("cloud.png");
//   t->width(); t->height();
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/image.h"

namespace engine {

class Texture {
  public:
    static constexpr int kPlaceholderSize = 64;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool isPlaceholder() const { return placeholder_; }
    // Decoded pixels (straight alpha), loaded on first use.
    const Image& pixels();
    // Bumped whenever the pixels change (render textures); renderers re-upload.
    uint64_t version() const { return version_; }
    // Unique to this texture object in the process (renderers compare frames by it).
    uint64_t serial() const { return serial_; }
    // Pictures read from a file (or standing in for one) can be decoded again;
    // ones made in memory cannot.
    bool canDecodeAgain() const { return placeholder_ || !path_.empty(); }
    // Gives the decoded pixels back once a renderer holds its own copy; they are
    // decoded again on the next pixels(). Pictures made in memory keep theirs.
    void releasePixels();
    size_t decodedBytes() const { return pixels_ ? pixels_->rgba.size() : 0; }
    // Shared by most screens: renderers keep it uploaded across screens.
    bool isResident() const { return resident_; }

  private:
    friend class TextureCache;
    std::string name_;
    std::string path_;
    int width_ = 0, height_ = 0;
    bool placeholder_ = false;
    std::optional<Image> pixels_;
    uint64_t version_ = 1;
    uint64_t serial_ = 0;
    bool resident_ = false;
};

class TextureCache {
  public:
    // Never null: a missing picture yields its placeholder.
    Texture* get(const std::string& name);
    // A texture made in memory (embedded particle images, render targets).
    Texture* add(const std::string& name, Image image);
    bool contains(const std::string& name) const { return textures_.count(name) != 0; }
    // Calls f for every texture (renderers free their handles at shutdown).
    template <class F>
    void forEach(F&& f) {
        for (auto& [name, tex] : textures_)
            f(*tex);
    }
    void clear() { textures_.clear(); }
    // Pictures that stay uploaded whatever screen runs (the chrome every screen shows).
    void setResident(const std::vector<std::string>& names);
    // Decoded pixels held in memory, in bytes.
    size_t decodedBytes() const;

  private:
    Texture* newTexture(const std::string& name);
    std::unordered_map<std::string, std::unique_ptr<Texture>> textures_;
    std::vector<std::string> resident_;
};

TextureCache& textureCache();

// A checkerboard that stands in for a missing picture.
Image placeholderImage();

}  // namespace engine
