// scene_layer_test.cpp - the shared screen skeleton on a probe screen that
// takes any class's name: prologue, touch pipeline, view scale, progress bar
// steps, reward-voice draws, wobble, hint hand, switches and leaving.
#include "app/scene_layer.h"
#include "app/hub_menu.h"
#include "app/hub_screen.h"
#include "app/task_screen.h"

#include <cmath>

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "app/screens.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "game_test_support.h"

namespace {
using game_tests::countPlayed;

// A screen that runs the task prologue under whichever class name it is given.
class Probe : public tidytot::Screen<Probe, tidytot::TaskScreen> {
  public:
    // Static because scene() takes no arguments: the name has to be set before the scene is built.
    // It is shared, so a probe that still exists takes on the new name too.
    static inline std::string name = "Book_area";
    const char* className() const override { return name.c_str(); }
    bool init() override {
        logEveryLift();
        return taskPrologue();
    }
    // Counts calls, not usable points: began rises even when touchPoint yields nothing, and
    // lastPoint is then emptied. The tests use this to tell a touch that arrived from one that
    // could be converted.
    void onTouchesBegan(const engine::TouchSet& touches) override {
        lastPoint = touchPoint(touches, tidytot::TouchStage::Began);
        ++began;
    }
    // Makes the progress step callable from a test. The using lines below open other members of
    // the base class in the same way.
    void step() { advanceProgress(); }
    using TaskScreen::addHintHand;
    using TaskScreen::addTaskChrome;
    using TaskScreen::hintHand;
    using TaskScreen::hintHome;
    using TaskScreen::hintTarget;
    using TaskScreen::kBackArrow;
    using TaskScreen::kStars;
    std::optional<engine::Vec2> lastPoint;
    int began = 0;
};

// Stands in for a hub while a test runs.
class StandInHub : public tidytot::Screen<StandInHub, tidytot::HubScreen> {
  public:
    // Doubles as what h.screen() reports, so a test can check which hub was opened. A test that
    // changes it must set it back, since TearDown resets only the probe's name.
    static inline std::string name = "book_backview";
    const char* className() const override { return name.c_str(); }
};

// Starts each test on the title screen with a fresh harness. The screen names and the screen
// registry outlive a test, so whatever a test changes there has to be undone.
class SkeletonTest : public ::testing::Test {
  protected:
    void SetUp() override { game_tests::launchToTitle(h); }
    void TearDown() override {
        Probe::name = "Book_area";
        tidytot::unregisterScreen("stand-in hub");
    }
    // Opens the probe as the given class. replaceScene only asks for the switch; the frame carries
    // it out, so the running node can be fetched after it. Returns null when the running screen is
    // not a Probe.
    Probe* open(const std::string& className) {
        Probe::name = className;
        engine::Director::instance().replaceScene(Probe::scene());
        h.frame();
        return game_tests::screenAs<Probe>(h);
    }
    void standInHub(tidytot::Level level) {
        tidytot::registerScreen(
            {"stand-in hub", tidytot::ScreenRole::Hub, level, [] { return StandInHub::scene(); }});
        // The stand-in must win over a real hub of the same level.
        for (const auto& e : std::vector(tidytot::registeredScreens()))
            if (e.role == tidytot::ScreenRole::Hub && e.level == level && e.name != "stand-in hub")
                removed.push_back(e);
        for (const auto& e : removed)
            tidytot::unregisterScreen(e.name);
    }
    // Puts back the hubs that standInHub took out, then empties the list so that a second call
    // does not register them again.
    void restoreHubs() {
        for (const auto& e : removed)
            tidytot::registerScreen(e);
        removed.clear();
    }
    headless::Harness h;
    // Full entries held by value, since they must outlast their removal from the registry.
    std::vector<tidytot::ScreenEntry> removed;
};

TEST_F(SkeletonTest, PrologueTellsHostAnalyticsAndSetsMusicVolume) {
    // Forgets the host calls made on the way to the title, so only the prologue's own remain to
    // compare.
    h.host().clear();
    Probe* p = open("dust_view");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(game_tests::hostMethods(h),
              (std::vector<std::string>{"hideMore", "mainScreenFalse",
                                        "sendScreen TidyTotHome_dust_view"}));
    EXPECT_FALSE(p->isTouchEnabled());
    EXPECT_TRUE(p->isBackKeyEnabled());
    EXPECT_TRUE(h.logged("in music1"));
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);

