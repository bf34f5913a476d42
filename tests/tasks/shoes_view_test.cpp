// shoes_view_test.cpp - shoe pairing played headless: the deal of the floor
// spots, which shoe a touch picks where shoes overlap, pairs made through the
// drop rectangles, the wrong-partner voice once per drag, completion and the
// ways back to the hub.
#include "tasks/shoes_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "engine/director.h"
#include "game_test_support.h"
#include "headless/harness.h"

namespace {

enum Colour { kSkin, kMulti, kMaron, kParrot, kYellow, kPink };
uint8_t* const kFlags[] = {&touch_floor_skin,   &touch_floor_multi,  &touch_floor_maron,
                           &touch_floor_parrot, &touch_floor_yellow, &touch_floor_pink};

int pairsMade() {
    int n = 0;
    for (uint8_t* f : kFlags)
        n += *f == 0;
    return n;
}

engine::Vec2 centre(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

class ShoePairing : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    // Opens the task with rotation r; its time 0 is the next frame.
    shoes_view* enter(uint32_t rotation = 0) {
        h.queueRandom(rotation);
        engine::Director::instance().replaceScene(shoes_view::scene());
        h.frame();
        view = dynamic_cast<shoes_view*>(h.screenNode());
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Past the intro: touch on and every left shoe on its floor spot.
    shoes_view* enterReady(uint32_t rotation = 0) {
        enter(rotation);
        h.advance(3.7);
        return view;
    }
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    // Picks left shoe k where it lies and moves it to each point, one frame apart.
    void holdAndVisit(int k, std::initializer_list<engine::Vec2> points) {
        const engine::Vec2 at = view->leftShoe(k)->position();
        h.down(at.x, at.y);
        h.frame();
        for (engine::Vec2 p : points) {
            h.move(p.x, p.y);
            h.frame();
        }
    }
    // A full drag of left shoe k onto its partner.
    void pair(int k) {
        const engine::Vec2 target = centre(view->dropRect(k));
        holdAndVisit(k, {target});
        h.up(target.x, target.y);
        h.frame();
    }

    headless::Harness h;
    shoes_view* view = nullptr;
};

TEST_F(ShoePairing, RotationDealsTheFloorSpotsToTheLeftShoes) {
    const engine::Vec2 spots[6] = {{699, 221}, {116, 152}, {824, 158},
                                   {556, 157}, {424, 200}, {273, 199}};
    for (uint32_t drawn : {0u, 3u, 11u}) {  // 11 mod 6 = 5
        SCOPED_TRACE(drawn);
        enterReady(drawn);
        const int r = static_cast<int>(drawn % 6);
        EXPECT_TRUE(h.logged("Rand no is " + std::to_string(r + 1)));
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(view->homePoint(k), spots[(k + r) % 6]) << "shoe " << k;
            EXPECT_EQ(view->leftShoe(k)->position(), view->homePoint(k)) << "shoe " << k;
        }
        // The hand shows the way from the skin shoe to its partner.
        EXPECT_EQ(view->hintHand()->position(), view->homePoint(kSkin));
    }
}

TEST_F(ShoePairing, IntroKeepsTouchOffForThreeSecondsAndTheHandGrowsAtFour) {
    enter();
    h.advance(1.1);
    EXPECT_EQ(played("you need to place the shoes in the correct pair.mp3"), 1);
    h.advance(1.6);  // 2.7 s
    h.tap(512, 600);
    EXPECT_FALSE(h.logged("TouchesBegans:Posx-->512,Posy-->600"));
    h.advance(0.4);  // 3.1 s
    h.tap(512, 600);
    EXPECT_TRUE(h.logged("TouchesBegans:Posx-->512,Posy-->600"));
    EXPECT_EQ(h.screen(), "shoes_view");  // an empty spot moves nothing

    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0);
    h.advance(1.3);  // 4.4 s
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.7f);
    const engine::Vec2 skin = view->leftShoe(kSkin)->position();
    h.tap(skin.x, skin.y);
    EXPECT_FALSE(view->hintHand()->isVisible());
}

