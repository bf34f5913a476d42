// cloth_backview_test.cpp - the bedroom hub played headless: the intro, the
// places its tasks' flags show tidy, the bar and particles, the hotspots and
// their order, the pulse chain, the settings menu, the celebration and the
// ways back to the level map.
#include "hubs/cloth_backview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screens.h"
#include "app/task_contract.h"
#include "engine/director.h"
#include "headless/harness.h"

namespace {

using R = cloth_backview;

using tidytot::Task;

// The hub also resets the mirror task's last five patches, which decide nothing.
uint8_t* const kMirrorFlags[] = {&touch_dumy_mirror1,  &touch_dumy_mirror2,  &touch_dumy_mirror3,
                                 &touch_dumy_mirror4,  &touch_dumy_mirror5,  &touch_dumy_mirror6,
                                 &touch_dumy_mirror7,  &touch_dumy_mirror8,  &touch_dumy_mirror9,
                                 &touch_dumy_mirror10, &touch_dumy_mirror11, &touch_dumy_mirror12,
                                 &touch_dumy_mirror13, &touch_dumy_mirror14};

// The level's done and particle markers, from the task contract.
std::vector<uint8_t*> markers() {
    // Two pointers for each bedroom task, the done marker and then the particle marker. They point
    // at the live flags, so a caller that reads them after leaving the hub sees what the reset
    // left there.
    std::vector<uint8_t*> out;
    for (Task t : tidytot::tasksOfLevel(tidytot::Level::Bedroom)) {
        out.push_back(tidytot::taskSpot(t).doneMarker);
        out.push_back(tidytot::taskSpot(t).particleMarker);
    }
    return out;
}

// These four helpers put a task into its finished state through the task contract, without playing
// it. Call them before enter(): the hub's pictures, bar and particles are checked right after it
// is built.
void finishCupboard() {
    tidytot::finishTask(Task::cloth_view);
}
void finishBed() {
    tidytot::finishTask(Task::bed_cloth_view);
}
void finishMirror() {
    tidytot::finishTask(Task::mirror_cleanview);
}
void finishFrames() {
    tidytot::finishTask(Task::mirror_view);
}

// The middle of a node's bounding box. For the hub's rows this is used directly as a touch point,
// while the menu buttons need the screen centre added to their position first.
engine::Vec2 centre(const engine::Node* n) {
    engine::Rect b = n->boundingBox();
    return {b.midX(), b.midY()};
}

// Fixture for the hub tests. gtest builds a new one for each test, so the harness, its sound
// record and its log start afresh, and a test can call enter() several times to play return
// visits.
class BedroomHub : public ::testing::Test {
  protected:
    // The game is installed before the launch, and one frame runs so that a first screen stands
    // before enter() replaces it.
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    // Builds the hub as a task's return does; time 0 is the frame after.
    cloth_backview* enter() {
        // The replaced scene takes over on the next frame, not inside the call, so the frame must
        // run before the screen node is read. The cast gives null when another screen is up, which
        // is why tests assert on the result.
        engine::Director::instance().replaceScene(cloth_backview::scene());
        h.frame();
        hub = dynamic_cast<cloth_backview*>(h.screenNode());
        return hub;
    }
    // Counts from the start of the test, across all visits. A test that enters more than once has
    // to compare with an earlier count or expect the running total.
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    // Needs a hub from enter(). It works for hidden rows too, because a hidden hotspot keeps its
    // box.
    void tapRow(R::Row r) {
        engine::Vec2 c = centre(hub->row(r));
        h.tap(c.x, c.y);
    }

