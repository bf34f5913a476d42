// render_targets.cpp - canvases, offscreen pictures and the kept frame.
#include "gles2/render_targets.h"

#include <algorithm>
#include <cmath>

namespace gles2 {
namespace {

// A canvas not met in the scene for this many drawn frames gives its pixels back.
constexpr uint64_t kCanvasKeepFrames = 120;

// The names stay in the entry, so callers must erase, clear or overwrite it afterwards.
void deleteCanvas(CanvasTarget& canvas) {
    glDeleteFramebuffers(1, &canvas.framebuffer);
    glDeleteTextures(1, &canvas.texture);
}

}  // namespace

CanvasTarget* RenderTargets::findCanvas(const engine::RenderTexture& canvas, uint64_t frame) {
    auto found = canvases_.find(canvas.creationSerial());
    if (found == canvases_.end()) return nullptr;
    // Being found is what keeps a canvas alive: evictUnseen measures its age from this frame.
    found->second.lastSeenFrame = frame;
    return &found->second;
}

CanvasTarget* RenderTargets::makeCanvas(const engine::RenderTexture& canvas, uint64_t frame) {
    GLuint texture = 0, framebuffer = 0;
    const int w = canvas.pixelWidth(), h = canvas.pixelHeight();
    if (!newRenderTarget(w, h, texture, framebuffer)) {
        // Either name may still be 0 here, which GL ignores when deleting.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return nullptr;
    }
    // A new canvas starts transparent.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    static uint64_t generations = 0;
    // Call this only after findCanvas gave nullptr: an entry already here would lose its GL names
    // undeleted.
    CanvasTarget& entry = canvases_[canvas.creationSerial()];
    // The fields not listed take their defaults, so the entry is fresh and wholly changed. Its
    // generation is at least 1 while surveyedGeneration is 0, so the first survey sees a change.
    entry = {texture, framebuffer, w, h, frame, ++generations};
    return &entry;
}

// Leaves lastSeenFrame alone, so reading a canvas back does not prolong its life.
const CanvasTarget* RenderTargets::canvas(const engine::RenderTexture& canvas) const {
    auto found = canvases_.find(canvas.creationSerial());
    return found == canvases_.end() ? nullptr : &found->second;
}

CanvasHistory& RenderTargets::history(const engine::RenderTexture& canvas, uint64_t frame) {
    CanvasHistory& history = histories_[canvas.creationSerial()];
    history.lastSeenFrame = frame;
    return history;
}

void RenderTargets::evictUnseen(uint64_t frame) {
    for (auto it = canvases_.begin(); it != canvases_.end();) {
        // A canvas last seen in frame 10 stays through frame 130 and goes in frame 131. Adding to
        // the older frame avoids the unsigned wrap a subtraction could give.
        if (it->second.lastSeenFrame + kCanvasKeepFrames < frame) {
            deleteCanvas(it->second);
            it = canvases_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(histories_, [&](const auto& entry) {
        return entry.second.lastSeenFrame + kCanvasKeepFrames < frame;
    });
}

// Histories are left to evictUnseen, which drops them by age.
void RenderTargets::keepOnlyCanvases(const std::unordered_set<uint64_t>& shown) {
    for (auto it = canvases_.begin(); it != canvases_.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        deleteCanvas(it->second);
        it = canvases_.erase(it);
    }
}

Offscreen& RenderTargets::offscreen(size_t depth, int width, int height) {
    // Growing the vector may move its elements, so a reference to a shallower picture does not
    // outlive a request for a deeper one; captureOffscreen keeps a copy.
    if (offscreens_.size() <= depth) offscreens_.resize(depth + 1);
    resizeOffscreen(offscreens_[depth], width, height);
    return offscreens_[depth];
}

Offscreen& RenderTargets::keptFrame(int width, int height) {
    resizeOffscreen(keptFrame_, width, height);
    return keptFrame_;
}

size_t RenderTargets::canvasBytes() const {
    size_t bytes = 0;
    for (const auto& [serial, canvas] : canvases_)
        bytes += static_cast<size_t>(canvas.width) * canvas.height * 4;
    return bytes;
}

size_t RenderTargets::frameBytes() const {
    size_t bytes = static_cast<size_t>(keptFrame_.width) * keptFrame_.height * 4;
    for (const Offscreen& o : offscreens_)
        bytes += static_cast<size_t>(o.width) * o.height * 4;
    return bytes;
}

// The histories stay on purpose: applyCanvasDraws replays them into canvases made in the new
// context.
void RenderTargets::forget() {
    canvases_.clear();
    offscreens_.clear();
    keptFrame_ = {};
}

void RenderTargets::release() {
    for (auto& [serial, canvas] : canvases_)
        deleteCanvas(canvas);
    for (Offscreen& o : offscreens_)
        deleteOffscreen(o);
    deleteOffscreen(keptFrame_);
    forget();
}

void CanvasTarget::noteChanged(float x0, float y0, float x1, float y1) {
    if (changedWhole) return;
    // An empty rectangle means nothing is noted yet. Corners (0,0), (10,0), (0,20), (10,20) noted
    // in turn give 0..1 by 0..1 first, then grow to 0..10 by 0..20.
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

bool CanvasTarget::takeChange(float& x0, float& y0, float& x1, float& y1) {
    x0 = 0, y0 = 0, x1 = static_cast<float>(width), y1 = static_cast<float>(height);
    if (!changedWhole) {
        // On a canvas 100 wide, a change from 10.4 to 20.2 gives 9 to 22. One lying wholly past
        // the edge, 110 to 120, gives 109 to 100, and the result is false.
        x0 = std::max(x0, std::floor(changedX0) - 1);
        y0 = std::max(y0, std::floor(changedY0) - 1);
        x1 = std::min(x1, std::ceil(changedX1) + 1);
        y1 = std::min(y1, std::ceil(changedY1) + 1);
    }
    // Must be cleared with the rectangle, or noteChanged would keep returning early and every
    // later change would count as the whole canvas.
    changedWhole = false;
    changedX0 = changedY0 = changedX1 = changedY1 = 0;
    return x1 > x0 && y1 > y0;
}

}  // namespace gles2
