// batcher.cpp - batches, their GL state, shading counts and draw records.
#include "gles2/batcher.h"

#include <algorithm>
#include <cmath>

#include "gles2/gl_objects.h"
#include "gles2/shaders.h"

namespace gles2 {
namespace {

// Writes a column-major matrix, as GL expects, that maps x from 0..width and y from 0..height to
// -1..1, with y = 0 at the bottom. With width 800, m[0] is 0.0025, so x = 800 gives 2 - 1 = 1. A
// width or height of zero would divide by zero.
void orthographic(float width, float height, float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = -1.0f;
    m[15] = 1.0f;
}

// Pictures are premultiplied, so a source factor of SRC_ALPHA (meant for
// straight alpha) would apply the alpha twice: the colour already carries it.
GLenum premultipliedSource(uint32_t src) {
    // Other factors pass through as they are, so the engine's blend constants must have the values
    // of the GL enums.
    return src == engine::kBlendSrcAlpha ? GL_ONE : static_cast<GLenum>(src);
}

// Area of a triangle (pixels) inside a rectangle: the triangle clipped edge by edge.
double clippedArea(const float (*triangle)[2], float x0, float y0, float x1, float y1) {
    // Two buffers take turns as input and output. Each edge adds at most one corner to a convex
    // shape, so a triangle ends with 7 at most and 10 slots are enough.
    float points[2][10][2];
    int count = 3;
    for (int i = 0; i < 3; ++i)
        points[0][i][0] = triangle[i][0], points[0][i][1] = triangle[i][1];
    int from = 0;
    for (int edge = 0; edge < 4 && count > 0; ++edge) {
        // Edges 0 and 1 cut along x, 2 and 3 along y; the even ones keep what lies above the
        // limit, the odd ones what lies below.
        const int axis = edge / 2;
        const float limit = edge == 0 ? x0 : edge == 1 ? x1 : edge == 2 ? y0 : y1;
        const bool keepAbove = edge % 2 == 0;
        auto inside = [&](const float* p) {
            return keepAbove ? p[axis] >= limit : p[axis] <= limit;
        };
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const float* a = points[from][i];
            const float* b = points[from][(i + 1) % count];
            const bool ia = inside(a), ib = inside(b);
            if (ia) points[1 - from][out][0] = a[0], points[1 - from][out++][1] = a[1];
            if (ia != ib) {
                // Only reached when a and b lie on different sides, so they differ on this axis
                // and the divisor is not zero.
                const float t = (limit - a[axis]) / (b[axis] - a[axis]);
                points[1 - from][out][0] = a[0] + (b[0] - a[0]) * t;
                points[1 - from][out++][1] = a[1] + (b[1] - a[1]) * t;
            }
        }
        count = out;
        from = 1 - from;
    }
    // Shoelace formula; the sign depends on the winding, hence the abs. Triangle (0,0) (4,0) (0,4)
    // has area 8, and clipped to the square 0..2 it gives 4. A shape clipped away entirely has
    // count 0 and area 0.
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const float* a = points[from][i];
        const float* b = points[from][(i + 1) % count];
        area += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return std::abs(area) * 0.5;
}

}  // namespace

bool coversWhatIsBehind(const engine::BlendFunc& blend, bool opaquePicture) {
    // SRC_ALPHA counts as ONE because flush() draws it so. With a source alpha of 1 the target's
    // factor, 1 - alpha, is 0.
    const bool over = (blend.src == engine::kBlendOne || blend.src == engine::kBlendSrcAlpha) &&
                      blend.dst == engine::kBlendOneMinusSrcAlpha;
    return over && opaquePicture;
}

// ------------------------------------------------------------------ GL objects

bool Batcher::build(std::string* error) {
    // Needs a current GL context. A failure returns before any buffer or texture is made and
    // leaves program_ at 0, so built() stays false.
    std::string why;
    program_ = buildProgram(kSpriteVertexShader, kSpriteFragmentShader, &why);
    if (!program_) {
        if (error) *error = "renderer: " + why;
        return false;
    }
    projectionUniform_ = glGetUniformLocation(program_, "u_projection");
    glUseProgram(program_);
    // Unit 0 is the one beginFrame() makes active. glUniform calls act on the program in use, so
    // glUseProgram comes first.
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = newTexture(1, 1, white);
    return true;
}

void Batcher::forget() {
    program_ = 0;
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    vertices_.clear();
    indices_.clear();
}

void Batcher::release() {
    // Needs the context that owns these names. Ending in forget() zeroes them, so a second
    // release() deletes nothing.
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
    forget();
}

void Batcher::beginFrame() {
    drawCalls_ = 0;
    shaded_ = 0;
    glUseProgram(program_);
    // Bound before the attribute pointers, since each glVertexAttribPointer captures the buffer
    // bound at that moment. flush() uploads into these same bindings, so they must stay in place
    // for the frame.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    // GL_TRUE scales the bytes 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
    batch_ = {};
}

// ------------------------------------------------------------------ targets

void Batcher::useTarget(const Target& target) {
    // Waiting quads belong to the old target, and their counting and records read target_, so they
    // go out before it changes.
    flush();
    target_ = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    float projection[16];
    orthographic(target.viewWidth, target.viewHeight, projection);
    glUniformMatrix4fv(projectionUniform_, 1, GL_FALSE, projection);
}

