// The disassembly slot's decoding: lengths, the call flag, error 9 where nothing decodes, and
// the caller's buffer filled without overrun or over-read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CodeBuffer.h"
#include "InstrDisasm.h"

namespace {

constexpr uint32_t kBase = 0x00401000;

TEST(InstrDisasm, LengthsAndTheCallFlag) {
    const struct {
        const char* bytes;
        int32_t length;
        bool call;
    } cases[] = {
        {"E8 10 00 00 00", 5, true},              // call rel32
        {"FF D0", 2, true},                       // call eax
        {"FF 15 00 20 40 00", 6, true},           // call [mem]: an import's word
        {"9A 00 10 00 00 1B 00", 7, true},        // far call ptr16:32
        {"FF 1D 00 20 40 00", 6, true},           // far call [mem]
        {"E9 10 00 00 00", 5, false},             // jmp rel32
        {"FF E0", 2, false},                      // jmp eax
        {"C3", 1, false},                         // ret
        {"F3 A4", 2, false},                      // rep movsb
        {"8B 45 08", 3, false},                   // mov eax,[ebp+8]
        {"CC", 1, true},                          // int 3: an interrupt counts as a call
        {"CD 21", 2, true},                       // int 0x21
        {"66 C7 45 F8 34 12", 6, false},          // mov word ptr [ebp-8],0x1234
    };
    for (auto c : cases) {
        CodeBuffer d;
        d.load(kBase, c.bytes);
        int32_t length = -1;
        uint32_t flags = 0xFFFF;
        char buf[256];
        dbk::DbkResult r = dbk::disasmInstruction(d, flatAddr(kBase), &length, &flags, buf,
                                                  sizeof buf);
        EXPECT_TRUE(r.isOk()) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
        EXPECT_EQ(flags, c.call ? dbk::DISASM_CALL : 0u) << c.bytes;
        // The text is the decoder's full line for the same bytes.
        EXPECT_EQ(std::string(buf), d.text(flatAddr(kBase))) << c.bytes;
        EXPECT_GT(std::strlen(buf), 0u) << c.bytes;
    }
}

// Nothing readable at the address: error 9, length 0, an empty text; a buffer of length 1 or
// less and missing outs are left alone.
TEST(InstrDisasm, NothingDecodedIsError9) {
    CodeBuffer d;
    d.load(kBase, "90");
    int32_t length = -1;
    uint32_t flags = 7;
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    dbk::DbkResult r =
        dbk::disasmInstruction(d, flatAddr(kBase + 0x100), &length, &flags, buf, sizeof buf);
    EXPECT_TRUE(r.isErr());
    EXPECT_EQ(r.errCode(), 9u);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(dbk::disasmInstruction(d, flatAddr(kBase), nullptr, nullptr, nullptr, 0).isOk());
    char one = 'x';
    EXPECT_TRUE(dbk::disasmInstruction(d, flatAddr(kBase), nullptr, nullptr, &one, 1).isOk());
    EXPECT_EQ(one, 'x');
}

// Buffers shorter than the text get its start, terminated; a longer one gets the text and its
// terminator, the bytes between untouched but for the buffer's last byte.
TEST(InstrDisasm, TheBufferGetsWhatFits) {
    CodeBuffer d;
    d.load(kBase, "8B 84 98 00 01 00 00");  // mov eax,[eax+ebx*4+0x00000100]
    const std::string full = d.text(flatAddr(kBase));
    ASSERT_GT(full.size(), 10u);
    for (int32_t len : {2, 5, int32_t(full.size()), int32_t(full.size()) + 1, 300}) {
        SCOPED_TRACE(len);
        std::string buf(size_t(len) + 8, 'x');  // 8 guard bytes behind the buffer
        int32_t length = 0;
        ASSERT_TRUE(
            dbk::disasmInstruction(d, flatAddr(kBase), &length, nullptr, buf.data(), len).isOk());
        EXPECT_EQ(length, 7);
        size_t n = std::min(full.size(), size_t(len) - 1);
        EXPECT_EQ(buf.substr(0, n), full.substr(0, n));
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(buf[size_t(len) - 1], '\0');
        for (size_t i = n + 1; i + 1 < size_t(len); ++i) ASSERT_EQ(buf[i], 'x') << i;
        EXPECT_EQ(buf.substr(size_t(len)), std::string(8, 'x'));
    }
}

}  // namespace
