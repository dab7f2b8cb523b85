// Tests of SourceEncoding: the JDK's decodings of every accepted encoding, resolve and escapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "IOFault.h"
#include "SourceEncoding.h"

using namespace kavo;

namespace {

// Checks SourceEncoding in both directions, source bytes to escaped ASCII and text to bytes,
// against recorded fixtures and hand-written cases. The helpers build the expected text straight
// from a fixture's hex digits, so it does not come from the code under test. The fixture tests
// walk acceptedNames and open one file per name, while the smaller tests settle names, empty
// input, escapes and duplicates. The read and write encodings are shared by the whole process, so
// the test that calls initialize has to put back what it found.
std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    // A lone last digit is dropped and an empty string gives no bytes: "C3A9" gives 0xC3, 0xA9.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// The escaped form written independently: each UTF-16 unit of 4 hex digits, ASCII as itself.
std::string escapedUnits(const std::string& units) {
    std::string out;
    // A character beyond 0xFFFF takes two groups and so two escapes. The digits are copied as they
    // stand, so a fixture must spell them in lower case, as decode writes them.
    for (size_t i = 0; i + 3 < units.size(); i += 4) {
        int u = std::stoi(units.substr(i, 4), nullptr, 16);
        if (u < 128)
            out += static_cast<char>(u);
        else
            out += "\\u" + units.substr(i, 4);
    }
    return out;
}

std::string decodeToString(const std::vector<uint8_t>& in, const std::string& encoding) {
    auto out = SourceEncoding::decode(in.data(), in.size(), encoding);
    return std::string(out.begin(), out.end());
}

}  // namespace

// Every accepted name has a fixture of inputs with the installed JDK's decoding (or its error).
TEST(SourceEncodingTest, DecodesLikeTheJdkForEveryAcceptedName) {
    // Notices a name dropped from the table, for which the loop below would only run one turn
    // less.
    ASSERT_EQ(SourceEncoding::acceptedCount, 59u);
    for (size_t n = 0; n < SourceEncoding::acceptedCount; n++) {
        std::string name = SourceEncoding::acceptedNames[n];
        std::ifstream in(std::string(KAVO_TEST_DATA) + "/encodings/" + name + ".txt");
        ASSERT_TRUE(in) << name;
        std::string line;
        int cases = 0, errors = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << name << ": " << line;
            auto bytes = fromHex(line.substr(0, tab));
            std::string expected = line.substr(tab + 1);
            cases++;
            // An "!" marks input that has to be refused as malformed, not decoded with a
            // substitute character.
            if (expected == "!") {
                errors++;
                EXPECT_THROW(decodeToString(bytes, name), MalformedInputFault)
                    << name << " " << line.substr(0, tab);
            } else {
                // A "-" stands for an empty result.
                std::string want = expected == "-" ? "" : escapedUnits(expected);
                std::string got;
                // An IOFault becomes part of the compared text, so the failure shows its message
                // and the remaining rows are still checked.
                try {
                    got = decodeToString(bytes, name);
                } catch (const IOFault& e) {
                    got = std::string("fault: ") + e.what();
                }
                EXPECT_EQ(got, want) << name << " " << line.substr(0, tab);
            }
        }
        // A fixture that opens but holds hardly any rows would otherwise pass without comparing
        // much.
        EXPECT_GT(cases, 50) << name;
    }
}

