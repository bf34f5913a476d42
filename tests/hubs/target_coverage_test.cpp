// target_coverage_test.cpp - what a child reads as a place takes the piece.
//
// For every drop target of every drag task and every untidy thing of the three
// rooms, points are taken on a grid over the picture that shows it, wherever
// that picture paints. At each point the real touch path is asked: a fresh
// piece is picked up and moved so that its middle is at the point (then let
// go), or the room is tapped there. The share of painted points that take the
// piece (or open the thing's task) is printed as a table and held at half or
// more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "app/task_screen.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/image.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game_test_support.h"
#include "headless/harness.h"

namespace {

using engine::Rect;
using engine::Vec2;
using game_tests::worldBox;

constexpr int kGrid = 10;             // points across a picture, each way
constexpr int kOpaque = 128;          // alpha from which a pixel is drawn
constexpr float kMostlyTaken = 0.5f;  // the share of a picture that must take it

// ------------------------------------------------------------------ pictures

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

// A soft glow is drawn in light strokes: a pixel is drawn when it is at least
// half as opaque as the picture's strongest one (and never needs more than kOpaque).
int drawnAlpha(const engine::Image& img) {
    int strongest = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4)
        strongest = std::max<int>(strongest, img.rgba[i]);
    return std::min(kOpaque, std::max(1, strongest / 2));
}

int alpha(const engine::Image& img, int x, int y) {
    return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
}

int paintedPixels(const std::string& image) {
    const engine::Image& img = pictureOf(image);
    const int drawn = drawnAlpha(img);
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            n += alpha(img, x, y) >= drawn;
    return n;
}

// Grid points the picture paints, as shares of its size from the lower left.
std::vector<Vec2> paintedGrid(const std::string& image) {
    const engine::Image& img = pictureOf(image);
    const int drawn = drawnAlpha(img);
    std::vector<Vec2> out;
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const float u = (i + 0.5f) / kGrid, v = (j + 0.5f) / kGrid;
            const int x = std::min(img.width - 1, static_cast<int>(u * img.width));
            const int y = std::min(img.height - 1, static_cast<int>((1 - v) * img.height));
            if (!img.empty() && alpha(img, x, y) >= drawn) out.push_back({u, v});
        }
    return out;
}

Vec2 onPicture(const engine::Sprite* s, Vec2 share) {
    const engine::Size sz = s->contentSize();
    return s->convertToWorldSpace({share.x * sz.width, share.y * sz.height});
}

Vec2 middle(const engine::Node* n) {
    const Rect b = worldBox(n);
    return {b.midX(), b.midY()};
}

void collect(engine::Node* node, const std::string& image, std::vector<engine::Sprite*>& out) {
    if (auto* s = dynamic_cast<engine::Sprite*>(node); s && s->image() == image) out.push_back(s);
    for (engine::Node* child : node->children())
        collect(child, image, out);
}

// The sprites showing the picture that a child can see now.
std::vector<engine::Sprite*> shown(const std::string& image) {
    std::vector<engine::Sprite*> all, out;
    collect(engine::Director::instance().runningScene(), image, all);
    for (engine::Sprite* s : all) {
        bool seen =
            s->isVisible() && std::fabs(s->scaleX()) > 0.01f && std::fabs(s->scaleY()) > 0.01f;
        for (const engine::Node* up = s->parent(); seen && up; up = up->parent())
            seen = up->isVisible();
        if (seen) out.push_back(s);
    }
    return out;
}

// ------------------------------------------------------------------ the table

struct Row {
    std::string place, picture;
    int painted = 0, sampled = 0, taken = 0;
    float share() const { return sampled ? static_cast<float>(taken) / sampled : 0; }
};

std::vector<Row>& table() {
    static std::vector<Row> rows;
    return rows;
}

class PrintTable : public ::testing::Environment {
  public:
    void TearDown() override {
        if (table().empty()) return;
        std::printf("\n%-44s %-34s %8s %8s %8s\n", "target", "picture", "painted", "points",
                    "taken");
        for (const Row& r : table())
            std::printf("%-44s %-34s %8d %8d %7.1f%%\n", r.place.c_str(), r.picture.c_str(),
                        r.painted, r.sampled, r.share() * 100);
    }
};
const auto* const kPrinter = ::testing::AddGlobalTestEnvironment(new PrintTable);

