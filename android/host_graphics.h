// host_graphics.h - the renderer on the GL context the Android host makes
// current (a GLSurfaceView's, or the host's own EGL context).
//
// Every nativeInit tells it the surface changed. A context it has not drawn on
// yet (the first, or one made after the app came back and the old one was
// lost) gets every GL object made afresh; the same context at a new size (a
// rotation) keeps them all. Either way the next frame is drawn whole. With no
// context current the game runs without drawing.
//
//   engine::nativeInit(width, height);   // the frame size first
//   hostGraphics.surfaceChanged();       // then the renderer follows
//   ... nativeFrame() ...
//   bool present = hostGraphics.drewLastFrame();
#pragma once

#include <EGL/egl.h>

#include <memory>

namespace gles2 {
class Renderer;
}

namespace android_host {

class HostGraphics {
  public:
    HostGraphics();
    ~HostGraphics();
    HostGraphics(const HostGraphics&) = delete;
    HostGraphics& operator=(const HostGraphics&) = delete;

    // On the host's GL thread, after the frame size was set.
    void surfaceChanged();
    // The last frame drew something the host should present.
    bool drewLastFrame() const;

  private:
    EGLContext context_ = EGL_NO_CONTEXT;  // the one the renderer's objects live in
    std::unique_ptr<gles2::Renderer> renderer_;
    bool warnedNoContext_ = false;
};

}  // namespace android_host
