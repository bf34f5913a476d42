// render_texture.h - a canvas that holds pixels: draw sprites into it.
//
//   auto* canvas = engine::RenderTexture::create(1024, 768);
//   canvas->setPosition({512, 384});
//   canvas->begin();
//   canvas->visit(dirtSprite);     // drawn with its current transform and blend factors
//   canvas->end();
//   eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});   // clears under it
//
// The draws are recorded and the renderer applies them to its pixels, in order.
// Without a drawing renderer the records are dropped at end().
#pragma once

#include <vector>

#include "engine/sprite.h"

namespace engine {

struct CanvasDraw {
    Texture* texture = nullptr;
    AffineTransform transform;  // sprite content space to canvas pixels
    Size size;
    Color3B color;
    int opacity = 255;
    BlendFunc blend;
    bool flipX = false;
    bool clear = false;  // clear the whole canvas to clearColor instead
    Color4F clearColor{0, 0, 0, 0};
};

class RenderTexture : public Node {
  public:
    static RenderTexture* create(int width, int height);
    const char* className() const override { return "RenderTexture"; }
    NodeKind kind() const override { return NodeKind::Canvas; }

    void begin();
    // Draws the sprite (its transform relative to its parent, as if the canvas
    // were that parent) into the canvas.
    void visit(Sprite* sprite);
    void end();
    void clear(Color4F color);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    // Recorded draws not yet applied by a renderer.
    std::vector<CanvasDraw>& pendingDraws() { return pending_; }
    size_t drawsRecorded() const { return recorded_; }
    // A drawing renderer sets this so records are kept for it.
    static void setKeepDraws(bool keep);

  private:
    RenderTexture(int width, int height);
    int width_, height_;
    bool drawing_ = false;
    size_t recorded_ = 0;
    std::vector<CanvasDraw> pending_;
};

}  // namespace engine
