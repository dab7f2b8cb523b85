// The kernel's handling of Java debug events over a fake debuggee: what each kind asks of the
// process, breakpoint answers that leave the hook's int3 alone, threads the kernel has not seen
// start, crafted counts and lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeJavaVm.h"
#include "JavaEventCore.h"
#include "JavaLineBkPt.h"
#include "XEvHooks.h"

using namespace dbk;
using namespace dbktest;

namespace {

// Reads show the hook's nop where the kernel's int3 is (as the process's memory reads hide
// breakpoints); writes are raw.
class HidingVm : public FakeJavaVm {
  public:
    uint32_t hookAt = 0;
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        size_t got = FakeJavaVm::readRaw(address, buf, n);
        if (hookAt && hookAt >= address && hookAt < address + got)
            static_cast<uint8_t*>(buf)[hookAt - address] = 0x90;
        return got;
    }
};

struct Host : JavaEventHost {
    bool java = true;
    uint32_t tid = 0x100;
    std::vector<uint32_t> nativeIds = {0x100, 0x200};
    std::vector<std::pair<uint32_t, uint32_t>> made;  // os id, record
    std::vector<uint32_t> classes;
    int entered = 0, posts = 0, postsBkpt = 0, cancels = 0, stepCancels = 0;
    Pending pending = Pending::NONE;
    bool stops = true;
    int32_t xev = -1;
    uint32_t catchAt = 99;
    std::string exceptionClass;
    std::vector<std::pair<uint32_t, std::string>> out;

    bool hasJavaThread() override { return java; }
    bool makeJavaThread(uint32_t osId, uint32_t record) override {
        uint32_t id = osId ? osId : tid;
        bool known = false;
        for (uint32_t n : nativeIds) known |= n == id;
        if (!known) return false;
        made.push_back({id, record});
        if (id == tid) java = true;
        return true;
    }
    uint32_t eventThreadId() override { return tid; }
    void addClass(uint32_t record) override { classes.push_back(record); }
    void javaEntered() override { ++entered; }
    Pending pendingStep() override { return pending; }
    void postToStep(bool bkpt) override {
        ++posts;
        postsBkpt += bkpt;
    }
    void cancelPendingStep() override { ++cancels; }
    bool breakpointStops(uint32_t) override { return stops; }
    void exceptionThrown(uint32_t at, const std::string& cls) override {
        catchAt = at;
        exceptionClass = cls;
    }
    int32_t exceptionBreakpointStops() override { return xev; }
    void cancelJavaSteps() override { ++stepCancels; }
    std::string classNameOf(uint32_t object) override { return object ? "java.lang.Error" : ""; }
    void output(uint32_t stream, const std::string& text) override { out.push_back({stream, text}); }
};

class JavaEventCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state.record = vm.alloc(28, 4);
        vm.hookAt = state.record + 4;
        vm.put32(state.record + 4, 0x0000C3CC);  // int3 planted on the nop
        code = vm.alloc(16, 4);
        vm.put8(code + 3, 0x1a);
    }
    void event(uint32_t kind, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
        uint32_t w[5] = {kind, a, b, c, d};
        vm.writeRaw(state.record + 8, w, sizeof w);
    }
    uint32_t threadRecord(uint32_t osId, uint32_t next) {
        uint32_t r = vm.alloc(48, 8);
        vm.put32(r + kThreadOsId, osId);
        vm.put32(r + kThreadNext, next);
        return r;
    }
    JavaEventEnd run() { return handleJavaEvent(vm, state, host); }

    HidingVm vm;
    JavaEventState state{vm};
    Host host;
    uint32_t code = 0;
};

TEST_F(JavaEventCoreTest, BreakpointAnswersOnlyWordBAndKeepsTheHook) {
    ASSERT_TRUE(state.bytes.plant(code + 3));
    ASSERT_TRUE(state.bytes.plant(code + 3));  // a second breakpoint on the same bytecode
    EXPECT_EQ(vm.get8(code + 3), 202);
    for (int round = 0; round < 2; ++round) {
        event(3, code + 3, 0xFFFFFFFF);
        EXPECT_EQ(run(), JavaEventEnd::STOP);
        EXPECT_EQ(vm.get32(state.record + 16), 0x1au) << "the saved byte, never 202";
        uint8_t hook = 0;
        vm.FakeJavaVm::readRaw(state.record + 4, &hook, 1);  // the raw byte
        EXPECT_EQ(hook, 0xCC) << "the hook's int3 survives";
    }
    EXPECT_EQ(host.entered, 1);
    // The virtual machine rewrote the bytecode: the next answer carries the new byte.
    event(6, code + 3, 0x2b);
    run();
    event(3, code + 3, 0xFFFFFFFF);
    run();
    EXPECT_EQ(vm.get32(state.record + 16), 0x2bu);
    // Removing both breakpoints puts back the shared byte once.
    EXPECT_TRUE(state.bytes.remove(code + 3));
    EXPECT_EQ(vm.get8(code + 3), 202);
    EXPECT_TRUE(state.bytes.remove(code + 3));
    EXPECT_EQ(vm.get8(code + 3), 0x2b);
    // An unknown key: nothing written back, no stop.
    event(3, code + 5, 0xFFFFFFFF);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_EQ(vm.get32(state.record + 16), 0xFFFFFFFFu);
}

