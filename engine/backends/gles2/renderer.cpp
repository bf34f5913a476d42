// renderer.cpp - the GLES2 renderer: scene walk, batching, canvases, the
// wave grid and the transitions.
#include "gles2/renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "gles2/shaders.h"

namespace gles2 {
namespace {

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Node;
using engine::NodeKind;

// Indices are 16-bit: a batch holds at most this many vertices.
constexpr size_t kMaxBatchVertices = 65532;
// A canvas not met in the scene for this many drawn frames gives its pixels back.
constexpr uint64_t kCanvasKeepFrames = 120;
// Pictures up to half this size share pages of this size (texels).
constexpr int kPageSize = 2048;
// Canvases are named in draw records by their GL texture plus this.
constexpr int kCanvasRecordBase = 1000000;

// The page turn: radius of the curl (design units), slant of the fold, mesh size.
constexpr float kPageCurlRadius = 80.0f;
constexpr float kPageFoldSlant = 0.25f;
constexpr int kPageColumns = 32;
constexpr int kPageRows = 24;

constexpr float kPi = 3.14159265358979f;

// The wave x + A·sin(phase + 0.01·x) bends so little over a few cells that its
// mesh may skip grid lines while no vertex strays further than this (design
// units) from the exact curve: linear steps of h miss it by at most A·0.0001·h²/8.
constexpr float kWaveTolerance = 0.05f;
constexpr float kWaveLongestCell = 64.0f;

// Every how many grid lines the mesh needs a vertex, for cells of `cell` units.
int waveLineStep(float amplitude, float cell) {
    const float a = std::abs(amplitude);
    const float longest =
        a > 0 ? std::min(kWaveLongestCell, std::sqrt(8.0f * kWaveTolerance / (a * 1e-4f)))
              : kWaveLongestCell;
    return std::max(1, static_cast<int>(longest / cell));
}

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
    return src == engine::kBlendSrcAlpha ? GL_ONE : static_cast<GLenum>(src);
}

// A draw whose blend does not replace the target shows nothing when transparent;
// one with a destination factor of ZERO (the eraser) still changes every pixel.
bool drawsNothing(int opacity, const BlendFunc& blend) {
    return opacity <= 0 && blend.dst != engine::kBlendZero;
}

void premultipliedColor(engine::Color3B c, int opacity, uint8_t out[4]) {
    const int a = std::clamp(opacity, 0, 255);
    out[0] = static_cast<uint8_t>((c.r * a + 127) / 255);
    out[1] = static_cast<uint8_t>((c.g * a + 127) / 255);
    out[2] = static_cast<uint8_t>((c.b * a + 127) / 255);
    out[3] = static_cast<uint8_t>(a);
}

uint8_t unitToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Reads the bound framebuffer's w x h pixels, top row first.
void readRows(int width, int height, engine::Image& out) {
    std::vector<uint8_t> bottomFirst(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    out.width = width;
    out.height = height;
    out.rgba.resize(bottomFirst.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomFirst[static_cast<size_t>(height - 1 - y) * row], row,
                    &out.rgba[static_cast<size_t>(y) * row]);
}

GLuint newTexture(int width, int height, const void* pixels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return texture;
}

// A texture with a framebuffer around it; false when the driver refuses it.
bool newRenderTarget(int width, int height, GLuint& texture, GLuint& framebuffer) {
    texture = newTexture(width, height, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        engine::logf("renderer: a %d x %d framebuffer is not complete", width, height);
        return false;
    }
    return true;
}

// Renderers alive: canvases record their draws while any one is.
int liveRenderers = 0;

}  // namespace

// ------------------------------------------------------------------ set-up

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
    std::unique_ptr<Renderer> renderer(new Renderer());
    ++liveRenderers;  // the destructor counts it out, even when building fails
    if (!renderer->buildGraphicsState(error)) return nullptr;
    engine::RenderTexture::setKeepDraws(true);
    // Handles of an earlier context mean nothing in this one.
    engine::textureCache().forgetRendererHandles();
    return renderer;
}

bool Renderer::buildGraphicsState(std::string* error) {
    std::string why;
    program_ = buildProgram(kSpriteVertexShader, kSpriteFragmentShader, &why);
    if (!program_) {
        if (error) *error = "renderer: " + why;
        return false;
    }
    projectionUniform_ = glGetUniformLocation(program_, "u_projection");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    const uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = newTexture(1, 1, white);
    return true;
}

Renderer::~Renderer() {
    for (GLuint t : ownedTextures_)
        glDeleteTextures(1, &t);
    for (Page& page : pages_)
        glDeleteTextures(1, &page.texture);
    for (auto& [texture, canvas] : canvases_) {
        glDeleteFramebuffers(1, &canvas.framebuffer);
        glDeleteTextures(1, &texture);
    }
    for (Offscreen& o : offscreens_) {
        glDeleteFramebuffers(1, &o.framebuffer);
        glDeleteTextures(1, &o.texture);
    }
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    if (program_) glDeleteProgram(program_);
    if (--liveRenderers == 0) engine::RenderTexture::setKeepDraws(false);
    engine::textureCache().forgetRendererHandles();
}

void Renderer::reloadGraphicsState() {
    // The old context took every name with it: forget them, do not delete them.
    ownedTextures_.clear();
    pages_.clear();
    pictures_.clear();
    canvases_.clear();
    offscreens_.clear();
    program_ = 0;
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    vertices_.clear();
    indices_.clear();
    engine::textureCache().forgetRendererHandles();
    std::string why;
    if (!buildGraphicsState(&why)) engine::log(why);
}

