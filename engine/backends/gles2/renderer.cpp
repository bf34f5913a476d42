// renderer.cpp - the GLES2 renderer: the frame, the scene walk, pictures and
// their lifetime, canvases, the wave grid and the transitions.
#include "gles2/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "gles2/gl_objects.h"

namespace gles2 {
namespace {

using engine::AffineTransform;
using engine::BlendFunc;
using engine::Node;
using engine::NodeKind;

// Canvases are named in draw records by their GL texture plus this.
constexpr int kCanvasRecordBase = 1000000;

// The page turn: radius of the curl (design units), slant of the fold, mesh size.
constexpr float kPageCurlRadius = 80.0f;
constexpr float kPageFoldSlant = 0.25f;
constexpr int kPageColumns = 32;
constexpr int kPageRows = 24;

constexpr float kPi = 3.14159265358979f;

// Names a picture's pixels: the texture object and the version of its pixels.
uint64_t contentOf(const engine::Texture* texture) {
    return texture ? mixHash(texture->serial(), texture->version()) : 1;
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

// The grid lines from `from` to `to` (every `cell`), with both ends added.
void gridLines(float from, float to, float cell, int cells, int step, std::vector<float>& out) {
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

// Renderers alive: canvases record their draws while any one is.
int liveRenderers = 0;

}  // namespace

// ------------------------------------------------------------------ set-up

Renderer::Renderer() {
    batcher_.setPageVersions([this](int page) { return pictures_.atlas().version(page); });
}

std::unique_ptr<Renderer> Renderer::create(std::string* error) {
#if defined(__GLIBC__)
    // Pictures come and go by the megabyte. A fixed threshold maps each large
    // buffer on its own, so freeing one gives it back; glibc would otherwise
    // raise the threshold after the first free and keep later ones in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    std::unique_ptr<Renderer> renderer(new Renderer());
    ++liveRenderers;  // the destructor counts it out, even when building fails
    if (!renderer->batcher_.build(error)) return nullptr;
    engine::RenderTexture::setKeepDraws(true);
    return renderer;
}

Renderer::~Renderer() {
    pictures_.release();
    targets_.release();
    batcher_.release();
    if (--liveRenderers == 0) engine::RenderTexture::setKeepDraws(false);
}

void Renderer::reloadGraphicsState() {
    // The old context took every name with it: forget them, do not delete them.
    pictures_.forget();
    targets_.forget();
    damage_.forgetKeptFrame();
    // The running screen's pictures load again as they do when it arrives:
    // largest first, so they take the same places on the pages as before.
    arrivingSerial_ = 0;
    batcher_.forget();
    std::string why;
    if (!batcher_.build(&why)) engine::log(engine::LogLevel::Error, why);
}

bool Renderer::ownsCurrentContext() const {
    // A context made after the loss holds neither name (unless the host made
    // objects of its own there), so either one missing tells a new context.
    return batcher_.program() && glIsProgram(batcher_.program()) == GL_TRUE &&
           batcher_.whiteTexture() && glIsTexture(batcher_.whiteTexture()) == GL_TRUE;
}

// ------------------------------------------------------------------ frame

void Renderer::drawFrame(engine::Director& director) {
    ++frame_;
    nextRecordTarget_ = 1;
    const engine::Size frame = director.frameSize();
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));
    lastWidth_ = width;
    lastHeight_ = height;
    lastFramebuffer_ = screenFramebuffer_;
    drewLastFrame_ = false;
    damageRects_.clear();
    if (width <= 0 || height <= 0 || !batcher_.built()) {
        drawCallsLastFrame_ = 0;
        shadedLastFrame_ = 0;
        return;
    }
    batcher_.beginFrame();
    clipping_ = false;
    paint_ = {};
    // Exact fit: the design area covers the whole surface.
    const engine::Size design = director.winSize();
    const Target screen{screenFramebuffer_, width, height, design.width, design.height, 0};
    batcher_.useTarget(screen);
    engine::Scene* scene = director.runningScene();
    beginScreen(scene);
    if (scene) applyCanvasDraws(scene);
    if (damageTracking_)
        drawDamaged(scene, screen);
    else
        drawWhole(scene, screen);
    targets_.evictUnseen(frame_);
    drawCallsLastFrame_ = batcher_.drawCalls();
    shadedLastFrame_ = batcher_.pixelsShaded();
}

// What only the screens before the running one showed goes once that one has
// arrived (no transition draws it any more), before anything is drawn (every
// draw recorded sees the pages as they end the frame) and before a screen's
// pictures load (they need not share memory with the old ones).
void Renderer::beginScreen(engine::Scene* scene) {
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
        pictures_.compact(batcher_.target().framebuffer);
        pictures_.atlas().freeEmptyPages();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
}

void Renderer::drawWhole(Node* scene, const Target& screen) {
    batcher_.useTarget(screen);
    batcher_.clear(0, 0, 0, 1);
    if (scene) drawScene(scene);
    batcher_.flush();
    drewLastFrame_ = true;
    damageRects_.push_back({0, 0, screen.width, screen.height});
    // The kept frame, if drawn over, no longer holds what the survey remembers.
    damage_.drewOver(screen.framebuffer);
}

void Renderer::drawDamaged(Node* scene, const Target& screen) {
    Target frame = screen;
    if (!keptFrameTarget(screen, frame)) {
        drawWhole(scene, screen);
        return;
    }
    damage_.keepFrameIn(frame.framebuffer, frame.width, frame.height);
    // What would be drawn, quad by quad, without drawing it.
    batcher_.useTarget(frame);
    damage_.beginSurvey();
    if (scene) drawScene(scene);
    damageRects_ = damage_.finishSurvey(frame);
    lastFramebuffer_ = frame.framebuffer;
    if (damageRects_.empty()) return;
    // Each rectangle is drawn again from the clear up, everything over it in order.
    for (const PixelRect& rect : damageRects_)
        redrawRect(scene, frame, rect);
    if (!targetKeepsContents_) presentKeptFrame(screen);
    drewLastFrame_ = true;
}

// Where damage-tracked frames are drawn: the screen when it keeps its pixels,
// else a colour buffer of the renderer's own. False when there is none.
bool Renderer::keptFrameTarget(const Target& screen, Target& frame) {
    if (targetKeepsContents_) return true;
    const Offscreen& kept = targets_.keptFrame(screen.width, screen.height);
    if (!kept.framebuffer || !kept.width) return false;
    frame.framebuffer = kept.framebuffer;
    return true;
}

void Renderer::redrawRect(Node* scene, const Target& frame, const PixelRect& rect) {
    const bool whole = rect.area() == int64_t{frame.width} * frame.height;
    if (!whole) {
        batcher_.setScissor(rect);
        clipping_ = true;
        const float ux = frame.viewWidth / static_cast<float>(frame.width);
        const float uy = frame.viewHeight / static_cast<float>(frame.height);
        clip_ = {static_cast<float>(rect.x0) * ux, static_cast<float>(rect.y0) * uy,
                 static_cast<float>(rect.x1) * ux, static_cast<float>(rect.y1) * uy};
    }
    if (damage_.replayable()) {
        replaySurvey();
    } else {
        batcher_.clear(0, 0, 0, 1);
        if (scene) drawScene(scene);
    }
    batcher_.flush();
    if (!whole) batcher_.clearScissor();
    clipping_ = false;
}

// What the survey saw, culled to the damaged rectangle: the quads the walk
// would push, in its order and with its states.
void Renderer::replaySurvey() {
    const Target& target = batcher_.target();
    const float x0 = clipping_ ? clip_.minX : 0, y0 = clipping_ ? clip_.minY : 0;
    const float x1 = clipping_ ? clip_.maxX : target.viewWidth;
    const float y1 = clipping_ ? clip_.maxY : target.viewHeight;
    const std::vector<SurveyedQuad>& quads = damage_.quads();
    // Under the last opaque quad that fills the whole rectangle nothing shows:
    // drawing starts there, without the clear.
    size_t first = damage_.lastQuadFilling(x0, y0, x1, y1);
    if (first == quads.size()) {
        batcher_.clear(0, 0, 0, 1);
        first = 0;
    }
    for (size_t k = first; k < quads.size(); ++k) {
        const SurveyedQuad& quad = quads[k];
        if (clipping_ && (quad.maxX <= clip_.minX || quad.maxY <= clip_.minY ||
                          quad.minX >= clip_.maxX || quad.minY >= clip_.maxY))
            continue;
        batcher_.pushQuad(quad.state, quad.corners, quad.covers, [&] { return quad.texelExact; });
    }
}

// The kept frame onto the screen: one opaque quad, a texel a pixel.
void Renderer::presentKeptFrame(const Target& screen) {
    const Offscreen& kept = targets_.keptFrame(screen.width, screen.height);
    batcher_.useTarget(screen);
    paintWith(kept.texture, BlendFunc{}, 0, true);
    paint_.opaque = true;
    paint_.texelsWide = kept.width;
    paint_.texelsHigh = kept.height;
    const uint8_t white[4] = {255, 255, 255, 255};
    const AffineTransform toView{screen.viewWidth / static_cast<float>(screen.width),   0, 0,
                                 screen.viewHeight / static_cast<float>(screen.height), 0, 0};
    pushQuad(toView, 0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height), 0,
             0, 1, 1, white);
    batcher_.flush();
    lastFramebuffer_ = screen.framebuffer;
}

