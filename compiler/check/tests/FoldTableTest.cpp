// FoldTableTest: ConstantFolder against results the Java virtual machine computed
// (data/fold/fold-table.txt, written by data/fold/FoldTableGenerator.java).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CheckTestEnvironment.h"
#include "ConstantFolder.h"
#include "JavaNumbers.h"
#include "PrimitiveType.h"
#include "TypeEnvironment.h"

namespace kavo::test {
namespace {

using namespace TypeTags;
namespace jn = JavaNumbers;

// One operand as the table writes it: a kind letter and the value's text, which constantOf turns
// into a constant.
struct Operand {
    // S means a string here, whereas in a cast operator it means short.
    char kind;  // I C J F D Z S
    std::string text;
};

// Splits a line into words; a quoted string with backslash escapes is one word.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        // The word is cut from the line with its quotes and escapes intact; unquote removes them
        // later.
        size_t start = i;
        if (line[i] == '"') {
            // A backslash skips the character after it, so an escaped quote doesn't end the word.
            // The loop stops only at a closing quote, so each quoted string must have one.
            for (++i; line[i] != '"'; ++i)
                if (line[i] == '\\') ++i;
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ') ++i;
        }
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Expects the quotes that words leaves on, and so runs from the second character to the last but
// one.
std::u16string unquote(const std::string& q) {
    std::u16string s;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        if (q[i] != '\\') {
            s += static_cast<char16_t>(q[i]);
        } else if (q[i + 1] == 'u') {
            // With i on the backslash, the four hex digits are at i + 2 to i + 5. Adding 5 puts i
            // on the last digit, and the loop's own step moves past it.
            s += static_cast<char16_t>(std::stoi(q.substr(i + 2, 4), nullptr, 16));
            i += 5;
        } else {
            // Other escapes stand for the character itself, which suits an escaped quote or
            // backslash. Control characters have to be written in the u form.
            s += static_cast<char16_t>(q[++i]);
        }
    }
    return s;
}

// Maps the letter inside a cast operator, so S is short and B is byte. It is not meant for operand
// kinds, where S is a string.
int tagOf(char kind) {
    switch (kind) {
        case 'I':
            return kInt;
        case 'C':
            return kChar;
        case 'J':
            return kLong;
        case 'F':
            return kFloat;
        case 'D':
            return kDouble;
        case 'Z':
            return kBoolean;
        case 'B':
            return kByte;
        case 'S':
            return kShort;
        default:
            return kClass;
    }
}

Type* constantOf(const Operand& o) {
    switch (o.kind) {
        case 'I':
            return IntConstantType::of(kInt, std::stoi(o.text));
        case 'C':
            return IntConstantType::of(kChar, std::stoi(o.text));
        case 'Z':
            return IntConstantType::of(kBoolean, std::stoi(o.text));
        case 'J':
            return LongConstantType::of(kLong, std::stoll(o.text));
        case 'F':
            // Floats and doubles are written as hex bit patterns, so that negative zero, NaN and
            // the last bit of a fraction survive the trip through text.
            return FloatConstantType::of(
                kFloat, jn::floatFromBits(static_cast<uint32_t>(std::stoul(o.text, nullptr, 16))));
        case 'D':
            return DoubleConstantType::of(kDouble,
                                          jn::doubleFromBits(std::stoull(o.text, nullptr, 16)));
        default:
            return StringConstantType::of(kClass, unquote(o.text));
    }
}

// Typecode of binary numeric promotion: int 0, long 1, float 2, double 3.
int typecode(char kind) {
    // Char and boolean get 0 as well: a char is promoted to int, and operators on booleans mostly
    // return before this matters.
    return kind == 'J' ? 1 : kind == 'F' ? 2 : kind == 'D' ? 3 : 0;
}

// The position is used as an offset in opcode arithmetic, so it matters where each operator stands
// in its list. Returns -1 when the list doesn't have it.
int indexIn(const std::vector<std::string>& ops, const std::string& op) {
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i] == op) return static_cast<int>(i);
    return -1;
}

