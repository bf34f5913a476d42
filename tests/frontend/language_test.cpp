// language_test.cpp - the language pop-up over the title screen and the level
// map: its layout and set-up calls, a pick stored and shown, closing, the
// backdrop swallowing touches, and two picks within 0.3 s.
#include "frontend/LanguageSelection.h"

#include <gtest/gtest.h>

#include <string>

#include "app/game_state.h"
#include "app/languages.h"
#include "engine/menu.h"
#include "game_test_support.h"

namespace {
using game_tests::countHost;
using game_tests::countPlayed;
using game_tests::findSprite;
using game_tests::hostMethods;

// The subscript is the language index, and it ties several things together: it is the button's
// tag, the number in its image name, the value stored under "MyMultiLanguageID" and the later
// LanguageID. So kButtons[6], at (310, 311), is Japanese. The points serve both as expected menu
// positions and as tap points, so reordering the table changes which language a test picks.
constexpr engine::Vec2 kButtons[11] = {{310, 639}, {510, 639}, {710, 639}, {310, 475},
                                       {510, 475}, {710, 475}, {310, 311}, {510, 311},
                                       {710, 311}, {310, 157}, {510, 157}};
constexpr engine::Vec2 kClose{821, 719};

// Opens the pop-up from the title screen through its language button.
class PopUp : public ::testing::Test {
  protected:
    // A fatal failure in here, also inside openFromTitle(), makes GoogleTest skip the test body,
    // so the tests can use `lang` without checking it first.
    void SetUp() override {
        game_tests::launchToTitle(h);
        h.advance(3.55);
        openFromTitle();
    }
    void openFromTitle() {
        engine::Vec2 c = game_tests::centreOf(findSprite(h.screenNode(), "multy_start.png"));
        h.tap(c.x, c.y);
        h.advance(1.0);
        ASSERT_NE(lang, nullptr);
    }
    // The downcast is unchecked. It holds because openFromTitle() has asserted that `lang` is set,
    // and closing over the title leaves the pop-up in place.
    LanguageSelection* popup() { return static_cast<LanguageSelection*>(lang); }
    // Looks exactly two levels down, at the items directly inside the pop-up's menus, and returns
    // the first image item with the tag. Sprites within an item are not searched, and a missing
    // tag gives nullptr, so callers assert before using the result.
    engine::MenuItemImage* item(int tag) {
        for (engine::Node* menu : popup()->children())
            for (engine::Node* child : menu->children())
                if (auto* b = dynamic_cast<engine::MenuItemImage*>(child); b && b->tag() == tag)
                    return b;
        return nullptr;
    }
    headless::Harness h;
};

TEST_F(PopUp, LayoutHasEveryButtonAtItsPlaceWithItsTag) {
    for (int i = 0; i < 11; ++i) {
        engine::MenuItemImage* b = item(i);
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->normalImage(), "Language_" + std::to_string(i) + ".png");
        EXPECT_EQ(b->selectedImage(), b->normalImage());
        EXPECT_FLOAT_EQ(b->scaleX(), 0.6f);
        // Each button sits in a menu of its own and the menu carries the place, hence the parent's
        // position and not the button's.
        EXPECT_EQ(b->parent()->position(), kButtons[i]);
    }
    ASSERT_NE(item(LanguageSelection::kCloseTag), nullptr);
    EXPECT_EQ(item(LanguageSelection::kCloseTag)->parent()->position(), kClose);
    engine::MenuItemImage* backdrop = item(LanguageSelection::kBackdropTag);
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->normalImage(), "PopUp_Bg.png");
    EXPECT_EQ(backdrop->parent()->position(), (engine::Vec2{512, 384}));
    engine::Sprite* box = findSprite(backdrop, "PopUp_Box.png");
    ASSERT_NE(box, nullptr);
    // The box is a child of the backdrop, so its height is measured in the backdrop's own space: 6
    // units above the middle.
    EXPECT_FLOAT_EQ(box->position().y, backdrop->contentSize().height * 0.5f + 6);
}

