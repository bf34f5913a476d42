// renderer_test.cpp - the GLES2 renderer drawn headless on llvmpipe: what
// reaches the pixels for stretched backgrounds, eraser stamps in a canvas,
// bars, transparency, rotation, batching, the wave grid and the transitions.
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets.h"

#include "engine/particle_system.h"
#include "engine/progress_timer.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "gles2/shaders.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255};

// Alpha is left out, so a clear pixel also counts as black. The margin lets channels up to 7 pass,
// and a half-and-half mix of two of the colours above, such as red and green at about 127 each,
// stays well clear of it.
bool isBlack(Rgba c) {
    return c.r < 8 && c.g < 8 && c.b < 8;
}

// A 256 x 192 picture in four quadrants: red, green on top; blue, white below.
engine::Image quadrants() {
    // Row 0 is the top row here, while sprite positions count y upwards from the bottom. The 4:3
    // shape matches the 1024 x 768 design area, so one factor of 4 fills it both ways.
    return picture(256, 192, [](int x, int y) {
        if (y < 96) return x < 128 ? kRed : kGreen;
        return x < 128 ? kBlue : kWhite;
    });
}

// Size of the surface in pixels. Scenes are still laid out in 1024 x 768 design points, so a case
// with another shape stretches the two axes by different factors.
struct SurfaceCase {
    int width, height;
};

class FullScreenPicture : public RenderTest, public ::testing::WithParamInterface<SurfaceCase> {};

// Fills the design area with the four quadrants and checks corners, middle and coverage on
// surfaces of different shapes. On 1280 x 600 a design point becomes 1.25 pixels wide and about
// 0.78 high, and the picture must still reach each edge.
TEST_P(FullScreenPicture, FirstFrameCoversTheWholeSurface) {
    const SurfaceCase surface = GetParam();
    addPicture("quadrants.png", quadrants());
    launch(
        [] {
            return sceneOf([](engine::Layer* layer) {
                auto* bg = engine::Sprite::create("quadrants.png");
                bg->setPosition({512, 384});
                // Both factors are 4. Centred on (512, 384), the sprite then spans 0..1024 by
                // 0..768, which is the design area with nothing to spare.
                bg->setScale(1024.0f / 256, 768.0f / 192);  // full-screen scale
                layer->addChild(bg);
            });
        },
        surface.width, surface.height);
    const engine::Image img = frame();
    // These stop the test on a wrong size, because pixelAt() indexes the buffer without a bounds
    // check.
    ASSERT_EQ(img.width, surface.width);
    ASSERT_EQ(img.height, surface.height);
    // Last column and last row, not the sizes: a 333 pixel wide surface gives w = 332.
    const int w = img.width - 1, h = img.height - 1;
    EXPECT_EQ(pixelAt(img, 0, 0), kRed);
    EXPECT_EQ(pixelAt(img, w, 0), kGreen);
    EXPECT_EQ(pixelAt(img, 0, h), kBlue);
    EXPECT_EQ(pixelAt(img, w, h), kWhite);
    // The quadrant borders land at the middle of the surface, whatever its shape.
    EXPECT_EQ(pixelAt(img, w / 2 - 8, h / 2 - 8), kRed);
    // Eight pixels to either side of the middle keeps the samples out of the band where filtering
    // mixes two quadrants. For the 333 wide surface the border lies at 166.5 and the samples are
    // taken at columns 158 and 174.
    EXPECT_EQ(pixelAt(img, w / 2 + 8, h / 2 + 8), kWhite);
    // The corners alone would miss a gap along an edge or a seam. Neither the quadrant colours nor
    // their mixes at the borders count as black, so one black pixel means the background shows
    // through.
    int black = 0;
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x)
            black += isBlack(pixelAt(img, x, y));
    EXPECT_EQ(black, 0) << "the picture leaves part of the surface uncovered";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, FullScreenPicture,
                         ::testing::Values(SurfaceCase{1024, 768}, SurfaceCase{1280, 600},
                                           SurfaceCase{333, 777}),
                         [](const auto& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter
                             // name, hence an "x" between the numbers, as in "1280x600".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ------------------------------------------------------------------ canvases

class EraserTest : public RenderTest {
  protected:
    // Side of both the canvas and the dirt picture. With equal sides the unscaled dirt covers the
    // canvas one texel to a pixel, so its colour can be compared exactly.
    static constexpr int kSide = 64;
    // The eraser's picture is half transparent: (zero, zero) must clear all of it anyway.
    void SetUp() override {
        // The base set-up comes first: it makes the context current and creates the renderer that
        // the rest of the test draws with.
        RenderTest::SetUp();
        addPicture("dirt.png", solid(kSide, kSide, {200, 100, 50, 255}));
        // Columns 0..4 are opaque white and columns 5..9 wholly clear, so a stamp that depended on
        // the source's alpha would leave half of its rectangle dirty.
        addPicture("eraser.png", picture(10, 8, [](int x, int) {
                       return x < 5 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
                   }));
    }

    // A canvas filled with dirt, then `stamps` eraser stamps at (20, 30).
    engine::Image erased(int stamps) {
        // Set inside the build callback, which has run by the time launch() returns. The canvas
        // belongs to the scene's layer, so it is not deleted here.
        engine::RenderTexture* canvas = nullptr;
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                canvas = engine::RenderTexture::create(kSide, kSide);
                canvas->setPosition({512, 384});
                layer->addChild(canvas);
            });
        });
        // The two sprites are brushes: they get no parent and are drawn only through
        // canvas->visit(). Their anchor is the bottom left corner, so a position names the corner
        // of the stamped rectangle and not its centre.
        auto* dirt = engine::Sprite::create("dirt.png");
        dirt->setAnchorPoint({0, 0});
        auto* eraser = engine::Sprite::create("eraser.png");
        eraser->setAnchorPoint({0, 0});
        eraser->setPosition({20, 30});
        // Source times zero plus destination times zero gives zero in each channel, alpha
        // included, whatever the eraser's texel holds.
        eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});
        // Strokes are recorded between begin() and end() in the order they are visited, so the
        // dirt has to come before the eraser. A frame is then drawn before the canvas is read
        // back.
        canvas->begin();
        canvas->visit(dirt);
        for (int i = 0; i < stamps; ++i)
            canvas->visit(eraser);
        canvas->end();
        harness.frame();
        // Nothing else owns the parentless brushes, so they are freed here, after the frame that
        // follows their recording.
        delete dirt;
        delete eraser;
        engine::Image pixels;
        // A failed read is reported but does not stop the helper, so a caller that indexes the
        // pixels checks the size first.
        EXPECT_TRUE(renderer->readCanvas(*canvas, pixels));
        return pixels;
    }
};