// ------------------------------------------------------------------ scene walk

void Renderer::drawScene(Node* scene) {
    if (auto* transition = dynamic_cast<engine::Transition*>(scene)) {
        // The page turn bends the whole incoming screen: not compared, drawn whole.
        if (damage_.surveying()) damage_.cannotReplay();
        if (damage_.surveying() &&
            transition->transitionKind() == engine::TransitionKind::PageTurnBackward)
            damage_.compareNothing();
        else
            drawTransition(*transition);
    } else {
        visit(scene, AffineTransform{}, 255, false);
    }
}

void Renderer::visit(Node* node, const AffineTransform& parent, int inheritedOpacity,
                     bool skipGrid) {
    if (!node->isVisible()) return;
    const engine::GridEffect& grid = node->gridEffect();
    if (!skipGrid && grid.active && grid.gridWidth > 0 && grid.gridHeight > 0) {
        if (damage_.surveying())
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
        case NodeKind::Progress:
            drawProgress(node, world, opacity);
            return;
        case NodeKind::Canvas:
            drawCanvas(node, world, opacity);
            return;
        case NodeKind::Particles:
            drawParticles(node, world, opacity);
            return;
        default:
            return;
    }
}

void Renderer::drawProgress(Node* node, const AffineTransform& world, int opacity) {
    auto* bar = static_cast<engine::ProgressTimer*>(node);
    engine::Sprite* sprite = bar->sprite();
    const int shown = opacity * sprite->opacity() / 255;
    if (!sprite->texture() || drawsNothing(shown, sprite->blendFunc())) return;
    const engine::Rect part = bar->visibleRect();
    const engine::Size size = sprite->contentSize();
    if (part.size.width <= 0 || part.size.height <= 0 || size.width <= 0 || size.height <= 0)
        return;
    uint8_t rgba[4];
    premultipliedColor(sprite->color(), shown, rgba);
    usePicture(sprite->texture(), sprite->blendFunc());
    float u0 = part.minX() / size.width, u1 = part.maxX() / size.width;
    if (sprite->flipX()) u0 = 1 - u0, u1 = 1 - u1;
    // Picture rows run top to bottom; node y runs upwards.
    const float v0 = 1 - part.minY() / size.height, v1 = 1 - part.maxY() / size.height;
    pushQuad(world, part.minX(), part.minY(), part.maxX(), part.maxY(), u0, v0, u1, v1, rgba);
}

