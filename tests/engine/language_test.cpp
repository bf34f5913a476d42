// language_test.cpp - platform language numbers and the desktop locale.
#include "engine/language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Looks codes up in a numbered list, where 13 is both the number of "en" and the answer for
// whatever is not found.
TEST(PlatformLanguageNumber, PositionInTheListOrThirteen) {
    struct Case {
        const char* code;
        int number;
    };
    // Case is ignored, so "DE" gives 10 like "de", but the code must match as a whole: "deu" and
    // "de_DE" fall back to 13.
    for (Case c : {Case{"ad", 0}, Case{"af", 1}, Case{"de", 10}, Case{"en", 13}, Case{"es", 15},
                   Case{"fr", 19}, Case{"it", 25}, Case{"ja", 26}, Case{"ko", 29}, Case{"nl", 34},
                   Case{"pt", 38}, Case{"ru", 41}, Case{"zh", 54}, Case{"DE", 10}, Case{"xx", 13},
                   Case{"", 13}, Case{"d", 13}, Case{"deu", 13}, Case{"de_DE", 13}}) {
        EXPECT_EQ(engine::platformLanguageNumber(c.code), c.number) << c.code;
    }
}

// Isolates the tests from the locale of the machine they run on. SetUp saves and unsets the three
// variables; TearDown drops any override and puts them back, since both are shared by the whole
// process.
class DeviceLanguage : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // getenv returns null for an unset variable, which a std::string cannot be built from.
            // It is stored as empty, and TearDown unsets it again.
            saved_.emplace_back(value ? value : "");
            unsetenv(name);
        }
    }
    void TearDown() override {
        engine::setDeviceLanguageOverride("");
        for (size_t i = 0; i < 3; ++i) {
            if (saved_[i].empty())
                unsetenv(kNames[i]);
            else
                setenv(kNames[i], saved_[i].c_str(), 1);
        }
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Parallel to kNames: entry i is the earlier value of kNames[i].
    std::vector<std::string> saved_;
};

TEST_F(DeviceLanguage, LocaleNamesGiveTheirLanguage) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // Region, encoding and modifier are cut off and the rest is lowercased. C and POSIX name no
    // language and give "en"; the old codes iw, in and ji become he, id and yi.
    for (Case c :
         {Case{"de_DE.UTF-8", "de"}, Case{"fr_FR", "fr"}, Case{"pt_BR.utf8@x", "pt"},
          Case{"ES", "es"}, Case{"C", "en"}, Case{"POSIX", "en"}, Case{"C.UTF-8", "en"},
          Case{"fil_PH", "fil"}, Case{"iw", "he"}, Case{"in_ID", "id"}, Case{"ji", "yi"}}) {
        setenv("LANG", c.locale, 1);
        EXPECT_EQ(engine::deviceLanguageCode(), c.code) << c.locale;
    }
    unsetenv("LANG");
    EXPECT_EQ(engine::deviceLanguageCode(), "en");
}

// Sets all three variables to different languages, so the code returned shows which one was used.
TEST_F(DeviceLanguage, LcAllThenLcMessagesThenLangAndEmptyValuesAreSkipped) {
    setenv("LANG", "it_IT.UTF-8", 1);
    setenv("LC_MESSAGES", "ru_RU.UTF-8", 1);
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(engine::deviceLanguageCode(), "ru");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(engine::deviceLanguageCode(), "ja");
    // With both LC variables gone, LANG, set at the start and untouched since, decides.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(engine::deviceLanguageCode(), "it");
}

TEST_F(DeviceLanguage, OverrideWinsUntilCleared) {
    setenv("LANG", "de_DE.UTF-8", 1);
    engine::setDeviceLanguageOverride("nl");
    EXPECT_EQ(engine::deviceLanguageCode(), "nl");
    // An override is reduced to its language just like a locale name.
    engine::setDeviceLanguageOverride("zh_CN");
    EXPECT_EQ(engine::deviceLanguageCode(), "zh");
    engine::setDeviceLanguageOverride("");
    EXPECT_EQ(engine::deviceLanguageCode(), "de");
}

}  // namespace
