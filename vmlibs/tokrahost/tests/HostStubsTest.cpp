// Tests of tokrahost's stubs and JavaStringToAnsi over hand-made handles, Strings and arrays.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "JavaStringToAnsi.h"
#include "VmObjects.h"

using tokrahost::JavaHandle;
using tokrahost::JavaStringBody;

extern "C" {
// As the tests below check, a stub takes its arguments from the slots at p, writes its result over
// them from p on and returns the slot after the result: p + 2 for a long, p + 1 for a reference or
// an int.
uint32_t* Java_tessaly_compiler_util_Host_dosTime2timeStamp_stub(uint32_t* p);
uint32_t* Java_tessaly_compiler_util_Host_fileTimeStamp_stub(uint32_t* p);
uint32_t* Java_tessaly_compiler_util_Host_getSourcePath_stub(uint32_t* p);
uint32_t* Java_tessaly_compiler_util_Host_inflateFully_stub(uint32_t* p);
uint32_t* Java_tessaly_compiler_util_Host_nowTimeStamp_stub(uint32_t* p);
uint32_t* Java_tessaly_compiler_util_Host_timeStampOffset_stub(uint32_t* p);
}

namespace {

// The virtual machine's makeJavaString, as the stubs import it: records its arguments.
std::string gMadeText;
// -1 is no possible text length, so a test that resets it first can tell "not called" from a call
// with an empty text.
int gMadeLength = -1;
JavaHandle gMadeString{nullptr, 0};

// Copies exactly `length` bytes, so a wrong length shows up in gMadeText too. The returned handle
// has a fixed address that a test can compare with the result slot.
JavaHandle* recordMakeJavaString(const char* text, int length) {
    gMadeText.assign(text, length);
    gMadeLength = length;
    return &gMadeString;
}

}  // namespace

// The import slot that the stubs call through (__imp__makeJavaString).
extern "C" {
// 32-bit x86 puts one more underscore before a C name, which makes this variable the symbol
// __imp__makeJavaString.
void* _imp__makeJavaString = reinterpret_cast<void*>(&recordMakeJavaString);
}

