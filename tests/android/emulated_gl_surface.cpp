// emulated_gl_surface.cpp - a test-only JNI library: the GL surface an Android
// host's GLSurfaceView would give the game, made on the desktop's EGL.
//
// A GLES2 context and a pbuffer surface (Mesa's surfaceless platform, so no
// display is needed), made current on the calling Java thread, and what a
// device does to them:
// - present: the frame is shown (copied into a "display" texture), and the
//   back buffer is then filled with garbage, as a window surface whose
//   swap behaviour is EGL_BUFFER_DESTROYED leaves it;
// - resize: a surface of a new size on the same context (a rotation);
// - loseContext: the context and every object in it destroyed, a new one made
//   current (the app was away and GLSurfaceView let its context go).
// shownPixels reads back what the display shows. Methods of
// org.tidytot.home.EmulatedGlSurface; every one on the thread that opened it.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Surface {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface pbuffer = EGL_NO_SURFACE;
    int width = 0, height = 0;
    // What the display shows: the last presented frame.
    GLuint shown = 0, shownFramebuffer = 0;
    int shownWidth = 0, shownHeight = 0;
    unsigned presents = 0;
    std::string error;
} surface;

bool fail(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04X)", what,
                  static_cast<unsigned>(eglGetError()));
    surface.error = text;
    return false;
}

bool makeSurface(int width, int height) {
    const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface made = eglCreatePbufferSurface(surface.display, surface.config, attributes);
    if (made == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    // As a GLSurfaceView's window surface: nothing survives a swap.
    eglSurfaceAttrib(surface.display, made, EGL_SWAP_BEHAVIOR, EGL_BUFFER_DESTROYED);
    if (!eglMakeCurrent(surface.display, made, made, surface.context)) {
        eglDestroySurface(surface.display, made);
        return fail("eglMakeCurrent");
    }
    if (surface.pbuffer != EGL_NO_SURFACE) eglDestroySurface(surface.display, surface.pbuffer);
    surface.pbuffer = made;
    surface.width = width;
    surface.height = height;
    return true;
}

bool makeContext() {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    surface.context = eglCreateContext(surface.display, surface.config, EGL_NO_CONTEXT, attributes);
    if (surface.context == EGL_NO_CONTEXT) return fail("eglCreateContext");
    surface.shown = surface.shownFramebuffer = 0;
    surface.shownWidth = surface.shownHeight = 0;
    return true;
}

bool open(int width, int height) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") ||
        !getPlatformDisplay) {
        surface.error = "EGL has no surfaceless platform";
        return false;
    }
    surface.display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (surface.display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplayEXT");
    if (!eglInitialize(surface.display, nullptr, nullptr)) return fail("eglInitialize");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(surface.display, configAttributes, &surface.config, 1, &count))
        return fail("eglChooseConfig");
    if (count < 1) {
        surface.error = "EGL offers no GLES2 pbuffer configuration";
        return false;
    }
    return makeContext() && makeSurface(width, height);
}

void destroyContext() {
    eglMakeCurrent(surface.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface.pbuffer != EGL_NO_SURFACE) eglDestroySurface(surface.display, surface.pbuffer);
    if (surface.context != EGL_NO_CONTEXT) eglDestroyContext(surface.display, surface.context);
    surface.pbuffer = EGL_NO_SURFACE;
    surface.context = EGL_NO_CONTEXT;
}

