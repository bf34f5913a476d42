// sofa_cleanview_test.cpp - the sofa tidy played headless: the three layouts,
// which item a touch picks where items overlap, putting away into the right
// bin, the wrong-bin voice once per drag, reward voices, completion and the
// ways back to the hub.
#include "tasks/sofa_cleanview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/game_state.h"
#include "engine/director.h"
#include "engine/random.h"
#include "game_test_support.h"
#include "headless/harness.h"

namespace {

using Bin = sofa_cleanview::Bin;
constexpr int kItems = sofa_cleanview::kItems;

uint8_t* const kFlags[kItems] = {
    &dust1_touch_end_sofa, &dust2_touch_end_sofa,  &dust3_touch_end_sofa,  &dust4_touch_end_sofa,
    &dust5_touch_end_sofa, &dust6_touch_end_sofa,  &dust7_touch_end_sofa,  &dust8_touch_end_sofa,
    &dust9_touch_end_sofa, &dust10_touch_end_sofa, &dust11_touch_end_sofa, &dust12_touch_end_sofa,
    &dust13_touch_end_sofa};

int putAway() {
    int n = 0;
    for (uint8_t* f : kFlags)
        n += *f;
    return n;
}

engine::Vec2 centre(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

class SofaTidy : public ::testing::Test {
  protected:
    void SetUp() override {
        tidytot::installGame();
        h.launch();
        h.frame();
    }
    // Opens the task; the thirteen layout draws all give `layout`.
    sofa_cleanview* enter(uint32_t layout = 1) {
        for (int i = 0; i < kItems; ++i)
            h.queueRandom(layout);
        engine::Director::instance().replaceScene(sofa_cleanview::scene());
        h.frame();
        view = dynamic_cast<sofa_cleanview*>(h.screenNode());
        EXPECT_NE(view, nullptr);
        return view;
    }
    sofa_cleanview* enterReady(uint32_t layout = 1) {
        enter(layout);
        h.advance(3.1);
        return view;
    }
    int played(const std::string& file) { return h.audio().timesPlayed(file); }
    void holdAndVisit(int k, std::initializer_list<engine::Vec2> points) {
        const engine::Vec2 at = view->item(k)->position();
        h.down(at.x, at.y);
        h.frame();
        for (engine::Vec2 p : points) {
            h.move(p.x, p.y);
            h.frame();
        }
    }
    // Item k from where it lies straight into its own bin's mouth.
    void stow(int k) {
        const engine::Vec2 mouth = centre(view->mouth(sofa_cleanview::ownBin(k)));
        holdAndVisit(k, {mouth});
        h.up(mouth.x, mouth.y);
        h.frame();
    }

    headless::Harness h;
    sofa_cleanview* view = nullptr;
};

TEST_F(SofaTidy, LastOfThirteenDrawsPicksTheLayout) {
    const engine::Vec2 spots[kItems] = {{368, 125}, {315, 476}, {310, 175}, {415, 335}, {181, 338},
                                        {208, 224}, {511, 345}, {816, 305}, {627, 326}, {526, 502},
                                        {687, 160}, {789, 210}, {640, 446}};
    const int layoutA[kItems] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const int layoutB[kItems] = {2, 4, 13, 1, 5, 6, 9, 8, 7, 10, 11, 3, 12};
    const int layoutC[kItems] = {1, 3, 5, 13, 2, 4, 6, 9, 7, 10, 12, 11, 8};
    struct Case {
        uint32_t earlier, last;
        const int* layout;
    };
    const Case cases[] = {{2, 1, layoutA}, {0, 4, layoutA}, {1, 2, layoutB}, {1, 0, layoutC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        for (int i = 0; i < kItems - 1; ++i)
            h.queueRandom(c.earlier);
        h.queueRandom(c.last);
        engine::Director::instance().replaceScene(sofa_cleanview::scene());
        h.frame();
        view = dynamic_cast<sofa_cleanview*>(h.screenNode());
        ASSERT_NE(view, nullptr);
        for (int k = 0; k < kItems; ++k) {
            EXPECT_EQ(view->homePoint(k), spots[c.layout[k] - 1]) << "item " << k + 1;
            EXPECT_EQ(view->item(k)->position(), view->homePoint(k)) << "item " << k + 1;
        }
        EXPECT_EQ(view->hintHand()->position(), view->homePoint(0));
    }
}

TEST_F(SofaTidy, IntroSlidesTheBinsInAndKeepsTouchOffForThreeSeconds) {
    enter();
    EXPECT_EQ(view->bin(Bin::Dustbin)->position(), (engine::Vec2{-81, 207}));
    h.advance(1.1);
    EXPECT_EQ(view->bin(Bin::Dustbin)->position(), (engine::Vec2{81, 207}));
    EXPECT_EQ(view->bin(Bin::ToyBox)->position(), (engine::Vec2{870, 200}));
    EXPECT_EQ(played("pick the things and put them in the correct bin.mp3"), 1);

    const engine::Vec2 first = view->item(0)->position();
    h.advance(1.5);  // 2.6 s
    h.tap(first.x, first.y);
    EXPECT_FALSE(view->isHeld(0));
    EXPECT_FLOAT_EQ(view->hintHand()->scaleX(), 0.7f);
    h.advance(0.4);  // 3.0 s
    h.down(first.x, first.y);
    h.frame();
    EXPECT_TRUE(view->isHeld(0));
    EXPECT_FALSE(view->hintHand()->isVisible());
    EXPECT_EQ(played("touch tap_sofa_cloth.mp3"), 1);
}

TEST_F(SofaTidy, OverlappingItemsGiveTheLowerNumberedOne) {
    enterReady();
    const engine::Vec2 spot{560, 600};
    for (int k : {12, 6, 2})
        view->item(k)->setPosition(spot);
    h.down(spot.x, spot.y);
    h.frame();
    for (int k = 0; k < kItems; ++k)
        EXPECT_EQ(view->isHeld(k), k == 2) << "item " << k + 1;
    // The picked item's own bin trembles with it; the other bin stays still.
    h.advance(0.1);
    EXPECT_LT(view->bin(Bin::ToyBox)->scaleX(), 1);
    EXPECT_FLOAT_EQ(view->bin(Bin::Dustbin)->scaleX(), 1);

    // Released away from the bins: the trembling stops and the item goes home.
    h.move(600, 600);
    h.frame();
    h.up(600, 600);
    h.frame();
    EXPECT_FALSE(view->isHeld(2));
    EXPECT_EQ(view->bin(Bin::ToyBox)->numberOfRunningActions(), 0);
    // It slides and hops home, and only then breathes slowly again.
    h.advance(0.6);
    EXPECT_EQ(view->item(2)->numberOfRunningActions(), 1);
    h.advance(0.2);
    EXPECT_EQ(view->item(2)->position(), view->homePoint(2));
    EXPECT_EQ(view->item(2)->numberOfRunningActions(), 1);
    h.advance(0.25);
    EXPECT_LT(view->item(2)->scaleX(), 1);
}

int itemsHeld(const sofa_cleanview* view) {
    int n = 0;
    for (int k = 0; k < kItems; ++k)
        n += view->isHeld(k);
    return n;
}

// An item belongs to the finger that picked it: other fingers neither move nor
// release it, and its own finger's lift sends it home wherever it lifts.
TEST_F(SofaTidy, OnlyTheFingerThatPickedAnItemMovesAndReleasesIt) {
    enterReady();
    const engine::Vec2 first{560, 600}, second{800, 600};
    view->item(0)->setPosition(first);
    view->item(1)->setPosition(second);
    // Two fingers down in one frame pick one item.
    h.down(first.x, first.y, 0);
    h.down(second.x, second.y, 1);
    h.frame();
    ASSERT_TRUE(view->isHeld(0));
    EXPECT_EQ(itemsHeld(view), 1);
    const engine::Vec2 toyMouth = centre(view->mouth(Bin::ToyBox));
    h.move(toyMouth.x, toyMouth.y, 1);
    h.frame();
    h.move(500, 500, 0);
    h.frame();
    EXPECT_EQ(view->item(1)->position(), second);
    EXPECT_EQ(view->item(0)->position(), (engine::Vec2{500, 500}));
    EXPECT_EQ(putAway(), 0);
    h.up(toyMouth.x, toyMouth.y, 1);
    h.frame();
    EXPECT_TRUE(view->isHeld(0));

    // A flick: the finger lifts far from its last move.
    h.up(300, 650, 0);
    h.frame();
    EXPECT_EQ(itemsHeld(view), 0);
    EXPECT_EQ(view->bin(Bin::Dustbin)->numberOfRunningActions(), 0);
    h.advance(0.8);
    EXPECT_EQ(view->item(0)->position(), view->homePoint(0));
}

// A cancelled touch, or a lift while touch is off, sends the item home; the
// next touch on empty space drags nothing into a bin.
TEST_F(SofaTidy, ACancelOrALiftWhileTouchIsOffSendsTheItemHome) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "lift while touch is off");
        tidytot::resetGameState();
        enterReady();
        view->item(0)->setPosition({560, 600});
        holdAndVisit(0, {{600, 550}});
        if (cancel) {
            h.cancel(600, 550);
        } else {
            view->setTouchEnabled(false);
            h.up(600, 550);
        }
        h.frame();
        EXPECT_FALSE(view->isHeld(0));
        view->setTouchEnabled(true);
        h.advance(0.8);
        EXPECT_EQ(view->item(0)->position(), view->homePoint(0));

        const engine::Vec2 dustMouth = centre(view->mouth(Bin::Dustbin));
        h.down(900, 600);
        h.frame();
        h.move(dustMouth.x, dustMouth.y);
        h.frame();
        h.up(dustMouth.x, dustMouth.y);
        h.frame();
        EXPECT_EQ(view->item(0)->position(), view->homePoint(0));
        EXPECT_EQ(putAway(), 0);
    }
}

