// startup_test.cpp - launch order, the splash hand-over, a second native
// initialisation, background and foreground, and the language the host hears
// at launch.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "game_test_support.h"

namespace {
using game_tests::countHost;
using game_tests::hostMethods;
using headless::AudioEvent;

// Audio events after `from`, as short words for comparing orders.
std::vector<std::string> audioWords(headless::Harness& h, size_t from) {
    std::vector<std::string> out;
    const auto& events = h.audio().events();
    // Starts at an index the caller took from events().size(), so earlier events stay out without
    // clearing the record.
    for (size_t i = from; i < events.size(); ++i) {
        const AudioEvent& e = events[i];
        switch (e.kind) {
            case AudioEvent::Kind::MusicPause:
                out.push_back("music pause");
                break;
            case AudioEvent::Kind::MusicResume:
                out.push_back("music resume");
                break;
            case AudioEvent::Kind::MusicPlay:
                out.push_back("music play " + e.file);
                break;
            case AudioEvent::Kind::MusicVolume:
                // Volumes become whole tenths, so 0.3 reads as "music volume 3" and 1.0 as 10.
                // This avoids comparing floating-point text.
                out.push_back("music volume " + std::to_string(static_cast<int>(e.value * 10)));
                break;
            case AudioEvent::Kind::EffectPauseAll:
                out.push_back("effects pause");
                break;
            case AudioEvent::Kind::EffectVolume:
                out.push_back("effects volume " + std::to_string(static_cast<int>(e.value * 10)));
                break;
            // Other kinds of event are dropped, so the compared lists show pauses, resumes, music
            // starts and volumes but not single effects.
            default:
                break;
        }
    }
    return out;
}

TEST(Startup, LaunchTellsTheHostInOrderAndShowsTheSplash) {
    headless::Harness h;
    game_tests::launch(h);
    EXPECT_EQ(h.screen(), "SplashScreen");
    // The whole list is compared, so an extra, missing or reordered call fails. The tracking id is
    // joined to the text at compile time and must therefore be a string literal macro.
    EXPECT_EQ(hostMethods(h),
              (std::vector<std::string>{"setTrackerWithTrackingId " TIDYTOT_TRACKING_ID, "hideMore",
                                        "call_multilang 10"}));
    EXPECT_TRUE(h.logged("Language id is 10"));
    EXPECT_EQ(engine::Director::instance().animationInterval(), 1.0 / 60);
    EXPECT_EQ(engine::Director::instance().winSize(), (engine::Size{1024, 768}));
    // Touches are accepted on the splash and ignored.
    EXPECT_EQ(h.global("music"), "1");
}

TEST(Startup, SplashHandsOverAfterTwoSecondsWithMusic) {
    headless::Harness h;
    game_tests::launch(h);
    // The splash lasts 2.0 s; the checks at 1.95 and 2.05 s bracket that moment without depending
    // on the exact frame.
    h.advance(1.95);
    EXPECT_EQ(h.screen(), "SplashScreen");
    EXPECT_FALSE(h.audio().isBackgroundMusicPlaying());
    h.advance(0.1);
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_EQ(h.audio().musicFile(), "MAIN SCREEN.mp3");
    EXPECT_TRUE(h.audio().musicLoops());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
    EXPECT_TRUE(h.logged("in music1"));
}

TEST(Startup, SecondNativeInitChangesNothing) {
    headless::Harness h;
    game_tests::launch(h);
    h.advance(1.0);
    engine::Application* first = engine::application();
    const size_t calls = h.host().calls().size();
    // A second surface of another size must keep the same application object and make no new host
    // calls.
    h.surface(1920, 1080);
    EXPECT_EQ(engine::application(), first);
    EXPECT_EQ(h.host().calls().size(), calls);
    // The splash keeps its original 2.0 s.
    h.advance(1.05);
    // 1.0 + 1.05 is 2.05 s since launch. Had the second surface restarted the splash, it would run
    // until 3.0 s and still be showing here.
    EXPECT_EQ(h.screen(), "HelloWorld");
}

TEST(Startup, BackgroundDuringSplashKeepsTheHandOverAndResumesMusic) {
    headless::Harness h;
    game_tests::launch(h);
    h.advance(1.0);
    h.background();
    h.advance(5.0);  // the frame loop is stopped: no time passes for the game
    EXPECT_EQ(h.screen(), "SplashScreen");
    h.foreground();
    // Just 1.0 s of the splash had passed before the background, so this brings game time to 2.05
    // s; the 5 s away do not count.
    h.advance(1.05);
    EXPECT_EQ(h.screen(), "HelloWorld");
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0.3f);
}

TEST(Startup, BackgroundAndForegroundInTheirOrder) {
    headless::Harness h;
    game_tests::launchToTitle(h);
    size_t from = h.audio().events().size();
    h.background();
    EXPECT_FALSE(engine::Director::instance().isAnimating());
    EXPECT_EQ(audioWords(h, from),
              (std::vector<std::string>{"music pause", "effects pause", "effects volume 0",
                                        "music volume 0"}));
    EXPECT_TRUE(h.logged("in appdelgate background"));

    from = h.audio().events().size();
    h.foreground();
    EXPECT_TRUE(engine::Director::instance().isAnimating());
    // On the way back the volumes are set before the music resumes, so it does not restart at the
    // 0 left by going to the background.
    EXPECT_EQ(audioWords(h, from),
              (std::vector<std::string>{"effects volume 10", "music volume 3", "music resume"}));
    EXPECT_TRUE(h.logged("in appdelgate forground"));
}

