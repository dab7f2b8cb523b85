// Java values over a fake virtual machine: type and value texts of every kind, members of
// objects and classes, and new values parsed, range-checked and written as whole slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FakeJavaVm.h"
#include "JavaNumberText.h"
#include "JavaValues.h"

using namespace dbk;
using namespace dbktest;

namespace {

class JavaValuesTest : public ::testing::Test {
  protected:
    // The order of building matters: a class needs its superclass's handle, and an object needs
    // its class. The resulting object has one field of every kind, so that most tests can work
    // from it.
    void SetUp() override {
        objectClass = b.build({"java/lang/Object", "Object.java"});
        ClassSpec str{"java/lang/String", "String.java", objectClass.handle};
        str.fields = {{"value", "[C", 0x12, 0}, {"offset", "I", 0x12, 4}, {"count", "I", 0x12, 8}};
        stringClass = b.build(str);
        ClassSpec integer{"java/lang/Integer", "Integer.java", objectClass.handle};
        integer.fields = {{"MAX_VALUE", "I", 0x19, 0x7fffffff}, {"value", "I", 0x12, 0}};
        integerClass = b.build(integer);
        ClassSpec base{"Base", "Base.java", objectClass.handle};
        base.fields = {{"inh", "I", 0, 0}};
        baseClass = b.build(base);
        ClassSpec p{"P", "P.java", baseClass.handle};
        // The fourth value is the byte offset in the object, or the value itself for the static
        // sta. Offsets start at 4 because the inherited inh takes the first word, and j and d take
        // two words each.
        p.fields = {{"b", "B", 0, 4},
                    {"s", "S", 0, 8},
                    {"c", "C", 0, 12},
                    {"z", "Z", 0, 16},
                    {"i", "I", 0, 20},
                    {"j", "J", 0, 24},
                    {"f", "F", 0, 32},
                    {"d", "D", 0, 36},
                    {"str", "Ljava/lang/String;", 0, 44},
                    {"arr", "Ljava/lang/Object;", 0, 48},
                    {"boxed", "Ljava/lang/Integer;", 0, 52},
                    {"nul", "Ljava/lang/Object;", 0, 56},
                    {"empty", "[I", 0, 60},
                    {"sta", "I", 0x8, 7}};
        pClass = b.build(p);
        for (const FakeClass* c : {&objectClass, &stringClass, &integerClass, &baseClass, &pClass})
            files.addClass(c->record);

        std::u16string text = u"a\tb\u00e9";
        // The string is a window into a larger array: offset 2 and count 4 select the middle, and
        // a reader that ignored either would show the x or y padding.
        uint32_t chars = b.chars(u"xx" + text + u"yy");
        uint32_t string = b.object(stringClass, {chars, 2, uint32_t(text.size())});
        int32_t ints[3] = {10, 20, 30};
        // The first argument is the element type in the numbering of the newarray instruction,
        // where 10 is int and 8 is byte.
        uint32_t arr = b.array(10, 3, ints, sizeof ints);
        uint32_t boxed = b.object(integerClass, {42});
        uint32_t empty = b.array(10, 0, nullptr, 0);
        // 2^32 + 5 has 5 in the low word and 1 in the high word, so a reader that lost the upper
        // half would show 5 instead of 4294967301.
        uint64_t j = (uint64_t(1) << 32) + 5;
        double d = 2.0;
        float f = 1.5f;
        uint32_t fw, dw[2];
        std::memcpy(&fw, &f, 4);
        std::memcpy(dw, &d, 8);
        // The words follow the field offsets divided by 4: inh is word 0, b word 1, str word 11
        // and empty word 15. Byte and short values fill a whole word with their sign extended.
        object = b.object(pClass, {3, 0xffffffff, uint32_t(-300), 'A', 1, 123456, uint32_t(j),
                                   uint32_t(j >> 32), fw, dw[0], dw[1], string, arr, boxed, 0, empty});
    }

    // The object as a local variable in a 4-byte slot.
    JavaVarInfo local(uint32_t handle) {
        JavaVarInfo v;
        v.name = "p";
        v.descriptor = "LP";
        v.flags = JavaVarInfo::LOCAL | JavaVarInfo::OBJECT;
        // The location is the address of the slot that holds the handle, not the handle itself, so
        // reading the object takes one step more.
        v.location = vm.alloc(4, 4);
        v.located = true;
        vm.put32(v.location, handle);
        return v;
    }

