// The backward search for an earlier instruction.
#include <gtest/gtest.h>

#include <string>

#include "CodeBuffer.h"

namespace {

constexpr uint32_t kBase = 0x401000;
AddrValue at(uint32_t a) {
    return flatAddr(a);
}

std::string repeat(const char* hex, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += hex;
    return s;
}

// push ebp; mov ebp,esp; sub esp,0x10; mov eax,1; call +0; ret
const char* kFrame = "55 8B EC 83 EC 10 B8 01 00 00 00 E8 00 00 00 00 C3";

TEST(BackwardSearch, FindsTheNthInstructionBefore) {
    struct Row {
        uint32_t from;
        unsigned count;
        uint32_t want;
        unsigned countAfter;
    };
    const Row rows[] = {
        {kBase + 16, 1, kBase + 11, 1},
        {kBase + 16, 3, kBase + 3, 3},
        {kBase + 16, 5, kBase + 0, 5},
        {kBase + 16, 9, kBase + 0, 5},  // only five before it: the count says so
        {kBase + 0, 1, kBase + 0, 1},   // nothing before: the address itself, count unchanged
    };
    for (const Row& r : rows) {
        CodeBuffer d;
        d.load(kBase, kFrame);
        d.decode(at(r.from));
        unsigned count = r.count;
        EXPECT_EQ(d.prevAddr(count).offset, r.want) << r.from << " " << r.count;
        EXPECT_EQ(count, r.countAfter) << r.from << " " << r.count;
        EXPECT_EQ(d.currentAddr().offset, r.from);  // the current instruction stays
    }
}

TEST(BackwardSearch, GoesOnBeforeTheWindowForLargeCounts) {
    CodeBuffer d;
    d.load(kBase, repeat("90 ", 200) + "C3");
    d.decode(at(kBase + 200));
    unsigned count = 150;
    EXPECT_EQ(d.prevAddr(count).offset, kBase + 50);
    EXPECT_EQ(count, 150u);
}

TEST(BackwardSearch, RegionStartDecidesTheAlignment) {
    // From R-1 the bytes read "add eax,0x90909090; nop"; from R, five nops.
    std::string code = repeat("90 ", 20) + "05 90 90 90 90 90 C3";
    uint32_t r = kBase + 21, a = r + 5;
    CodeBuffer plain;
    plain.load(kBase, code);
    plain.decode(at(a));
    unsigned count = 2;
    EXPECT_EQ(plain.prevAddr(count).offset, r - 1);

    CodeBuffer region;
    region.load(kBase, code);
    region.haveRegion = true;
    region.region = at(r);
    region.decode(at(a));
    count = 2;
    EXPECT_EQ(region.prevAddr(count).offset, r + 3);
}

TEST(BackwardSearch, SkipsStartsThatJumpOverTheAddress) {
    // mov eax,imm32 hides a C3; the walk from its second byte lands inside and is rejected.
    CodeBuffer d;
    d.load(kBase, "B8 C3 C3 C3 C3 90");
    d.decode(at(kBase + 5));
    EXPECT_EQ(d.decodePrev().offset, kBase);
    char m[16];
    d.mnemonicText(m, sizeof m);
    EXPECT_STREQ(m, "mov");
}

}  // namespace
