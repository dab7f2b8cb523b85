// An exception event naming a process record is trusted only for one of the live records.
#include <gtest/gtest.h>

#include "RedirectedEvent.h"

namespace {

TEST(RedirectedEvent, OnlyALiveRecordIsAccepted) {
    // Plain ints serve as records because only their addresses are compared.
    int records[3] = {};
    int gone = 0;  // a record no longer in the kernel's list
    const void* live[] = {&records[0], &records[1], &records[2]};
    // Widens an address to the 64-bit form in which an exception parameter arrives.
    auto word = [](const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); };
    // Each refused case departs from the accepted first one in a single respect. The address must
    // equal a list entry exactly, so one byte further in is refused, and with a parameter count of
    // 0 the value is ignored even though it names a live record.
    const struct {
        const char* what;
        bool exception;
        uint32_t code;
        uint32_t params;
        uint64_t param0;
        const void* expected;
    } cases[] = {
        {"the second live record", true, 0xE0010001, 1, word(&records[1]), &records[1]},
        {"the first, with more parameters", true, 0xE0010001, 3, word(&records[0]), &records[0]},
        {"a record that is gone", true, 0xE0010001, 1, word(&gone), nullptr},
        {"inside a record", true, 0xE0010001, 1, word(&records[1]) + 1, nullptr},
        {"no record", true, 0xE0010001, 1, 0, nullptr},
        {"no parameter", true, 0xE0010001, 0, word(&records[1]), nullptr},
        {"another code", true, 0xE0010002, 1, word(&records[1]), nullptr},
        {"an access violation", true, 0xC0000005, 1, word(&records[1]), nullptr},
        {"not an exception event", false, 0xE0010001, 1, word(&records[1]), nullptr},
    };
    for (auto c : cases)
        EXPECT_EQ(dbk::redirectedRecord(c.exception, c.code, c.params, c.param0, live, 3),
                  c.expected)
            << c.what;
    // With a list length of 0 nothing matches, although the array still holds the address.
    EXPECT_EQ(dbk::redirectedRecord(true, 0xE0010001, 1, word(&records[1]), live, 0), nullptr);
}

}  // namespace