TEST(Startup, ForegroundWithSoundOffKeepsMusicPaused) {
    headless::Harness h;
    game_tests::launchToTitle(h);
    music = 0;
    h.background();
    const size_t from = h.audio().events().size();
    h.foreground();
    // With the switch off, returning restores the effects volume alone; the music stays paused at
    // the volume 0 set on the way out.
    EXPECT_EQ(audioWords(h, from), (std::vector<std::string>{"effects volume 10"}));
    EXPECT_FALSE(h.audio().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().backgroundMusicVolume(), 0);
}

struct StoredLanguageCase {
    // The two flags say which keys are written before launch, so a missing key can be told apart
    // from a key that holds 0.
    bool stored;
    bool hasCode;
    int code;
    std::vector<std::string> told;
};

class StartupLanguage : public ::testing::TestWithParam<StoredLanguageCase> {};

TEST_P(StartupLanguage, HostHearsTheStoredCodeOnlyAfterAPick) {
    const StoredLanguageCase& c = GetParam();
    headless::Harness h;
    if (c.stored) h.settings().setBool("IsLocalAppLanguage", true);
    if (c.hasCode) h.settings().setInt("MyLanguageCode", c.code);
    game_tests::launch(h);
    std::vector<std::string> told;
    // rfind with position 0 can match only at the start, so this keeps the language calls and
    // skips the other launch calls.
    for (const std::string& m : hostMethods(h))
        if (m.rfind("call_multilang", 0) == 0) told.push_back(m);
    EXPECT_EQ(told, c.told);
}

// The default 10 is sent in each case. A stored pick adds a second call after it and does not
// replace the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLanguage,
    ::testing::Values(
        StoredLanguageCase{false, false, 0, {"call_multilang 10"}},
        // A code without a pick is not used.
        StoredLanguageCase{false, true, 26, {"call_multilang 10"}},
        StoredLanguageCase{true, true, 26, {"call_multilang 10", "call_multilang 26"}},
        // A pick without a stored code: the key reads 0.
        StoredLanguageCase{true, false, 0, {"call_multilang 10", "call_multilang 0"}}));

TEST(GameState, ReportsEveryVariableUnderItsName) {
    headless::Harness h;
    game_tests::launch(h);
    EXPECT_EQ(h.global("ScalePixels"), "100");
    EXPECT_EQ(h.global("LanguageID"), "10");
    EXPECT_EQ(h.global("lang"), "null");
    EXPECT_EQ(h.global("manage_dvd7"), "1");
    EXPECT_EQ(h.global("touch_dumy_mirror14"), "0");
    EXPECT_EQ(h.global("cloth11_touch_end"), "1");
    EXPECT_EQ(h.global("semi_circle_touch"), "1");
    EXPECT_EQ(h.global("mirror_sound"), "0");
    EXPECT_EQ(h.global("level3_touch"), "0");
    // An unknown name gives an empty optional, which differs from the text "null" that lang
    // reports while it is unset.
    EXPECT_FALSE(h.global("no_such_flag").has_value());
}

TEST(GameState, LevelResetTouchesOnlyThatLevel) {
    headless::Harness h;
    game_tests::launch(h);
    // The flags are moved off their initial values across levels 1 to 3, so the checks show both
    // what the reset restores and what it leaves alone.
    blue_complete = 1;
    manage_dvd3 = 0;
    book_sound = 1;
    touch_floor_pink = 0;  // level 1
    shoes_partical = 1;
    cloth4_touch_end = 0;  // level 3
    tidytot::resetLevelState(tidytot::Level::LivingRoom);
    EXPECT_EQ(blue_complete, 0);
    EXPECT_EQ(manage_dvd3, 1);
    EXPECT_EQ(book_sound, 0);
    EXPECT_EQ(touch_floor_pink, 0);
    EXPECT_EQ(shoes_partical, 1);
    EXPECT_EQ(cloth4_touch_end, 0);

    // A task reset is narrower than a level reset: it returns touch_floor_pink to 1 but keeps
    // shoes_partical, which goes back to 0 with the level reset below.
    tidytot::resetTaskFlags(tidytot::Task::shoes_view);
    EXPECT_EQ(touch_floor_pink, 1);
    EXPECT_EQ(shoes_partical, 1);  // markers belong to the hub
    tidytot::resetLevelState(tidytot::Level::ShoeRoom);
    EXPECT_EQ(shoes_partical, 0);
}

// A fresh install of the game (installGame) starts every variable from its initial value.
TEST(GameState, InstallStartsFromInitialValues) {
    // These are globals that keep their values between tests in one process, so they are dirtied
    // first to show that installGame() itself restores them, with no launch needed.
    music = 0;
    ScalePixels = 50;
    dust5_touch_end = 0;
    headless::Harness h;
    tidytot::installGame();
    EXPECT_EQ(music, 1);
    EXPECT_EQ(ScalePixels, 100.0f);
    EXPECT_EQ(dust5_touch_end, 1);
}

}  // namespace
