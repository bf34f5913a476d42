// renderer.cpp - the GLES2 renderer: scene walk, batching, canvases, the
// wave grid and the transitions.
#include "gles2/renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Damage: how far ahead the comparison of two frames' quads looks to find them
// in step again, how many rectangles a frame redraws at most, and the share of
// the target above which one whole redraw is cheaper.
constexpr size_t kDamageLookAhead = 24;
constexpr size_t kMaxDamageRects = 4;
constexpr double kWholeFrameShare = 0.7;
// Two rectangles closer than this (pixels of extra area) are drawn as one.
constexpr int64_t kMergeSlack = 48 * 48;
// A page whose live pictures cover less than this share of it is emptied
// into others when a screen leaves.
constexpr double kSparsePageShare = 0.5;
// Threads that decode a screen's pictures side by side, at most.
constexpr size_t kMaxDecodeThreads = 8;

// Straight alpha to premultiplied, in place; whether every texel is opaque.
// Opaque and clear texels (most of a picture) skip the arithmetic: the
// rounding below leaves the former as they are and makes the latter zero.
bool premultiply(std::vector<uint8_t>& rgba) {
    bool opaque = true;
    for (size_t k = 0; k + 3 < rgba.size(); k += 4) {
        uint8_t* p = &rgba[k];
        const unsigned a = p[3];
        if (a == 255) continue;
        opaque = false;
        for (int c = 0; c < 3; ++c)
            p[c] = a == 0 ? 0 : static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
    return opaque;
}

uint64_t mixHash(uint64_t h, uint64_t v) {
    uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t bitsOf(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Names a picture's pixels: the texture object and the version of its pixels.
uint64_t contentOf(const engine::Texture* texture) {
    return texture ? mixHash(texture->serial(), texture->version()) : 1;
}

// Area of a triangle (pixels) inside a rectangle: the triangle clipped edge by edge.
double clippedArea(const float (*triangle)[2], float x0, float y0, float x1, float y1) {
    float points[2][10][2];
    int count = 3;
    for (int i = 0; i < 3; ++i)
        points[0][i][0] = triangle[i][0], points[0][i][1] = triangle[i][1];
    int from = 0;
    for (int edge = 0; edge < 4 && count > 0; ++edge) {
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
                const float t = (limit - a[axis]) / (b[axis] - a[axis]);
                points[1 - from][out][0] = a[0] + (b[0] - a[0]) * t;
                points[1 - from][out++][1] = a[1] + (b[1] - a[1]) * t;
            }
        }
        count = out;
        from = 1 - from;
    }
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const float* a = points[from][i];
        const float* b = points[from][(i + 1) % count];
        area += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return std::abs(area) * 0.5;
}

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
#if defined(__GLIBC__)
    // Pictures come and go by the megabyte. A fixed threshold maps each large
    // buffer on its own, so freeing one gives it back; glibc would otherwise
    // raise the threshold after the first free and keep later ones in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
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
    if (keptFrame_.framebuffer) glDeleteFramebuffers(1, &keptFrame_.framebuffer);
    if (keptFrame_.texture) glDeleteTextures(1, &keptFrame_.texture);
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
    keptFrame_ = {};
    keptFrameValid_ = false;
    prepared_.clear();
    keptSlots_.clear();
    // The running screen's pictures load again as they do when it arrives:
    // largest first, so they take the same places on the pages as before.
    arrivingSerial_ = 0;
    program_ = 0;
    vertexBuffer_ = indexBuffer_ = whiteTexture_ = 0;
    vertices_.clear();
    indices_.clear();
    engine::textureCache().forgetRendererHandles();
    std::string why;
    if (!buildGraphicsState(&why)) engine::log(why);
}

bool Renderer::ownsCurrentContext() const {
    // A context made after the loss holds neither name (unless the host made
    // objects of its own there), so either one missing tells a new context.
    return program_ && glIsProgram(program_) == GL_TRUE && whiteTexture_ &&
           glIsTexture(whiteTexture_) == GL_TRUE;
}

// ------------------------------------------------------------------ textures

