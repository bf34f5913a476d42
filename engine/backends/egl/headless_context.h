// headless_context.h - a GLES2 context without any window, for drawing
// headless: EGL on Mesa's surfaceless platform (llvmpipe when there is no GPU),
// rendering into a framebuffer object the size of the virtual surface.
//
//   std::string why;
//   auto context = egl::HeadlessContext::create(1024, 768, &why);
//   if (!context) { std::cerr << why << '\n'; return 1; }  // one line
//   renderer->setTargetFramebuffer(context->framebuffer());
//   context->resize(w, h);   // when the virtual surface changes size
#pragma once

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <memory>
#include <string>

namespace egl {

class HeadlessContext {
  public:
    // nullptr with a one-line reason when no context can be made.
    static std::unique_ptr<HeadlessContext> create(int width, int height, std::string* error);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // Reallocates the framebuffer when the size differs; false when refused.
    bool resize(int width, int height);
    GLuint framebuffer() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;
    void makeCurrent();

  private:
    HeadlessContext() = default;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace egl