TEST(SourceEncodingTest, ResolveFollowsTheReadEncoding) {
    // Saved because initialize replaces the settings for later tests too.
    const std::string savedRead = SourceEncoding::readEncoding();
    const std::string savedWrite = SourceEncoding::writeEncoding();
    // The rows call for these rules: "default" gives the read encoding, but nullopt when that is
    // 8859_1; "null" and an absent name give nullopt even under Cp1252; another name comes back as
    // spelled, so cp1252 does not become Cp1252.
    struct Case {
        const char* fileEncoding;
        std::optional<std::string> name;
        std::optional<std::string> want;
    } cases[] = {
        {"8859_1", "default", std::nullopt}, {"Cp1252", "default", "Cp1252"},
        {"Cp1252", "null", std::nullopt},    {"Cp1252", std::nullopt, std::nullopt},
        {"8859_1", "cp1252", "cp1252"},      {"8859_1", "UTF8", "UTF8"},
    };
    for (const auto& c : cases) {
        SourceEncoding::initialize(std::nullopt, c.fileEncoding, std::nullopt);
        EXPECT_EQ(SourceEncoding::resolve(c.name), c.want) << c.fileEncoding;
    }
    // The first argument wins over the second and sets both encodings.
    SourceEncoding::initialize("UTF8", "Cp1252", std::nullopt);
    EXPECT_EQ(SourceEncoding::readEncoding(), "UTF8");
    EXPECT_EQ(SourceEncoding::writeEncoding(), "UTF8");
    // Without the first two arguments reading falls back to 8859_1, and the third sets writing
    // alone.
    SourceEncoding::initialize(std::nullopt, std::nullopt, "SJIS");
    EXPECT_EQ(SourceEncoding::readEncoding(), "8859_1");
    EXPECT_EQ(SourceEncoding::writeEncoding(), "SJIS");
    // The saved values go in as second and third arguments, since the first would force both to
    // one value. The checks above are EXPECT, so a failed one still reaches this line.
    SourceEncoding::initialize(std::nullopt, savedRead, savedWrite);
}

TEST(SourceEncodingTest, NoEncodingKeepsTheBytesAndAnExplicitOneEscapes) {
    std::vector<uint8_t> src = {'a', 0xE9, 'b'};
    EXPECT_EQ(SourceEncoding::decode(src.data(), src.size(), std::nullopt), src);
    EXPECT_EQ(decodeToString(src, "8859_1"), "a\\u00e9b");
    // Goes in as the count of bytes to decode and comes out as the size of the result: 2 takes 'a'
    // and 0xE9, leaves 'b' out, and gives 1 + 6 = 7.
    size_t length = 2;
    auto out = SourceEncoding::decode(src, std::string("8859_1"), &length);
    EXPECT_EQ(std::string(out.begin(), out.end()), "a\\u00e9");
    EXPECT_EQ(length, 7u);
}

TEST(SourceEncodingTest, AliasesAndUnknownNames) {
    std::vector<uint8_t> src = {0x80};
    // The platform knows other spellings of the accepted encodings.
    EXPECT_EQ(decodeToString(src, "cp1252"), "\\u20ac");
    EXPECT_EQ(decodeToString(src, "windows-1252"), "\\u20ac");
    EXPECT_EQ(decodeToString({0xC3, 0xA9}, "utf-8"), "\\u00e9");
    // An unaccepted name is a fault; it does not fall back to keeping the bytes.
    EXPECT_THROW(decodeToString(src, "KOI8_R"), UnsupportedEncodingFault);
    EXPECT_THROW(decodeToString(src, "JIS.x0208"), UnsupportedEncodingFault);
    // lookupConverter wants the exact spelling, unlike decode, which took cp1252 above.
    EXPECT_EQ(SourceEncoding::lookupConverter("cp1252"), nullptr);
    EXPECT_NE(SourceEncoding::lookupConverter("Cp1252"), nullptr);
}

TEST(SourceEncodingTest, EmptyInputDecodesToNothing) {
    for (size_t n = 0; n < SourceEncoding::acceptedCount; n++) {
        // The empty vector may hand decode a null pointer with size 0.
        EXPECT_EQ(decodeToString({}, SourceEncoding::acceptedNames[n]), "")
            << SourceEncoding::acceptedNames[n];
    }
}

TEST(SourceEncodingTest, TwoByteUnitsDecodeWholeSoAnEndMarkCanFollow) {
    // A source in UTF-16 ends in a whole unit; the scanner's end mark goes after the result.
    EXPECT_EQ(decodeToString({0xFE, 0xFF, 0, 'x', 0x4E, 0x9C}, "Unicode"), "x\\u4e9c");
    // No byte order mark here: the name alone says that 0x9C 0x4E is 0x4E9C.
    EXPECT_EQ(decodeToString({'x', 0, 0x9C, 0x4E}, "UnicodeLittle"), "x\\u4e9c");
    // The third byte is half a unit, which is malformed.
    EXPECT_THROW(decodeToString({0, 'x', 0x1A}, "UnicodeBig"), MalformedInputFault);
    // JIS may end in its two-byte mode.
    EXPECT_EQ(decodeToString({0x1B, '$', 'B', 0x30, 0x21}, "JIS"), "\\u4e9c");
}