    // The prologue reads music while the screen is built, so a new screen must be opened to see
    // the other value. The first half relies on music being 1 after SetUp.
    music = 0;
    open("dust_view");
    EXPECT_TRUE(h.logged("in music0"));
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
}

TEST_F(SkeletonTest, TouchPipelineLogsEachStageAndConvertsToLayerSpace) {
    Probe* p = open("Book_area");
    // The prologue leaves touch off, so without this line the harness touches would not reach the
    // probe.
    p->setTouchEnabled(true);
    h.down(5, 700);
    h.frame();
    h.move(40.4f, 600);
    h.frame();
    h.up(40.6f, 599);
    h.frame();
    // Coordinates are rounded to whole numbers and padded to three places: 40.4 is logged as 40,
    // 40.6 as 41 and 5 with two blanks before it.
    EXPECT_TRUE(h.logged("TouchesBegans:Posx-->  5,Posy-->700"));
    EXPECT_TRUE(h.logged("TouchesMoved:Posx--> 40,Posy-->600"));
    EXPECT_TRUE(h.logged("TouchesEneded:Posx--> 41,Posy-->599"));
    ASSERT_TRUE(p->lastPoint.has_value());
    // Still the point of the first touch: the probe records only the Began stage, so the move and
    // the lift leave it alone.
    EXPECT_FLOAT_EQ(p->lastPoint->x, 5);
    EXPECT_FLOAT_EQ(p->lastPoint->y, 700);
}

TEST_F(SkeletonTest, SeveralFingersActOnOne) {
    Probe* p = open("Book_area");
    engine::Touch a, b;
    a.location = {100, 100};
    b.location = {900, 600};
    // Handed straight to the handler, so touch need not be enabled. Two fingers in one event make
    // one call and one log line, for a at (100, 100).
    p->onTouchesBegan({&a, &b});
    EXPECT_EQ(p->began, 1);
    EXPECT_EQ(h.countLog("TouchesBegans:Posx-->100,Posy-->100"), 1);
    EXPECT_EQ(h.countLog("TouchesBegans:Posx-->900,Posy-->600"), 0);
    // An event without touches gives no point, which also clears the one stored before.
    p->onTouchesBegan({});
    EXPECT_FALSE(p->lastPoint.has_value());
}

TEST_F(SkeletonTest, ViewScaleAnimatesTheRunningScreenAndStartsTheNext) {
    Probe* p = open("Book_area");
    h.advance(0.5);
    EXPECT_FLOAT_EQ(p->scaleY(), 1.0f);  // 100 changes nothing
    h.hostCall("ScaleMyView", "90");
    // Half a second is not up yet, so the scale must lie strictly between 1.0 and 0.9. After 0.3 s
    // more it has arrived and the flag is back at 0.
    h.advance(0.25);
    EXPECT_LT(p->scaleY(), 1.0f);
    EXPECT_GT(p->scaleY(), 0.9f);
    EXPECT_EQ(p->anchorPoint(), (engine::Vec2{0.5f, 1.0f}));
    h.advance(0.3);
    EXPECT_FLOAT_EQ(p->scaleY(), 0.9f);
    EXPECT_EQ(IsScaleWithAnimation, 0);
    // The top edge stays put: the layer squeezes from the top.
    EXPECT_FLOAT_EQ(p->convertToWorldSpace({0, 768}).y, 768);

    Probe* next = open("dvd_view");
    // A screen opened later takes the stored scale at once, without running the animation again.
    EXPECT_FLOAT_EQ(next->scaleY(), 0.9f);
    EXPECT_EQ(next->numberOfRunningActions(), 0);
}

TEST_F(SkeletonTest, ZeroViewScaleMakesTouchesHitNothing) {
    Probe* p = open("Book_area");
    p->setTouchEnabled(true);
    h.hostCall("ScaleMyView", "0");  // refused: the screen keeps its scale
    h.advance(0.6);
    ASSERT_EQ(p->scaleY(), 1.0f);
    // Set directly on the node, since the host call refuses 0. A height scaled to zero has no
    // inverse, so no layer point exists: the touch is counted but lastPoint stays empty.
    p->setScaleY(0);
    h.tap(512, 700);
    EXPECT_EQ(p->began, 1);
    EXPECT_FALSE(p->lastPoint.has_value());

    // A negative scale flips the layer: defined, and the point converts.
    p->setScaleY(-0.5f);
    h.tap(512, 700);
    ASSERT_TRUE(p->lastPoint.has_value());
    EXPECT_TRUE(std::isfinite(p->lastPoint->y));
}

