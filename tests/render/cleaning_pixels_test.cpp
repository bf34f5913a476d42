// cleaning_pixels_test.cpp - what the child sees against what the game counts.
// Each cleaning task (floor, window, mirror spray and mirror wipe) is played
// through the real renderer with a table of natural stroke patterns; after every
// move the dirt still visible is counted on the pixels read back, and the two
// must agree:
//   - whenever at most 3 % of the dirt is left, the task has completed or lacks
//     one last patch (the next patch the stroke crosses completes it);
//   - whenever the task completes, at most 5 % of the dirt is left, counted on
//     the frame the completion shows. The mirror finishes a phase before every
//     spot is done (nine of fourteen sprays, bubbles 1 to 10) and then covers
//     or clears the rest itself, so for it this frame is what the child sees
//     clean; the look before it is printed too.
// Every case prints the dirt left and the bar reached.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "engine/render_texture.h"
#include "render_fixture.h"
#include "tasks/floor_cleanview.h"
#include "tasks/mirror_cleanview.h"
#include "tasks/window_cleanview.h"

namespace rendertest {
namespace {

using engine::Rect;
using engine::Vec2;

constexpr float kVisibleDirtLeft = 0.03f;   // this little looks clean
constexpr float kMostDirtAtTheEnd = 0.05f;  // the most a finished task may leave
constexpr int kVisibleAlpha = 48;           // a pixel this opaque still shows dirt
constexpr float kStep = 12;                 // design units per move: a brisk hand
constexpr float kSlowStep = 0.6f;           // about 36 units a second
constexpr float kGlideStep = 40;            // bringing the tool over
constexpr float kLookCloselyBelow = 0.15f;  // dirt left from which every move is read
constexpr int kLookEvery = 6;               // moves between reads above that

// ------------------------------------------------------------------ strokes

using Stroke = std::vector<Vec2>;  // points of the tool's working spot, one per move
using Pattern = std::vector<Stroke>;

// Points from a to b, `step` apart (b included).
void lineTo(Stroke& s, Vec2 b, float step = kStep) {
    const Vec2 a = s.empty() ? b : s.back();
    const float d = std::hypot(b.x - a.x, b.y - a.y);
    const int n = std::max(1, static_cast<int>(std::ceil(d / step)));
    for (int i = 1; i <= n; ++i)
        s.push_back(a + (b - a) * (static_cast<float>(i) / n));
}

// Back-and-forth rows `gap` apart over the area, starting half a gap in.
Pattern rows(Rect area, float gap, float overshoot = 0) {
    Stroke s;
    bool right = true;
    for (float y = area.maxY() - gap / 2; y > area.minY() - gap / 2; y -= gap) {
        const float from = right ? area.minX() - overshoot : area.maxX() + overshoot;
        const float to = right ? area.maxX() + overshoot : area.minX() - overshoot;
        lineTo(s, {from, y});
        lineTo(s, {to, y});
        right = !right;
    }
    return {s};
}

// A zigzag across the area and back, peaks `gap` apart, the way back offset.
Pattern zigzag(Rect area, float gap) {
    Stroke s;
    s.push_back({area.minX(), area.maxY()});
    bool top = false;
    for (float x = area.minX() + gap / 2; x <= area.maxX(); x += gap / 2, top = !top)
        lineTo(s, {x, top ? area.maxY() : area.minY()});
    for (float x = area.maxX() - gap / 4; x >= area.minX(); x -= gap / 2, top = !top)
        lineTo(s, {x, top ? area.maxY() : area.minY()});
    return {s};
}

// Loops of a radius rolling along rows: the scrubbing circles of a small hand.
Pattern circles(Rect area, float radius, float rowGap, float advance) {
    Stroke s;
    bool right = true;
    for (float y = area.maxY() - rowGap / 2; y > area.minY() - rowGap / 2; y -= rowGap) {
        const float x0 = right ? area.minX() : area.maxX();
        const float x1 = right ? area.maxX() : area.minX();
        const float dir = right ? 1.0f : -1.0f;
        const int loops = static_cast<int>(std::abs(x1 - x0) / advance) + 1;
        const int perLoop = static_cast<int>(2 * M_PI * radius / kStep);
        for (int i = 0; i <= loops * perLoop; ++i) {
            const float t = static_cast<float>(i) / perLoop;
            const float a = static_cast<float>(2 * M_PI) * t;
            s.push_back(
                {x0 + dir * (advance * t + radius * std::sin(a)), y + radius * std::cos(a)});
        }
        right = !right;
    }
    return {s};
}

// Many short scrubs, each its own stroke: back and forth on one spot.
Pattern scrubs(Rect area, float spacing, float reach) {
    Pattern p;
    for (float y = area.maxY() - spacing / 2; y > area.minY(); y -= spacing) {
        for (float x = area.minX() + spacing / 2; x < area.maxX(); x += spacing) {
            Stroke s{{x - reach, y}};
            for (int i = 0; i < 3; ++i) {
                lineTo(s, {x + reach, y + reach / 3});
                lineTo(s, {x - reach, y - reach / 3});
            }
            p.push_back(s);
        }
    }
    return p;
}

// One slow stroke along the middle of the area.
Pattern slowStroke(Rect area, float length) {
    const float y = area.midY(), x = area.midX();
    Stroke s{{x - length / 2, y}};
    lineTo(s, {x + length / 2, y}, kSlowStep);
    return {s};
}

// A seeded random scribble: a wandering hand that turns back at the edges.
Pattern scribble(Rect area, unsigned seed, int moves) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> turn(-0.5f, 0.5f), unit(0, 1);
    Vec2 p{area.minX() + unit(rng) * area.size.width, area.minY() + unit(rng) * area.size.height};
    float heading = unit(rng) * 6.283f;
    Stroke s{p};
    for (int i = 0; i < moves; ++i) {
        heading += turn(rng);
        Vec2 next = p + Vec2{std::cos(heading), std::sin(heading)} * kStep;
        if (!area.containsPoint(next)) {
            const Vec2 c{area.midX(), area.midY()};
            heading = std::atan2(c.y - p.y, c.x - p.x) + turn(rng);
            next = p + Vec2{std::cos(heading), std::sin(heading)} * kStep;
        }
        s.push_back(next);
        p = next;
    }
    return {s};
}

struct PatternCase {
    const char* name;
    std::function<Pattern(Rect)> make;
};

Rect grown(Rect r, float by) {
    return {{r.origin.x - by, r.origin.y - by}, {r.size.width + 2 * by, r.size.height + 2 * by}};
}

const std::vector<PatternCase>& patterns() {
    static const std::vector<PatternCase> table = {
        {"rows 40", [](Rect a) { return rows(a, 40); }},
        {"rows 60", [](Rect a) { return rows(a, 60); }},
        {"rows 80", [](Rect a) { return rows(a, 80); }},
        {"rows 100", [](Rect a) { return rows(a, 100); }},
        {"zigzag", [](Rect a) { return zigzag(a, 70); }},
        {"circles", [](Rect a) { return circles(a, 45, 90, 60); }},
        {"wide circles", [](Rect a) { return circles(a, 90, 160, 100); }},
        {"slow stroke", [](Rect a) { return slowStroke(a, 180); }},
        {"short scrubs", [](Rect a) { return scrubs(a, 90, 30); }},
        {"partly off", [](Rect a) { return rows(grown(a, 60), 60, 120); }},
        {"scribble 1", [](Rect a) { return scribble(a, 1, 700); }},
        {"scribble 2", [](Rect a) { return scribble(a, 2, 700); }},
        {"scribble 3", [](Rect a) { return scribble(a, 3, 700); }},
    };
    return table;
}

// ------------------------------------------------------------------ tasks

// How a cleaning task is played and read: where its tool is picked up, where
// the finger must be for the tool's working spot to be at a point, how many
// patches it counts and how its dirt is drawn into a canvas for counting.
struct CleaningTask {
    const char* name;
    std::function<void(headless::Harness&)> open;  // to the moment the tool can be picked
    std::function<Vec2()> toolAt;                  // where a touch picks the tool
    Vec2 fingerFromSpot;                           // finger = working spot + this
    std::function<int()> patchesLeft;              // 0 once the task has completed
    std::function<bool()> completed;
    // Draws the dirt the child sees into `canvas` (already cleared), or returns the
    // task's own canvas; nullptr when it has none.
    std::function<engine::RenderTexture*(engine::RenderTexture* scratch)> dirt;
};

template <class Task>
Task* running(headless::Harness& h) {
    return dynamic_cast<Task*>(h.screenNode());
}

// The frames are drawn small: only the canvases are read, and they keep their
// size in design units whatever the surface.
constexpr int kSurfaceWidth = 256, kSurfaceHeight = 192;

template <class Task>
Task* openTask(headless::Harness& h) {
    tidytot::installGame();
    h.launch(kSurfaceWidth, kSurfaceHeight);
    h.frame();
    engine::Director::instance().replaceScene(Task::scene());
    h.frame();
    return running<Task>(h);
}

int unset(std::initializer_list<uint8_t*> flags, uint8_t done) {
    int n = 0;
    for (uint8_t* f : flags)
        n += *f != done;
    return n;
}

int floorPatchesLeft() {
    return unset({&touch_dumy_1, &touch_dumy_2, &touch_dumy_3, &touch_dumy_4, &touch_dumy_5,
                  &touch_dumy_6, &touch_dumy_7, &touch_dumy_8, &touch_dumy_9, &touch_dumy_10,
                  &touch_dumy_11, &touch_dumy_12, &touch_dumy_13, &touch_dumy_14},
                 1);
}

int windowPatchesLeft() {
    return unset({&touch_dumy_window1, &touch_dumy_window2, &touch_dumy_window3,
                  &touch_dumy_window4, &touch_dumy_window5, &touch_dumy_window6,
                  &touch_dumy_window7, &touch_dumy_window8, &touch_dumy_window9},
                 1);
}

int mirrorBubblesLeft() {
    return unset(
        {&touch_dumy_mirror1, &touch_dumy_mirror2, &touch_dumy_mirror3, &touch_dumy_mirror4,
         &touch_dumy_mirror5, &touch_dumy_mirror6, &touch_dumy_mirror7, &touch_dumy_mirror8,
         &touch_dumy_mirror9, &touch_dumy_mirror10},
        1);
}

void moveFrame(headless::Harness& h, Vec2 p) {
    h.move(p.x, p.y);
    h.frame();
}

// The window's spray phase, played quickly: every spray point, then the foam
// moves, then the wait for the hand-over to the cleaner.
void sprayTheWindow(headless::Harness& h) {
    auto* view = running<window_cleanview>(h);
    h.advance(4.6);
    const Vec2 bottle = view->sprayBottle()->position();
    h.down(bottle.x, bottle.y);
    h.frame();
    for (int i = 0; i < window_cleanview::kSprayPointCount; ++i)
        moveFrame(h, view->sprayMarker(i)->position() + Vec2{50, -100});
    for (int i = 0; i < 12; ++i)
        moveFrame(h, {515.0f + (i % 2) * 4, 440});
    h.up(515, 440);
    h.frame();
    h.advance(2.7);
}

// The mirror's spray phase: nine spots, eleven moves each, then the hand-over.
void sprayTheMirror(headless::Harness& h) {
    auto* view = running<mirror_cleanview>(h);
    h.advance(2.8);
    const Vec2 bottle = view->sprayBottle()->position();
    h.down(bottle.x, bottle.y);
    h.frame();
    for (int i = 0; i < 9; ++i) {
        const Vec2 spot = view->sprayMarker(i)->position() + Vec2{40, -80};
        for (int m = 0; m < 12; ++m)
            moveFrame(h, spot + Vec2{(m % 2) * 2.0f, 0});
        h.up(spot.x, spot.y);
        h.frame();
        h.advance(0.4);
        const Vec2 b = view->sprayBottle()->position();
        h.down(b.x, b.y);
        h.frame();
    }
    h.up(825, 202);
    h.frame();
    h.advance(2.2);
}

const std::vector<CleaningTask>& tasks() {
    static const std::vector<CleaningTask> table = {
        {"floor",
         [](headless::Harness& h) {
             openTask<floor_cleanview>(h);
             h.advance(3.1);
         },
         [] {
             return Vec2{907, 292};
         },
         {30, 110},
         floorPatchesLeft,
         [] { return floorPatchesLeft() == 0; },
         [](engine::RenderTexture*) {
             auto* view = dynamic_cast<floor_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             return view ? view->dirtCanvas() : nullptr;
         }},
        {"window",
         [](headless::Harness& h) {
             openTask<window_cleanview>(h);
             sprayTheWindow(h);
         },
         [] {
             return Vec2{671, 160};
         },
         {0, 0},
         windowPatchesLeft,
         [] { return windowPatchesLeft() == 0; },
         [](engine::RenderTexture*) {
             auto* view = dynamic_cast<window_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             return view ? view->dirtCanvas() : nullptr;
         }},
        {"mirror spray",
         [](headless::Harness& h) {
             openTask<mirror_cleanview>(h);
             h.advance(2.8);
         },
         [] {
             return Vec2{825, 202};
         },
         {40, -80},
         [] {
             auto* view = dynamic_cast<mirror_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             return view ? std::max(0, 9 - view->sprayedCount()) : 0;
         },
         [] {
             auto* view = dynamic_cast<mirror_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             return view && view->allBubblesShown();
         },
         // The dust that no bubble covers yet.
         [](engine::RenderTexture* scratch) {
             auto* view = dynamic_cast<mirror_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             if (!view) return static_cast<engine::RenderTexture*>(nullptr);
             scratch->begin();
             scratch->clear({0, 0, 0, 0});
             scratch->visit(view->dustSprite());
             for (int i = 0; i < 14; ++i) {
                 engine::Sprite* b = view->bubble(i);
                 const engine::BlendFunc was = b->blendFunc();
                 b->setBlendFunc({engine::kBlendZero, engine::kBlendOneMinusSrcAlpha});
                 scratch->visit(b);
                 b->setBlendFunc(was);
             }
             scratch->end();
             return scratch;
         }},
        {"mirror wipe",
         [](headless::Harness& h) {
             openTask<mirror_cleanview>(h);
             sprayTheMirror(h);
         },
         [] {
             return Vec2{951, 190};
         },
         {0, 0},
         mirrorBubblesLeft,
         [] { return mirrorBubblesLeft() == 0; },
         // The bubbles still on the glass.
         [](engine::RenderTexture* scratch) {
             auto* view = dynamic_cast<mirror_cleanview*>(
                 engine::Director::instance().runningScene()->children().front());
             if (!view) return static_cast<engine::RenderTexture*>(nullptr);
             scratch->begin();
             scratch->clear({0, 0, 0, 0});
             for (int i = 0; i < 14; ++i)
                 scratch->visit(view->bubble(i));
             scratch->end();
             return scratch;
         }},
    };
    return table;
}

// ------------------------------------------------------------------ the test

struct Count {
    long pixels = 0;
    Rect box;
};

Count dirtPixels(const engine::Image& image) {
    Count c;
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] < kVisibleAlpha)
                continue;
            ++c.pixels;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (x1 >= 0)
        c.box = Rect{{static_cast<float>(x0), static_cast<float>(y0)},
                     {static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)}};
    return c;
}

