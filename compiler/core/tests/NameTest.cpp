// Tests of Name interning, pool growth, byte operations and file-name matching.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Name.h"

namespace kavo {
namespace {

// Checks interning mainly by comparing Name pointers: equal bytes must lead to one object, whether
// the name came from UTF-16 text, raw bytes, Java source with escapes or pieces of other names.
// bytesOf supplies the stored bytes where content matters too. The pool and the table are shared
// by the tests of one process, so the growth tests first measure the current size and then add
// names until a limit is passed, instead of assuming a fresh start.
std::string bytesOf(const Name* n) {
    return n->str();
}

// Expected bytes were written once by java.io.DataOutputStream.writeUTF (length prefix removed).
struct Utf8Case {
    std::u16string text;
    std::string expected;
};

TEST(Name, InternedBytesEqualJavaWriteUtf) {
    // The cases sit at the edges of the encoded lengths: U+007F takes one byte, U+0080 and U+07FF
    // two, U+0800 and U+FFFF three. U+0000 takes two bytes instead of a zero byte, and a lone
    // surrogate is encoded by itself in three.
    const Utf8Case cases[] = {
        {std::u16string(1, u'\u0000'), "\xC0\x80"},
        {u"\u00e9", "\xC3\xA9"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uffff", "\xEF\xBF\xBF"},
        {std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {std::u16string{u'x', char16_t(0xDC00), u'y'}, "\x78\xED\xB0\x80\x79"},
        {u"A\u007f\u0080\u07ff", "\x41\x7F\xC2\x80\xDF\xBF"},
    };
    for (const auto& c : cases) {
        Name* n = Name::intern(c.text);
        EXPECT_EQ(bytesOf(n), c.expected);
        EXPECT_EQ(n->toString(), c.text);
        EXPECT_EQ(Name::internByteArray(std::string_view(c.expected)), n);
    }
}

TEST(Name, IdentityAndCase) {
    Name* a = Name::intern(u"Identity");
    EXPECT_EQ(Name::intern(u"Identity"), a);
    EXPECT_NE(Name::intern(u"identity"), a);
    EXPECT_TRUE(a->equals(a));
    EXPECT_FALSE(a->equals(Name::intern(u"identity")));
    // hashCode is the pool offset, while hash() is computed from the bytes.
    EXPECT_EQ(a->hashCode(), a->offset());
}

TEST(Name, EmptyNameIsUniqueAndHasItsOwnOffset) {
    Name* e = Name::intern(u"");
    EXPECT_EQ(Name::internByteArray(std::string_view()), e);
    EXPECT_EQ(e->length(), 0);
    Name* next = Name::intern(u"AfterEmptyName");
    // Even a name of no bytes must take up room in the pool, or the next name would share its
    // offset and so its hashCode.
    EXPECT_NE(next->offset(), e->offset());
    // An end before the start gives the empty name.
    EXPECT_EQ(Name::intern(u"abc")->substring(2, 1), e);
}

TEST(Name, HashIsSignedByteLinearCongruence) {
    // h = h * 1664525 + (signed) b, 32-bit wrap-around.
    const uint8_t bytes[] = {'A', 0xC3, 0xA9, 0xFF};
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined.
    uint32_t h = 0;
    h = h * 1664525u + 65u;
    // Bytes from 0x80 up count as negative: 0xC3 is 195 - 256 = -61, 0xA9 is -87 and 0xFF is -1.
    h = h * 1664525u + static_cast<uint32_t>(-61);
    h = h * 1664525u + static_cast<uint32_t>(-87);
    h = h * 1664525u + static_cast<uint32_t>(-1);
    EXPECT_EQ(Name::hashBytes(bytes, 0, 4), static_cast<int32_t>(h));
    EXPECT_EQ(Name::hashBytes(bytes, 0, 0), 0);
    EXPECT_EQ(Name::internBytes(bytes, 0, 4)->hash(), static_cast<int32_t>(h));
}

TEST(Name, PoolGrowthKeepsOffsetsAndBytes) {
    Name* first = Name::intern(u"growth.first");
    int32_t offset = first->offset();
    size_t before = Name::poolSize();
    std::vector<Name*> made;
    // Filling past the old size forces a growth whatever earlier tests left in the pool. The index
    // makes the names distinct; a repeated name would add no bytes.
    for (int i = 0; Name::poolFill() <= before + 1000; ++i) {
        made.push_back(
            Name::internByteArray("growth-name-" + std::to_string(i) + std::string(40, 'x')));
    }
    EXPECT_GT(Name::poolSize(), before);
    EXPECT_EQ(first->offset(), offset);
    EXPECT_EQ(Name::intern(u"growth.first"), first);
    EXPECT_EQ(bytesOf(made.front()), "growth-name-0" + std::string(40, 'x'));
    EXPECT_EQ(Name::internByteArray("growth-name-7" + std::string(40, 'x')), made[7]);
}

// The table doubles its chains as names come; every name made before a growth is found again as
// the same object afterwards, and a name made from bytes of the pool itself (substring) while the
// pool moves keeps its bytes.
TEST(Name, TableGrowthKeepsIdentity) {
    const size_t buckets = Name::bucketCount();
    std::vector<std::pair<std::string, Name*>> made;
    for (int i = 0; Name::nameCount() <= 2 * buckets; ++i) {
        // Names alike in all but a few characters, as generated package and class names are.
        std::string text = "p" + std::to_string(i % 9973) + ".q" + std::to_string(i) + ".C";
        made.emplace_back(text, Name::internByteArray(text));
    }
    EXPECT_GE(Name::bucketCount(), 2 * buckets);
    // On average at most one name per bucket. Starting from B buckets the loop ends with more than
    // 2B names, so the table must have grown past 2B.
    EXPECT_LE(Name::nameCount(), Name::bucketCount());
    for (const auto& [text, name] : made) {
        ASSERT_EQ(Name::internByteArray(text), name) << text;
        ASSERT_EQ(bytesOf(name), text);
    }
    Name* whole = Name::internByteArray(std::string(3000, 'z') + "tail");
    const std::string wholeText = bytesOf(whole);
    for (int i = 1; i <= 3; ++i) {
        // Fill the pool to 20 bytes short of its end: the substring's bytes cannot fit.
        if (Name::poolSize() - Name::poolFill() < 40)
            Name::internByteArray(std::string(Name::poolSize() - Name::poolFill(), 'y' + i));
        const size_t before = Name::poolSize();
        // A new letter in each round makes a new name; an existing one would leave the pool as it
        // was.
        Name::internByteArray(std::string(before - Name::poolFill() - 20, 'a' + i));
        ASSERT_EQ(Name::poolSize(), before);
        // For i = 1 this copies bytes 1 to 3002, far more than the 20 left, so the pool grows
        // while the source bytes lie in it.
        Name* part = whole->substring(i, whole->length() - i);
        EXPECT_GT(Name::poolSize(), before);
        EXPECT_EQ(bytesOf(part), wholeText.substr(i, wholeText.size() - 2 * i));
    }
}

TEST(Name, ByteOperations) {
    Name* n = Name::internByteArray(std::string_view("java/lang/Object"));
    EXPECT_EQ(n->indexOf('/'), 4);
    EXPECT_EQ(n->lastIndexOf('/'), 9);
    // A miss gives the length here but -1 from lastIndexOf.
    EXPECT_EQ(n->indexOf('#'), n->length());
    EXPECT_EQ(n->lastIndexOf('#'), -1);
    EXPECT_EQ(n->byteAt(0), 'j');
    EXPECT_EQ(n->substring(10, 16), Name::intern(u"Object"));
    EXPECT_TRUE(n->startsWith(Name::intern(u"java/")));
    EXPECT_FALSE(n->startsWith(Name::intern(u"java/lang/Object/more")));
    EXPECT_TRUE(n->endsWith(Name::intern(u"Object")));
    EXPECT_FALSE(n->endsWith(Name::intern(u"Objec")));
    EXPECT_TRUE(n->startsWith(Name::intern(u"")));
    EXPECT_EQ(Name::intern(u"java/lang/")->join(Name::intern(u"Object")), n);
    Name* parts[] = {Name::intern(u"a"), Name::intern(u"."), Name::intern(u"b")};
    EXPECT_EQ(Name::joinAll(parts), Name::intern(u"a.b"));
    std::vector<uint8_t> copy(n->length() + 2, 0);
    // The second argument is the offset in the target, so the first two bytes stay untouched.
    n->copyBytes(copy.data(), 2);
    EXPECT_EQ(std::string(copy.begin() + 2, copy.end()), "java/lang/Object");
    EXPECT_EQ(n->getBytes(), std::vector<uint8_t>(copy.begin() + 2, copy.end()));
    EXPECT_EQ(Name::dotJava(), Name::intern(u".java"));
}

TEST(Name, InternSourceReadsUnicodeEscapes) {
    struct Case {
        std::string source;
        std::u16string text;
    } cases[] = {
        {"caf\\u00e9", u"caf\u00e9"},
        {"a\\uuuu0041b", u"aAb"},
        {"x\\u004", u"xu004"},  // too few digits: the backslash is dropped
        {"x\\q", u"xq"},        // no such escape: the backslash is dropped
        {"t\\tt", u"t\tt"},
        {"\\u0000", std::u16string(1, u'\0')},
    };
    for (const auto& c : cases) {
        // The doubled backslashes of the C++ literals are single ones in these bytes.
        auto* b = reinterpret_cast<const uint8_t*>(c.source.data());
        EXPECT_EQ(Name::internSource(b, 0, c.source.size()), Name::intern(c.text)) << c.source;
    }
}

TEST(Name, EscapedBytes) {
    Name* n = Name::intern(u"a\t\u00e9\\");
    std::vector<uint8_t> e = n->toEscapedBytes();
    // The two bytes of U+00E9 come out as one escape with upper-case hex digits.
    EXPECT_EQ(std::string(e.begin(), e.end()), "a\\t\\u00E9\\\\");
}

TEST(Name, MatchesFileName) {
#ifdef _WIN32
    const bool backslashIsSeparator = true;
#else
    const bool backslashIsSeparator = false;
#endif
    // Case is ignored, but the class name must start the file name or follow a separator:
    // "MyFoo.java" ends in "Foo.java" and still fails.
    struct Case {
        const char* cls;
        const char* file;
        bool matches;
    } cases[] = {
        {"Foo", "Foo.java", true},     {"Foo", "src\\foo.JAVA", backslashIsSeparator},
        {"Foo", "a/Foo.java", true},   {"Foo", "MyFoo.java", false},
        {"Foo", "Foo", false},         {"Foo", "Fo.java", false},
        {"Foo", "x.y/Foo.java", true}, {"foo", "FOO.java", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Name::internByteArray(std::string_view(c.cls))
                      ->matchesFileName(Name::internByteArray(std::string_view(c.file))),
                  c.matches)
            << c.cls << " " << c.file;
    }
}

}  // namespace
}  // namespace kavo
