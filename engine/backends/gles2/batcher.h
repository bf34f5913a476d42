// batcher.h - quads into as few GL draw calls as their state allows.
//
// Consecutive quads that share a texture, blend factors and record source go
// out in one draw call (16-bit indices: at most kMaxBatchVertices a batch).
// Colours and pictures are premultiplied, so a source factor of SRC_ALPHA is
// drawn as ONE. A batch whose every quad replaces what is behind it goes out
// without blending, and one whose every quad shows a texel per pixel samples
// the nearest texel: the same pixels, less work. (ZERO, ZERO) erases: zeros
// are written without blending.
//
// Holds the sprite program, its buffers and the one-texel white picture; can
// count the pixels each draw shades and record every draw for a replay.
//
//   batcher.beginFrame();
//   batcher.useTarget(screen);
//   batcher.clear(0, 0, 0, 1);
//   batcher.pushQuad(state, corners, covers, texelExact);
//   batcher.flush();
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/texture.h"

namespace gles2 {

// Indices are 16-bit: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65532;

struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;  // premultiplied
};

// One draw of the frame as the renderer issued it, for replaying the same list
// through another renderer (the benchmark). Target 0 is the screen; other
// targets are offscreen pictures made earlier in the same frame.
struct DrawRecord {
    enum class Op { Clear, Triangles };
    Op op = Op::Triangles;
    int target = 0;
    // Triangles: the picture drawn, or (page > 0) a page of pictures (readPage),
    // or (sourceTarget > 0) an offscreen target.
    engine::Texture* image = nullptr;
    int page = 0;
    uint64_t pageVersion = 0;  // bumped whenever the page's pixels change
    int sourceTarget = 0;
    bool flippedSource = false;  // source rows are bottom first (offscreen)
    engine::BlendFunc blend;
    int targetWidth = 0, targetHeight = 0;  // pixels of the target
    float viewWidth = 0, viewHeight = 0;    // units the vertices are given in (y up)
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    float clearColor[4] = {0, 0, 0, 0};
};

// A rectangle of target pixels (y up).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t area() const { return int64_t{x1 - x0} * (y1 - y0); }
};

// A framebuffer drawn into, and the units its vertices are given in.
struct Target {
    GLuint framebuffer = 0;
    int width = 0, height = 0;            // pixels
    float viewWidth = 0, viewHeight = 0;  // units of the projection
    int recordId = 0;
};

// What a batch is drawn with; quads of equal states share a draw call.
struct BatchState {
    GLuint texture = 0;
    engine::BlendFunc blend;
    int recordSource = 0;  // an offscreen target of the records, 0: none
    engine::Texture* recordImage = nullptr;
    bool flippedSource = false;
    int recordPage = 0;    // a page of pictures, for the records
    uint64_t content = 0;  // names the pixels sampled (damage survey)
    bool sharesBatchWith(const BatchState& other) const {
        return texture == other.texture && blend == other.blend &&
               recordSource == other.recordSource && recordImage == other.recordImage;
    }
};

// Drawn "over" (the default blend) with an opaque picture, a pixel just takes
// the picture's colour: blending can be left off, and the target is not read.
bool coversWhatIsBehind(const engine::BlendFunc& blend, bool opaquePicture);

class Batcher {
  public:
    bool build(std::string* error);
    // The context was lost: its names are gone, nothing is deleted.
    void forget();
    void release();
    bool built() const { return program_ != 0; }
    GLuint program() const { return program_; }
    GLuint whiteTexture() const { return whiteTexture_; }

    // Binds the program, buffers and attributes; counts from zero again.
    void beginFrame();
    void useTarget(const Target& target);
    const Target& target() const { return target_; }
    void clear(float r, float g, float b, float a);

    // Quads of this state follow: a batch of another state goes out first.
    void adopt(const BatchState& state);
    // Corners in the order (x0,y0) (x1,y0) (x0,y1) (x1,y1). covers: it replaces
    // what is behind it; texelExact() (asked only while the batch may still
    // sample the nearest texel): it shows a texel per pixel.
    template <class TexelExact>
    void pushQuad(const BatchState& state, const Vertex corners[4], bool covers,
                  TexelExact&& texelExact) {
        adopt(state);
        if (vertices_.size() + 4 > kMaxBatchVertices) flush();
        batchOpaque_ = batchOpaque_ && covers;
        batchTexelExact_ = batchTexelExact_ && texelExact();
        appendQuad(corners);
    }
    // A mesh of the adopted state: blended and filtered, vertices and indices
    // added by hand (room() vertices fit before a flush).
    void beginMesh(const BatchState& state);
    size_t room() const { return kMaxBatchVertices - vertices_.size(); }
    size_t vertexCount() const { return vertices_.size(); }
    bool empty() const { return vertices_.empty(); }
    void addVertex(const Vertex& v) { vertices_.push_back(v); }
    void addIndex(uint16_t i) { indices_.push_back(i); }
    void flush();

    // Draws outside the rectangle leave the target alone (GL scissor).
    void setScissor(const PixelRect& rect);
    void clearScissor();
    bool scissorOn() const { return scissorOn_; }
    const PixelRect& scissorRect() const { return scissorRect_; }

    int drawCalls() const { return drawCalls_; }
    void setCountShading(bool on) { countShading_ = on; }
    uint64_t pixelsShaded() const { return shaded_; }
    void setRecorder(std::vector<DrawRecord>* records) { recorder_ = records; }
    bool recording() const { return recorder_ != nullptr; }
    // Tells a record the version of the page it samples.
    void setPageVersions(std::function<uint64_t(int)> versionOf) { pageVersionOf_ = versionOf; }

  private:
    void appendQuad(const Vertex corners[4]);
    void countShaded();
    void recordDraw();
    void record(DrawRecord&& draw);

    GLuint program_ = 0;
    GLint projectionUniform_ = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<Vertex> erasing_;
    BatchState batch_;             // of the quads waiting in vertices_
    bool batchOpaque_ = true;      // every quad waiting replaces what is behind it
    bool batchTexelExact_ = true;  // every quad waiting shows a texel per pixel
    Target target_;
    bool scissorOn_ = false;
    PixelRect scissorRect_;
    int drawCalls_ = 0;
    bool countShading_ = false;
    uint64_t shaded_ = 0;
    std::vector<DrawRecord>* recorder_ = nullptr;
    std::function<uint64_t(int)> pageVersionOf_;
};

}  // namespace gles2