// A class, its number of steps, the percentage expected after the last one and the place of its
// bar.
struct BarCase {
    const char* className;
    int steps;
    double last;
    engine::Vec2 position;
};

class ProgressBar : public SkeletonTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressBar, StepsReachTheClassTotalAtItsPosition) {
    const BarCase& c = GetParam();
    Probe* p = open(c.className);
    EXPECT_FALSE(h.progress().has_value());  // no bar before the first step
    engine::ProgressTimer* first = nullptr;
    for (int i = 0; i < c.steps; ++i) {
        p->step();
        // Keeps the bar of the first step, because progressBar() later returns the newest one.
        if (!first) first = p->progressBar();
    }
    // Stops the test before an empty value is read below.
    ASSERT_TRUE(h.progress().has_value());
    EXPECT_NEAR(*h.progress(), c.last, 1e-9);
    EXPECT_EQ(p->progressBar()->position(), c.position);
    // Midpoint, change rate and type are expected to be the same for each class; only the total
    // and the position vary by row.
    EXPECT_EQ(p->progressBar()->midpoint(), (engine::Vec2{0, 0}));
    EXPECT_EQ(p->progressBar()->barChangeRate(), (engine::Vec2{1, 0}));
    EXPECT_EQ(p->progressBar()->type(), engine::ProgressTimer::Type::Bar);
    // Earlier bars stay beneath the newest.
    EXPECT_EQ(first->parent(), p);
}

// Totals are written as steps times step size where the step is a rounded fraction: 11 * 9.09 is
// 99.99 and 19 * 5.26 is 99.94, not 100. The class name becomes the test name, so it must be
// unique in this table.
INSTANTIATE_TEST_SUITE_P(Classes, ProgressBar,
                         ::testing::Values(BarCase{"Book_area", 20, 100, {495, 723}},
                                           BarCase{"book_backview", 5, 100, {500, 723}},
                                           BarCase{"cloth_backview", 4, 100, {500, 723}},
                                           BarCase{"shoes_backview", 2, 100, {500, 723}},
                                           BarCase{"mirror_view", 5, 100, {800, 712}},
                                           BarCase{"bed_cloth_view", 11, 11 * 9.09, {500, 723}},
                                           BarCase{"cloth_view", 6, 6 * 16.666, {500, 723}},
                                           BarCase{"shoes_view", 6, 6 * 16.66, {500, 711}},
                                           BarCase{"dust_view", 8, 100, {503, 716}},
                                           BarCase{"dvd_view", 8, 100, {800, 716}},
                                           BarCase{"floor_cleanview", 14, 14 * 7.14, {503, 716}},
                                           BarCase{"sofa_cleanview", 13, 13 * 7.69, {500, 711}},
                                           BarCase{"window_cleanview", 19, 19 * 5.26, {800, 716}},
                                           BarCase{"mirror_cleanview", 28, 28 * 3.57, {800, 711}}),
                         [](const auto& info) { return std::string(info.param.className); });

TEST_F(SkeletonTest, FractionalStepStopsJustShortOfFull) {
    Probe* p = open("floor_cleanview");
    for (int i = 0; i < 14; ++i)
        p->step();
    // 14 steps of 7.14 make 99.96, so code that waited for exactly 100 would not see this task
    // finish.
    EXPECT_LT(*h.progress(), 100.0);
    EXPECT_NEAR(*h.progress(), 99.96, 1e-9);
}

// divisor is the number of rows a class draws from, silent how many of them return 0.
struct RewardCase {
    const char* className;
    int divisor;
    int silent;
};

class RewardVoice : public SkeletonTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardVoice, SilentDrawsPerClass) {
    const RewardCase& c = GetParam();
    Probe* p = open(c.className);
    int silent = 0;
    // Queues each remainder from 0 to divisor - 1 as the next random number, so every row is drawn
    // exactly once and the silent ones can be counted.
    for (int r = 0; r < c.divisor; ++r) {
        engine::randomSource().queue32(static_cast<uint32_t>(r));
        if (p->random_sound() == 0) ++silent;
    }
    EXPECT_EQ(silent, c.silent);
    // The draw is taken modulo the divisor: divisor + 3 speaks row 3.
    engine::randomSource().queue32(static_cast<uint32_t>(c.divisor + 3));
    // With a divisor of 18 the queued 21 leaves 3, and with 15 the queued 18 does too. Row 3 is
    // the same clip in each class tested.
    EXPECT_NE(p->random_sound(), 0u);
    EXPECT_EQ(game_tests::lastPlayed(h), "bravo.mp3");
}

