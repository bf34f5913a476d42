// renderer.h - the OpenGL ES 2.0 renderer of the scene graph.
//
// It walks the scene and composes the parts that do the work: the batcher
// (draw calls and their GL state), the picture store (the pictures it holds,
// on the pages of its page atlas, decoded side by side by the decoder pool),
// the damage tracker (what changed since the last frame) and the render
// targets (canvases, offscreen pictures, the kept frame).
//
// Draws sprites, image buttons, bar progress timers, particle quads, canvases
// (render textures kept as framebuffer objects), the liquid wave effect and
// the three scene transitions. Pictures up to 1024 texels a side share texture
// pages, so consecutive quads that share a page (or texture) and blend factors
// go out in one draw call; quads wholly off the target are dropped without
// breaking a batch. The design area (1024 x 768) is stretched to the whole
// target (exact fit). Pictures are premultiplied on upload, so the default
// blend (ONE, ONE_MINUS_SRC_ALPHA) is correct and (ZERO, ZERO) clears. Batches
// that cannot show what is behind them go out without blending, and ones that
// show a texel per pixel sample the nearest texel: the same pixels, less work.
//
// With damage tracking on, each frame is compared with the last (quad by quad)
// and only the changed rectangles are drawn again, clipped, onto a frame kept
// between frames; a frame where nothing changed draws nothing. When a scene
// switch completes, pictures no node of the running screen shows are released.
//
// Needs a current GLES2 context (an SDL window's or the EGL surfaceless one):
//
//   std::string why;
//   auto renderer = gles2::Renderer::create(&why);   // nullptr: why holds the shader log
//   renderer->setTargetFramebuffer(fbo);              // 0 = the window
//   engine::Director::instance().setRenderer(renderer.get());
//   ... nativeFrame() draws ...
//   renderer->screenshot("shot.png", &why);
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/director.h"
#include "engine/image.h"
#include "engine/render_texture.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "engine/transition.h"
#include "gles2/batcher.h"
#include "gles2/damage_tracker.h"
#include "gles2/page_atlas.h"
#include "gles2/picture_store.h"
#include "gles2/render_targets.h"

namespace gles2 {

class Renderer : public engine::Renderer {
  public:
    // Builds the programs; nullptr with the reason (shader log) when they fail.
    static std::unique_ptr<Renderer> create(std::string* error);
    ~Renderer() override;

    // The framebuffer frames go to; 0 = the window's own.
    void setTargetFramebuffer(GLuint framebuffer) { screenFramebuffer_ = framebuffer; }

    void drawFrame(engine::Director& director) override;
    // The context was recreated: every GL name is gone; build again.
    void reloadGraphicsState() override;
    // Whether the current context still holds the renderer's GL objects (false
    // in a context made after the one they were made in was lost).
    bool ownsCurrentContext() const;
    bool screenshot(const std::string& path, std::string* error) override;
    int drawCallsLastFrame() const override { return drawCallsLastFrame_; }

    // The last frame's pixels, top row first, opaque.
    bool readFrame(engine::Image& out, std::string* error);
    // A canvas's pixels, top row first, straight alpha. False before the
    // canvas has been drawn once.
    bool readCanvas(const engine::RenderTexture& canvas, engine::Image& out);

    // A page of pictures as uploaded, row 0 (texture coordinate v = 0) first.
    bool readPage(int page, engine::Image& out);
    uint64_t pageVersion(int page) const { return pictures_.atlas().version(page); }
    // Where the picture's pixels are held now: a slot of a page, or (page 0)
    // a texture of its own; nullptr when the renderer holds none.
    struct PicturePlace {
        Slot slot;
        GLuint texture = 0;
    };
    std::optional<PicturePlace> placeOf(const engine::Texture* texture) const;

    // While set, every draw of a frame is appended to *records.
    void setDrawRecorder(std::vector<DrawRecord>* records) { batcher_.setRecorder(records); }

    // Damage tracking: each frame is compared with the one before (every quad
    // by picture, place, colour and blend, in drawing order) and only the
    // rectangles that changed are drawn again, clipped, onto a frame kept from
    // the last one. A frame where nothing changed draws and presents nothing.
    // Off: every frame is drawn whole.
    void setDamageTracking(bool on) { damageTracking_ = on; }
    bool damageTracking() const { return damageTracking_; }
    // Whether the target framebuffer keeps its pixels from frame to frame (a
    // framebuffer object does; a window's back buffer only where EGL preserves
    // it). When it does not, damage-tracked frames are drawn onto a colour
    // buffer of the renderer's own and presented by one copy.
    void setTargetKeepsContents(bool keeps) { targetKeepsContents_ = keeps; }
    // The target lost its pixels (a window exposed again): the next frame is
    // drawn whole.
    void forgetKeptFrame() { damage_.forgetKeptFrame(); }
    bool drewLastFrame() const override { return drewLastFrame_; }
    // Rectangles redrawn by the last frame, in target pixels (y up).
    using PixelRect = gles2::PixelRect;
    const std::vector<PixelRect>& damageLastFrame() const { return damageRects_; }

    // Bytes of GL textures the renderer holds.
    struct TextureMemory {
        size_t pages = 0;     // shared pages of pictures
        size_t pictures = 0;  // pictures too large for a page
        size_t canvases = 0;  // canvases' pixels
        size_t frames = 0;    // offscreen effect pictures and the kept frame
        int pagesInUse = 0;
        size_t total() const { return pages + pictures + canvases + frames; }
    };
    TextureMemory textureMemory() const;