// Compares each canvas pixel with its exact expected colour, so a stamp that is a pixel too large,
// too small or shifted fails as surely as one that clears nothing.
TEST_F(EraserTest, OneStampClearsExactlyItsRectangle) {
    const engine::Image img = erased(1);
    ASSERT_EQ(img.width, kSide);
    int wrong = 0;
    for (int row = 0; row < kSide; ++row) {
        // Image rows run downwards. The stamp's y range 30..37 therefore lies in rows 33 down to
        // 26.
        const int y = kSide - 1 - row;  // canvas y runs upwards
        for (int x = 0; x < kSide; ++x) {
            // The 10 x 8 eraser at (20, 30) covers x 20..29 and y 30..37. The upper bounds are
            // excluded, which makes 80 pixels.
            const bool under = x >= 20 && x < 30 && y >= 30 && y < 38;
            const Rgba expected = under ? Rgba{0, 0, 0, 0} : Rgba{200, 100, 50, 255};
            if (pixelAt(img, x, row) != expected) {
                // Only the first four wrong pixels are printed, while the count goes on, so a
                // shifted stamp does not flood the log.
                if (++wrong < 5)
                    ADD_FAILURE() << "canvas (" << x << "," << y << ") is " << pixelAt(img, x, row)
                                  << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Clearing what is already clear must change nothing. Each erased() call launches the engine again
// with a new canvas, so the two results share no strokes, and the buffers are compared byte for
// byte.
TEST_F(EraserTest, TenStampsAtOnePointEqualOne) {
    const engine::Image once = erased(1);
    const engine::Image tenTimes = erased(10);
    EXPECT_EQ(once.rgba, tenTimes.rgba);
}

// Checks the canvas as it appears on the screen and not by reading it back: where the alpha was
// erased to zero, the sprite behind must show.
TEST_F(EraserTest, ErasedCanvasShowsWhatIsBehindIt) {
    addPicture("behind.png", solid(16, 16, kBlue));
    engine::RenderTexture* canvas = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            auto* behind = engine::Sprite::create("behind.png");
            behind->setPosition({512, 384});
            // 16 x 64 = 1024 in both directions, so blue lies behind the whole window and beyond
            // its top and bottom.
            behind->setScale(64);
            layer->addChild(behind);
            // As large as the design area and centred in it, so a point in the canvas has the same
            // coordinates as the design point where it shows.
            canvas = engine::RenderTexture::create(1024, 768);
            canvas->setPosition({512, 384});
            layer->addChild(canvas);
        });
    });
    auto* dirt = engine::Sprite::create("dirt.png");
    dirt->setAnchorPoint({0, 0});
    // Factors 16 and 12 stretch the 64 x 64 dirt over the whole 1024 x 768 canvas.
    dirt->setScale(1024.0f / kSide, 768.0f / kSide);
    auto* eraser = engine::Sprite::create("eraser.png");
    eraser->setPosition({100, 100});
    // The eraser keeps its centre anchor, so at ten times its size it covers x 50..150 and y
    // 60..140.
    eraser->setScale(10);
    eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});
    canvas->begin();
    canvas->visit(dirt);
    canvas->visit(eraser);
    canvas->end();
    harness.frame();
    delete dirt;
    delete eraser;
    const engine::Image img = frame();
    // (100, 100) is the middle of the erased rectangle and (300, 300) lies well outside it, where
    // the dirt must still hide the blue.
    EXPECT_EQ(designPixel(img, 100, 100), kBlue);
    EXPECT_EQ(designPixel(img, 300, 300), (Rgba{200, 100, 50, 255}));
}

// ------------------------------------------------------------------ bars

TEST_F(RenderTest, BarAtHalfShowsTheLeftHalfOfItsSprite) {
    // Four stripes of 50 points: red, green, blue, yellow.
    const Rgba stripes[4] = {kRed, kGreen, kBlue, kYellow};
    // Dividing by 50 turns columns 0..199 into stripe numbers 0..3.
    addPicture("bar.png", picture(200, 40, [&](int x, int) { return stripes[x / 50]; }));
    launch([] {
        return sceneOf([](engine::Layer* layer) {
            auto* bar = engine::ProgressTimer::create(engine::Sprite::create("bar.png"));
            bar->setType(engine::ProgressTimer::Type::Bar);
            // A midpoint at x = 0 together with a change rate of 1 in x and 0 in y makes the bar
            // grow from its left edge and keep its full height.
            bar->setMidpoint({0, 0});
            bar->setBarChangeRate({1, 0});
            // Half of 200 points is 100, so x 400..500 stays visible: the red and the green
            // stripe.
            bar->setPercentage(50);
            bar->setPosition({500, 300});  // spans x 400..600, y 280..320
            layer->addChild(bar);
        });
    });
    const engine::Image img = frame();
    // Each sample is the middle of one stripe. At 525 and 575 the blue and yellow stripes would
    // show if the bar were drawn whole, and at 425 and 475 the colours prove that the picture is
    // cut off, not squeezed into the visible half.
    EXPECT_EQ(designPixel(img, 425, 300), kRed);
    EXPECT_EQ(designPixel(img, 475, 300), kGreen);
    EXPECT_TRUE(isBlack(designPixel(img, 525, 300))) << designPixel(img, 525, 300);
    EXPECT_TRUE(isBlack(designPixel(img, 575, 300))) << designPixel(img, 575, 300);
}

// ------------------------------------------------------------------ transparency, rotation

TEST_F(RenderTest, SpriteAtOpacityZeroDrawsNothing) {
    addPicture("white.png", solid(32, 32, kWhite));
    engine::Sprite* sprite = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            sprite = engine::Sprite::create("white.png");
            sprite->setPosition({512, 384});
            sprite->setScale(8);
            layer->addChild(sprite);
        });
    });
    // Without this check a sprite that failed to draw at all would pass the test below.
    EXPECT_EQ(designPixel(frame(), 512, 384), kWhite);  // the same sprite shows when opaque
    sprite->setOpacity(0);
    // The new opacity reaches the pixels only with another frame; frame() merely reads back what
    // was drawn last.
    harness.frame();
    const engine::Image img = frame();
    // Exact zeros are asked for instead of isBlack(), so even a trace of one level fails. Alpha is
    // not looked at, and the first bad pixel ends the test.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        ASSERT_TRUE(img.rgba[i] == 0 && img.rgba[i + 1] == 0 && img.rgba[i + 2] == 0)
            << "pixel " << i / 4 << " is not black";
}