Renderer::Picture Renderer::pictureFor(engine::Texture* texture) {
    if (!texture) return {whiteTexture_, 0, 0, 0, 1, 1, true};
    if (texture->rendererHandle && texture->uploadedVersion == texture->version()) {
        auto found = pictures_.find(texture);
        if (found != pictures_.end() && found->second.texture == texture->rendererHandle)
            return found->second;
    }
    // An upload may move pictures on their pages: what the survey noted goes stale.
    if (surveying_) surveyReplayable_ = false;
    std::vector<uint8_t> premultiplied;
    bool opaque = true;
    int w = 0, h = 0;
    int keptPage = 0, keptX = 0, keptY = 0;
    if (auto ready = prepared_.find(texture); ready != prepared_.end()) {
        premultiplied = std::move(ready->second.premultiplied);
        opaque = ready->second.opaque;
        w = ready->second.width;
        h = ready->second.height;
        if (ready->second.slotWidth == w + 2 && ready->second.slotHeight == h + 2)
            keptPage = ready->second.page, keptX = ready->second.slotX, keptY = ready->second.slotY;
        prepared_.erase(ready);
    } else {
        const engine::Image& image = texture->pixels();
        w = image.width;
        h = image.height;
        premultiplied = image.rgba;
        opaque = premultiply(premultiplied);
    }
    // The GL copy is the one drawn from: a picture read from a file is decoded
    // again only if it has to be uploaded again.
    texture->releasePixels();
    // A picture of its own is replaced; one on a page leaves its slot behind.
    if (texture->rendererHandle && std::find(ownedTextures_.begin(), ownedTextures_.end(),
                                             texture->rendererHandle) != ownedTextures_.end()) {
        std::erase(ownedTextures_, texture->rendererHandle);
        glDeleteTextures(1, &texture->rendererHandle);
    }
    Picture picture{0, 0, 0, 0, 1, 1, opaque};
    int x = 0, y = 0;
    if (keptPage) x = keptX, y = keptY;
    const int page = keptPage ? keptPage : w > 0 && h > 0 ? placeOnPage(w + 2, h + 2, x, y) : 0;
    if (page) {
        // One texel of border repeats the picture's edge, so filtering at the
        // edge sees what clamping a picture of its own would.
        // Uploaded as the picture, its two edge rows and its two edge columns:
        // no framed copy of the whole picture is held at once.
        Page& shared = pages_[static_cast<size_t>(page - 1)];
        glBindTexture(GL_TEXTURE_2D, shared.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const uint8_t* rows = premultiplied.data();
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x + 1, y + 1, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x + 1, y, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x + 1, y + h + 1, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        rows + rowBytes * static_cast<size_t>(h - 1));
        std::vector<uint8_t> column(static_cast<size_t>(h + 2) * 4);
        for (int side = 0; side < 2; ++side) {
            const size_t fromCol = side == 0 ? 0 : static_cast<size_t>(w - 1);
            for (int row = 0; row < h + 2; ++row) {
                const size_t fromRow = static_cast<size_t>(std::clamp(row - 1, 0, h - 1));
                std::copy_n(rows + fromRow * rowBytes + fromCol * 4, 4,
                            &column[static_cast<size_t>(row) * 4]);
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, side == 0 ? x : x + w + 1, y, 1, h + 2, GL_RGBA,
                            GL_UNSIGNED_BYTE, column.data());
        }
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
            if (page.shelfHeight > 0) page.fullShelves.emplace_back(page.shelfY, page.shelfHeight);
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
            if (pages_[i].texture && !pages_[i].closed &&
                (placeInFreedSlot(i, w, h, x, y) || tryPage(pages_[i])))
                return static_cast<int>(i) + 1;
        if (round == 0) reclaimPages();
    }
    // A page freed when a screen left is made again before a new one is added.
    auto freed =
        std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return !p.texture; });
    if (freed == pages_.end()) freed = pages_.insert(pages_.end(), Page{});
    freed->texture = newTexture(pageSize_, pageSize_, nullptr);
    ++freed->version;
    return tryPage(*freed) ? static_cast<int>(freed - pages_.begin()) + 1 : 0;
}

// A full shelf as tall as the picture or a little taller, where pictures
// given back left a gap wide enough: the page takes the picture without
// growing, so screens that come and go do not use up its shelves.
bool Renderer::placeInFreedSlot(size_t page, int w, int h, int& x, int& y) {
    const Page& target = pages_[page];
    if (target.fullShelves.empty()) return false;
    // The slots of the live pictures on this page, by the row they start in.
    std::vector<std::array<int, 3>> taken;  // shelf top, x0, x1
    for (const auto& [texture, picture] : pictures_) {
        if (picture.page != static_cast<int>(page) + 1) continue;
        int x0, y0, w0, h0;
        slotOf(picture, x0, y0, w0, h0);
        taken.push_back({y0, x0, x0 + w0});
    }
    for (const auto& [keptPage, top, left, right] : keptSlots_)
        if (keptPage == static_cast<int>(page) + 1) taken.push_back({top, left, right});
    int bestShelf = -1, bestX = 0, bestHeight = 0;
    for (const auto& [shelfY, shelfHeight] : target.fullShelves) {
        if (shelfHeight < h || shelfHeight > h + h / 2 + 8) continue;
        if (bestShelf >= 0 && shelfHeight >= bestHeight) continue;
        std::vector<std::pair<int, int>> used;
        for (const auto& slot : taken)
            if (slot[0] == shelfY) used.emplace_back(slot[1], slot[2]);
        std::sort(used.begin(), used.end());
        int from = 0;
        bool found = false;
        for (const auto& [x0, x1] : used) {
            if (x0 - from >= w) {
                found = true;
                break;
            }
            from = std::max(from, x1);
        }
        if (!found && pageSize_ - from >= w) found = true;
        if (found) bestShelf = shelfY, bestX = from, bestHeight = shelfHeight;
    }
    if (bestShelf < 0) return false;
    x = bestX;
    y = bestShelf;
    return true;
}

// Where a picture lies on its page, its border of one texel included.
void Renderer::slotOf(const Picture& picture, int& x, int& y, int& w, int& h) const {
    const double size = pageSize_;
    w = static_cast<int>(std::lround(picture.uSpan * size)) + 2;
    h = static_cast<int>(std::lround(picture.vSpan * size)) + 2;
    x = static_cast<int>(std::lround(picture.u0 * size)) - 1;
    y = static_cast<int>(std::lround(picture.v0 * size)) - 1;
}

void Renderer::reclaimPages() {
    std::vector<bool> live(pages_.size(), false);
    engine::textureCache().forEach([&](engine::Texture& texture) {
        if (!texture.rendererHandle || texture.uploadedVersion != texture.version()) return;
        auto found = pictures_.find(&texture);
        if (found != pictures_.end() && found->second.page > 0)
            live[static_cast<size_t>(found->second.page - 1)] = true;
    });
    for (const auto& slot : keptSlots_)
        live[static_cast<size_t>(slot[0] - 1)] = true;
    std::erase_if(pictures_, [&](const auto& entry) {
        return entry.second.page > 0 && !live[static_cast<size_t>(entry.second.page - 1)];
    });
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (live[i]) continue;
        pages_[i].cursorX = pages_[i].shelfY = pages_[i].shelfHeight = 0;
        pages_[i].fullShelves.clear();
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
    pending_.content = contentOf(texture);
    pendingPicture_ = picture;
}

Renderer::CanvasTarget* Renderer::canvasTarget(engine::RenderTexture& canvas) {
    auto found = canvases_.find(canvas.rendererHandle);
    if (canvas.rendererHandle && found != canvases_.end() &&
        found->second.framebuffer == canvas.rendererFramebuffer) {
        found->second.lastSeenFrame = frame_;
        return &found->second;
    }
    if (surveying_) surveyReplayable_ = false;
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
    static uint64_t generations = 0;
    entry = {framebuffer, w, h, frame_, ++generations};
    return &entry;
}

