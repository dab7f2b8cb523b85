// Java characters and byte texts: escapes, UTF-8 and the cut mark.
#include <gtest/gtest.h>

#include "JavaText.h"

using namespace dbk;

namespace {

TEST(JavaText, CharactersToTextAndBack) {
    struct Case {
        std::u16string chars;
        const char* text;
    } cases[] = {
        {u"plain", "plain"},
        {u"a\tb\r\n\b\f", "a\\tb\\r\\n\\b\\f"},
        {u"\u0001\u007f", "\\u0001\\u007f"},
        {u"\u00e9\u0800\uffff", "\xc3\xa9\xe0\xa0\x80\xef\xbf\xbf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(javaCharsToText(reinterpret_cast<const uint16_t*>(c.chars.data()),
                                  c.chars.size(), 100),
                  c.text);
        std::vector<uint16_t> back = textToJavaChars(c.text);
        EXPECT_EQ(std::u16string(back.begin(), back.end()), c.chars) << c.text;
    }
    std::u16string longText(10, u'q');
    // The limit counts characters, and the mark comes on top of it.
    EXPECT_EQ(javaCharsToText(reinterpret_cast<const uint16_t*>(longText.data()), 10, 4),
              "qqqq...");
}

TEST(JavaText, EscapesAndMalformedSequences) {
    // Hex 41 and octal 101 are both A, an unknown escape keeps its letter, and a lead byte with
    // nothing after it still yields one character, U+0080.
    std::vector<uint16_t> v = textToJavaChars("\\x41\\101\\u00e9\\q\xc3");
    EXPECT_EQ(std::u16string(v.begin(), v.end()), std::u16string(u"AA\u00e9q\u0080"));
    EXPECT_EQ(decodeEscapes("a\\tb\\u0041"), "a\tbA");
}

}  // namespace
