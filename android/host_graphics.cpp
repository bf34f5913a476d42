// host_graphics.cpp - the GLES2 renderer attached to the host's GL context.
#include "host_graphics.h"

#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "gles2/renderer.h"

namespace android_host {
namespace {

// Whether the surface being drawn keeps its pixels after a swap. A
// GLSurfaceView's window surface does not (EGL_BUFFER_DESTROYED is the
// default); without an answer the renderer keeps a frame of its own.
bool surfaceKeepsContents() {
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    EGLint behaviour = EGL_BUFFER_DESTROYED;
    return eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
           behaviour == EGL_BUFFER_PRESERVED;
}

}  // namespace

HostGraphics::HostGraphics() = default;
HostGraphics::~HostGraphics() = default;

void HostGraphics::surfaceChanged() {
    engine::Director& director = engine::Director::instance();
    const EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) {
        // No GL calls without a context: the game runs on, drawing nothing.
        director.setRenderer(nullptr);
        if (!warnedNoContext_)
            engine::log(
                engine::LogLevel::Warning,
                "jni: no GL context is current at nativeInit; the game runs without drawing");
        warnedNoContext_ = true;
        return;
    }
    if (!renderer_) {
        std::string why;
        renderer_ = gles2::Renderer::create(&why);
        if (!renderer_) {
            director.setRenderer(nullptr);
            engine::log(engine::LogLevel::Error, "jni: " + why + "; the game runs without drawing");
            return;
        }
    } else if (current != context_ || !renderer_->ownsCurrentContext()) {
        // The context was lost with every object in it (the app was away):
        // the names are forgotten, not deleted, and everything is made again.
        renderer_->reloadGraphicsState();
        engine::log("jni: a new GL context; graphics made again");
    }
    // Otherwise the same context at a new size (a rotation): every object
    // stays; the frame size alone changed.
    context_ = current;
    renderer_->setTargetFramebuffer(0);
    renderer_->setTargetKeepsContents(surfaceKeepsContents());
    renderer_->setDamageTracking(true);
    // The surface is new or resized: whatever it holds, the next frame is whole.
    renderer_->forgetKeptFrame();
    director.setRenderer(renderer_.get());
}

bool HostGraphics::drewLastFrame() const {
    return renderer_ && engine::Director::instance().renderer() == renderer_.get() &&
           renderer_->drewLastFrame();
}

}  // namespace android_host