// Ten rows speak in each class but cloth_view, which has nine: 18 - 8, 17 - 7 and 15 - 5 against
// 17 - 8.
INSTANTIATE_TEST_SUITE_P(
    Classes, RewardVoice,
    ::testing::Values(RewardCase{"Book_area", 18, 8}, RewardCase{"dvd_view", 18, 8},
                      RewardCase{"bed_cloth_view", 17, 7}, RewardCase{"dust_view", 17, 7},
                      RewardCase{"sofa_cleanview", 17, 7}, RewardCase{"mirror_view", 17, 7},
                      RewardCase{"cloth_view", 17, 8}, RewardCase{"shoes_view", 15, 5}),
    [](const auto& info) { return std::string(info.param.className); });

TEST_F(SkeletonTest, RewardRowsAndTheFramesParticleSound) {
    Probe* p = open("cloth_view");
    engine::randomSource().queue32(0);
    EXPECT_EQ(p->random_sound(), 0u);                 // row 0 is silent in cloth_view
    // Checks that the draw is unsigned. Read as a signed number it would be -17, whose remainder
    // is 0, the silent row, and the clip expected below would not play.
    engine::randomSource().queue32(UINT32_MAX - 16);  // 4294967279 % 17 = 1
    p->random_sound();
    EXPECT_EQ(game_tests::lastPlayed(h), "good job.mp3");

    p = open("mirror_view");
    // 16 is the last of the 17 rows. It returns 0 like a silent one yet plays the particle sound,
    // so the return value alone does not tell whether something was heard.
    engine::randomSource().queue32(16);
    const int before = countPlayed(h, "object particle.mp3");
    EXPECT_EQ(p->random_sound(), 0u);
    EXPECT_EQ(countPlayed(h, "object particle.mp3"), before + 1);

    p = open("HelloWorld");  // not in the table: never speaks, draws nothing
    engine::randomSource().queue32(3);
    EXPECT_EQ(p->random_sound(), 0u);
    // The queued number is still there, which shows that a class without a row takes no draw and
    // leaves the random sequence as it was.
    EXPECT_EQ(engine::randomSource().queued32(), 1u);
    // Removes the unused number, which would otherwise be handed to the next draw.
    engine::randomSource().clearQueues();
}

