// damage_tracker.h - what changed between two frames, and the quads to draw it again.
//
// Each frame is first surveyed: every quad (or waved subtree) the scene would
// draw is noted as an item (a hash of its picture, place, colour and blend,
// and its bounds), in drawing order, without drawing anything. Compared with
// the last frame's items, the ones either frame lacks give the rectangles to
// draw again (at most kMaxDamageRects; the whole frame when they would cover
// most of it). Where nothing only a scene walk can draw is in the frame (a
// wave, a transition, an upload), the survey's quads are kept and replayed
// for each rectangle instead of walking the scene again.
//
//   tracker.beginSurvey();
//   ... tracker.note(hash, bounds) and tracker.addQuad(quad) for each quad ...
//   std::vector<PixelRect> damage = tracker.finishSurvey(target);
//   for (rect : damage) for (k = tracker.firstQuadShowing(rect); ...) replay(tracker.quads()[k]);
#pragma once

#include <cstdint>
#include <vector>

#include "gles2/batcher.h"

namespace gles2 {

// Folds v into the hash h.
uint64_t mixHash(uint64_t h, uint64_t v);
uint64_t bitsOf(float f);

// Bounds in view units; empty while max < min.
struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    static Bounds none();
    void add(float x0, float y0, float x1, float y1);
    bool empty() const { return maxX < minX; }
};

// One quad of the frame as the survey saw it, ready to be drawn again.
struct SurveyedQuad {
    BatchState state;
    Vertex corners[4];
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool covers = false;      // opaque over what is behind
    bool texelExact = false;  // a texel per pixel
    bool upright = false;     // neither turned nor slanted: it fills its bounds
};

class DamageTracker {
  public:
    void beginSurvey();
    bool surveying() const { return surveying_; }
    // The rectangles that changed since the kept frame, in the target's pixels;
    // the items become the kept frame's.
    std::vector<PixelRect> finishSurvey(const Target& target);

    // Something in the frame only a scene walk draws: no replay this frame.
    void cannotReplay() { replayable_ = false; }
    bool replayable() const { return replayable_; }
    // Something in the frame that cannot be compared: the whole frame is drawn.
    void compareNothing() { whole_ = true; }

    void note(uint64_t hash, float minX, float minY, float maxX, float maxY);
    // A part of the frame (view units) whose pixels changed under an item that
    // did not: a canvas drawn into. It is damage of this frame.
    void noteChange(float minX, float minY, float maxX, float maxY);
    // Whether what is noted now is compared plainly: outside waves and clips,
    // where a canvas's pixels are part of the item that holds them.
    bool plainSurvey() const { return surveying_ && captureDepth_ == 0 && !clip_.on; }
    void addQuad(const SurveyedQuad& quad) { quads_.push_back(quad); }
    const std::vector<SurveyedQuad>& quads() const { return quads_; }
    // Under the last upright opaque quad that fills the rectangle (view units)
    // nothing shows: replay starts there. quads().size() when none fills it.
    size_t lastQuadFilling(float x0, float y0, float x1, float y1) const;

    // Scissored (a transition's incoming screen): only what lies inside counts.
    struct Clip {
        bool on = false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Clip clip() const { return clip_; }
    void setClip(const Clip& clip) { clip_ = clip; }

    // A waved subtree becomes one item: what is noted inside it is folded into
    // one hash and bounds. Captures nest: each returns the one it is inside.
    struct Capture {
        uint64_t hash = 0;
        Bounds bounds;
    };
    Capture beginCapture();
    // The hash of what was noted since the matching beginCapture, and its bounds.
    uint64_t endCapture(const Capture& outer, Bounds& drawn);

    // The kept frame lives in this framebuffer of this size: another one holds nothing yet.
    void keepFrameIn(GLuint framebuffer, int width, int height);
    // The kept frame was drawn over (or lost its pixels): the next frame is drawn whole.
    void forgetKeptFrame() { keptFrameValid_ = false; }
    void drewOver(GLuint framebuffer) {
        if (framebuffer == keptFramebuffer_) keptFrameValid_ = false;
    }

  private:
    // One quad (or effect) of the frame as the survey saw it.
    struct Item {
        uint64_t hash = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounds in view units
        bool operator==(const Item&) const = default;
    };
    std::vector<PixelRect> changedRects(const Target& target) const;

    bool surveying_ = false;
    bool whole_ = false;
    bool replayable_ = false;
    Clip clip_;
    int captureDepth_ = 0;
    uint64_t captureHash_ = 0;
    Bounds captured_;
    std::vector<Item> items_, previousItems_;
    std::vector<Item> changes_;  // parts changed under unchanged items (noteChange)
    std::vector<SurveyedQuad> quads_;
    bool keptFrameValid_ = false;  // the kept frame holds the previous frame
    GLuint keptFramebuffer_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0;
};

}  // namespace gles2