class CleaningPixels : public RenderTest,
                       public ::testing::WithParamInterface<std::tuple<int, int>> {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        const CleaningTask& task = tasks()[std::get<0>(GetParam())];
        ASSERT_TRUE(context()->resize(kSurfaceWidth, kSurfaceHeight));
        task.open(harness);
        ASSERT_NE(director.runningScene(), nullptr);
        scratch = engine::RenderTexture::create(1024, 768);
        scratch->setPosition({512, 384});
        scratch->setVisible(false);
        director.runningScene()->addChild(scratch);
    }

    // The dirt visible now, in canvas pixels (origin bottom left, as design units).
    Count visibleDirt(const CleaningTask& task) {
        engine::RenderTexture* canvas = task.dirt(scratch);
        if (!canvas) return {};
        if (canvas == scratch) harness.frame();  // the renderer applies the draws
        engine::Image image;
        if (!renderer->readCanvas(*canvas, image)) return {};
        Count c = dirtPixels(image);
        // Rows were read from the top; design y runs upwards from the canvas's bottom.
        const float left = canvas->position().x - canvas->pixelWidth() / 2.0f;
        const float bottom = canvas->position().y - canvas->pixelHeight() / 2.0f;
        c.box.origin = {c.box.origin.x + left, image.height - c.box.maxY() + bottom};
        return c;
    }

    engine::RenderTexture* scratch = nullptr;
};