TEST_F(SkeletonTest, PressWobbleEndsAtTheUniformScale) {
    Probe* p = open("Book_area");
    auto* s = engine::Sprite::create("play_start.png");
    p->addChild(s);
    tidytot::pressWobble(s);
    // The wobble stretches the width first and the height second: (1.1, 1.0) after 0.1 s, (1.0,
    // 1.1) after 0.2 s. By 0.55 s it must be back at 1 on both axes with no action left running.
    h.advance(0.1);
    EXPECT_NEAR(s->scaleX(), 1.1f, 1e-4);
    EXPECT_NEAR(s->scaleY(), 1.0f, 1e-4);
    h.advance(0.1);
    EXPECT_NEAR(s->scaleX(), 1.0f, 1e-4);
    EXPECT_NEAR(s->scaleY(), 1.1f, 1e-4);
    h.advance(0.35);
    EXPECT_FLOAT_EQ(s->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(s->scaleY(), 1.0f);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(SkeletonTest, HintHandLoopsToTheTargetAndBack) {
    Probe* p = open("a task without a traits row");  // the hand waits to be run
    p->addHintHand({100, 100});
    p->hand_display();
    EXPECT_EQ(p->hintHand()->zOrder(), 1);
    // One round takes 1.9 s: 1.0 to the target, 0.2 to shrink to nothing, 0.5 back home while it
    // cannot be seen, and 0.2 to grow to 0.7. The last check, a second later, falls in the next
    // round.
    h.advance(1.0);
    EXPECT_EQ(p->hintHand()->position(), p->hintTarget());
    h.advance(0.2);
    EXPECT_FLOAT_EQ(p->hintHand()->scaleX(), 0);
    h.advance(0.5);
    EXPECT_EQ(p->hintHand()->position(), p->hintHome());
    h.advance(0.2);
    EXPECT_FLOAT_EQ(p->hintHand()->scaleX(), 0.7f);
    h.advance(1.0);  // and again
    EXPECT_EQ(p->hintHand()->position(), p->hintTarget());
}

// The sprite child of a layer showing an image, nullptr when none.
engine::Sprite* childShowing(engine::Node* layer, const std::string& image) {
    // Looks at direct children only and returns the first match.
    for (engine::Node* n : layer->children())
        if (auto* s = dynamic_cast<engine::Sprite*>(n); s && s->image() == image) return s;
    return nullptr;
}

TEST_F(SkeletonTest, TaskChromeComesFromTheClassRow) {
    Probe* p = open("window_cleanview");
    // Called without arguments it builds the parts that the class row lists; a part the class
    // lacks comes back as null.
    const auto& built = p->addTaskChrome();
    ASSERT_NE(built.backArrow, nullptr);
    EXPECT_EQ(built.stars, nullptr);  // the window has no completion stars
    // The arrow starts far off the left edge and slides to x 60 within the first second.
    EXPECT_EQ(built.backArrow->position(), (engine::Vec2{-1000, 706}));
    engine::Sprite* strip = childShowing(p, "strip.png");
    engine::Sprite* frame = childShowing(p, "increse.png");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(strip->position(), (engine::Vec2{800, 711}));
    EXPECT_EQ(frame->position(), (engine::Vec2{800, 716}));
    EXPECT_EQ(frame->zOrder(), 200);
    h.advance(1.0);
    EXPECT_EQ(built.backArrow->position(), (engine::Vec2{60, 706}));
    // At 2.5 s in all, the arrow must stand at its plain scale on both axes.
    h.advance(1.5);
    EXPECT_FLOAT_EQ(built.backArrow->scaleX(), 1);
    EXPECT_FLOAT_EQ(built.backArrow->scaleY(), 1);

    // Parts asked for alone; the stars start hidden.
    Probe* dvd = open("dvd_view");
    // The argument selects single parts, so asking for the arrow brings neither stars nor a strip.
    EXPECT_EQ(dvd->addTaskChrome(Probe::kBackArrow).stars, nullptr);
    EXPECT_EQ(childShowing(dvd, "strip.png"), nullptr);
    engine::ParticleSystem* stars = dvd->addTaskChrome(Probe::kStars).stars;
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->position(), (engine::Vec2{510, 270}));
    EXPECT_FALSE(stars->isVisible());

    // A class without a row builds nothing.
    Probe* none = open("no such class");
    EXPECT_EQ(none->addTaskChrome().backArrow, nullptr);
    EXPECT_EQ(childShowing(none, "strip.png"), nullptr);
}

TEST_F(SkeletonTest, HintHandGrowsThenFadesToTheTargetAndBack) {
    Probe* p = open("mirror_cleanview");
    // Without an argument the home comes from the class row, and the hand runs by itself, starting
    // at scale 0.
    engine::Sprite* hand = p->addHintHand();
    EXPECT_EQ(hand->zOrder(), 150);
    EXPECT_EQ(hand->position(), (engine::Vec2{890, 106}));
    EXPECT_FLOAT_EQ(hand->scaleX(), 0);
    // Checked at the ends of the stages: full size at 2.5 s, at the target at 3.5 s, faded out at
    // 3.7 s, moved back unseen by 3.9 s and visible again at 4.1 s. This class returns to (800,
    // 130) and not to its first place, (890, 106).
    h.advance(2.3 + 0.2);
    EXPECT_FLOAT_EQ(hand->scaleX(), 0.7f);
    h.advance(1.0);
    EXPECT_EQ(hand->position(), (engine::Vec2{511, 458}));
    h.advance(0.2);
    EXPECT_EQ(hand->opacity(), 0);
    h.advance(0.2);
    EXPECT_EQ(hand->position(), (engine::Vec2{800, 130}));  // its own way back
    h.advance(0.2);
    EXPECT_EQ(hand->opacity(), 255);

    // A home drawn at random is given; the loop then returns there.
    Probe* shoes = open("shoes_view");
    engine::Sprite* shoeHand = shoes->addHintHand({300, 200});
    EXPECT_EQ(shoeHand->zOrder(), 0);
    h.advance(4.0 + 0.3);
    EXPECT_EQ(shoeHand->zOrder(), 1);  // hand_display lifts it
    h.advance(1.0);
    EXPECT_EQ(shoeHand->position(), (engine::Vec2{308, 622}));
}

TEST_F(SkeletonTest, TaskBackKeyResetsAnUnfinishedTaskAndReturnsToItsHub) {
    standInHub(tidytot::Level::LivingRoom);
    open("Book_area");
    blue_complete = 1;
    red_complete = 1;
    manage_dvd2 = 0;  // another task's flag
    // Gives the back key a playing effect to stop. That and the flag reset happen inside the call,
    // while the screen changes only with the next frame.
    engine::audio().playEffect("great work.mp3");
    auto* p = game_tests::screenAs<Probe>(h);
    p->taskBackKey(tidytot::Task::Book_area, false);
    EXPECT_TRUE(h.audio().activeEffects().empty());
    EXPECT_EQ(blue_complete, 0);
    EXPECT_EQ(red_complete, 0);
    EXPECT_EQ(manage_dvd2, 0);
    h.frame();
    EXPECT_EQ(h.screen(), "book_backview");

    open("Book_area");
    blue_complete = 1;
    // true marks the task as finished: the way back is the same, but the reset is skipped.
    game_tests::screenAs<Probe>(h)->taskBackKey(tidytot::Task::Book_area, true);
    EXPECT_EQ(blue_complete, 1);  // a finished task keeps its flags for the hub
    restoreHubs();
}

TEST_F(SkeletonTest, SceneReplaceLeavesForGoodAndOpensTheHubOfTheClassLevel) {
    standInHub(tidytot::Level::Bedroom);
    // Named apart from the default so that the last check shows the hub was chosen by the Bedroom
    // level of mirror_cleanview.
    StandInHub::name = "cloth_backview";
    Probe* p = open("mirror_cleanview");
    p->scene_replace();
    // Leaving is final: the touch it would switch on stays off until the switch.
    EXPECT_TRUE(p->isLeaving());
    EXPECT_FALSE(p->isTouchEnabled());
    // touch_true must have no effect once the screen is leaving; otherwise a late call could let
    // in touches before the next frame switches scenes.
    p->touch_true();
    EXPECT_FALSE(p->isTouchEnabled());
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    // TearDown does not reset this name, so later tests depend on this line.
    StandInHub::name = "book_backview";
    restoreHubs();
}

TEST_F(SkeletonTest, MissingHubLogsAndStays) {
    standInHub(tidytot::Level::ShoeRoom);
    tidytot::unregisterScreen("stand-in hub");
    Probe* p = open("shoes_view");
    p->scene_replace();
    // The failed lookup must neither crash nor switch: after a frame the same task is still
    // running. ShoeRoom is level 1 in the log line.
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_view");
    EXPECT_TRUE(h.logged("screen not built yet: hub of level 1"));
    restoreHubs();
}

TEST_F(SkeletonTest, HubBackKeyResetsTheLevelAndOpensTheMap) {
    StandInHub::name = "book_backview";
    // Opened through the director, so no registry entry is needed and the real hubs stay in place.
    engine::Director::instance().replaceScene(StandInHub::scene());
    h.frame();
    auto* hub = game_tests::screenAs<StandInHub>(h);
    ASSERT_NE(hub, nullptr);
    // Each flag is set away from its reset value first. tv_on goes back to 1, not 0, so the reset
    // is not a plain clearing.
    blue_complete = 1;
    tv_on = 0;
    window_partical = 1;
    book_sound = 1;
    touch_floor_multi = 0;  // level 1 keeps its state
    // The flags change inside this call; the map appears only after the next frame.
    hub->onBackKey();
    EXPECT_EQ(blue_complete, 0);
    EXPECT_EQ(tv_on, 1);
    EXPECT_EQ(window_partical, 0);
    EXPECT_EQ(book_sound, 0);
    EXPECT_EQ(touch_floor_multi, 0);
    h.frame();
    EXPECT_EQ(h.screen(), "Main_playarea");
}

TEST_F(SkeletonTest, SoundSwitchTwiceReturnsToTheStart) {
    open("book_backview");
    auto* button =
        engine::MenuItemImage::create(tidytot::soundSwitchImage(), tidytot::soundSwitchImage(), {});
    // The button is not added to a parent node, so the test has to own and delete it.
    std::unique_ptr<engine::Node> owner(button);
    EXPECT_EQ(button->normalImage(), "Sound_On.png");
    // One call changes music, both button pictures and the volume together, so that they cannot
    // disagree.
    tidytot::toggleSound(button);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(button->normalImage(), "Sound_Off.png");
    EXPECT_EQ(button->selectedImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    // The picture follows music, so a screen built after the switch starts with the right one.
    EXPECT_STREQ(tidytot::soundSwitchImage(), "Sound_Off.png");
    tidytot::toggleSound(button);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(button->normalImage(), "Sound_On.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
    // The click is played in both directions, also on the press that turns the music off.
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 2);
}

}  // namespace