void Renderer::CanvasTarget::noteChanged(float x0, float y0, float x1, float y1) {
    if (changedWhole) return;
    if (changedX1 <= changedX0 || changedY1 <= changedY0) {
        changedX0 = x0, changedY0 = y0, changedX1 = x1, changedY1 = y1;
        // A point still marks a texel: the rectangle is never empty once noted.
        if (changedX1 <= changedX0) changedX1 = changedX0 + 1;
        if (changedY1 <= changedY0) changedY1 = changedY0 + 1;
        return;
    }
    changedX0 = std::min(changedX0, x0), changedY0 = std::min(changedY0, y0);
    changedX1 = std::max(changedX1, x1), changedY1 = std::max(changedY1, y1);
}

// The part of a canvas that changed since the last survey, through the quad
// that shows it, is damage of the frame; the quad itself stays the same item.
void Renderer::surveyCanvasChange(CanvasTarget& target, const AffineTransform& world) {
    if (target.surveyedGeneration == target.generation) return;
    target.surveyedGeneration = target.generation;
    float x0 = 0, y0 = 0, x1 = static_cast<float>(target.width),
          y1 = static_cast<float>(target.height);
    if (!target.changedWhole) {
        // A texel more on each side: filtering reads the neighbours of a changed texel.
        x0 = std::max(x0, std::floor(target.changedX0) - 1);
        y0 = std::max(y0, std::floor(target.changedY0) - 1);
        x1 = std::min(x1, std::ceil(target.changedX1) + 1);
        y1 = std::min(y1, std::ceil(target.changedY1) + 1);
    }
    target.changedWhole = false;
    target.changedX0 = target.changedY0 = target.changedX1 = target.changedY1 = 0;
    if (x1 <= x0 || y1 <= y0) return;
    DrawItem change;
    change.x0 = change.y0 = std::numeric_limits<float>::max();
    change.x1 = change.y1 = -std::numeric_limits<float>::max();
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int corner = 0; corner < 4; ++corner) {
        const engine::Vec2 p = world.apply({xs[corner & 1], ys[corner >> 1]});
        change.x0 = std::min(change.x0, p.x), change.y0 = std::min(change.y0, p.y);
        change.x1 = std::max(change.x1, p.x), change.y1 = std::max(change.y1, p.y);
    }
    canvasChanges_.push_back(change);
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
    for (auto it = canvasHistories_.begin(); it != canvasHistories_.end();) {
        if (it->second.lastSeenFrame + kCanvasKeepFrames < frame_)
            it = canvasHistories_.erase(it);
        else
            ++it;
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
    // Outside the damaged rectangle it changes no pixel being drawn again.
    if (clipping_ && offscreenDepth_ == 0 &&
        (maxX <= clipMinX_ || maxY <= clipMinY_ || minX >= clipMaxX_ || minY >= clipMaxY_))
        return;
    if (surveying_) {
        const Picture& pic = pendingPicture_;
        uint64_t h = mixHash(pending_.content, pending_.texture);
        h = mixHash(h, (uint64_t{pending_.blend.src} << 32) | pending_.blend.dst);
        for (int corner = 0; corner < 4; ++corner) {
            h = mixHash(h, (bitsOf(corners[corner].x) << 32) | bitsOf(corners[corner].y));
            h = mixHash(h, (bitsOf(pic.u0 + us[corner & 1] * pic.uSpan) << 32) |
                               bitsOf(pic.v0 + vs[corner >> 1] * pic.vSpan));
        }
        uint32_t colour = 0;
        std::memcpy(&colour, rgba, sizeof colour);
        noteItem(mixHash(h, colour), minX, minY, maxX, maxY);
        if (surveyReplayable_) {
            SurveyedQuad& quad = surveyedQuads_.emplace_back();
            quad.state = pending_;
            quad.picture = pic;
            for (int corner = 0; corner < 4; ++corner)
                quad.corners[corner] = {corners[corner].x,
                                        corners[corner].y,
                                        pic.u0 + us[corner & 1] * pic.uSpan,
                                        pic.v0 + vs[corner >> 1] * pic.vSpan,
                                        rgba[0],
                                        rgba[1],
                                        rgba[2],
                                        rgba[3]};
            quad.minX = minX, quad.minY = minY, quad.maxX = maxX, quad.maxY = maxY;
            quad.covers = rgba[3] == 255 && coversWhatIsBehind(pending_, pic);
            quad.texelExact = texelPerPixel(corners, us, vs);
            quad.upright = corners[1].y == corners[0].y && corners[2].x == corners[0].x;
        }
        return;
    }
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
    if (countShading_) countShaded();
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

// The kept frame stays valid while tracking is off as long as nothing else is
// drawn onto it (drawWhole notices when it is).
void Renderer::setDamageTracking(bool on) {
    damageTracking_ = on;
}

void Renderer::drawFrame(engine::Director& director) {
    ++frame_;
    drawCalls_ = 0;
    shaded_ = 0;
    nextRecordTarget_ = 1;
    const engine::Size frame = director.frameSize();
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    lastWidth_ = width;
    lastHeight_ = height;
    lastFramebuffer_ = screenFramebuffer_;
    drewLastFrame_ = false;
    damage_.clear();
    if (width <= 0 || height <= 0 || !program_) {
        drawCallsLastFrame_ = 0;
        shadedLastFrame_ = 0;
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
    clipping_ = false;
    batch_ = pending_ = {};

    // Exact fit: the design area covers the whole surface.
    const engine::Size design = director.winSize();
    const Target screen{screenFramebuffer_, width, height, design.width, design.height, 0};
    useTarget(screen);
    engine::Scene* scene = director.runningScene();
    // What only the screens before the running one showed goes once that one
    // has arrived (no transition draws it any more), before anything is drawn
    // (every draw recorded sees the pages as they end the frame) and before a
    // screen's pictures load (they need not share memory with the old ones).
    const bool arrived = scene && !dynamic_cast<engine::Transition*>(scene) &&
                         scene->creationSerial() != sceneSerial_;
    if (arrived) {
        sceneSerial_ = scene->creationSerial();
        releaseUnusedPictures(scene);
    }
    // A screen starts showing (a transition begins, or a scene runs at once).
    if (scene) {
        auto* transition = dynamic_cast<engine::Transition*>(scene);
        const Node* arriving =
            transition && transition->incoming() ? transition->incoming() : scene;
        if (arriving->creationSerial() != arrivingSerial_) {
            arrivingSerial_ = arriving->creationSerial();
            prepareUploads(scene);
        }
    }
    // Then the pages left sparse are packed, with what was just loaded, and
    // the heap gives back what the pictures released and the decoders held.
    if (arrived) {
        compactPages();
        freeEmptyPages();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    if (scene) applyCanvasDraws(scene);
    if (damageTracking_)
        drawDamaged(scene, screen);
    else
        drawWhole(scene, screen);
    evictUnseenCanvases();
    // Prepared for this frame's uploads; any left over (a picture not drawn) go.
    prepared_.clear();
    drawCallsLastFrame_ = drawCalls_;
    shadedLastFrame_ = shaded_;
}

void Renderer::drawWhole(Node* scene, const Target& screen) {
    useTarget(screen);
    clearTarget(0, 0, 0, 1);
    if (scene) drawScene(scene);
    flush();
    drewLastFrame_ = true;
    damage_.push_back({0, 0, screen.width, screen.height});
    // The kept frame, if drawn over, no longer holds what the survey remembers.
    if (screen.framebuffer == keptFramebuffer_) keptFrameValid_ = false;
}

void Renderer::drawDamaged(Node* scene, const Target& screen) {
    Target frame = screen;
    if (!targetKeepsContents_) {
        if (keptFrame_.width != screen.width || keptFrame_.height != screen.height) {
            if (keptFrame_.framebuffer) glDeleteFramebuffers(1, &keptFrame_.framebuffer);
            if (keptFrame_.texture) glDeleteTextures(1, &keptFrame_.texture);
            keptFrame_ = {};
            if (newRenderTarget(screen.width, screen.height, keptFrame_.texture,
                                keptFrame_.framebuffer)) {
                keptFrame_.width = screen.width;
                keptFrame_.height = screen.height;
            }
        }
        if (!keptFrame_.framebuffer || !keptFrame_.width) {
            drawWhole(scene, screen);
            return;
        }
        frame.framebuffer = keptFrame_.framebuffer;
    }
    if (frame.framebuffer != keptFramebuffer_ || frame.width != keptWidth_ ||
        frame.height != keptHeight_) {
        keptFrameValid_ = false;
        keptFramebuffer_ = frame.framebuffer;
        keptWidth_ = frame.width;
        keptHeight_ = frame.height;
    }

    // What would be drawn, quad by quad, without drawing it.
    useTarget(frame);
    items_.clear();
    canvasChanges_.clear();
    surveyedQuads_.clear();
    surveyReplayable_ = true;
    surveyWhole_ = false;
    surveyClipped_ = false;
    surveying_ = true;
    if (scene) drawScene(scene);
    surveying_ = false;
    damage_ = changedRects(frame);
    std::swap(items_, previousItems_);
    keptFrameValid_ = true;
    lastFramebuffer_ = frame.framebuffer;
    if (damage_.empty()) return;

    // Each rectangle is drawn again from the clear up, everything over it in order.
    for (const PixelRect& rect : damage_) {
        const bool whole = rect.area() == int64_t{frame.width} * frame.height;
        if (!whole) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
            scissorOn_ = true;
            scissorRect_ = rect;
            clipping_ = true;
            const float ux = frame.viewWidth / static_cast<float>(frame.width);
            const float uy = frame.viewHeight / static_cast<float>(frame.height);
            clipMinX_ = static_cast<float>(rect.x0) * ux;
            clipMaxX_ = static_cast<float>(rect.x1) * ux;
            clipMinY_ = static_cast<float>(rect.y0) * uy;
            clipMaxY_ = static_cast<float>(rect.y1) * uy;
        }
        if (surveyReplayable_) {
            drawSurveyedQuads();
        } else {
            clearTarget(0, 0, 0, 1);
            if (scene) drawScene(scene);
        }
        flush();
        if (!whole) glDisable(GL_SCISSOR_TEST);
        scissorOn_ = false;
        clipping_ = false;
    }
    if (!targetKeepsContents_) presentKeptFrame(screen);
    drewLastFrame_ = true;
}

// What the survey saw, culled to the damaged rectangle: the quads the walk
// would push, in its order and with its states.
void Renderer::drawSurveyedQuads() {
    // Under the last opaque quad that fills the whole rectangle nothing shows:
    // drawing starts there, without the clear.
    const float x0 = clipping_ ? clipMinX_ : 0, y0 = clipping_ ? clipMinY_ : 0;
    const float x1 = clipping_ ? clipMaxX_ : target_.viewWidth;
    const float y1 = clipping_ ? clipMaxY_ : target_.viewHeight;
    size_t first = surveyedQuads_.size();
    while (first > 0) {
        const SurveyedQuad& quad = surveyedQuads_[first - 1];
        if (quad.covers && quad.upright && quad.minX <= x0 && quad.minY <= y0 && quad.maxX >= x1 &&
            quad.maxY >= y1)
            break;
        --first;
    }
    if (first == 0)
        clearTarget(0, 0, 0, 1);
    else
        --first;
    for (size_t k = first; k < surveyedQuads_.size(); ++k) {
        const SurveyedQuad& quad = surveyedQuads_[k];
        if (clipping_ && (quad.maxX <= clipMinX_ || quad.maxY <= clipMinY_ ||
                          quad.minX >= clipMaxX_ || quad.minY >= clipMaxY_))
            continue;
        pending_ = quad.state;
        pendingPicture_ = quad.picture;
        adoptPendingState();
        if (vertices_.size() + 4 > kMaxBatchVertices) flush();
        batchOpaque_ = batchOpaque_ && quad.covers;
        batchTexelExact_ = batchTexelExact_ && quad.texelExact;
        const auto base = static_cast<uint16_t>(vertices_.size());
        vertices_.insert(vertices_.end(), std::begin(quad.corners), std::end(quad.corners));
        for (uint16_t i : {0, 1, 2, 2, 1, 3})
            indices_.push_back(static_cast<uint16_t>(base + i));
    }
}

// The kept frame onto the screen: one opaque quad, a texel a pixel.
void Renderer::presentKeptFrame(const Target& screen) {
    useTarget(screen);
    setBatchState(keptFrame_.texture, BlendFunc{}, 0, nullptr, true);
    pendingPicture_.opaque = true;
    pendingPicture_.texelsWide = keptFrame_.width;
    pendingPicture_.texelsHigh = keptFrame_.height;
    const uint8_t white[4] = {255, 255, 255, 255};
    const AffineTransform toView{screen.viewWidth / static_cast<float>(screen.width),   0, 0,
                                 screen.viewHeight / static_cast<float>(screen.height), 0, 0};
    pushQuad(toView, 0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height), 0,
             0, 1, 1, white);
    flush();
    lastFramebuffer_ = screen.framebuffer;
}

void Renderer::noteItem(uint64_t hash, float minX, float minY, float maxX, float maxY) {
    if (surveyClipped_ || surveyCaptureDepth_ > 0) surveyReplayable_ = false;
    // Scissored (a transition's incoming screen): only the part inside counts.
    // Not inside a wave, which may move what lies outside into it.
    if (surveyClipped_ && surveyCaptureDepth_ == 0) {
        minX = std::max(minX, surveyClip_[0]), minY = std::max(minY, surveyClip_[1]);
        maxX = std::min(maxX, surveyClip_[2]), maxY = std::min(maxY, surveyClip_[3]);
        if (maxX <= minX || maxY <= minY) return;
    }
    if (surveyCaptureDepth_ > 0) {
        captureHash_ = mixHash(captureHash_, hash);
        boundsMinX_ = std::min(boundsMinX_, minX);
        boundsMinY_ = std::min(boundsMinY_, minY);
        boundsMaxX_ = std::max(boundsMaxX_, maxX);
        boundsMaxY_ = std::max(boundsMaxY_, maxY);
        return;
    }
    items_.push_back({hash, minX, minY, maxX, maxY});
}

// A waved subtree is one item: what it holds, the wave's state, and its bounds
// widened by how far the wave moves any point (and a texel of filtering).
void Renderer::surveyGrid(Node* node, const AffineTransform& parent, int inheritedOpacity) {
    surveyReplayable_ = false;
    const uint64_t outerHash = captureHash_;
    const float outer[4] = {boundsMinX_, boundsMinY_, boundsMaxX_, boundsMaxY_};
    constexpr float kHuge = std::numeric_limits<float>::max();
    boundsMinX_ = boundsMinY_ = kHuge;
    boundsMaxX_ = boundsMaxY_ = -kHuge;
    captureHash_ = 0x5eed;
    ++surveyCaptureDepth_;
    visit(node, parent, inheritedOpacity, true);
    --surveyCaptureDepth_;
    const float drawn[4] = {boundsMinX_, boundsMinY_, boundsMaxX_, boundsMaxY_};
    uint64_t h = captureHash_;
    captureHash_ = outerHash;
    boundsMinX_ = outer[0], boundsMinY_ = outer[1], boundsMaxX_ = outer[2], boundsMaxY_ = outer[3];
    if (drawn[2] < drawn[0]) return;
    const engine::GridEffect& grid = node->gridEffect();
    h = mixHash(h, (bitsOf(grid.time) << 32) | bitsOf(grid.amplitude));
    h = mixHash(h, (uint64_t(grid.waves) << 40) ^ (uint64_t(grid.gridWidth) << 20) ^
                       uint64_t(grid.gridHeight));
    const float reach = std::abs(grid.amplitude) + 2.0f;
    noteItem(h, drawn[0] - reach, drawn[1] - reach, drawn[2] + reach, drawn[3] + reach);
}

// The rectangles whose pixels differ from the kept frame's: the bounds of the
// items of either frame that the other lacks. Both lists are walked in drawing
// order; the items matched form a common subsequence, so outside the
// rectangles every pixel is covered by the same items in the same order.
std::vector<Renderer::PixelRect> Renderer::changedRects(const Target& target) {
    const PixelRect whole{0, 0, target.width, target.height};
    if (!keptFrameValid_ || surveyWhole_) return {whole};
    const float sx = static_cast<float>(target.width) / target.viewWidth;
    const float sy = static_cast<float>(target.height) / target.viewHeight;
    std::vector<PixelRect> rects;
    auto unite = [](const PixelRect& a, const PixelRect& b) {
        return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                         std::max(a.y1, b.y1)};
    };
    auto add = [&](const DrawItem& item) {
        // A pixel is touched only where its centre lies inside; one more for safety.
        PixelRect r{static_cast<int>(std::floor(item.x0 * sx)) - 1,
                    static_cast<int>(std::floor(item.y0 * sy)) - 1,
                    static_cast<int>(std::ceil(item.x1 * sx)) + 1,
                    static_cast<int>(std::ceil(item.y1 * sy)) + 1};
        r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
        r.x1 = std::min(r.x1, target.width), r.y1 = std::min(r.y1, target.height);
        if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t k = 0; k < rects.size(); ++k) {
                const PixelRect u = unite(rects[k], r);
                if (u.area() <= rects[k].area() + r.area() + kMergeSlack) {
                    r = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(k));
                    merged = true;
                    break;
                }
            }
        }
        rects.push_back(r);
        while (rects.size() > kMaxDamageRects) {
            size_t bestA = 0, bestB = 1;
            int64_t bestGrowth = std::numeric_limits<int64_t>::max();
            for (size_t a = 0; a < rects.size(); ++a)
                for (size_t b = a + 1; b < rects.size(); ++b) {
                    const int64_t growth =
                        unite(rects[a], rects[b]).area() - rects[a].area() - rects[b].area();
                    if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
                }
            rects[bestA] = unite(rects[bestA], rects[bestB]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
        }
    };
    auto same = [](const DrawItem& a, const DrawItem& b) {
        return a.hash == b.hash && a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    const std::vector<DrawItem>& before = previousItems_;
    const std::vector<DrawItem>& now = items_;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (i < before.size() && j < now.size() && same(before[i], now[j])) {
            ++i, ++j;
            continue;
        }
        // The nearest pair ahead that matches puts the two lists in step again.
        bool found = false;
        for (size_t d = 1; d <= kDamageLookAhead && !found; ++d) {
            for (size_t a = 0; a <= d; ++a) {
                const size_t b = d - a;
                if (i + a < before.size() && j + b < now.size() &&
                    same(before[i + a], now[j + b])) {
                    for (size_t k = 0; k < a; ++k)
                        add(before[i + k]);
                    for (size_t k = 0; k < b; ++k)
                        add(now[j + k]);
                    i += a, j += b;
                    found = true;
                    break;
                }
            }
        }
        if (found) continue;
        if (i < before.size()) add(before[i++]);
        if (j < now.size()) add(now[j++]);
    }
    for (const DrawItem& change : canvasChanges_)
        add(change);
    int64_t total = 0;
    for (const PixelRect& r : rects)
        total += r.area();
    if (static_cast<double>(total) > kWholeFrameShare * static_cast<double>(whole.area()))
        return {whole};
    return rects;
}

