// gl_objects.cpp - textures, render targets and reading pixels back.
#include "gles2/gl_objects.h"

#include <algorithm>
#include <vector>

#include "engine/log.h"

namespace gles2 {

// Makes GL textures and framebuffers, and copies a framebuffer's pixels into an image. A render
// target is an empty texture attached to a new framebuffer; an offscreen keeps that pair with the
// size it was made at. What is created stays bound on return, so callers rebind what they need.
GLuint newTexture(int width, int height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is supplied, so the default mipmapped minifying filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

bool newRenderTarget(int width, int height, GLuint& texture, GLuint& framebuffer) {
    texture = newTexture(width, height, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::logf(engine::LogLevel::Error, "renderer: a %d x %d framebuffer is not complete",
                     width, height);
        // Both names stay set on failure, and deleting them is left to the caller.
        return false;
    }
    return true;
}

void readRows(int width, int height, engine::Image& out) {
    std::vector<uint8_t> bottomFirst(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    out.width = width;
    out.height = height;
    out.rgba.resize(bottomFirst.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL returns the bottom row first: with height 3, output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomFirst[static_cast<size_t>(height - 1 - y) * row], row,
                    &out.rgba[static_cast<size_t>(y) * row]);
}

void resizeOffscreen(Offscreen& offscreen, int width, int height) {
    if (offscreen.width == width && offscreen.height == height) return;
    deleteOffscreen(offscreen);
    // On failure the size stays 0 x 0, so the next call with a real size deletes the leftover
    // names and tries again.
    if (newRenderTarget(width, height, offscreen.texture, offscreen.framebuffer)) {
        offscreen.width = width;
        offscreen.height = height;
    }
}

void deleteOffscreen(Offscreen& offscreen) {
    if (offscreen.framebuffer) glDeleteFramebuffers(1, &offscreen.framebuffer);
    if (offscreen.texture) glDeleteTextures(1, &offscreen.texture);
    // With names and size zeroed, a second delete does nothing.
    offscreen = {};
}

}  // namespace gles2
