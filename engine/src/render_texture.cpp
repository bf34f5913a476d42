// render_texture.cpp - recorded draws into a canvas.
#include "engine/render_texture.h"

namespace engine {
namespace {
// Records sprite draws and clears as a list of canvas commands, keeping the list only while this
// switch, shared by all render textures, is on. A pass runs from begin() through visit() and
// clear() to end(). The draws are counted in either case.
bool keepDraws = false;
}

void RenderTexture::setKeepDraws(bool keep) {
    keepDraws = keep;
}

RenderTexture::RenderTexture(int width, int height) : width_(width), height_(height) {
    setAnchorPoint({0.5f, 0.5f});
    setContentSize({static_cast<float>(width), static_cast<float>(height)});
}

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    return new RenderTexture(width, height);
}

void RenderTexture::begin() {
    drawing_ = true;
}

// Takes a snapshot of the sprite, so moving or recolouring it afterwards leaves the recorded draw
// as it was. A null or hidden sprite is neither recorded nor counted.
void RenderTexture::visit(Sprite* sprite) {
    if (!sprite || !sprite->isVisible()) return;
    CanvasDraw d;
    d.texture = sprite->texture();
    d.transform = sprite->nodeToParentTransform();
    d.size = sprite->contentSize();
    d.color = sprite->color();
    d.opacity = sprite->opacity();
    d.blend = sprite->blendFunc();
    d.flipX = sprite->flipX();
    ++recorded_;
    if (keepDraws) pending_.push_back(d);
}

void RenderTexture::clear(Color4F color) {
    CanvasDraw d;
    d.clear = true;
    d.clearColor = color;
    ++recorded_;
    if (keepDraws) pending_.push_back(d);
}

void RenderTexture::end() {
    drawing_ = false;
    // With keeping on, the draws stay in pending_ past the end of the pass.
    if (!keepDraws) pending_.clear();
}

}  // namespace engine
