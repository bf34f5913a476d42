// The soak mode's own checks: the real game survives a short soak reached
// through its navigation, and each invariant the soak guards fires on a screen
// built to break it (so a long clean soak means something).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

#include "app/game_state.h"
#include "app/task_screen.h"
#include "app/screens.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"
#include "soak.h"

namespace {

// Hands back the report as text and the run's result through status, so a test can search the
// report and also print it when an expectation fails.
std::string soakOutput(const soak::Options& options, int& status) {
    std::ostringstream out;
    status = soak::run(options, out);
    return out.str();
}

TEST(Soak, TheWholeGameSurvivesAndIsWalkedThrough) {
    soak::Options options;
    options.seconds = 240;
    options.seed = 13;
    int status = -1;
    const std::string out = soakOutput(options, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("\"ev\":\"soak\""), std::string::npos) << out;
    // The walk gets past the title and the map into a house and one of its tasks.
    const size_t from = out.find("\"navigated\":[");
    // Fatal, because calling substr with from at npos would throw instead of failing with the
    // report.
    ASSERT_NE(from, std::string::npos) << out;
    // Cuts from the key up to, but not including, the first closing bracket, so a screen name
    // elsewhere in the report can't count as reached.
    const std::string navigated = out.substr(from, out.find(']', from) - from);
    bool hub = false, task = false;
    for (const tidytot::ScreenEntry& e : tidytot::registeredScreens()) {
        // The quotes are part of the search, so a name that is only the beginning or end of a
        // longer one doesn't match.
        const bool reached = navigated.find("\"" + e.name + "\"") != std::string::npos;
        hub = hub || (reached && e.role == tidytot::ScreenRole::Hub);
        task = task || (reached && e.role == tidytot::ScreenRole::Task);
    }
    EXPECT_TRUE(hub) << navigated;
    EXPECT_TRUE(task) << navigated;
}

// A screen that breaks one invariant a second after it starts, and cleans up after itself.
class BrokenScreen : public tidytot::TaskScreen {
  public:
    // Static because scene() takes no arguments and so can't be handed a fault. It has to be set
    // before the run builds the screen.
    static std::function<void(BrokenScreen&)> fault;
    const char* className() const override { return "BrokenScreen"; }
    static engine::Scene* scene() {
        auto* s = engine::Scene::create();
        auto* layer = new BrokenScreen();
        layer->init();
        s->addChild(layer);
        return s;
    }
    bool init() override {
        Layer::init();
        // Once armed, the fault runs again on every later call. The growth and leak cases rely on
        // that repetition, while acts that must happen once guard themselves.
        schedule("fault", 0, [this] {
            // Counts calls, not real time: each adds 1/60, so the fault starts after about sixty
            // of them.
            if ((elapsed_ += 1.0 / 60) >= 1.0) fault(*this);
        });
        return true;
    }
    ~BrokenScreen() override {
        // These nodes were never added to a parent, so this screen is the one that deletes them.
        for (engine::Node* n : keptAside)
            delete n;
        for (engine::Scene* s : scenesKept) {
            // Pairs with the onEnter that second_scene_running calls by hand. A scene that was
            // only created is deleted without it.
            if (s->isRunning()) s->onExit();
            delete s;
        }
    }
    std::vector<engine::Node*> keptAside;
    std::vector<engine::Scene*> scenesKept;
    // A draggable piece of its own, for the input checks.
    tidytot::HeldPiece& heldForFault() { return held; }
    // Stays null except in the stranded-piece case, so under the other faults pieceRests() returns
    // an empty list.
    engine::Sprite* piece = nullptr;
    std::vector<PieceRest> pieceRests() const override {
        if (!piece) return {};
        return {{piece, {100, 100}, false}};
    }

  private:
    double elapsed_ = 0;
};
std::function<void(BrokenScreen&)> BrokenScreen::fault;

struct Fault {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // use only letters, digits and underscores.
    const char* what;  // the test's name
    // Must equal the report's "invariant" value exactly. Several faults may share one, as the
    // three "global" cases do.
    const char* invariant;
    std::function<void(BrokenScreen&)> act;
    // Overridden by the cases whose fault moves to another screen before the check reports.
    const char* screen = "BrokenScreen";  // the screen running when it is seen
};
// googletest finds this overload by argument lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.what;
}

class SoakInvariant : public ::testing::TestWithParam<Fault> {
  protected:
    // Registration and fault must both be in place before the test body starts the run, which asks
    // for the screen by name.
    void SetUp() override {
        tidytot::registerScreen({"BrokenScreen", tidytot::ScreenRole::Task,
                                 tidytot::Level::ShoeRoom, &BrokenScreen::scene});
        BrokenScreen::fault = GetParam().act;
    }
    // Some faults write game globals such as blue_complete, and a screen left registered would
    // show up in registeredScreens() for later tests.
    void TearDown() override {
        tidytot::unregisterScreen("BrokenScreen");
        tidytot::resetGameState();
    }
};