void holdAtHalf(const Row& row) {
    table().push_back(row);
    const std::string key = row.place + " / " + row.picture;
    ASSERT_GT(row.sampled, 0) << key << " paints nothing where a child can see it";
    EXPECT_GE(row.share(), kMostlyTaken)
        << key << ": only " << row.taken << " of " << row.sampled << " painted points take it";
}

// ------------------------------------------------------------------ drag tasks

struct Drop {
    std::vector<const char*> pieces;  // taken in turn, one a point
    const char* place;                // the picture that reads as their place
    std::optional<uint32_t> draw;     // the random draw that lays the screen out for it
};

struct DragTask {
    const char* task;
    std::vector<Drop> drops;
};

std::vector<const char*> numbered(const char* stem, int from, int to) {
    static std::deque<std::string> names;  // keeps its strings in place as it grows
    std::vector<const char*> out;
    for (int k = from; k <= to; ++k) {
        names.push_back(stem + std::to_string(k) + ".png");
        out.push_back(names.back().c_str());
    }
    return out;
}

const std::vector<DragTask>& dragTasks() {
    static const std::vector<DragTask> tasks = [] {
        std::vector<DragTask> t;
        t.push_back({"shoes_view",
                     {{{"left_skin.png"}, "right_skin.png"},
                      {{"left_multi.png"}, "right_multi.png"},
                      {{"left_marron.png"}, "right_marun.png"},
                      {{"left_parrot.png"}, "right_parrot.png"},
                      {{"left_yellow.png"}, "right_yellow.png"},
                      {{"left_pink.png"}, "right_pink.png"}}});
        // Rubbish (paper, peel, can, bottle) to the bin, toys to the box.
        const std::vector<const char*> sofa = numbered("dust_", 1, 13);
        t.push_back(
            {"sofa_cleanview",
             {{{sofa[0], sofa[5], sofa[10], sofa[11]}, "dustbin_1.png"},
              {{sofa[1], sofa[2], sofa[3], sofa[4], sofa[6], sofa[7], sofa[8], sofa[9], sofa[12]},
               "toy_box2.png"}}});
        t.push_back({"Book_area",
                     {{{"BOOK1.png"}, "blue_book_indication.png"},
                      {{"BOOK3.png"}, "red_book_indication.png"},
                      {{"BOOK2.png"}, "pink_book_indication.png"},
                      {{"BOOK4.png"}, "yellow_book_indication.png"}}});
        t.push_back({"dvd_view", {{numbered("floor_dvd_", 1, 7), "glow.png"}}});
        t.push_back({"dust_view", {{numbered("dust", 1, 8), "DUSTBIN.png"}}});
        t.push_back({"cloth_view",
                     {{{"pink_dress_2.png", "short_2.png"}, "angl.png"},
                      {{"white_shoes2.png", "blue_shoes_2.png"}, "glow_image for cloth.png"},
                      {{"blue_diper_2.png", "pink_diper_2.png"}, "glow_image for cloth.png"}}});
        const std::vector<const char*> bed = numbered("cloth", 1, 11);
        t.push_back({"bed_cloth_view",
                     {{std::vector<const char*>(bed.begin(), bed.begin() + 9), "basket_1.png"},
                      {{bed[9]}, "box.png"},
                      {{bed[10]}, "out-line_cady.png"}}});
        // One outline is on the wall at a time; the draw chooses the first.
        t.push_back({"mirror_view",
                     {{{"squre1_panal.png"}, "square1_backbg.png", 2},
                      {{"semi_circle.png"}, "semicircle_backbg.png", 0},
                      {{"square2_panal.png"}, "squre2_backbg.png", 3},
                      {{"circle_panal.png"}, "circle_backbg.png", 1},
                      {{"sqare_panal.png"}, "square3_backbg.png", 4}}});
        return t;
    }();
    return tasks;
}

