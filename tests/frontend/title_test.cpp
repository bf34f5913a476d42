// title_test.cpp - the title screen: the logo by language, set-up calls, the
// intro's touch lock on both sides of 3.5 s, the four touch targets, sound by
// notes across background/foreground, and the back key with the pop-up.
#include "frontend/HelloWorld.h"
#include "frontend/Main_playarea.h"

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "game_test_support.h"

namespace {
using game_tests::centreOf;
using game_tests::countHost;
using game_tests::countPlayed;
using game_tests::findParticles;
using game_tests::findSprite;

// Fixture for the tests that start on a freshly launched title. googletest builds a new fixture
// for each test, so each has its own harness and its clock starts again at launch.
class Title : public ::testing::Test {
  protected:
    void SetUp() override { game_tests::launchToTitle(h); }
    engine::Node* screen() { return h.screenNode(); }
    // The cast is unchecked, so call this only while the running screen is a layer. It gives
    // access to the touch and back-key switches, which a plain node pointer does not offer here.
    engine::Layer* layer() { return static_cast<engine::Layer*>(h.screenNode()); }
    // Taps the centre of the sprite showing image.
    void tapOn(const std::string& image) {
        // The sprite is looked up at the time of the tap, so the tap lands where the sprite is
        // now, even if it has moved since launch. A missing image fails the test but returns only
        // from this helper; the test body goes on.
        engine::Sprite* s = findSprite(screen(), image);
        ASSERT_NE(s, nullptr) << image;
        engine::Vec2 c = centreOf(s);
        h.tap(c.x, c.y);
    }
    // After the intro: touch is on.
    void pastIntro() { h.advance(3.55); }
    // True only when all three note effects run. False therefore means that at least one is
    // stopped, missing or doubled, not that all of them are silent.
    bool notesRunning() {
        bool all = true;
        for (const char* f : {"note_lightBlue.plist", "note_green.plist", "note_pink.plist"}) {
            auto found = findParticles(screen(), f);
            // Exactly one system per file is required, so a second copy left behind by a restart
            // also counts as a failure.
            if (found.size() != 1) return false;
            all = all && found[0]->isActive();
        }
        return all;
    }
    headless::Harness h;
};

TEST_F(Title, SetUpDecidesLanguageAndTellsTheHostInOrder) {
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_TRUE(h.logged("LanguageID IsLocalAppLanguage false 10"));
    std::vector<std::string> calls = game_tests::hostMethods(h);
    // Only the last six host calls are compared, in order; whatever the launch recorded before
    // them is left out. The subtraction needs at least six recorded calls.
    std::vector<std::string> tail(calls.end() - 6, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"call_multilang 10", "showMore", "mainScreenFalse",
                                              "mainScreenTrue", "sendScreen TidyTotHome_HelloWorld",
                                              "call_multilang 10"}));
    EXPECT_EQ(which_phase, 1);
    EXPECT_TRUE(layer()->isBackKeyEnabled());
    EXPECT_TRUE(notesRunning());
}

TEST_F(Title, IntroLocksTouchUntilThreeAndAHalfSeconds) {
    EXPECT_FALSE(layer()->isTouchEnabled());
    h.advance(1.6);
    EXPECT_EQ(countPlayed(h, "tidy tot home.mp3"), 1);  // title voice at 1.5 s
    h.advance(1.8);                                     // 3.4 s
    EXPECT_FALSE(layer()->isTouchEnabled());
    // The button is already on screen, so the missing sound below shows that the lock, not a wrong
    // position, swallowed the tap.
    tapOn("play_start.png");
    EXPECT_EQ(countPlayed(h, "play button.mp3"), 0);
    h.advance(0.15);  // 3.55 s
    EXPECT_TRUE(layer()->isTouchEnabled());
}