// The frame goes to the display; the back buffer is left holding garbage that
// changes from frame to frame. The host's GL state is left as it was found.
void present() {
    eglSwapBuffers(surface.display, surface.pbuffer);
    GLint texture = 0, framebuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!surface.shown) glGenTextures(1, &surface.shown);
    glBindTexture(GL_TEXTURE_2D, surface.shown);
    if (surface.shownWidth != surface.width || surface.shownHeight != surface.height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, surface.width, surface.height, 0);
        surface.shownWidth = surface.width;
        surface.shownHeight = surface.height;
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, surface.width, surface.height);
    }
    ++surface.presents;
    glDisable(GL_SCISSOR_TEST);
    const float shade = static_cast<float>(surface.presents % 7) / 6.0f;
    glClearColor(1.0f, shade, 1.0f - shade, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

// What the display shows, RGBA, top row first; empty before the first present.
std::vector<uint8_t> shownPixels() {
    std::vector<uint8_t> rgba;
    if (!surface.shown) return rgba;
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (!surface.shownFramebuffer) glGenFramebuffers(1, &surface.shownFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.shownFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.shown, 0);
    const auto w = static_cast<size_t>(surface.shownWidth);
    const auto h = static_cast<size_t>(surface.shownHeight);
    std::vector<uint8_t> bottomUp(w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, surface.shownWidth, surface.shownHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    rgba.resize(bottomUp.size());
    for (size_t row = 0; row < h; ++row)
        std::memcpy(&rgba[row * w * 4], &bottomUp[(h - 1 - row) * w * 4], w * 4);
    return rgba;
}

// How many GL objects the current context holds among the first names: a
// context that only grows across a rotation leaks.
int liveObjects() {
    int live = 0;
    for (GLuint name = 1; name <= 4096; ++name)
        live += (glIsTexture(name) ? 1 : 0) + (glIsBuffer(name) ? 1 : 0) +
                (glIsFramebuffer(name) ? 1 : 0) + (glIsProgram(name) ? 1 : 0);
    return live;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_org_tidytot_home_EmulatedGlSurface_open(JNIEnv* env, jclass,
                                                                       jint width, jint height) {
    if (!open(width, height)) return env->NewStringUTF(surface.error.c_str());
    return env->NewStringUTF("");
}

JNIEXPORT jstring JNICALL Java_org_tidytot_home_EmulatedGlSurface_describe(JNIEnv* env, jclass) {
    EGLint behaviour = 0;
    eglQuerySurface(surface.display, surface.pbuffer, EGL_SWAP_BEHAVIOR, &behaviour);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string text = "EGL pbuffer " + std::to_string(surface.width) + " x " +
                       std::to_string(surface.height) + ", swap behaviour " +
                       (behaviour == EGL_BUFFER_PRESERVED ? "preserved" : "destroyed") + ", " +
                       (renderer ? renderer : "?");
    return env->NewStringUTF(text.c_str());
}

JNIEXPORT void JNICALL Java_org_tidytot_home_EmulatedGlSurface_present(JNIEnv*, jclass) {
    present();
}

JNIEXPORT jboolean JNICALL Java_org_tidytot_home_EmulatedGlSurface_resize(JNIEnv*, jclass,
                                                                          jint width, jint height) {
    return makeSurface(width, height) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_tidytot_home_EmulatedGlSurface_loseContext(JNIEnv*, jclass) {
    const int width = surface.width, height = surface.height;
    destroyContext();
    return makeContext() && makeSurface(width, height) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_org_tidytot_home_EmulatedGlSurface_shownPixels(JNIEnv* env,
                                                                                 jclass) {
    const std::vector<uint8_t> rgba = shownPixels();
    jbyteArray out = env->NewByteArray(static_cast<jsize>(rgba.size()));
    if (out && !rgba.empty())
        env->SetByteArrayRegion(out, 0, static_cast<jsize>(rgba.size()),
                                reinterpret_cast<const jbyte*>(rgba.data()));
    return out;
}

JNIEXPORT jint JNICALL Java_org_tidytot_home_EmulatedGlSurface_shownWidth(JNIEnv*, jclass) {
    return surface.shownWidth;
}

JNIEXPORT jint JNICALL Java_org_tidytot_home_EmulatedGlSurface_liveObjects(JNIEnv*, jclass) {
    return liveObjects();
}

JNIEXPORT void JNICALL Java_org_tidytot_home_EmulatedGlSurface_close(JNIEnv*, jclass) {
    destroyContext();
    if (surface.display != EGL_NO_DISPLAY) eglTerminate(surface.display);
    surface = Surface{};
}

}  // extern "C"
