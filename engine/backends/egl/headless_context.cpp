// headless_context.cpp - EGL surfaceless context and its framebuffer.
#include "egl/headless_context.h"

#include <EGL/eglext.h>

#include <cstring>

namespace egl {
namespace {

// Builds an OpenGL ES 2 context that has no window or surface, plus a texture-backed framebuffer
// to draw into. Creation runs in a fixed order: client extensions, display, initialisation,
// display extensions, API, config, context, and then the framebuffer, whose GL calls need the
// context to be current. The object is made early and filled in step by step, so an early return
// destroys it and the destructor releases only what its handles show was obtained. Failures come
// back as a null pointer and a line of text.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    // Only whole space-separated names count: looking for EGL_KHR_image in "EGL_KHR_image_base
    // EGL_KHR_image" passes over the first hit, which is followed by '_', and accepts the second,
    // which ends the string.
    for (const char* p = list; (p = std::strstr(p, name)); p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

// eglGetError reports on the latest EGL call in this thread and resets the code, so call this
// straight after the failure, before any other EGL call.
std::string eglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string("no GL context: ") + what + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height,
                                                         std::string* error) {
    // The bare nullptr converts to the empty unique_ptr that create returns; error may be null
    // when the caller wants no reason.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return fail(
            "no GL context: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("no GL context: eglGetPlatformDisplayEXT is missing");

    std::unique_ptr<HeadlessContext> context(new HeadlessContext());
    context->display_ =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (context->display_ == EGL_NO_DISPLAY) return fail(eglErrorText("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(context->display_, &major, &minor)) {
        // Clearing the handle makes the destructor return at once, so it doesn't terminate a
        // display that was never initialised.
        context->display_ = EGL_NO_DISPLAY;
        return fail(eglErrorText("eglInitialize"));
    }
    // Without this extension, making a context current with no surfaces is an error, and
    // makeCurrent does just that.
    if (!hasExtension(eglQueryString(context->display_, EGL_EXTENSIONS),
                      "EGL_KHR_surfaceless_context"))
        return fail("no GL context: EGL_KHR_surfaceless_context is missing");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("eglBindAPI"));

    // No surface at all: the default (window) surface type would match no config.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                       EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(context->display_, configAttributes, &config, 1, &count))
        return fail(eglErrorText("eglChooseConfig"));
    // eglChooseConfig also succeeds when nothing matches, leaving count at 0 and config unset.
    if (count < 1) return fail("no GL context: EGL offers no OpenGL ES 2 configuration");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context->context_ =
        eglCreateContext(context->display_, config, EGL_NO_CONTEXT, contextAttributes);
    if (context->context_ == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext"));
    context->makeCurrent();
    // makeCurrent drops the EGL result, so success is judged by which context is now current.
    if (eglGetCurrentContext() != context->context_) return fail(eglErrorText("eglMakeCurrent"));
    if (!context->resize(width, height))
        return fail("no GL context: a " + std::to_string(width) + " x " + std::to_string(height) +
                    " framebuffer cannot be made");
    return context;
}

HeadlessContext::~HeadlessContext() {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT) {
        // The GL deletions act on the current context, so this one must be current first; it is
        // then released so that eglDestroyContext can destroy it at once.
        makeCurrent();
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteTextures(1, &colour_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    eglTerminate(display_);
}

void HeadlessContext::makeCurrent() {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
}

// Needs this context current. Both GL names are generated once and reused, so framebuffer() keeps
// its value across size changes. When it reallocates, the framebuffer is left bound.
bool HeadlessContext::resize(int width, int height) {
    if (width == width_ && height == height_ && framebuffer_) return true;
    if (width <= 0 || height <= 0) return false;
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    if (!colour_) glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    width_ = width;
    height_ = height;
    return true;
}

std::string HeadlessContext::rendererName() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which must not reach the std::string constructor.
    return name ? name : "";
}

}  // namespace egl