// The positions are compared exactly, so every move must have ended by 3.0 s, half a second before
// touch comes on.
TEST_F(Title, ElementsComeToRest) {
    h.advance(3.0);
    auto at = [&](const char* image) { return findSprite(screen(), image)->position(); };
    EXPECT_EQ(at("play_start.png"), (engine::Vec2{697, 281}));
    EXPECT_EQ(at("play-shadow.png"), (engine::Vec2{701, 128}));
    EXPECT_EQ(at("multy_start.png"), (engine::Vec2{971, 711}));
    EXPECT_EQ(at("sound_start.png"), (engine::Vec2{888, 157}));
    EXPECT_EQ(at("light_start.png"), (engine::Vec2{335, 358}));
    EXPECT_EQ(at("baby_start.png"), (engine::Vec2{906, 271}));
    EXPECT_EQ(at("English.png"), (engine::Vec2{323, 438}));
    EXPECT_EQ(findSprite(screen(), "English.png")->gridEffect().gridWidth, 100);
    auto cover = findParticles(screen(), "coverTitle.plist");
    // Stops the test here if the cover is missing, as indexing an empty list below would be
    // undefined.
    ASSERT_EQ(cover.size(), 1u);
    EXPECT_FLOAT_EQ(cover[0]->scaleX(), 0.7f);
    EXPECT_FLOAT_EQ(cover[0]->scaleY(), 1.4f);
}

TEST_F(Title, PlayOpensTheMapAfterOneSecond) {
    pastIntro();
    tapOn("play_start.png");
    EXPECT_FALSE(layer()->isTouchEnabled());
    EXPECT_EQ(countPlayed(h, "play button.mp3"), 1);
    EXPECT_EQ(findParticles(screen(), "star_dressup.plist").size(), 1u);
    // 0.9 s and then 0.1 s more bracket the change: still the title just before one second, the
    // map once it is reached.
    h.advance(0.9);
    EXPECT_EQ(h.screen(), "HelloWorld");
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "Main_playarea");
}

TEST_F(Title, LogoFlipSpeaksAndLocksTouchForTwoSeconds) {
    pastIntro();
    // Kept so that this very cover can be checked right after the tap. It is replaced later in the
    // test, so the pointer must not be used once time has moved on to that point.
    auto* firstCover = findParticles(screen(), "coverTitle.plist").front();
    tapOn("English.png");
    // One from the intro at 1.5 s and one from this tap.
    EXPECT_EQ(countPlayed(h, "tidy tot home.mp3"), 2);
    EXPECT_FALSE(layer()->isTouchEnabled());
    EXPECT_FALSE(firstCover->isVisible());
    h.advance(1.9);
    EXPECT_FALSE(layer()->isTouchEnabled());
    // 1.9 + 0.15 = 2.05 s after the tap, just past the two-second lock.
    h.advance(0.15);
    EXPECT_TRUE(layer()->isTouchEnabled());
    h.advance(0.5);  // a new cover 2.5 s after the touch, in place of the hidden one
    auto covers = findParticles(screen(), "coverTitle.plist");
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_TRUE(covers[0]->isVisible());

    // Tap after tap, as soon as touch allows: still one cover.
    for (int i = 0; i < 20; ++i) {
        tapOn("English.png");
        // The waits alternate between 2.05 s and 2.55 s. After the short one the next tap comes
        // before the new cover is due at 2.5 s; after the long one it comes when that cover is
        // already there. Both orders must leave a single cover.
        h.advance(2.05 + (i % 2) * 0.5);
    }
    // The last round (i = 19) waited 2.55 s, so this makes 3.05 s since the last tap and no cover
    // is still due.
    h.advance(0.5);
    EXPECT_EQ(findParticles(screen(), "coverTitle.plist").size(), 1u);
}

TEST_F(Title, SoundButtonTogglesMusicAndNotes) {
    pastIntro();
    tapOn("sound_start.png");
    EXPECT_EQ(music, 0);
    EXPECT_TRUE(h.logged("Sound is off...."));
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    EXPECT_FALSE(notesRunning());
    // Switching off makes no click; the count of 1 further down comes from switching on again.
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 0);

    h.advance(1.0);
    tapOn("sound_start.png");
    EXPECT_EQ(music, 1);
    EXPECT_TRUE(h.logged("in music 0"));
    EXPECT_TRUE(h.logged("Sound is on...."));
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
    EXPECT_TRUE(notesRunning());
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    EXPECT_EQ(findSprite(screen(), "sound_start.png")->image(), "sound_start.png");
}

