// gl_objects.h - the GL textures and framebuffers the renderer's parts make,
// and reading a framebuffer's pixels back.
//
// Every texture made here filters linearly and clamps at its edges; a render
// target is a texture with a framebuffer around it.
//
//   Offscreen picture;
//   resizeOffscreen(picture, 1024, 768);   // made again only when the size changes
//   if (picture.width) glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
#pragma once

#include <GLES2/gl2.h>

#include "engine/image.h"

namespace gles2 {

// A texture of w x h texels, from RGBA rows (or left undefined when null).
GLuint newTexture(int width, int height, const void* pixels);
// A texture with a framebuffer around it; false when the driver refuses it.
bool newRenderTarget(int width, int height, GLuint& texture, GLuint& framebuffer);
// Reads the bound framebuffer's w x h pixels, top row first.
void readRows(int width, int height, engine::Image& out);

// A picture drawn into and then drawn from: a texture with its framebuffer.
struct Offscreen {
    GLuint texture = 0, framebuffer = 0;
    int width = 0, height = 0;  // 0 while the driver refuses one of this size
};
// Makes the offscreen anew when its size is not w x h.
void resizeOffscreen(Offscreen& offscreen, int width, int height);
void deleteOffscreen(Offscreen& offscreen);

}  // namespace gles2