// Compares the rotation used for drawing with the one behind boundingBox() and
// convertToWorldSpace(): a different angle, direction or centre in either would put lit pixels
// outside the box or miss the sampled end.
TEST_F(RenderTest, RotatedSpriteStaysInsideItsBoundingBox) {
    addPicture("plank.png", solid(200, 40, kWhite));
    engine::Sprite* plank = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            plank = engine::Sprite::create("plank.png");
            plank->setPosition({400, 400});
            plank->setRotation(30);
            layer->addChild(plank);
        });
    });
    const engine::Image img = frame();
    // For 200 x 40 turned by 30 degrees the box is about 193 wide (200 cos 30 + 40 sin 30) and 135
    // high, centred on (400, 400).
    const engine::Rect box = plank->boundingBox();
    int lit = 0, outside = 0;
    for (int py = 0; py < img.height; ++py) {
        for (int px = 0; px < img.width; ++px) {
            if (isBlack(pixelAt(img, px, py))) continue;
            ++lit;
            // The centre of the pixel, with y flipped to count upwards. No scaling is needed
            // because this surface has as many pixels as the design area has points.
            const float x = px + 0.5f, y = 768.0f - (py + 0.5f);
            if (x < box.minX() - 1 || x > box.maxX() + 1 || y < box.minY() - 1 ||
                y > box.maxY() + 1)
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
    // Turning keeps the area, so about 8000 pixels must be lit. The 3 percent, 240 pixels, allow
    // for the slanted edges.
    EXPECT_NEAR(lit, 200 * 40, 200 * 40 * 0.03);
    // Clockwise: the plank's right end points down and to the right.
    const engine::Vec2 rightEnd = plank->convertToWorldSpace({190, 20});
    // The point is 90 to the right of the plank's centre, at half its height. Turned clockwise it
    // lands near (478, 355), below the centre.
    EXPECT_LT(rightEnd.y, 400.0f);
    EXPECT_EQ(designPixel(img, rightEnd.x, rightEnd.y), kWhite);
    // 800 - y mirrors the point about the centre line y = 400, to about (478, 445). A plank turned
    // the wrong way would be lit there.
    EXPECT_TRUE(isBlack(designPixel(img, rightEnd.x, 800 - rightEnd.y)));
}

// ------------------------------------------------------------------ batching

TEST_F(RenderTest, SpritesSharingAPageAndBlendGoOutInOneDrawCall) {
    // Small pictures share a page; ones wider than half a page have their own.
    addPicture("a.png", solid(8, 8, kRed));
    addPicture("b.png", solid(8, 8, kGreen));
    addPicture("wide_a.png", solid(1100, 4, kRed));
    addPicture("wide_b.png", solid(1100, 4, kGreen));
    // Two pictures drawn in turn, the blend function of every second sprite, and the number of
    // draw calls that 50 such sprites should take.
    struct Case {
        const char *first, *second;
        engine::BlendFunc secondBlend;
        int drawCalls;
    };
    // "over" is the default-constructed blend function, the one that sprites here start with.
    const engine::BlendFunc over, additive{engine::kBlendOne, engine::kBlendOne};
    // The first two cases share page and blend and fit in one call. In the other two each sprite
    // differs from its neighbour, in blend or in texture, so none of the 50 can join the one
    // before.
    for (const Case& c :
         {Case{"a.png", "a.png", over, 1}, Case{"a.png", "b.png", over, 1},
          Case{"a.png", "b.png", additive, 50}, Case{"wide_a.png", "wide_b.png", over, 50}}) {
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                for (int i = 0; i < 50; ++i) {
                    auto* s = engine::Sprite::create(i % 2 ? c.second : c.first);
                    // Only odd sprites get the second blend, so in the additive case the state
                    // changes at each step. Grouping them by state would alter the draw order.
                    if (i % 2) s->setBlendFunc(c.secondBlend);
                    // Steps of 16 and 14 keep the 8 x 8 sprites apart, and the last one, at (804,
                    // 706), is still on the screen. The wide pictures are 4 high, so they do not
                    // overlap either.
                    s->setPosition({20.0f + i * 16, 20.0f + i * 14});
                    layer->addChild(s);
                }
            });
        });
        const engine::Image img = frame();
        EXPECT_EQ(renderer->drawCallsLastFrame(), c.drawCalls) << c.first << " " << c.second;
        // The pictures still show their own colours.
        EXPECT_EQ(designPixel(img, 20, 20), kRed) << c.first << " " << c.second;
        // Tells the pictures apart by name: of the four, only "b.png" and "wide_b.png" contain a
        // "b", and those are the green ones.
        const Rgba second = std::string(c.second).find("b") != std::string::npos ? kGreen : kRed;
        if (c.secondBlend == over) {
            // (36, 34) is the centre of sprite 1, the first one that uses the second picture.
            EXPECT_EQ(designPixel(img, 36, 34), second) << c.first << " " << c.second;
        }
    }
}