void Renderer::countShaded() {
    const PixelRect clip =
        scissorOn_ ? scissorRect_ : PixelRect{0, 0, target_.width, target_.height};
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
    shaded_ += static_cast<uint64_t>(std::llround(area));
}

// ------------------------------------------------------------------ lifetime

void Renderer::collectPictures(Node* scene, std::unordered_set<const engine::Texture*>& used,
                               std::unordered_set<GLuint>* canvasesShown, bool visibleOnly) {
    auto collect = [&](auto&& self, Node* node) -> void {
        if (visibleOnly && !node->isVisible()) return;
        switch (node->kind()) {
            case NodeKind::Sprite:
                used.insert(static_cast<engine::Sprite*>(node)->texture());
                break;
            case NodeKind::MenuItem: {
                auto* item = static_cast<engine::MenuItemImage*>(node);
                used.insert(item->currentTexture());
                for (const std::string* name : {&item->normalImage(), &item->selectedImage()})
                    if (!name->empty()) used.insert(engine::textureCache().get(*name));
                break;
            }
            case NodeKind::Progress:
                used.insert(static_cast<engine::ProgressTimer*>(node)->sprite()->texture());
                break;
            case NodeKind::Particles:
                used.insert(static_cast<engine::ParticleSystem*>(node)->texture());
                break;
            case NodeKind::Canvas: {
                auto* canvas = static_cast<engine::RenderTexture*>(node);
                if (canvasesShown) canvasesShown->insert(canvas->rendererHandle);
                for (const engine::CanvasDraw& draw : canvas->pendingDraws())
                    used.insert(draw.texture);
                break;
            }
            default:
                break;
        }
        if (auto* transition = dynamic_cast<engine::Transition*>(node)) {
            if (transition->incoming()) self(self, transition->incoming());
            if (transition->outgoing()) self(self, transition->outgoing());
        }
        for (Node* child : node->children())
            self(self, child);
    };
    collect(collect, scene);
}