// The opcode the predefined operator of `op` on these operand kinds carries (the JVM
// instruction, a compare instruction times 512 plus the branch, or a pseudo-opcode), and the
// result's tag.
std::pair<int, int> binaryOperator(const std::string& op, char a, char b) {
    // These lists follow the order of the JVM instructions. Reordering one would silently give
    // wrong opcodes.
    static const std::vector<std::string> arith = {"+", "-", "*", "/", "%"};
    static const std::vector<std::string> bits = {"&", "|", "^"};
    static const std::vector<std::string> shifts = {"<<", ">>", ">>>"};
    static const std::vector<std::string> compare = {"==", "!=", "<", ">=", ">", "<="};
    // One string operand is enough to make + a concatenation, so this comes before any numeric
    // rule. Other operators on strings are reference comparisons: 165 for equal, 166 for not
    // equal.
    if (a == 'S' || b == 'S') {
        if (op == "+") return {ConstantFolder::kStringConcat, kClass};
        return {op == "==" ? 165 : 166, kBoolean};
    }
    // Must come before the numeric rules, which would treat a boolean as an int and give &, | and
    // ^ an int result.
    if (a == 'Z') {
        if (op == "&&") return {ConstantFolder::kCondAnd, kBoolean};
        if (op == "||") return {ConstantFolder::kCondOr, kBoolean};
        if (op == "==") return {159, kBoolean};
        if (op == "!=") return {160, kBoolean};
        return {126 + 2 * indexIn(bits, op), kBoolean};
    }
    // Only the left operand decides the type of a shift, so this comes before the promotion of
    // both. For >>> on a long: 120 + 2 * 2 + 1 = 125, result long, whatever the kind of the
    // distance.
    if (int i = indexIn(shifts, op); i >= 0)
        return {120 + 2 * i + typecode(a), a == 'J' ? kLong : kInt};
    int m = std::max(typecode(a), typecode(b));
    static const int resultTags[] = {kInt, kLong, kFloat, kDouble};
    // Four typed variants per operator. An int times a double gives m = 3 and 96 + 4 * 2 + 3 =
    // 107, the double multiplication.
    if (int i = indexIn(arith, op); i >= 0) return {96 + 4 * i + m, resultTags[m]};
    if (int i = indexIn(bits, op); i >= 0) return {126 + 2 * i + m, resultTags[m]};
    int c = indexIn(compare, op);
    // Ints compare and branch in one instruction: < is 159 + 2 = 161. Other types need a compare
    // instruction first.
    if (m == 0) return {159 + c, kBoolean};
    // The two float compare instructions differ only for NaN. For < and <= the one that yields 1
    // is used, for the rest the one that yields -1, so that an ordering test with NaN comes out
    // false.
    bool less = op == "<" || op == "<=";
    int first = m == 1 ? 148 : m == 2 ? (less ? 150 : 149) : (less ? 152 : 151);
    // For < on doubles this is 152 * 512 + 153 + 2 = 77979.
    return {first * 512 + 153 + c, kBoolean};
}

std::pair<int, int> unaryOperator(const std::string& op, char a) {
    int tc = typecode(a);
    static const int resultTags[] = {kInt, kLong, kFloat, kDouble};
    if (op == "!") return {ConstantFolder::kBoolNot, kBoolean};
    // There is nothing to compute, but the operand is still promoted, so plus on a char gives an
    // int.
    if (op == "+") return {0, resultTags[tc]};
    if (op == "-") return {116 + tc, resultTags[tc]};
    // Complement carries the number of exclusive or: 130 for int, 131 for long, as binaryOperator
    // gives for ^.
    return {130 + tc, resultTags[tc]};  // ~
}