TEST_F(RenderTest, APictureReplacedInMemoryShowsItsNewPixelsAndItsNeighboursKeepTheirs) {
    // Two small pictures side by side on one page; one is replaced while shown.
    addPicture("left.png", picture(8, 8, [](int x, int) { return x < 4 ? kRed : kGreen; }));
    addPicture("right.png", solid(8, 8, kGreen));
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            // At eight times its size a picture is 64 wide, so the left one spans x 68..132 and
            // the right one 168..232. A texel is 8 pixels wide.
            for (auto [name, x] : {std::pair{"left.png", 100.0f}, std::pair{"right.png", 200.0f}}) {
                auto* s = engine::Sprite::create(name);
                s->setPosition({x, 300});
                s->setScale(8);
                layer->addChild(s);
            }
        });
    });
    engine::Image img = frame();
    // x = 90 falls in texel column 2, which is red, and x = 110 in column 5, which is green.
    EXPECT_EQ(designPixel(img, 90, 300), kRed);
    EXPECT_EQ(designPixel(img, 110, 300), kGreen);
    // The repeated edge keeps filtering at a picture's border to its own pixels.
    EXPECT_EQ(designPixel(img, 69, 300), kRed);
    // 231 is one pixel inside the right picture's edge, as 69 is for the left one. That is less
    // than half a texel from the border, where filtering reads past the outermost texel.
    EXPECT_EQ(designPixel(img, 231, 300), kGreen);
    // Goes to the cache directly and not through addPicture(), so the name stays the same while
    // the sprite shown keeps its place in the scene. The fixture's own copy for later launches is
    // not changed.
    engine::textureCache().add("left.png", solid(8, 8, {0, 0, 255, 255}));
    harness.frame();
    img = frame();
    EXPECT_EQ(designPixel(img, 90, 300), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(designPixel(img, 110, 300), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(designPixel(img, 200, 300), kGreen);
    // A single call shows that the replaced picture still shares a texture with its neighbour.
    EXPECT_EQ(renderer->drawCallsLastFrame(), 1);
}

TEST_F(RenderTest, PicturesOffTheTexelGridAreFilteredOnesOnItShowTheirTexels) {
    // Red and green columns: on whole pixels each pixel is one texel; half a
    // pixel off, or scaled, the boundary pixels mix the two.
    addPicture("stripes.png", picture(8, 8, [](int x, int) { return x % 2 ? kGreen : kRed; }));
    // Where the 8 x 8 picture is centred, its scale, and whether some pixel should hold both red
    // and green.
    struct Case {
        float x, scale;
        bool mixed;
    };
    // Centred on 300 the picture spans 296..304 and its texel edges fall on pixel edges. At 300.5
    // each pixel centre lies on a border between two columns. At scale 1.5 it spans 294..306, and
    // every third pixel centre falls on such a border.
    for (const Case& c : {Case{300, 1, false}, Case{300.5f, 1, true}, Case{300, 1.5f, true}}) {
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                auto* s = engine::Sprite::create("stripes.png");
                s->setPosition({c.x, 300});
                s->setScale(c.scale);
                layer->addChild(s);
            });
        });
        const engine::Image img = frame();
        bool mixed = false;
        // Twenty pixels take in the widest case, 294..306, with room on both sides.
        for (int x = 290; x < 310; ++x) {
            const Rgba p = designPixel(img, static_cast<float>(x) + 0.5f, 300.5f);
            // Both channels must be present. An edge pixel blended with the black background has
            // only one of them and does not count as mixed.
            mixed = mixed || (p.r > 10 && p.g > 10);
        }
        EXPECT_EQ(mixed, c.mixed) << c.x << " x" << c.scale;
    }
}

TEST_F(RenderTest, SpritesOffTheScreenDoNotBreakABatchButOnesPartlyOnItAreDrawn) {
    addPicture("a.png", solid(8, 8, kRed));
    // Too wide for a page: a texture of its own, so drawing it breaks the batch.
    addPicture("b.png", solid(1100, 40, kGreen));
    struct Case {
        float bX, bY;  // where the other picture sits, between the two red ones
        int drawCalls;
        bool greenAtEdge;  // its corner shows at the screen's left edge
    };
    // The 1100 x 40 picture lies left of the screen (x -1150..-50), above it (y 880..920), right
    // of it (x 1150..2250), and last across its left edge (x -540..560). Only the last must be
    // drawn, and it splits the two red sprites: red, green, red makes 3 calls.
    for (const Case& c : {Case{-600, 300, 1, false}, Case{300, 900, 1, false},
                          Case{1700, 300, 1, false}, Case{10, 360, 3, true}}) {
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                // The order matters: the 0 stands for the wide picture and puts it between the two
                // red ones. Drawn first or last it would not split them.
                for (float x : {100.0f, 0.0f, 200.0f}) {
                    auto* s = engine::Sprite::create(x == 0 ? "b.png" : "a.png");
                    s->setPosition(x == 0 ? engine::Vec2{c.bX, c.bY} : engine::Vec2{x, 300});
                    layer->addChild(s);
                }
            });
        });
        const engine::Image img = frame();
        EXPECT_EQ(renderer->drawCallsLastFrame(), c.drawCalls) << c.bX << ", " << c.bY;
        // Looks near the left edge at the picture's own height. The height is capped at 700 so
        // that the case at y = 900 still samples a point on the screen.
        EXPECT_EQ(designPixel(img, 2, std::min(c.bY, 700.0f)) == kGreen, c.greenAtEdge)
            << c.bX << ", " << c.bY;
        // The visible wide picture covers y 340..380, so the red sprites at y = 300 must show in
        // each case.
        EXPECT_EQ(designPixel(img, 100, 300), kRed);
        EXPECT_EQ(designPixel(img, 200, 300), kRed);
    }
}

TEST_F(RenderTest, OpaquePicturesReplaceWhatIsBehindOthersBlendOverIt) {
    addPicture("under.png", solid(100, 100, kRed));
    addPicture("opaque.png", solid(40, 40, kGreen));
    // Opaque but for one corner pixel: the whole picture must still blend.
    addPicture("corner.png", picture(40, 40, [](int x, int y) {
                   // One clear corner, and green at alpha 128 for the other pixels. Over red that
                   // gives 255 x 128/255 = 128 green and leaves 127 red.
                   return x == 0 && y == 0 ? Rgba{0, 0, 0, 0} : Rgba{0, 255, 0, 128};
               }));
    struct Case {
        const char* picture;
        int opacity;
        bool additive;
        Rgba middle;  // at the centre of the picture
    };
    // The same opaque picture must hide the red at full opacity, let half through at opacity 128,
    // and add to it under the additive blend, where red plus green gives yellow. An opaque file
    // alone is therefore not enough reason to skip blending.
    for (const Case& c : {Case{"opaque.png", 255, false, kGreen},
                          Case{"opaque.png", 128, false, {127, 128, 0, 255}},
                          Case{"opaque.png", 255, true, {255, 255, 0, 255}},
                          Case{"corner.png", 255, false, {127, 128, 0, 255}}}) {
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                auto* under = engine::Sprite::create("under.png");
                under->setPosition({300, 300});
                layer->addChild(under);
                auto* over = engine::Sprite::create(c.picture);
                over->setPosition({300, 300});
                over->setOpacity(static_cast<uint8_t>(c.opacity));
                if (c.additive) over->setBlendFunc({engine::kBlendOne, engine::kBlendOne});
                layer->addChild(over);
            });
        });
        const Rgba got = designPixel(frame(), 300, 300);
        // One level of slack covers rounding in the blend. Blue is compared exactly, since neither
        // picture contains it.
        EXPECT_NEAR(got.r, c.middle.r, 1) << c.picture << " " << c.opacity << " " << got;
        EXPECT_NEAR(got.g, c.middle.g, 1) << c.picture << " " << c.opacity << " " << got;
        EXPECT_EQ(got.b, c.middle.b) << c.picture << " " << c.opacity << " " << got;
    }
}

// ------------------------------------------------------------------ particles

