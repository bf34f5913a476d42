// render_targets.h - the pictures the renderer draws into besides the screen.
//
// Canvases keep their pixels while they are shown (and a while after: one
// not met in the scene for kCanvasKeepFrames drawn frames gives them back),
// with what each was drawn with since its last clear, so that its pixels can
// be made again when the context loses them. Offscreen pictures for effects
// (a wave over a subtree, the page turn) are one per nesting depth, the size
// of the target; the kept frame of damage tracking is one more.
//
//   CanvasTarget* pixels = targets.findCanvas(canvas, frame);
//   if (!pixels) pixels = targets.makeCanvas(canvas, frame);   // transparent
//   Offscreen& effect = targets.offscreen(depth, width, height);
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render_texture.h"
#include "gles2/gl_objects.h"

namespace gles2 {

struct CanvasTarget {
    GLuint texture = 0, framebuffer = 0;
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
    // The changed part, a texel wider on each side (filtering reads the
    // neighbours), and forgets it; false when nothing changed.
    bool takeChange(float& x0, float& y0, float& x1, float& y1);
};

// What a canvas was drawn with since its last clear.
struct CanvasHistory {
    std::vector<engine::CanvasDraw> draws;
    uint64_t lastSeenFrame = 0;
};

class RenderTargets {
  public:
    // The canvas's pixels, seen in this frame; nullptr before they are made.
    CanvasTarget* findCanvas(const engine::RenderTexture& canvas, uint64_t frame);
    // Pixels made for the canvas, transparent; nullptr when the driver refuses
    // them. Leaves the canvas's framebuffer bound.
    CanvasTarget* makeCanvas(const engine::RenderTexture& canvas, uint64_t frame);
    // The canvas's pixels as they are; nullptr before they are made.
    const CanvasTarget* canvas(const engine::RenderTexture& canvas) const;
    CanvasHistory& history(const engine::RenderTexture& canvas, uint64_t frame);
    // Canvases (and histories) not seen for kCanvasKeepFrames frames go.
    void evictUnseen(uint64_t frame);
    // Canvases of no node of the running screen go (by the nodes' creation serials).
    void keepOnlyCanvases(const std::unordered_set<uint64_t>& shown);

    // The offscreen picture of this nesting depth, w x h.
    Offscreen& offscreen(size_t depth, int width, int height);
    // The frame kept between damage-tracked frames, w x h.
    Offscreen& keptFrame(int width, int height);

    size_t canvasBytes() const;
    size_t frameBytes() const;

    // The context was lost: its names are gone, nothing is deleted.
    void forget();
    void release();

  private:
    // By the canvas node's creation serial.
    std::unordered_map<uint64_t, CanvasTarget> canvases_;
    std::unordered_map<uint64_t, CanvasHistory> histories_;
    std::vector<Offscreen> offscreens_;  // one per nesting depth
    Offscreen keptFrame_;
};

}  // namespace gles2
