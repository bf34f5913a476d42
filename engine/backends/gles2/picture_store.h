// picture_store.h - the pictures the renderer holds, and where each lives.
//
// A picture up to half a page a side lies in a slot of the page atlas; a larger
// one has a texture of its own. Each is held with the serial and version of
// the engine texture it was made from, so a texture whose pixels changed (or a
// new texture at the address of one that went) is uploaded again. A screen's
// pictures get their slots largest first before they decode side by side, so
// they land the same way every time, whichever decode ends first. A page that
// holds no picture still shown is emptied before a new page is made.
//
//   const Picture* picture = store.find(texture);
//   if (!picture) picture = &store.upload(texture);   // decodes on this thread
//   store.prepare(screenPictures);                     // decodes side by side
//   store.releaseUnused(shown);                        // a screen arrived
//   store.compact(framebuffer);
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/texture.h"
#include "gles2/decoder_pool.h"
#include "gles2/page_atlas.h"

namespace gles2 {

// A picture the renderer holds: on a page (slot), or a texture of its own.
struct Picture {
    Slot slot;
    GLuint texture = 0;  // of its own; 0 on a page
    int width = 0, height = 0;
    bool opaque = false;
    uint64_t serial = 0, version = 0;  // of the engine texture uploaded
    bool shows(const engine::Texture& texture) const {
        return serial == texture.serial() && version == texture.version();
    }
};

class PictureStore {
  public:
    // The picture held for the texture as it is now; nullptr when none.
    const Picture* find(const engine::Texture* texture) const;
    // Decodes the texture's pixels here and uploads them.
    const Picture& upload(engine::Texture* texture);
    // Uploads the pictures (none of them held yet), decoded side by side when
    // there are two or more; the rest wait for their first draw.
    void prepare(std::vector<engine::Texture*> textures);
    // Pictures of textures neither shown nor resident (or gone from the cache)
    // give their pixels back; pages left empty are freed.
    void releaseUnused(const std::unordered_set<const engine::Texture*>& shown);
    // Pages left sparse give their pictures to fewer pages (copied on the GPU);
    // the framebuffer given is bound again.
    void compact(GLuint framebuffer);

    PageAtlas& atlas() { return atlas_; }
    const PageAtlas& atlas() const { return atlas_; }
    // Bytes of the pictures with textures of their own.
    size_t ownTextureBytes() const;

    // The context was lost: its names are gone, nothing is deleted.
    void forget();
    void release();

  private:
    // Uploads the decoded picture: into the slot kept for it when the size
    // matches, else a place of its own choosing. Whether it took the slot.
    bool upload(engine::Texture* texture, DecodedPicture&& decoded, const Slot& kept);
    Slot place(int width, int height);
    void forgetPicture(const Picture& picture);
    void reclaimPages();

    PageAtlas atlas_;
    std::unordered_map<const engine::Texture*, Picture> pictures_;
    std::vector<Slot> keptSlots_;  // kept for pictures still decoding
};

}  // namespace gles2