TEST_F(RenderTest, AdditiveParticlesLightUpAroundTheEmitter) {
    const std::string dir = ::testing::TempDir() + "/render_particles";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the file is complete on disk before the engine
        // opens it.
        std::ofstream plist(dir + "/glow.plist");
        // At 200 a second the limit of 50 particles is reached after 0.25 s, and with a life of 5
        // s they are still there when the picture is taken. Centres stray up to 30 from the
        // emitter and a particle is 20 wide, so the glow reaches at most 40 out. Speed 0 keeps it
        // there.
        plist << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>50</real>
<key>particleLifespan</key><real>5</real>
<key>emissionRate</key><real>200</real>
<key>duration</key><real>-1</real>
<key>startParticleSize</key><real>20</real>
<key>finishParticleSize</key><real>20</real>
<key>startColorRed</key><real>0</real><key>startColorGreen</key><real>1</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>0</real><key>finishColorGreen</key><real>1</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>
<key>blendFuncSource</key><integer>770</integer>
<key>blendFuncDestination</key><integer>1</integer>
<key>emitterType</key><real>0</real>
<key>speed</key><real>0</real>
<key>sourcePositionVariancex</key><real>30</real>
<key>sourcePositionVariancey</key><real>30</real>
</dict></plist>)";
    }
    // Both steps come before the launch that creates the system: the folder so that "glow.plist"
    // is found by its bare name, and the cleared cache so that settings read earlier are not used
    // in its place.
    engine::assetFolders().addFolderInFront(dir);
    engine::ParticleSystem::clearConfigCache();
    launch([] {
        return sceneOf([](engine::Layer* layer) {
            auto* glow = engine::ParticleSystem::create("glow.plist");
            glow->setPosition({300, 300});
            layer->addChild(glow);
        });
    });
    harness.advance(0.5);
    const engine::Image img = frame();
    int green = 0, elsewhere = 0;
    for (int py = 0; py < img.height; ++py) {
        for (int px = 0; px < img.width; ++px) {
            const Rgba c = pixelAt(img, px, py);
            if (isBlack(c)) continue;
            const float dx = px + 0.5f - 300, dy = 768 - (py + 0.5f) - 300;
            // 45 is the reach of 40 plus a small margin. A lit pixel outside that square, or one
            // inside that is dim or tinted, counts as "elsewhere".
            if (std::abs(dx) <= 45 && std::abs(dy) <= 45 && c.g > 200 && c.r < 8 && c.b < 8)
                ++green;
            else
                ++elsewhere;
        }
    }
    // One particle covers 20 x 20 = 400 pixels, so more than 1000 takes several of them spread
    // around the emitter.
    EXPECT_GT(green, 1000);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_EQ(renderer->drawCallsLastFrame(), 1);
}

// ------------------------------------------------------------------ the wave grid

TEST_F(RenderTest, WaveGridAtRestMatchesThePlainPictureAndMovesWhenWaving) {
    // A picture alone is waved straight from its pixels; one with a child is
    // drawn offscreen first and that picture waved. Both must agree with the
    // plain drawing at rest, and with each other while waving.
    addPicture("logo.png", quadrants());
    addPicture("badge.png", solid(20, 20, kWhite));
    std::vector<engine::Image> waved;
    for (bool withChild : {false, true}) {
        engine::Sprite* logo = nullptr;
        launch([&] {
            return sceneOf([&](engine::Layer* layer) {
                logo = engine::Sprite::create("logo.png");
                logo->setPosition({512, 500});
                if (withChild) {
                    // Off the logo and transparent to the eye: the pictures stay comparable.
                    auto* badge = engine::Sprite::create("badge.png");
                    badge->setOpacity(1);
                    // Counted from the logo's bottom left corner, which is at (384, 404), this
                    // puts the badge's centre at (-16, 4). With 10 points to each side it ends at
                    // x = -6, left of the screen.
                    badge->setPosition({-400, -400});
                    logo->addChild(badge);
                }
                layer->addChild(logo);
            });
        });
        const engine::Image plain = frame();
        engine::GridEffect& grid = logo->gridEffect();
        // The effect is switched on with amplitude 0 first, so the picture already goes through
        // the grid but must not move. Only the amplitude changes in the next step.
        grid = {true, 16, 12, 4, 0.0f, 0.3f};
        harness.frame();
        const engine::Image still = frame();
        // Compared byte for byte: at rest the grid may not shift or soften the picture by even one
        // level.
        EXPECT_EQ(plain.rgba, still.rgba)
            << "a wave of amplitude 0 changes the picture, child " << withChild;
        grid.amplitude = 12;
        harness.frame();
        waved.push_back(frame());
        // Counts the pixels whose red or green differs. That catches a shifted border between any
        // two quadrants; blue moving against the black background does not add to it.
        size_t changed = 0;
        for (size_t i = 0; i < plain.rgba.size(); i += 4)
            changed += plain.rgba[i] != waved.back().rgba[i] ||
                       plain.rgba[i + 1] != waved.back().rgba[i + 1];
        EXPECT_GT(changed, 1000u) << "child " << withChild;
    }
    // The two ways differ only by filtering once or twice: a few levels at edges.
    size_t apart = 0;
    // The bytes widen to int before the subtraction, so a difference below zero does not wrap.
    for (size_t i = 0; i < waved[0].rgba.size(); ++i)
        apart += std::abs(waved[0].rgba[i] - waved[1].rgba[i]) > 64;
    // A 1024 x 768 frame has 3,145,728 bytes, so fewer than 3146 of them may be more than 64
    // levels apart.
    EXPECT_LT(apart, waved[0].rgba.size() / 1000) << apart;
}

// ------------------------------------------------------------------ transitions

struct TransitionCase {
    const char* name;
    engine::TransitionKind kind;
    // Design points that show the incoming (blue) and the outgoing (red) scene at half time.
    engine::Vec2 incoming, outgoing;
};

class TransitionDrawing : public RenderTest,
                          public ::testing::WithParamInterface<TransitionCase> {};

// Runs red to blue over one second and looks twice: at half time, when both scenes must show at
// their points, and after the end, when the point that was still red must have turned blue.
TEST_P(TransitionDrawing, BothScenesShowHalfWay) {
    const TransitionCase c = GetParam();
    addPicture("red.png", solid(16, 16, kRed));
    addPicture("blue.png", solid(16, 16, kBlue));
    // Builds a scene filled by one 16 x 16 picture: 16 x 64 = 1024 wide and 16 x 48 = 768 high.
    auto full = [](const char* name) {
        return sceneOf([name](engine::Layer* layer) {
            auto* bg = engine::Sprite::create(name);
            bg->setPosition({512, 384});
            bg->setScale(64, 48);
            layer->addChild(bg);
        });
    };
    launch([&] { return full("red.png"); });
    director.replaceScene(engine::Transition::create(c.kind, 1.0f, full("blue.png")));
    harness.advance(0.5);
    const engine::Image img = frame();
    EXPECT_EQ(designPixel(img, c.incoming.x, c.incoming.y), kBlue);
    EXPECT_EQ(designPixel(img, c.outgoing.x, c.outgoing.y), kRed);
    // 0.5 + 0.6 = 1.1 s, past the one second of the transition.
    harness.advance(0.6);
    EXPECT_EQ(designPixel(frame(), c.outgoing.x, c.outgoing.y), kBlue) << "the new scene alone";
}

