// host_bridge_test.cpp - the host's incoming calls and the outgoing call forms:
// view-scale parsing, the advertising callbacks, the share callback, and the
// class names and JNI signatures of each outgoing form.
#include <climits>

#include <gtest/gtest.h>

#include "app/AndroidJNI.h"
#include "app/GoogleAnalytics.h"
#include "app/demoClass.h"
#include "app/game_state.h"
#include "game_test_support.h"

namespace {

// One input text and the number the parser must make of it.
struct ParseCase {
    const char* text;
    int value;
};

class LeadingInt : public ::testing::TestWithParam<ParseCase> {};

// Runs once per row of the table below, which sets the parser's rules.
TEST_P(LeadingInt, ParsesLikeTheHost) {
    EXPECT_EQ(tidytot::parseLeadingInt(GetParam().text), GetParam().value);
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is no
// digit: "  75px" gives 75, while "- 5" gives 0 because a blank follows the sign. A leading zero
// does not mean octal, so "0090" is 90. Text without a number gives 0, and numbers out of range
// stop at INT_MAX or INT_MIN instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingInt,
                         ::testing::Values(ParseCase{"90", 90}, ParseCase{"  75px", 75},
                                           ParseCase{"+12", 12}, ParseCase{"-40", -40},
                                           ParseCase{"abc", 0}, ParseCase{"", 0},
                                           ParseCase{"- 5", 0}, ParseCase{"0090", 90},
                                           ParseCase{"99999999999999999999999", INT_MAX},
                                           ParseCase{"-99999999999999999999999", INT_MIN},
                                           ParseCase{"2147483647", INT_MAX},
                                           ParseCase{"-2147483648", INT_MIN}));

TEST(IncomingCalls, ScaleMyViewSetsTheScaleAndAnimationFlag) {
    headless::Harness h;
    game_tests::launch(h);
    // hostCall only queues the work; the scale and the log line appear once h.frame() has run it.
    ASSERT_TRUE(h.hostCall("ScaleMyView", "90"));
    EXPECT_EQ(IsScaleWithAnimation, 0);  // queued for the game thread
    h.frame();
    EXPECT_EQ(ScalePixels, 90.0f);
    EXPECT_TRUE(h.logged("90 View Scale"));
    // Cleared by hand so that the zero expected in the loop shows that a refused value does not
    // raise the flag.
    IsScaleWithAnimation = 0;  // as a screen leaves it once it has scaled
    // What is not a positive number keeps the last good scale, with one line.
    for (const char* bad : {"wide", "", "0", "inf", "-50"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(h.hostCall("ScaleMyView", bad));
        h.frame();
        EXPECT_EQ(ScalePixels, 90.0f);
        EXPECT_EQ(IsScaleWithAnimation, 0);
    }
    // "wide", the empty text, "0" and "inf" all parse to 0 and share this line, hence four; "-50"
    // keeps its number and is logged apart.
    EXPECT_EQ(h.countLog("View Scale 0 is not positive: keeping 90"), 4);
    EXPECT_EQ(h.countLog("View Scale -50 is not positive: keeping 90"), 1);
    // This can hold beside the logged "90 View Scale" only because logged() compares whole lines,
    // not parts of them.
    EXPECT_FALSE(h.logged("0 View Scale"));
}

TEST(IncomingCalls, AdvertisingCallbacksStoreAvailability) {
    headless::Harness h;
    game_tests::launch(h);
    ASSERT_TRUE(h.hostCall("isAdColonyAdAvailable"));
    h.frame();
    // shown() keeps earlier boxes, so the count grows to 2 below. The assertion stops the test
    // before a missing box is indexed.
    ASSERT_EQ(h.messageBoxes().shown().size(), 1u);
    EXPECT_EQ(h.messageBoxes().shown()[0].title, "AdColony ad Available");
    EXPECT_EQ(h.messageBoxes().shown()[0].text, "AdColony ad Available");
    EXPECT_TRUE(h.settings().getBool("isAdColonyAdAvailable"));

    ASSERT_TRUE(h.hostCall("AdColonyVideoShown"));
    h.frame();
    ASSERT_EQ(h.messageBoxes().shown().size(), 2u);
    // The title is compared letter for letter, so this spelling has to match the one the game
    // shows.
    EXPECT_EQ(h.messageBoxes().shown()[1].title, "AdColony Video Compelte");
    EXPECT_EQ(h.messageBoxes().shown()[1].text, "AdColony Video Compelte");
    // The key must still exist: contains() tells a stored false from an entry that was removed.
    EXPECT_TRUE(h.settings().contains("isAdColonyAdAvailable"));
    EXPECT_FALSE(h.settings().getBool("isAdColonyAdAvailable"));

    ASSERT_TRUE(h.hostCall("saveShareCallback"));
    h.frame();
    EXPECT_TRUE(h.logged("Sharing Done"));
}

TEST(IncomingCalls, AdvertisingFlagIsFlushed) {
    const std::string path = ::testing::TempDir() + "host_bridge_settings";
    // A file left by an earlier run could satisfy the last check without anything being written,
    // so it is removed first.
    std::remove(path.c_str());
    {
        headless::Harness h(path);
        game_tests::launch(h);
        h.hostCall("isAdColonyAdAvailable");
        h.frame();
    }
    // The first harness is gone by now, so this separate store can get the value only from the
    // file.
    engine::SettingsStore reread(path);
    reread.load();
    EXPECT_TRUE(reread.getBool("isAdColonyAdAvailable"));
    std::remove(path.c_str());
}

TEST(OutgoingCalls, EachFormHasItsClassAndSignature) {
    headless::Harness h;
    game_tests::launch(h);
    // Drops the calls made by the launch, so that call i below belongs to row i of the expected
    // table.
    h.host().clear();
    demoClass::ZELPromotion_ShowMoreButton();
    demoClass::ZELPromotion_HideMoreButton();
    demoClass::ZELPromotion_ShowHomeScreenPopup(true);
    demoClass::ZELPromotion_ShowHomeScreenPopup(false);
    demoClass::My_LanguageCodeIs(26);
    demoClass::ShowFullScreenAd();
    demoClass::getInstance();
    GoogleAnalytics::setTrackerWithTrackingId("UA-1");
    GoogleAnalytics::sendScreen("TidyTotHome_X");

    struct Expected {
        const char* className;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
    };
    const std::string activity = "org/tidytot/home/HostActivity";
    // Listed in the order of the calls above. The language number 26 travels as a string, and each
    // bool of the popup call picks a method name instead of being passed as an argument.
    const std::vector<Expected> expected = {
        {"org/tidytot/home/HostActivity", "showMore", "()Ljava/lang/Object;", {}},
        {"org/tidytot/home/HostActivity", "hideMore", "()Ljava/lang/Object;", {}},
        {"org/tidytot/home/HostActivity", "mainScreenTrue", "()Ljava/lang/Object;", {}},
        {"org/tidytot/home/HostActivity", "mainScreenFalse", "()Ljava/lang/Object;", {}},
        {"org/tidytot/home/HostActivity", "call_multilang", "(Ljava/lang/String;)V", {"26"}},
        {"org/tidytot/home/MainActivity", "showInterstitialAd", "()V", {}},
        {"org/tidytot/home/HostActivity", "getInstance", "()Ljava/lang/Object;", {}},
        {"org/tidytot/home/GoogleAnalytics",
         "setTrackerWithTrackingId",
         "(Ljava/lang/String;)V",
         {"UA-1"}},
        {"org/tidytot/home/GoogleAnalytics",
         "sendScreen",
         "(Ljava/lang/String;)V",
         {"TidyTotHome_X"}},
    };
    const auto& calls = h.host().calls();
    // Must hold before the loop, which indexes expected by the position of the call.
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(expected[i].method);
        EXPECT_EQ(calls[i].className, expected[i].className);
        EXPECT_EQ(calls[i].method, expected[i].method);
        EXPECT_EQ(calls[i].signature, expected[i].signature);
        EXPECT_EQ(calls[i].args, expected[i].args);
    }
    // getInstance is framed by its two log lines; sendScreen logs first.
    const auto& logs = h.logs();
    // Gives the position of the first log line equal to the text, or the number of lines when
    // there is none.
    auto at = [&](const std::string& line) {
        return std::find(logs.begin(), logs.end(), line) - logs.begin();
    };
    EXPECT_LT(at("Open Web View......"), at("Back Key Click"));
    EXPECT_TRUE(h.logged("called"));
}

TEST(OutgoingCalls, TrackingIdentifierComesFromTheEnvironmentFirst) {
    ::setenv("TIDYTOT_TRACKING_ID", "UA-FROM-ENV", 1);
    EXPECT_EQ(tidytot::trackingId(), "UA-FROM-ENV");
    ::setenv("TIDYTOT_TRACKING_ID", "", 1);  // set but empty: as if unset
    // The bare name is a compile-time macro, the fallback; the quoted one above is the environment
    // variable that overrides it.
    EXPECT_EQ(tidytot::trackingId(), TIDYTOT_TRACKING_ID);
    ::unsetenv("TIDYTOT_TRACKING_ID");
    // Removing the variable tests the plain unset case and leaves the environment clear for later
    // tests.
    EXPECT_EQ(tidytot::trackingId(), TIDYTOT_TRACKING_ID);
}

}  // namespace