TEST_P(SoakInvariant, FiresWithItsNameAndExitsOne) {
    soak::Options options;
    options.seconds = 60;
    options.seed = 3;
    // With the walk off and only this screen listed, the failure found should come from the
    // planted fault.
    options.screens = {"BrokenScreen"};
    options.walk = false;
    int status = -1;
    const std::string out = soakOutput(options, status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("\"ev\":\"fail\""), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("\"invariant\":\"") + GetParam().invariant + "\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(std::string("\"screen\":\"") + GetParam().screen + "\""), std::string::npos)
        << out;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    EachInvariant, SoakInvariant,
    ::testing::Values(
        Fault{"flag_at_two", "global", [](BrokenScreen&) { blue_complete = 2; }},
        Fault{"level_touch_at_seven", "global", [](BrokenScreen&) { level2_touch = 7; }},
        Fault{"language_past_the_last", "global", [](BrokenScreen&) { LanguageID = 11; }},
        Fault{"nan_position", "finite_transform",
              [](BrokenScreen& s) {
                  auto* cloud = engine::Sprite::create("cloud.png");
                  // Only x is bad; y is an ordinary 3, so one broken coordinate has to be enough.
                  cloud->setPosition(kNaN, 3);
                  s.addChild(cloud);
              }},
        Fault{"infinite_rotation", "finite_transform",
              [](BrokenScreen& s) { s.setRotation(std::numeric_limits<float>::infinity()); }},
        Fault{"nan_progress", "progress_range",
              [](BrokenScreen& s) {
                  auto* bar = engine::ProgressTimer::create(engine::Sprite::create("strip.png"));
                  bar->setPercentage(std::nan(""));
                  s.addChild(bar);
              }},
        Fault{"node_added_every_frame", "node_growth",
              [](BrokenScreen& s) { s.addChild(engine::Node::create()); }},
        Fault{"node_kept_aside_every_frame", "node_leak",
              [](BrokenScreen& s) { s.keptAside.push_back(engine::Node::create()); }},
        Fault{"effect_every_frame", "live_effects",
              [](BrokenScreen&) { engine::audio().playEffect("no such sound.mp3"); }},
        Fault{"scene_kept_aside", "scene_leak",
              [](BrokenScreen& s) {
                  // The act repeats, so the guard keeps it to a single extra scene.
                  if (s.scenesKept.empty()) s.scenesKept.push_back(engine::Scene::create());
              }},
        Fault{"second_scene_running", "one_scene",
              [](BrokenScreen& s) {
                  if (!s.scenesKept.empty()) return;
                  s.scenesKept.push_back(engine::Scene::create());
                  // Entered directly and not through the Director, so the BrokenScreen scene keeps
                  // running beside it.
                  s.scenesKept.back()->onEnter();
              }},
        Fault{"piece_held_with_no_finger", "held_piece",
              [](BrokenScreen& s) {
                  // No touch with this id was ever delivered, so the piece is held by a finger
                  // that isn't down.
                  engine::Touch gone;
                  gone.id = 3;
                  s.heldForFault().take(0, gone);
              }},
        Fault{"piece_left_mid_screen", "stranded_piece",
              [](BrokenScreen& s) {
                  // Without this guard each call would add another sprite and replace the piece
                  // being reported.
                  if (s.piece) return;
                  s.setTouchEnabled(true);  // in play
                  s.piece = engine::Sprite::create("cloud.png");
                  s.piece->setPosition(500, 400);  // its home is (100, 100)
                  s.addChild(s.piece);
              }},
        Fault{"loop_added_every_frame", "action_growth",
              [](BrokenScreen& s) {
                  // A repeatForever action never finishes, so each call leaves one more running.
                  s.runAction(engine::repeatForever(engine::rotateBy(1.0f, 10)));
              }},
        Fault{"touch_it_never_began", "touch_owner",
              [](BrokenScreen& s) {
                  engine::Touch stray;
                  stray.id = 42;
                  // A Moved phase arrives for id 42 with no Began before it.
                  s.receiveTouches(engine::TouchPhase::Moved, {&stray});
              }},
        Fault{"two_requests_before_a_switch", "one_switch",
              [](BrokenScreen&) {
                  engine::Director& d = engine::Director::instance();
                  d.replaceScene(BrokenScreen::scene());
                  // Both requests are made within one call, so the second arrives before the first
                  // can be carried out.
                  d.replaceScene(BrokenScreen::scene());
              }},
        Fault{"hub_built_with_a_half_done_task", "partial_spot",
              [](BrokenScreen&) {
                  blue_complete = 1;  // one colour of four: the books are partly done
                  // The flag is set first so that the hub is built from the half-done state. The
                  // hub is then the running screen, hence the name expected below.
                  tidytot::openScene(tidytot::makeHubScene(tidytot::Level::LivingRoom));
              },
              "book_backview"},
        Fault{"unregistered_screen", "known_screen",
              [](BrokenScreen&) {
                  // A bare Layer in a scene matches no registered screen, and the report is
                  // expected to give its class name.
                  auto* stranger = engine::Scene::create();
                  stranger->addChild(engine::Layer::create());
                  engine::Director::instance().replaceScene(stranger);
              },
              "Layer"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.what); });

}  // namespace