TEST_F(SofaTidy, AnItemPutAwayIsNeverPickedAgain) {
    enterReady();
    stow(0);
    h.advance(1.0);  // it has shrunk into the bin
    const int taps = played("touch tap_sofa_cloth.mp3");
    const engine::Vec2 inBin = view->item(0)->position();
    h.tap(inBin.x, inBin.y);
    EXPECT_EQ(played("touch tap_sofa_cloth.mp3"), taps);
    EXPECT_EQ(itemsHeld(view), 0);
}

TEST_F(SofaTidy, WrongBinSpeaksOnceAndTheItemStaysInHand) {
    enterReady();
    const engine::Vec2 toyMouth = centre(view->mouth(Bin::ToyBox));
    const engine::Vec2 dustMouth = centre(view->mouth(Bin::Dustbin));
    // Item 1 is rubbish: the toy box is its wrong bin.
    holdAndVisit(0, {toyMouth, {toyMouth.x - 10, toyMouth.y}, toyMouth});
    EXPECT_EQ(played("oops it's a wrong bin.mp3"), 1);
    EXPECT_TRUE(view->isHeld(0));
    EXPECT_EQ(view->item(0)->position(), toyMouth);
    EXPECT_EQ(putAway(), 0);

    h.move(dustMouth.x, dustMouth.y);
    h.frame();
    EXPECT_EQ(dust1_touch_end_sofa, 1);
    EXPECT_EQ(played("dustbin 1.mp3"), 1);
    EXPECT_EQ(played("object particle.mp3"), 1);
    EXPECT_NEAR(*h.progress(), 7.69, 1e-9);
    EXPECT_EQ(view->stowBurst()->position(), (engine::Vec2{80, 220}));
    h.up(dustMouth.x, dustMouth.y);
    h.advance(0.85);  // two hops, then it shrinks into the bin
    EXPECT_FLOAT_EQ(view->item(0)->scaleX(), 0);
    EXPECT_EQ(view->item(0)->position(), (engine::Vec2{80, 220}));
    EXPECT_EQ(view->stowBurst()->position(), (engine::Vec2{3500, 220}));
    EXPECT_FLOAT_EQ(view->bin(Bin::Dustbin)->rotation(), 0);

    // The next drag may speak again; item 3's line differs.
    holdAndVisit(2, {dustMouth});
    EXPECT_EQ(played("no it doesn't go there.mp3"), 1);
}

