// occlusion_test.cpp - every piece a child drags can be seen: each task screen
// is drawn through the real renderer with its generated pictures, in every
// layout it can deal, when play begins and again once its entrance has
// settled, and every piece must show at least 60 % of its own opaque pixels.
//
// A piece's own pixels are where it changes a plain magenta backdrop when it
// is drawn alone; the pixels it shows are those of its own where the screen
// drawn with it differs from the screen drawn without it.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screens.h"
#include "engine/layer.h"
#include "engine/sprite.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

constexpr double kLeastShown = 0.60;
constexpr double kSettleSeconds = 3.0;  // after touch comes on: voices, slides, drops done
constexpr double kLongestIntro = 8.0;

struct DragScreen {
    const char* screen;
    int layouts;  // the layout draw is random % layouts (or & (layouts - 1))
    std::vector<std::string> pieces;
};

std::vector<std::string> numbered(const char* format, int first, int last) {
    std::vector<std::string> names;
    for (int k = first; k <= last; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, format, k);
        names.emplace_back(name);
    }
    return names;
}

const std::vector<DragScreen>& dragScreens() {
    static const std::vector<DragScreen> screens = {
        {"Book_area", 4, numbered("BOOK%d.png", 1, 4)},
        {"shoes_view",
         6,
         {"left_skin.png", "left_multi.png", "left_marron.png", "left_parrot.png",
          "left_yellow.png", "left_pink.png"}},
        {"sofa_cleanview", 3, numbered("dust_%d.png", 1, 13)},
        {"dust_view", 8, numbered("dust%d.png", 1, 8)},
        {"dvd_view", 7, numbered("floor_dvd_%d.png", 1, 7)},
        {"cloth_view",
         6,
         {"pink_dress_2.png", "short_2.png", "white_shoes2.png", "blue_diper_2.png",
          "blue_shoes_2.png", "pink_diper_2.png"}},
        {"bed_cloth_view", 5, numbered("cloth%d.png", 1, 11)},
        {"mirror_view",
         5,
         {"squre1_panal.png", "semi_circle.png", "square2_panal.png", "circle_panal.png",
          "sqare_panal.png"}},
        {"mirror_cleanview", 1, {"sprey_fix.png", "rumal1.png"}},
        {"window_cleanview", 1, {"sprey_fix.png", "cleaner_fix.png"}},
        {"floor_cleanview", 1, {"machine1_dust.png"}},
    };
    return screens;
}

struct Case {
    const DragScreen* screen;
    int layout;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const DragScreen& s : dragScreens())
        for (int layout = 0; layout < s.layouts; ++layout)
            all.push_back({&s, layout});
    return all;
}

void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    out.push_back(node);
    for (engine::Node* child : node->children())
        collect(child, out);
}

bool drawsSomething(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->parent())
        if (!n->isVisible() || n->opacity() == 0) return false;
    return true;
}