void Batcher::clear(float r, float g, float b, float a) {
    // Quads pushed earlier must land under the clear, and come before it in the records.
    flush();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (countShading_)
        shaded_ += static_cast<uint64_t>(scissorOn_ ? scissorRect_.area()
                                                    : int64_t{target_.width} * target_.height);
    if (recorder_) {
        DrawRecord clear;
        clear.op = DrawRecord::Op::Clear;
        clear.clearColor[0] = r, clear.clearColor[1] = g, clear.clearColor[2] = b;
        clear.clearColor[3] = a;
        record(std::move(clear));
    }
}

void Batcher::setScissor(const PixelRect& rect) {
    // Does not flush: waiting quads are drawn with the scissor in force when they go out, so flush
    // first if they belong to the old one. glScissor takes a size, not a second corner: x 10..110
    // becomes a width of 100.
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    scissorOn_ = true;
    scissorRect_ = rect;
}

void Batcher::clearScissor() {
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
}

// ------------------------------------------------------------------ batches

void Batcher::adopt(const BatchState& state) {
    if (state.sharesBatchWith(batch_)) return;
    // flush() draws with batch_, so the old state must still be there.
    flush();
    batch_ = state;
}

void Batcher::appendQuad(const Vertex corners[4]) {
    const auto base = static_cast<uint16_t>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Two triangles of the same winding share the diagonal between corners 1 and 2. With 4
    // vertices already waiting, the indices are 4, 5, 6, 6, 5, 7.
    for (uint16_t i : {0, 1, 2, 2, 1, 3})
        indices_.push_back(static_cast<uint16_t>(base + i));
}

void Batcher::beginMesh(const BatchState& state) {
    adopt(state);
    // pushQuad() only ANDs into these flags, so quads joining the mesh's batch are blended and
    // filtered too, until flush() resets them.
    batchOpaque_ = batchTexelExact_ = false;
}

void Batcher::flush() {
    if (indices_.empty()) return;
    // (ZERO, ZERO) makes every covered pixel transparent black whatever is drawn:
    // the same as writing zeros without blending, from the one-texel white picture.
    const bool erases =
        batch_.blend.src == engine::kBlendZero && batch_.blend.dst == engine::kBlendZero;
    const std::vector<Vertex>* upload = &vertices_;
    if (erases) {
        // Zeroed in a copy, because recordDraw() still needs the real colours in vertices_.
        erasing_ = vertices_;
        for (Vertex& v : erasing_)
            v.r = v.g = v.b = v.a = 0;
        upload = &erasing_;
    }
    glBindTexture(GL_TEXTURE_2D, erases ? whiteTexture_ : batch_.texture);
    // One texel to a pixel: the nearest texel is the filtered value, for less work.
    const GLint filter = batchTexelExact_ && !erases ? GL_NEAREST : GL_LINEAR;
    // Filters are stored in the texture object, not the batch, so they are set each time: an
    // earlier batch may have left the other one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (batchOpaque_ || erases) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(premultipliedSource(batch_.blend.src), batch_.blend.dst);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload->size() * sizeof(Vertex)),
                 upload->data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    // Counting and recording read vertices_ and indices_, so both run before the clearing below.
    if (countShading_) countShaded();
    if (recorder_) recordDraw();
    vertices_.clear();
    indices_.clear();
    // An empty batch starts true, the neutral value for the ANDs in pushQuad().
    batchOpaque_ = true;
    batchTexelExact_ = true;
}

// ------------------------------------------------------------------ counting and records

void Batcher::countShaded() {
    const PixelRect clip =
        scissorOn_ ? scissorRect_ : PixelRect{0, 0, target_.width, target_.height};
    // Vertices are in view units and the clip in pixels: a target 1600 wide with a view of 800
    // gives sx = 2, so x = 100 becomes pixel 200.
    const float sx = static_cast<float>(target_.width) / target_.viewWidth;
    const float sy = static_cast<float>(target_.height) / target_.viewHeight;
    double area = 0;
    for (size_t k = 0; k + 2 < indices_.size(); k += 3) {
        float triangle[3][2];
        for (int corner = 0; corner < 3; ++corner) {
            const Vertex& v = vertices_[indices_[k + static_cast<size_t>(corner)]];
            triangle[corner][0] = v.x * sx;
            triangle[corner][1] = v.y * sy;
        }
        area += clippedArea(triangle, static_cast<float>(clip.x0), static_cast<float>(clip.y0),
                            static_cast<float>(clip.x1), static_cast<float>(clip.y1));
    }
    // Overlapping triangles each count, so overdraw shows. Rounding comes once, after the sum: a
    // 3x3 quad is 4.5 + 4.5 = 9, where rounding each half would give 10.
    shaded_ += static_cast<uint64_t>(std::llround(area));
}

void Batcher::recordDraw() {
    DrawRecord draw;
    draw.image = batch_.recordImage;
    draw.page = batch_.recordPage;
    // Calling an empty std::function throws, so version 0 is recorded when none was set.
    draw.pageVersion = pageVersionOf_ ? pageVersionOf_(batch_.recordPage) : 0;
    draw.sourceTarget = batch_.recordSource;
    draw.flippedSource = batch_.flippedSource;
    // The factors as the caller gave them, before flush() turns SRC_ALPHA into ONE.
    draw.blend = batch_.blend;
    draw.vertices = vertices_;
    draw.indices = indices_;
    record(std::move(draw));
}

void Batcher::record(DrawRecord&& draw) {
    // Callers check recorder_ first; it is dereferenced here without a test.
    draw.target = target_.recordId;
    draw.targetWidth = target_.width;
    draw.targetHeight = target_.height;
    draw.viewWidth = target_.viewWidth;
    draw.viewHeight = target_.viewHeight;
    recorder_->push_back(std::move(draw));
}

}  // namespace gles2
