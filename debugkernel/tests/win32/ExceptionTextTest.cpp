// Exception descriptions: known codes, access kinds, unknown codes and short buffers.
#include <gtest/gtest.h>

#include "ExceptionText.h"

// Compares whole texts from describeException, so wording, lowercase hex and the lack of zero
// padding are all fixed by the table. For 0xC0000005, p0 picks the access kind (0 read, 1 write, 8
// comes out as other) and p1 is the address named last.
TEST(ExceptionText, DescribesEachKindOfException) {
    const struct {
        uint32_t code, address, p0, p1;
        const char* text;
    } cases[] = {
        {0x80000003, 0x401000, 0, 0, "breakpoint exception at 0x401000"},
        {0x80000004, 0x401002, 0, 0, "single step at 0x401002"},
        {0xC0000094, 0x40abcd, 0, 0, "integer divide by zero at 0x40abcd"},
        {0xC0000005, 0x401010, 0, 0x10, "access violation at 0x401010: read of address 0x10"},
        {0xC0000005, 0x401010, 1, 0x20, "access violation at 0x401010: write of address 0x20"},
        {0xC0000005, 0x401010, 8, 0x401010,
         "access violation at 0x401010: other of address 0x401010"},
        {0xC0000025, 0x7, 0, 0, "non-continuable exception at 0x7"},
        {0xE0000001, 0x77001234, 0, 0,
         "application-defined exception (code 0xe0000001) at 0x77001234"},
        {0xCAFEDEAD, 0x1, 0, 0, "application-defined exception (code 0xcafedead) at 0x1"},
    };
    for (auto& c : cases) {
        char buf[96];
        dbk::describeException(c.code, c.address, c.p0, c.p1, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
    }
}

// Twelve bytes hold the 11 characters of "breakpoint " plus the terminating zero, so a cut text
// must still be terminated.
TEST(ExceptionText, CutsToTheBuffer) {
    char buf[12];
    dbk::describeException(0x80000003, 0x401000, 0, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "breakpoint ");
}