    headless::Harness h;
    // The hub of the latest enter(). The scene graph owns it, so do not use it once a tap or the
    // back key has switched the screen.
    cloth_backview* hub = nullptr;
};

TEST_F(BedroomHub, FirstVisitIsUntidyWithTheVoiceAtOneSecondAndTouchesOffUntilOneAndAHalf) {
    ASSERT_NE(enter(), nullptr);
    // With no task finished the bar has no value at all, which is different from a value of 0.
    EXPECT_FALSE(h.progress().has_value());
    EXPECT_TRUE(hub->row(R::messy_cupboard)->isVisible());
    EXPECT_FALSE(hub->row(R::tidy_cupboard)->isVisible());
    EXPECT_FALSE(hub->row(R::cupboard_particles)->isVisible());
    EXPECT_EQ(played("sub screen particle.mp3"), 0);
    EXPECT_EQ(h.audio().musicFile(), "MAIN SCREEN.mp3");
    EXPECT_TRUE(h.logged("in music1"));
    bool named = false;
    for (const engine::HostCall& c : h.host().calls())
        named |= c.method == "sendScreen" && !c.args.empty() &&
                 c.args[0] == "TidyTotHome_cloth_backview";
    EXPECT_TRUE(named);

    // The two steps bracket the one-second mark: silent at 0.95 s, played by 1.05 s.
    h.advance(0.95);
    EXPECT_EQ(played("a aw the room is so dirty and messy let's clean it.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(played("a aw the room is so dirty and messy let's clean it.mp3"), 1);

    h.advance(0.3);  // 1.35 s: still ignored
    tapRow(R::cupboard_hotspot);
    // An extra frame lets a scene switch happen if the tap had wrongly asked for one; without it
    // the check below could pass too early.
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");
    h.advance(0.2);  // past 1.5 s
    tapRow(R::cupboard_hotspot);
    EXPECT_EQ(h.screen(), "cloth_view");
    EXPECT_TRUE(h.logged("cupboard touch...."));
}

TEST_F(BedroomHub, HotspotsLieOnThePlacesTheyStandFor) {
    ASSERT_NE(enter(), nullptr);
    // True when the hotspot's box lies wholly within the place's box, edges included. The size
    // must be above zero, or a collapsed box would pass as being inside.
    auto inside = [&](R::Row spot, R::Row place) {
        const engine::Rect s = hub->row(spot)->boundingBox();
        const engine::Rect p = hub->row(place)->boundingBox();
        return s.minX() >= p.minX() && s.maxX() <= p.maxX() && s.minY() >= p.minY() &&
               s.maxY() <= p.maxY() && s.size.width > 0 && s.size.height > 0;
    };
    EXPECT_TRUE(inside(R::cupboard_hotspot, R::messy_cupboard));
    for (R::Row r :
         {R::bed_hotspot_bed, R::bed_hotspot_gift, R::bed_hotspot_cloth5, R::bed_hotspot_cloth1,
          R::bed_hotspot_cloth4, R::bed_hotspot_cloth6_floor, R::bed_hotspot_cloth6_bed})
        EXPECT_TRUE(inside(r, R::messy_bed)) << r;
    // The box stands where the messy picture shows the gift, at the bed's right end.
    EXPECT_GT(hub->row(R::box)->boundingBox().minX(), hub->row(R::tidy_bed)->boundingBox().midX());
    // Hidden hotspots keep their picture-sized boxes.
    EXPECT_FALSE(hub->row(R::cupboard_hotspot)->isVisible());
    // The hotspot is a tenth of the 1024 width and three tenths of the 768 height, so 102.4 by
    // 230.4.
    EXPECT_NEAR(hub->row(R::cupboard_hotspot)->boundingBox().size.width, 1024 * 0.1, 0.01);
    EXPECT_NEAR(hub->row(R::cupboard_hotspot)->boundingBox().size.height, 768 * 0.3, 0.01);
}

TEST_F(BedroomHub, EachHotspotOpensItsTaskWithSparkleAndSound) {
    // The row that is touched, the screen it must open and the sparkle row that must light up. The
    // box shares the bed's task and sparkle.
    struct Case {
        R::Row spot;
        const char* task;
        R::Row sparkle;
    } cases[] = {{R::cupboard_hotspot, "cloth_view", R::cupboard_sparkle},
                 {R::bed_hotspot_cloth1, "bed_cloth_view", R::bed_sparkle},
                 {R::box, "bed_cloth_view", R::bed_sparkle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        // A fresh hub for each case, since the case before ended on a task's screen. No flag was
        // changed, so the places are still open.
        ASSERT_NE(enter(), nullptr);
        h.advance(1.6);
        // Remembers where the sound record ends now, so that only stops caused by this touch are
        // looked for below.
        const size_t before = h.audio().events().size();
        const int sparkles = played("object particle.mp3");
        // Straight into the handler, so the hub can be read before its scene is switched.
        engine::Touch touch;
        // All three points are the same, which makes this a touch that has just begun and has not
        // moved.
        touch.location = touch.startLocation = touch.previousLocation = centre(hub->row(c.spot));
        hub->onTouchesBegan({&touch});
        EXPECT_TRUE(hub->row(c.sparkle)->isVisible());
        EXPECT_EQ(played("object particle.mp3"), sparkles + 1);
        // Touches go off at once, in the handler itself, so a second touch before the switch
        // cannot open another task.
        EXPECT_FALSE(hub->isTouchEnabled());
        bool stoppedVoice = false;
        for (size_t i = before; i < h.audio().events().size(); ++i)
            stoppedVoice |= h.audio().events()[i].kind == headless::AudioEvent::Kind::EffectStop;
        EXPECT_TRUE(stoppedVoice);
        // The handler only asks for the switch: the hub is still the screen here and the task
        // appears one frame later.
        EXPECT_EQ(h.screen(), "cloth_backview");
        h.frame();
        EXPECT_EQ(h.screen(), c.task);
    }
}

TEST_F(BedroomHub, ATouchOnTwoHotspotsOpensOnlyTheFirst) {
    ASSERT_NE(enter(), nullptr);
    h.advance(1.6);
    // The bed's shirt hotspot overlaps the lower picture frame: the bed comes first.
    const engine::Rect a = hub->row(R::bed_hotspot_cloth6_bed)->boundingBox();
    const engine::Rect b = hub->row(R::lower_frame_untidy)->boundingBox();
    ASSERT_TRUE(a.intersectsRect(b));
    // The middle of the shared area: its left edge is the larger minX and its right edge the
    // smaller maxX. Boxes spanning 100 to 200 and 160 to 300 share 160 to 200, so x is 180.
    const float x = (std::max(a.minX(), b.minX()) + std::min(a.maxX(), b.maxX())) / 2;
    const float y = (std::max(a.minY(), b.minY()) + std::min(a.maxY(), b.maxY())) / 2;
    h.tap(x, y);
    EXPECT_EQ(h.screen(), "bed_cloth_view");
    EXPECT_TRUE(h.logged("Bed touch.."));
    // One sparkle sound shows that the frame under the same point did not answer as well.
    EXPECT_EQ(played("object particle.mp3"), 1);
}

TEST_F(BedroomHub, AFinishedPlaceShowsTidyWithItsParticlesOnlyTheFirstTime) {
    finishCupboard();
    ASSERT_NE(enter(), nullptr);
    EXPECT_FALSE(hub->row(R::messy_cupboard)->isVisible());
    // The messy picture is shrunk to nothing as well as hidden.
    EXPECT_FLOAT_EQ(hub->row(R::messy_cupboard)->scaleX(), 0);
    EXPECT_TRUE(hub->row(R::tidy_cupboard)->isVisible());
    EXPECT_TRUE(hub->row(R::cupboard_particles)->isVisible());
    ASSERT_TRUE(h.progress().has_value());
    // Each of the four tasks is worth a quarter of the bar.
    EXPECT_DOUBLE_EQ(*h.progress(), 25);
    EXPECT_EQ(played("sub screen particle.mp3"), 1);
    // The first visit sets both marks to 1. The second visit below starts with them set and
    // neither shows the particles nor plays the sound again.
    EXPECT_EQ(cup_sound, 1);
    EXPECT_EQ(cup_partical, 1);

    // Its hotspot is dead now; the voice still comes.
    h.advance(1.6);
    tapRow(R::cupboard_hotspot);
    h.frame();
    EXPECT_EQ(h.screen(), "cloth_backview");

    // Only the hub is rebuilt; the cupboard's flags stay finished, so the tidy picture and the 25
    // must come back without the particles.
    ASSERT_NE(enter(), nullptr);
    EXPECT_TRUE(hub->row(R::tidy_cupboard)->isVisible());
    EXPECT_FALSE(hub->row(R::cupboard_particles)->isVisible());
    EXPECT_EQ(played("sub screen particle.mp3"), 1);
    EXPECT_DOUBLE_EQ(*h.progress(), 25);
}

TEST_F(BedroomHub, EachFinishedPlaceShowsItsTidyPictures) {
    finishBed();
    finishMirror();
    finishFrames();
    ASSERT_NE(enter(), nullptr);
    for (R::Row r :
         {R::pink_cloth, R::tidy_bed, R::box_item, R::box, R::clean_mirror, R::upper_frame_tidy,
          R::tidy_frame_below, R::bed_particles, R::mirror_particles, R::frames_particles})
        EXPECT_TRUE(hub->row(r)->isVisible()) << r;
    for (R::Row r : {R::messy_bed, R::dusty_mirror, R::lower_frame_untidy, R::upper_frame_untidy})
        EXPECT_FALSE(hub->row(r)->isVisible()) << r;
    EXPECT_FLOAT_EQ(hub->row(R::lower_frame_untidy)->scaleY(), 0);
    EXPECT_FLOAT_EQ(hub->row(R::upper_frame_untidy)->scaleY(), 1);  // hidden, not shrunk
    EXPECT_TRUE(hub->row(R::messy_cupboard)->isVisible());
    EXPECT_DOUBLE_EQ(*h.progress(), 75);
    // One sound for each place newly seen finished, all from a single build of the hub.
    EXPECT_EQ(played("sub screen particle.mp3"), 3);
    // Three of four: no celebration, the dirty room voice instead.
    h.advance(1.1);
    EXPECT_EQ(played("wow it's so clean.mp3"), 0);
    EXPECT_EQ(played("a aw the room is so dirty and messy let's clean it.mp3"), 1);
    // The level is not stored until all four tasks are done.
    EXPECT_EQ(h.settings().getInt("Completlevel_3"), 0);
}

TEST_F(BedroomHub, APartlyDonePlaceIsNeitherTidyNorOpen) {
    touch_pink_dress = 0;  // one piece of the cupboard hung, then left some other way
    // One piece of each other task is touched as well. The resting values differ: a mirror patch
    // counts as touched at 1, the others here at 0.
    cloth4_touch_end = 0;
    touch_dumy_mirror3 = 1;
    square2_touch = 0;
    ASSERT_NE(enter(), nullptr);
    // Partly done tasks add nothing, so the bar still has no value.
    EXPECT_FALSE(h.progress().has_value());
    EXPECT_FALSE(hub->row(R::tidy_cupboard)->isVisible());
    h.advance(1.6);
    for (R::Row r :
         {R::cupboard_hotspot, R::bed_hotspot_bed, R::dusty_mirror, R::upper_frame_untidy}) {
        tapRow(r);
        h.frame();
        EXPECT_EQ(h.screen(), "cloth_backview") << r;
    }
    EXPECT_EQ(played("object particle.mp3"), 0);
}

TEST_F(BedroomHub, PulseChainRunsCupboardMirrorBothFramesBedAndAgain) {
    ASSERT_NE(enter(), nullptr);
    // A row is taking its turn in the chain while it has an action running.
    auto busy = [&](R::Row r) { return hub->row(r)->numberOfRunningActions() > 0; };
    h.advance(0.4);
    EXPECT_FALSE(busy(R::messy_cupboard));
    // Each link is six steps of 0.2 s.
    struct Phase {
        // Seconds since the hub was built, and the row that must be moving then. One link lasts 6
        // x 0.2 = 1.2 s, so the samples are 1.2 s apart: 0.6, 1.8, 3.0, 4.2, and 5.4 for the
        // second round.
        double at;
        R::Row running;
    } phases[] = {{0.6, R::messy_cupboard},
                  {1.8, R::dusty_mirror},
                  {3.0, R::upper_frame_untidy},
                  {4.2, R::messy_bed},
                  {5.4, R::messy_cupboard}};
    double now = 0.4;
    for (const Phase& p : phases) {
        // advance() takes a span, not a moment, so the time already spent is subtracted: going
        // from 0.6 to 1.8 advances 1.2.
        h.advance(p.at - now);
        now = p.at;
        for (R::Row r : {R::messy_cupboard, R::dusty_mirror, R::upper_frame_untidy,
                         R::lower_frame_untidy, R::messy_bed}) {
            // The two frames pulse together, so the upper frame's phase expects both to be busy.
            // In the other phases exactly one row moves.
            const bool expected = r == p.running || (p.running == R::upper_frame_untidy &&
                                                     r == R::lower_frame_untidy);
            EXPECT_EQ(busy(r), expected) << "at " << p.at << " row " << r;
        }
    }
    // The cupboard narrows in x only, the frames and the bed in y only.
    h.advance(0.1);  // 5.5 s: the cupboard's first step is done
    EXPECT_LT(hub->row(R::messy_cupboard)->scaleX(), 1);
    EXPECT_FLOAT_EQ(hub->row(R::messy_cupboard)->scaleY(), 1);
}

TEST_F(BedroomHub, SettingsButtonOpensAndClosesTheMenuAndSoundSwitchesMusic) {
    ASSERT_NE(enter(), nullptr);
    h.advance(1.6);
    // Button positions count from the middle of the 1024 by 768 screen, so 512 and 384 turn them
    // into a touch point.
    const engine::Vec2 gear = hub->settingsButton()->position() + engine::Vec2{512, 384};
    h.tap(gear.x, gear.y);
    EXPECT_TRUE(h.logged("TAG 1"));
    // The menu state reads 2 once opened and 1 once closed, and it changes with the tap, before
    // the buttons have finished sliding.
    EXPECT_EQ(hub->menuState(), 2);
    EXPECT_TRUE(hub->homeButton()->isVisible());
    // The button is visible while it slides but cannot be pressed until it has arrived, which the
    // check after 1.2 s confirms.
    EXPECT_FALSE(hub->homeButton()->isEnabled());
    h.advance(1.2);
    EXPECT_TRUE(hub->homeButton()->isEnabled());
    EXPECT_TRUE(hub->soundButton()->isEnabled());
    EXPECT_FLOAT_EQ(hub->homeButton()->position().y, 250);
    EXPECT_FLOAT_EQ(hub->soundButton()->position().y, 160);

    // Read after the slide has ended; taken earlier, the point would miss the button's resting
    // place.
    const engine::Vec2 sound = hub->soundButton()->position() + engine::Vec2{512, 384};
    h.tap(sound.x, sound.y);
    EXPECT_EQ(music, 0);
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_Off.png");
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    h.advance(0.6);
    h.tap(sound.x, sound.y);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_On.png");

    h.advance(0.6);
    h.tap(gear.x, gear.y);
    EXPECT_EQ(hub->menuState(), 1);
    EXPECT_FALSE(hub->homeButton()->isEnabled());
    h.advance(1.2);
    // The buttons stay visible while they slide back and are hidden only at the end, with the
    // sound button back at 310 from its open place at 160.
    EXPECT_FALSE(hub->homeButton()->isVisible());
    EXPECT_FALSE(hub->soundButton()->isVisible());
    EXPECT_FLOAT_EQ(hub->soundButton()->position().y, 310);
}

TEST_F(BedroomHub, HubBuiltWithMusicOffShowsTheSoundOffButton) {
    // The switch is a global that outlives any hub, so it is set before the build, where the
    // button's picture and the volume are chosen.
    music = 0;
    ASSERT_NE(enter(), nullptr);
    EXPECT_EQ(hub->soundButton()->normalImage(), "Sound_Off.png");
    EXPECT_TRUE(h.logged("in music0"));
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
}

TEST_F(BedroomHub, AllFourFinishedCelebratesOpensTheMenuAndStoresTheLevel) {
    finishCupboard();
    finishBed();
    finishMirror();
    finishFrames();
    // Done markers come from this very build, so a first build already celebrates.
    ASSERT_NE(enter(), nullptr);
    EXPECT_DOUBLE_EQ(*h.progress(), 100);
    // Touches are on straight after this build, unlike a visit with work left, which ignores them
    // for the first 1.5 s.
    EXPECT_TRUE(hub->isTouchEnabled());
    // Stored as the hub sees every task done, before the celebration.
    EXPECT_EQ(h.settings().getInt("Completlevel_3"), 7);
    h.advance(0.95);
    EXPECT_EQ(played("wow it's so clean.mp3"), 0);
    h.advance(0.1);
    EXPECT_EQ(played("wow it's so clean.mp3"), 1);
    EXPECT_EQ(played("main screen particle.mp3"), 1);
    EXPECT_EQ(h.settings().getInt("Completlevel_3"), 7);
    EXPECT_EQ(played("a aw the room is so dirty and messy let's clean it.mp3"), 0);
    // Nobody tapped the gear: the celebration opens the menu itself.
    EXPECT_EQ(hub->menuState(), 2);
    h.advance(1.2);
    EXPECT_TRUE(hub->homeButton()->isEnabled());
    // The home button pulses: a wobble 1 s after the last one ended (every 1.5 s).
    bool wobbled = false;
    for (int i = 0; i < 90; ++i) {
        h.frame();
        // Gathered over all the frames, because the scale may be back to normal by the last one.
        wobbled |= hub->homeButton()->scaleX() > 1.01f;
    }
    EXPECT_TRUE(wobbled);
    // Every hotspot is dead.
    for (R::Row r :
         {R::cupboard_hotspot, R::bed_hotspot_bed, R::dusty_mirror, R::lower_frame_untidy}) {
        tapRow(r);
        h.frame();
        EXPECT_EQ(h.screen(), "cloth_backview");
    }
}

TEST_F(BedroomHub, BackKeyDuringTheIntroForgetsTheLevelButKeepsTheStoredKey) {
    // Stored from an earlier completion, so the test can tell forgetting the flags from erasing
    // the saved result.
    h.settings().setInt("Completlevel_3", 7);
    finishCupboard();
    finishBed();
    // The mirror and frames are only started, not finished, so the reset must also clear half-done
    // work. All fourteen patches are set to be sure that none is skipped.
    for (uint8_t* f : kMirrorFlags)
        *f = 1;
    square1_touch = 0;
    ASSERT_NE(enter(), nullptr);
    EXPECT_FALSE(hub->isTouchEnabled());
    // The back key must work even while the intro still ignores touches.
    h.back();
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "Main_playarea");
    EXPECT_TRUE(tidytot::taskUntouched(Task::cloth_view));
    EXPECT_TRUE(tidytot::taskUntouched(Task::bed_cloth_view));
    EXPECT_TRUE(tidytot::taskUntouched(Task::mirror_view));
    for (uint8_t* f : kMirrorFlags)
        EXPECT_EQ(*f, 0);
    for (uint8_t* f : markers())
        EXPECT_EQ(*f, 0);
    EXPECT_EQ(h.settings().getInt("Completlevel_3"), 7);
    EXPECT_TRUE(h.audio().recordedSince(headless::AudioEvent::Kind::EffectStopAll));
}

TEST_F(BedroomHub, HomeButtonLeavesForTheMapAndForgetsTheLevel) {
    finishCupboard();
    ASSERT_NE(enter(), nullptr);
    h.advance(1.6);
    const engine::Vec2 gear = hub->settingsButton()->position() + engine::Vec2{512, 384};
    h.tap(gear.x, gear.y);
    h.advance(1.2);
    const engine::Vec2 home = hub->homeButton()->position() + engine::Vec2{512, 384};
    h.down(home.x, home.y);
    h.frame();
    h.up(home.x, home.y);
    h.frame();
    EXPECT_TRUE(h.logged("TAG 2"));
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "Main_playarea");
    // The marks of the first tidy visit are cleared along with the task's own flags.
    EXPECT_EQ(cup_sound, 0);
    EXPECT_EQ(cup_partical, 0);
    EXPECT_TRUE(tidytot::taskUntouched(Task::cloth_view));
}

TEST_F(BedroomHub, TheMirrorAndFramesOpenTheirTasksByName) {
    // Looks the screen up among the registered ones, so the test holds both in a build that has
    // the task and in one that lacks it.
    auto built = [](const std::string& name) {
        for (const auto& e : tidytot::registeredScreens())
            if (e.name == name) return true;
        return false;
    };
    struct Case {
        R::Row spot;
        const char* task;
    } cases[] = {{R::dusty_mirror, "mirror_cleanview"},
                 {R::upper_frame_untidy, "mirror_view"},
                 {R::lower_frame_untidy, "mirror_view"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        ASSERT_NE(enter(), nullptr);
        h.advance(1.6);
        tapRow(c.spot);
        // No extra frame is needed here: tap() itself runs far enough for a switch to show.
        if (built(c.task)) {
            EXPECT_EQ(h.screen(), c.task);
        } else {
            // Not in this build: the hub stays playable.
            EXPECT_EQ(h.screen(), "cloth_backview");
            EXPECT_TRUE(hub->isTouchEnabled());
        }
    }
}

}  // namespace

// The open cupboard answers a tap anywhere on its drawn body, well outside the
// small hotspot in its middle: high on its top shelf, low by its feet, at its
// sides. The doors beside it and the frames next to it are not the cupboard.
TEST_F(BedroomHub, TheMessyCupboardOpensFromAnywhereOnItsDrawnBody) {
    // The small hotspot's box, measured once on a first hub. It is a copy, so it stays valid when
    // the loop below replaces that hub.
    const engine::Rect spot = [&] {
        enter();
        return hub->row(R::cupboard_hotspot)->boundingBox();
    }();
    struct Case {
        // Shares keep the cases independent of where the picture stands. The last one, 5 percent
        // in from the left, is inside the box but beside the drawn cupboard, so it must not open.
        float x, y;  // shares of the cupboard's picture box, from the lower left
        bool opens;
    } cases[] = {{0.5f, 0.93f, true},
                 {0.5f, 0.08f, true},
                 {0.22f, 0.5f, true},
                 {0.78f, 0.6f, true},
                 {0.05f, 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        ASSERT_NE(enter(), nullptr);
        h.advance(1.6);
        const engine::Rect b = hub->row(R::messy_cupboard)->boundingBox();
        // Turns shares into a point. For a box at 100, 200 that is 400 wide and 300 high, the
        // shares 0.5 and 0.93 give 300 and 479.
        const engine::Vec2 at{b.origin.x + c.x * b.size.width, b.origin.y + c.y * b.size.height};
        // Makes sure an opening tap lies outside the small hotspot; otherwise the hotspot alone
        // could explain the result.
        if (c.opens) {
            EXPECT_FALSE(spot.containsPoint(at));
        }
        h.tap(at.x, at.y);
        EXPECT_EQ(h.screen(), c.opens ? "cloth_view" : "cloth_backview");
    }
}