TEST_F(SofaTidy, ItemsTwoAndFiveNeverSpeakAReward) {
    struct Case {
        int item;
        const char* bin;
        bool reward;
    };
    const Case cases[] = {{1, "dustbin 2.mp3", false},
                          {4, "dustbin 2.mp3", false},
                          {0, "dustbin 1.mp3", true},
                          {6, "dustbin 2.mp3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + 1);
        enterReady();
        const int rewards = played("great work.mp3");
        const int binSounds = played(c.bin);
        h.queueRandom(0);  // a draw would say "great work.mp3"
        stow(c.item);
        EXPECT_EQ(*kFlags[c.item], 1);
        EXPECT_EQ(played(c.bin), binSounds + 1);
        EXPECT_EQ(played("great work.mp3"), rewards + (c.reward ? 1 : 0));
        tidytot::resetGameState();
        engine::randomSource().clearQueues();
    }
}

TEST_F(SofaTidy, ThirteenItemsFinishTheTaskAndTheHubComesBack) {
    enterReady(0);
    for (int k = 0; k < kItems; ++k) {
        SCOPED_TRACE(k + 1);
        stow(k);
        ASSERT_EQ(*kFlags[k], 1);
    }
    EXPECT_NEAR(*h.progress(), 99.97, 1e-9);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_TRUE(view->starsSystem()->isVisible());
    EXPECT_EQ(played("main screen particle.mp3"), 1);

    const std::string done = "wow you did it so smartly.mp3";
    h.advance(1.4);
    EXPECT_EQ(played(done), 0);
    h.advance(0.2);
    EXPECT_EQ(played(done), 1);
    h.advance(2.8);  // 4.4 s
    EXPECT_EQ(h.screen(), "sofa_cleanview");
    h.advance(0.2);
    EXPECT_EQ(h.screen(), "shoes_backview");
    EXPECT_EQ(putAway(), 13);
}

TEST_F(SofaTidy, BackKeyAfterTheLastItemLeavesAtOnceByOneSwitch) {
    enterReady(0);
    for (int k = 0; k < kItems; ++k)
        stow(k);
    ASSERT_EQ(putAway(), 13);
    const int hubs = game_tests::timesStarted(h, "shoes_backview");
    h.back();
    h.frame();
    EXPECT_EQ(h.screen(), "shoes_backview");
    h.advance(5.0);  // the cancelled hand-over never switches again
    EXPECT_EQ(game_tests::timesStarted(h, "shoes_backview"), hubs + 1);
    EXPECT_EQ(putAway(), 13);
}

TEST_F(SofaTidy, BackKeyKeepsOnlyAFinishedTaskTheArrowNever) {
    struct Case {
        const char* name;
        int done;
        bool arrow;
        int expected;
    };
    const Case cases[] = {{"back key, twelve away", 12, false, 0},
                          {"back key, all away", 13, false, 13},
                          {"back arrow, one away", 1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tidytot::resetGameState();
        enter();
        h.advance(c.arrow ? 3.1 : 1.0);  // the back key works during the intro too
        for (int k = 0; k < c.done; ++k)
            *kFlags[k] = 1;
        if (c.arrow) {
            const engine::Vec2 back = view->backButton()->position();
            h.tap(back.x, back.y);
            EXPECT_EQ(putAway(), c.expected);
            // Nothing can be put away in the half second before the hub, and
            // the back key changes nothing.
            stow(1);
            EXPECT_EQ(putAway(), c.expected);
            const size_t events = h.audio().events().size();
            h.back();
            h.frame();
            EXPECT_EQ(h.screen(), "sofa_cleanview");
            EXPECT_EQ(h.audio().events().size(), events);
            h.advance(0.3);
            EXPECT_EQ(h.screen(), "sofa_cleanview");
            h.advance(0.2);
        } else {
            h.back();
            h.frame();
        }
        EXPECT_EQ(h.screen(), "shoes_backview");
        EXPECT_EQ(putAway(), c.expected);
    }
}

}  // namespace

// A toy goes in anywhere over the drawn chest, not only at the small mouth in
// its corner; the clear left part of the toy box's picture, where toys lie on
// the floor, takes nothing, and rubbish over the chest only hears it is wrong.
TEST_F(SofaTidy, TheToyBoxTakesAToyAnywhereOverItsDrawnChest) {
    enterReady();
    h.advance(1.0);  // the bins have slid in
    const engine::Rect box = view->bin(Bin::ToyBox)->boundingBox();
    const engine::Vec2 middle{box.origin.x + box.size.width * 0.66f, box.midY()};
    const engine::Vec2 lowLeftOfChest{box.origin.x + box.size.width * 0.4f,
                                      box.origin.y + box.size.height * 0.2f};
    const engine::Vec2 clearPart{box.origin.x + box.size.width * 0.1f, box.midY()};

    holdAndVisit(1, {clearPart});  // item 2 is a toy
    EXPECT_EQ(dust2_touch_end_sofa, 0);
    h.move(middle.x, middle.y);
    h.frame();
    EXPECT_EQ(dust2_touch_end_sofa, 1);
    h.up(middle.x, middle.y);
    h.frame();

    holdAndVisit(2, {lowLeftOfChest});  // item 3 too
    EXPECT_EQ(dust3_touch_end_sofa, 1);
    h.up(lowLeftOfChest.x, lowLeftOfChest.y);
    h.frame();

    holdAndVisit(0, {middle});  // item 1 is rubbish
    EXPECT_EQ(dust1_touch_end_sofa, 0);
    EXPECT_EQ(played("oops it's a wrong bin.mp3"), 1);
}