// The points follow the way each kind uncovers the new scene. At half time InOut shows it in the
// middle and not yet in the corner, Vertical near the top (y = 700) and not at the bottom,
// PageTurn on the left and not on the right.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionDrawing,
    ::testing::Values(
        TransitionCase{"InOut", engine::TransitionKind::ProgressInOut, {512, 384}, {20, 20}},
        TransitionCase{"Vertical", engine::TransitionKind::ProgressVertical, {512, 700}, {512, 60}},
        TransitionCase{
            "PageTurn", engine::TransitionKind::PageTurnBackward, {60, 384}, {1000, 384}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ screenshots and failures

TEST_F(RenderTest, ScreenshotWritesThePngOfTheFrame) {
    addPicture("quadrants.png", quadrants());
    launch(
        [] {
            return sceneOf([](engine::Layer* layer) {
                auto* bg = engine::Sprite::create("quadrants.png");
                bg->setPosition({512, 384});
                bg->setScale(4);
                layer->addChild(bg);
            });
        },
        640, 480);
    const std::string path = ::testing::TempDir() + "/render_shot.png";
    std::string why;
    // No frame is drawn between the screenshot and the frame() call below, so both read the same
    // picture.
    ASSERT_TRUE(renderer->screenshot(path, &why)) << why;
    engine::Image read;
    ASSERT_TRUE(engine::loadPng(path, read, &why)) << why;
    EXPECT_EQ(read.width, 640);
    EXPECT_EQ(read.height, 480);
    // PNG keeps pixels exactly, so the bytes must match. A file written upside down would fail
    // here, because the quadrants differ from top to bottom.
    EXPECT_EQ(read.rgba, frame().rgba);
}

TEST_F(RenderTest, ShaderThatDoesNotCompileGivesItsLog) {
    std::string why;
    // The name used is not declared, so the fragment stage fails to compile, while the vertex
    // shader passed with it is the renderer's own.
    const char* broken = "#version 100\nvoid main() { gl_FragColor = undefinedThing; }\n";
    EXPECT_EQ(gles2::buildProgram(gles2::kSpriteVertexShader, broken, &why), 0u);
    // The log has to name the stage that failed and carry the compiler's own message, which
    // mentions the unknown name.
    EXPECT_NE(why.find("fragment shader: "), std::string::npos) << why;
    EXPECT_NE(why.find("undefinedThing"), std::string::npos) << why;
    // A failed compile is reported through the shader's status and raises no GL error. One left
    // behind by the clean-up would surface at some later, unrelated check.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ------------------------------------------------------------------ lifetime and damage

engine::Scene* sceneShowing(const std::vector<std::string>& pictures) {
    // sceneOf() calls the lambda before it returns, so capturing the list by reference is enough.
    return sceneOf([&](engine::Layer* layer) {
        // The pictures stand with their bottom left corners at x = 100, 300, 500 and so on, at y =
        // 300. Design point (110, 310) is therefore inside the first of them.
        float x = 100;
        for (const std::string& name : pictures) {
            auto* sprite = engine::Sprite::create(name);
            sprite->setPosition({x, 300});
            sprite->setAnchorPoint({0, 0});
            layer->addChild(sprite);
            x += 200;
        }
    });
}

TEST_F(RenderTest, ASwitchedScreenGivesBackWhatOnlyTheScreenBeforeShowedButKeepsResidentPictures) {
    addPicture("only-first.png", solid(64, 64, {255, 0, 0}));
    addPicture("chrome.png", solid(32, 32, {0, 255, 0}));
    addPicture("only-second.png", solid(48, 48, {0, 0, 255}));
    // Too large for a page: a texture of its own, freed on its own.
    addPicture("large-first.png", solid(1100, 40, {255, 255, 0}));
    // Resident pictures are kept when a scene without them takes over. Only this one is listed, so
    // the other two of the first screen may be released.
    engine::textureCache().setResident({"chrome.png"});
    launch([] { return sceneShowing({"only-first.png", "chrome.png", "large-first.png"}); });
    // The renderer knows a place for a picture only while it holds it in a texture, so an empty
    // result means the picture was released or not yet uploaded.
    auto uploaded = [&](const char* name) {
        return renderer->placeOf(engine::textureCache().get(name)).has_value();
    };
    ASSERT_TRUE(uploaded("only-first.png") && uploaded("chrome.png") &&
                uploaded("large-first.png"));
    // This figure covers the textures outside the shared pages: it falls to 0 below although
    // "chrome.png" and "only-second.png" are still uploaded.
    EXPECT_GT(renderer->textureMemory().pictures, 0u);

    director.replaceScene(sceneShowing({"only-second.png"}));
    // The switch takes hold with the next frame, so the release can be checked only after it.
    harness.frame();
    EXPECT_FALSE(uploaded("only-first.png"));
    EXPECT_FALSE(uploaded("large-first.png"));
    EXPECT_EQ(renderer->textureMemory().pictures, 0u);
    EXPECT_TRUE(uploaded("chrome.png"));
    EXPECT_TRUE(uploaded("only-second.png"));
    EXPECT_EQ(designPixel(frame(), 110, 310), (Rgba{0, 0, 255}));

    // Shown again, a released picture comes back (it was made in memory: its pixels stayed).
    director.replaceScene(sceneShowing({"only-first.png"}));
    harness.frame();
    EXPECT_EQ(designPixel(frame(), 110, 310), (Rgba{255, 0, 0}));
    // The cache outlives the test's scene, so the list is emptied again for the tests that follow.
    engine::textureCache().setResident({});
}

// Screens of three large pictures each, one after another: each screen's
// pictures take the slots the screen before gave back. The page neither grows
// nor is swapped for a new one (the resident picture stays where it was).
TEST_F(RenderTest, PicturesOfTheNextScreenTakeTheSlotsTheLastScreenGaveBack) {
    addPicture("chrome.png", solid(32, 32, {0, 255, 0}));
    engine::textureCache().setResident({"chrome.png"});
    const int screens = 6;
    // Each picture gets a colour of its own: the screen sets red and blue, k sets green. The last
    // screen reaches 200 and 105, so no channel overflows. A slot that still held the screen
    // before would show the wrong colour.
    for (int screen = 0; screen < screens; ++screen)
        for (int k = 0; k < 3; ++k)
            addPicture("big-" + std::to_string(screen) + "-" + std::to_string(k) + ".png",
                       solid(600, 600,
                             {static_cast<uint8_t>(40 * screen), static_cast<uint8_t>(80 * k),
                              static_cast<uint8_t>(255 - 30 * screen)}));
    auto screenOf = [](int screen) {
        return sceneOf([screen](engine::Layer* layer) {
            auto* chrome = engine::Sprite::create("chrome.png");
            chrome->setPosition({10, 700});
            chrome->setAnchorPoint({0, 0});
            layer->addChild(chrome);
            for (int k = 0; k < 3; ++k) {
                auto* sprite = engine::Sprite::create("big-" + std::to_string(screen) + "-" +
                                                      std::to_string(k) + ".png");
                // Half of 600 is 300, and the step is 320, so the three stand side by side at x
                // 50..350, 370..670 and 690..990 without overlapping.
                sprite->setScale(0.5f);
                sprite->setAnchorPoint({0, 0});
                sprite->setPosition({50.0f + 320.0f * static_cast<float>(k), 100});
                layer->addChild(sprite);
            }
        });
    };
    launch([&] { return screenOf(0); });
    auto placeOfChrome = [&] {
        return renderer->placeOf(engine::textureCache().get("chrome.png"));
    };
    // Stops here if there is no place, because the next line reads through the optional.
    ASSERT_TRUE(placeOfChrome() && placeOfChrome()->slot.placed());
    // Slot and page size are noted after the first screen and serve as the reference for the five
    // that follow.
    const gles2::Slot chromeSlot = placeOfChrome()->slot;
    const size_t pageBytes = renderer->textureMemory().pages;
    for (int screen = 1; screen < screens; ++screen) {
        director.replaceScene(screenOf(screen));
        harness.frame();
        ASSERT_TRUE(placeOfChrome()) << screen;
        // A page replaced by a new one of equal size would pass the memory check below, but the
        // resident picture would hardly keep its slot.
        EXPECT_TRUE(placeOfChrome()->slot == chromeSlot) << screen;
        EXPECT_EQ(renderer->textureMemory().pages, pageBytes) << screen;
        const engine::Image shown = frame();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(designPixel(shown, 200.0f + 320.0f * static_cast<float>(k), 250),
                      (Rgba{static_cast<uint8_t>(40 * screen), static_cast<uint8_t>(80 * k),
                            static_cast<uint8_t>(255 - 30 * screen)}))
                << "screen " << screen << " picture " << k;
        // The middle of the 32 x 32 resident picture at (10, 700): its pixels must survive the
        // uploads around it.
        EXPECT_EQ(designPixel(shown, 26, 716), (Rgba{0, 255, 0})) << screen;
    }
    engine::textureCache().setResident({});
}

TEST_F(RenderTest, DamageTrackedFramesRedrawOnlyWhatMovedAndNothingWhenStill) {
    addPicture("square.png", solid(40, 40, {255, 255, 255}));
    engine::Sprite* moving = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            auto* still = engine::Sprite::create("square.png");
            still->setPosition({800, 600});
            layer->addChild(still);
            moving = engine::Sprite::create("square.png");
            moving->setPosition({100, 100});
            layer->addChild(moving);
        });
    });
    // Promises that the framebuffer still holds the last frame, so the renderer may draw only the
    // changed part straight onto it.
    renderer->setTargetKeepsContents(true);
    renderer->setDamageTracking(true);
    harness.frame();  // the first tracked frame is drawn whole
    ASSERT_TRUE(renderer->drewLastFrame());

    // Nothing has changed since the frame before, so this one must cost nothing: no draw calls and
    // no damaged rectangles.
    harness.frame();
    EXPECT_FALSE(renderer->drewLastFrame());
    EXPECT_EQ(renderer->drawCallsLastFrame(), 0);
    EXPECT_TRUE(renderer->damageLastFrame().empty());

    // The 40 x 40 square goes from x 80..120 to x 130..170, with y 80..120 unchanged.
    moving->setPosition({150, 100});
    harness.frame();
    ASSERT_TRUE(renderer->drewLastFrame());
    ASSERT_EQ(renderer->damageLastFrame().size(), 1u);
    const auto rect = renderer->damageLastFrame()[0];
    // The old and the new place, a pixel around: not the still square.
    EXPECT_LE(rect.x0, 80);
    EXPECT_GE(rect.x1, 170);
    // Old and new place together are 90 x 40, or 92 x 42 = 3864 with a pixel around, which is
    // below 5000. Taking in the still square at (800, 600) would go far beyond that.
    EXPECT_LT(rect.area(), 100 * 50);
    const engine::Image tracked = frame();
    // The place the square left must be repainted with the background, the new one must show it,
    // and the still square must remain although it was not redrawn.
    EXPECT_EQ(designPixel(tracked, 100, 100), (Rgba{0, 0, 0}));
    EXPECT_EQ(designPixel(tracked, 150, 100), (Rgba{255, 255, 255}));
    EXPECT_EQ(designPixel(tracked, 800, 600), (Rgba{255, 255, 255}));

    // Not kept by the target: drawn onto the renderer's own frame, copied whole.
    renderer->setTargetKeepsContents(false);
    moving->setPosition({300, 100});
    // The first of these frames shows the move under the new setting. The second has nothing to do
    // and must be skipped, just as with a target that keeps its contents.
    harness.frame();
    harness.frame();
    EXPECT_FALSE(renderer->drewLastFrame());
    moving->setPosition({350, 100});
    harness.frame();
    const engine::Image copied = frame();
    EXPECT_EQ(designPixel(copied, 350, 100), (Rgba{255, 255, 255}));
    EXPECT_EQ(designPixel(copied, 300, 100), (Rgba{0, 0, 0}));
    EXPECT_EQ(designPixel(copied, 800, 600), (Rgba{255, 255, 255}));
    renderer->setDamageTracking(false);
}