// The pictures a screen brings are decoded and premultiplied side by side on
// worker threads before its first frame uploads them one by one.
void Renderer::prepareUploads(Node* scene) {
    std::unordered_set<const engine::Texture*> used;
    collectPictures(scene, used, nullptr, true);
    std::vector<std::pair<const engine::Texture*, Prepared*>> work;
    for (const engine::Texture* texture : used) {
        // Read from a file, or made in memory (premultiplied side by side too).
        const bool inMemory = texture && texture->decodedBytes() > 0;
        if (!texture || texture->isPlaceholder() || (texture->path().empty() && !inMemory) ||
            prepared_.count(texture))
            continue;
        if (texture->rendererHandle && texture->uploadedVersion == texture->version()) continue;
        work.emplace_back(texture, &prepared_[texture]);
    }
    if (work.size() < 2) {
        for (auto& [texture, slot] : work)
            prepared_.erase(texture);
        return;
    }
    // The largest first: the frame waits for the last picture, so the longest
    // decodes must not start late. Ties go by height, then name, so that a
    // screen's pictures are placed on the pages the same way every time.
    std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) {
        const engine::Texture& x = *a.first;
        const engine::Texture& y = *b.first;
        return std::make_tuple(-int64_t{x.width()} * x.height(), -x.height(), x.path()) <
               std::make_tuple(-int64_t{y.width()} * y.height(), -y.height(), y.path());
    });
    // Their places on the pages are kept now, in that order: large pictures
    // come first, which fills the shelves well, and a screen's pictures land
    // the same way every time, whichever decode ends first.
    for (auto& [texture, slot] : work) {
        const int w = texture->width() + 2, h = texture->height() + 2;
        int x = 0, y = 0;
        const int page = w > 2 && h > 2 ? placeOnPage(w, h, x, y) : 0;
        if (!page) continue;
        slot->page = page, slot->slotX = x, slot->slotY = y;
        slot->slotWidth = w, slot->slotHeight = h;
        keptSlots_.push_back({page, y, x, x + w});
    }
    // Workers decode; this thread uploads each picture as soon as it is ready,
    // so only the pictures in flight are held twice.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<size_t> finished;
    size_t done = 0;
    auto worker = [&] {
        for (size_t i; (i = next++) < work.size();) {
            Prepared& slot = *work[i].second;
            auto* texture = const_cast<engine::Texture*>(work[i].first);
            engine::Image image;
            // Pixels held in memory are only read here: pixels() decodes nothing then.
            if (texture->decodedBytes() > 0) image = texture->pixels();
            if (!image.rgba.empty() || engine::loadPng(texture->path(), image, nullptr)) {
                slot.premultiplied = std::move(image.rgba);
                slot.width = image.width;
                slot.height = image.height;
                slot.opaque = premultiply(slot.premultiplied);
                slot.ready = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (slot.ready) finished.push_back(i);
            ++done;
            changed.notify_one();
        }
    };
    const size_t count = std::min<size_t>(
        {work.size(), std::max(1u, std::thread::hardware_concurrency()), kMaxDecodeThreads});
    std::vector<std::thread> threads;
    for (size_t t = 0; t < count; ++t)
        threads.emplace_back(worker);
    for (bool last = false; !last;) {
        std::vector<size_t> batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !finished.empty() || done == work.size(); });
            batch.swap(finished);
            last = done == work.size();
        }
        for (size_t i : batch)
            pictureFor(const_cast<engine::Texture*>(work[i].first));
    }
    for (std::thread& t : threads)
        t.join();
    // A picture that did not decode is left to the upload, which reports it.
    std::erase_if(prepared_, [](const auto& entry) { return !entry.second.ready; });
    keptSlots_.clear();
}

