// json_test.cpp - the runner's JSON strings: escapes, and bytes that are not
// UTF-8 written so that every line stays valid JSON.
#include "headless/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonString, EscapesWhatJsonNeedsAndEveryByteThatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string text, json;
    };
    for (const Case& c : {
             // A broken sequence must not swallow what follows: in E2 82 x the two bytes are
             // escaped one by one and the x is kept as text.
             Case{"plain", "tidy", "\"tidy\""},
             Case{"quote, backslash, controls", "a\"b\\c\n\t\x01", "\"a\\\"b\\\\c\\n\\t\\u0001\""},
             Case{"two, three and four byte UTF-8 kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
             Case{"a Latin-1 file name", "caf\xE9.png", "\"caf\\u00e9.png\""},
             Case{"stray continuation byte", "\x80x", "\"\\u0080x\""},
             Case{"overlong slash", "\xC0\xAF", "\"\\u00c0\\u00af\""},
             Case{"overlong three bytes", "\xE0\x80\xAF", "\"\\u00e0\\u0080\\u00af\""},
             Case{"surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
             Case{"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
             Case{"cut short at the end", "ok\xE2\x82", "\"ok\\u00e2\\u0082\""},
             Case{"cut short before ASCII", "\xE2\x82x", "\"\\u00e2\\u0082x\""},
             Case{"invalid lead", "\xFF\xFE", "\"\\u00ff\\u00fe\""},
         })
        EXPECT_EQ(headless::jsonString(c.text), c.json) << c.what;
}

}  // namespace