TEST(SourceEncodingTest, EscapesAndUnescapes) {
    EXPECT_EQ(SourceEncoding::unicodeEscape(0xE9), "\\u00e9");
    EXPECT_EQ(SourceEncoding::unicodeEscape(0xABCD), "\\uabcd");
    struct {
        char16_t c;
        int value;
    } hex[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'f', 15}, {'g', -1}, {'G', -1}, {' ', -1}};
    for (auto h : hex) EXPECT_EQ(SourceEncoding::hexValue(h.c), h.value) << char(h.c);
    // Any number of u's may follow the backslash; a sequence with a bad digit stays as written.
    EXPECT_EQ(SourceEncoding::unescapeUnicode(u"a\\u00e9\\uuu0041\\u00g1\\x"),
              u"a\u00e9A\\u00g1\\x");
    // An unknown escape loses its backslash, a pair gives one, and a lone backslash at the end
    // stays.
    EXPECT_EQ(SourceEncoding::unescapeBackslash(u"\\b\\f\\n\\r\\t\\q\\\\\\"), u"\b\f\n\r\tq\\\\");
}

#ifndef _WIN32
// The fixtures hold what the installed JDK decodes today.
TEST(SourceEncodingTest, FixturesMatchTheInstalledJdk) {
    if (std::system("java -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no java";
    std::string data = KAVO_TEST_DATA;
    // Needs a java that runs a source file directly, as it does from JDK 11 on.
    std::string cmd = "java '" + data + "/../EncodingFixtureCheck.java' '" + data +
                      "/encodings' '" + data + "/encoders'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}
#endif

// Every accepted name encodes texts of its own characters as the installed JDK's encoder does.
TEST(SourceEncodingTest, EncodesLikeTheJdkForEveryAcceptedName) {
    for (size_t n = 0; n < SourceEncoding::acceptedCount; n++) {
        std::string name = SourceEncoding::acceptedNames[n];
        std::ifstream in(std::string(KAVO_TEST_DATA) + "/encoders/" + name + ".txt");
        ASSERT_TRUE(in) << name;
        std::string line;
        int cases = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            std::u16string text;
            // The columns are the other way round from the decoding fixtures: text units first,
            // then bytes.
            for (size_t i = 0; i + 3 < tab; i += 4) {
                text += static_cast<char16_t>(std::stoi(line.substr(i, 4), nullptr, 16));
            }
            EXPECT_EQ(SourceEncoding::encodeText(text, name), fromHex(line.substr(tab + 1)))
                << name << " " << line.substr(0, tab);
            cases++;
        }
        EXPECT_GT(cases, 10) << name;
    }
}

TEST(SourceEncodingTest, UnmappableCharactersAreEscaped) {
    auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
    EXPECT_EQ(text(SourceEncoding::encodeText(u"a\u4e00b", "8859_1")), "a\\u4e00b");
    // Escaped as its two surrogates, one escape for each.
    EXPECT_EQ(text(SourceEncoding::encodeText(u"\U0001F600", "Cp1252")), "\\ud83d\\ude00");
    // A surrogate without its partner has no UTF-8 form, so it is escaped even there.
    EXPECT_EQ(text(SourceEncoding::encodeText(std::u16string(1, char16_t(0xD800)), "UTF8")),
              "\\ud800");
    EXPECT_EQ(text(SourceEncoding::encodeText(u"\u00e9", "UTF-8")), "\xc3\xa9");
    EXPECT_THROW(SourceEncoding::encodeText(u"a", "KOI8_R"), UnsupportedEncodingFault);
}

TEST(SourceEncodingTest, DuplicatedCharactersTakeTheJdksSequence) {
    // The lower sequence, 0xA1 0xFE, also means this character, so a reverse table that kept the
    // first match would fail here.
    EXPECT_EQ(SourceEncoding::encodeText(u"\u2571", "Big5"), (std::vector<uint8_t>{0xA2, 0xAC}));
    EXPECT_EQ(SourceEncoding::encodeText(u"\u0e49", "Cp874"), (std::vector<uint8_t>{0xE9}));
    // Both sequences decode to the character.
    EXPECT_EQ(decodeToString({0xA2, 0xAC}, "Big5"), "\\u2571");
    EXPECT_EQ(decodeToString({0xA1, 0xFE}, "Big5"), "\\u2571");
}