TEST_F(JavaEventCoreTest, BreakpointOnAThreadNotSeenStarting) {
    ASSERT_TRUE(state.bytes.plant(code + 3));
    host.java = false;
    // Its record is in the ready event's list: the thread is made and the breakpoint stops.
    uint32_t mine = threadRecord(0x100, 0);
    state.threadList = threadRecord(0x300, mine);
    event(3, code + 3, 0xFFFFFFFF);
    EXPECT_EQ(run(), JavaEventEnd::STOP);
    EXPECT_EQ(vm.get32(state.record + 16), 0x1au);
    ASSERT_EQ(host.made.size(), 1u);
    EXPECT_EQ(host.made[0].second, mine);
    // Not in the list: answered, no stop.
    host.java = false;
    host.made.clear();
    host.tid = 0x200;
    vm.put32(state.record + 16, 0xFFFFFFFF);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_EQ(vm.get32(state.record + 16), 0x1au);
    EXPECT_TRUE(host.made.empty());
    // A step event there does nothing either.
    host.pending = Host::Pending::JAVA_STEP;
    event(4, 0);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_EQ(host.posts, 0);
}

TEST_F(JavaEventCoreTest, StepsAndPendingCommands) {
    ASSERT_TRUE(state.bytes.plant(code + 3));
    struct Case {
        Host::Pending pending;
        uint32_t kind;
        JavaEventEnd end;
        int posts, bkptPosts, cancels;
    } cases[] = {
        {Host::Pending::JAVA_STEP, 3, JavaEventEnd::TO_STEP, 1, 1, 0},
        {Host::Pending::OTHER, 3, JavaEventEnd::STOP, 0, 0, 1},
        {Host::Pending::NONE, 3, JavaEventEnd::STOP, 0, 0, 0},
        {Host::Pending::JAVA_STEP, 4, JavaEventEnd::TO_STEP, 1, 0, 0},
        {Host::Pending::NONE, 4, JavaEventEnd::RUN_ON, 0, 0, 0},
    };
    for (const Case& k : cases) {
        host.pending = k.pending;
        host.posts = host.postsBkpt = host.cancels = 0;
        event(k.kind, code + 3, 0xFFFFFFFF);
        EXPECT_EQ(run(), k.end);
        EXPECT_EQ(host.posts, k.posts);
        EXPECT_EQ(host.postsBkpt, k.bkptPosts);
        EXPECT_EQ(host.cancels, k.cancels);
    }
    host.pending = Host::Pending::NONE;
    host.stops = false;  // the IDE's hit answered 0
    event(3, code + 3, 0xFFFFFFFF);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
}

TEST_F(JavaEventCoreTest, ExceptionsStopWhenUncaughtOrAskedFor) {
    struct Case {
        int32_t xev;
        uint32_t catchAt;
        JavaEventEnd end;
    } cases[] = {
        {-1, 0, JavaEventEnd::STOP_FAULT},  // uncaught, no exception-event breakpoint
        {-1, 0x4000, JavaEventEnd::RUN_ON},  // caught
        {1, 0x4000, JavaEventEnd::STOP},     // caught, the exception-event breakpoint stops
        {0, 0, JavaEventEnd::RUN_ON},        // its hit said no
    };
    for (const Case& k : cases) {
        host.xev = k.xev;
        host.stepCancels = 0;
        event(5, 0, k.catchAt, 0x5000);
        EXPECT_EQ(run(), k.end);
        EXPECT_EQ(host.catchAt, k.catchAt);
        EXPECT_EQ(host.exceptionClass, "java.lang.Error");
        EXPECT_EQ(host.stepCancels, k.end == JavaEventEnd::RUN_ON ? 0 : 1);
    }
    host.java = false;
    host.catchAt = 7;
    event(5, 0, 0, 0x5000);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_EQ(host.catchAt, 7u);
}

