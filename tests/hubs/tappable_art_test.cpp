// tappable_art_test.cpp - what looks tappable is tappable, over the three hubs
// and the level map: every untidy thing drawn (each separate object of an
// untidy picture) opens its task when its middle is tapped, and under the middle
// of every hotspot lies something drawn as untidy (it covers much of its box).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/game.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/image.h"
#include "engine/sprite.h"
#include "frontend/Main_playarea.h"
#include "game_test_support.h"
#include "headless/harness.h"
#include "hubs/book_backview.h"
#include "hubs/cloth_backview.h"
#include "hubs/shoes_backview.h"

namespace {

using engine::Rect;
using engine::Vec2;
using game_tests::worldBox;

constexpr int kOpaque = 128;          // alpha from which a pixel shows the object
constexpr int kCell = 4;              // picture pixels per cell when objects are found
constexpr int kMinCells = 30;         // smaller specks (crumbs, motes) are not objects
constexpr int kGrid = 12;             // points across a hotspot, each way
constexpr float kMostlyDrawn = 0.4f;  // the share of a hotspot untidy art must cover

void collect(engine::Node* node, const std::string& image, std::vector<engine::Sprite*>& out) {
    if (auto* s = dynamic_cast<engine::Sprite*>(node); s && s->image() == image) out.push_back(s);
    for (engine::Node* child : node->children())
        collect(child, image, out);
}

std::vector<engine::Sprite*> spritesOf(const std::string& image) {
    std::vector<engine::Sprite*> out;
    collect(engine::Director::instance().runningScene(), image, out);
    return out;
}

const engine::Image& pictureOf(const std::string& image) {
    static std::map<std::string, engine::Image> cache;
    auto [it, added] = cache.try_emplace(image);
    if (added) {
        auto path = engine::assetFolders().find(image);
        std::string why;
        EXPECT_TRUE(path && engine::loadPng(*path, it->second, &why)) << image << ": " << why;
    }
    return it->second;
}

// The picture's pixel under a world point, or alpha 0 outside it.
int alphaAt(engine::Sprite* s, Vec2 world) {
    const engine::Image& img = pictureOf(s->image());
    const Vec2 local = s->worldToNodeTransform().apply(world);
    const int x = static_cast<int>(local.x * img.width / s->contentSize().width);
    const int y = static_cast<int>((1 - local.y / s->contentSize().height) * img.height);
    if (img.empty() || x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
}

// The middles of the separate objects an untidy picture draws, in the sprite's
// own points: its opaque cells grouped into connected pieces, each piece's
// middle cell.
std::vector<Vec2> objectMiddles(engine::Sprite* s) {
    const engine::Image& img = pictureOf(s->image());
    const int cw = (img.width + kCell - 1) / kCell, ch = (img.height + kCell - 1) / kCell;
    std::vector<int> piece(static_cast<size_t>(cw) * ch, -1);
    std::vector<char> opaque(piece.size(), 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] >= kOpaque)
                opaque[(y / kCell) * cw + x / kCell] = 1;
    std::vector<Vec2> middles;
    for (int start = 0; start < static_cast<int>(piece.size()); ++start) {
        if (!opaque[start] || piece[start] >= 0) continue;
        std::vector<int> cells{start}, todo{start};
        piece[start] = start;
        while (!todo.empty()) {
            const int c = todo.back();
            todo.pop_back();
            const int cx = c % cw, cy = c / cw;
            const int next[] = {cx > 0 ? c - 1 : -1, cx + 1 < cw ? c + 1 : -1, cy > 0 ? c - cw : -1,
                                cy + 1 < ch ? c + cw : -1};
            for (int n : next)
                if (n >= 0 && opaque[n] && piece[n] < 0) {
                    piece[n] = start;
                    cells.push_back(n);
                    todo.push_back(n);
                }
        }
        if (static_cast<int>(cells.size()) < kMinCells) continue;
        double sx = 0, sy = 0;
        for (int c : cells)
            sx += c % cw, sy += c / cw;
        sx /= cells.size(), sy /= cells.size();
        // The piece's own cell nearest its centroid: a ring's middle is not the ring.
        int best = cells.front();
        double bestD = 1e18;
        for (int c : cells) {
            const double d = (c % cw - sx) * (c % cw - sx) + (c / cw - sy) * (c / cw - sy);
            if (d < bestD) bestD = d, best = c;
        }
        const float px = (best % cw + 0.5f) * kCell, py = (best / cw + 0.5f) * kCell;
        const engine::Size sz = s->contentSize();
        middles.push_back({px * sz.width / img.width, (1 - py / img.height) * sz.height});
    }
    return middles;
}

struct Untidy {
    std::string image;  // a picture of the screen drawn as untidy
    const char* opens;  // the screen a tap on any of its objects opens
};

struct ScreenCase {
    const char* name;
    std::function<engine::Scene*()> build;
    double touchOn;     // seconds until the screen takes touches
    double opensAfter;  // seconds from a tap to the new screen
    std::vector<Untidy> drawn;
    // The nodes whose boxes the screen tests touches against.
    std::function<std::vector<engine::Node*>(engine::Node* screen)> hotspots;
};

std::vector<engine::Node*> byImage(std::initializer_list<const char*> images) {
    std::vector<engine::Node*> out;
    for (const char* image : images)
        for (engine::Sprite* s : spritesOf(image))
            out.push_back(s);
    return out;
}

const std::vector<ScreenCase>& screens() {
    static const std::vector<ScreenCase> table = {
        {"shoe room",
         [] { return shoes_backview::scene(); },
         2.1,
         0.1,
         {{"zoom-view_image for sofa.png", "sofa_cleanview"}, {"zoom-view.png", "shoes_view"}},
         [](engine::Node*) {
             return byImage({"zoom-view_image for sofa.png", "zoom-view.png"});
         }},
        {"living room",
         [] { return book_backview::scene(); },
         2.1,
         0.1,
         {{"book_zoon_in_out.png", "Book_area"},
          {"dvd_for _main_screen_dirty.png", "dvd_view"},
          {"dust_Zoom_in_out.png", "dust_view"},
          {"window_dust.png", "window_cleanview"},
          {"dust_floor_Zoom.png", "floor_cleanview"}},
         [](engine::Node* screen) {
             auto* hub = dynamic_cast<book_backview*>(screen);
             std::vector<engine::Node*> out;
             for (int s = 0; hub && s < book_backview::kSpotCount; ++s)
                 out.push_back(hub->hotspot(static_cast<book_backview::Spot>(s)));
             return out;
         }},
        {"bedroom",
         [] { return cloth_backview::scene(); },
         1.6,
         0.1,
         {{"zoom-view_cloth.png", "cloth_view"},
          {"zoom-view_bed.png", "bed_cloth_view"},
          {"mirror_dust.png", "mirror_cleanview"},
          {"fame_upar.png", "mirror_view"},
          {"down-frame.png", "mirror_view"}},
         [](engine::Node* screen) {
             auto* hub = dynamic_cast<cloth_backview*>(screen);
             std::vector<engine::Node*> out;
             if (!hub) return out;
             using R = cloth_backview;
             for (R::Row r : {R::cupboard_hotspot, R::bed_hotspot_bed, R::bed_hotspot_gift,
                              R::bed_hotspot_cloth5, R::bed_hotspot_cloth1, R::bed_hotspot_cloth4,
                              R::bed_hotspot_cloth6_floor, R::bed_hotspot_cloth6_bed, R::box,
                              R::dusty_mirror, R::upper_frame_untidy, R::lower_frame_untidy})
                 out.push_back(hub->row(r));
             return out;
         }},
        {"level map",
         [] { return Main_playarea::scene(); },
         7.1,  // the map has scrolled to the first house
         1.7,  // the house's particles play first
         {{"image_1.png", "shoes_backview"},
          {"image_2.png", "book_backview"},
          {"image_3.png", "cloth_backview"}},
         [](engine::Node*) { return byImage({"Dust_backgroung.png"}); }},
    };
    return table;
}

class TappableArt : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    engine::Node* enter() {
        const ScreenCase& screen = screens()[GetParam()];
        engine::Director::instance().replaceScene(screen.build());
        h.frame();
        h.advance(screen.touchOn);
        return h.screenNode();
    }
    headless::Harness h;
};