void Renderer::releaseUnusedPictures(Node* scene) {
    std::unordered_set<const engine::Texture*> used;
    std::unordered_set<GLuint> canvasesShown;
    collectPictures(scene, used, &canvasesShown, false);

    // Canvases of the screens that left.
    for (auto it = canvases_.begin(); it != canvases_.end();) {
        if (canvasesShown.count(it->first)) {
            ++it;
            continue;
        }
        glDeleteFramebuffers(1, &it->second.framebuffer);
        GLuint texture = it->first;
        glDeleteTextures(1, &texture);
        it = canvases_.erase(it);
    }
    std::unordered_set<const engine::Texture*> known;
    engine::textureCache().forEach([&](engine::Texture& texture) { known.insert(&texture); });
    flush();
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        auto* texture = const_cast<engine::Texture*>(it->first);
        // An entry whose texture left the cache, or was replaced under the same address.
        const bool current = known.count(texture) && texture->rendererHandle == it->second.texture;
        if (current && (used.count(texture) || texture->isResident())) {
            ++it;
            continue;
        }
        if (it->second.page == 0) {
            GLuint own = it->second.texture;
            if (std::find(ownedTextures_.begin(), ownedTextures_.end(), own) !=
                ownedTextures_.end()) {
                std::erase(ownedTextures_, own);
                glDeleteTextures(1, &own);
            }
        }
        if (current) {
            texture->rendererHandle = 0;
            texture->uploadedVersion = 0;
            texture->releasePixels();
        }
        it = pictures_.erase(it);
    }
    freeEmptyPages();
}