// ------------------------------------------------------------------ textures

Renderer::Picture Renderer::pictureFor(engine::Texture* texture) {
    if (!texture) return {whiteTexture_, 0, 0, 0, 1, 1, true};
    if (texture->rendererHandle && texture->uploadedVersion == texture->version()) {
        auto found = pictures_.find(texture);
        if (found != pictures_.end() && found->second.texture == texture->rendererHandle)
            return found->second;
    }
    const engine::Image& image = texture->pixels();
    const int w = image.width, h = image.height;
    std::vector<uint8_t> premultiplied(image.rgba.size());
    bool opaque = true;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        opaque = opaque && a == 255;
        for (int c = 0; c < 3; ++c)
            premultiplied[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
        premultiplied[i + 3] = static_cast<uint8_t>(a);
    }
    // A picture of its own is replaced; one on a page leaves its slot behind.
    if (texture->rendererHandle && std::find(ownedTextures_.begin(), ownedTextures_.end(),
                                             texture->rendererHandle) != ownedTextures_.end()) {
        std::erase(ownedTextures_, texture->rendererHandle);
        glDeleteTextures(1, &texture->rendererHandle);
    }
    Picture picture{0, 0, 0, 0, 1, 1, opaque};
    int x = 0, y = 0;
    const int page = w > 0 && h > 0 ? placeOnPage(w + 2, h + 2, x, y) : 0;
    if (page) {
        // One texel of border repeats the picture's edge, so filtering at the
        // edge sees what clamping a picture of its own would.
        const int framedW = w + 2, framedH = h + 2;
        std::vector<uint8_t> framed(static_cast<size_t>(framedW) * framedH * 4);
        for (int row = 0; row < framedH; ++row) {
            const int fromRow = std::clamp(row - 1, 0, h - 1);
            for (int col = 0; col < framedW; ++col) {
                const int fromCol = std::clamp(col - 1, 0, w - 1);
                std::copy_n(&premultiplied[(static_cast<size_t>(fromRow) * w + fromCol) * 4], 4,
                            &framed[(static_cast<size_t>(row) * framedW + col) * 4]);
            }
        }
        Page& shared = pages_[static_cast<size_t>(page - 1)];
        glBindTexture(GL_TEXTURE_2D, shared.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, framedW, framedH, GL_RGBA, GL_UNSIGNED_BYTE,
                        framed.data());
        ++shared.version;
        const float size = static_cast<float>(pageSize_);
        picture.texture = shared.texture;
        picture.page = page;
        picture.u0 = static_cast<float>(x + 1) / size;
        picture.v0 = static_cast<float>(y + 1) / size;
        picture.uSpan = static_cast<float>(w) / size;
        picture.vSpan = static_cast<float>(h) / size;
        picture.texelsWide = picture.texelsHigh = pageSize_;
    } else {
        picture.texture = newTexture(w, h, premultiplied.data());
        ownedTextures_.push_back(picture.texture);
        picture.texelsWide = w;
        picture.texelsHigh = h;
    }
    pictures_[texture] = picture;
    texture->rendererHandle = picture.texture;
    texture->uploadedVersion = texture->version();
    return picture;
}

// Shelves, left to right and bottom to top, on the first page with room; pages
// no live picture uses any more are emptied before a new one is made.
int Renderer::placeOnPage(int w, int h, int& x, int& y) {
    if (pageSize_ == 0) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        pageSize_ = std::min(kPageSize, static_cast<int>(largest));
    }
    if (w > pageSize_ / 2 || h > pageSize_ / 2) return 0;
    auto tryPage = [&](Page& page) {
        if (page.cursorX + w > pageSize_) {
            page.shelfY += page.shelfHeight;
            page.cursorX = page.shelfHeight = 0;
        }
        if (page.shelfY + h > pageSize_) return false;
        x = page.cursorX;
        y = page.shelfY;
        page.cursorX += w;
        page.shelfHeight = std::max(page.shelfHeight, h);
        return true;
    };
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < pages_.size(); ++i)
            if (tryPage(pages_[i])) return static_cast<int>(i) + 1;
        if (round == 0) reclaimPages();
    }
    Page page;
    page.texture = newTexture(pageSize_, pageSize_, nullptr);
    pages_.push_back(page);
    return tryPage(pages_.back()) ? static_cast<int>(pages_.size()) : 0;
}

void Renderer::reclaimPages() {
    std::vector<bool> live(pages_.size(), false);
    engine::textureCache().forEach([&](engine::Texture& texture) {
        if (!texture.rendererHandle || texture.uploadedVersion != texture.version()) return;
        auto found = pictures_.find(&texture);
        if (found != pictures_.end() && found->second.page > 0)
            live[static_cast<size_t>(found->second.page - 1)] = true;
    });
    std::erase_if(pictures_, [&](const auto& entry) {
        return entry.second.page > 0 && !live[static_cast<size_t>(entry.second.page - 1)];
    });
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (live[i]) continue;
        pages_[i].cursorX = pages_[i].shelfY = pages_[i].shelfHeight = 0;
        ++pages_[i].version;
    }
}

uint64_t Renderer::pageVersion(int page) const {
    return page > 0 && page <= static_cast<int>(pages_.size())
               ? pages_[static_cast<size_t>(page - 1)].version
               : 0;
}