// The untidy pictures with the parts drawn with them (their children's
// pictures), each part opening what its picture opens.
std::vector<Untidy> withParts(const std::vector<Untidy>& drawn) {
    std::vector<Untidy> out = drawn;
    std::function<void(engine::Node*, const char*)> addParts = [&](engine::Node* n,
                                                                   const char* opens) {
        for (engine::Node* child : n->children()) {
            if (auto* s = dynamic_cast<engine::Sprite*>(child); s && s->isVisible())
                out.push_back({s->image(), opens});
            addParts(child, opens);
        }
    };
    for (const Untidy& u : drawn)
        for (engine::Sprite* s : spritesOf(u.image))
            addParts(s, u.opens);
    return out;
}

TEST_P(TappableArt, EveryUntidyObjectDrawnOpensItsTask) {
    const ScreenCase& screen = screens()[GetParam()];
    ASSERT_NE(enter(), nullptr);
    for (const Untidy& u : withParts(screen.drawn)) {
        ASSERT_NE(enter(), nullptr);
        const std::vector<engine::Sprite*> sprites = spritesOf(u.image);
        ASSERT_FALSE(sprites.empty()) << u.image << " is not on the screen";
        const std::vector<Vec2> middles = objectMiddles(sprites.front());
        // Each tap opens a task; the screen is built afresh for the next one.
        ASSERT_FALSE(middles.empty()) << u.image << " draws nothing";
        for (size_t k = 0; k < middles.size(); ++k) {
            if (k > 0) {
                ASSERT_NE(enter(), nullptr);
            }
            engine::Sprite* s = spritesOf(u.image).front();
            // The map scrolls: find the object where it is now.
            const Vec2 local = middles[k];
            Vec2 at = s->convertToWorldSpace(local);
            // Dragged right of the houses, where the drag starts on nothing.
            for (int i = 0; i < 12 && (at.y < 150 || at.y > 620); ++i) {
                const float dy = at.y > 620 ? -200.0f : 200.0f;
                h.drag(940, 300, 940, 300 + dy, 10, 0.2);
                h.advance(0.1);
                at = s->convertToWorldSpace(local);
            }
            h.tap(at.x, at.y);
            h.advance(screen.opensAfter);
            ASSERT_NE(h.screenNode(), nullptr);
            EXPECT_STREQ(h.screenNode()->className(), u.opens)
                << "a tap on the " << u.image << " object at (" << at.x << ", " << at.y
                << ") of the " << screen.name << " opens nothing of its own";
        }
    }
}