void Renderer::freeEmptyPages() {
    std::vector<bool> live(pages_.size(), false);
    for (const auto& [texture, picture] : pictures_)
        if (picture.page > 0) live[static_cast<size_t>(picture.page - 1)] = true;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Page& page = pages_[i];
        if (live[i] || !page.texture) continue;
        glDeleteTextures(1, &page.texture);
        const uint64_t version = page.version + 1;
        page = Page{};
        page.version = version;
    }
}

// Pages left mostly empty by a screen that went give their pictures to fewer
// pages (copied texel for texel on the GPU, border and all); the emptied pages
// are then freed. Pictures the new screen shows stay uploaded: no decoding.
void Renderer::compactPages() {
    if (pageSize_ == 0) return;
    const double size = pageSize_;
    std::vector<double> liveArea(pages_.size(), 0);
    for (const auto& [texture, picture] : pictures_) {
        if (picture.page <= 0) continue;
        int x, y, w, h;
        slotOf(picture, x, y, w, h);
        liveArea[static_cast<size_t>(picture.page - 1)] += static_cast<double>(w) * h;
    }
    double sparseArea = 0;
    int sparsePages = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i].closed =
            pages_[i].texture && liveArea[i] > 0 && liveArea[i] < kSparsePageShare * size * size;
        if (pages_[i].closed) sparseArea += liveArea[i], ++sparsePages;
    }
    // Only worth it when the pictures end up on fewer pages.
    const int needed = static_cast<int>(std::ceil(sparseArea / (0.85 * size * size)));
    if (sparsePages < 2 || needed >= sparsePages) {
        for (Page& page : pages_)
            page.closed = false;
        return;
    }
    // The sparse page with room enough below its last shelf for the others'
    // pictures takes them: no new page is made (clearing one costs a frame).
    size_t keep = pages_.size();
    double keepRoom = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i].closed) continue;
        const double room = (size - pages_[i].shelfY - pages_[i].shelfHeight) * size;
        if (room >= 1.2 * (sparseArea - liveArea[i]) && room > keepRoom) keep = i, keepRoom = room;
    }
    if (keep < pages_.size()) pages_[keep].closed = false;
    std::vector<std::pair<const engine::Texture*, Picture*>> moving;
    for (auto& [texture, picture] : pictures_)
        if (picture.page > 0 && pages_[static_cast<size_t>(picture.page - 1)].closed)
            moving.emplace_back(texture, &picture);
    // Tallest first: the shelves fill best.
    std::sort(moving.begin(), moving.end(),
              [](const auto& a, const auto& b) { return a.second->vSpan > b.second->vSpan; });
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (auto& [texture, picture] : moving) {
        int fromX, fromY, w, h, toX = 0, toY = 0;
        slotOf(*picture, fromX, fromY, w, h);
        const int page = placeOnPage(w, h, toX, toY);
        if (!page) continue;
        Page& from = pages_[static_cast<size_t>(picture->page - 1)];
        Page& to = pages_[static_cast<size_t>(page - 1)];
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.texture,
                               0);
        glBindTexture(GL_TEXTURE_2D, to.texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, fromX, fromY, w, h);
        ++to.version;
        picture->texture = to.texture;
        picture->page = page;
        picture->u0 = static_cast<float>(toX + 1) / static_cast<float>(size);
        picture->v0 = static_cast<float>(toY + 1) / static_cast<float>(size);
        const_cast<engine::Texture*>(texture)->rendererHandle = to.texture;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_.framebuffer);
    glDeleteFramebuffers(1, &framebuffer);
    for (Page& page : pages_)
        page.closed = false;
}