namespace {

// The reverse of handleAt. The round trip holds only where addresses fit in 32 bits.
uint32_t word(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// A String over a char array of its own, `offset` and `count` as given.
struct HandMadeString {
    // The handles and the body point into this object's own members, so it must stay where it was
    // built: a copy would still refer to the original's parts.
    std::u16string chars;
    JavaHandle array{nullptr, 0};
    JavaStringBody body{};
    JavaHandle handle{nullptr, 0};

    HandMadeString(std::u16string text, int32_t offset, int32_t count) : chars(std::move(text)) {
        // The length goes in from bit 5 up and arrayLength shifts the low five bits out: 4
        // characters give 4 << 5 | 5 = 133, and 133 >> 5 is 4 again.
        array = {chars.data(), static_cast<uint32_t>(chars.size()) << 5 | 5};
        body = {&array, offset, count};
        handle = {&body, 0};
    }
};

std::string ansi(const JavaHandle* string) {
    char buffer[tokrahost::kAnsiBufferSize];
    // The filler makes a misplaced NUL visible, since leftover X characters would then appear in
    // the returned text.
    std::fill(buffer, buffer + sizeof buffer, 'X');
    tokrahost::JavaStringToAnsi(string, buffer);
    return buffer;
}

TEST(JavaStringToAnsiTest, LongestNameThatFitsAndTheFirstThatDoesNot) {
    HandMadeString fits(std::u16string(511, u'a'), 0, 511);
    EXPECT_EQ(ansi(&fits.handle), std::string(511, 'a'));
    // On failure the count is 0, so the closing NUL lands on buffer[0] and hides anything already
    // written.
    HandMadeString tooLong(std::u16string(512, u'b'), 0, 512);
    EXPECT_EQ(ansi(&tooLong.handle), "");
    // Only the string's own characters count, not the whole array.
    HandMadeString inner(u"qq" + std::u16string(511, u'c') + u"qqqq", 2, 511);
    EXPECT_EQ(ansi(&inner.handle), std::string(511, 'c'));
}

TEST(JavaStringToAnsiTest, OffsetAndCount) {
    HandMadeString s(u"xyzC:\\dir\\A.javaqq", 3, 13);
    EXPECT_EQ(ansi(&s.handle), "C:\\dir\\A.java");
    // WideCharToMultiByte treats a source length of 0 as an error and returns 0, which still ends
    // in the empty text.
    HandMadeString empty(u"abc", 1, 0);
    EXPECT_EQ(ansi(&empty.handle), "");
}

TEST(JavaStringToAnsiTest, NullPartsGiveTheEmptyName) {
    EXPECT_EQ(ansi(nullptr), "");
    JavaHandle noBody{nullptr, 0};
    EXPECT_EQ(ansi(&noBody), "");
    HandMadeString noValue(u"name", 0, 4);
    // Changing the member after construction works because the handle points at this same body.
    noValue.body.value = nullptr;
    EXPECT_EQ(ansi(&noValue.handle), "");
    HandMadeString noChars(u"name", 0, 4);
    noChars.array.body = nullptr;
    EXPECT_EQ(ansi(&noChars.handle), "");
}

int64_t longAt(const uint32_t* p) {
    // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Words 0xFFFFFE3E and 0xFFFFFFFF give -450.
    return static_cast<int64_t>(static_cast<uint64_t>(p[1]) << 32 | p[0]);
}

TEST(HostStubsTest, LongResultsAreTwoSlotsLowWordFirst) {
    // The DOS date is in the upper half: 0x0021 is year 0 (1980), month 1, day 1. The result
    // exceeds 2^32, so its high word, 1, must replace 0xDEAD, while 0xBEEF lies past the result
    // and must survive.
    uint32_t slots[3] = {0x00210000, 0xDEAD, 0xBEEF};
    EXPECT_EQ(Java_tessaly_compiler_util_Host_dosTime2timeStamp_stub(slots), slots + 2);
    EXPECT_EQ(longAt(slots), 5980003200LL);  // 1980-01-01 00:00:00, worked out by hand
    EXPECT_EQ(slots[2], 0xBEEFu);

    // -225 is 0xFFFFFF1F in the low slot and all ones in the high one; -450 comes back.
    uint32_t offset[2] = {0xFFFFFF1Fu, 0xFFFFFFFFu};
    // -225 lies exactly halfway between -450 and 0, so this pins down which way a tie goes.
    EXPECT_EQ(Java_tessaly_compiler_util_Host_timeStampOffset_stub(offset), offset + 2);
    EXPECT_EQ(offset[0], 0xFFFFFE3Eu);
    EXPECT_EQ(offset[1], 0xFFFFFFFFu);
    uint32_t big[2] = {0, 1};  // 2^32 = 9544371 * 450 + 346: rounds up to 9544372 * 450
    Java_tessaly_compiler_util_Host_timeStampOffset_stub(big);
    EXPECT_EQ(longAt(big), 4294967400LL);
}

TEST(HostStubsTest, ArgumentlessStubsWriteAtP) {
    uint32_t slots[2] = {0, 0};
    EXPECT_EQ(Java_tessaly_compiler_util_Host_nowTimeStamp_stub(slots), slots + 2);
    // After 2020-01-01 and before 2100-01-01, in 2-second units since 1601.
    EXPECT_GT(longAt(slots), 6611155200LL);
    // Both bounds come from Unix seconds: (1577836800 + 11644473600) / 2 = 6611155200 for 2020,
    // and likewise for 2100. The test therefore depends on the machine's clock being set.
    EXPECT_LT(longAt(slots), 7873459200LL);
}

TEST(HostStubsTest, FileTimeStampOfNullAndMissingNames) {
    // One argument slot comes in but a long goes out, so the array needs room for two. The zero in
    // the first slot is the null reference.
    uint32_t slots[2] = {0, 0};
    EXPECT_EQ(Java_tessaly_compiler_util_Host_fileTimeStamp_stub(slots), slots + 2);
    EXPECT_EQ(longAt(slots), -1);
    HandMadeString missing(u"Z:\\no\\such\\file.java", 0, 20);
    slots[0] = word(&missing.handle);
    Java_tessaly_compiler_util_Host_fileTimeStamp_stub(slots);
    EXPECT_EQ(longAt(slots), -1);
}

TEST(HostStubsTest, SourcePathThroughMakeJavaString) {
    SetEnvironmentVariableA("SOURCEPATH", "src;C:\\lib dir");
    uint32_t slots[1] = {0x12345678};
    gMadeLength = -1;
    EXPECT_EQ(Java_tessaly_compiler_util_Host_getSourcePath_stub(slots), slots + 1);
    EXPECT_EQ(gMadeText, "src;C:\\lib dir");
    EXPECT_EQ(gMadeLength, 14);
    EXPECT_EQ(slots[0], word(&gMadeString));

    // A null value removes the variable from the process environment. The stub must then give a
    // null reference without calling makeJavaString, hence the reset of gMadeLength, which still
    // holds 14.
    SetEnvironmentVariableA("SOURCEPATH", nullptr);
    gMadeLength = -1;
    slots[0] = 0x12345678;
    EXPECT_EQ(Java_tessaly_compiler_util_Host_getSourcePath_stub(slots), slots + 1);
    EXPECT_EQ(slots[0], 0u);
    EXPECT_EQ(gMadeLength, -1);
}

// "0123456789" as raw deflate data, made by Python's zlib (level 9, window bits -15).
const uint8_t kDigitsDeflated[] = {0x33, 0x30, 0x34, 0x32, 0x36, 0x31,
                                   0x35, 0x33, 0xb7, 0xb0, 0x04, 0x00};

struct ByteArray {
    std::vector<uint8_t> bytes;
    JavaHandle handle;
    explicit ByteArray(std::vector<uint8_t> b) : bytes(std::move(b)) {
        // `handle` points into the vector's own storage, so resizing `bytes` later could leave it
        // dangling. Tests alter word1 alone to claim a different length.
        handle = {bytes.data(), static_cast<uint32_t>(bytes.size()) << 5 | 8};
    }
};

uint32_t inflate(JavaHandle* out, JavaHandle* in) {
    // The output array is the first argument and the input the second; the int result replaces the
    // first slot.
    uint32_t slots[2] = {word(out), word(in)};
    EXPECT_EQ(Java_tessaly_compiler_util_Host_inflateFully_stub(slots), slots + 1);
    return slots[0];
}

TEST(HostStubsTest, InflateFullyReadsLengthsFromWordOne) {
    ByteArray in({std::begin(kDigitsDeflated), std::end(kDigitsDeflated)});
    ByteArray out(std::vector<uint8_t>(16, 0xEE));
    // 0x140 is 10 << 5 with the low bits clear. The body really has 16 bytes, so byte 10 keeps its
    // 0xEE only if the length is taken from word1.
    out.handle.word1 = 0x140;  // 10 bytes, whatever the body holds beyond
    EXPECT_EQ(inflate(&out.handle, &in.handle), 1u);
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.begin() + 10), "0123456789");
    EXPECT_EQ(out.bytes[10], 0xEE);
    out.handle.word1 = 9 << 5 | 8;
    // Nine bytes cannot hold the ten digits, so the result is 0; with room for eleven it is 1, so
    // an output that is not filled still counts as success.
    EXPECT_EQ(inflate(&out.handle, &in.handle), 0u);
    out.handle.word1 = 11 << 5 | 8;  // room to spare
    EXPECT_EQ(inflate(&out.handle, &in.handle), 1u);
    in.handle.word1 = 11 << 5 | 8;  // the input cut by one byte
    out.handle.word1 = 0x140;
    EXPECT_EQ(inflate(&out.handle, &in.handle), 0u);
}

TEST(HostStubsTest, InflateFullyWithNullArraysTouchesNothing) {
    ByteArray in({std::begin(kDigitsDeflated), std::end(kDigitsDeflated)});
    ByteArray out(std::vector<uint8_t>(10, 0xEE));
    const std::vector<uint8_t> untouched(10, 0xEE);
    EXPECT_EQ(inflate(nullptr, &in.handle), 0u);
    EXPECT_EQ(inflate(&out.handle, nullptr), 0u);
    // The length is a valid 10, so the null body alone has to be the reason for the refusal.
    JavaHandle noBody{nullptr, 10 << 5 | 8};
    EXPECT_EQ(inflate(&noBody, &in.handle), 0u);
    EXPECT_EQ(inflate(&out.handle, &noBody), 0u);
    EXPECT_EQ(out.bytes, untouched);
}

}  // namespace
