// The director, timers, input dispatch and menus: the rules screens build on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "engine/action.h"
#include "engine/assets.h"
#include "engine/menu.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "engine_fixture.h"

using namespace engine;
using enginetest::EngineTest;
using enginetest::ProbeLayer;
using enginetest::sceneWith;

namespace {

// Runs the engine without a display: a test sends touches or keys through the harness, steps a
// frame, and reads what the layers recorded. Input and scene changes take effect during a frame,
// so the checks follow one. The first tests build lone sprites and emitters; the later fixtures
// start a scene with one recording layer and then put a menu with one button on top of it.
TEST(BoundingBox, ScaleZeroGivesAPointThatStillContainsItself) {
    headless::Harness h;
    auto* s = Sprite::create("missing.png");  // 64 x 64 placeholder
    s->setPosition(300, 200);
    s->setScale(0);
    Rect box = s->boundingBox();
    EXPECT_EQ(box.size.width, 0);
    EXPECT_EQ(box.size.height, 0);
    EXPECT_TRUE(box.containsPoint({300, 200}));
    EXPECT_TRUE(box.intersectsRect({{290, 190}, {10, 10}}));  // edges count
    s->setScale(1);
    s->setRotation(90);
    box = s->boundingBox();
    // A quarter turn leaves a square of 64 as wide as before: 300 - 32 = 268 and 200 + 32 = 232.
    // The tolerance allows for rounding in the rotation.
    EXPECT_NEAR(box.minX(), 268, 1e-3);
    EXPECT_NEAR(box.maxY(), 232, 1e-3);
    // The sprite never got a parent, so the test deletes it itself.
    delete s;
}

TEST(BoundingBox, HiddenAndTransparentNodesKeepTheirBoxes) {
    headless::Harness h;
    auto* s = Sprite::create("missing.png");
    s->setPosition(100, 100);
    s->setVisible(false);
    s->setOpacity(0);
    // The box says nothing about visibility, so code that uses it to find what was touched must
    // check visibility on its own.
    EXPECT_TRUE(s->boundingBox().containsPoint({100, 100}));
    delete s;
}

TEST(Textures, AMissingPictureIsLoggedOnceAndShowsThePlaceholder) {
    headless::Harness h;
    auto* a = Sprite::create("nowhere.png");
    // Asks for the same missing name a second time; the log must still hold one message.
    auto* b = Sprite::create("nowhere.png");
    EXPECT_EQ(a->contentSize(), (Size{64, 64}));
    EXPECT_TRUE(a->texture()->isPlaceholder());
    EXPECT_EQ(h.countLog("missing image: nowhere.png"), 1);
    delete a;
    delete b;
}

TEST(Particles, AMalformedFileGivesAWarningAndAnEmptyEmitter) {
    headless::Harness h;
    std::string dir = ::testing::TempDir() + "/particles";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/broken.plist") << "<plist><dict><key>maxParticles";
    // In front, so this folder is searched before the others. The cache is cleared next, so that
    // the emitter is read from the file just written.
    assetFolders().addFolderInFront(dir);
    ParticleSystem::clearConfigCache();
    auto* p = ParticleSystem::create("broken.plist");
    EXPECT_FALSE(p->loaded());
    // An emitter without a configuration must survive an update and produce no particles.
    p->update(1.0);
    EXPECT_EQ(p->simulation().particleCount(), 0u);
    ASSERT_FALSE(h.logs().empty());
    EXPECT_NE(h.logs().back().find("particles: broken.plist"), std::string::npos);
    delete p;
    // The folder list outlives this test, so the entry added at the front is taken out again.
    auto folders = assetFolders().folders();
    folders.erase(folders.begin());
    assetFolders().setFolders(folders);
}

class DirectorTest : public EngineTest {
  protected:
    void SetUp() override {
        // The scene takes over the layer. After a scene change `first` may be gone, so a test must
        // not use it from then on.
        first = new ProbeLayer("First");
        director.runWithScene(sceneWith(first));
    }
    ProbeLayer* first = nullptr;
};

TEST_F(DirectorTest, ReplacementWaitsForTheSwitchAndTheOldScreenFinishesItsHandler) {
    int afterReplace = 0;
    first->setTouchEnabled(true);
    first->onBegan = [&] {
        // This only asks for the change. The handler runs to its end and the timers of the old
        // scene tick once more before the switch at the end of the frame.
        director.replaceScene(sceneWith(new ProbeLayer("Second")));
        ++afterReplace;  // the rest of the handler still runs
        EXPECT_STREQ(director.runningScreenName(), "First");
    };
    int oldTimerFired = 0;
    // Interval 0 fires once per frame.
    first->schedule("tick", 0, [&] { ++oldTimerFired; });
    harness.down(10, 10);
    harness.frame();
    EXPECT_EQ(afterReplace, 1);
    EXPECT_EQ(oldTimerFired, 1);  // the old scene still ticked in that frame
    EXPECT_STREQ(director.runningScreenName(), "Second");
    harness.frame();
    EXPECT_EQ(oldTimerFired, 1);  // released with its callbacks
    EXPECT_EQ(harness.screensStarted().back(), "Second");
}

TEST_F(DirectorTest, ReschedulingKeepsThePendingDelay) {
    int fired = 0;
    auto callback = [&] { ++fired; };
    first->scheduleOnce("later", 1.0f, callback);
    frames(30);
    // The timer is half done and keeps its old deadline, so it fires at frame 60 and not at 90.
    // The 120 frames further on show that no second timer was added.
    first->scheduleOnce("later", 1.0f, callback);  // not restarted
    frames(30);
    EXPECT_EQ(fired, 1);
    frames(120);
    EXPECT_EQ(fired, 1);
    first->scheduleOnce("later", 0.5f, callback);  // fired before: a new timer
    frames(30);
    EXPECT_EQ(fired, 2);
}

TEST_F(DirectorTest, TimersAreExactToTheFrame) {
    int fired = 0;
    first->scheduleOnce("two", 2.0f, [&] { ++fired; });
    // Two seconds are 120 frames. Adding up frame times must not make the timer fire one frame
    // early or late.
    frames(119);
    EXPECT_EQ(fired, 0);
    harness.frame();
    EXPECT_EQ(fired, 1);
}

TEST_F(DirectorTest, TouchesReachOnlyEnabledLayersInDesignCoordinates) {
    harness.surface(2048, 1536);  // touches follow a later surface
    harness.down(100, 700);
    harness.frame();
    EXPECT_TRUE(first->events.empty());
    first->setTouchEnabled(true);
    harness.down(100, 700);
    harness.move(110, 690);
    harness.up(110, 690);
    harness.frame();
    ASSERT_EQ(first->events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(first->points[0], Vec2(100, 700));
}

TEST_F(DirectorTest, SurfacePixelsAreStretchedToTheDesignArea) {
    engine::Director::instance().setFrameSize(2048, 1536);
    first->setTouchEnabled(true);
    // Passes device pixels straight in, unlike harness.down(), which takes design coordinates. The
    // device is twice the design size, so x 1024 becomes 512. Its y runs down from the top and the
    // design's runs up, so 0 becomes 768.
    engine::nativeTouches(TouchPhase::Began, {0}, {{1024, 0}});  // top middle of the device
    harness.frame();
    ASSERT_EQ(first->points.size(), 1u);
    EXPECT_EQ(first->points[0], Vec2(512, 768));
}

TEST_F(DirectorTest, BackKeyGoesToEveryEnabledLayer) {
    auto* inner = new ProbeLayer("Inner");
    first->addChild(inner);
    first->setBackKeyEnabled(true);
    inner->setBackKeyEnabled(true);
    first->onBack = [&] { first->removeChild(inner); };  // a handler may remove another layer
    // The handler takes `inner` out while the key is being handed round, so the dispatch must cope
    // with a layer that disappears. `inner` is not read after this.
    harness.back();
    harness.frame();
    EXPECT_EQ(first->events, std::vector<std::string>{"back"});
}

class MenuTest : public DirectorTest {
  protected:
    void SetUp() override {
        // Comes first, because it creates the layer used below. Touches are turned on there so
        // that one the menu does not claim shows up in the layer's events.
        DirectorTest::SetUp();
        first->setTouchEnabled(true);
        item = MenuItemImage::create("button.png", "button_pressed.png",
                                     [this](MenuItemImage*) { ++pressed; });
        menu = Menu::create({item});
        menu->setPosition(200, 200);  // the 64 x 64 placeholder covers 168..232
        first->addChild(menu);
    }
    MenuItemImage* item = nullptr;
    Menu* menu = nullptr;
    int pressed = 0;
};

TEST_F(MenuTest, AClaimedTouchNeverReachesTheLayers) {
    harness.down(200, 200);
    harness.frame();
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->currentImage(), "button_pressed.png");
    // Still inside the button, which ends at 232. The callback runs on release, not on the press.
    harness.up(205, 205);
    harness.frame();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(first->events.empty());
}

TEST_F(MenuTest, ReleasingOffTheButtonDoesNotFire) {
    harness.down(200, 200);
    // The claim lasts until the finger lifts, even far from the button, so the layer sees neither
    // the move nor the end.
    harness.move(400, 400);
    harness.up(400, 400);
    harness.frame();
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(first->events.empty());  // still claimed by the menu
}

TEST_F(MenuTest, NothingIsClaimedAtScaleZeroHiddenOrDisabled) {
    struct Case {
        const char* name;
        // Each change has its reverse, so a case starts from a working button.
        std::function<void()> apply, undo;
    } cases[] = {
        {"item at scale 0", [&] { item->setScale(0); }, [&] { item->setScale(1); }},
        {"menu at scale 0", [&] { menu->setScale(0); }, [&] { menu->setScale(1); }},
        {"item disabled", [&] { item->setEnabled(false); }, [&] { item->setEnabled(true); }},
        {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"layer hidden", [&] { first->setVisible(false); }, [&] { first->setVisible(true); }},
    };
    for (const Case& c : cases) {
        first->events.clear();
        c.apply();
        // The tap hits the exact centre. At scale 0 the box is a point that still contains itself,
        // so testing the box alone would claim this touch; the scale has to be checked as well.
        harness.tap(200, 200);
        EXPECT_EQ(pressed, 0) << c.name;
        EXPECT_EQ(first->events.size(), 2u) << c.name;  // the layer got began and ended
        c.undo();
    }
    // Shows that the reversals worked and the earlier taps failed because of the changes, not
    // because of the position.
    harness.tap(200, 200);
    EXPECT_EQ(pressed, 1);
}

TEST_F(DirectorTest, TransitionsTurnInputOffAndThenRunTheNewSceneAlone) {
    first->setTouchEnabled(true);
    auto* next = new ProbeLayer("Next");
    next->setTouchEnabled(true);
    director.replaceScene(Transition::create(TransitionKind::ProgressInOut, 0.5f, sceneWith(next)));
    harness.frame();
    // During the transition the name is already that of the incoming screen, although its touches
    // are still off.
    EXPECT_STREQ(director.runningScreenName(), "Next");
    harness.tap(50, 50);
    EXPECT_TRUE(next->events.empty());
    int ticks = 0;
    next->schedule("t", 0, [&] { ++ticks; });
    // 0.5 seconds are 30 frames, enough to finish the transition. After it the new scene itself is
    // the running one and gets the next tap.
    frames(30);
    EXPECT_GT(ticks, 20);  // the incoming scene runs during the transition
    harness.tap(50, 50);
    EXPECT_EQ(next->events.size(), 2u);
    EXPECT_EQ(dynamic_cast<Transition*>(director.runningScene()), nullptr);
}

}  // namespace
