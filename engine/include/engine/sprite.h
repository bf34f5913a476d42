// sprite.h - a picture on screen, sized by its image.
//
//   auto* s = engine::Sprite::create("cloud.png");   // content size = the PNG's size
//   s->setImage("Sound_Off.png");                     // shows another picture at its size
//   s->setBlendFunc({engine::kBlendZero, engine::kBlendZero});   // an eraser stamp
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class Sprite : public Node {
  public:
    // Never fails: a missing picture shows the placeholder (and is logged once).
    static Sprite* create(const std::string& image);
    const char* className() const override { return "Sprite"; }
    NodeKind kind() const override { return NodeKind::Sprite; }

    void setImage(const std::string& image);
    void setTexture(Texture* texture);
    const std::string& image() const { return image_; }
    Texture* texture() const { return texture_; }
    void setBlendFunc(BlendFunc f) { blend_ = f; }
    BlendFunc blendFunc() const { return blend_; }
    void setFlipX(bool f) { flipX_ = f; }
    bool flipX() const { return flipX_; }

  protected:
    Sprite();

  private:
    std::string image_;
    Texture* texture_ = nullptr;
    BlendFunc blend_;
    bool flipX_ = false;
};

}  // namespace engine