TEST_P(CleaningPixels, WhatLooksCleanIsCleanAndWhatIsCleanLooksClean) {
    const CleaningTask& task = tasks()[std::get<0>(GetParam())];
    const PatternCase& pattern = patterns()[std::get<1>(GetParam())];

    const Count start = visibleDirt(task);
    ASSERT_GT(start.pixels, 1000) << "no dirt to clean";
    const Pattern strokes = pattern.make(start.box);

    float left = 1, leftBefore = 1;  // now, and at the look before
    int moves = 0;
    float leftAtCompletion = -1;
    std::string failure;
    for (const Stroke& stroke : strokes) {
        if (task.completed()) break;
        const Vec2 tool = task.toolAt();
        harness.down(tool.x, tool.y);
        harness.frame();
        // The hand brings the tool over from where it rests.
        Stroke path{tool - task.fingerFromSpot};
        lineTo(path, stroke.front(), kGlideStep);
        path.insert(path.end(), stroke.begin(), stroke.end());
        for (Vec2 spot : path) {
            const Vec2 finger = spot + task.fingerFromSpot;
            moveFrame(harness, finger);
            ++moves;
            // Far from clean, a look every few moves is enough: no run of them
            // wipes a tenth of the dirt. With one patch to go nothing can disagree
            // until the task completes.
            if (!task.completed() &&
                (task.patchesLeft() <= 1 || (left > kLookCloselyBelow && moves % kLookEvery != 0)))
                continue;
            leftBefore = left;
            left = static_cast<float>(visibleDirt(task).pixels) / start.pixels;
            if (task.completed()) {
                harness.frame();  // what the completion shows at once (bubbles pop)
                left = static_cast<float>(visibleDirt(task).pixels) / start.pixels;
                leftAtCompletion = left;
                break;
            }
            if (left <= kVisibleDirtLeft && task.patchesLeft() > 1 && failure.empty()) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "%.1f %% of the dirt left looks clean, but %d patches are still "
                              "to do",
                              left * 100, task.patchesLeft());
                failure = text;
            }
        }
        if (!task.completed()) {
            leftBefore = left;
            left = static_cast<float>(visibleDirt(task).pixels) / start.pixels;
        }
        harness.up(stroke.back().x + task.fingerFromSpot.x,
                   stroke.back().y + task.fingerFromSpot.y);
        harness.frame();
        harness.advance(0.32);  // the tool goes home
    }
    const float bar = harness.progress() ? static_cast<float>(*harness.progress()) : 0.0f;
    std::printf(
        "[ pixels  ] %-12s %-12s dirt left %5.1f %% (%5.1f %% a look before)  "
        "bar %6.2f %%%s\n",
        task.name, pattern.name, left * 100, leftBefore * 100, bar,
        task.completed() ? "  completed" : "");
    EXPECT_TRUE(failure.empty()) << failure;
    if (leftAtCompletion >= 0) {
        EXPECT_LE(leftAtCompletion, kMostDirtAtTheEnd)
            << "completed with " << leftAtCompletion * 100 << " % of the dirt still showing";
    }
}

INSTANTIATE_TEST_SUITE_P(Strokes, CleaningPixels,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(tasks().size())),
                                            ::testing::Range(0,
                                                             static_cast<int>(patterns().size()))),
                         [](const auto& info) {
                             std::string name = std::string(tasks()[std::get<0>(info.param)].name) +
                                                "_" + patterns()[std::get<1>(info.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace rendertest
