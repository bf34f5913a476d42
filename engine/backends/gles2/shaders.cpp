// shaders.cpp - shader sources and program building for the GLES2 renderer.
#include "gles2/shaders.h"

#include <vector>

namespace gles2 {

// Holds the sprite shader pair and turns a vertex and fragment source into a linked GL program.
// buildProgram compiles the vertex stage, then the fragment stage, fixes the attribute locations
// and links; the first step to fail ends the build, frees what it had created and returns 0. The
// log helpers fetch GL's own text for the error message, so they must run while the failed object
// still exists. All of it needs a current GL context.
const char* const kSpriteVertexShader = R"(#version 100
uniform mat4 u_projection;
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    v_texCoord = a_texCoord;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// Texture coordinates at mediump (often 16-bit floats on phones) cannot name a
// texel of a 2048 page exactly: highp wherever the fragment stage has it.
const char* const kSpriteFragmentShader = R"(#version 100
precision mediump float;
uniform sampler2D u_texture;
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

namespace {

// GL counts the terminating NUL in the length, so 0 and 1 both mean an empty log. The buffer keeps
// at least one zero byte, which leaves text.data() a valid C string even when nothing is fetched.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (length > 1) glGetShaderInfoLog(shader, length, nullptr, text.data());
    std::string log = text.data();
    while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    return log.empty() ? "(no log)" : log;
}

// Twin of shaderLog, needed because GL has separate queries for programs and rejects a shader
// query on a program name.
std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1), '\0');
    if (length > 1) glGetProgramInfoLog(program, length, nullptr, text.data());
    std::string log = text.data();
    while (!log.empty() && (log.back() == '\n' || log.back() == ' '))
        log.pop_back();
    return log.empty() ? "(no log)" : log;
}

GLuint compile(GLenum stage, const char* source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    if (!shader) {
        if (error) *error = "cannot create a shader (is a GL context current?)";
        return 0;
    }
    // The null length array tells GL that the source is NUL-terminated.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error)
            *error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     " shader: " + shaderLog(shader);
        // Comes after shaderLog, since deleting the shader discards its log.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The caller owns the returned program. A null error pointer is accepted, and on success *error is
// left untouched.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, std::string* error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vertex) return 0;
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect at the next link, so they must precede glLinkProgram. Binding a name
    // that the shader does not use is no error.
    glBindAttribLocation(program, kPositionAttribute, "a_position");
    glBindAttribLocation(program, kTexCoordAttribute, "a_texCoord");
    glBindAttribLocation(program, kColorAttribute, "a_color");
    glLinkProgram(program);
    // The stages live on in the program; flag them for deletion with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        if (error) *error = "link: " + programLog(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace gles2
