// Tests of TextCodec: escapes, modified UTF-8 and its decoding, digits.
#include <gtest/gtest.h>

#include "TextCodec.h"

using namespace kavo;

namespace {

// Checks the conversions between UTF-16 text, modified UTF-8 and Java backslash escapes, mostly
// through tables of input and expected output. The encoding cases run in both directions, so each
// row also proves a round trip. This helper builds strings from byte values, so zero and high
// bytes can be written without literal escapes.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s += static_cast<char>(x);
    return s;
}

}  // namespace

TEST(TextCodecTest, EscapeStringUsesUpperCaseDigits) {
    EXPECT_EQ(TextCodec::escapeString(u"\t\u00e9"), "\\t\\u00E9");
    EXPECT_EQ(TextCodec::escapeString(u"\b\n\f\r\\\x01\x7f~"), "\\b\\n\\f\\r\\\\\\u0001\x7f~");
    // The length is given explicitly because a plain literal would end at the zero character.
    EXPECT_EQ(TextCodec::escapeString(std::u16string(1, u'\0')), "\\u0000");
}

TEST(TextCodecTest, ModifiedUtf8OfText) {
    struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"A", "A"},
        {std::u16string(1, u'\0'), bytes({0xC0, 0x80})},
        {u"\u00e9", bytes({0xC3, 0xA9})},
        {u"\u07ff\u0800", bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
        {u"\uffff", bytes({0xEF, 0xBF, 0xBF})},
        {u"\U0001F600", bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80})},
        {u"\\u0041", "\\u0041"},
        {u"\t", "\t"},
    };
    // Zero becomes C0 80, so the output holds no zero byte. U+1F600 is the surrogate pair D83D
    // DE00, and each half takes three bytes, six in all.
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodec::toUtf8(c.text), c.utf8);
        EXPECT_EQ(TextCodec::utf8ToString(c.utf8), c.text);
    }
    // Each UTF-8 byte is widened to a 16-bit unit of its own, so one character becomes two.
    EXPECT_EQ(TextCodec::toUtf8String(u"\u00e9"), u"\u00c3\u00a9");
    EXPECT_EQ(TextCodec::charToUtf8String(0), u"\u00c0\u0080");
}

TEST(TextCodecTest, EscapesToUtf8Walk) {
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
        {"\\u00e9", bytes({0xC3, 0xA9})},
        {"\\uuuu0041", "A"},
        {"\\u0000", bytes({0xC0, 0x80})},
        {"\\u12", "u12"},  // too few digits: the backslash is dropped
        {"\\u00g0", "u00g0"},
        {"\\\\n", "\\n"},  // the second backslash is an ordinary byte
        {"\\q", "q"},
        {"x\\", "x\\"},  // a final backslash stays
        {bytes({0xE9}), bytes({0xC3, 0xA9})},
        {bytes({0x00}), bytes({0xC0, 0x80})},
    };
    // A raw byte such as E9 counts as the character with that value and is encoded to C3 A9.
    for (const auto& c : cases) EXPECT_EQ(TextCodec::escapesToUtf8(c.in), c.out) << c.in;
    std::string lit = "a\\tb\\u00e9";
    EXPECT_EQ(TextCodec::decodeEscapes(reinterpret_cast<const uint8_t*>(lit.data()), lit.size()),
              u"a\tb\u00e9");
}

TEST(TextCodecTest, TruncatedSequencesStayInBounds) {
    // A lead byte whose continuation is missing stands for itself.
    EXPECT_EQ(TextCodec::utf8ToString(bytes({0x41, 0xC3})), u"A\u00c3");
    // E4 announces three bytes but only two are present, so both stand for themselves.
    EXPECT_EQ(TextCodec::utf8ToString(bytes({0xE4, 0xB8})), u"\u00e4\u00b8");
    EXPECT_EQ(TextCodec::utf8ToString(bytes({0xE4})), u"\u00e4");
    // Continuation bytes without a lead byte are also kept as single characters.
    EXPECT_EQ(TextCodec::utf8ToString(bytes({0x80, 0xBF})), u"\u0080\u00bf");
}

TEST(TextCodecTest, DigitsAndHex) {
    EXPECT_EQ(TextCodec::digitValue('7', 8), 7);
    // A character that is no digit in the given radix yields -1: 8 is too large for octal.
    EXPECT_EQ(TextCodec::digitValue('8', 8), -1);
    EXPECT_EQ(TextCodec::digitValue('f', 16), 15);
    EXPECT_EQ(TextCodec::digitValue('F', 16), 15);
    EXPECT_EQ(TextCodec::digitValue('g', 16), -1);
    EXPECT_EQ(TextCodec::digitValue('z', 36), 35);
    EXPECT_EQ(TextCodec::digitValue('/', 16), -1);
    EXPECT_EQ(TextCodec::hexDigit(10), 'A');
    EXPECT_EQ(TextCodec::hexDigit(3), '3');
}
