// page_atlas.cpp - placing, uploading, emptying and compacting pages.
#include "gles2/page_atlas.h"

#include <algorithm>
#include <cmath>

#include "gles2/gl_objects.h"

namespace gles2 {
namespace {

// Pictures up to half this size share pages of this size (texels).
constexpr int kPageSize = 2048;

}  // namespace

int PageAtlas::pageSize() {
    if (pageSize_ == 0) {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        pageSize_ = std::min(kPageSize, static_cast<int>(largest));
    }
    return pageSize_;
}

// ------------------------------------------------------------------ placing

Slot PageAtlas::take(size_t page, Slot slot) {
    slot.page = static_cast<int>(page) + 1;
    pages_[page].slots.push_back(slot);
    return slot;
}

Slot PageAtlas::placeOnOpenPage(int width, int height) {
    if (!fits(width, height)) return {};
    Slot slot{0, 0, 0, width, height};
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].texture && !pages_[i].closed &&
            (placeInFreedGap(pages_[i], width, height, slot) ||
             placeOnShelf(pages_[i], width, height, slot)))
            return take(i, slot);
    return {};
}

Slot PageAtlas::placeOnNewPage(int width, int height) {
    if (!fits(width, height)) return {};
    // A page freed when a screen left is made again before a new one is added.
    auto freed =
        std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return !p.texture; });
    if (freed == pages_.end()) freed = pages_.insert(pages_.end(), Page{});
    freed->texture = newTexture(pageSize_, pageSize_, nullptr);
    ++freed->version;
    Slot slot{0, 0, 0, width, height};
    if (!placeOnShelf(*freed, width, height, slot)) return {};
    return take(static_cast<size_t>(freed - pages_.begin()), slot);
}

// The shelf being filled, or a new one above it when the picture does not fit
// beside the last; the shelf given up is full from then on.
bool PageAtlas::placeOnShelf(Page& page, int width, int height, Slot& slot) {
    if (page.cursorX + width > pageSize_) {
        if (page.shelfHeight > 0) page.fullShelves.emplace_back(page.shelfY, page.shelfHeight);
        page.shelfY += page.shelfHeight;
        page.cursorX = page.shelfHeight = 0;
    }
    if (page.shelfY + height > pageSize_) return false;
    slot.x = page.cursorX;
    slot.y = page.shelfY;
    page.cursorX += width;
    page.shelfHeight = std::max(page.shelfHeight, height);
    return true;
}

// A full shelf as tall as the picture or a little taller, where slots given
// back left a gap wide enough: the page takes the picture without growing.
bool PageAtlas::placeInFreedGap(const Page& page, int width, int height, Slot& slot) {
    if (page.fullShelves.empty()) return false;
    int bestShelf = -1, bestX = 0, bestHeight = 0;
    for (const auto& [shelfY, shelfHeight] : page.fullShelves) {
        if (shelfHeight < height || shelfHeight > height + height / 2 + 8) continue;
        if (bestShelf >= 0 && shelfHeight >= bestHeight) continue;
        std::vector<std::pair<int, int>> used;
        for (const Slot& taken : page.slots)
            if (taken.y == shelfY) used.emplace_back(taken.x, taken.x + taken.width);
        std::sort(used.begin(), used.end());
        int from = 0;
        bool found = false;
        for (const auto& [x0, x1] : used) {
            if (x0 - from >= width) {
                found = true;
                break;
            }
            from = std::max(from, x1);
        }
        if (!found && pageSize_ - from >= width) found = true;
        if (found) bestShelf = shelfY, bestX = from, bestHeight = shelfHeight;
    }
    if (bestShelf < 0) return false;
    slot.x = bestX;
    slot.y = bestShelf;
    return true;
}

void PageAtlas::release(const Slot& slot) {
    if (!slot.placed() || slot.page > pageCount()) return;
    std::vector<Slot>& slots = pages_[index(slot.page)].slots;
    if (auto found = std::find(slots.begin(), slots.end(), slot); found != slots.end())
        slots.erase(found);
}

void PageAtlas::emptyPages(const std::vector<bool>& live) {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (live[i]) continue;
        Page& page = pages_[i];
        page.cursorX = page.shelfY = page.shelfHeight = 0;
        page.fullShelves.clear();
        page.slots.clear();
        ++page.version;
    }
}