Renderer::TextureMemory Renderer::textureMemory() const {
    TextureMemory memory;
    const size_t pageBytes = static_cast<size_t>(pageSize_) * pageSize_ * 4;
    for (const Page& page : pages_)
        if (page.texture) memory.pages += pageBytes, ++memory.pagesInUse;
    for (const auto& [texture, picture] : pictures_)
        if (picture.page == 0 && picture.texture != whiteTexture_)
            memory.pictures += static_cast<size_t>(picture.texelsWide) * picture.texelsHigh * 4;
    for (const auto& [texture, canvas] : canvases_)
        memory.canvases += static_cast<size_t>(canvas.width) * canvas.height * 4;
    for (const Offscreen& o : offscreens_)
        memory.frames += static_cast<size_t>(o.width) * o.height * 4;
    memory.frames += static_cast<size_t>(keptFrame_.width) * keptFrame_.height * 4;
    return memory;
}

// ------------------------------------------------------------------ scenes

void Renderer::drawScene(Node* scene) {
    if (auto* transition = dynamic_cast<engine::Transition*>(scene)) {
        // The page turn bends the whole incoming screen: not compared, drawn whole.
        if (surveying_) surveyReplayable_ = false;
        if (surveying_ && transition->transitionKind() == engine::TransitionKind::PageTurnBackward)
            surveyWhole_ = true;
        else
            drawTransition(*transition);
    } else
        visit(scene, AffineTransform{}, 255, false);
}

// ------------------------------------------------------------------ canvases

void Renderer::applyCanvasDraws(Node* node) {
    // Hidden canvases are drawn into too: they show their pixels later.
    if (node->kind() == NodeKind::Canvas) {
        auto& canvas = static_cast<engine::RenderTexture&>(*node);
        CanvasTarget* target = canvasTarget(canvas);
        if (target) {
            std::vector<engine::CanvasDraw>& pending = canvas.pendingDraws();
            CanvasHistory& history = canvasHistories_[canvas.creationSerial()];
            history.lastSeenFrame = frame_;
            for (const engine::CanvasDraw& draw : pending) {
                if (draw.clear) history.draws.clear();  // nothing before it shows
                history.draws.push_back(draw);
            }
            // Pixels made afresh for a canvas drawn before (the context was
            // lost): all it was drawn with is drawn again.
            if (target->fresh && history.draws.size() > pending.size()) {
                pending = history.draws;
                target->changedWhole = true;
            }
            target->fresh = false;
            if (!pending.empty()) {
                drawCanvasRecords(canvas, *target);
                ++target->generation;
            }
        }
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
            target.changedWhole = true;
            continue;
        }
        if (drawsNothing(draw.opacity, draw.blend)) continue;
        uint8_t rgba[4];
        premultipliedColor(draw.color, draw.opacity, rgba);
        usePicture(draw.texture, draw.blend);
        const float u0 = draw.flipX ? 1.0f : 0.0f;
        pushQuad(draw.transform, 0, 0, draw.size.width, draw.size.height, u0, 1, 1 - u0, 0, rgba);
        const float xs[2] = {0, draw.size.width}, ys[2] = {0, draw.size.height};
        for (int corner = 0; corner < 4; ++corner) {
            const engine::Vec2 p = draw.transform.apply({xs[corner & 1], ys[corner >> 1]});
            target.noteChanged(p.x, p.y, p.x, p.y);
        }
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
        if (surveying_)
            surveyGrid(node, parent, inheritedOpacity);
        else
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
            // Surveyed plainly, a canvas whose pixels changed is the same quad
            // plus the damage of the part that changed. Inside a wave or a clip
            // its pixels are part of what the item holds.
            const bool plainSurvey = surveying_ && surveyCaptureDepth_ == 0 && !surveyClipped_;
            if (plainSurvey) surveyCanvasChange(*target, world);
            pending_.content = mixHash(canvas.rendererHandle, plainSurvey ? 0 : target->generation);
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
    PixelRect rect{static_cast<int>(std::lround(x0 * sx)), static_cast<int>(std::lround(y0 * sy)),
                   static_cast<int>(std::lround(x1 * sx)), static_cast<int>(std::lround(y1 * sy))};
    // Inside a damaged rectangle being drawn again: only where both overlap.
    const bool outer = scissorOn_;
    const PixelRect outerRect = scissorRect_;
    if (outer) {
        rect.x0 = std::max(rect.x0, outerRect.x0), rect.y0 = std::max(rect.y0, outerRect.y0);
        rect.x1 = std::min(rect.x1, outerRect.x1), rect.y1 = std::min(rect.y1, outerRect.y1);
    }
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
    if (surveying_) {
        // What the scene shows counts only inside the rectangle.
        const bool wasClipped = surveyClipped_;
        const float saved[4] = {surveyClip_[0], surveyClip_[1], surveyClip_[2], surveyClip_[3]};
        surveyClipped_ = true;
        surveyClip_[0] = static_cast<float>(rect.x0) / sx;
        surveyClip_[1] = static_cast<float>(rect.y0) / sy;
        surveyClip_[2] = static_cast<float>(rect.x1) / sx;
        surveyClip_[3] = static_cast<float>(rect.y1) / sy;
        drawScene(scene);
        surveyClipped_ = wasClipped;
        std::copy_n(saved, 4, surveyClip_);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    scissorOn_ = true;
    scissorRect_ = rect;
    drawScene(scene);
    flush();
    if (outer) {
        glScissor(outerRect.x0, outerRect.y0, outerRect.x1 - outerRect.x0,
                  outerRect.y1 - outerRect.y0);
        scissorRect_ = outerRect;
    } else {
        glDisable(GL_SCISSOR_TEST);
        scissorOn_ = false;
    }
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
