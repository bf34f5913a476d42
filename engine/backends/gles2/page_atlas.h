// page_atlas.h - shared pages of pictures, and the slots pictures take on them.
//
// A page is a square texture (2048 texels, or less where the GL allows less).
// Slots are placed on shelves, left to right and bottom to top; a slot given
// back leaves a gap in its full shelf that a picture about as tall takes again,
// so screens that come and go do not use up a page's shelves. A slot is the
// one record of where a picture lies (its border of one texel included);
// texture coordinates are derived from it.
//
//   Slot slot = atlas.placeOnOpenPage(w + 2, h + 2);   // page 0: no room
//   if (!slot.page) slot = atlas.placeOnNewPage(w + 2, h + 2);
//   atlas.upload(slot, premultipliedRows, w, h);
//   const UvRect uv = atlas.uvOf(slot);
//   atlas.release(slot);
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/image.h"

namespace gles2 {

// A rectangle of a page, in texels; page 0 is no slot.
struct Slot {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool placed() const { return page > 0; }
    bool operator==(const Slot&) const = default;
};

// Where the picture inside a slot lies in texture coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, uSpan = 1, vSpan = 1;
};

class PageAtlas {
  public:
    // Texels a side of every page (asks the GL once).
    int pageSize();
    // Whether a slot of w x h may go on a page at all.
    bool fits(int width, int height) { return width <= pageSize() / 2 && height <= pageSize() / 2; }

    // A slot on a page that has room and is not closed; no page is emptied or made.
    Slot placeOnOpenPage(int width, int height);
    // A slot on a page made for it (one freed earlier is made again first).
    Slot placeOnNewPage(int width, int height);
    void release(const Slot& slot);
    // Pages not marked live lose every slot: they are filled again from the start.
    void emptyPages(const std::vector<bool>& live);
    // Pages that hold no slot give their texture back.
    void freeEmptyPages();

    // The picture's rows into its slot, its edge repeated once around it.
    void upload(const Slot& slot, const uint8_t* rows, int width, int height);
    UvRect uvOf(const Slot& slot) const;

    // Compaction: sparse pages are closed (they take no new slots) while their
    // slots move to other pages; false when moving would not save a page.
    bool closeSparsePages(double sparseShare);
    bool closed(int page) const { return pages_[index(page)].closed; }
    void copy(const Slot& from, const Slot& to);
    // Ends the copies and the closing; the framebuffer given is bound again.
    void finishCompaction(GLuint framebuffer);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    GLuint texture(int page) const { return pages_[index(page)].texture; }
    uint64_t version(int page) const;
    // The page's texels as uploaded, row 0 (v = 0) first; the framebuffer given is bound again.
    bool read(int page, engine::Image& out, GLuint framebuffer);
    size_t bytes() const;
    int pagesInUse() const;

    // The context was lost: its names are gone, nothing is deleted.
    void forget() { pages_.clear(); }
    void release();

  private:
    struct Page {
        GLuint texture = 0;
        int cursorX = 0, shelfY = 0, shelfHeight = 0;
        // The shelves below the one being filled: where each starts, how tall.
        std::vector<std::pair<int, int>> fullShelves;
        std::vector<Slot> slots;  // taken
        uint64_t version = 0;
        bool closed = false;  // being emptied: takes no new pictures
    };
    static size_t index(int page) { return static_cast<size_t>(page - 1); }
    bool placeOnShelf(Page& page, int width, int height, Slot& slot);
    bool placeInFreedGap(const Page& page, int width, int height, Slot& slot);
    Slot take(size_t page, Slot slot);

    std::vector<Page> pages_;
    int pageSize_ = 0;
    GLuint copyFramebuffer_ = 0;
};

}  // namespace gles2