// A thrown object whose class the kernel learnt from a class-load event: the exception-event
// breakpoint's report names that class, with code 10 when a handler catches it and 9 when none.
TEST_F(JavaEventCoreTest, ExceptionEventReportNamesTheThrownClass) {
    struct NoIde : JavaClassHost {
        int32_t wantClassBreakpoints(int32_t, const std::string&) override { return 0; }
        void setInternalBreakpoint(JavaSourceFile*, uint32_t) override {}
        void plantSourceBreakpoints(const std::string&) override {}
    } ide;
    JavaFiles files(vm, &ide);
    struct ClassHost : Host {
        JavaFiles* files = nullptr;
        void addClass(uint32_t record) override { files->addClass(record); }
        std::string classNameOf(uint32_t object) override {
            return classNameOfObject(*files, object);
        }
    } real;
    real.files = &files;
    FakeClassBuilder b(vm);
    ClassSpec spec{"demo/Oops", "Oops.java"};
    spec.methods.push_back({"fail", {{0, 3}}});
    FakeClass oops = b.build(spec);
    uint32_t thrown = b.object(oops, {7});
    event(2, 1, oops.record);  // the class load
    EXPECT_EQ(handleJavaEvent(vm, state, real), JavaEventEnd::RUN_ON);
    struct Case {
        uint32_t catchAt;
        int32_t code;
    } cases[] = {{oops.code[0] + 2, 10}, {0, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        real.xev = 1;
        event(5, 0, c.catchAt, thrown);
        EXPECT_EQ(handleJavaEvent(vm, state, real), JavaEventEnd::STOP);
        uint8_t report[XEvReport::kSize];
        EXPECT_EQ(makeJavaXEvReport(real.catchAt != 0, real.exceptionClass, report), c.code);
        uint32_t code = 0;
        std::memcpy(&code, report, 4);
        EXPECT_EQ(code, uint32_t(c.code));
        EXPECT_STREQ(reinterpret_cast<const char*>(report + XEvReport::kJavaTextAt), "demo.Oops");
    }
}

TEST_F(JavaEventCoreTest, ReadyThreadsClassesAndOutput) {
    // Two classes through handles, then a handle count far beyond the array.
    uint32_t r1 = vm.alloc(100, 4), r2 = vm.alloc(100, 4);
    uint32_t h1 = vm.handle(r1, 0), h2 = vm.handle(r2, 0);
    uint32_t handles = vm.alloc(8, 4);
    vm.put32(handles, h1);
    vm.put32(handles + 4, h2);
    uint32_t t2 = threadRecord(0x200, 0);
    uint32_t t1 = threadRecord(0x100, t2);
    vm.put32(t2 + kThreadNext, t1);  // a cyclic list
    uint32_t enable = vm.alloc(4, 4);
    event(0, enable, handles, 0x40000000, t1);
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_EQ(state.stepEnable, enable);
    EXPECT_EQ(state.threadList, t1);
    EXPECT_EQ(host.classes, (std::vector<uint32_t>{r1, r2}));
    ASSERT_EQ(host.made.size(), 2u);
    EXPECT_EQ(host.made[1], std::make_pair(uint32_t(0x200), t2));

    event(1, 1, t2);
    run();
    EXPECT_EQ(host.made.size(), 3u);
    event(1, 1, 0x7FFF0000);  // an unreadable record
    run();
    EXPECT_EQ(host.made.size(), 3u);
    event(2, 1, r2);
    run();
    event(2, 0, r1);  // A 0: not a load
    run();
    EXPECT_EQ(host.classes.size(), 3u);

    uint32_t text = vm.text("hello, world\n");
    event(7, 0, text, 13);
    run();
    event(7, 1, text, 0xFFFFFFFF);  // C + 1 wraps to 0 in 32 bits: read up to the NUL
    run();
    event(7, 0, 0xFFFFFFF0, 100);  // text at the end of the address space
    run();
    ASSERT_EQ(host.out.size(), 2u);
    EXPECT_EQ(host.out[0], std::make_pair(uint32_t(0), std::string("hello, world\n")));
    EXPECT_EQ(host.out[1], std::make_pair(uint32_t(1), std::string("hello, world\n")));
}

TEST_F(JavaEventCoreTest, NoRecordNoEvent) {
    state.record = 0;
    EXPECT_EQ(run(), JavaEventEnd::RUN_ON);
    EXPECT_TRUE(host.made.empty());
}

}  // namespace
