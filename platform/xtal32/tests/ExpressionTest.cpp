// Expressions: values checked against the host C compiler's own evaluation of the same
// expressions (int and unsigned int arithmetic, casts, each value in its own C type), names and
// registers from a scope, and the error texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Expression.h"

using namespace xtal;

namespace {

// Checks evaluateExpression against a real compiler: hostValues turns this table into a C program,
// builds and runs it, and reads back one number per entry, which the first test compares by
// position. The second test resolves names and registers through Scope, and the third pairs bad
// input with its error text. The last entry must fail to evaluate, so both the generator and the
// first test stop one short of the end; a new valid expression has to go before it.
const char* const kExpressions[] = {
    "2*(3+4)", "1+2*3-4/2", "-7/2", "-7%2", "7%-3", "0x7fffffff+1", "0xffffffff", "1<<31",
    "-16>>2", "~0x0f", "!5", "!0", "3<4", "4<=4", "5>6", "6>=7", "3==3", "3!=3", "6&3",
    "6|3", "6^3", "0&&1/0", "1||1/0", "2&&3", "0||0", "'A'+1", "'\\n'", "010+1", "1-2-3",
    "100/10/5", "2*3%4", "1<<2+1", "(1<<2)+1", "-(-2147483647-1)", "- -5", "~-1",
    "0xffffffff/2", "-1 > 0u", "-1 > 0", "0x80000000>>4", "-1u%7", "(unsigned char)300 + 0",
    "(short)70000", "(char)200 + 0", "(unsigned)-1/3", "-(unsigned)5 >> 28", "7u-8 < 3",
    "(signed char)0x80 < 0", "~0u", "1u<<31",
    "1 ? 2 : 3" /* not supported: must be an error below, kept out of the C run */,
};

// The values the host C compiler gives, each in its own type; the conditional at the end is
// left out.
std::vector<long long> hostValues() {
    std::string dir = testing::TempDir();
    std::string c = dir + "/xtal_expr.c", exe = dir + "/xtal_expr";
    {
        // The inner block closes the stream before cc opens the file; without it part of the
        // program could still sit in the buffer.
        std::ofstream out(c);
        out << "#include <stdio.h>\nint main(void) {\n";
        for (size_t i = 0; i + 1 < sizeof kExpressions / sizeof *kExpressions; ++i)
            out << "    printf(\"%lld\\n\", (long long)(" << kExpressions[i] << "));\n";
        out << "    return 0;\n}\n";
    }
    std::vector<long long> v;
    // With -fwrapv signed overflow wraps, so 0x7fffffff+1 is -2147483648 in the host program too.
    // A failed build answers an empty vector, which the size check in the first test turns into a
    // failure.
    if (std::system(("cc -fwrapv -w -o " + exe + " " + c).c_str()) != 0) return v;
    FILE* p = popen(exe.c_str(), "r");
    long long x;
    while (p && std::fscanf(p, "%lld", &x) == 1) v.push_back(x);
    if (p) pclose(p);
    return v;
}

class Scope : public ExprScope {
  public:
    bool reg(const std::string& r, uint32_t& v) override {
        // The comma operator stores the value and then yields true; an unlisted register leaves v
        // untouched.
        if (r == "eax") return v = 0x11223344, true;
        if (r == "esp") return v = 0x0012ff00, true;
        return false;
    }
    bool name(const std::string& n, int32_t& v) override {
        if (n == "i") return v = 2, true;
        if (n == "count_1") return v = -3, true;
        return false;
    }
};

}  // namespace

TEST(Expression, ValuesAgreeWithTheHostCCompiler) {
    auto expected = hostValues();
    const size_t n = sizeof kExpressions / sizeof *kExpressions - 1;
    ASSERT_EQ(expected.size(), n);
    ExprScope none;
    for (size_t i = 0; i < n; ++i) {
        ExprResult r = evaluateExpression(kExpressions[i], none);
        ASSERT_TRUE(r.ok) << kExpressions[i] << ": " << r.text;
        // The value holds the low 32 bits while the text follows the C type: for 0xffffffff the
        // host prints 4294967295, so value must be -1 and text "4294967295".
        EXPECT_EQ(r.value, int32_t(expected[i])) << kExpressions[i];
        EXPECT_EQ(r.text, std::to_string(expected[i])) << kExpressions[i];
    }
}

TEST(Expression, NamesAndRegistersComeFromTheScope) {
    Scope s;
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"i == 2", 1}, {"i*10+count_1", 17}, {"$eax", 0x11223344},
                 {"$esp+4", 0x0012ff04}, {"i", 2}, {"(i)", 2}};
    for (auto c : cases) {
        ExprResult r = evaluateExpression(c.text, s);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
}

TEST(Expression, FailuresSayWhy) {
    Scope s;
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1/0", "division by zero"},   {"5%(2-2)", "division by zero"},
        {"nosuch+1", "unknown symbol nosuch"}, {"$ebx", "no register $ebx"},
        {"(1+2", "')' expected"},      {"1 +", "unexpected end"},
        {"1 ? 2 : 3", "syntax error at '? 2 : 3'"}, {"0x", "hex digits expected"},
        {"12ab", "bad number"},        {"99999999999", "number too large"},
        {"'a", "' expected"},          {"", "unexpected end"},
    };
    for (auto c : cases) {
        ExprResult r = evaluateExpression(c.text, s);
        EXPECT_FALSE(r.ok) << c.text;
        // A failed result carries its message in text, the field that holds the printed value on
        // success.
        EXPECT_EQ(r.text, c.error) << c.text;
    }
    // A run of 5000 minus signs must end in a failed result; its message is not compared.
    std::string deep(5000, '-');
    EXPECT_FALSE(evaluateExpression(deep + "1", s).ok);
}