TEST_F(PopUp, SetUpTellsTheHost) {
    const auto calls = hostMethods(h);
    // Launching the title makes host calls too, so only the last three are compared, in order. The
    // subtraction needs at least three recorded calls.
    std::vector<std::string> tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"mainScreenFalse", "hideMore", "call_multilang 10"}));
}

TEST_F(PopUp, PickingJapaneseStoresItAndShowsIt) {
    // Clearing here makes calls[0] and calls[1] below the first calls after the pick. The played
    // sounds survive the clear, which is why the count further down still includes the tap that
    // opened the pop-up.
    h.host().clear();
    // Every write that reaches the file holds the pick whole: both keys or neither.
    std::vector<std::pair<bool, int>> flushed;
    h.settings().setFlushObserver([&] {
        flushed.emplace_back(h.settings().getBool("IsLocalAppLanguage"),
                             h.settings().getInt("MyMultiLanguageID"));
    });
    h.tap(kButtons[6].x, kButtons[6].y);
    EXPECT_EQ(flushed, (std::vector<std::pair<bool, int>>{{true, 6}}));
    EXPECT_TRUE(h.settings().getBool("IsLocalAppLanguage"));
    EXPECT_EQ(h.settings().getInt("MyMultiLanguageID"), 6);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 2);  // the title's button, then the pick
    EXPECT_EQ(h.screensStarted().back(), "HelloWorld");
    // Old and new title share the name "HelloWorld", so the name alone can't show a restart; the
    // number of screens started can.
    const size_t screens = h.screensStarted().size();
    h.advance(0.35);
    ASSERT_EQ(h.screensStarted().size(), screens + 1);  // a new title screen
    EXPECT_EQ(LanguageID, 6);
    EXPECT_NE(findSprite(h.screenNode(), "Japanese.png"), nullptr);
    const auto calls = hostMethods(h);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "call_multilang 26");  // HomePage: the platform number
    EXPECT_EQ(calls[1], "call_multilang 6");   // the new title: the index
    EXPECT_TRUE(h.logged("LanguageID IsLocalAppLanguage true 6"));
}

// The first pick has already been stored when the second comes 0.1 s later, so the second must
// overwrite it at once and still lead to a single screen change. The 0.5 s that follow outlast the
// 0.3 s delay of both picks, so a second title would have shown up in the count.
TEST_F(PopUp, TwoPicksWithinTheAnimationKeepTheLater) {
    const size_t screens = h.screensStarted().size();
    h.tap(kButtons[6].x, kButtons[6].y);
    h.advance(0.1);
    h.tap(kButtons[7].x, kButtons[7].y);
    EXPECT_EQ(h.settings().getInt("MyMultiLanguageID"), 7);
    h.advance(0.5);
    EXPECT_EQ(h.screensStarted().size(), screens + 1);  // one new title only
    EXPECT_EQ(LanguageID, 7);
    EXPECT_NE(findSprite(h.screenNode(), "Dutch.png"), nullptr);
}

TEST_F(PopUp, CloseOverTheTitleHidesItInPlace) {
    h.host().clear();
    h.tap(kClose.x, kClose.y);
    EXPECT_EQ(hostMethods(h),
              (std::vector<std::string>{"showMore", "mainScreenFalse", "mainScreenTrue"}));
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 2);
    h.frame();
    ASSERT_NE(lang, nullptr);  // still there, invisible
    for (engine::Node* menu : popup()->children())
        EXPECT_FLOAT_EQ(menu->scaleX(), 0) << menu->className();
    // Touches reach the title again: play opens the map.
    engine::Vec2 play = game_tests::centreOf(findSprite(h.screenNode(), "play_start.png"));
    // The same tap on play is silent in BackdropSwallowsTouchesOnTheTitle, where the pop-up is
    // still open; the sound here shows that the hidden pop-up no longer takes touches.
    h.tap(play.x, play.y);
    EXPECT_EQ(countPlayed(h, "play button.mp3"), 1);
}