TEST_P(TappableArt, UntidyArtCoversEveryHotspot) {
    const ScreenCase& screen = screens()[GetParam()];
    engine::Node* view = enter();
    ASSERT_NE(view, nullptr);
    const std::vector<engine::Node*> hotspots = screen.hotspots(view);
    ASSERT_FALSE(hotspots.empty());
    for (engine::Node* spot : hotspots) {
        // Points spread over the hotspot's box: how much of it shows untidy art.
        const Rect box = worldBox(spot);
        int covered = 0;
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < kGrid; ++j) {
                const Vec2 p{box.minX() + box.size.width * (i + 0.5f) / kGrid,
                             box.minY() + box.size.height * (j + 0.5f) / kGrid};
                bool drawn = false;
                for (const Untidy& u : screen.drawn)
                    for (engine::Sprite* s : spritesOf(u.image))
                        drawn = drawn || (s->isVisible() && alphaAt(s, p) >= kOpaque);
                covered += drawn;
            }
        }
        const float share = static_cast<float>(covered) / (kGrid * kGrid);
        EXPECT_GE(share, kMostlyDrawn)
            << "only " << share * 100 << " % of the hotspot at (" << box.midX() << ", "
            << box.midY() << ") of the " << screen.name << " shows untidy art";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TappableArt,
                         ::testing::Range(0, static_cast<int>(screens().size())),
                         [](const auto& info) {
                             std::string name = screens()[info.param].name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