void PageAtlas::freeEmptyPages() {
    for (Page& page : pages_) {
        if (!page.slots.empty() || !page.texture) continue;
        glDeleteTextures(1, &page.texture);
        const uint64_t version = page.version + 1;
        page = Page{};
        page.version = version;
    }
}

// ------------------------------------------------------------------ pixels

void PageAtlas::upload(const Slot& slot, const uint8_t* rows, int width, int height) {
    // One texel of border repeats the picture's edge, so filtering at the
    // edge sees what clamping a picture of its own would.
    // Uploaded as the picture, its two edge rows and its two edge columns:
    // no framed copy of the whole picture is held at once.
    Page& page = pages_[index(slot.page)];
    const int x = slot.x, y = slot.y, w = width, h = height;
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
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
    ++page.version;
}

UvRect PageAtlas::uvOf(const Slot& slot) const {
    const float size = static_cast<float>(pageSize_);
    return {static_cast<float>(slot.x + 1) / size, static_cast<float>(slot.y + 1) / size,
            static_cast<float>(slot.width - 2) / size, static_cast<float>(slot.height - 2) / size};
}

// ------------------------------------------------------------------ compaction

bool PageAtlas::closeSparsePages(double sparseShare) {
    if (pageSize_ == 0) return false;
    const double size = pageSize_;
    std::vector<double> liveArea(pages_.size(), 0);
    for (size_t i = 0; i < pages_.size(); ++i)
        for (const Slot& slot : pages_[i].slots)
            liveArea[i] += static_cast<double>(slot.width) * slot.height;
    double sparseArea = 0;
    int sparsePages = 0;
    for (size_t i = 0; i < pages_.size(); ++i) {
        pages_[i].closed =
            pages_[i].texture && liveArea[i] > 0 && liveArea[i] < sparseShare * size * size;
        if (pages_[i].closed) sparseArea += liveArea[i], ++sparsePages;
    }
    // Only worth it when the pictures end up on fewer pages.
    const int needed = static_cast<int>(std::ceil(sparseArea / (0.85 * size * size)));
    if (sparsePages < 2 || needed >= sparsePages) {
        for (Page& page : pages_)
            page.closed = false;
        return false;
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
    return true;
}

// Texel for texel on the GPU, border and all.
void PageAtlas::copy(const Slot& from, const Slot& to) {
    if (!copyFramebuffer_) {
        glGenFramebuffers(1, &copyFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, copyFramebuffer_);
    }
    Page& target = pages_[index(to.page)];
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           pages_[index(from.page)].texture, 0);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, to.x, to.y, from.x, from.y, from.width, from.height);
    ++target.version;
}

void PageAtlas::finishCompaction(GLuint framebuffer) {
    if (copyFramebuffer_) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDeleteFramebuffers(1, &copyFramebuffer_);
        copyFramebuffer_ = 0;
    }
    for (Page& page : pages_)
        page.closed = false;
}

// ------------------------------------------------------------------ reading

uint64_t PageAtlas::version(int page) const {
    return page > 0 && page <= pageCount() ? pages_[index(page)].version : 0;
}

bool PageAtlas::read(int page, engine::Image& out, GLuint framebuffer) {
    if (page <= 0 || page > pageCount()) return false;
    GLuint reading = 0;
    glGenFramebuffers(1, &reading);
    glBindFramebuffer(GL_FRAMEBUFFER, reading);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           pages_[index(page)].texture, 0);
    out.width = out.height = pageSize_;
    out.rgba.resize(static_cast<size_t>(pageSize_) * pageSize_ * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pageSize_, pageSize_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDeleteFramebuffers(1, &reading);
    return glGetError() == GL_NO_ERROR;
}

size_t PageAtlas::bytes() const {
    return static_cast<size_t>(pagesInUse()) * pageSize_ * pageSize_ * 4;
}

int PageAtlas::pagesInUse() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture; }));
}

void PageAtlas::release() {
    for (Page& page : pages_)
        if (page.texture) glDeleteTextures(1, &page.texture);
    forget();
}

}  // namespace gles2