bool Renderer::readPage(int page, engine::Image& out) {
    if (page <= 0 || page > static_cast<int>(pages_.size())) return false;
    flush();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           pages_[static_cast<size_t>(page - 1)].texture, 0);
    out.width = out.height = pageSize_;
    out.rgba.resize(static_cast<size_t>(pageSize_) * pageSize_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pageSize_, pageSize_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    return glGetError() == GL_NO_ERROR;
}

void Renderer::usePicture(engine::Texture* texture, BlendFunc blend) {
    const Picture picture = pictureFor(texture);
    setBatchState(picture.texture, blend, 0, picture.page ? nullptr : texture, false);
    pending_.recordPage = picture.page;
    pendingPicture_ = picture;
}

Renderer::CanvasTarget* Renderer::canvasTarget(engine::RenderTexture& canvas) {
    auto found = canvases_.find(canvas.rendererHandle);
    if (canvas.rendererHandle && found != canvases_.end() &&
        found->second.framebuffer == canvas.rendererFramebuffer) {
        found->second.lastSeenFrame = frame_;
        return &found->second;
    }
    flush();
    GLuint texture = 0, framebuffer = 0;
    const int w = canvas.pixelWidth(), h = canvas.pixelHeight();
    if (!newRenderTarget(w, h, texture, framebuffer)) {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
        return nullptr;
    }
    // A new canvas starts transparent.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glViewport(0, 0, target_.width, target_.height);
    canvas.rendererHandle = texture;
    canvas.rendererFramebuffer = framebuffer;
    CanvasTarget& entry = canvases_[texture];
    entry = {framebuffer, w, h, frame_};
    return &entry;
}

void Renderer::evictUnseenCanvases() {
    for (auto it = canvases_.begin(); it != canvases_.end();) {
        if (it->second.lastSeenFrame + kCanvasKeepFrames < frame_) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            GLuint texture = it->first;
            glDeleteTextures(1, &texture);
            it = canvases_.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------ batching

void Renderer::useTarget(const Target& target) {
    flush();
    target_ = target;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, target.width, target.height);
    float projection[16];
    orthographic(target.viewWidth, target.viewHeight, projection);
    glUniformMatrix4fv(projectionUniform_, 1, GL_FALSE, projection);
}

void Renderer::clearTarget(float r, float g, float b, float a) {
    flush();
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    if (recorder_) {
        DrawRecord clear;
        clear.op = DrawRecord::Op::Clear;
        clear.clearColor[0] = r, clear.clearColor[1] = g, clear.clearColor[2] = b;
        clear.clearColor[3] = a;
        record(std::move(clear));
    }
}

void Renderer::setBatchState(GLuint texture, BlendFunc blend, int recordSource,
                             engine::Texture* recordImage, bool flippedSource) {
    // Only noted here: a quad that is culled must not break the batch.
    pending_ = {texture, blend, recordSource, recordImage, flippedSource, 0};
    pendingPicture_ = {texture, 0, 0, 0, 1, 1, false};
}

// Drawn "over" (the default blend) with an opaque picture, a pixel just takes
// the picture's colour: blending can be left off, and the target is not read.
bool Renderer::coversWhatIsBehind(const BatchState& state, const Picture& picture) {
    const bool over =
        (state.blend.src == engine::kBlendOne || state.blend.src == engine::kBlendSrcAlpha) &&
        state.blend.dst == engine::kBlendOneMinusSrcAlpha;
    return over && picture.opaque;
}

void Renderer::adoptPendingState() {
    if (pending_.texture == batch_.texture && pending_.blend == batch_.blend &&
        pending_.recordSource == batch_.recordSource && pending_.recordImage == batch_.recordImage)
        return;
    flush();
    batch_ = pending_;
}

// Whether the quad shows its picture one texel to a pixel, texel centres on
// pixel centres: then the nearest texel is exactly what filtering would give.
bool Renderer::texelPerPixel(const engine::Vec2 corners[4], const float us[2],
                             const float vs[2]) const {
    const Picture& pic = pendingPicture_;
    if (pic.texelsWide <= 0 || pic.texelsHigh <= 0 ||
        static_cast<float>(target_.width) != target_.viewWidth ||
        static_cast<float>(target_.height) != target_.viewHeight)
        return false;
    // Corners 0-1 run along x, 0-2 along y: nothing turned or slanted.
    if (corners[1].y != corners[0].y || corners[2].x != corners[0].x) return false;
    const float across = corners[1].x - corners[0].x, up = corners[2].y - corners[0].y;
    if (across == 0 || up == 0) return false;
    auto aligned = [](float t0, float t1, float span, float at) {
        const float slope = (t1 - t0) / span;
        const float offset = t0 - slope * at;
        return std::abs(std::abs(slope) - 1.0f) < 1e-4f &&
               std::abs(offset - std::round(offset)) < 1e-3f;
    };
    const float w = static_cast<float>(pic.texelsWide), h = static_cast<float>(pic.texelsHigh);
    return aligned((pic.u0 + us[0] * pic.uSpan) * w, (pic.u0 + us[1] * pic.uSpan) * w, across,
                   corners[0].x) &&
           aligned((pic.v0 + vs[0] * pic.vSpan) * h, (pic.v0 + vs[1] * pic.vSpan) * h, up,
                   corners[0].y);
}

void Renderer::pushQuad(const AffineTransform& t, float x0, float y0, float x1, float y1, float u0,
                        float v0, float u1, float v1, const uint8_t rgba[4]) {
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, us[2] = {u0, u1}, vs[2] = {v0, v1};
    engine::Vec2 corners[4];
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int corner = 0; corner < 4; ++corner) {
        corners[corner] = t.apply({xs[corner & 1], ys[corner >> 1]});
        minX = std::min(minX, corners[corner].x);
        minY = std::min(minY, corners[corner].y);
        maxX = std::max(maxX, corners[corner].x);
        maxY = std::max(maxY, corners[corner].y);
    }
    // Wholly outside the target it covers no pixel (blending cannot reach out either).
    if (maxX <= 0 || maxY <= 0 || minX >= target_.viewWidth || minY >= target_.viewHeight) return;
    adoptPendingState();
    if (vertices_.size() + 4 > kMaxBatchVertices) flush();
    batchOpaque_ = batchOpaque_ && rgba[3] == 255 && coversWhatIsBehind(batch_, pendingPicture_);
    batchTexelExact_ = batchTexelExact_ && texelPerPixel(corners, us, vs);
    const auto base = static_cast<uint16_t>(vertices_.size());
    for (int corner = 0; corner < 4; ++corner) {
        const int ix = corner & 1, iy = corner >> 1;
        const Picture& pic = pendingPicture_;
        vertices_.push_back({corners[corner].x, corners[corner].y, pic.u0 + us[ix] * pic.uSpan,
                             pic.v0 + vs[iy] * pic.vSpan, rgba[0], rgba[1], rgba[2], rgba[3]});
    }
    boundsMinX_ = std::min(boundsMinX_, minX);
    boundsMinY_ = std::min(boundsMinY_, minY);
    boundsMaxX_ = std::max(boundsMaxX_, maxX);
    boundsMaxY_ = std::max(boundsMaxY_, maxY);
    for (uint16_t i : {0, 1, 2, 2, 1, 3})
        indices_.push_back(static_cast<uint16_t>(base + i));
}