// A stroke of the eraser over a canvas as big as the window is damage where the
// stroke went (through the canvas's own place and scale), not the whole canvas;
// a clear is the whole canvas. The pixels match what a whole redraw shows.
TEST_F(RenderTest, ACanvasDrawnIntoRedrawsOnlyThePartThatChanged) {
    addPicture("wall.png", solid(16, 16, kBlue));
    addPicture("dirt.png", solid(16, 16, {200, 100, 50, 255}));
    addPicture("eraser.png", solid(10, 8, {255, 255, 255, 255}));
    engine::RenderTexture* canvas = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            auto* wall = engine::Sprite::create("wall.png");
            wall->setPosition({512, 384});
            wall->setScale(64);
            layer->addChild(wall);
            canvas = engine::RenderTexture::create(1024, 768);
            canvas->setPosition({512, 384});
            // A canvas point (x, y) shows at design (256 + x/2, 192 + y/2).
            canvas->setScale(0.5f);  // covers x 256..768, y 192..576
            layer->addChild(canvas);
        });
    });
    auto* dirt = engine::Sprite::create("dirt.png");
    dirt->setAnchorPoint({0, 0});
    dirt->setScale(64, 48);
    auto* eraser = engine::Sprite::create("eraser.png");
    eraser->setBlendFunc({engine::kBlendZero, engine::kBlendZero});
    canvas->begin();
    // Covers the canvas with dirt: 16 x 64 = 1024 by 16 x 48 = 768. This is recorded before
    // tracking starts, so it is not part of the damage measured later.
    canvas->visit(dirt);
    canvas->end();
    renderer->setTargetKeepsContents(true);
    renderer->setDamageTracking(true);
    harness.frame();
    harness.frame();
    // The second frame must be idle; otherwise the damage below could come from something other
    // than the stroke.
    ASSERT_FALSE(renderer->drewLastFrame());

    // Sums the rectangles of the last frame. Where two overlap, the shared part counts twice, so
    // the sum is never below the area really covered.
    auto redrawn = [&] {
        int64_t area = 0;
        for (const auto& rect : renderer->damageLastFrame())
            area += rect.area();
        return area;
    };
    // Three stamps along a short stroke at canvas (100..140, 100): the frame at
    // design (306..326, 242).
    canvas->begin();
    for (float x : {100.0f, 120.0f, 140.0f}) {
        eraser->setPosition({x, 100});
        // The angle is the x value in degrees, so each stamp is turned differently and its damage
        // has to be worked out from the turned shape.
        eraser->setRotation(x);
        canvas->visit(eraser);
    }
    canvas->end();
    harness.frame();
    ASSERT_TRUE(renderer->drewLastFrame());
    EXPECT_GT(redrawn(), 0);
    // 800 pixels against the 512 x 384 = 196,608 that the whole canvas covers on the screen.
    EXPECT_LT(redrawn(), 40 * 20);
    for (const auto& rect : renderer->damageLastFrame()) {
        // The turned stamps reach from about x = 303.6 to 329.2, and with a pixel around from 302
        // to past 330. Each rectangle reported has to span the whole stroke.
        EXPECT_LE(rect.x0, 302);
        EXPECT_GE(rect.x1, 330);
    }
    const engine::Image tracked = frame();
    // (316, 242) is canvas point (120, 100), the middle stamp, where the wall shows through. (400,
    // 242) is canvas point (288, 100), which the stroke did not touch.
    EXPECT_EQ(designPixel(tracked, 316, 242), kBlue);
    EXPECT_EQ(designPixel(tracked, 400, 242), (Rgba{200, 100, 50, 255}));
    renderer->setDamageTracking(false);
    harness.frame();
    // With tracking off the scene is drawn whole, and it must equal the partly redrawn frame byte
    // for byte.
    EXPECT_EQ(frame().rgba, tracked.rgba);
    renderer->setDamageTracking(true);
    harness.frame();  // the kept frame was drawn over: whole again

    canvas->clear({0, 0, 0, 0});
    harness.frame();
    // The clear touches every canvas pixel, so the damage must be at least the canvas's size on
    // the screen, 512 x 384.
    EXPECT_GE(redrawn(), int64_t{512} * 384);
    EXPECT_EQ(designPixel(frame(), 400, 242), kBlue);
    renderer->setDamageTracking(false);
    // The eraser is used again for the strokes after the dirt, and neither brush has a parent, so
    // both are freed at the end.
    delete dirt;
    delete eraser;
}

