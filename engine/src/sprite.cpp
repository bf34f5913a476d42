// sprite.cpp - pictures on screen.
#include "engine/sprite.h"

namespace engine {

// Ties a node to a cached texture, by image name or directly, and takes its size from it.
Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite* Sprite::create(const std::string& image) {
    auto* s = new Sprite();
    s->setImage(image);
    return s;
}

void Sprite::setImage(const std::string& image) {
    image_ = image;
    setTexture(textureCache().get(image));
}

void Sprite::setTexture(Texture* texture) {
    texture_ = texture;
    // A null texture leaves the name and size as they were. Otherwise image_ follows the texture's
    // own name.
    if (texture) {
        image_ = texture->name();
        setContentSize(
            {static_cast<float>(texture->width()), static_cast<float>(texture->height())});
    }
}

}  // namespace engine