void Renderer::flush() {
    if (indices_.empty()) return;
    // (ZERO, ZERO) makes every covered pixel transparent black whatever is drawn:
    // the same as writing zeros without blending, from the one-texel white picture.
    const bool erases =
        batch_.blend.src == engine::kBlendZero && batch_.blend.dst == engine::kBlendZero;
    const std::vector<Vertex>* upload = &vertices_;
    if (erases) {
        erasing_ = vertices_;
        for (Vertex& v : erasing_)
            v.r = v.g = v.b = v.a = 0;
        upload = &erasing_;
    }
    glBindTexture(GL_TEXTURE_2D, erases ? whiteTexture_ : batch_.texture);
    // One texel to a pixel: the nearest texel is the filtered value, for less work.
    const GLint filter = batchTexelExact_ && !erases ? GL_NEAREST : GL_LINEAR;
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
    if (recorder_) {
        DrawRecord draw;
        draw.image = batch_.recordImage;
        draw.page = batch_.recordPage;
        draw.pageVersion = pageVersion(batch_.recordPage);
        draw.sourceTarget = batch_.recordSource;
        draw.flippedSource = batch_.flippedSource;
        draw.blend = batch_.blend;
        draw.vertices = vertices_;
        draw.indices = indices_;
        record(std::move(draw));
    }
    vertices_.clear();
    indices_.clear();
    batchOpaque_ = true;
    batchTexelExact_ = true;
}

void Renderer::record(DrawRecord&& draw) {
    draw.target = target_.recordId;
    draw.targetWidth = target_.width;
    draw.targetHeight = target_.height;
    draw.viewWidth = target_.viewWidth;
    draw.viewHeight = target_.viewHeight;
    recorder_->push_back(std::move(draw));
}

// ------------------------------------------------------------------ frame