TEST_F(Title, SoundOffSurvivesBackgroundAndANewTitle) {
    pastIntro();
    tapOn("sound_start.png");
    ASSERT_EQ(music, 0);
    h.background();
    h.foreground();
    EXPECT_FALSE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
    // Sound off silences the music only; effects stay at full volume.
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 1.0f);
    // A title built with music 0 starts with its notes stopped.
    engine::Director::instance().replaceScene(HelloWorld::scene());
    // The new scene takes over during a frame, so one must run before the helpers look at the
    // screen. The music setting is a global and outlives the old title.
    h.frame();
    EXPECT_FALSE(notesRunning());
}

TEST_F(Title, SwitchingSoundOnPlaysMusicThatWasPausedMeanwhile) {
    pastIntro();
    tapOn("sound_start.png");
    ASSERT_EQ(music, 0);
    h.background();  // pauses the music; coming back with sound off keeps it paused
    h.foreground();
    // Makes sure the music really is paused. Otherwise the last checks would pass just by
    // restoring the volume, without the button having to start playback again.
    ASSERT_FALSE(h.audio().isBackgroundMusicPlaying());
    h.advance(1.0);
    tapOn("sound_start.png");
    EXPECT_EQ(music, 1);
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
}

TEST_F(Title, AFingerKeptDownOnPlayNeverScrollsTheMap) {
    pastIntro();
    engine::Vec2 play = centreOf(findSprite(screen(), "play_start.png"));
    // The finger goes down on the title and is not lifted, so the map appears under a touch whose
    // beginning it did not receive.
    h.down(play.x, play.y);
    h.frame();
    h.advance(1.0);
    ASSERT_EQ(h.screen(), "Main_playarea");
    h.advance(7.05);  // the map's intro is over: the scroll rests at -640
    auto* map = game_tests::screenAs<Main_playarea>(h);
    ASSERT_NE(map, nullptr);
    ASSERT_FLOAT_EQ(map->scrollLayer()->position().y, -640);
    // If the map followed this finger it would go from -640 to -340, which is well inside its
    // range, so no limit could hide the mistake.
    h.move(play.x, play.y + 300);
    h.frame();
    h.up(play.x, play.y + 300);
    h.frame();
    EXPECT_FLOAT_EQ(map->scrollLayer()->position().y, -640);
    // The flags are unsigned, so a sum of 0 means that none is set: the release opened no house
    // either.
    EXPECT_EQ(level1_touch + level2_touch + level3_touch, 0);
}

struct LogoCase {
    int stored;
    const char* logo;
};

// Not derived from Title, whose SetUp launches at once; here the settings must be written before
// the launch.
class TitleLogo : public ::testing::TestWithParam<LogoCase> {};

TEST_P(TitleLogo, StoredPickChoosesTheLogo) {
    headless::Harness h;
    h.settings().setBool("IsLocalAppLanguage", true);
    h.settings().setInt("MyMultiLanguageID", GetParam().stored);
    game_tests::launchToTitle(h);
    // The stored number is kept as it is, even outside the known range: with 26 or -1 LanguageID
    // holds that same value, while the logo falls back to English.png.
    EXPECT_EQ(LanguageID, GetParam().stored);
    EXPECT_NE(findSprite(h.screenNode(), GetParam().logo), nullptr) << GetParam().logo;
    EXPECT_TRUE(
        h.logged("LanguageID IsLocalAppLanguage true " + std::to_string(GetParam().stored)));
}

INSTANTIATE_TEST_SUITE_P(Indices, TitleLogo,
                         ::testing::Values(LogoCase{0, "Chinese.png"}, LogoCase{1, "French.png"},
                                           LogoCase{2, "German.png"}, LogoCase{3, "Spanish.png"},
                                           LogoCase{4, "Russian.png"}, LogoCase{5, "Korian.png"},
                                           LogoCase{6, "Japanese.png"}, LogoCase{7, "Dutch.png"},
                                           LogoCase{8, "Arabic.png"}, LogoCase{9, "Hindi.png"},
                                           LogoCase{10, "English.png"}, LogoCase{11, "English.png"},
                                           LogoCase{26, "English.png"},
                                           LogoCase{-1, "English.png"}));