    // Each member is built from those above it, files from vm and host and values from files, so
    // this order must be kept.
    FakeJavaVm vm;
    FakeClassBuilder b{vm};
    NoHost host;
    JavaFiles files{vm, &host};
    JavaValues values{files};
    FakeClass objectClass, stringClass, integerClass, baseClass, pClass;
    uint32_t object = 0;
};

TEST_F(JavaValuesTest, MembersShowTheirTypeAndValueTexts) {
    JavaVarInfo p = local(object);
    ASSERT_EQ(values.memberCount(p), 15u);  // 13 own and 1 static, then the inherited one
    // The rows stand in the order in which members are numbered: own instance fields, the own
    // static, then the inherited field. Hex shows small integers as full 32-bit words, so -300 is
    // 0xfffffed4, while boolean, float and double texts do not change.
    struct Row {
        const char* name;
        const char* type;
        const char* value;
        const char* hex;
        int32_t kind;
    } rows[] = {
        {"b", "byte", "-1", "0xffffffff", 8},
        {"s", "short", "-300", "0xfffffed4", 8},
        {"c", "char", "'A'", "\\u0041", 8},
        {"z", "boolean", "true", "true", 8},
        {"i", "int", "123456", "0x1e240", 8},
        {"j", "long", "4294967301", "0x100000005", 8},
        {"f", "float", "1.5", "1.5", 8},
        {"d", "double", "2.0", "2.0", 8},
        {"str", "String", "\"a\\tb\xc3\xa9\"", "\"a\\tb\xc3\xa9\"", 0},
        {"arr", "int[3]", "{...}", "{...}", 2},
        {"boxed", "Integer", "42", "0x2a", 0},
        {"nul", "Object", "null", "null", 0},
        {"empty", "int[0]", "{}", "{}", 2},
        {"sta", "int", "7", "0x7", 8},
        {"inh", "int", "3", "0x3", 8},
    };
    for (uint32_t i = 0; i < 15; ++i) {
        JavaVarInfo* m = values.member(p, i);
        ASSERT_TRUE(m);
        const Row& r = rows[i];
        EXPECT_EQ(m->name, r.name);
        // The details must be set up before the type text is compared: arr is declared as Object,
        // and only a look at the array itself turns that into int[3].
        values.setUpDetails(*m);
        std::string text, hex;
        ASSERT_TRUE(values.format(*m, false, text)) << r.name;
        ASSERT_TRUE(values.format(*m, true, hex)) << r.name;
        EXPECT_EQ(JavaValues::typeText(*m), r.type) << r.name;
        EXPECT_EQ(text, r.value) << r.name;
        EXPECT_EQ(hex, r.hex) << r.name;
        EXPECT_EQ(JavaValues::displayKind(*m), r.kind) << r.name;
    }
    std::string text;
    ASSERT_TRUE(values.format(p, false, text));
    EXPECT_EQ(text, "{...}");
    EXPECT_EQ(JavaValues::typeText(p), "P");
}

TEST_F(JavaValuesTest, ArrayElementsAndAClassValuesStatics) {
    JavaVarInfo p = local(object);
    values.memberCount(p);
    // Index 9 is arr in the order of P's fields. The copy can be refined by setUpDetails without
    // changing the member kept for p.
    JavaVarInfo arr = *values.member(p, 9);
    values.setUpDetails(arr);
    EXPECT_EQ(arr.descriptor, "[I");  // the dynamic type replaces Object
    ASSERT_EQ(values.memberCount(arr), 3u);
    JavaVarInfo* e = values.member(arr, 1);
    std::string text;
    ASSERT_TRUE(values.format(*e, false, text));
    EXPECT_EQ(e->name, "[1]");
    EXPECT_EQ(text, "20");
    // Valid indexes end at 2 for three elements, and an index equal to the length gives null.
    EXPECT_EQ(values.member(arr, 3), nullptr);
    JavaVarInfo cv = JavaValues::classValue(files.classByName("java.lang.Integer"));
    // A class value has no object behind it, so the instance field value of Integer cannot be
    // shown and only MAX_VALUE is left.
    ASSERT_EQ(values.memberCount(cv), 1u);  // statics only
    EXPECT_EQ(values.member(cv, 0)->name, "MAX_VALUE");
    EXPECT_EQ(JavaValues::typeText(cv), "class");
    // Without superclasses the inherited field goes.
    values.setInclude(p, false, true);
    // The earlier count of 15 must not be reused after the setting changes: it loses inh and
    // becomes 14.
    EXPECT_EQ(values.memberCount(p), 14u);
}

TEST_F(JavaValuesTest, AnArrayOfObjectsNamesItsElementClass) {
    uint32_t s1 = b.object(stringClass, {0, 0, 0});
    uint32_t elems[2] = {s1, 0};
    uint32_t arr = b.array(2, 2, elems, sizeof elems, stringClass.handle);
    JavaVarInfo v = local(arr);
    v.descriptor = "Ljava.lang.Object";
    values.setUpDetails(v);
    // The declared Object gives way to an array type made from the element class, written like all
    // stored descriptors without a closing semicolon.
    EXPECT_EQ(v.descriptor, "[Ljava.lang.String");
    EXPECT_EQ(JavaValues::typeText(v), "String[2]");
    // member is called without memberCount before it, so it has to make the member list itself.
    JavaVarInfo* e = values.member(v, 1);
    std::string text;
    ASSERT_TRUE(values.format(*e, false, text));
    EXPECT_EQ(text, "null");
}

TEST_F(JavaValuesTest, AStringLongerThanTheLimitIsCutWithAMark) {
    uint32_t chars = b.chars(std::u16string(5000, u'x'));
    uint32_t str = b.object(stringClass, {chars, 0, 5000});
    JavaVarInfo v = local(str);
    v.descriptor = "Ljava.lang.String";
    std::string text;
    ASSERT_TRUE(values.format(v, false, text));
    // The mark stands inside the closing quote, after exactly kTextChars characters.
    EXPECT_EQ(text, "\"" + std::string(JavaLimits::kTextChars, 'x') + "...\"");
    // A count past the array's end shows what the array holds.
    vm.put32(vm.get32(str) + 8, 0x7fffffff);
    // The array holds 5000 characters, so from 4998 only two remain. Adding the offset to the
    // count 0x7fffffff would overflow a signed 32-bit sum, so the limit has to come from what is
    // left in the array.
    vm.put32(vm.get32(str) + 4, 4998);
    JavaVarInfo w = local(str);
    w.descriptor = "Ljava.lang.String";
    ASSERT_TRUE(values.format(w, false, text));
    EXPECT_EQ(text, "\"xx\"");
}

TEST(JavaNumberText, DoubleAndFloatTexts) {
    EXPECT_EQ(formatJavaDouble(2.0), "2.0");
    // The sign of negative zero must survive, though it compares equal to 0.0. Plain whole numbers
    // get .0 added, but a text in exponent form such as 1e+06 does not.
    EXPECT_EQ(formatJavaDouble(-0.0), "-0.0");
    EXPECT_EQ(formatJavaDouble(1e6), "1e+06");
    EXPECT_EQ(formatJavaDouble(0.25), "0.25");
    EXPECT_EQ(formatJavaDouble(INFINITY), "Infinity");
    EXPECT_EQ(formatJavaDouble(-INFINITY), "-Infinity");
    EXPECT_EQ(formatJavaDouble(std::nan("")), "NaN");
    EXPECT_EQ(formatJavaFloat(1.5f), "1.5");
    EXPECT_EQ(formatJavaFloat(3.0f), "3.0");
    // The smallest long has no positive counterpart in 64 bits, so a formatter that simply negates
    // it would overflow.
    EXPECT_EQ(formatJavaLong(INT64_MIN, false), "-9223372036854775808");
    EXPECT_EQ(formatJavaLong(INT64_MAX, false), "9223372036854775807");
    EXPECT_EQ(formatJavaLong(-1, true), "0xffffffffffffffff");
    EXPECT_EQ(formatJavaLong((int64_t(1) << 32) + 5, true), "0x100000005");
}

// A new value written into a slot of the kind's local: what the slot holds afterwards.
TEST_F(JavaValuesTest, NewValuesAreRangeCheckedAndWrittenAsWholeSlots) {
    // On failure after equals before, since a refused text must leave the slot alone. Decimal
    // input is checked against the kind's range, but hex is taken as a 32-bit pattern: for a byte
    // 0xffffffff is -1 and passes, while 0xff is 255 and fails. Writing 5 over 0xffffffff must
    // give 5; storing one byte would leave 0xffffff05.
    struct Case {
        char kind;
        uint32_t before;
        const char* text;
        bool ok;
        uint32_t after;
    } cases[] = {
        {'B', 0xffffffff, "5", true, 5},
        {'B', 0, "300", false, 0},
        {'B', 0, "-129", false, 0},
        {'B', 0, "-128", true, 0xffffff80},
        {'B', 0, "0xffffffff", true, 0xffffffff},
        {'B', 0, "0xff", false, 0},
        {'S', 0, "32768", false, 0},
        {'S', 0, "-32768", true, 0xffff8000},
        {'S', 0, "0x7fff", true, 0x7fff},
        {'I', 0, "2147483648", false, 0},
        {'I', 0, "-2147483648", true, 0x80000000},
        {'I', 0, "0x80000000", true, 0x80000000},
        {'I', 0, "017", true, 15},
        {'I', 9, "12abc", false, 9},
        {'I', 9, "", false, 9},
        {'I', 9, "99999999999999999999999", false, 9},
        {'Z', 0, "2", false, 0},
        {'Z', 0, "1", true, 1},
        {'Z', 0, "yes", true, 1},
        {'Z', 1, "No", true, 0},
        {'Z', 1, "TRUE", true, 1},
        {'Z', 0, "maybe", false, 0},
        {'C', 0xffffffff, "65", true, 65},
        {'C', 0, "'B'", true, 66},
        {'C', 0, "\\u00e9", true, 0xe9},
        {'C', 0, "\xc3\xa9", true, 0xe9},
        {'C', 0, "0x10000", false, 0},
        {'C', 0, "ab", false, 0},
        {'F', 0, "1e39", false, 0},
        {'F', 0, "3.25", true, 0x40500000},
        {'F', 0, "-Infinity", true, 0xff800000},
    };
    for (const Case& c : cases) {
        JavaVarInfo v;
        v.name = "x";
        v.descriptor = std::string(1, c.kind);
        v.flags = JavaVarInfo::LOCAL;
        v.location = vm.alloc(8, 4);
        v.located = true;
        vm.put32(v.location, c.before);
        // The word behind the slot is a guard: it shows that a value of one word does not spill
        // into the next slot.
        vm.put32(v.location + 4, 0xA5A5A5A5);
        EXPECT_EQ(values.parse(v, c.text), c.ok) << c.kind << " " << c.text;
        EXPECT_EQ(vm.get32(v.location), c.after) << c.kind << " " << c.text;
        EXPECT_EQ(vm.get32(v.location + 4), 0xA5A5A5A5u) << c.kind << " " << c.text;
    }
}

TEST_F(JavaValuesTest, LongsAndDoublesAreExactOver64Bits) {
    // Rows that fail expect 0, which is what the newly allocated slot holds before anything is
    // written. Passing an integer through a double would lose the last digits of
    // 9223372036854775807, so the bits are compared exactly. The octal row has one bit from its
    // leading 1 and 63 from 21 sevens, 64 in all.
    struct Case {
        char kind;
        const char* text;
        bool ok;
        uint64_t bits;
    } cases[] = {
        {'J', "9223372036854775807", true, 0x7fffffffffffffffull},
        {'J', "-9223372036854775808", true, 0x8000000000000000ull},
        {'J', "9223372036854775808", false, 0},
        {'J', "0x8000000000000000", true, 0x8000000000000000ull},
        {'J', "0xffffffff", true, 0xffffffffull},
        {'J', "0x10000000000000000", false, 0},
        {'J', "01777777777777777777777", true, 0xffffffffffffffffull},
        {'J', "1e3", true, 1000},
        {'J', "-4294967301", true, uint64_t(-4294967301ll)},
        {'D', "2.5", true, 0x4004000000000000ull},
        {'D', "Infinity", true, 0x7ff0000000000000ull},
        {'D', "x", false, 0},
    };
    for (const Case& c : cases) {
        JavaVarInfo v;
        v.descriptor = std::string(1, c.kind);
        v.flags = JavaVarInfo::LOCAL;
        v.location = vm.alloc(8, 8);
        v.located = true;
        EXPECT_EQ(values.parse(v, c.text), c.ok) << c.text;
        uint64_t got = 0;
        vm.readRaw(v.location, &got, 8);
        EXPECT_EQ(got, c.bits) << c.text;
        // Accepted longs are also formatted again, and the text must be plain decimal whatever
        // form was typed: 1e3 comes back as 1000.
        if (c.ok && c.kind == 'J') {
            std::string back;
            ASSERT_TRUE(values.format(v, false, back));
            EXPECT_EQ(back, std::to_string(int64_t(c.bits)));
        }
    }
}

TEST_F(JavaValuesTest, ArrayElementsKeepTheirSizeAndStaticsTheirWord) {
    int8_t bytes[4] = {1, 2, 3, 4};
    JavaVarInfo v = local(b.array(8, 4, bytes, 4));
    v.descriptor = "[B";
    JavaVarInfo* e = values.member(v, 1);
    ASSERT_TRUE(e);
    // Unlike a local, an array element is as wide as its type. Writing a whole word for this byte
    // would also change elements 2 and 3.
    EXPECT_TRUE(values.parse(*e, "-1"));
    uint8_t after[4];
    // Two steps lead from the variable to the bytes: the slot holds the handle, and the handle's
    // first word holds the address of the data.
    vm.readRaw(vm.get32(vm.get32(v.location)), after, 4);
    EXPECT_EQ(after[0], 1);
    EXPECT_EQ(after[1], 0xff);
    EXPECT_EQ(after[2], 3);
    // A static int in the field array changes in place.
    JavaClass* pc = files.classByName("P");
    ASSERT_TRUE(files.readFields(pc));
    // sta is the only static, and statics go last, so back() finds it once readFields has filled
    // the list.
    JavaVarInfo sta = pc->fields.back();
    EXPECT_TRUE(values.parse(sta, "-2"));
    // In the virtual machine's array sta is record 13, after the 13 instance fields, and its value
    // word must now hold -2 as 0xfffffffe.
    EXPECT_EQ(vm.get32(pClass.fieldArray + 13 * kFieldStride + kFieldValue), 0xfffffffeu);
}

}  // namespace