// A turned opaque picture hides only what lies under its own shape, not its
// whole bounding box: the corners of the box must still be drawn again when
// something there changed.
TEST_F(RenderTest, ATurnedOpaquePictureDoesNotHideWhatChangedInTheCornersOfItsBox) {
    addPicture("ground.png", solid(64, 64, kRed));
    addPicture("marker.png", solid(30, 30, kGreen));
    addPicture("diamond.png", solid(400, 400, kBlue));
    engine::Sprite* marker = nullptr;
    launch([&] {
        return sceneOf([&](engine::Layer* layer) {
            auto* ground = engine::Sprite::create("ground.png");
            // Anchored at the bottom left and scaled by 16 and 12, the ground fills the design
            // area, so red is what must appear once the marker is gone.
            ground->setAnchorPoint({0, 0});
            ground->setScaleX(1024.0f / 64);
            ground->setScaleY(768.0f / 64);
            layer->addChild(ground);
            // Inside the diamond's box (x 229..795, y 101..667), outside the diamond.
            marker = engine::Sprite::create("marker.png");
            // The marker covers x 240..270 and y 110..140. The diamond reaches 283 from its
            // centre, measured as |dx| + |dy|, and the marker's nearest corner is at 242 + 244 =
            // 486. It is added before the diamond and so lies beneath it in the draw order.
            marker->setPosition({255, 125});
            layer->addChild(marker);
            auto* diamond = engine::Sprite::create("diamond.png");
            diamond->setPosition({512, 384});
            diamond->setRotation(45);
            layer->addChild(diamond);
        });
    });
    renderer->setTargetKeepsContents(true);
    renderer->setDamageTracking(true);
    harness.frame();
    // The marker must be visible before it is hidden, or the red found later would prove nothing.
    ASSERT_EQ(designPixel(frame(), 255, 125), kGreen);

    marker->setVisible(false);
    harness.frame();
    ASSERT_TRUE(renderer->drewLastFrame());
    ASSERT_EQ(renderer->damageLastFrame().size(), 1u);
    // The 30 x 30 marker with a pixel around is 32 x 32 = 1024, below the 1600 allowed.
    EXPECT_LT(renderer->damageLastFrame()[0].area(), 40 * 40);
    const engine::Image shown = frame();
    // If the diamond were taken to cover its whole box, the ground under the marker would be
    // skipped as hidden, and the old green would stay in the kept frame.
    EXPECT_EQ(designPixel(shown, 255, 125), kRed);
    EXPECT_EQ(designPixel(shown, 512, 384), kBlue);
    renderer->setDamageTracking(false);
}

}  // namespace
}  // namespace rendertest
