// Tests of the class-file reader: descriptors, truncations and malformed constants.
#include <gtest/gtest.h>

#include "ClassFile.h"

namespace {
using javavm::ClassFileError;
using javavm::descriptorArgWords;
using javavm::parseClassFile;

// A long or double argument counts as two words; another primitive, a reference or an array of any
// depth counts as one. So (Ljava/lang/String;J) gives 1 + 2 = 3 and ([J[D) gives 2. The return
// type adds nothing, but it must be there exactly once. A malformed descriptor yields -1 rather
// than an exception.
TEST(Descriptor, ArgumentWords) {
    struct Case {
        const char* descriptor;
        int words;
    } cases[] = {
        {"()V", 0},
        {"(I)V", 1},
        {"(JD)I", 4},
        {"([J[D)V", 2},
        {"(Ljava/lang/String;J)Ljava/lang/Object;", 3},
        {"([[Ljava/lang/String;)V", 1},
        {"(IJ", -1},
        {"(L;)V", -1},
        {"(Q)V", -1},
        {"()", -1},
        {"(I)VV", -1},
        {"I", -1},
        {"(Ljava/lang/String)V", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(descriptorArgWords(c.descriptor), c.words) << c.descriptor;
}

// A minimal class: "T" extends java/lang/Object with one method m()V { return }.
std::vector<uint8_t> minimalClass(uint16_t major = 45) {
    // Magic, minor version 3, then the major version with its high byte first, as u2 writes later
    // numbers.
    std::vector<uint8_t> b = {0xCA, 0xFE, 0xBA, 0xBE, 0, 3, uint8_t(major >> 8), uint8_t(major)};
    auto u2 = [&](int v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    auto utf8 = [&](const std::string& s) {
        b.push_back(1);
        u2(int(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    // The pool count is one more than the number of constants, because index 0 is not used: 7
    // constants, count 8. A constant added below must raise it, and inserting one shifts the
    // indexes used further down.
    u2(8);
    utf8("T");                      // 1
    b.push_back(7), u2(1);          // 2 class T
    utf8("java/lang/Object");       // 3
    b.push_back(7), u2(3);          // 4 class Object
    utf8("m");                      // 5
    utf8("()V");                    // 6
    utf8("Code");                   // 7
    u2(0x21), u2(2), u2(4), u2(0);  // access, this, super, interfaces
    u2(0);                          // fields
    // One method: its count, access 1, name at index 5, descriptor at index 6, one attribute.
    u2(1), u2(1), u2(5), u2(6), u2(1);
    // The Code attribute (name at index 7) is 13 bytes long: stack 2, locals 2, code length 4, one
    // byte of code, exception count 2 and attribute count 2. Longer code must change both the 13
    // and the inner length 1.
    u2(7), b.insert(b.end(), {0, 0, 0, 13}), u2(1), u2(1), b.insert(b.end(), {0, 0, 0, 1, 0xb1}),
        u2(0), u2(0);
    u2(0);  // class attributes
    return b;
}

TEST(ClassFile, ReadsMinimalClass) {
    std::vector<uint8_t> b = minimalClass();
    javavm::ClassFile cf = parseClassFile(b.data(), b.size());
    EXPECT_EQ(cf.name, "T");
    EXPECT_EQ(cf.superName, "java/lang/Object");
    ASSERT_EQ(cf.methods.size(), 1u);
    EXPECT_EQ(cf.methods[0].name, "m");
    EXPECT_EQ(cf.methods[0].code, std::vector<uint8_t>{0xb1});
}

// Each proper prefix, from 0 bytes to one byte short, must throw ClassFileError; reading past the
// end or returning a partial class would fail here.
TEST(ClassFile, EveryTruncationIsRejected) {
    std::vector<uint8_t> b = minimalClass();
    for (size_t n = 0; n < b.size(); ++n)
        EXPECT_THROW(parseClassFile(b.data(), n), ClassFileError) << n;
    // The opposite case: a complete class followed by one extra byte is rejected too, so the
    // reader must consume its input exactly.
    b.push_back(0);
    EXPECT_THROW(parseClassFile(b.data(), b.size()), ClassFileError);
}

TEST(ClassFile, VersionsOutside45To52AreRejected) {
    // 44 and 53 lie just outside the accepted range, 45 and 52 are its ends.
    for (uint16_t major : {44, 45, 50, 52, 53, 61}) {
        std::vector<uint8_t> b = minimalClass(major);
        if (major >= 45 && major <= 52)
            EXPECT_NO_THROW(parseClassFile(b.data(), b.size())) << major;
        else
            EXPECT_THROW(parseClassFile(b.data(), b.size()), ClassFileError) << major;
    }
}

TEST(ClassFile, BadConstantReferencesAreRejected) {
    struct Case {
        size_t offset;  // byte of the minimal class to change
        uint8_t value;
    } cases[] = {
        {17, 9},   // class T's name index points at itself (a Class, not a Utf8)
        {17, 99},  // past the pool
        {0, 0},    // bad magic
        {10, 2},   // first constant gets an unknown tag
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a class differs from the valid one in a single byte.
        std::vector<uint8_t> b = minimalClass();
        b[c.offset] = c.value;
        EXPECT_THROW(parseClassFile(b.data(), b.size()), ClassFileError) << c.offset;
    }
}
}  // namespace
