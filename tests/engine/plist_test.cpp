// plist_test.cpp - property list values, key order, accessors and malformed documents.
#include "engine/plist.h"

#include <gtest/gtest.h>

namespace {

using engine::PlistValue;

// One value of each kind, shared by the first two tests. Its keys are deliberately not in
// alphabetical order, so a sorted container would be noticed, and the data element is split over
// indented lines.
constexpr const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist SYSTEM "PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>zeta</key><real>-1.5e2</real>
    <key>count</key><integer>42</integer>
    <key>name</key><string>dust &amp; stars</string>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>blob</key><data>
        Zm9v
        YmFy
    </data>
    <key>when</key><date>2020-01-01T00:00:00Z</date>
    <key>list</key><array><integer>1</integer><dict><key>x</key><real>2</real></dict><array/></array>
    <key>textNumber</key><string> 7.25 </string>
    <key>empty</key><string></string>
</dict>
</plist>)";

// Parses the shared document once and reads it back through the typed accessors, first the
// top-level dictionary, then the nested list.
TEST(Plist, ReadsEveryTypeAndKeepsKeysInFileOrder) {
    std::string error;
    auto root = engine::parsePlist(kDocument, &error);
    // The returned value is used as a pointer from here on, so the test must stop if parsing
    // failed.
    ASSERT_TRUE(root) << error;
    ASSERT_TRUE(root->isDict());
    EXPECT_EQ(root->keys(), (std::vector<std::string>{"zeta", "count", "name", "on", "off", "blob",
                                                      "when", "list", "textNumber", "empty"}));
    EXPECT_DOUBLE_EQ(root->number("zeta"), -150);
    EXPECT_EQ(root->find("count")->type(), PlistValue::Type::Integer);
    EXPECT_DOUBLE_EQ(root->number("count"), 42);
    EXPECT_EQ(root->string("name"), "dust & stars");
    EXPECT_TRUE(root->boolean("on"));
    // The fallback is the opposite of the stored value, so a key that was not found would show up
    // as true.
    EXPECT_FALSE(root->boolean("off", true));
    // A boolean can be read as a number: true counts as 1.
    EXPECT_DOUBLE_EQ(root->number("on"), 1);
    // Zm9v and YmFy are base64 for "foo" and "bar"; the line breaks and indentation around them
    // must be skipped.
    const auto& blob = root->find("blob")->asData();
    EXPECT_EQ(std::string(blob.begin(), blob.end()), "foobar");
    EXPECT_EQ(root->find("when")->type(), PlistValue::Type::Date);
    EXPECT_EQ(root->find("when")->asString(), "2020-01-01T00:00:00Z");
    // The value is a string with spaces around it; the number accessor trims and converts it.
    EXPECT_DOUBLE_EQ(root->number("textNumber"), 7.25);
    EXPECT_EQ(root->string("empty", "fallback"), "");

    const PlistValue* list = root->find("list");
    // find returns null for a missing key, so the pointer is tested before it is used.
    ASSERT_TRUE(list && list->isArray());
    ASSERT_EQ(list->size(), 3u);
    EXPECT_DOUBLE_EQ(list->at(0).asNumber(), 1);
    EXPECT_DOUBLE_EQ(list->at(1).number("x"), 2);
    EXPECT_EQ(list->at(2).size(), 0u);
}

// Asks for keys that are missing or hold another type and expects the caller's fallback, not an
// error.
TEST(Plist, AccessorsFallBackForMissingKeysAndWrongTypes) {
    auto root = engine::parsePlist(kDocument, nullptr);
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(root->number("missing", 3.5), 3.5);
    EXPECT_DOUBLE_EQ(root->number("name", 9), 9);  // a string that is not a number
    EXPECT_DOUBLE_EQ(root->number("list", 9), 9);
    // Conversion goes one way: text can be read as a number, but an integer is not turned into
    // text.
    EXPECT_EQ(root->string("count", "none"), "none");
    EXPECT_EQ(root->string("missing"), "");
    EXPECT_EQ(root->find("list")->find("x"), nullptr);  // an array has no keys
}