void Renderer::drawCanvas(Node* node, const AffineTransform& world, int opacity) {
    auto& canvas = static_cast<engine::RenderTexture&>(*node);
    if (opacity <= 0) return;
    CanvasTarget* target = canvasTarget(canvas);
    if (!target) return;
    uint8_t rgba[4];
    premultipliedColor(canvas.color(), opacity, rgba);
    const int id = kCanvasRecordBase + static_cast<int>(target->texture);
    paintWith(target->texture, BlendFunc{}, id, true);
    // Surveyed plainly, a canvas whose pixels changed is the same quad plus
    // the damage of the part that changed. Inside a wave or a clip its pixels
    // are part of what the item holds.
    const bool plain = damage_.plainSurvey();
    if (plain) surveyCanvasChange(*target, world);
    paint_.state.content = mixHash(target->texture, plain ? 0 : target->generation);
    paint_.texelsWide = target->width;
    paint_.texelsHigh = target->height;
    // Framebuffer rows run bottom to top, like node y.
    pushQuad(world, 0, 0, static_cast<float>(target->width), static_cast<float>(target->height), 0,
             0, 1, 1, rgba);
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

// ------------------------------------------------------------------ quads

void Renderer::paintWith(GLuint texture, BlendFunc blend, int recordSource, bool flippedSource) {
    // Only noted here: a quad that is culled must not break the batch.
    paint_ = {};
    paint_.state = {texture, blend, recordSource, nullptr, flippedSource};
}

void Renderer::usePicture(engine::Texture* texture, BlendFunc blend) {
    paint_ = paintOf(texture);
    paint_.state.blend = blend;
    paint_.state.recordImage = paint_.state.recordPage ? nullptr : texture;
    paint_.state.content = contentOf(texture);
}

void Renderer::pushQuad(const AffineTransform& t, float x0, float y0, float x1, float y1, float u0,
                        float v0, float u1, float v1, const uint8_t rgba[4]) {
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1}, us[2] = {u0, u1}, vs[2] = {v0, v1};
    engine::Vec2 points[4];
    Bounds bounds = Bounds::none();
    for (int corner = 0; corner < 4; ++corner) {
        points[corner] = t.apply({xs[corner & 1], ys[corner >> 1]});
        bounds.add(points[corner].x, points[corner].y, points[corner].x, points[corner].y);
    }
    const Target& target = batcher_.target();
    // Wholly outside the target it covers no pixel (blending cannot reach out either).
    if (bounds.maxX <= 0 || bounds.maxY <= 0 || bounds.minX >= target.viewWidth ||
        bounds.minY >= target.viewHeight)
        return;
    // Outside the damaged rectangle it changes no pixel being drawn again.
    if (clipping_ && offscreenDepth_ == 0 &&
        (bounds.maxX <= clip_.minX || bounds.maxY <= clip_.minY || bounds.minX >= clip_.maxX ||
         bounds.minY >= clip_.maxY))
        return;
    const UvRect& uv = paint_.uv;
    Vertex corners[4];
    for (int corner = 0; corner < 4; ++corner)
        corners[corner] = {points[corner].x,
                           points[corner].y,
                           uv.u0 + us[corner & 1] * uv.uSpan,
                           uv.v0 + vs[corner >> 1] * uv.vSpan,
                           rgba[0],
                           rgba[1],
                           rgba[2],
                           rgba[3]};
    const bool covers = rgba[3] == 255 && coversWhatIsBehind(paint_.state.blend, paint_.opaque);
    auto texelExact = [&] { return texelPerPixel(points, us, vs); };
    if (damage_.surveying()) {
        noteSurveyed(corners, bounds);
        if (damage_.replayable())
            damage_.addQuad(surveyedQuad(corners, bounds, covers, texelExact()));
        return;
    }
    batcher_.pushQuad(paint_.state, corners, covers, texelExact);
    drawn_.add(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
}

// The quad as an item of the survey: its picture, place, colour and blend.
void Renderer::noteSurveyed(const Vertex corners[4], const Bounds& bounds) {
    const BatchState& state = paint_.state;
    uint64_t h = mixHash(state.content, state.texture);
    h = mixHash(h, (uint64_t{state.blend.src} << 32) | state.blend.dst);
    for (int corner = 0; corner < 4; ++corner) {
        h = mixHash(h, (bitsOf(corners[corner].x) << 32) | bitsOf(corners[corner].y));
        h = mixHash(h, (bitsOf(corners[corner].u) << 32) | bitsOf(corners[corner].v));
    }
    const Vertex& c = corners[0];
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    uint32_t colour = 0;
    std::memcpy(&colour, rgba, sizeof colour);
    damage_.note(mixHash(h, colour), bounds.minX, bounds.minY, bounds.maxX, bounds.maxY);
}

SurveyedQuad Renderer::surveyedQuad(const Vertex corners[4], const Bounds& bounds, bool covers,
                                    bool texelExact) const {
    SurveyedQuad quad;
    quad.state = paint_.state;
    std::copy_n(corners, 4, quad.corners);
    quad.minX = bounds.minX, quad.minY = bounds.minY;
    quad.maxX = bounds.maxX, quad.maxY = bounds.maxY;
    quad.covers = covers;
    quad.texelExact = texelExact;
    quad.upright = corners[1].y == corners[0].y && corners[2].x == corners[0].x;
    return quad;
}

// Whether the quad shows its picture one texel to a pixel, texel centres on
// pixel centres: then the nearest texel is exactly what filtering would give.
bool Renderer::texelPerPixel(const engine::Vec2 corners[4], const float us[2],
                             const float vs[2]) const {
    const Target& target = batcher_.target();
    if (paint_.texelsWide <= 0 || paint_.texelsHigh <= 0 ||
        static_cast<float>(target.width) != target.viewWidth ||
        static_cast<float>(target.height) != target.viewHeight)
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
    const UvRect& uv = paint_.uv;
    const float w = static_cast<float>(paint_.texelsWide);
    const float h = static_cast<float>(paint_.texelsHigh);
    return aligned((uv.u0 + us[0] * uv.uSpan) * w, (uv.u0 + us[1] * uv.uSpan) * w, across,
                   corners[0].x) &&
           aligned((uv.v0 + vs[0] * uv.vSpan) * h, (uv.v0 + vs[1] * uv.vSpan) * h, up,
                   corners[0].y);
}

// ------------------------------------------------------------------ canvases

CanvasTarget* Renderer::canvasTarget(engine::RenderTexture& canvas) {
    if (CanvasTarget* found = targets_.findCanvas(canvas, frame_)) return found;
    if (damage_.surveying()) damage_.cannotReplay();
    batcher_.flush();
    CanvasTarget* made = targets_.makeCanvas(canvas, frame_);
    const Target& target = batcher_.target();
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (made) glViewport(0, 0, target.width, target.height);
    return made;
}

void Renderer::applyCanvasDraws(Node* node) {
    // Hidden canvases are drawn into too: they show their pixels later.
    if (node->kind() == NodeKind::Canvas) {
        auto& canvas = static_cast<engine::RenderTexture&>(*node);
        CanvasTarget* target = canvasTarget(canvas);
        if (target) {
            std::vector<engine::CanvasDraw>& pending = canvas.pendingDraws();
            CanvasHistory& history = targets_.history(canvas, frame_);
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

// The part of a canvas that changed since the last survey, through the quad
// that shows it, is damage of the frame; the quad itself stays the same item.
void Renderer::surveyCanvasChange(CanvasTarget& target, const AffineTransform& world) {
    if (target.surveyedGeneration == target.generation) return;
    target.surveyedGeneration = target.generation;
    float x0, y0, x1, y1;
    if (!target.takeChange(x0, y0, x1, y1)) return;
    Bounds change = Bounds::none();
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    for (int corner = 0; corner < 4; ++corner) {
        const engine::Vec2 p = world.apply({xs[corner & 1], ys[corner >> 1]});
        change.add(p.x, p.y, p.x, p.y);
    }
    damage_.noteChange(change.minX, change.minY, change.maxX, change.maxY);
}

void Renderer::drawCanvasRecords(engine::RenderTexture& canvas, CanvasTarget& target) {
    const Target saved = batcher_.target();
    const int id = kCanvasRecordBase + static_cast<int>(target.texture);
    batcher_.useTarget({target.framebuffer, target.width, target.height,
                        static_cast<float>(target.width), static_cast<float>(target.height), id});
    for (const engine::CanvasDraw& draw : canvas.pendingDraws()) {
        if (draw.clear) {
            const engine::Color4F& c = draw.clearColor;
            batcher_.clear(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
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
    batcher_.useTarget(saved);
}

// ------------------------------------------------------------------ offscreen effects

template <class DrawBody>
Offscreen Renderer::captureOffscreen(DrawBody&& body, int& recordId) {
    batcher_.flush();
    const Target saved = batcher_.target();
    const bool scissor = batcher_.scissorOn();
    const PixelRect scissorRect = batcher_.scissorRect();
    if (scissor) batcher_.clearScissor();
    const Offscreen picture =
        targets_.offscreen(static_cast<size_t>(offscreenDepth_), saved.width, saved.height);
    recordId = nextRecordTarget_++;
    ++offscreenDepth_;
    batcher_.useTarget({picture.framebuffer, saved.width, saved.height, saved.viewWidth,
                        saved.viewHeight, recordId});
    batcher_.clear(0, 0, 0, 0);
    body();
    batcher_.flush();
    --offscreenDepth_;
    batcher_.useTarget(saved);
    if (scissor) batcher_.setScissor(scissorRect);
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
    drawn_.minX = std::min(drawn_.minX, *minX);
    drawn_.maxX = std::max(drawn_.maxX, *maxX);
    const int lastRow = static_cast<int>(ys.size()) - 1;
    for (int j = 0; j < lastRow;) {
        const size_t room = batcher_.room();
        const int rows = static_cast<int>(std::min<size_t>(room / perRow, lastRow - j + 1)) - 1;
        if (rows < 1) {
            if (batcher_.empty()) {
                engine::logf(engine::LogLevel::Warning,
                             "renderer: a wave grid %d cells wide is too wide to draw", columns);
                return;
            }
            batcher_.flush();
            continue;
        }
        const auto base = static_cast<uint16_t>(batcher_.vertexCount());
        for (int r = 0; r <= rows; ++r) {
            const float y = ys[static_cast<size_t>(j + r)], wavedY = wave(y);
            drawn_.minY = std::min(drawn_.minY, wavedY);
            drawn_.maxY = std::max(drawn_.maxY, wavedY);
            for (size_t c = 0; c < perRow; ++c)
                batcher_.addVertex({gridWavedX_[c], wavedY, uAt + uPer * xs[c], vAt + vPer * y,
                                    rgba[0], rgba[1], rgba[2], rgba[3]});
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const auto a = static_cast<uint16_t>(base + r * perRow + c);
                const auto below = static_cast<uint16_t>(a + perRow);
                for (uint16_t k : {a, static_cast<uint16_t>(a + 1), below, below,
                                   static_cast<uint16_t>(a + 1), static_cast<uint16_t>(below + 1)})
                    batcher_.addIndex(k);
            }
        }
        j += rows;
    }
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
    const Target& target = batcher_.target();
    const float ax = world.tx, bx = world.tx + world.a * size.width;
    const float ay = world.ty, by = world.ty + world.d * size.height;
    const float cellW = target.viewWidth / static_cast<float>(grid.gridWidth);
    const float cellH = target.viewHeight / static_cast<float>(grid.gridHeight);
    gridLines(std::min(ax, bx), std::max(ax, bx), cellW, grid.gridWidth,
              waveLineStep(grid.amplitude, cellW), gridX_);
    gridLines(std::min(ay, by), std::max(ay, by), cellH, grid.gridHeight,
              waveLineStep(grid.amplitude, cellH), gridY_);
    uint8_t rgba[4];
    premultipliedColor(sprite->color(), opacity, rgba);
    usePicture(sprite->texture(), BlendFunc{});
    batcher_.beginMesh(paint_.state);
    // Local x = (x - tx) / a runs 0..w over u0..u1; local y runs 0..h over v 1..0.
    const UvRect& uv = paint_.uv;
    const float u0 = sprite->flipX() ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float uPer = (u1 - u0) / (world.a * size.width);
    const float vPer = -1.0f / (world.d * size.height);
    pushWaveMesh(grid, gridX_, gridY_, uv.u0 + uv.uSpan * (u0 - uPer * world.tx), uv.uSpan * uPer,
                 uv.v0 + uv.vSpan * (1.0f - vPer * world.ty), uv.vSpan * vPer, rgba);
    return true;
}

void Renderer::drawWithGrid(Node* node, const AffineTransform& parent, int inheritedOpacity) {
    if (drawGridStraight(node, parent, inheritedOpacity)) return;
    const Bounds outer = drawn_;
    drawn_ = Bounds::none();
    int recordId = 0;
    const Offscreen picture =
        captureOffscreen([&] { visit(node, parent, inheritedOpacity, true); }, recordId);
    const Bounds drawn = drawn_;
    drawn_ = outer;
    if (!picture.texture || drawn.empty()) return;

    // The picture covers the target; a wave grid over it moves each vertex:
    // x += sin(t·π·waves·2 + x·0.01)·amplitude, and y likewise.
    const engine::GridEffect& grid = node->gridEffect();
    const float width = batcher_.target().viewWidth, height = batcher_.target().viewHeight;
    const float cellW = width / static_cast<float>(grid.gridWidth);
    const float cellH = height / static_cast<float>(grid.gridHeight);
    // Cells outside what was drawn sample only transparent pixels: skip them.
    const int i0 = std::max(0, static_cast<int>(std::floor(drawn.minX / cellW)));
    const int i1 = std::min(grid.gridWidth, static_cast<int>(std::ceil(drawn.maxX / cellW)));
    const int j0 = std::max(0, static_cast<int>(std::floor(drawn.minY / cellH)));
    const int j1 = std::min(grid.gridHeight, static_cast<int>(std::ceil(drawn.maxY / cellH)));
    if (i1 <= i0 || j1 <= j0) return;
    paintWith(picture.texture, BlendFunc{}, recordId, true);
    batcher_.beginMesh(paint_.state);
    gridLines(static_cast<float>(i0) * cellW, static_cast<float>(i1) * cellW, cellW, grid.gridWidth,
              waveLineStep(grid.amplitude, cellW), gridX_);
    gridLines(static_cast<float>(j0) * cellH, static_cast<float>(j1) * cellH, cellH,
              grid.gridHeight, waveLineStep(grid.amplitude, cellH), gridY_);
    const uint8_t white[4] = {255, 255, 255, 255};
    pushWaveMesh(grid, gridX_, gridY_, 0, 1.0f / width, 0, 1.0f / height, white);
}

// A waved subtree is one item: what it holds, the wave's state, and its bounds
// widened by how far the wave moves any point (and a texel of filtering).
void Renderer::surveyGrid(Node* node, const AffineTransform& parent, int inheritedOpacity) {
    const DamageTracker::Capture outer = damage_.beginCapture();
    visit(node, parent, inheritedOpacity, true);
    Bounds drawn;
    uint64_t h = damage_.endCapture(outer, drawn);
    if (drawn.empty()) return;
    const engine::GridEffect& grid = node->gridEffect();
    h = mixHash(h, (bitsOf(grid.time) << 32) | bitsOf(grid.amplitude));
    h = mixHash(h, (uint64_t(grid.waves) << 40) ^ (uint64_t(grid.gridWidth) << 20) ^
                       uint64_t(grid.gridHeight));
    const float reach = std::abs(grid.amplitude) + 2.0f;
    damage_.note(h, drawn.minX - reach, drawn.minY - reach, drawn.maxX + reach, drawn.maxY + reach);
}

void Renderer::withScissor(float x0, float y0, float x1, float y1, Node* scene) {
    if (!scene || x1 <= x0 || y1 <= y0) return;
    batcher_.flush();
    const Target& target = batcher_.target();
    const float sx = static_cast<float>(target.width) / target.viewWidth;
    const float sy = static_cast<float>(target.height) / target.viewHeight;
    PixelRect rect{static_cast<int>(std::lround(x0 * sx)), static_cast<int>(std::lround(y0 * sy)),
                   static_cast<int>(std::lround(x1 * sx)), static_cast<int>(std::lround(y1 * sy))};
    // Inside a damaged rectangle being drawn again: only where both overlap.
    const bool outer = batcher_.scissorOn();
    const PixelRect outerRect = batcher_.scissorRect();
    if (outer) {
        rect.x0 = std::max(rect.x0, outerRect.x0), rect.y0 = std::max(rect.y0, outerRect.y0);
        rect.x1 = std::min(rect.x1, outerRect.x1), rect.y1 = std::min(rect.y1, outerRect.y1);
    }
    if (rect.x1 <= rect.x0 || rect.y1 <= rect.y0) return;
    if (damage_.surveying()) {
        // What the scene shows counts only inside the rectangle.
        const DamageTracker::Clip saved = damage_.clip();
        damage_.setClip({true, static_cast<float>(rect.x0) / sx, static_cast<float>(rect.y0) / sy,
                         static_cast<float>(rect.x1) / sx, static_cast<float>(rect.y1) / sy});
        drawScene(scene);
        damage_.setClip(saved);
        return;
    }
    batcher_.setScissor(rect);
    drawScene(scene);
    batcher_.flush();
    if (outer)
        batcher_.setScissor(outerRect);
    else
        batcher_.clearScissor();
}

void Renderer::drawTransition(engine::Transition& transition) {
    engine::Scene* incoming = transition.incoming();
    engine::Scene* outgoing = transition.outgoing();
    const float p = transition.progress();
    const float width = batcher_.target().viewWidth, height = batcher_.target().viewHeight;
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
            if (outgoing) drawScene(outgoing);
            if (incoming) drawPageTurn(incoming, p);
            return;
    }
}

// Backward page turn: the incoming page unrolls from the left over the
// outgoing one, curled round a cylinder along a slanted fold.
void Renderer::drawPageTurn(engine::Scene* incoming, float progress) {
    int recordId = 0;
    const Offscreen page = captureOffscreen([&] { drawScene(incoming); }, recordId);
    if (!page.texture) return;
    const float width = batcher_.target().viewWidth, height = batcher_.target().viewHeight;
    const float reach = kPi * 0.5f * kPageCurlRadius;
    const float foldStart = -reach - 1.0f, foldEnd = width + kPageFoldSlant * height;
    const float fold = foldStart + (foldEnd - foldStart) * progress;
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
    paintWith(page.texture, BlendFunc{}, recordId, true);
    batcher_.beginMesh(paint_.state);
    const float cellW = width / kPageColumns, cellH = height / kPageRows;
    for (int j = 0; j < kPageRows; ++j) {
        for (int i = 0; i < kPageColumns; ++i) {
            if (batcher_.vertexCount() + 4 > kMaxBatchVertices) batcher_.flush();
            const auto base = static_cast<uint16_t>(batcher_.vertexCount());
            for (int corner = 0; corner < 4; ++corner)
                batcher_.addVertex(pageVertex(static_cast<float>(i + (corner & 1)) * cellW,
                                              static_cast<float>(j + (corner >> 1)) * cellH));
            for (uint16_t k : {0, 1, 2, 2, 1, 3})
                batcher_.addIndex(static_cast<uint16_t>(base + k));
        }
    }
}

// ------------------------------------------------------------------ pictures

Renderer::Paint Renderer::paintOf(engine::Texture* texture) {
    Paint paint;
    if (!texture) {
        paint.state.texture = batcher_.whiteTexture();
        paint.opaque = true;
        return paint;
    }
    const Picture* picture = pictures_.find(texture);
    if (!picture) {
        // An upload may move pictures on their pages: what the survey noted goes stale.
        if (damage_.surveying()) damage_.cannotReplay();
        picture = &pictures_.upload(texture);
    }
    paint.opaque = picture->opaque;
    if (picture->slot.placed()) {
        PageAtlas& atlas = pictures_.atlas();
        paint.state.texture = atlas.texture(picture->slot.page);
        paint.state.recordPage = picture->slot.page;
        paint.uv = atlas.uvOf(picture->slot);
        paint.texelsWide = paint.texelsHigh = atlas.pageSize();
    } else {
        paint.state.texture = picture->texture;
        paint.texelsWide = picture->width;
        paint.texelsHigh = picture->height;
    }
    return paint;
}

// The pictures a screen brings are decoded and premultiplied side by side on
// worker threads before its first frame uploads them one by one.
void Renderer::prepareUploads(Node* scene) {
    std::unordered_set<const engine::Texture*> used;
    collectPictures(scene, used, nullptr, true);
    std::vector<engine::Texture*> work;
    for (const engine::Texture* texture : used) {
        // Read from a file, or made in memory (premultiplied side by side too).
        const bool inMemory = texture && texture->decodedBytes() > 0;
        if (!texture || texture->isPlaceholder() || (texture->path().empty() && !inMemory) ||
            pictures_.find(texture))
            continue;
        work.push_back(const_cast<engine::Texture*>(texture));
    }
    pictures_.prepare(std::move(work));
}

std::optional<Renderer::PicturePlace> Renderer::placeOf(const engine::Texture* texture) const {
    const Picture* picture = pictures_.find(texture);
    if (!picture) return {};
    return PicturePlace{picture->slot, picture->texture};
}

// ------------------------------------------------------------------ lifetime

void Renderer::collectPictures(Node* scene, std::unordered_set<const engine::Texture*>& used,
                               std::unordered_set<uint64_t>* canvasesShown, bool visibleOnly) {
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
                if (canvasesShown) canvasesShown->insert(canvas->creationSerial());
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

void Renderer::releaseUnusedPictures(Node* scene) {
    std::unordered_set<const engine::Texture*> used;
    std::unordered_set<uint64_t> canvasesShown;
    collectPictures(scene, used, &canvasesShown, false);
    // Canvases of the screens that left.
    targets_.keepOnlyCanvases(canvasesShown);
    batcher_.flush();
    pictures_.releaseUnused(used);
}

Renderer::TextureMemory Renderer::textureMemory() const {
    TextureMemory memory;
    memory.pages = pictures_.atlas().bytes();
    memory.pagesInUse = pictures_.atlas().pagesInUse();
    memory.pictures = pictures_.ownTextureBytes();
    memory.canvases = targets_.canvasBytes();
    memory.frames = targets_.frameBytes();
    return memory;
}

// ------------------------------------------------------------------ reading back

bool Renderer::readFrame(engine::Image& out, std::string* error) {
    if (lastWidth_ <= 0 || lastHeight_ <= 0) {
        if (error) *error = "no frame has been drawn yet";
        return false;
    }
    batcher_.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, lastFramebuffer_);
    readRows(lastWidth_, lastHeight_, out);
    glBindFramebuffer(GL_FRAMEBUFFER, batcher_.target().framebuffer);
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
    const CanvasTarget* target = targets_.canvas(canvas);
    if (!target) return false;
    batcher_.flush();
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    readRows(target->width, target->height, out);
    glBindFramebuffer(GL_FRAMEBUFFER, batcher_.target().framebuffer);
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] =
                a ? static_cast<uint8_t>(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a)) : 0;
    }
    return true;
}

bool Renderer::readPage(int page, engine::Image& out) {
    batcher_.flush();
    return pictures_.atlas().read(page, out, batcher_.target().framebuffer);
}

bool Renderer::screenshot(const std::string& path, std::string* error) {
    engine::Image image;
    if (!readFrame(image, error)) return false;
    return engine::writePng(path, image, error);
}

}  // namespace gles2