class Coverage : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    tidytot::SceneLayer* layer() const {
        return dynamic_cast<tidytot::SceneLayer*>(h.screenNode());
    }
    tidytot::TaskScreen* taskScreen() const {
        return dynamic_cast<tidytot::TaskScreen*>(h.screenNode());
    }

    // Waits until the screen takes touches and nothing of `still` moves.
    void settle(const engine::Node* still, double atMost) {
        for (double waited = 0; waited < atMost; waited += 0.1) {
            tidytot::SceneLayer* l = layer();
            if (l && l->isTouchEnabled() && (!still || still->numberOfRunningActions() == 0))
                return;
            h.advance(0.1);
        }
    }

    headless::Harness h;
};

class DropCoverage : public Coverage, public ::testing::WithParamInterface<int> {
  protected:
    const DragTask& task() const { return dragTasks()[GetParam()]; }

    void enter(std::optional<uint32_t> draw = std::nullopt) {
        engine::randomSource().clearQueues();
        if (draw) h.queueRandom(*draw);
        // A placed piece's flag outlives its screen: every point starts untouched.
        for (int t = 0; t <= static_cast<int>(tidytot::Task::mirror_cleanview); ++t)
            if (std::string(tidytot::taskSpot(static_cast<tidytot::Task>(t)).name) == task().task)
                tidytot::resetTaskFlags(static_cast<tidytot::Task>(t));
        engine::Director::instance().replaceScene(tidytot::makeScene(task().task));
        h.frame();
        ASSERT_NE(layer(), nullptr) << task().task;
        settle(nullptr, 12);
    }

    // The piece showing the picture and whether it is placed, from the screen's own account.
    std::optional<tidytot::TaskScreen::PieceRest> rest(const char* image) const {
        for (const auto& r : taskScreen()->pieceRests())
            if (auto* s = dynamic_cast<const engine::Sprite*>(r.piece); s && s->image() == image)
                return r;
        return std::nullopt;
    }

    // Picks the piece up, so that it is the one the finger holds. The finger's
    // point, or nullopt when no point on it picks it.
    std::optional<Vec2> pickUp(const char* image) {
        const auto r = rest(image);
        if (!r) return std::nullopt;
        const engine::Node* piece = r->piece;
        settle(piece, 3);
        std::vector<Vec2> tries{middle(piece)};
        if (auto* s = dynamic_cast<const engine::Sprite*>(piece))
            for (Vec2 share : paintedGrid(image))
                tries.push_back(onPicture(s, share));
        for (size_t k = 0; k < tries.size() && k < 12; ++k) {
            const Vec2 at = tries[k];
            h.down(at.x, at.y);
            h.frame();
            const Vec2 before = middle(piece);
            const Vec2 nudged{at.x + 3, at.y + 2};
            h.move(nudged.x, nudged.y);
            h.frame();
            const Vec2 after = middle(piece);
            if (taskScreen()->heldPiece().isHeld() &&
                (std::fabs(after.x - before.x) > 0.5f || std::fabs(after.y - before.y) > 0.5f))
                return nudged;
            h.up(nudged.x, nudged.y);
            h.frame();
            settle(piece, 3);
        }
        return std::nullopt;
    }

    // Whether the piece, held with its middle at the point and let go there, is placed.
    bool takes(const char* image, const char* place, Vec2 share) {
        const auto finger = pickUp(image);
        EXPECT_TRUE(finger) << "no point on " << image << " picks it up";
        if (!finger) return false;
        const std::vector<engine::Sprite*> places = shown(place);
        EXPECT_FALSE(places.empty()) << place << " is not shown while " << image << " is held";
        if (places.empty()) return false;
        // The piece's middle onto the point of the place's picture.
        const engine::Node* piece = rest(image)->piece;
        const Vec2 target = onPicture(places[pickedPlace_ % places.size()], share);
        const Vec2 c = middle(piece);
        const Vec2 to{finger->x + target.x - c.x, finger->y + target.y - c.y};
        h.move(to.x, to.y);
        h.frame();
        bool placed = rest(image)->placed;
        if (!placed) {
            const Vec2 now = middle(piece);
            EXPECT_LT(std::hypot(now.x - target.x, now.y - target.y), 3.0f)
                << image << " does not follow the finger to the point";
        }
        h.up(to.x, to.y);
        h.frame();
        return placed || rest(image)->placed;
    }

