// renderer.h - what draws the running scene. Backends: the GLES2 renderer and
// the logic-only null renderer (which draws nothing).
#pragma once

#include <string>

namespace engine {

class Director;

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void drawFrame(Director& director) = 0;
    // The GL context was recreated: upload textures again.
    virtual void reloadGraphicsState() {}
    // Writes the last frame as a PNG; false (with a reason) when it cannot.
    virtual bool screenshot(const std::string& path, std::string* error) {
        if (error) *error = "this renderer draws nothing";
        return false;
    }
    // Draw calls issued for the last frame (batching shows here).
    virtual int drawCallsLastFrame() const { return 0; }
    // Whether the last frame drew anything (a host presents only those).
    virtual bool drewLastFrame() const { return false; }
};

class NullRenderer : public Renderer {
  public:
    void drawFrame(Director&) override {}
};

}  // namespace engine