// The document has no plist element around it, so the parser must accept a bare value as the root.
TEST(Plist, BareRootValueAndRepeatedKeyKeepsTheLastValue) {
    auto root = engine::parsePlist(
        "<dict><key>a</key><integer>1</integer>"
        "<key>a</key><integer>2</integer></dict>",
        nullptr);
    ASSERT_TRUE(root);
    // The second "a" replaces the first and does not add an entry, so the size stays 1.
    EXPECT_EQ(root->size(), 1u);
    EXPECT_DOUBLE_EQ(root->number("a"), 2);
}

// Each entry breaks one rule of the format. The parser must refuse the whole document, not skip
// the bad element and return the rest.
TEST(Plist, MalformedDocumentsFailWithAReason) {
    for (const char* bad : {
             "",
             "<plist><dict><key>a</key>",                   // unclosed XML
             "<plist></plist>",                             // nothing inside
             "<dict><key>a</key></dict>",                   // key without value
             "<dict><integer>1</integer></dict>",           // value without key
             "<dict><key>a</key><real>1.5x</real></dict>",  // bad real
             "<dict><key>a</key><real></real></dict>",      // empty real
             "<dict><key>a</key><integer>99999999999999999999</integer></dict>",  // overflow
             "<dict><key>a</key><data>@@@@</data></dict>",                        // bad base64
             "<dict><key>a</key><colour>red</colour></dict>",                     // unknown element
         }) {
        // A fresh string per document, so a reason left by the one before cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(engine::parsePlist(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// 5000 levels could exhaust the stack of a recursive parser; the refusal has to come as an
// ordinary error that mentions the depth.
TEST(Plist, DeepNestingIsRefusedNotOverflowed) {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<array>";
    for (int i = 0; i < 5000; ++i)
        deep += "</array>";
    std::string error;
    EXPECT_FALSE(engine::parsePlist(deep, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);
}

// Nesting is counted on the text before a tree is built: the parser's own
// limit holds to the level, and what only looks like tags (comments, CDATA,
// quoted attributes) does not count.
TEST(Plist, NestingAndSizeAreCheckedBeforeParsing) {
    // Builds a plist with the given number of arrays inside one another and places the inner text
    // in the deepest one.
    const auto nested = [](int levels, const std::string& inner = "") {
        std::string text = "<plist>";
        for (int i = 0; i < levels; ++i)
            text += "<array>";
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += "</array>";
        return text + "</plist>";
    };
    std::string error;
    // 257 arrays pass and 258 fail, which pins the limit to one level. The 256 in the message is
    // one less than the number of arrays accepted.
    EXPECT_TRUE(engine::parsePlist(nested(257), &error)) << error;
    EXPECT_FALSE(engine::parsePlist(nested(258), &error));
    EXPECT_NE(error.find("nesting deeper than 256 levels"), std::string::npos) << error;

    // The 200 real arrays are within the limit, but the 1000 in the CDATA section and the 2 in the
    // comment would take the count far past it if they were taken for tags.
    std::string lookalikes = "<!-- <array><array> --><string><![CDATA[";
    for (int i = 0; i < 1000; ++i)
        lookalikes += "<array>";
    lookalikes += "]]></string>";
    EXPECT_TRUE(engine::parsePlist(nested(200, lookalikes), &error)) << error;
    // The > inside the quoted version must not end the tag, and neither the XML declaration nor
    // the DOCTYPE may count as an element.
    EXPECT_TRUE(engine::parsePlist(
        "<?xml version=\"1.0\"?><!DOCTYPE plist><plist version='1>0'><true/></plist>", &error))
        << error;

    // The text alone fills the limit, so the 32 bytes of tags around it are what takes the
    // document over.
    const std::string huge =
        "<plist><string>" + std::string(engine::kMaxPlistBytes, 'x') + "</string></plist>";
    EXPECT_FALSE(engine::parsePlist(huge, &error));
    EXPECT_NE(error.find("larger than 4 MiB"), std::string::npos) << error;
}

// The reason must name the file, so that a message is useful when many lists are loaded.
TEST(Plist, MissingFileFailsWithItsName) {
    std::string error;
    EXPECT_FALSE(engine::loadPlistFile("/nonexistent/folder/x.plist", &error));
    EXPECT_NE(error.find("x.plist"), std::string::npos);
}

}  // namespace