class Occlusion : public RenderTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Frames are drawn only when a picture is wanted.
        director.setRenderer(nullptr);
        engine::textureCache().add(kBackdrop, solid(16, 16, Rgba{255, 0, 255, 255}));
    }

    engine::Image draw() {
        renderer->drawFrame(director);
        return frame();
    }

    static bool differs(const engine::Image& a, const engine::Image& b, size_t i) {
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
        return sum > 6;
    }

    // Checks every visible piece of the running screen; `moment` names when.
    void checkPieces(const DragScreen& screen, const std::string& moment) {
        engine::Scene* scene = director.runningScene();
        ASSERT_NE(scene, nullptr);
        std::vector<engine::Node*> nodes;
        collect(scene, nodes);
        const std::set<std::string> pieceNames(screen.pieces.begin(), screen.pieces.end());
        std::vector<engine::Sprite*> pieces;
        for (engine::Node* n : nodes) {
            auto* sprite = dynamic_cast<engine::Sprite*>(n);
            if (sprite && pieceNames.count(sprite->image()) && drawsSomething(sprite))
                pieces.push_back(sprite);
        }
        // The hint hand only passes over a piece on its way: it is left out.
        std::vector<engine::Node*> hands;
        for (engine::Node* n : nodes) {
            auto* sprite = dynamic_cast<engine::Sprite*>(n);
            if (sprite && sprite->image() == kHintHand && sprite->isVisible()) {
                sprite->setVisible(false);
                hands.push_back(sprite);
            }
        }
        const engine::Image full = draw();
        auto* backdrop = engine::Sprite::create(kBackdrop);
        backdrop->setPosition({512, 384});
        backdrop->setScale(1024.0f / 16, 768.0f / 16);
        scene->addChild(backdrop, -100000);
        int measured = 0;
        for (engine::Sprite* piece : pieces) {
            piece->setVisible(false);
            const engine::Image without = draw();
            piece->setVisible(true);

            // Alone: every other drawing node hidden, the backdrop behind.
            std::vector<engine::Node*> hidden;
            std::set<engine::Node*> keep{backdrop};
            for (engine::Node* n = piece; n; n = n->parent())
                keep.insert(n);
            std::vector<engine::Node*> below;
            collect(piece, below);
            keep.insert(below.begin(), below.end());
            for (engine::Node* n : nodes)
                if (!keep.count(n) && n->isVisible()) {
                    n->setVisible(false);
                    hidden.push_back(n);
                }
            const engine::Image alone = draw();
            for (engine::Node* n : hidden)
                n->setVisible(true);

            size_t own = 0, shown = 0;
            const size_t count = static_cast<size_t>(full.width) * full.height;
            for (size_t i = 0; i < count; ++i) {
                // Own pixels: where the piece alone covers the magenta backdrop.
                const bool magenta = alone.rgba[i * 4] > 245 && alone.rgba[i * 4 + 1] < 10 &&
                                     alone.rgba[i * 4 + 2] > 245;
                if (magenta) continue;
                ++own;
                shown += differs(full, without, i);
            }
            if (own == 0) continue;  // wholly off screen
            ++measured;
            const double fraction = static_cast<double>(shown) / own;
            std::printf("[ figure ] %s layout %d %s: %s shows %.0f %% of %zu pixels\n",
                        screen.screen, GetParam().layout, moment.c_str(), piece->image().c_str(),
                        fraction * 100, own);
            EXPECT_GE(fraction, kLeastShown)
                << piece->image() << " at (" << piece->position().x << ", " << piece->position().y
                << ") is hidden " << moment << " in layout " << GetParam().layout;
        }
        scene->removeChild(backdrop);
        EXPECT_GT(measured, 0) << "no piece of " << screen.screen << " on screen " << moment;
        for (engine::Node* hand : hands)
            hand->setVisible(true);
    }

    static constexpr const char* kBackdrop = "occlusion-backdrop.png";
    static constexpr const char* kHintHand = "Vantoki Hand.png";
};

TEST_P(Occlusion, EveryPieceShowsMostOfItself) {
    const Case c = GetParam();
    tidytot::installGame();
    harness.launch();
    harness.frame();
    // Every random draw of the set-up gives this layout.
    for (int i = 0; i < 64; ++i)
        harness.queueRandom(static_cast<uint32_t>(c.layout));
    director.replaceScene(tidytot::makeScene(c.screen->screen));
    harness.frame();
    ASSERT_EQ(harness.screen(), c.screen->screen);
    auto* layer = dynamic_cast<engine::Layer*>(harness.screenNode());
    ASSERT_NE(layer, nullptr);
    double waited = 0;
    while (!layer->isTouchEnabled() && waited < kLongestIntro) {
        harness.frame();
        waited += headless::Harness::kFrame;
    }
    ASSERT_TRUE(layer->isTouchEnabled()) << "play never began";
    checkPieces(*c.screen, "when play begins");
    harness.advance(kSettleSeconds);
    checkPieces(*c.screen, "after the intro");
}

INSTANTIATE_TEST_SUITE_P(Tasks, Occlusion, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.screen->screen) + "_layout" + std::to_string(info.param.layout);
});

}  // namespace
}  // namespace rendertest