void Renderer::drawFrame(engine::Director& director) {
    ++frame_;
    drawCalls_ = 0;
    nextRecordTarget_ = 1;
    const engine::Size frame = director.frameSize();
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    lastWidth_ = width;
    lastHeight_ = height;
    lastFramebuffer_ = screenFramebuffer_;
    if (width <= 0 || height <= 0 || !program_) {
        drawCallsLastFrame_ = 0;
        return;
    }

    glUseProgram(program_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
    batch_ = pending_ = {};

    // Exact fit: the design area covers the whole surface.
    const engine::Size design = director.winSize();
    const Target screen{screenFramebuffer_, width, height, design.width, design.height, 0};
    useTarget(screen);
    engine::Scene* scene = director.runningScene();
    if (scene) applyCanvasDraws(scene);
    useTarget(screen);
    clearTarget(0, 0, 0, 1);
    if (scene) drawScene(scene);
    flush();
    evictUnseenCanvases();
    drawCallsLastFrame_ = drawCalls_;
}

void Renderer::drawScene(Node* scene) {
    if (auto* transition = dynamic_cast<engine::Transition*>(scene))
        drawTransition(*transition);
    else
        visit(scene, AffineTransform{}, 255, false);
}

// ------------------------------------------------------------------ canvases

void Renderer::applyCanvasDraws(Node* node) {
    // Hidden canvases are drawn into too: they show their pixels later.
    if (node->kind() == NodeKind::Canvas) {
        auto& canvas = static_cast<engine::RenderTexture&>(*node);
        CanvasTarget* target = canvasTarget(canvas);
        if (target && !canvas.pendingDraws().empty()) drawCanvasRecords(canvas, *target);
        if (!target) canvas.pendingDraws().clear();
    }
    if (auto* transition = dynamic_cast<engine::Transition*>(node);
        transition && transition->outgoing())
        applyCanvasDraws(transition->outgoing());
    for (Node* child : node->children())
        applyCanvasDraws(child);
}

void Renderer::drawCanvasRecords(engine::RenderTexture& canvas, CanvasTarget& target) {
    const Target saved = target_;
    const int id = kCanvasRecordBase + static_cast<int>(canvas.rendererHandle);
    useTarget({target.framebuffer, target.width, target.height, static_cast<float>(target.width),
               static_cast<float>(target.height), id});
    for (const engine::CanvasDraw& draw : canvas.pendingDraws()) {
        if (draw.clear) {
            const engine::Color4F& c = draw.clearColor;
            clearTarget(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
            continue;
        }
        if (drawsNothing(draw.opacity, draw.blend)) continue;
        uint8_t rgba[4];
        premultipliedColor(draw.color, draw.opacity, rgba);
        usePicture(draw.texture, draw.blend);
        const float u0 = draw.flipX ? 1.0f : 0.0f;
        pushQuad(draw.transform, 0, 0, draw.size.width, draw.size.height, u0, 1, 1 - u0, 0, rgba);
    }
    canvas.pendingDraws().clear();
    useTarget(saved);
}

// ------------------------------------------------------------------ nodes

void Renderer::visit(Node* node, const AffineTransform& parent, int inheritedOpacity,
                     bool skipGrid) {
    if (!node->isVisible()) return;
    const engine::GridEffect& grid = node->gridEffect();
    if (!skipGrid && grid.active && grid.gridWidth > 0 && grid.gridHeight > 0) {
        drawWithGrid(node, parent, inheritedOpacity);
        return;
    }
    const AffineTransform world = parent.concat(node->nodeToParentTransform());
    const int opacity = node->opacity() * inheritedOpacity / 255;
    // Menus fade their buttons with them; other nodes keep their own opacity.
    const int childOpacity = node->kind() == NodeKind::Menu ? opacity : 255;
    const std::vector<Node*>& children = node->children();
    size_t i = 0;
    for (; i < children.size() && children[i]->zOrder() < 0; ++i)
        visit(children[i], world, childOpacity, false);
    drawSelf(node, world, opacity);
    for (; i < children.size(); ++i)
        visit(children[i], world, childOpacity, false);
}

void Renderer::drawSelf(Node* node, const AffineTransform& world, int opacity) {
    uint8_t rgba[4];
    switch (node->kind()) {
        case NodeKind::Sprite: {
            auto* sprite = static_cast<engine::Sprite*>(node);
            if (!sprite->texture() || drawsNothing(opacity, sprite->blendFunc())) return;
            premultipliedColor(sprite->color(), opacity, rgba);
            usePicture(sprite->texture(), sprite->blendFunc());
            const engine::Size size = sprite->contentSize();
            const float u0 = sprite->flipX() ? 1.0f : 0.0f;
            pushQuad(world, 0, 0, size.width, size.height, u0, 1, 1 - u0, 0, rgba);
            return;
        }
        case NodeKind::MenuItem: {
            auto* item = static_cast<engine::MenuItemImage*>(node);
            engine::Texture* texture = item->currentTexture();
            if (!texture || opacity <= 0) return;
            premultipliedColor(item->color(), opacity, rgba);
            usePicture(texture, BlendFunc{});
            const engine::Size size = item->contentSize();
            pushQuad(world, 0, 0, size.width, size.height, 0, 1, 1, 0, rgba);
            return;
        }
        case NodeKind::Progress: {
            auto* bar = static_cast<engine::ProgressTimer*>(node);
            engine::Sprite* sprite = bar->sprite();
            const int shown = opacity * sprite->opacity() / 255;
            if (!sprite->texture() || drawsNothing(shown, sprite->blendFunc())) return;
            const engine::Rect part = bar->visibleRect();
            const engine::Size size = sprite->contentSize();
            if (part.size.width <= 0 || part.size.height <= 0 || size.width <= 0 ||
                size.height <= 0)
                return;
            premultipliedColor(sprite->color(), shown, rgba);
            usePicture(sprite->texture(), sprite->blendFunc());
            float u0 = part.minX() / size.width, u1 = part.maxX() / size.width;
            if (sprite->flipX()) u0 = 1 - u0, u1 = 1 - u1;
            // Picture rows run top to bottom; node y runs upwards.
            const float v0 = 1 - part.minY() / size.height, v1 = 1 - part.maxY() / size.height;
            pushQuad(world, part.minX(), part.minY(), part.maxX(), part.maxY(), u0, v0, u1, v1,
                     rgba);
            return;
        }
        case NodeKind::Canvas: {
            auto& canvas = static_cast<engine::RenderTexture&>(*node);
            if (opacity <= 0) return;
            CanvasTarget* target = canvasTarget(canvas);
            if (!target) return;
            premultipliedColor(canvas.color(), opacity, rgba);
            const int id = kCanvasRecordBase + static_cast<int>(canvas.rendererHandle);
            setBatchState(canvas.rendererHandle, BlendFunc{}, id, nullptr, true);
            pendingPicture_.texelsWide = target->width;
            pendingPicture_.texelsHigh = target->height;
            // Framebuffer rows run bottom to top, like node y.
            pushQuad(world, 0, 0, static_cast<float>(target->width),
                     static_cast<float>(target->height), 0, 0, 1, 1, rgba);
            return;
        }
        case NodeKind::Particles:
            drawParticles(node, world, opacity);
            return;
        default:
            return;
    }
}

void Renderer::drawParticles(Node* node, const AffineTransform& world, int opacity) {
    auto* system = static_cast<engine::ParticleSystem*>(node);
    const engine::ParticleSimulation& simulation = system->simulation();
    if (simulation.particles().empty() || opacity <= 0) return;
    usePicture(system->texture(), system->blendFunc());
    const float nodeAlpha = static_cast<float>(opacity) / 255.0f;
    for (const engine::Particle& particle : simulation.particles()) {
        const float half = particle.size * 0.5f;
        if (half <= 0) continue;
        float x = 0, y = 0;
        simulation.drawPosition(particle, x, y);
        // Rotation is clockwise in degrees: a turn by minus that in y-up space.
        const float radians = -particle.rotation * kPi / 180.0f;
        const float c = std::cos(radians) * half, s = std::sin(radians) * half;
        const AffineTransform local{c, s, -s, c, x, y};
        const float a = std::clamp(particle.a, 0.0f, 1.0f) * nodeAlpha;
        const uint8_t rgba[4] = {unitToByte(particle.r * a), unitToByte(particle.g * a),
                                 unitToByte(particle.b * a), unitToByte(a)};
        pushQuad(world.concat(local), -1, -1, 1, 1, 0, 1, 1, 0, rgba);
    }
}

// ------------------------------------------------------------------ offscreen effects

template <class DrawBody>
Renderer::Offscreen Renderer::captureOffscreen(DrawBody&& body, int& recordId) {
    flush();
    const Target saved = target_;
    const bool scissor = scissorOn_;
    if (scissor) glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
    const size_t depth = static_cast<size_t>(offscreenDepth_);
    if (offscreens_.size() <= depth) offscreens_.resize(depth + 1);
    Offscreen& slot = offscreens_[depth];
    if (slot.width != saved.width || slot.height != saved.height) {
        if (slot.framebuffer) glDeleteFramebuffers(1, &slot.framebuffer);
        if (slot.texture) glDeleteTextures(1, &slot.texture);
        slot = {};
        if (newRenderTarget(saved.width, saved.height, slot.texture, slot.framebuffer)) {
            slot.width = saved.width;
            slot.height = saved.height;
        }
    }
    const Offscreen picture = slot;
    recordId = nextRecordTarget_++;
    ++offscreenDepth_;
    useTarget({picture.framebuffer, saved.width, saved.height, saved.viewWidth, saved.viewHeight,
               recordId});
    clearTarget(0, 0, 0, 0);
    body();
    flush();
    --offscreenDepth_;
    useTarget(saved);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    scissorOn_ = scissor;
    return picture;
}

// The wave moves x by x alone and y by y alone: one value per column and per
// row, and neighbouring cells share their corners. Texture coordinates follow
// the undisplaced points: u = uAt + uPer·x, v = vAt + vPer·y.
void Renderer::pushWaveMesh(const engine::GridEffect& grid, const std::vector<float>& xs,
                            const std::vector<float>& ys, float uAt, float uPer, float vAt,
                            float vPer, const uint8_t rgba[4]) {
    if (xs.size() < 2 || ys.size() < 2) return;
    const float phase = grid.time * kPi * static_cast<float>(grid.waves) * 2.0f;
    auto wave = [&](float v) { return v + std::sin(phase + v * 0.01f) * grid.amplitude; };
    const size_t perRow = xs.size();
    const int columns = static_cast<int>(perRow) - 1;
    gridWavedX_.resize(perRow);
    for (size_t c = 0; c < perRow; ++c)
        gridWavedX_[c] = wave(xs[c]);
    const auto [minX, maxX] = std::minmax_element(gridWavedX_.begin(), gridWavedX_.end());
    boundsMinX_ = std::min(boundsMinX_, *minX);
    boundsMaxX_ = std::max(boundsMaxX_, *maxX);
    const int lastRow = static_cast<int>(ys.size()) - 1;
    for (int j = 0; j < lastRow;) {
        const size_t room = kMaxBatchVertices - vertices_.size();
        const int rows = static_cast<int>(std::min<size_t>(room / perRow, lastRow - j + 1)) - 1;
        if (rows < 1) {
            if (vertices_.empty()) {
                engine::logf("renderer: a wave grid %d cells wide is too wide to draw", columns);
                return;
            }
            flush();
            continue;
        }
        const auto base = static_cast<uint16_t>(vertices_.size());
        for (int r = 0; r <= rows; ++r) {
            const float y = ys[static_cast<size_t>(j + r)], wavedY = wave(y);
            boundsMinY_ = std::min(boundsMinY_, wavedY);
            boundsMaxY_ = std::max(boundsMaxY_, wavedY);
            for (size_t c = 0; c < perRow; ++c)
                vertices_.push_back({gridWavedX_[c], wavedY, uAt + uPer * xs[c], vAt + vPer * y,
                                     rgba[0], rgba[1], rgba[2], rgba[3]});
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const auto a = static_cast<uint16_t>(base + r * perRow + c);
                const auto below = static_cast<uint16_t>(a + perRow);
                for (uint16_t k : {a, static_cast<uint16_t>(a + 1), below, below,
                                   static_cast<uint16_t>(a + 1), static_cast<uint16_t>(below + 1)})
                    indices_.push_back(k);
            }
        }
        j += rows;
    }
}

// The grid lines from `from` to `to` (every `cell`), with both ends added.
static void gridLines(float from, float to, float cell, int cells, int step,
                      std::vector<float>& out) {
    out.clear();
    if (to <= from) return;
    out.push_back(from);
    const int first = std::max(1, static_cast<int>(std::floor(from / cell)) + 1);
    const int last = std::min(cells - 1, static_cast<int>(std::ceil(to / cell)) - 1);
    for (int i = first; i <= last; ++i) {
        if (i % step != 0) continue;
        const float at = static_cast<float>(i) * cell;
        if (at > from && at < to) out.push_back(at);
    }
    out.push_back(to);
}

// One picture alone (no children shown, drawn "over", not turned): the wave
// samples the picture itself. The same as drawing it into a transparent
// picture of the screen and waving that, without the offscreen step.
bool Renderer::drawGridStraight(Node* node, const AffineTransform& parent, int inheritedOpacity) {
    if (node->kind() != NodeKind::Sprite) return false;
    for (Node* child : node->children())
        if (child->isVisible()) return false;
    auto* sprite = static_cast<engine::Sprite*>(node);
    if (!sprite->texture() || !(sprite->blendFunc() == BlendFunc{})) return false;
    const AffineTransform world = parent.concat(node->nodeToParentTransform());
    const engine::Size size = sprite->contentSize();
    if (world.b != 0 || world.c != 0 || world.a == 0 || world.d == 0 || size.width <= 0 ||
        size.height <= 0)
        return false;
    const int opacity = node->opacity() * inheritedOpacity / 255;
    if (opacity <= 0) return true;
    const engine::GridEffect& grid = node->gridEffect();
    const float width = target_.viewWidth, height = target_.viewHeight;
    const float ax = world.tx, bx = world.tx + world.a * size.width;
    const float ay = world.ty, by = world.ty + world.d * size.height;
    const float cellW = width / static_cast<float>(grid.gridWidth);
    const float cellH = height / static_cast<float>(grid.gridHeight);
    gridLines(std::min(ax, bx), std::max(ax, bx), cellW, grid.gridWidth,
              waveLineStep(grid.amplitude, cellW), gridX_);
    gridLines(std::min(ay, by), std::max(ay, by), cellH, grid.gridHeight,
              waveLineStep(grid.amplitude, cellH), gridY_);
    uint8_t rgba[4];
    premultipliedColor(sprite->color(), opacity, rgba);
    usePicture(sprite->texture(), BlendFunc{});
    adoptPendingState();
    batchOpaque_ = batchTexelExact_ = false;
    // Local x = (x - tx) / a runs 0..w over u0..u1; local y runs 0..h over v 1..0.
    const Picture& pic = pendingPicture_;
    const float u0 = sprite->flipX() ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float uPer = (u1 - u0) / (world.a * size.width);
    const float vPer = -1.0f / (world.d * size.height);
    pushWaveMesh(grid, gridX_, gridY_, pic.u0 + pic.uSpan * (u0 - uPer * world.tx),
                 pic.uSpan * uPer, pic.v0 + pic.vSpan * (1.0f - vPer * world.ty), pic.vSpan * vPer,
                 rgba);
    return true;
}

void Renderer::drawWithGrid(Node* node, const AffineTransform& parent, int inheritedOpacity) {
    if (drawGridStraight(node, parent, inheritedOpacity)) return;
    const float outer[4] = {boundsMinX_, boundsMinY_, boundsMaxX_, boundsMaxY_};
    constexpr float kHuge = std::numeric_limits<float>::max();
    boundsMinX_ = boundsMinY_ = kHuge;
    boundsMaxX_ = boundsMaxY_ = -kHuge;
    int recordId = 0;
    const Offscreen picture =
        captureOffscreen([&] { visit(node, parent, inheritedOpacity, true); }, recordId);
    const float drawnMinX = boundsMinX_, drawnMinY = boundsMinY_;
    const float drawnMaxX = boundsMaxX_, drawnMaxY = boundsMaxY_;
    boundsMinX_ = outer[0], boundsMinY_ = outer[1], boundsMaxX_ = outer[2], boundsMaxY_ = outer[3];
    if (!picture.texture || drawnMaxX < drawnMinX) return;

    // The picture covers the target; a wave grid over it moves each vertex:
    // x += sin(t·π·waves·2 + x·0.01)·amplitude, and y likewise.
    const engine::GridEffect& grid = node->gridEffect();
    const float width = target_.viewWidth, height = target_.viewHeight;
    const float cellW = width / static_cast<float>(grid.gridWidth);
    const float cellH = height / static_cast<float>(grid.gridHeight);
    // Cells outside what was drawn sample only transparent pixels: skip them.
    const int i0 = std::max(0, static_cast<int>(std::floor(drawnMinX / cellW)));
    const int i1 = std::min(grid.gridWidth, static_cast<int>(std::ceil(drawnMaxX / cellW)));
    const int j0 = std::max(0, static_cast<int>(std::floor(drawnMinY / cellH)));
    const int j1 = std::min(grid.gridHeight, static_cast<int>(std::ceil(drawnMaxY / cellH)));
    if (i1 <= i0 || j1 <= j0) return;
    setBatchState(picture.texture, BlendFunc{}, recordId, nullptr, true);
    adoptPendingState();
    batchOpaque_ = batchTexelExact_ = false;
    gridLines(static_cast<float>(i0) * cellW, static_cast<float>(i1) * cellW, cellW, grid.gridWidth,
              waveLineStep(grid.amplitude, cellW), gridX_);
    gridLines(static_cast<float>(j0) * cellH, static_cast<float>(j1) * cellH, cellH,
              grid.gridHeight, waveLineStep(grid.amplitude, cellH), gridY_);
    const uint8_t white[4] = {255, 255, 255, 255};
    pushWaveMesh(grid, gridX_, gridY_, 0, 1.0f / width, 0, 1.0f / height, white);
}

void Renderer::withScissor(float x0, float y0, float x1, float y1, Node* scene) {
    if (!scene || x1 <= x0 || y1 <= y0) return;
    flush();
    const float sx = static_cast<float>(target_.width) / target_.viewWidth;
    const float sy = static_cast<float>(target_.height) / target_.viewHeight;
    const int px0 = static_cast<int>(std::lround(x0 * sx)),
              px1 = static_cast<int>(std::lround(x1 * sx));
    const int py0 = static_cast<int>(std::lround(y0 * sy)),
              py1 = static_cast<int>(std::lround(y1 * sy));
    if (px1 <= px0 || py1 <= py0) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(px0, py0, px1 - px0, py1 - py0);
    scissorOn_ = true;
    drawScene(scene);
    flush();
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
}

void Renderer::drawTransition(engine::Transition& transition) {
    engine::Scene* incoming = transition.incoming();
    engine::Scene* outgoing = transition.outgoing();
    const float p = transition.progress();
    const float width = target_.viewWidth, height = target_.viewHeight;
    switch (transition.transitionKind()) {
        case engine::TransitionKind::ProgressInOut: {
            // The incoming scene grows from the centre over the outgoing one.
            if (outgoing) drawScene(outgoing);
            const float halfW = width * p * 0.5f, halfH = height * p * 0.5f;
            withScissor(width * 0.5f - halfW, height * 0.5f - halfH, width * 0.5f + halfW,
                        height * 0.5f + halfH, incoming);
            return;
        }
        case engine::TransitionKind::ProgressVertical: {
            // The outgoing scene shrinks towards the bottom, uncovering the incoming one.
            if (incoming) drawScene(incoming);
            withScissor(0, 0, width, height * (1 - p), outgoing);
            return;
        }
        case engine::TransitionKind::PageTurnBackward:
            break;
    }

    // Backward page turn: the incoming page unrolls from the left over the
    // outgoing one, curled round a cylinder along a slanted fold.
    if (outgoing) drawScene(outgoing);
    if (!incoming) return;
    int recordId = 0;
    const Offscreen page = captureOffscreen([&] { drawScene(incoming); }, recordId);
    if (!page.texture) return;
    const float reach = kPi * 0.5f * kPageCurlRadius;
    const float foldStart = -reach - 1.0f, foldEnd = width + kPageFoldSlant * height;
    const float fold = foldStart + (foldEnd - foldStart) * p;
    const float normalLength = std::sqrt(1.0f + kPageFoldSlant * kPageFoldSlant);
    auto pageVertex = [&](float x, float y) {
        const float along = x + kPageFoldSlant * y;
        const float beyond = along - fold;
        Vertex v{x, y, x / width, y / height, 255, 255, 255, 255};
        if (beyond <= 0) return v;
        if (beyond > reach) {  // rolled up behind the curl
            v.r = v.g = v.b = v.a = 0;
            return v;
        }
        const float angle = beyond / kPageCurlRadius;
        const float shift = (kPageCurlRadius * std::sin(angle) - beyond) / normalLength;
        v.x += shift / normalLength;
        v.y += shift * kPageFoldSlant / normalLength;
        const auto shade =
            static_cast<uint8_t>(std::lround(255.0f * (0.6f + 0.4f * std::cos(angle))));
        v.r = v.g = v.b = shade;
        return v;
    };
    setBatchState(page.texture, BlendFunc{}, recordId, nullptr, true);
    adoptPendingState();
    batchOpaque_ = batchTexelExact_ = false;
    const float cellW = width / kPageColumns, cellH = height / kPageRows;
    for (int j = 0; j < kPageRows; ++j) {
        for (int i = 0; i < kPageColumns; ++i) {
            if (vertices_.size() + 4 > kMaxBatchVertices) flush();
            const auto base = static_cast<uint16_t>(vertices_.size());
            for (int corner = 0; corner < 4; ++corner)
                vertices_.push_back(pageVertex(static_cast<float>(i + (corner & 1)) * cellW,
                                               static_cast<float>(j + (corner >> 1)) * cellH));
            for (uint16_t k : {0, 1, 2, 2, 1, 3})
                indices_.push_back(static_cast<uint16_t>(base + k));
        }
    }
}

// ------------------------------------------------------------------ reading back

bool Renderer::readFrame(engine::Image& out, std::string* error) {
    if (lastWidth_ <= 0 || lastHeight_ <= 0) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, lastFramebuffer_);
    readRows(lastWidth_, lastHeight_, out);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    // The screen has no transparency.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        if (error) *error = "reading the frame failed with GL error " + std::to_string(e);
        return false;
    }
    return true;
}

bool Renderer::readCanvas(const engine::RenderTexture& canvas, engine::Image& out) {
    auto found = canvases_.find(canvas.rendererHandle);
    if (!canvas.rendererHandle || found == canvases_.end()) return false;
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, found->second.framebuffer);
    readRows(found->second.width, found->second.height, out);
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] =
                a ? static_cast<uint8_t>(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a)) : 0;
    }
    return true;
}

bool Renderer::screenshot(const std::string& path, std::string* error) {
    engine::Image image;
    if (!readFrame(image, error)) return false;
    return engine::writePng(path, image, error);
}

}  // namespace gles2
