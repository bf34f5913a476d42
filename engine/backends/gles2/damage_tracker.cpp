// damage_tracker.cpp - the survey's items, their comparison and the rectangles.
#include "gles2/damage_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gles2 {
namespace {

// How far ahead the comparison of two frames' items looks to find them in
// step again, how many rectangles a frame redraws at most, and the share of
// the target above which one whole redraw is cheaper.
constexpr size_t kDamageLookAhead = 24;
constexpr size_t kMaxDamageRects = 4;
constexpr double kWholeFrameShare = 0.7;
// Two rectangles closer than this (pixels of extra area) are drawn as one.
constexpr int64_t kMergeSlack = 48 * 48;

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pixels a rectangle (in pixel units) touches, inside the target: a pixel
// is touched only where its centre lies inside; one more for safety.
PixelRect pixelsOf(float x0, float y0, float x1, float y1, const PixelRect& target) {
    return {std::max(static_cast<int>(std::floor(x0)) - 1, 0),
            std::max(static_cast<int>(std::floor(y0)) - 1, 0),
            std::min(static_cast<int>(std::ceil(x1)) + 1, target.x1),
            std::min(static_cast<int>(std::ceil(y1)) + 1, target.y1)};
}

// Adds r to the rectangles, merging it with any it nearly touches, and then
// the two that grow least into one until at most kMaxDamageRects are left.
void addRect(std::vector<PixelRect>& rects, PixelRect r) {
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
}

}  // namespace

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

Bounds Bounds::none() {
    constexpr float kHuge = std::numeric_limits<float>::max();
    return {kHuge, kHuge, -kHuge, -kHuge};
}

void Bounds::add(float x0, float y0, float x1, float y1) {
    minX = std::min(minX, x0);
    minY = std::min(minY, y0);
    maxX = std::max(maxX, x1);
    maxY = std::max(maxY, y1);
}

// ------------------------------------------------------------------ the survey

void DamageTracker::beginSurvey() {
    items_.clear();
    changes_.clear();
    quads_.clear();
    replayable_ = true;
    whole_ = false;
    clip_ = {};
    surveying_ = true;
}

std::vector<PixelRect> DamageTracker::finishSurvey(const Target& target) {
    surveying_ = false;
    std::vector<PixelRect> damage = changedRects(target);
    std::swap(items_, previousItems_);
    keptFrameValid_ = true;
    return damage;
}

void DamageTracker::note(uint64_t hash, float minX, float minY, float maxX, float maxY) {
    if (clip_.on || captureDepth_ > 0) replayable_ = false;
    // Scissored: only the part inside counts. Not inside a wave, which may
    // move what lies outside into it.
    if (clip_.on && captureDepth_ == 0) {
        minX = std::max(minX, clip_.x0), minY = std::max(minY, clip_.y0);
        maxX = std::min(maxX, clip_.x1), maxY = std::min(maxY, clip_.y1);
        if (maxX <= minX || maxY <= minY) return;
    }
    if (captureDepth_ > 0) {
        captureHash_ = mixHash(captureHash_, hash);
        captured_.add(minX, minY, maxX, maxY);
        return;
    }
    items_.push_back({hash, minX, minY, maxX, maxY});
}

void DamageTracker::noteChange(float minX, float minY, float maxX, float maxY) {
    changes_.push_back({0, minX, minY, maxX, maxY});
}

DamageTracker::Capture DamageTracker::beginCapture() {
    replayable_ = false;
    const Capture outer{captureHash_, captured_};
    captureHash_ = 0x5eed;
    captured_ = Bounds::none();
    ++captureDepth_;
    return outer;
}

uint64_t DamageTracker::endCapture(const Capture& outer, Bounds& drawn) {
    --captureDepth_;
    drawn = captured_;
    const uint64_t hash = captureHash_;
    captureHash_ = outer.hash;
    captured_ = outer.bounds;
    return hash;
}

size_t DamageTracker::lastQuadFilling(float x0, float y0, float x1, float y1) const {
    for (size_t k = quads_.size(); k > 0; --k) {
        const SurveyedQuad& quad = quads_[k - 1];
        if (quad.covers && quad.upright && quad.minX <= x0 && quad.minY <= y0 && quad.maxX >= x1 &&
            quad.maxY >= y1)
            return k - 1;
    }
    return quads_.size();
}

void DamageTracker::keepFrameIn(GLuint framebuffer, int width, int height) {
    if (framebuffer == keptFramebuffer_ && width == keptWidth_ && height == keptHeight_) return;
    keptFrameValid_ = false;
    keptFramebuffer_ = framebuffer;
    keptWidth_ = width;
    keptHeight_ = height;
}

// ------------------------------------------------------------------ comparing

// The rectangles whose pixels differ from the kept frame's: the bounds of the
// items of either frame that the other lacks. Both lists are walked in drawing
// order; the items matched form a common subsequence, so outside the
// rectangles every pixel is covered by the same items in the same order.
std::vector<PixelRect> DamageTracker::changedRects(const Target& target) const {
    const PixelRect whole{0, 0, target.width, target.height};
    if (!keptFrameValid_ || whole_) return {whole};
    const float sx = static_cast<float>(target.width) / target.viewWidth;
    const float sy = static_cast<float>(target.height) / target.viewHeight;
    std::vector<PixelRect> rects;
    auto add = [&](const Item& item) {
        const PixelRect r = pixelsOf(item.x0 * sx, item.y0 * sy, item.x1 * sx, item.y1 * sy, whole);
        if (r.x1 > r.x0 && r.y1 > r.y0) addRect(rects, r);
    };
    const std::vector<Item>& before = previousItems_;
    const std::vector<Item>& now = items_;
    size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (i < before.size() && j < now.size() && before[i] == now[j]) {
            ++i, ++j;
            continue;
        }
        // The nearest pair ahead that matches puts the two lists in step again.
        bool found = false;
        for (size_t d = 1; d <= kDamageLookAhead && !found; ++d) {
            for (size_t a = 0; a <= d; ++a) {
                const size_t b = d - a;
                if (i + a < before.size() && j + b < now.size() && before[i + a] == now[j + b]) {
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
    for (const Item& change : changes_)
        add(change);
    int64_t total = 0;
    for (const PixelRect& r : rects)
        total += r.area();
    if (static_cast<double>(total) > kWholeFrameShare * static_cast<double>(whole.area()))
        return {whole};
    return rects;
}

}  // namespace gles2