    size_t pickedPlace_ = 0;
};

TEST_P(DropCoverage, EveryPlaceTakesItsPieceOverMostOfWhatItDraws) {
    for (const Drop& drop : task().drops) {
        const std::vector<Vec2> grid = paintedGrid(drop.place);
        // Every sprite of the picture that reads as the place, each point on each.
        Row row{task().task, drop.place, paintedPixels(drop.place)};
        bool dirty = true;
        size_t next = 0;
        for (size_t sprite = 0; sprite < 4; ++sprite) {
            bool more = false;
            for (Vec2 share : grid) {
                if (dirty) enter(drop.draw);
                if (HasFatalFailure()) return;
                const char* piece = drop.pieces[next++ % drop.pieces.size()];
                pickedPlace_ = sprite;
                const bool taken = takes(piece, drop.place, share);
                more = shown(drop.place).size() > sprite + 1;
                ++row.sampled;
                row.taken += taken;
                dirty = true;  // every point on a fresh screen: a drop changes what follows
            }
            if (!more) break;
        }
        holdAtHalf(row);
    }
}

INSTANTIATE_TEST_SUITE_P(Tasks, DropCoverage,
                         ::testing::Range(0, static_cast<int>(dragTasks().size())),
                         [](const auto& info) {
                             return std::string(dragTasks()[info.param].task);
                         });

// ------------------------------------------------------------------ rooms

struct Untidy {
    const char* picture;  // drawn as untidy in the room
    const char* opens;    // the task a tap on it opens
};

struct Room {
    const char* name;
    tidytot::Level level;
    std::vector<Untidy> untidy;
};

const std::vector<Room>& rooms() {
    static const std::vector<Room> table = {
        {"shoe_room",
         tidytot::Level::ShoeRoom,
         {{"zoom-view.png", "shoes_view"}, {"zoom-view_image for sofa.png", "sofa_cleanview"}}},
        {"living_room",
         tidytot::Level::LivingRoom,
         {{"book_zoon_in_out.png", "Book_area"},
          {"pink_book.png", "Book_area"},  // the books lying on the bookcase
          {"book_on_table.png", "Book_area"},
          {"dvd_for _main_screen_dirty.png", "dvd_view"},
          {"dust_Zoom_in_out.png", "dust_view"},
          {"window_dust.png", "window_cleanview"},
          {"dust_floor_Zoom.png", "floor_cleanview"}}},
        {"bedroom",
         tidytot::Level::Bedroom,
         {{"zoom-view_cloth.png", "cloth_view"},
          {"zoom-view_bed.png", "bed_cloth_view"},
          {"mirror_dust.png", "mirror_cleanview"},
          {"fame_upar.png", "mirror_view"},
          {"down-frame.png", "mirror_view"}}},
    };
    return table;
}

class TapCoverage : public Coverage, public ::testing::WithParamInterface<int> {
  protected:
    const Room& room() const { return rooms()[GetParam()]; }
    void enter() {
        engine::Director::instance().replaceScene(tidytot::makeHubScene(room().level));
        h.frame();
        ASSERT_NE(layer(), nullptr) << room().name;
        h.advance(1.5);
        settle(nullptr, 6);
    }
};

TEST_P(TapCoverage, EveryUntidyThingOpensItsTaskOverMostOfWhatItDraws) {
    enter();
    const std::string hub = h.screen();
    for (const Untidy& u : room().untidy) {
        Row row{room().name, u.picture, paintedPixels(u.picture)};
        for (Vec2 share : paintedGrid(u.picture)) {
            if (h.screen() != hub) enter();
            if (HasFatalFailure()) return;
            const std::vector<engine::Sprite*> drawn = shown(u.picture);
            ASSERT_FALSE(drawn.empty()) << u.picture << " is not drawn in the " << room().name;
            const Vec2 at = onPicture(drawn.front(), share);
            h.tap(at.x, at.y);
            h.frame();
            ++row.sampled;
            row.taken += h.screen() == u.opens;
        }
        holdAtHalf(row);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, TapCoverage, ::testing::Range(0, static_cast<int>(rooms().size())),
                         [](const auto& info) { return std::string(rooms()[info.param].name); });

}  // namespace