TEST_F(PopUp, BackdropSwallowsTouchesOnTheTitle) {
    engine::Vec2 play = game_tests::centreOf(findSprite(h.screenNode(), "play_start.png"));
    h.tap(play.x, play.y);
    EXPECT_EQ(countPlayed(h, "play button.mp3"), 0);
    // The map is reached within 1.0 s of a tap on play, so a screen change started by this tap
    // would be visible by now.
    h.advance(1.1);
    EXPECT_EQ(h.screen(), "HelloWorld");
}

// Opens the pop-up from the level map's language button.
class MapPopUp : public ::testing::Test {
  protected:
    void SetUp() override {
        game_tests::launchToTitle(h);
        h.advance(3.55);
        engine::Vec2 play = game_tests::centreOf(findSprite(h.screenNode(), "play_start.png"));
        h.tap(play.x, play.y);
        h.advance(1.0);
        ASSERT_EQ(h.screen(), "Main_playarea");
        h.advance(5.6);
        engine::Vec2 c = game_tests::centreOf(findSprite(h.screenNode(), "Multi_Language.png"));
        h.tap(c.x, c.y);
        h.advance(0.5);
        // The flag is checked rather than `lang`, which stays null when the pop-up is opened from
        // the map.
        ASSERT_EQ(var_lang_open, 1);
    }
    headless::Harness h;
};

TEST_F(MapPopUp, PickReturnsToTheTitleNotTheMap) {
    EXPECT_EQ(lang, nullptr);  // only the title keeps it in `lang`
    h.tap(kButtons[1].x, kButtons[1].y);
    h.advance(0.35);
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_EQ(LanguageID, 1);
    EXPECT_NE(findSprite(h.screenNode(), "French.png"), nullptr);
    EXPECT_EQ(countHost(h, "call_multilang 19"), 1);
}

TEST_F(MapPopUp, CloseDoesNotTouchTheHomeScreenPopUp) {
    h.host().clear();
    h.tap(kClose.x, kClose.y);
    // Over the title, closing also sends mainScreenFalse and mainScreenTrue; from the map neither
    // may be sent.
    EXPECT_EQ(hostMethods(h), (std::vector<std::string>{"showMore"}));
    EXPECT_EQ(var_lang_open, 0);
}