// Empty when the result is the expected one, else what differs.
std::string mismatch(Type* result, Type* resultType, const std::vector<std::string>& expected,
                     int expectedTag) {
    // The folder signals that it did not fold by returning the plain result type, so the same
    // pointer is what a throwing case such as a division by zero must give.
    if (expected[0] == "throws") {
        return result == resultType ? "" : "folded although Java throws";
    }
    if (!result->isPrimitive()) return "not folded";
    // Checked before the value, since an int 1 where a long 1 is due would otherwise pass.
    if (result->tag != expectedTag) return "tag " + std::to_string(result->tag);
    auto* c = static_cast<PrimitiveType*>(result);
    const std::string& v = expected[1];
    bool same;
    switch (expected[0][0]) {
        case 'J':
            same = c->longValue() == std::stoll(v);
            break;
        case 'F': {
            float e = jn::floatFromBits(static_cast<uint32_t>(std::stoul(v, nullptr, 16)));
            // Any NaN matches any other. Everything else is compared by bits, because == would
            // take 0.0 and -0.0 for equal.
            same = (e != e && c->floatValue() != c->floatValue()) ||
                   jn::floatBits(e) == jn::floatBits(c->floatValue());
            break;
        }
        case 'D': {
            double e = jn::doubleFromBits(std::stoull(v, nullptr, 16));
            same = (e != e && c->doubleValue() != c->doubleValue()) ||
                   jn::doubleBits(e) == jn::doubleBits(c->doubleValue());
            break;
        }
        case 'S':
            same = c->stringValue() == unquote(v);
            break;
        default:
            same = c->intValue() == std::stoi(v);
            break;
    }
    return same ? "" : "value differs";
}

class FoldTableTest : public CheckTest {};

TEST_F(FoldTableTest, EveryOperatorAndCastFoldsAsJavaComputes) {
    std::ifstream in(KAVO_TEST_DATA "/fold/fold-table.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0, failures = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> w = words(line);
        size_t arrow = 0;
        while (w[arrow] != "=>") ++arrow;
        std::vector<std::string> expected(w.begin() + static_cast<long>(arrow) + 1, w.end());
        std::vector<Operand> operands;
        for (size_t i = 1; i + 1 < arrow; i += 2) operands.push_back({w[i][0], w[i + 1]});
        const std::string& op = w[0];
        Type* result;
        Type* resultType;
        int expectedTag;
        // A cast such as "(B)" also has one operand, so it must be recognised before the unary
        // case.
        if (op[0] == '(' && op.size() == 3) {
            expectedTag = tagOf(op[1]);
            resultType = TypeEnvironment::typeByTag[expectedTag];
            result = ConstantFolder::coerce(constantOf(operands[0]), resultType);
        } else if (operands.size() == 1) {
            auto [opcode, tag] = unaryOperator(op, operands[0].kind);
            resultType = TypeEnvironment::typeByTag[tag];
            expectedTag = tag;
            result = ConstantFolder::foldUnary(0, constantOf(operands[0]), opcode, resultType);
        } else {
            auto [opcode, tag] = binaryOperator(op, operands[0].kind, operands[1].kind);
            resultType = TypeEnvironment::typeByTag[tag];
            expectedTag = tag;
            result = ConstantFolder::foldBinary(0, constantOf(operands[0]), constantOf(operands[1]),
                                                opcode, resultType);
        }
        ++cases;
        std::string why = mismatch(result, resultType, expected, expectedTag);
        // The counter moves only for a mismatch. The first 20 are printed with their table line;
        // later ones are just counted, so a broad failure doesn't flood the output.
        if (!why.empty() && ++failures <= 20) ADD_FAILURE() << line << ": " << why;
    }
    EXPECT_EQ(failures, 0);
    // Keeps a cut-off or empty table from passing with hardly any cases run.
    EXPECT_GT(cases, 10000);
}

TEST_F(FoldTableTest, StringConstantStaysConstantOnlyWhenCastToString) {
    Type* text = StringConstantType::of(kClass, u"ab");
    Type* string = TypeEnvironment::typeByTag[kClass];
    // Compared by pointer: the constant itself has to come back, not the plain type.
    EXPECT_EQ(ConstantFolder::coerce(text, string), text);
    // Object has the same tag as String, so the tag alone can't decide whether the constant
    // survives the cast.
    Type* object = new Type(kClass, nm("java.lang.Object"));
    EXPECT_EQ(ConstantFolder::coerce(text, object), object);
    Type* boolean = TypeEnvironment::typeByTag[kBoolean];
    Type* yes = IntConstantType::of(kBoolean, 1);
    EXPECT_EQ(ConstantFolder::coerce(yes, boolean), yes);
}

}  // namespace
}  // namespace kavo::test
