// The debug-event record: answers that keep the hook, untrusted counts and lists of the ready
// event, output texts, the shared saved byte under breakpoints, and the evaluation error text.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeJavaVm.h"
#include "JvmDebugEvent.h"

using namespace dbk;
using namespace dbktest;

namespace {

TEST(JvmDebugEvent, ABreakpointAnswerWritesOnlyWordB) {
    FakeJavaVm vm;
    uint32_t rec = vm.alloc(28, 4);
    uint32_t words[7] = {1, 0xCCC3, 3, 0x5000, 0xFFFFFFFF, 9, 10};  // int3 planted at +4
    vm.writeRaw(rec, words, sizeof words);
    JvmDebugEvent e;
    ASSERT_TRUE(e.read(vm, rec));
    EXPECT_EQ(e.kind, 3u);
    EXPECT_EQ(e.a, 0x5000u);
    ASSERT_TRUE(JvmDebugEvent::answer(vm, rec, 0x1A));
    uint32_t after[7];
    vm.readRaw(rec, after, sizeof after);
    words[4] = 0x1A;
    EXPECT_EQ(std::memcmp(after, words, sizeof words), 0);
}

TEST(JvmDebugEvent, TheReadyEventsHandlesAndThreadsAreBounded) {
    FakeJavaVm vm;
    // Three handles, then the array ends where memory does although C claims 0x40000000.
    uint32_t handles = vm.alloc(12, 4);
    uint32_t recs[3];
    for (int i = 0; i < 3; ++i) {
        recs[i] = vm.alloc(100, 4);
        vm.put32(handles + 4 * uint32_t(i), vm.handle(recs[i], 0));
    }
    JvmDebugEvent e;
    e.b = handles;
    e.c = 0x40000000;
    std::vector<uint32_t> seen;
    walkReadyClasses(vm, e, [&](uint32_t r) { seen.push_back(r); });
    EXPECT_EQ(seen, (std::vector<uint32_t>{recs[0], recs[1], recs[2]}));
    // A thread list that links back to its second record.
    uint32_t t[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = vm.alloc(48, 8);
        vm.put32(t[i] + 8, 100 + uint32_t(i));
    }
    vm.put32(t[0] + 44, t[1]);
    vm.put32(t[1] + 44, t[2]);
    vm.put32(t[2] + 44, t[1]);
    std::vector<uint32_t> tids;
    walkThreadList(vm, t[0], [&](uint32_t, uint32_t tid) { tids.push_back(tid); });
    EXPECT_EQ(tids, (std::vector<uint32_t>{100, 101, 102}));
}

TEST(JvmDebugEvent, OutputTextsEndAtTheirNulAndALengthThatWrapsIsBounded) {
    FakeJavaVm vm;
    std::string hundred(100, 'h');
    uint32_t text = vm.text(hundred);
    JvmDebugEvent e;
    e.kind = 7;
    e.b = text;
    e.c = 100;
    std::string out;
    ASSERT_TRUE(readOutputText(vm, e, out));
    EXPECT_EQ(out, hundred);
    e.c = 0xFFFFFFFF;  // C + 1 wraps in 32 bits
    ASSERT_TRUE(readOutputText(vm, e, out));
    EXPECT_EQ(out, hundred);
    e.b = 0;
    EXPECT_FALSE(readOutputText(vm, e, out));
}

TEST(JvmDebugEvent, BreakpointsOnOneBytecodeShareTheSavedByte) {
    FakeJavaVm vm;
    uint32_t code = vm.alloc(8, 4);
    vm.put8(code + 2, 0x1B);  // iload_1
    JavaBkPtBytes bytes(vm);
    ASSERT_TRUE(bytes.plant(code + 2));
    ASSERT_TRUE(bytes.plant(code + 2));  // a second breakpoint on the same bytecode
    EXPECT_EQ(vm.get8(code + 2), 202);
    EXPECT_EQ(bytes.original(code + 2), 0x1B);  // both answers carry the original
    ASSERT_TRUE(bytes.remove(code + 2));
    EXPECT_EQ(vm.get8(code + 2), 202);  // one is still there
    bytes.changed(code + 2, 0x1C);      // the VM rewrote the bytecode under it
    EXPECT_EQ(bytes.original(code + 2), 0x1C);
    ASSERT_TRUE(bytes.remove(code + 2));
    EXPECT_EQ(vm.get8(code + 2), 0x1C);
    EXPECT_FALSE(bytes.remove(code + 2));
    EXPECT_EQ(bytes.original(code + 2), -1);
    EXPECT_FALSE(bytes.plant(0x7FFFFFF0));
}

TEST(JvmDebugEvent, EvaluationErrorTextsGiveTheColumnAndTheMessage) {
    char buf[64] = "error in expression (column = 7): unknown name";
    int32_t col = 0;
    ASSERT_TRUE(takeEvaluationError(buf, sizeof buf, col));
    EXPECT_EQ(col, 7);
    EXPECT_STREQ(buf, "unknown name");
    // The number ends the text: nothing past the NUL is moved.
    char shortBuf[40] = "error in expression (column = 12";
    std::memset(shortBuf + 33, 'Z', 6);
    ASSERT_TRUE(takeEvaluationError(shortBuf, sizeof shortBuf, col));
    EXPECT_EQ(col, 12);
    EXPECT_STREQ(shortBuf, "");
    // A buffer without a NUL in its length is read only within it.
    char full[34];
    std::memcpy(full, "error in expression (column = 3) x", 34);
    ASSERT_TRUE(takeEvaluationError(full, sizeof full, col));
    EXPECT_EQ(col, 3);
    EXPECT_STREQ(full, "");
    char ok[16] = "42";
    EXPECT_FALSE(takeEvaluationError(ok, sizeof ok, col));
    EXPECT_STREQ(ok, "42");
}

}  // namespace