TEST(PopUpUnderAViewScale, CoversTheWholeScreenAndTakesEveryTouch) {
    struct Case {
        const char* name;
        bool onMap;
    };
    for (Case c : {Case{"title", false}, Case{"map", true}}) {
        SCOPED_TRACE(c.name);
        // The flags and counters are globals that outlive a Harness, so they are reset before each
        // one is built; otherwise the title case would leave var_lang_open at 1 for the map case.
        tidytot::resetGameState();
        headless::Harness h;
        game_tests::launchToTitle(h);
        h.hostCall("ScaleMyView", "80");  // the host squeezes the view to 80 %
        h.advance(3.55);
        if (c.onMap) {
            engine::Vec2 play = h.screenNode()->convertToWorldSpace(
                game_tests::centreOf(findSprite(h.screenNode(), "play_start.png")));
            h.tap(play.x, play.y);
            h.advance(6.6);
            ASSERT_EQ(h.screen(), "Main_playarea");
        }
        const char* button = c.onMap ? "Multi_Language.png" : "multy_start.png";
        engine::Vec2 b = game_tests::centreOf(findSprite(h.screenNode(), button));
        // centreOf gives a point in the screen node's space, while taps are in window coordinates.
        // Under the 80 % scale the two differ, so the point has to be converted before tapping.
        b = h.screenNode()->convertToWorldSpace(b);
        h.tap(b.x, b.y);
        h.advance(1.0);
        ASSERT_EQ(var_lang_open, 1);
        // The backdrop's box on screen is the whole window.
        engine::Node* popup = nullptr;
        for (engine::Node* n : h.screenNode()->children())
            if (std::string(n->className()) == "LanguageSelection") popup = n;
        ASSERT_NE(popup, nullptr);
        // A pop-up that merely inherited the scale would be about 819 units wide (1024 * 0.8) and
        // leave a margin where touches reach the screen below.
        const engine::Vec2 low = popup->convertToWorldSpace({0, 0});
        const engine::Vec2 high = popup->convertToWorldSpace({1024, 768});
        EXPECT_NEAR(low.x, 0, 0.5);
        EXPECT_NEAR(low.y, 0, 0.5);
        EXPECT_NEAR(high.x, 1024, 0.5);
        EXPECT_NEAR(high.y, 768, 0.5);
        // Taps all over the screen outside the pop-up's buttons change nothing below it.
        const int musicBefore = music;
        // Thirteen rows, y = 20 to 740, in four columns to the left and right of the language
        // buttons (x 310 to 710) and clear of the close button at (821, 719).
        for (float y = 20; y < 768; y += 60)
            for (float x : {20.f, 120.f, 930.f, 1000.f})
                h.tap(x, y);
        h.advance(1.5);
        EXPECT_EQ(music, musicBefore);
        EXPECT_EQ(level1_touch + level2_touch + level3_touch, 0);
        EXPECT_EQ(var_lang_open, 1);
    }
}

TEST(PopUpFlag, LeavingBeforeThePopUpOpensLeavesNoFlagOnTheNextScreen) {
    tidytot::resetGameState();
    headless::Harness h;
    game_tests::launchToTitle(h);
    h.advance(3.55);
    const engine::Vec2 langButton =
        game_tests::centreOf(findSprite(h.screenNode(), "multy_start.png"));
    const engine::Vec2 play = game_tests::centreOf(findSprite(h.screenNode(), "play_start.png"));
    // The opening is still pending when play is tapped, so leaving the title has to drop it; a
    // late opening would set var_lang_open on the map.
    h.tap(langButton.x, langButton.y);
    h.tap(play.x, play.y);  // before the pop-up's 0.5 s
    h.advance(1.5);
    ASSERT_EQ(h.screen(), "Main_playarea");
    EXPECT_EQ(var_lang_open, 0);
    h.advance(6.0);
    h.back();  // the map's first back key is not swallowed
    h.frame();
    EXPECT_EQ(h.screen(), "HelloWorld");
}

struct NumberCase {
    int index;
    int platform;
};

// The two fallbacks agree: an unknown index gives platform number 13, and 13 maps back to index
// 10, which is also what an unknown platform number gives.
TEST(LanguageNumbers, BothDirectionsAndTheirDefaults) {
    const NumberCase table[] = {{0, 54}, {1, 19}, {2, 10}, {3, 15}, {4, 41}, {5, 29},
                                {6, 26}, {7, 34}, {8, 2},  {9, 21}, {10, 13}};
    for (const NumberCase& c : table) {
        EXPECT_EQ(tidytot::platformNumberOfIndex(c.index), c.platform) << c.index;
        EXPECT_EQ(tidytot::languageIndexOfPlatformNumber(c.platform), c.index) << c.platform;
    }
    // 26 is a valid platform number but no index, and 0 and 1 below are indices but no platform
    // numbers, so mixing up the two kinds ends in the default. 10 is both: as an index it gives
    // 13, as a platform number it gives index 2.
    for (int other : {-1, 11, 26, 1000})
        EXPECT_EQ(tidytot::platformNumberOfIndex(other), 13) << other;
    for (int other : {-1, 0, 1, 22, 53, 55, 13000})
        EXPECT_EQ(tidytot::languageIndexOfPlatformNumber(other), 10) << other;
}

}  // namespace