TEST_F(ShoePairing, OverlappingShoesArePickedMultiYellowMaronSkinParrotPink) {
    struct Case {
        std::vector<int> stacked;
        int picked;
    };
    const Case cases[] = {
        {{kSkin, kMulti, kMaron, kParrot, kYellow, kPink}, kMulti},
        {{kSkin, kMaron, kParrot, kYellow, kPink}, kYellow},
        {{kSkin, kMaron, kParrot, kPink}, kMaron},
        {{kSkin, kParrot, kPink}, kSkin},
        {{kParrot, kPink}, kParrot},
    };
    const engine::Vec2 spot{620, 420};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        enterReady();
        const int taps = played("shoe touch tap.mp3");
        for (int k : c.stacked)
            view->leftShoe(k)->setPosition(spot);
        h.down(spot.x, spot.y);
        h.frame();
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(view->isHeld(k), k == c.picked) << "shoe " << k;
        EXPECT_EQ(played("shoe touch tap.mp3"), taps + 1);
        h.up(spot.x, spot.y);
        h.frame();
        EXPECT_FALSE(view->isHeld(c.picked));
    }
}

int shoesHeld(const shoes_view* view) {
    int n = 0;
    for (int k = 0; k < 6; ++k)
        n += view->isHeld(k);
    return n;
}

// A shoe belongs to the finger that picked it: other fingers neither move nor
// release it, and its own finger's lift sends it home wherever it lifts.
TEST_F(ShoePairing, OnlyTheFingerThatPickedAShoeMovesAndReleasesIt) {
    enterReady();
    const engine::Vec2 skinAt = view->leftShoe(kSkin)->position();
    const engine::Vec2 pinkAt = view->leftShoe(kPink)->position();
    // Two fingers down in one frame pick one shoe.
    h.down(skinAt.x, skinAt.y, 0);
    h.down(pinkAt.x, pinkAt.y, 1);
    h.frame();
    ASSERT_TRUE(view->isHeld(kSkin));
    EXPECT_EQ(shoesHeld(view), 1);
    h.move(620, 420, 1);
    h.frame();
    h.move(600, 400, 0);
    h.frame();
    EXPECT_EQ(view->leftShoe(kPink)->position(), pinkAt);
    EXPECT_EQ(view->leftShoe(kSkin)->position(), (engine::Vec2{600, 400}));
    h.up(620, 420, 1);
    h.frame();
    EXPECT_TRUE(view->isHeld(kSkin));
    // A third finger on another shoe picks nothing while one is held.
    h.down(pinkAt.x, pinkAt.y, 2);
    h.frame();
    h.move(500, 500, 2);
    h.frame();
    h.up(500, 500, 2);
    h.frame();
    EXPECT_EQ(view->leftShoe(kPink)->position(), pinkAt);
    EXPECT_TRUE(view->isHeld(kSkin));

    // A flick: the finger lifts far from its last move, over no shoe.
    h.move(580, 380, 0);
    h.frame();
    h.up(100, 650, 0);
    h.frame();
    EXPECT_EQ(shoesHeld(view), 0);
    h.advance(0.5);
    EXPECT_EQ(view->leftShoe(kSkin)->position(), view->homePoint(kSkin));
    EXPECT_EQ(view->rightShoe(kSkin)->numberOfRunningActions(), 0) << "the partner trembles on";

    // The next drag carries only its own shoe.
    holdAndVisit(kPink, {{520, 430}});
    EXPECT_EQ(view->leftShoe(kPink)->position(), (engine::Vec2{520, 430}));
    EXPECT_EQ(view->leftShoe(kSkin)->position(), view->homePoint(kSkin));
}

// A cancelled touch, or a lift while touch is off, sends the shoe home without
// making its pair; the next touch on empty floor drags nothing.
TEST_F(ShoePairing, ACancelOrALiftWhileTouchIsOffSendsTheShoeHome) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "lift while touch is off");
        enterReady();
        holdAndVisit(kParrot, {{620, 420}});
        if (cancel) {
            h.cancel(620, 420);
        } else {
            view->setTouchEnabled(false);
            h.up(620, 420);
        }
        h.frame();
        EXPECT_FALSE(view->isHeld(kParrot));
        view->setTouchEnabled(true);
        h.advance(0.5);
        EXPECT_EQ(view->leftShoe(kParrot)->position(), view->homePoint(kParrot));

        const engine::Vec2 partner = centre(view->dropRect(kParrot));
        h.down(900, 600);
        h.frame();
        h.move(partner.x, partner.y);
        h.frame();
        h.up(partner.x, partner.y);
        h.frame();
        EXPECT_EQ(view->leftShoe(kParrot)->position(), view->homePoint(kParrot));
        EXPECT_EQ(pairsMade(), 0);
    }
}