struct DeviceCase {
    const char* code;
    int index;
};

class TitleDeviceLanguage : public ::testing::TestWithParam<DeviceCase> {};

// The language is set before launch because the title picks its index while it is being set up. No
// pick is stored here, so the device decides.
TEST_P(TitleDeviceLanguage, DeviceLanguageMapsToAnIndex) {
    headless::Harness h;
    h.setLanguage(GetParam().code);
    game_tests::launchToTitle(h);
    EXPECT_EQ(LanguageID, GetParam().index);
    // Two calls carry the chosen index, for example "call_multilang 1" twice for fr. For index 10
    // the expected count of the same text is three.
    EXPECT_EQ(countHost(h, "call_multilang " + std::to_string(GetParam().index)),
              GetParam().index == 10 ? 3 : 2);
}

// Codes without an index of their own, such as hr, th and the made-up xx, end at 10 just like en.
INSTANTIATE_TEST_SUITE_P(Codes, TitleDeviceLanguage,
                         ::testing::Values(DeviceCase{"zh", 0}, DeviceCase{"fr", 1},
                                           DeviceCase{"de", 2}, DeviceCase{"es", 3},
                                           DeviceCase{"ru", 4}, DeviceCase{"ko", 5},
                                           DeviceCase{"ja", 6}, DeviceCase{"nl", 7},
                                           DeviceCase{"ar", 8}, DeviceCase{"hi", 9},
                                           DeviceCase{"en", 10}, DeviceCase{"hr", 10},
                                           DeviceCase{"th", 10}, DeviceCase{"xx", 10}));

TEST_F(Title, BackKeyIsOffWhileThePopUpIsComing) {
    pastIntro();
    tapOn("multy_start.png");
    EXPECT_EQ(countPlayed(h, "other button.mp3"), 1);
    EXPECT_FALSE(layer()->isBackKeyEnabled());
    // Halfway through the one-second wait. The key press must leave neither log line, so it is
    // dropped and not saved for later.
    h.advance(0.5);
    h.back();
    h.frame();
    EXPECT_FALSE(h.logged("Back Key Click in else"));
    EXPECT_FALSE(h.logged("Back Key Click in tag"));
    h.advance(0.5);
    EXPECT_TRUE(layer()->isBackKeyEnabled());
    // The harness gives globals as text, so the number is compared as a string and the pop-up by
    // its class name in quotes.
    EXPECT_EQ(h.global("var_lang_open"), "1");
    EXPECT_EQ(h.global("lang"), "\"LanguageSelection\"");
    ASSERT_NE(lang, nullptr);
    EXPECT_EQ(lang->parent(), screen());
    EXPECT_EQ(lang->zOrder(), 1000);
}

TEST_F(Title, BackKeyClosesOnlyThePopUpThenOpensTheHostPage) {
    pastIntro();
    tapOn("multy_start.png");
    h.advance(1.05);
    ASSERT_NE(lang, nullptr);
    // Clears the earlier calls so that the exact list below holds only what this key press caused.
    h.host().clear();
    h.back();
    h.frame();
    // Closing must reset both the pointer and the open flag, and leave the title running. The
    // second press below then takes the other path.
    EXPECT_EQ(lang, nullptr);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_TRUE(h.logged("Back Key Click in tag"));
    EXPECT_EQ(game_tests::hostMethods(h),
              (std::vector<std::string>{"mainScreenFalse", "mainScreenTrue", "showMore"}));

    h.host().clear();
    h.back();
    h.frame();
    EXPECT_TRUE(h.logged("Back Key Click in else"));
    EXPECT_TRUE(h.logged("Open Web View......"));
    EXPECT_EQ(game_tests::hostMethods(h), (std::vector<std::string>{"getInstance"}));
    EXPECT_EQ(h.screen(), "HelloWorld");
}

}  // namespace