    // While set, every frame counts the pixels it shades: each triangle clipped
    // to the target (and scissor), and every clear.
    void setCountShading(bool on) { batcher_.setCountShading(on); }
    uint64_t pixelsShadedLastFrame() const { return shadedLastFrame_; }

  private:
    Renderer();

    // What the next quads sample: the state of their batch, and the part of
    // its texture the picture fills.
    struct Paint {
        BatchState state;
        UvRect uv;
        bool opaque = false;
        int texelsWide = 0, texelsHigh = 0;  // of the GL texture; 0: unknown
    };

    // --- frame ----------------------------------------------------------------
    void beginScreen(engine::Scene* scene);
    void drawWhole(engine::Node* scene, const Target& screen);
    void drawDamaged(engine::Node* scene, const Target& screen);
    bool keptFrameTarget(const Target& screen, Target& frame);
    void redrawRect(engine::Node* scene, const Target& frame, const PixelRect& rect);
    void replaySurvey();
    void presentKeptFrame(const Target& screen);

    // --- scene ----------------------------------------------------------------
    void drawScene(engine::Node* scene);
    void visit(engine::Node* node, const engine::AffineTransform& parent, int inheritedOpacity,
               bool skipGrid);
    void drawSelf(engine::Node* node, const engine::AffineTransform& world, int opacity);
    void drawProgress(engine::Node* node, const engine::AffineTransform& world, int opacity);
    void drawCanvas(engine::Node* node, const engine::AffineTransform& world, int opacity);
    void drawParticles(engine::Node* node, const engine::AffineTransform& world, int opacity);
    // Notes the source of the next quads; it takes effect when one is pushed.
    void paintWith(GLuint texture, engine::BlendFunc blend, int recordSource, bool flippedSource);
    // The next quads show this picture (uploaded on first use).
    void usePicture(engine::Texture* texture, engine::BlendFunc blend);
    void pushQuad(const engine::AffineTransform& t, float x0, float y0, float x1, float y1,
                  float u0, float v0, float u1, float v1, const uint8_t rgba[4]);
    void noteSurveyed(const Vertex corners[4], const Bounds& bounds);
    SurveyedQuad surveyedQuad(const Vertex corners[4], const Bounds& bounds, bool covers,
                              bool texelExact) const;
    bool texelPerPixel(const engine::Vec2 corners[4], const float us[2], const float vs[2]) const;

    // --- effects --------------------------------------------------------------
    void drawWithGrid(engine::Node* node, const engine::AffineTransform& parent,
                      int inheritedOpacity);
    bool drawGridStraight(engine::Node* node, const engine::AffineTransform& parent,
                          int inheritedOpacity);
    void surveyGrid(engine::Node* node, const engine::AffineTransform& parent,
                    int inheritedOpacity);
    void pushWaveMesh(const engine::GridEffect& grid, const std::vector<float>& xs,
                      const std::vector<float>& ys, float uAt, float uPer, float vAt, float vPer,
                      const uint8_t rgba[4]);
    void drawTransition(engine::Transition& transition);
    void drawPageTurn(engine::Scene* incoming, float progress);
    void withScissor(float x0, float y0, float x1, float y1, engine::Node* scene);
    // Draws the subtree into an offscreen picture the size of the current target.
    template <class DrawBody>
    Offscreen captureOffscreen(DrawBody&& body, int& recordId);

    // --- canvases -------------------------------------------------------------
    CanvasTarget* canvasTarget(engine::RenderTexture& canvas);
    void applyCanvasDraws(engine::Node* node);
    void surveyCanvasChange(CanvasTarget& target, const engine::AffineTransform& world);
    void drawCanvasRecords(engine::RenderTexture& canvas, CanvasTarget& target);

    // --- pictures -------------------------------------------------------------
    // Where the picture is drawn from, uploaded first when it is not yet.
    Paint paintOf(engine::Texture* texture);
    void prepareUploads(engine::Node* scene);
    // A screen finished arriving: pictures no node of it shows give their
    // pixels back, and pages left empty are freed.
    void releaseUnusedPictures(engine::Node* scene);
    // The pictures the nodes show (and the canvases among them, by serial).
    void collectPictures(engine::Node* scene, std::unordered_set<const engine::Texture*>& used,
                         std::unordered_set<uint64_t>* canvasesShown, bool visibleOnly);

    Batcher batcher_;
    PictureStore pictures_;
    DamageTracker damage_;
    RenderTargets targets_;
    Paint paint_;  // of the next quad
    GLuint screenFramebuffer_ = 0;
    uint64_t frame_ = 0;
    uint64_t sceneSerial_ = 0;     // the screen that ran last frame
    uint64_t arrivingSerial_ = 0;  // the screen whose pictures were prepared last

    // The frame as drawn and read back.
    int drawCallsLastFrame_ = 0;
    uint64_t shadedLastFrame_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    GLuint lastFramebuffer_ = 0;
    bool drewLastFrame_ = false;
    std::vector<PixelRect> damageRects_;

    bool damageTracking_ = false;
    bool targetKeepsContents_ = false;
    // Quads wholly outside this (view units) are dropped: the damaged rectangle.
    bool clipping_ = false;
    Bounds clip_;
    int offscreenDepth_ = 0;
    int nextRecordTarget_ = 1;
    // Bounds of the vertices pushed while capturing (culls the wave grid's cells).
    Bounds drawn_;
    std::vector<float> gridX_, gridY_, gridWavedX_;
};

}  // namespace gles2
