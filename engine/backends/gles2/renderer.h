// renderer.h - the OpenGL ES 2.0 renderer of the scene graph.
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

#include <array>
#include <cstdint>
#include <memory>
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

namespace gles2 {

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
    uint64_t pageVersion(int page) const;

    // While set, every draw of a frame is appended to *records.
    void setDrawRecorder(std::vector<DrawRecord>* records) { recorder_ = records; }

    // Damage tracking: each frame is compared with the one before (every quad
    // by picture, place, colour and blend, in drawing order) and only the
    // rectangles that changed are drawn again, clipped, onto a frame kept from
    // the last one. A frame where nothing changed draws and presents nothing.
    // Off: every frame is drawn whole.
    void setDamageTracking(bool on);
    bool damageTracking() const { return damageTracking_; }
    // Whether the target framebuffer keeps its pixels from frame to frame (a
    // framebuffer object does; a window's back buffer only where EGL preserves
    // it). When it does not, damage-tracked frames are drawn onto a colour
    // buffer of the renderer's own and presented by one copy.
    void setTargetKeepsContents(bool keeps) { targetKeepsContents_ = keeps; }
    // The target lost its pixels (a window exposed again): the next frame is
    // drawn whole.
    void forgetKeptFrame() { keptFrameValid_ = false; }
    bool drewLastFrame() const override { return drewLastFrame_; }
    // Rectangles redrawn by the last frame, in target pixels (y up).
    struct PixelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int64_t area() const { return int64_t{x1 - x0} * (y1 - y0); }
    };
    const std::vector<PixelRect>& damageLastFrame() const { return damage_; }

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
    void setCountShading(bool on) { countShading_ = on; }
    uint64_t pixelsShadedLastFrame() const { return shadedLastFrame_; }

  private:
    Renderer() = default;
    bool buildGraphicsState(std::string* error);

    struct Target {
        GLuint framebuffer = 0;
        int width = 0, height = 0;            // pixels
        float viewWidth = 0, viewHeight = 0;  // units of the projection
        int recordId = 0;
    };
    struct Offscreen {
        GLuint texture = 0, framebuffer = 0;
        int width = 0, height = 0;
    };
    struct CanvasTarget {
        GLuint framebuffer = 0;
        int width = 0, height = 0;
        uint64_t lastSeenFrame = 0;
        uint64_t generation = 0;  // bumped whenever its pixels change
        bool fresh = true;        // made this frame: transparent, nothing drawn yet
        // Where its pixels changed (canvas pixels, y up) since the damage survey
        // last saw it at surveyedGeneration: only that part of the frame is drawn
        // again, not the whole canvas. Whole when not known (a clear, new pixels).
        uint64_t surveyedGeneration = 0;
        bool changedWhole = true;
        float changedX0 = 0, changedY0 = 0, changedX1 = 0, changedY1 = 0;
        void noteChanged(float x0, float y0, float x1, float y1);
    };
    // What a canvas was drawn with since its last clear, so that its pixels
    // can be made again when they are lost with the context.
    struct CanvasHistory {
        std::vector<engine::CanvasDraw> draws;
        uint64_t lastSeenFrame = 0;
    };
    // One quad (or effect) of the frame as the damage survey saw it.
    struct DrawItem {
        uint64_t hash = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in view units
    };

    // --- batching -----------------------------------------------------------
    void useTarget(const Target& target);
    // Notes the state of the next quads; it takes effect when one is pushed.
    void setBatchState(GLuint texture, engine::BlendFunc blend, int recordSource,
                       engine::Texture* recordImage, bool flippedSource);
    void adoptPendingState();
    void pushQuad(const engine::AffineTransform& t, float x0, float y0, float x1, float y1,
                  float u0, float v0, float u1, float v1, const uint8_t rgba[4]);
    void flush();
    void clearTarget(float r, float g, float b, float a);

    // --- scene ----------------------------------------------------------------
    void applyCanvasDraws(engine::Node* node);
    void drawCanvasRecords(engine::RenderTexture& canvas, CanvasTarget& target);
    void visit(engine::Node* node, const engine::AffineTransform& parent, int inheritedOpacity,
               bool skipGrid);
    void drawSelf(engine::Node* node, const engine::AffineTransform& world, int opacity);
    void drawParticles(engine::Node* node, const engine::AffineTransform& world, int opacity);
    void drawWithGrid(engine::Node* node, const engine::AffineTransform& parent,
                      int inheritedOpacity);
    bool drawGridStraight(engine::Node* node, const engine::AffineTransform& parent,
                          int inheritedOpacity);
    void pushWaveMesh(const engine::GridEffect& grid, const std::vector<float>& xs,
                      const std::vector<float>& ys, float uAt, float uPer, float vAt, float vPer,
                      const uint8_t rgba[4]);
    void drawTransition(engine::Transition& transition);
    void drawScene(engine::Node* scene);
    void drawWhole(engine::Node* scene, const Target& screen);
    void drawDamaged(engine::Node* scene, const Target& screen);

    // --- damage ---------------------------------------------------------------
    void surveyGrid(engine::Node* node, const engine::AffineTransform& parent,
                    int inheritedOpacity);
    void noteItem(uint64_t hash, float minX, float minY, float maxX, float maxY);
    std::vector<PixelRect> changedRects(const Target& target);
    void presentKeptFrame(const Target& screen);
    void countShaded();

    // --- lifetime -------------------------------------------------------------
    // A screen finished arriving: pictures no node of it shows give their
    // pixels back, and pages left empty are freed.
    void releaseUnusedPictures(engine::Node* scene);
    // Pages that hold no picture any more are freed.
    void freeEmptyPages();
    // The pictures the nodes show (and the canvases among them).
    void collectPictures(engine::Node* scene, std::unordered_set<const engine::Texture*>& used,
                         std::unordered_set<GLuint>* canvasesShown, bool visibleOnly);
    void prepareUploads(engine::Node* scene);
    struct Prepared {
        std::vector<uint8_t> premultiplied;
        int width = 0, height = 0;
        bool opaque = true, ready = false;
        // The slot kept on a page for a picture of the size its file claims.
        int page = 0, slotX = 0, slotY = 0, slotWidth = 0, slotHeight = 0;
    };
    // Slots kept for pictures still decoding: page, top, left, right.
    std::vector<std::array<int, 4>> keptSlots_;
    std::unordered_map<const engine::Texture*, Prepared> prepared_;
    uint64_t arrivingSerial_ = 0;  // the screen whose pictures were prepared last
    void withScissor(float x0, float y0, float x1, float y1, engine::Node* scene);
    // Draws the subtree into an offscreen picture the size of the current target.
    template <class DrawBody>
    Offscreen captureOffscreen(DrawBody&& body, int& recordId);
    void record(DrawRecord&& draw);

    // Where a picture lives: its own texture, or a rectangle of a shared page.
    struct Picture {
        GLuint texture = 0;
        int page = 0;  // 0: a texture of its own
        float u0 = 0, v0 = 0, uSpan = 1, vSpan = 1;
        bool opaque = false;
        int texelsWide = 0, texelsHigh = 0;  // of the GL texture; 0: unknown
    };
    struct Page {
        GLuint texture = 0;
        int cursorX = 0, shelfY = 0, shelfHeight = 0;
        // The shelves below the one being filled: where each starts, how tall.
        std::vector<std::pair<int, int>> fullShelves;
        uint64_t version = 0;
        bool closed = false;  // being emptied: takes no new pictures
    };
    Picture pictureFor(engine::Texture* texture);
    int placeOnPage(int w, int h, int& x, int& y);
    bool placeInFreedSlot(size_t page, int w, int h, int& x, int& y);
    void slotOf(const Picture& picture, int& x, int& y, int& w, int& h) const;
    void reclaimPages();
    void compactPages();
    // The next quads show this picture (uploaded on first use).
    void usePicture(engine::Texture* texture, engine::BlendFunc blend);
    CanvasTarget* canvasTarget(engine::RenderTexture& canvas);
    void evictUnseenCanvases();

    GLuint program_ = 0;
    GLint projectionUniform_ = -1;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    GLuint screenFramebuffer_ = 0;

    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    struct BatchState {
        GLuint texture = 0;
        engine::BlendFunc blend;
        int recordSource = 0;
        engine::Texture* recordImage = nullptr;
        bool flippedSource = false;
        int recordPage = 0;
        uint64_t content = 0;  // names the pixels sampled (damage survey)
    };
    static bool coversWhatIsBehind(const BatchState& state, const Picture& picture);
    bool texelPerPixel(const engine::Vec2 corners[4], const float us[2], const float vs[2]) const;
    BatchState batch_;             // of the quads waiting in vertices_
    BatchState pending_;           // of the next quad
    bool batchOpaque_ = true;      // every quad waiting replaces what is behind it
    bool batchTexelExact_ = true;  // every quad waiting shows a texel per pixel
    Picture pendingPicture_;       // of the next quad
    std::vector<Page> pages_;
    int pageSize_ = 0;
    std::unordered_map<const engine::Texture*, Picture> pictures_;
    std::vector<float> gridX_, gridY_, gridWavedX_;
    std::vector<Vertex> erasing_;
    Target target_;
    bool scissorOn_ = false;

    std::vector<Offscreen> offscreens_;  // one per nesting depth
    int offscreenDepth_ = 0;
    int nextRecordTarget_ = 1;
    std::unordered_map<GLuint, CanvasTarget> canvases_;
    std::unordered_map<uint64_t, CanvasHistory> canvasHistories_;  // by canvas creation serial
    std::vector<GLuint> ownedTextures_;
    uint64_t frame_ = 0;
    int drawCalls_ = 0;
    int drawCallsLastFrame_ = 0;
    int lastWidth_ = 0, lastHeight_ = 0;
    GLuint lastFramebuffer_ = 0;
    std::vector<DrawRecord>* recorder_ = nullptr;
    // Bounds of the vertices pushed while capturing (culls the wave grid's cells).
    float boundsMinX_ = 0, boundsMinY_ = 0, boundsMaxX_ = 0, boundsMaxY_ = 0;

    bool damageTracking_ = false;
    bool targetKeepsContents_ = false;
    bool drewLastFrame_ = false;
    bool surveying_ = false;
    bool surveyWhole_ = false;  // something this frame cannot be compared (a transition)
    int surveyCaptureDepth_ = 0;
    bool surveyClipped_ = false;
    float surveyClip_[4] = {0, 0, 0, 0};  // view units: x0, y0, x1, y1
    uint64_t captureHash_ = 0;
    std::vector<DrawItem> items_, previousItems_;
    // Parts of canvases whose pixels changed under an unchanged quad (view units).
    std::vector<DrawItem> canvasChanges_;
    void surveyCanvasChange(CanvasTarget& target, const engine::AffineTransform& world);
    // The survey's quads as they would be drawn, so that each damaged rectangle
    // is drawn from them instead of walking the scene again. Not when the frame
    // holds what only a walk draws (a wave, a transition) or uploads a picture.
    struct SurveyedQuad {
        BatchState state;
        Picture picture;
        Vertex corners[4];
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool covers = false;      // opaque over what is behind
        bool texelExact = false;  // a texel per pixel
        bool upright = false;     // neither turned nor slanted: it fills its bounds
    };
    void drawSurveyedQuads();
    std::vector<SurveyedQuad> surveyedQuads_;
    bool surveyReplayable_ = false;
    bool keptFrameValid_ = false;  // the kept frame holds the previous frame
    GLuint keptFramebuffer_ = 0;   // the framebuffer the kept frame lives in
    int keptWidth_ = 0, keptHeight_ = 0;
    Offscreen keptFrame_;  // own colour buffer when the target does not keep pixels
    std::vector<PixelRect> damage_;
    // Quads wholly outside this (view units) are dropped: the damaged rectangle.
    bool clipping_ = false;
    float clipMinX_ = 0, clipMinY_ = 0, clipMaxX_ = 0, clipMaxY_ = 0;
    PixelRect scissorRect_;
    bool countShading_ = false;
    uint64_t shaded_ = 0, shadedLastFrame_ = 0;
    uint64_t sceneSerial_ = 0;  // the screen that ran last frame
};

}  // namespace gles2