TEST_F(ShoePairing, ShoeOnItsPartnersRectangleMakesThePair) {
    enterReady();
    const engine::Rect rect = view->dropRect(kMulti);
    EXPECT_FLOAT_EQ(rect.size.width, 3);
    EXPECT_FLOAT_EQ(rect.size.height, 2);

    // Just short of the rectangle nothing happens.
    const engine::Rect box = view->leftShoe(kMulti)->boundingBox();
    const engine::Vec2 shortOf{rect.minX() - box.size.width / 2 - 1, rect.midY()};
    holdAndVisit(kMulti, {shortOf});
    EXPECT_EQ(touch_floor_multi, 1);
    EXPECT_FALSE(view->pairPicture(kMulti)->isVisible());

    const engine::Vec2 target = centre(rect);
    h.move(target.x, target.y);
    h.frame();
    EXPECT_EQ(touch_floor_multi, 0);
    EXPECT_EQ(pairsMade(), 1);
    EXPECT_TRUE(view->pairPicture(kMulti)->isVisible());
    ASSERT_TRUE(h.progress().has_value());
    EXPECT_NEAR(*h.progress(), 16.66, 1e-9);
    EXPECT_EQ(played("shoe put tap.mp3"), 1);
    EXPECT_EQ(played("object particle.mp3"), 1);
    EXPECT_EQ(view->pairBurst()->position(), (engine::Vec2{482, 619}));

    h.up(target.x, target.y);
    h.advance(0.4);
    EXPECT_EQ(view->leftShoe(kMulti)->opacity(), 0);
    EXPECT_EQ(view->rightShoe(kMulti)->opacity(), 0);
    EXPECT_EQ(view->pairBurst()->position(), (engine::Vec2{3500, 619}));
    h.advance(0.2);  // the picture's three hops are over
    EXPECT_EQ(view->pairPicture(kMulti)->position(), (engine::Vec2{482, 619}));
    EXPECT_EQ(h.screen(), "shoes_view");
}

TEST_F(ShoePairing, WrongPartnerSpeaksOncePerDrag) {
    enterReady();
    const std::string skinVoice = "a aa that's wrong.mp3";
    holdAndVisit(kSkin, {centre(view->dropRect(kMulti)), centre(view->dropRect(kPink)),
                         centre(view->dropRect(kMulti))});
    EXPECT_EQ(played(skinVoice), 1);
    EXPECT_EQ(pairsMade(), 0);
    const engine::Vec2 at = view->leftShoe(kSkin)->position();
    h.up(at.x, at.y);
    h.advance(0.5);
    EXPECT_EQ(view->leftShoe(kSkin)->position(), view->homePoint(kSkin));

    holdAndVisit(kSkin, {centre(view->dropRect(kPink))});
    EXPECT_EQ(played(skinVoice), 2);
    h.up(centre(view->dropRect(kPink)).x, centre(view->dropRect(kPink)).y);
    h.advance(0.5);

    // Every other colour says the other line.
    holdAndVisit(kParrot, {centre(view->dropRect(kSkin))});
    EXPECT_EQ(played("no that's not it's pair.mp3"), 1);
    EXPECT_EQ(played(skinVoice), 2);
}

TEST_F(ShoePairing, MadePairsTransparentShoeOnlyTaps) {
    enterReady();
    pair(kMaron);
    h.advance(0.5);
    const engine::Vec2 ghost = view->leftShoe(kMaron)->position();
    const double bar = *h.progress();
    const int taps = played("shoe touch tap.mp3");
    const size_t effects = h.audio().effectsPlayed().size();

    holdAndVisit(kMaron, {{620, 420}});
    EXPECT_EQ(played("shoe touch tap.mp3"), taps + 1);
    EXPECT_EQ(h.audio().effectsPlayed().size(), effects + 1);
    EXPECT_EQ(view->leftShoe(kMaron)->position(), ghost);
    EXPECT_EQ(view->leftShoe(kMaron)->opacity(), 0);
    EXPECT_TRUE(view->pairPicture(kMaron)->isVisible());
    EXPECT_EQ(*h.progress(), bar);
    EXPECT_EQ(pairsMade(), 1);

    // Taps there leave no trembling behind, however many.
    h.up(620, 420);
    h.frame();
    const int leftActions = view->leftShoe(kMaron)->numberOfRunningActions();
    const int rightActions = view->rightShoe(kMaron)->numberOfRunningActions();
    for (int i = 0; i < 100; ++i)
        h.tap(ghost.x, ghost.y);
    EXPECT_EQ(view->leftShoe(kMaron)->numberOfRunningActions(), leftActions);
    EXPECT_EQ(view->rightShoe(kMaron)->numberOfRunningActions(), rightActions);
    EXPECT_EQ(rightActions, 0);
}

