// A Java thread's records over a fake virtual machine: names, frames, synthetic addresses,
// recursion numbers, call headers and the step control word.
#include <gtest/gtest.h>

#include "FakeJavaVm.h"
#include "JavaStack.h"

using namespace dbk;
using namespace dbktest;

namespace {

class JavaStackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        files.addClass(b.build({"First", "First.java"}).record);  // file 1
        ClassSpec s{"demo/Second", "Second.java"};
        s.methods.push_back({"main", {{0, 10}, {3, 12}, {8, 13}}});
        s.methods.push_back({"fact", {{0, 20}, {4, 21}}});
        cls = b.build(s);
        files.addClass(cls.record);
        // ThreadGroup "main": parent, name; the name String's first field is its characters.
        uint32_t groupName = b.object(cls, {b.chars(u"main"), 0, 4});
        uint32_t group = b.object(cls, {0, groupName});
        block = vm.alloc(44, 8);
        vm.put32(block + kBlockName, b.chars(u"worker-1"));
        vm.put32(block + kBlockGroup, group);
        record = vm.alloc(48, 8);
        vm.put32(record + kThreadBlock, block);
        vm.put32(record + kThreadOsId, 0x1234);
        enable = vm.alloc(4, 4);
    }

    // A frame of method m at bytecode offset pc, called by caller.
    uint32_t frame(int m, uint32_t pc, uint32_t caller, uint32_t locals = 0) {
        uint32_t f = vm.alloc(44, 8);
        vm.put32(f + kFrameLocals, locals);
        vm.put32(f + kFrameCaller, caller);
        vm.put32(f + kFramePc, cls.code[size_t(m)] + pc);
        vm.put32(f + kFrameMethod, cls.methodRecords[size_t(m)]);
        return f;
    }

    FakeJavaVm vm;
    FakeClassBuilder b{vm};
    NoHost host;
    JavaFiles files{vm, &host};
    FakeClass cls;
    uint32_t block = 0, record = 0, enable = 0;
};

TEST_F(JavaStackTest, NamesFramesAndAddresses) {
    uint32_t base = vm.alloc(44, 8);  // the thread's base frame has no method
    uint32_t f0 = frame(0, 4, base), f1 = frame(1, 0, f0), f2 = frame(1, 5, f1);
    vm.put32(block + kBlockFrame, f2);
    JavaStack t(files);
    ASSERT_TRUE(t.readRecord(record));
    EXPECT_EQ(t.name, "worker-1");
    EXPECT_EQ(t.groupName, "main");
    EXPECT_EQ(t.osThreadId(), 0x1234u);
    ASSERT_TRUE(t.loadFrames());
    ASSERT_EQ(t.frames.size(), 3u);
    // Line 21 of the second file: bit 31, 2 in bits 16-30, 21 in bits 0-15.
    EXPECT_EQ(t.currentAddress(), 0x80000000u | (2u << 16) | 21u);
    EXPECT_EQ(t.addressOf(t.frames[2]), 0x80000000u | (2u << 16) | 12u);
    EXPECT_EQ(t.callHeader(1), "fact() : 21, demo.Second, demo\\Second.java");
    EXPECT_EQ(t.callHeader(3), "main() : 12, demo.Second, demo\\Second.java");
    EXPECT_EQ(t.callHeader(4), "");
    EXPECT_EQ(t.recursionOf(1), 1);
    EXPECT_EQ(t.recursionOf(2), 0);
    JavaMethod* fact = files.methodByRecord(cls.methodRecords[1]);
    EXPECT_EQ(t.frameOfMethod(fact, 0)->address, f1);
    EXPECT_EQ(t.frameOfMethod(fact, 1)->address, f2);
    EXPECT_EQ(t.frameOfMethod(fact, 2), nullptr);
    EXPECT_EQ(javaSyntheticAddress(0, 5), 0x80000000u);
}

TEST_F(JavaStackTest, CyclicFrameChainsAndHugeNamesEnd) {
    uint32_t a = frame(0, 0, 0), c = frame(1, 0, a);
    vm.put32(a + kFrameCaller, c);  // a calls back into c
    vm.put32(block + kBlockFrame, c);
    // A name whose array claims 2^27 - 1 characters, of which the memory holds 5,000.
    uint32_t chars = b.chars(std::u16string(5000, u'n'));
    vm.put32(chars + 4, ((1u << 27) - 1) << 5 | 5);
    vm.put32(block + kBlockName, chars);
    JavaStack t(files);
    ASSERT_TRUE(t.readRecord(record));
    EXPECT_EQ(t.name, std::string(JavaLimits::kTextChars, 'n') + "...");
    ASSERT_TRUE(t.loadFrames());
    EXPECT_EQ(t.frames.size(), 2u);
}

TEST_F(JavaStackTest, StepModesWriteTheControlWordAndOneEnableWord) {
    uint32_t f = frame(0, 3, 0);
    vm.put32(block + kBlockFrame, f);
    JavaStepCount count(vm);
    count.enableWord = enable;
    JavaStack t(files), u(files);
    ASSERT_TRUE(t.readRecord(record));
    ASSERT_TRUE(u.readRecord(record));
    ASSERT_TRUE(t.setStepMode(2, count));
    EXPECT_EQ(vm.get32(block + kBlockStepControl), cls.methodRecords[0]);
    EXPECT_EQ(vm.get32(enable), 1u);
    vm.put32(enable, 77);  // a second stepping thread does not write it again
    ASSERT_TRUE(u.setStepMode(1, count));
    EXPECT_EQ(vm.get32(enable), 77u);
    EXPECT_EQ(vm.get32(block + kBlockStepControl), 1u);
    ASSERT_TRUE(t.setStepMode(0, count));
    EXPECT_EQ(vm.get32(enable), 77u);
    ASSERT_TRUE(u.setStepMode(0, count));
    EXPECT_EQ(vm.get32(enable), 0u);
    EXPECT_EQ(vm.get32(block + kBlockStepControl), 0u);
    // Over without a frame fails and changes nothing.
    vm.put32(block + kBlockFrame, 0);
    EXPECT_FALSE(t.setStepMode(2, count));
    EXPECT_EQ(count.count, 0);
}

}  // namespace
