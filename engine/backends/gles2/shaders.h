// shaders.h - the GLSL ES 1.00 programs of the GLES2 renderer, and how they
// are built. A shader that does not compile or a program that does not link
// gives its info log, so the failure says why.
//
//   std::string why;
//   GLuint program = gles2::buildProgram(gles2::kSpriteVertexShader,
//                                        gles2::kSpriteFragmentShader, &why);
//   if (!program) engine::log("renderer: " + why);
#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace gles2 {

// Attribute locations shared by every program of the renderer.
enum Attribute : GLuint { kPositionAttribute = 0, kTexCoordAttribute = 1, kColorAttribute = 2 };

// Textured, tinted quads: colour arrives premultiplied, textures are premultiplied.
extern const char* const kSpriteVertexShader;
extern const char* const kSpriteFragmentShader;

// Compiles both stages and links them; 0 with "vertex shader: <log>",
// "fragment shader: <log>" or "link: <log>" in *error on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

}  // namespace gles2
