// Tests of Java's numeric conversions and texts against a table written by the JDK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "JavaNumbers.h"

using namespace kavo;
using namespace kavo::JavaNumbers;

namespace {

// Replays a table of expected results through JavaNumbers. Each row starts with a kind that names
// its operand types and so decides which columns follow and which functions are compared with
// them. A second test checks a few texts directly, among them the smallest int and long.
std::string tablePath() {
    return std::string(KAVO_TEST_DATA) + "/front/numbers.txt";
}

// Parses all 64 bits as unsigned; float rows keep the low 32.
uint64_t hex(const std::string& s) {
    return std::strtoull(s.c_str(), nullptr, 16);
}

}  // namespace

// Every row holds a value's bits and what Java answers for it: its text, and its casts.
TEST(JavaNumbersTest, MatchesJdkTable) {
    std::ifstream in(tablePath());
    ASSERT_TRUE(in) << tablePath();
    std::string line;
    int rows = 0, failures = 0;
    // Mismatches are all counted, but only the first ten are printed, so a broken conversion does
    // not flood the output.
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string kind;
        f >> kind;
        ++rows;
        if (kind == "D") {
            std::string bits, text;
            long long i, l, fl;
            f >> bits >> text >> i >> l >> fl;
            double v = doubleFromBits(hex(bits));
            // The narrowed float is compared by its bits, written in the table as a signed int:
            // -0.0f would be -2147483648. Unlike ==, this tells -0.0 from 0.0 and lets NaN match.
            bool ok = doubleAscii(v) == text && d2i(v) == i && d2l(v) == l &&
                      static_cast<int32_t>(floatBits(static_cast<float>(v))) == fl;
            if (!ok && failures++ < 10)
                ADD_FAILURE() << line << " -> " << doubleAscii(v) << " " << d2i(v) << " " << d2l(v);
        } else if (kind == "F") {
            std::string bits, text;
            long long i, l;
            f >> bits >> text >> i >> l;
            float v = floatFromBits(static_cast<uint32_t>(hex(bits)));
            bool ok = floatAscii(v) == text && f2i(v) == i && f2l(v) == l;
            if (!ok && failures++ < 10) ADD_FAILURE() << line << " -> " << floatAscii(v);
        } else if (kind == "I") {
            long long x, b, c, s, fb;
            std::string db;
            f >> x >> b >> c >> s >> fb >> db;
            int32_t v = static_cast<int32_t>(x);
            bool ok = i2b(v) == b && i2c(v) == c && i2s(v) == s &&
                      static_cast<int32_t>(floatBits(static_cast<float>(v))) == fb &&
                      doubleBits(static_cast<double>(v)) == hex(db);
            if (!ok && failures++ < 10) ADD_FAILURE() << line;
        } else if (kind == "II") {
            long long x, y, q, r, shl, shr, ushr, mul, add, sub;
            // Expected values are read as long long, and the int results widen with their sign
            // when compared.
            f >> x >> y >> q >> r >> shl >> shr >> ushr >> mul >> add >> sub;
            int32_t a = static_cast<int32_t>(x), b = static_cast<int32_t>(y);
            bool ok = idiv(a, b) == q && irem(a, b) == r && ishl(a, b) == shl &&
                      ishr(a, b) == shr && iushr(a, b) == ushr && imul(a, b) == mul &&
                      iadd(a, b) == add && isub(a, b) == sub;
            if (!ok && failures++ < 10) ADD_FAILURE() << line;
        } else if (kind == "L") {
            long long x, i, fb;
            std::string db;
            f >> x >> i >> fb >> db;
            // The narrowing and both conversions are plain casts here, so this row checks the
            // compiler's own behaviour.
            bool ok = static_cast<int32_t>(x) == i &&
                      static_cast<int32_t>(floatBits(static_cast<float>(x))) == fb &&
                      doubleBits(static_cast<double>(x)) == hex(db);
            if (!ok && failures++ < 10) ADD_FAILURE() << line;
        } else if (kind == "LL") {
            long long x, y, q, r, shl, shr, ushr, mul;
            f >> x >> y >> q >> r >> shl >> shr >> ushr >> mul;
            // ldiv is qualified because <cstdlib> declares a function of that name too.
            bool ok = JavaNumbers::ldiv(x, y) == q && lrem(x, y) == r && lshl(x, y) == shl &&
                      lshr(x, y) == shr && lushr(x, y) == ushr && lmul(x, y) == mul;
            if (!ok && failures++ < 10) ADD_FAILURE() << line;
        } else {
            // FAIL leaves the test at once, so an unknown kind cannot be skipped unnoticed.
            FAIL() << "bad row " << line;
        }
    }
    // Without this an empty or truncated table would pass with no failures.
    EXPECT_GT(rows, 10000);
    EXPECT_EQ(failures, 0);
}

TEST(JavaNumbersTest, IntAndLongTexts) {
    // 2147483648 does not fit an int, so the minimum is written as a subtraction.
    EXPECT_EQ(intText(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(longText(INT64_MIN), u"-9223372036854775808");
    EXPECT_EQ(doubleText(-0.0), u"-0.0");
    EXPECT_EQ(floatText(1.0E10f), u"1.0E10");
}