TEST_F(ShoePairing, SixPairsFinishTheTaskAndTheHubComesBack) {
    enterReady();
    for (int k : {kSkin, kMulti, kMaron, kParrot, kYellow, kPink}) {
        SCOPED_TRACE(k);
        pair(k);
        h.advance(0.3);
    }
    // The last pair was made 0.3 s + one frame ago.
    EXPECT_EQ(pairsMade(), 6);
    EXPECT_NEAR(*h.progress(), 99.96, 1e-9);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_TRUE(view->starsSystem()->isVisible());
    EXPECT_EQ(played("main screen particle.mp3"), 1);

    const std::string done = "weldone you arrange them all.mp3";
    h.advance(1.1);
    EXPECT_EQ(played(done), 0);
    h.advance(0.2);
    EXPECT_EQ(played(done), 1);
    h.advance(3.0);  // 4.6 s
    EXPECT_EQ(h.screen(), "shoes_view");
    h.advance(0.2);
    EXPECT_EQ(h.screen(), "shoes_backview");
    EXPECT_EQ(pairsMade(), 6);
}

TEST_F(ShoePairing, BackKeyAfterTheSixthPairLeavesAtOnceByOneSwitch) {
    enterReady();
    for (int k : {kSkin, kMulti, kMaron, kParrot, kYellow, kPink}) {
        pair(k);
        h.advance(0.3);
    }
    ASSERT_EQ(pairsMade(), 6);
    const int hubs = game_tests::timesStarted(h, "shoes_backview");
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");
    h.advance(5.0);  // the cancelled hand-over never switches again
    EXPECT_EQ(game_tests::timesStarted(h, "shoes_backview"), hubs + 1);
    EXPECT_EQ(pairsMade(), 6);
}

TEST_F(ShoePairing, BackArrowDiscardsProgressAndReturnsAfterHalfASecond) {
    enterReady();
    pair(kPink);
    ASSERT_EQ(pairsMade(), 1);
    // A second finger holds the skin shoe while the first taps the arrow.
    const engine::Vec2 skinAt = view->leftShoe(kSkin)->position();
    h.down(skinAt.x, skinAt.y, 1);
    h.frame();
    const engine::Vec2 back = view->backButton()->position();
    h.tap(back.x, back.y);
    EXPECT_EQ(pairsMade(), 0);
    EXPECT_EQ(played("other button.mp3"), 1);
    // A pair made in the half second left would leave the hub with a place
    // that is partly done, so neither tidy nor openable: leaving is final,
    // for the finger already down as for a new one, and for the back key.
    const engine::Vec2 partner = centre(view->dropRect(kSkin));
    h.move(partner.x, partner.y, 1);
    h.frame();
    pair(kMulti);
    EXPECT_EQ(pairsMade(), 0);
    const size_t events = h.audio().events().size();
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_view");
    EXPECT_EQ(h.audio().events().size(), events);
    h.advance(0.3);
    EXPECT_EQ(h.screen(), "shoes_view");
    h.advance(0.2);
    EXPECT_EQ(h.screen(), "shoes_backview");
}

TEST_F(ShoePairing, BackKeyResetsAnUnfinishedTaskOnlyAndLeavesAtOnce) {
    // Unfinished, during the intro: the back key is not held off like touches.
    enter();
    touch_floor_skin = 0;
    h.advance(1.0);
    const size_t events = h.audio().events().size();
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");
    EXPECT_EQ(pairsMade(), 0);
    const auto& ev = h.audio().events();
    EXPECT_TRUE(std::any_of(ev.begin() + static_cast<long>(events), ev.end(), [](const auto& e) {
        return e.kind == headless::AudioEvent::Kind::EffectStopAll;
    }));

    // Finished: the flags stay.
    enter();
    for (uint8_t* f : kFlags)
        *f = 0;
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");
    EXPECT_EQ(pairsMade(), 6);
}

}  // namespace
