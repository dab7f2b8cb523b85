// The kernel debugging real programs under Wine: the image-start stop and the scratch page,
// registers and memory, an instruction step checked against objdump, an address breakpoint,
// exceptions, stop, terminate, and the evaluator library.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "AddrBreakHndlr.h"
#include "CxxEventsDebuggee.h"
#include "DbkDisasm.h"
#include "DbkInspect.h"
#include "IBkPt.h"
#include "IDbk.h"
#include "IRKEvBkPt.h"
#include "LogEvMgr.h"
#include "LinesDebuggee.h"
#include "LinesMainDisasm.h"
#include "ObjdumpText.h"
#include "RegsDebuggee.h"
#include "StepOverDebuggee.h"
#include "DataWatchDebuggee.h"
#include "RkCheckDebuggee.h"
#include "SymTab32.h"
#include "W32Proc.h"
#include "W32Thread.h"
#include "W32XEvBkPt.h"
#include "XEvHooks.h"

using namespace dbk;

namespace {

std::vector<std::string> gLog;

class Client : public DbkClntOps {
  public:
    void commandDone(const ErrInfo* r) override {
        gLog.push_back("done " + std::to_string(r->errCode));
    }
    DbEval32* newEvaluator(DbEval32ClntOps*) override { return nullptr; }
    void* getCompilerModule() override { return nullptr; }
    DbkProcClntOps* newProcSink(DbkProc* p) override {
        adopted.push_back(p);
        return nullptr;
    }
    void procDestroyed(DbkProc*) override { gLog.push_back("destroyed"); }
    std::vector<DbkProc*> adopted;  // the processes newProcSink was asked about
};

class ThreadSink : public DbkThreadClntOps {
  public:
    void threadEvent(int32_t kind) override { gLog.push_back("thread " + std::to_string(kind)); }
    int32_t stopOnException() override { return stopAnswer; }
    int32_t stopAnswer = 1;
};

class ProcSink : public DbkProcClntOps {
  public:
    void procExited() override { gLog.push_back("procExited"); }
    void threadExited(int32_t) override { gLog.push_back("threadExited"); }
    DbkThreadClntOps* threadCreated(int32_t) override { return &thread; }
    int32_t javaEntered(uint32_t address, void*) override {
        enteredAt = address;
        return 1;
    }
    int32_t addrToName(AddrValue, uint32_t, uint32_t, uint32_t) override { return 0; }
    void symTabChanged(int32_t index, int32_t added) override {
        std::string name = "?";  // the process may not be in the kernel's list yet
        if (IDbk* k = IDbk::instance())
            for (IProc* p : k->procs)
                if (DbkSymTab* t = p->getSymTab(index)) {
                    char buf[256];
                    t->getModuleName(buf, sizeof buf);
                    name = buf;
                }
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "?") name = "#" + std::to_string(index);
        tables.push_back((added ? "+" : "-") + name);
    }
    int32_t wantClassBreakpoints(int32_t, int32_t, const char*, int32_t) override { return 0; }
    std::vector<std::string> tables;
    ThreadSink thread;
    uint32_t enteredAt = 0;
};

std::string program(const char* name) {
    std::string p = std::string("Z:") + DEBUGGEE_DIR + "/" + name + ".exe";
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Bytes of the program file at a virtual address, found through its section table.
std::vector<uint8_t> fileBytes(const std::string& path, uint32_t va, size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
    auto w32 = [&](size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 |
               uint32_t(f[at + 3]) << 24;
    };
    uint32_t nt = w32(60), imageBase = w32(nt + 24 + 28);
    uint32_t sections = f[nt + 6] | f[nt + 7] << 8, optSize = f[nt + 20] | f[nt + 21] << 8;
    for (uint32_t i = 0; i < sections; ++i) {
        size_t h = nt + 24 + optSize + 40 * i;
        uint32_t sva = imageBase + w32(h + 12), raw = w32(h + 16), off = w32(h + 20);
        if (va >= sva && va + n <= sva + raw)
            return std::vector<uint8_t>(f.begin() + off + (va - sva),
                                        f.begin() + off + (va - sva) + n);
    }
    return {};
}

int32_t addrBreakHit(uint32_t, AddrBreakHndlr::CallBack* cb, W32Proc*, W32Thread*) {
    ++*static_cast<int*>(cb->user);
    return 1;
}

class DebugSession : public ::testing::Test {
  protected:
    void SetUp() override {
        gLog.clear();
        k = new IDbk(&client, GetModuleHandleA(nullptr));
        IDbk::setInstance(k);
    }
    void TearDown() override {
        if (proc && k->findProcByNumber(number)) terminate();
        delete k;
        IDbk::setInstance(nullptr);
    }

    W32Proc* start(const char* name) {
        path = program(name);
        DbkResult r(k->newProcess(&number, &sink, path.c_str(), nullptr, nullptr, nullptr));
        EXPECT_TRUE(r.isOk()) << std::hex << r.word();
        proc = static_cast<W32Proc*>(k->findProcByNumber(number));
        return proc;
    }
    // Pumps the kernel's window until a stop is reported; false after ms.
    bool waitStop(DWORD ms = 10000) {
        DWORD end = GetTickCount() + ms;
        while (int32_t(end - GetTickCount()) > 0)
            if (k->waitEvents(100)) return true;
        return false;
    }
    // Pumps the kernel's window until the process record is gone, for at most ms.
    void waitGone(DWORD ms = 10000) {
        DWORD end = GetTickCount() + ms;
        while (k->findProcByNumber(number) && int32_t(end - GetTickCount()) > 0) k->waitEvents(100);
    }
    W32Thread* thread() { return static_cast<W32Thread*>(proc->threads.first()); }
    DbkRegs regs() { return *thread()->ctx.regs(); }
    uint32_t word(uint32_t address) {
        uint32_t w = 0;
        int32_t n = 0;
        EXPECT_TRUE(DbkResult(proc->readMem(address, 4, &w, &n)).isOk());
        return w;
    }
    void terminate() {
        DbkResult r(proc->terminate());
        EXPECT_TRUE(r.isDeferred()) << std::hex << r.word();
        waitGone();
        EXPECT_EQ(k->findProcByNumber(number), nullptr);
        proc = nullptr;
    }
    // Start and the stop at the image start; answers the start address.
    uint32_t startToImage(const char* name) {
        if (!start(name)) return 0;
        EXPECT_TRUE(waitStop());
        uint32_t entry = uint32_t(reinterpret_cast<uintptr_t>(proc->createInfo.lpStartAddress));
        EXPECT_EQ(regs().eip, entry);
        EXPECT_EQ(sink.enteredAt, entry);
        EXPECT_TRUE(thread()->hasStopReason(AT_BP));
        return entry;
    }

    Client client;
    ProcSink sink;
    IDbk* k = nullptr;
    W32Proc* proc = nullptr;
    int32_t number = 0;
    std::string path;
};

TEST_F(DebugSession, ImageStartStopComesAfterTheHiddenLoaderBreakpointAndTheScratchPage) {
    uint32_t entry = startToImage("regs");
    ASSERT_NE(entry, 0u);
    // The loader's breakpoint came first and was not reported: the one stop is the image start.
    EXPECT_NE(proc->loaderBpAddress, 0u);
    EXPECT_NE(proc->loaderBpAddress, entry);
    ASSERT_EQ(proc->scratch.state, 3);
    MEMORY_BASIC_INFORMATION mbi = {};
    ASSERT_TRUE(VirtualQueryEx(proc->createInfo.hProcess,
                               reinterpret_cast<void*>(uintptr_t(proc->scratch.page)), &mbi,
                               sizeof mbi));
    EXPECT_EQ(mbi.State, DWORD(MEM_COMMIT));
    EXPECT_EQ(mbi.Protect, DWORD(PAGE_EXECUTE_READWRITE));
    uint8_t stub[4] = {};
    int32_t n = 0;
    ASSERT_TRUE(DbkResult(proc->readMem(proc->scratch.page, 4, stub, &n)).isOk());
    EXPECT_EQ(0, std::memcmp(stub, W32Proc::kScratchStub, 4));
    // The image-start int3 is gone again: the code there is the file's.
    uint8_t code[16];
    ASSERT_EQ(proc->readRawMem(entry, 16, code), 16);
    EXPECT_EQ(std::vector<uint8_t>(code, code + 16), fileBytes(path, entry, 16));
}

TEST_F(DebugSession, RegistersStepBreakpointAndTerminate) {
    ASSERT_NE(startToImage("regs"), 0u);
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    ASSERT_TRUE(waitStop());

    // The program's own int3: registers and the x87 stack as the program loaded them.
    W32Thread* t = thread();
    EXPECT_TRUE(t->hasStopReason(AT_BP));
    char expected[96];
    std::snprintf(expected, sizeof expected, "breakpoint exception at 0x%x", unsigned(k_regs_stop));
    EXPECT_STREQ(t->description, expected);
    DbkRegs r = regs();
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&r);
    const struct {
        int offset;
        uint32_t value;
    } words[] = {{0, 0x11223344},  {4, 0x55667788},  {8, 0x99aabbcc},  {12, 0xddeeff00},
                 {16, 0x01234567}, {20, 0x89abcdef}, {32, k_regs_next}};
    for (auto w : words) {
        uint32_t v;
        std::memcpy(&v, raw + w.offset, 4);
        EXPECT_EQ(v, w.value) << "offset " << w.offset;
    }
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xff, 0x3f};
    EXPECT_EQ(0, std::memcmp(raw + 52, one, 10));       // ST(0) = 1.0
    EXPECT_EQ(0, std::memcmp(raw + 64 + 28, one, 10));  // the same in the floating-point area
    const uint8_t zero[10] = {};
    EXPECT_EQ(0, std::memcmp(raw + 64 + 38, zero, 10));  // ST(1) = 0.0
    EXPECT_EQ(word(r.esp), 0xfeedfaceu);

    // One instruction step: EIP moves to the instruction objdump lists next.
    DbkResult step(t->instrStep());
    EXPECT_TRUE(step.isDeferred()) << std::hex << step.word();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(t->hasStopReason(STEP_DONE));
    EXPECT_EQ(regs().eip, k_regs_next_next);
    EXPECT_EQ(regs().eax, 0x0badf00du);

    // A breakpoint further on: memory reads show the original byte while the int3 is planted.
    int hits = 0;
    plantCallback(proc, k_regs_bp, &addrBreakHit, &hits, nullptr, true);
    uint8_t seen = 0, under = 0;
    int32_t n = 0;
    ASSERT_TRUE(DbkResult(proc->readMem(k_regs_bp, 1, &seen, &n)).isOk());
    EXPECT_EQ(seen, k_regs_bp_byte);
    ASSERT_EQ(proc->readRawMem(k_regs_bp, 1, &under), 1);
    EXPECT_EQ(under, 0xCC);
    proc->run();
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(t->hasStopReason(AT_BP));
    EXPECT_EQ(regs().eip, k_regs_bp);
    EXPECT_EQ(regs().eax, 0x0badf00eu);
    removeCallback(proc, k_regs_bp, &addrBreakHit, &hits, nullptr);
    uint8_t code[32];
    ASSERT_EQ(proc->readRawMem(k_regs_stop, 32, code), 32);
    EXPECT_EQ(std::vector<uint8_t>(code, code + 32), fileBytes(path, k_regs_stop, 32));

    gLog.clear();
    terminate();
    std::vector<std::string> order;
    for (auto& e : gLog)
        if (e == "threadExited" || e == "procExited" || e.rfind("done", 0) == 0) order.push_back(e);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[order.size() - 3], "threadExited");
    EXPECT_EQ(order[order.size() - 2], "procExited");
    EXPECT_EQ(order[order.size() - 1], "done 0");
}

int32_t noStop(uint32_t, AddrBreakHndlr::CallBack* cb, W32Proc*, W32Thread*) {
    ++*static_cast<int*>(cb->user);
    return 0;
}

TEST_F(DebugSession, RunningFromABreakpointStepsOverItFirst) {
    ASSERT_NE(startToImage("regs"), 0u);
    int hits = 0, passes = 0, other = 0;
    // Two callbacks at one address both run; one bound to another thread never does.
    plantCallback(proc, k_regs_bp, &noStop, &passes, nullptr, true);
    plantCallback(proc, k_regs_bp, &addrBreakHit, &hits, nullptr, true);
    W32Thread stranger(k, proc, nullptr, 0xFFFF);
    plantCallback(proc, k_regs_bp, &noStop, &other, &stranger, true);
    proc->run();
    ASSERT_TRUE(waitStop());  // the program's own int3
    proc->run();
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(regs().eip, k_regs_bp);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(other, 0);
    // The thread sits on the int3: the run first steps it over, then lets it go, and the command
    // is done once everything runs; the breakpoint stays planted behind it.
    gLog.clear();
    DbkResult r(proc->run());
    EXPECT_TRUE(r.isDeferred()) << std::hex << r.word();
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);  // ran to its end without stopping again
    EXPECT_EQ(passes, 1);
    auto done = std::find_if(gLog.begin(), gLog.end(),
                             [](const std::string& e) { return e.rfind("done", 0) == 0; });
    ASSERT_NE(done, gLog.end());
    EXPECT_EQ(*done, "done 0");
    EXPECT_LT(done - gLog.begin(),
              std::find(gLog.begin(), gLog.end(), "procExited") - gLog.begin());
    proc = nullptr;
}

// The IDE's side of the exception-event breakpoint: stops at each hit, notes the addresses.
class XEvClient : public DbkXEvBkPtClntOps {
  public:
    int32_t hit(uint32_t address, DbkThread*) override {
        hits.push_back(address);
        return 1;
    }
    void changed(int32_t, int32_t) override {}
    std::vector<uint32_t> hits;
};

TEST_F(DebugSession, CxxThrowAndCatchStopAtTheExceptionEventBreakpoint) {
    ASSERT_NE(startToImage("cxxevents"), 0u);
    XEvClient xc;
    DbkXEvBkPt* x = proc->setXEvBkPt(&xc);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(proc->setXEvBkPt(&xc), x);  // the process's one
    EXPECT_EQ(x->isSet(), 1);
    // The program's record now says a debugger is present, and names the hook point objdump
    // shows.
    auto* w = static_cast<W32XEvBkPt*>(proc->xevBkPt);
    ASSERT_NE(w->hooks.find(k_debuggerHookPoint), nullptr);
    uint32_t record = w->hooks.find(k_debuggerHookPoint)->record;
    EXPECT_EQ(word(record + DebuggerHookData::kDebuggerPresent), 1u);
    EXPECT_EQ(word(record + DebuggerHookData::kHookAddress), k_debuggerHookPoint);

    uint8_t report[XEvReport::kSize];
    uint32_t values[2] = {};
    const int32_t codes[2] = {XEvReport::kThrow, XEvReport::kCatch};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(codes[i]);
        proc->run();
        ASSERT_TRUE(waitStop());
        W32Thread* t = thread();
        EXPECT_EQ(t->getStopReasons(), uint32_t(XEV));
        EXPECT_EQ(regs().eip, k_debuggerHookPoint);
        ASSERT_EQ(x->getReport(t, report), 1);
        int32_t code = 0;
        std::memcpy(&code, report, 4);
        std::memcpy(&values[i], report + 4, 4);
        EXPECT_EQ(code, codes[i]);
        EXPECT_STREQ(reinterpret_cast<const char*>(report + XEvReport::kNativeTextAt),
                     "demo::Oops");
    }
    EXPECT_EQ(xc.hits, (std::vector<uint32_t>{k_debuggerHookPoint, k_debuggerHookPoint}));
    // The program's int3 after the round: EAX holds the thrown object's address.
    proc->run();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(thread()->hasStopReason(AT_BP));
    char at[64];
    std::snprintf(at, sizeof at, "breakpoint exception at 0x%x", unsigned(k_cxx_stop));
    EXPECT_STREQ(thread()->description, at);
    EXPECT_EQ(values[0], regs().eax);
    EXPECT_EQ(values[1], regs().eax);
    EXPECT_EQ(x->getReport(thread(), report), 0);  // not stopped with XEV
    // Without the breakpoint the second round runs through to the program's end.
    EXPECT_TRUE(DbkResult(proc->delBkPt(x)).isOk());
    EXPECT_EQ(proc->xevBkPt, nullptr);
    proc->run();
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    EXPECT_EQ(xc.hits.size(), 2u);
    proc = nullptr;
}

TEST_F(DebugSession, ExceptionsReachTheProgramsHandlerAndStopOnlyWhereAsked) {
    ASSERT_NE(startToImage("exceptions"), 0u);
    uint32_t ranges[4] = {0xCAFEDEAD, 0xCAFEDEAD, 0xE0000001, 0xE0000001};
    DbkOption opt = {DbkOption::kTag, 5, 0, 2, uint32_t(reinterpret_cast<uintptr_t>(ranges))};
    ASSERT_EQ(proc->setProcOption(&opt), 1);
    proc->run();
    ASSERT_TRUE(waitStop());
    // 0xCAFEDEAD passed although its range was asked for; the other code stops first-chance.
    W32Thread* t = thread();
    EXPECT_TRUE(t->hasStopReason(FIRST_CHANCE));
    EXPECT_EQ(
        std::string(t->description).rfind("application-defined exception (code 0xe0000001)", 0), 0u)
        << t->description;
    proc->run();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(t->hasStopReason(AT_BP));
    EXPECT_EQ(regs().eax, 2u);  // both reached the program's own handler
    EXPECT_EQ(regs().ebx, uint32_t(0xCAFEDEADu + 0xE0000001u));
    // A fault nobody handles stops the thread at its last chance.
    proc->run();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(t->hasStopReason(FAULT));
    EXPECT_NE(std::string(t->description).find(": write of address 0x0"), std::string::npos)
        << t->description;
}

TEST_F(DebugSession, StopEndsARunningLoop) {
    ASSERT_NE(startToImage("loop"), 0u);
    EXPECT_TRUE(DbkResult(proc->run()).isOk());
    EXPECT_FALSE(k->waitEvents(300));  // runs on
    EXPECT_EQ(thread()->getThreadState(), RUNNABLE);
    gLog.clear();
    DbkResult stop(proc->stop());
    EXPECT_TRUE(stop.isDeferred()) << std::hex << stop.word();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(thread()->hasStopReason(STEP_DONE));
    EXPECT_EQ(thread()->getThreadState(), STOPPED);
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "done 0"), gLog.end());
    // A second stop while nothing runs is still accepted; a run without stopped threads is not.
    EXPECT_TRUE(DbkResult(proc->run()).isOk());
    EXPECT_EQ(DbkResult(proc->run()).errCode(), ERR_STATE);
}

TEST_F(DebugSession, AFailedPlantLeavesNothingPlantedAndMemoryErrorsAreReported) {
    ASSERT_NE(startToImage("loop"), 0u);
    // No memory at the address: the int3 is not planted, and no "original byte" is kept that
    // removing it could write back.
    int hits = 0;
    AddrBreakHndlr* h = plantCallback(proc, 0x10, &addrBreakHit, &hits, nullptr, true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->planted, 0);
    EXPECT_FALSE(h->plant(true));
    removeCallback(proc, 0x10, &addrBreakHit, &hits, nullptr);
    EXPECT_EQ(findAddrHndlr(proc, 0x10), nullptr);

    uint8_t buf[8] = {};
    int32_t n = 7;
    const struct {
        uint32_t address;
        int32_t len;
        uint32_t err;
    } reads[] = {{0x10, 4, ERR_MEMORY}, {0x10, 0, ERR_MEMORY}, {0x10, -1, ERR_MEMORY}};
    for (auto c : reads) {
        DbkResult r(proc->readMem(c.address, c.len, buf, &n));
        EXPECT_EQ(r.errCode(), c.err) << c.len;
        EXPECT_EQ(n, 0);
    }
    DbkResult w(proc->writeMem(0x10, 4, buf, &n));
    EXPECT_EQ(w.errCode(), ERR_MEMORY);
    ErrInfo e;
    ASSERT_EQ(k->getErrInfo(&e), 1);
    EXPECT_EQ(e.infoType, EI_OS_ERR);
    // A write into the program's read-only code succeeds and leaves the protection as it was.
    uint32_t entry = uint32_t(reinterpret_cast<uintptr_t>(proc->createInfo.lpStartAddress));
    uint8_t original = 0;
    ASSERT_EQ(proc->readRawMem(entry, 1, &original), 1);
    MEMORY_BASIC_INFORMATION before = {}, after = {};
    VirtualQueryEx(proc->createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(entry)), &before,
                   sizeof before);
    EXPECT_TRUE(DbkResult(proc->writeMem(entry, 1, &original, &n)).isOk());
    VirtualQueryEx(proc->createInfo.hProcess, reinterpret_cast<void*>(uintptr_t(entry)), &after,
                   sizeof after);
    EXPECT_EQ(before.Protect, after.Protect);
}

std::string besideTheKernel(const char* name) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string dir(buf, n);
    return dir.substr(0, dir.find_last_of('\\') + 1) + name;
}

TEST_F(DebugSession, TheEvaluatorLibraryComesFromCompilerDllOrTheKernelsFolder) {
    const struct {
        std::string value;  // COMPILERDLL; empty: not set
        bool starts;
        uint32_t systemError;
    } cases[] = {
        {"Z:\\no\\such\\dir\\xtal32.dll", false, ERROR_MOD_NOT_FOUND},
        {"nosuch.dll", false, ERROR_MOD_NOT_FOUND},  // a bare name is looked up in one folder
        {besideTheKernel("zuvdbk32.dll"), false, ERROR_PROC_NOT_FOUND},  // no ordinal 8
        {besideTheKernel("xtal32.dll"), true, 0},
        {"xtal32.dll", true, 0},
        {"", true, 0},
    };
    for (const auto& c : cases) {
        delete k;
        k = new IDbk(&client, GetModuleHandleA(nullptr));
        IDbk::setInstance(k);
        SetEnvironmentVariableA("COMPILERDLL", c.value.empty() ? nullptr : c.value.c_str());
        int32_t no = -1;
        std::string p = program("loop");
        DbkResult r(k->newProcess(&no, &sink, p.c_str(), nullptr, nullptr, nullptr));
        SetEnvironmentVariableA("COMPILERDLL", nullptr);
        if (!c.starts) {
            // Refused before anything was started: no process object, no debuggee left behind.
            EXPECT_EQ(r.errCode(), ERR_EVALUATOR) << c.value;
            EXPECT_EQ(no, 0);
            EXPECT_TRUE(k->procs.empty());
            ErrInfo e;
            ASSERT_EQ(k->getErrInfo(&e), 1);
            EXPECT_EQ(e.infoType, EI_OS_ERR);
            EXPECT_EQ(e.detail[0], c.systemError) << c.value;
            continue;
        }
        ASSERT_TRUE(r.isOk()) << c.value;
        number = no;
        proc = static_cast<W32Proc*>(k->findProcByNumber(no));
        ASSERT_NE(proc, nullptr);
        EXPECT_TRUE(waitStop());
        // The evaluator heard of the start, and hears of the end.
        auto calls = reinterpret_cast<LONG(__cdecl*)(int)>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("xtal32.dll"), "xtalCallCount")));
        ASSERT_NE(calls, nullptr);
        LONG started = calls(3), ended = calls(4);
        EXPECT_GE(started, 1);
        terminate();
        EXPECT_EQ(calls(4), ended + 1);
    }
}

}  // namespace

namespace {
SymTab32* tableNamed(W32Proc* p, const char* name) {
    for (ISymTab* t : p->symTabs)
        if (lstrcmpiA(t->moduleName, name) == 0) return static_cast<SymTab32*>(t);
    return nullptr;
}
}  // namespace

TEST_F(DebugSession, EveryModuleHasATableAndExportsAreFoundInTheDebuggee) {
    uint32_t entry = startToImage("regs");
    ASSERT_NE(entry, 0u);
    // The program has no export directory: its table is named after the program file.
    SymTab32* prog = tableNamed(proc, "regs.exe");
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->getEntryPoint(), entry);
    EXPECT_EQ(prog->base, uint32_t(reinterpret_cast<uintptr_t>(proc->createInfo.lpBaseOfImage)));
    EXPECT_GT(prog->rangeCount, 0);
    EXPECT_TRUE(prog->covers(entry));
    SymTab32* k32 = tableNamed(proc, "kernel32.dll");
    SymTab32* nt = tableNamed(proc, "ntdll.dll");
    ASSERT_NE(k32, nullptr);
    ASSERT_NE(nt, nullptr);
    // Wine's DLLs have no symbols; a refused table still has a unique index from 1001 on.
    for (SymTab32* t : {k32, nt}) {
        EXPECT_EQ(t->hasSymbols(), 0) << t->moduleName;
        EXPECT_GE(t->getIndex(), 1001) << t->moduleName;
        EXPECT_EQ(proc->getSymTab(t->getIndex()), static_cast<DbkSymTab*>(t));
    }
    int32_t ids[64], total = 0;
    EXPECT_TRUE(DbkResult(proc->getSymTabIds(ids, 64, &total)).isOk());
    EXPECT_EQ(total, proc->symTabCount);
    EXPECT_EQ(int(sink.tables.size()), total);
    // Wine maps its DLLs at the same base in every process: this process's loader is the
    // reference. RtlUnwind is forwarded by kernel32 to ntdll and must come back as ntdll's.
    HMODULE mk = GetModuleHandleA("kernel32.dll"), mn = GetModuleHandleA("ntdll.dll");
    ASSERT_EQ(k32->base, uint32_t(reinterpret_cast<uintptr_t>(mk)));
    auto addr = [](HMODULE m, const char* n) {
        return uint32_t(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(GetProcAddress(m, n))));
    };
    EXPECT_EQ(k32->findExport("VirtualAlloc", nullptr), addr(mk, "VirtualAlloc"));
    EXPECT_EQ(k32->findExport("RtlUnwind", nullptr), addr(mn, "RtlUnwind"));
    EXPECT_EQ(nt->findExport("RtlUnwind", nullptr), addr(mn, "RtlUnwind"));
    EXPECT_EQ(k32->findExport("NoSuchExportAtAll", nullptr), 0u);
    uint32_t cache = 0;
    EXPECT_EQ(proc->findExport("KERNEL32.DLL", "VirtualAlloc", cache), addr(mk, "VirtualAlloc"));
    EXPECT_EQ(proc->virtualAllocAddr, addr(mk, "VirtualAlloc"));
    // The walk reports only exports that are not forwarders, each at the loader's address.
    static std::vector<std::pair<std::string, uint32_t>> seen;
    seen.clear();
    uint32_t visited = k32->findExport(nullptr, [](const char* n, uint32_t a) -> int32_t {
        seen.emplace_back(n, a);
        return 1;
    });
    EXPECT_GT(visited, seen.size() + 1);  // kernel32 forwards some of its names
    ASSERT_GT(seen.size(), 500u);
    for (size_t i = 0; i < seen.size(); i += 37)
        EXPECT_EQ(seen[i].second, addr(mk, seen[i].first.c_str())) << seen[i].first;
}

TEST_F(DebugSession, ADllsTableComesWithItsLoadAndGoesWithItsUnload) {
    ASSERT_NE(startToImage("modules"), 0u);
    EXPECT_NE(tableNamed(proc, "modules.exe"), nullptr);
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    waitGone();
    ASSERT_EQ(k->findProcByNumber(number), nullptr);
    auto at = [&](const char* what) {
        return std::find(sink.tables.begin(), sink.tables.end(), what) - sink.tables.begin();
    };
    ptrdiff_t added = at("+dbkdll.dll"), removed = at("-dbkdll.dll");
    ASSERT_LT(added, ptrdiff_t(sink.tables.size()));
    ASSERT_LT(removed, ptrdiff_t(sink.tables.size()));
    EXPECT_LT(added, removed);
    // The unload came before the end of the process removed every other table.
    EXPECT_LT(removed, at("-modules.exe"));
    proc = nullptr;
}

TEST_F(DebugSession, AMarkedImageGetsItsFourHeaderRangesAtTheImageStartStop) {
    ASSERT_NE(start("marked"), nullptr);
    ASSERT_TRUE(waitStop());
    ASSERT_TRUE(proc->markedImage);
    SymTab32* prog = tableNamed(proc, "marked.exe");
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(regs().eip, proc->imageStart.word(32));
    const SectionRange expected[4] = {{0x401000, 0x1000, 1, 0},
                                      {0x402000, 0x200, 0, 0},
                                      {0x403000, 0x300, 0, 0},
                                      {0x404000, 0x400, 0, 0}};
    ASSERT_EQ(prog->rangeCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(prog->ranges[i]->start, expected[i].start) << i;
        EXPECT_EQ(prog->ranges[i]->size, expected[i].size) << i;
        EXPECT_EQ(prog->ranges[i]->code, expected[i].code) << i;
    }
    EXPECT_EQ(prog->getEntryPoint(),
              uint32_t(reinterpret_cast<uintptr_t>(proc->createInfo.lpStartAddress)));
    // It came with the image-start stop, after the DLLs the loader brought in.
    EXPECT_EQ(sink.tables.back(), "+marked.exe");
}

namespace {
// The table of the module with symbols that holds address, or none.
SymTab32* sourceTable(W32Proc* p) {
    for (ISymTab* t : p->symTabs)
        if (t->hasSymbols()) return static_cast<SymTab32*>(t);
    return nullptr;
}
std::string baseOf(const std::string& p) {
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}
}  // namespace

TEST_F(DebugSession, TheProgramsTableKnowsEveryLineOfItsOwnCode) {
    ASSERT_NE(startToImage("lines"), 0u);
    SymTab32* t = sourceTable(proc);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(lstrcmpiA(t->moduleName, "lines.exe"), 0);
    // Only the program has symbols: Wine's DLLs have none.
    for (ISymTab* o : proc->symTabs)
        if (o != t) EXPECT_EQ(o->hasSymbols(), 0) << o->moduleName;
    // Its two source files, the C run-time's built elsewhere not among them.
    ASSERT_EQ(t->getFileCnt(), 2);
    std::vector<std::string> files;
    for (int f = 1; f <= 2; ++f) {
        char buf[MAX_PATH];
        EXPECT_GT(t->getFileName(f, buf, sizeof buf), 0);
        files.push_back(baseOf(buf));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"helper.c", "lines.c"}));
    auto fileNo = [&](const char* base) {
        for (int f = 1; f <= 2; ++f) {
            char buf[MAX_PATH];
            t->getFileName(f, buf, sizeof buf);
            if (baseOf(buf) == base) return f;
        }
        return 0;
    };
    // Every address of the program's own code: the line of the last row at or before it.
    size_t first = 0, checked = 0;
    for (size_t i = 0; i < sizeof kDebuggeeRows / sizeof kDebuggeeRows[0]; ++i) {
        if (kDebuggeeRows[i].line >= 0) continue;
        for (uint32_t a = kDebuggeeRows[first].address; a < kDebuggeeRows[i].address; ++a) {
            size_t r = first;
            while (r + 1 < i && kDebuggeeRows[r + 1].address <= a) ++r;
            uint32_t start = 0, word = 0;
            DbkSrcPos pos = proc->findSourceLine(a, &start, &word);
            ASSERT_EQ(pos.line, kDebuggeeRows[r].line) << std::hex << a;
            ASSERT_EQ(pos.file, fileNo(kDebuggeeFiles[kDebuggeeRows[r].file])) << std::hex << a;
            EXPECT_EQ(pos.index, t->getIndex());
            EXPECT_LE(start, a);
            EXPECT_GT(start + word, a);
            ++checked;
        }
        first = i + 1;
    }
    EXPECT_GT(checked, 150u);
    // Code of marked lines, and none for a line without code.
    static std::vector<uint32_t> codes;
    auto lineCodes = [&](int file, int line) {
        codes.clear();
        proc->findLineCodes(file, line, t->getIndex(), [](uint32_t a) -> int32_t {
            codes.push_back(a);
            return 1;
        });
        return codes;
    };
    EXPECT_EQ(lineCodes(fileNo("lines.c"), k_line_no_code).size(), 0u);
    EXPECT_EQ(lineCodes(fileNo("lines.c"), k_line_loop_head).size(), 2u);
    auto body = lineCodes(fileNo("helper.c"), k_line_helper_body);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(proc->findSourceLine(body[0], nullptr, nullptr).line, k_line_helper_body);
    // Symbols by address.
    char name[64];
    auto add = lineCodes(fileNo("lines.c"), k_line_add_body);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_GT(proc->addrToSymbol(AddrValue::make(AddrValue::FLAT, add[0]), name, sizeof name), 0);
    EXPECT_EQ(std::string(name).substr(0, 4), "add+");
}

namespace {
// The IDE's side of a source breakpoint: where it is, and what the kernel told it.
class SrcClient : public DbkSrcBkPtClntOps {
  public:
    SrcClient(const char* f, int l) : file(f), line(l) {}
    int32_t hit(uint32_t address, DbkThread*) override {
        hits.push_back(address);
        return stop;
    }
    void changed(int32_t s, int32_t inv) override { changes.emplace_back(s, inv); }
    void reserved2() override {}
    int32_t getFileName(char* buf, int32_t len) override {
        std::snprintf(buf, size_t(len), "%s", file.c_str());
        return int32_t(file.size());
    }
    int32_t getLine() override { return line; }
    std::string file;
    int line;
    int32_t stop = 1;
    std::vector<uint32_t> hits;
    std::vector<std::pair<int32_t, int32_t>> changes;
};
}  // namespace

TEST_F(DebugSession, SourceBreakpointsStopAtTheLinesFirstAddressOrAreInvalid) {
    ASSERT_NE(startToImage("lines"), 0u);
    SymTab32* t = sourceTable(proc);
    ASSERT_NE(t, nullptr);
    // The file named in another letter case and another folder.
    SrcClient body("C:\\elsewhere\\LINES.C", k_line_add_body);
    SrcClient none("lines.c", k_line_no_code);
    DbkSrcBkPt* b = proc->newSrcBkPt(&body, 1);
    DbkSrcBkPt* n = proc->newSrcBkPt(&none, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isSet(), 1);
    EXPECT_EQ(b->isInvalid(), 0);
    EXPECT_EQ(n->isSet(), 0);
    EXPECT_EQ(n->isInvalid(), 1);
    EXPECT_EQ(none.changes, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    static std::vector<uint32_t> codes;
    codes.clear();
    int f = 0;
    for (int i = 1; i <= t->getFileCnt(); ++i) {
        char buf[MAX_PATH];
        t->getFileName(i, buf, sizeof buf);
        if (baseOf(buf) == "lines.c") f = i;
    }
    proc->findLineCodes(f, k_line_add_body, t->getIndex(), [](uint32_t a) -> int32_t {
        codes.push_back(a);
        return 1;
    });
    ASSERT_EQ(codes.size(), 1u);
    uint32_t line = codes[0];
    // The line's first address is the first row objdump gives for it.
    for (const DebuggeeRow& r : kDebuggeeRows)
        if (r.line == k_line_add_body && r.file == 0) {
            EXPECT_EQ(line, r.address);
            break;
        }
    // The int3 is hidden from memory reads.
    uint8_t code = 0;
    int32_t got = 0;
    ASSERT_TRUE(DbkResult(proc->readMem(line, 1, &code, &got)).isOk());
    EXPECT_EQ(fileBytes(path, line, 1)[0], code);
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(regs().eip, line);
    EXPECT_TRUE(thread()->hasStopReason(AT_BP));
    EXPECT_EQ(body.hits, std::vector<uint32_t>{line});
    EXPECT_EQ(proc->findSourceLine(regs().eip, nullptr, nullptr).line, k_line_add_body);
    // Deleted: the original byte is back in the debuggee.
    EXPECT_TRUE(DbkResult(proc->delBkPt(b)).isOk());
    uint8_t raw = 0;
    ASSERT_EQ(proc->readRawMem(line, 1, &raw), 1);
    EXPECT_EQ(raw, code);
    EXPECT_TRUE(DbkResult(proc->delBkPt(n)).isOk());
    EXPECT_EQ(proc->delBkPt(n) & 3u, uint32_t(ST_ERR));
}

TEST_F(DebugSession, ASourceBreakpointInADllIsPlantedWhenTheDllLoads) {
    ASSERT_NE(startToImage("modules"), 0u);
    SrcClient dll("dbkdll.c", 3);
    DbkSrcBkPt* b = proc->newSrcBkPt(&dll, 1);
    EXPECT_EQ(b->isSet(), 0);      // no module with that file yet
    EXPECT_EQ(b->isInvalid(), 0);  // and so not known to be without code
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(b->isSet(), 1);
    ASSERT_EQ(dll.hits.size(), 1u);
    EXPECT_EQ(regs().eip, dll.hits[0]);
    SymTab32* t = tableNamed(proc, "dbkdll.dll");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasSymbols(), 1);
    EXPECT_TRUE(t->covers(regs().eip));
    DbkSrcPos pos = proc->findSourceLine(regs().eip, nullptr, nullptr);
    EXPECT_EQ(pos.line, 3);
    EXPECT_EQ(pos.index, t->getIndex());
    // The program runs on to its end.
    DbkResult again(proc->run());
    EXPECT_FALSE(again.isErr());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
}

TEST_F(DebugSession, TheKernelEvaluatesWithoutAProcess) {
    char buf[64];
    uint32_t r1 = 9, r2 = 9, r3 = 9;
    EXPECT_EQ(k->evaluate("2*(3+4)", buf, sizeof buf, &r1, nullptr, nullptr, &r2, &r3), 0);
    EXPECT_STREQ(buf, "14");
    EXPECT_EQ(r1, 1u);
    EXPECT_EQ(r2, 14u);
    EXPECT_EQ(r3, 0u);
    EXPECT_EQ(k->evaluate("1/0", buf, sizeof buf, &r1, nullptr, nullptr, &r2, &r3), 1);
    EXPECT_STREQ(buf, "division by zero");
    // No thread, no registers: the process-less host writes and reads none.
    EXPECT_NE(k->evaluate("$eax", buf, sizeof buf, &r1, nullptr, nullptr, &r2, &r3), 0);
    EXPECT_STREQ(buf, "no register $eax");
    auto* host = static_cast<Eval32*>(k->eval);
    ASSERT_NE(host, nullptr);
    DbkRegs regs = {};
    EXPECT_EQ(host->writeRegs(&regs), nullptr);
    EXPECT_EQ(host->getRegs(), nullptr);
    // The text is cut to the buffer.
    char small[3];
    EXPECT_EQ(k->evaluate("1000+234", small, sizeof small, &r1, nullptr, nullptr, &r2, &r3), 0);
    EXPECT_STREQ(small, "12");
    EXPECT_EQ(r2, 1234u);
}

// Stopped in add(3, 4) of the lines program: values, a change, a condition and calls.
TEST_F(DebugSession, EvaluationsAtABreakpointAndAFunctionCallThatGoesDeferred) {
    ASSERT_NE(startToImage("lines"), 0u);
    SrcClient body("lines.c", k_line_add_body);
    ASSERT_NE(proc->newSrcBkPt(&body, 1), nullptr);
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    W32Thread* t = thread();
    char buf[128];
    uint32_t r1 = 0, r2 = 0, r3 = 0, result = 9;
    DbkResult r(t->evaluate("a * 10 + b", buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                            &result));
    EXPECT_TRUE(r.isOk());
    EXPECT_STREQ(buf, "34");
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(r2, 34u);
    // The parameter's address, and a change of it seen in memory.
    ASSERT_TRUE(DbkResult(t->evaluate("b", buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                                      &result)).isOk());
    ASSERT_NE(r3, 0u);
    EXPECT_TRUE(DbkResult(t->modify("b = 40", buf, 0, sizeof buf, &result)).isOk());
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(word(r3), 40u);
    EXPECT_TRUE(DbkResult(t->evalCondition("a == 3", buf, sizeof buf, 0, &result)).isOk());
    EXPECT_EQ(result, uint32_t(-1));
    // A call: DEFERRED, the thread runs add(2, 3), the command's completion brings 5.
    const DbkRegs before = regs();
    const uint32_t reasons = t->getStopReasons();
    gLog.clear();
    r = DbkResult(t->evaluate("add(2, 3)", buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                              &result));
    ASSERT_TRUE(r.isDeferred()) << std::hex << r.word();
    EXPECT_NE(proc->getFCallState(), 0);
    EXPECT_EQ(DbkResult(t->evaluate("1", buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                                    &result)).errCode(),
              uint32_t(ERR_EVAL_BUSY));
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(gLog, std::vector<std::string>{"done 0"});
    ErrInfo info;
    ASSERT_EQ(k->getErrInfo(&info), 1);
    EXPECT_EQ(info.infoType, uint32_t(EI_EVAL_RESULT));
    EXPECT_EQ(info.detail[0], 0u);
    EXPECT_EQ(info.detail[2], 5u);
    EXPECT_STREQ(reinterpret_cast<const char*>(uintptr_t(info.detail[4])), "5");
    EXPECT_EQ(proc->getFCallState(), 0);
    // The thread is where it was, with the call's return added to its stop reasons.
    const DbkRegs after = regs();
    EXPECT_EQ(after.eip, before.eip);
    EXPECT_EQ(after.esp, before.esp);
    EXPECT_EQ(after.ebp, before.ebp);
    EXPECT_EQ(after.ebx, before.ebx);
    EXPECT_EQ(t->getStopReasons(), reasons | FCALL_RETURN);
    // The program still runs to its end.
    body.stop = 0;
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
}

// Stopped in add(3, 4): inspectors of a struct and an array, the call stack with its lines.
TEST_F(DebugSession, InspectorsAndTheCallStackAtABreakpoint) {
    ASSERT_NE(startToImage("lines"), 0u);
    SrcClient body("lines.c", k_line_add_body);
    ASSERT_NE(proc->newSrcBkPt(&body, 1), nullptr);
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    W32Thread* t = thread();
    char name[64], value[64];
    DbkInspect* origin = t->newInsp("origin", DbkSrcPos{0, 0, 0});
    ASSERT_NE(origin, nullptr);
    EXPECT_TRUE(DbkResult(origin->resultsAvailable()).isOk());
    EXPECT_EQ(origin->inspRc(), 0);
    EXPECT_EQ(origin->kind(), 2);
    EXPECT_EQ(origin->memberCount(), 2);
    origin->titleLine(name, sizeof name);
    EXPECT_STREQ(name, "origin");
    origin->value(value, sizeof value);
    EXPECT_STREQ(value, "{x = 1, y = 2}");
    EXPECT_TRUE(DbkResult(origin->getMember(1, name, sizeof name, value, sizeof value)).isOk());
    EXPECT_STREQ(name, "y");
    EXPECT_STREQ(value, "2");
    DbkInspect* squares = t->newInsp("squares", DbkSrcPos{0, 0, 0});
    EXPECT_EQ(squares->memberCount(), 5);
    DbkInspect* third = t->newInsp(squares, 0, 3);
    third->value(value, sizeof value);
    EXPECT_STREQ(value, "9");
    // A range of the array: member 1 of the range starting at 2 is element 3.
    EXPECT_TRUE(DbkResult(squares->setIspectRange(2, 3)).isOk());
    EXPECT_NE(squares->flags() & 0x10u, 0u);
    EXPECT_EQ(squares->memberCount(), 3);
    DbkInspect* ranged = t->newInsp(squares, 0, 1);
    ranged->value(value, sizeof value);
    EXPECT_STREQ(value, "9");
    // The call stack: add at the breakpoint's line, main at the call's line.
    EXPECT_GE(t->getCallCount(), 2);
    EXPECT_EQ(t->getCallPos(0, 0, 0, 0).line, k_line_add_body);
    EXPECT_EQ(t->getCallPos(1, 0, 0, 0).line, k_line_call_add);
    char header[64] = {};
    t->getCallHeader(0, uint32_t(reinterpret_cast<uintptr_t>(header)), sizeof header);
    EXPECT_EQ(std::string(header), "add (lines.c:" + std::to_string(k_line_add_body) + ")");
    char scopes[64] = {};
    EXPECT_EQ(t->getScopes(0, uint32_t(reinterpret_cast<uintptr_t>(scopes)), sizeof scopes, 0, 0,
                           0, 0),
              3u);
    EXPECT_STREQ(scopes, "a\nb\nsum");
    t->delInsp(third);
    t->delInsp(ranged);
    // The program ends: the inspectors left answer their stale values.
    body.stop = 0;
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    waitGone();
    proc = nullptr;
    // Stale inspectors answer without their process (and are left to the IDE, which is gone).
    EXPECT_EQ(origin->kind(), 256);
    EXPECT_EQ(origin->flags(), 4u);
    EXPECT_EQ(origin->inspRc(), -1);
    EXPECT_EQ(squares->memberCount(), 0);
    DbkSrcPos none = squares->objectSourcePos();
    EXPECT_EQ(none.file + none.line + none.index, 0);
}

namespace {
// A breakpoint whose hit evaluates a condition on the thread that hit it and stops only when
// the condition holds.
class ConditionClient : public SrcClient {
  public:
    ConditionClient(const char* f, int l, const char* c) : SrcClient(f, l), condition(c) {}
    int32_t hit(uint32_t address, DbkThread* t) override {
        hits.push_back(address);
        char buf[64];
        uint32_t result = 0;
        DbkResult r(t->evalCondition(condition, buf, sizeof buf, 0, &result));
        answers.push_back(r.isOk() ? int32_t(result) : 99);
        return result == uint32_t(-1) ? 1 : 0;
    }
    const char* condition;
    std::vector<int32_t> answers;
};
}  // namespace

// A conditional breakpoint in loop_sum's loop stops once, with i equal to 2; the call to add in
// main disassembles with the callee's name.
TEST_F(DebugSession, AConditionalBreakpointAndTheCalleesNameInTheDisassembly) {
    ASSERT_NE(startToImage("lines"), 0u);
    ConditionClient loop("lines.c", k_line_loop_body, "i == 2");
    ASSERT_NE(proc->newSrcBkPt(&loop, 1), nullptr);
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(loop.answers, (std::vector<int32_t>{0, 0, -1}));
    W32Thread* t = thread();
    char buf[64];
    uint32_t r1 = 0, r2 = 0, r3 = 0, result = 0;
    ASSERT_TRUE(DbkResult(t->evaluate("i", buf, sizeof buf, &r1, 0, 0, 0, 0, 0, &r2, 0, &r3,
                                      &result)).isOk());
    EXPECT_STREQ(buf, "2");
    // main's call of add, found from the first address of the call's line.
    uint32_t at = 0;
    for (const DebuggeeRow& r : kDebuggeeRows)
        if (r.line == k_line_call_add && r.file == 0) {
            at = r.address;
            break;
        }
    ASSERT_NE(at, 0u);
    DbkDisasm* d = t->getDisasm();
    AddrValue a{};
    proc->makeAddr(&a, at, 0);
    std::string operands;
    for (int i = 0; i < 16 && operands.empty(); ++i) {
        AddrValue decoded{};
        d->decodeAt(&decoded, a);
        char mnemonic[16] = {};
        d->mnemonicText(mnemonic, sizeof mnemonic);
        if (std::strcmp(mnemonic, "call") == 0) {
            char text[64] = {};
            d->operandsText(text, sizeof text);
            operands = text;
        }
        d->nextAddr(&a);
    }
    EXPECT_EQ(operands, "add");
}

// The event log at the image-start stop: the process start with the program path, then a module
// record for every table with its base and has-symbols word, numbered consecutively; clearing
// empties it.
TEST_F(DebugSession, TheEventLogListsTheStartAndEveryModuleInOrder) {
    ASSERT_NE(startToImage("modules"), 0u);
    std::vector<DbkEventRec> recs;
    DbkEventRec r;
    while (proc->getEvent(&r)) recs.push_back(r);
    ASSERT_GE(recs.size(), 3u);
    EXPECT_EQ(recs[0].kind, uint32_t(DBKEV_PROC_START));
    EXPECT_EQ(lstrcmpiA(recs[0].body.text, path.c_str()), 0) << recs[0].body.text;
    EXPECT_EQ(recs[0].threadId, thread()->osTid);
    int modules = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_EQ(recs[i].size, 280u);
        if (i) EXPECT_EQ(recs[i].seqNo, recs[i - 1].seqNo + 1);
        if (recs[i].kind != DBKEV_MODULE_LOAD) continue;
        ++modules;
        SymTab32* t = proc->symTabAt(recs[i].body.module.base);
        ASSERT_NE(t, nullptr) << recs[i].body.module.name;
        EXPECT_STREQ(recs[i].body.module.name, t->moduleName);
        EXPECT_EQ(recs[i].body.module.hasSymbols, t->hasSyms);
    }
    EXPECT_GE(modules, 2);  // ntdll and kernel32 at least
    proc->clearEvents();
    EXPECT_EQ(proc->getEvent(&r), 0);
}

// Run to the first source line stops on main's first byte (the first statement with source the
// program executes), and leaves no int3 of the mechanism and no guarded page behind.
TEST_F(DebugSession, RunToFirstSourceStopsAtMainAndLeavesTheCodeAsItWas) {
    ASSERT_NE(startToImage("lines"), 0u);
    SymTab32* t = tableNamed(proc, "lines.exe");
    ASSERT_NE(t, nullptr);
    std::vector<std::vector<uint8_t>> before;
    for (int32_t i = 0; i < t->rangeCount; ++i) {
        if (!t->ranges[i]->code) continue;
        std::vector<uint8_t> b(t->ranges[i]->size);
        ASSERT_EQ(proc->readRawMem(t->ranges[i]->start, int32_t(b.size()), b.data()),
                  int32_t(b.size()));
        before.push_back(b);
    }
    DbkResult r(proc->runToFirstSource());
    ASSERT_TRUE(r.isDeferred()) << std::hex << r.word();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(thread()->hasStopReason(STEP_DONE));
    uint32_t eip = regs().eip;
    char name[64] = {};
    EXPECT_GT(proc->addrToSymbol(AddrValue::make(AddrValue::FLAT, eip), name, sizeof name), 0);
    EXPECT_STREQ(name, "main");
    uint32_t start = 0;
    EXPECT_GT(proc->findSourceLine(eip, &start, nullptr).line, 0);
    EXPECT_EQ(start, eip);
    size_t k = 0;
    for (int32_t i = 0; i < t->rangeCount; ++i) {
        if (!t->ranges[i]->code) continue;
        std::vector<uint8_t> now(t->ranges[i]->size);
        ASSERT_EQ(proc->readRawMem(t->ranges[i]->start, int32_t(now.size()), now.data()),
                  int32_t(now.size()));
        EXPECT_EQ(now, before[k++]);
        MEMORY_BASIC_INFORMATION mbi{};
        ASSERT_NE(VirtualQueryEx(proc->createInfo.hProcess,
                                 reinterpret_cast<void*>(uintptr_t(t->ranges[i]->start)), &mbi,
                                 sizeof mbi),
                  0u);
        EXPECT_NE(mbi.Protect, DWORD(PAGE_NOACCESS));
    }
}

// Step over by instruction: a call runs whole (the callee's eax is seen) and a repeated string
// move runs all its repetitions in one step; both end on the instruction objdump lists next.
TEST_F(DebugSession, InstructionStepOverRunsCallsAndRepeatedMovesWhole) {
    ASSERT_NE(startToImage("stepover"), 0u);
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    ASSERT_TRUE(waitStop());
    W32Thread* t = thread();
    ASSERT_EQ(regs().eip, k_so_call);
    EXPECT_EQ(k_so_call_byte, 0xE8);  // objdump agrees that a call is there
    DbkResult over(t->instrStepOver());
    EXPECT_TRUE(over.isDeferred()) << std::hex << over.word();
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(t->hasStopReason(STEP_DONE));
    EXPECT_EQ(regs().eip, k_so_call_next);
    EXPECT_EQ(regs().eip, k_so_rep);
    EXPECT_EQ(regs().eax, 0x5eedu);
    EXPECT_EQ(regs().ecx, 64u);
    DbkResult rep(t->instrStepOver());
    EXPECT_TRUE(rep.isDeferred()) << std::hex << rep.word();
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(regs().eip, k_so_rep_next);
    EXPECT_EQ(regs().ecx, 0u);
    // No temporary int3 is left at either target.
    uint8_t b = 0;
    ASSERT_EQ(proc->readRawMem(k_so_rep, 1, &b), 1);
    EXPECT_EQ(b, 0xF3);
    ASSERT_EQ(proc->readRawMem(k_so_rep_next, 1, &b), 1);
    EXPECT_NE(b, 0xCC);
}

namespace {

class WatchClient : public DbkAddrBkPtClntOps {
  public:
    int32_t hit(uint32_t address, DbkThread*) override {
        hits.push_back(address);
        return 1;
    }
    void changed(int32_t, int32_t) override {}
    std::vector<uint32_t> hits;
};

}  // namespace

// A write watch on a global stops before each of the loop's three writes, at the writing
// instruction (objdump's address), with the value before the write; the read of the word beside
// it on the same page never stops.
TEST_F(DebugSession, AWriteWatchStopsBeforeEachWriteOfALoop) {
    ASSERT_NE(startToImage("datawatch"), 0u);
    DbkResult run(proc->run());
    EXPECT_FALSE(run.isErr());
    ASSERT_TRUE(waitStop());
    uint32_t counter = regs().ebx;
    ASSERT_EQ(word(counter), 1u);
    WatchClient watch;
    DbkAddrBkPt* b = proc->newAddrBkPt(&watch, AddrValue::make(AddrValue::FLAT, counter), 4, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isSet(), 1);
    const uint32_t before[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        DbkResult go(proc->run());
        EXPECT_FALSE(go.isErr());
        ASSERT_TRUE(waitStop());
        EXPECT_TRUE(thread()->hasStopReason(AT_BP));
        EXPECT_EQ(regs().eip, k_dw_write);
        EXPECT_EQ(regs().ecx, 3u - uint32_t(i));
        EXPECT_EQ(word(counter), before[i]);
    }
    EXPECT_EQ(watch.hits, (std::vector<uint32_t>{k_dw_write, k_dw_write, k_dw_write}));
    EXPECT_EQ(DbkResult(proc->delBkPt(b)).isOk(), true);
    DbkResult last(proc->run());
    EXPECT_FALSE(last.isErr());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    EXPECT_EQ(watch.hits.size(), 3u);
    proc = nullptr;
}

namespace {

// The lowest address objdump gives for a line of lines.c, 0 when it has none.
uint32_t firstRowOf(int line) {
    uint32_t best = 0;
    for (const DebuggeeRow& r : kDebuggeeRows)
        if (r.file == 0 && r.line == line && (!best || r.address < best)) best = r.address;
    return best;
}

// The line of lines.c whose rows hold address (the last row at or below it), -1 for none.
int lineAt(uint32_t address) {
    int line = -1;
    uint32_t at = 0;
    for (const DebuggeeRow& r : kDebuggeeRows)
        if (r.file == 0 && r.address <= address && r.address >= at) {
            at = r.address;
            line = r.line;
        }
    return line;
}

}  // namespace

// Statement steps land on the first address objdump gives for the next line: over main's
// first lines, into add (its arguments 3 and 4 on the stack), out of add through its return
// back to the caller's next line (add's result in eax), and over a line with two calls.
TEST_F(DebugSession, StatementStepsLandOnTheLinesObjdumpGives) {
    ASSERT_NE(startToImage("lines"), 0u);
    ASSERT_TRUE(DbkResult(proc->runToFirstSource()).isDeferred());
    ASSERT_TRUE(waitStop());
    W32Thread* t = thread();
    auto stepAndWait = [&](bool into) {
        DbkResult r(into ? t->stmtStep(0) : t->stmtStepOver(0));
        EXPECT_TRUE(r.isDeferred()) << std::hex << r.word();
        return waitStop() && t->hasStopReason(STEP_DONE);
    };
    int line = lineAt(regs().eip);
    ASSERT_GT(line, 0);
    EXPECT_EQ(regs().eip, firstRowOf(line));
    // Over main's lines up to the call of add, one line a step.
    while (line + 1 < k_line_call_add) {
        ASSERT_TRUE(stepAndWait(false));
        ++line;
        EXPECT_EQ(regs().eip, firstRowOf(line));
    }
    ASSERT_TRUE(stepAndWait(false));
    ASSERT_EQ(regs().eip, firstRowOf(k_line_call_add));
    // Into add: its first line, the arguments 3 and 4 above the return address.
    ASSERT_TRUE(stepAndWait(true));
    EXPECT_EQ(regs().eip, firstRowOf(k_line_add_body - 1));
    uint32_t args[3] = {};
    ASSERT_EQ(proc->readRawMem(regs().esp, sizeof args, args), int32_t(sizeof args));
    EXPECT_EQ(args[1], 3u);
    EXPECT_EQ(args[2], 4u);
    ASSERT_TRUE(stepAndWait(false));
    EXPECT_EQ(regs().eip, firstRowOf(k_line_add_body));
    // Out through add's last lines to the caller's next line, add's 7 still in eax.
    int guard = 0;
    while (lineAt(regs().eip) != k_line_call_more && ++guard < 5) ASSERT_TRUE(stepAndWait(false));
    EXPECT_EQ(regs().eip, firstRowOf(k_line_call_more));
    EXPECT_EQ(regs().eax, 7u);
    // Over the line calling loop_sum and helper_twice: both run whole.
    ASSERT_TRUE(stepAndWait(false));
    EXPECT_EQ(regs().eip, firstRowOf(k_line_call_more + 1));
    // No temporary int3 is left in main.
    for (const DebuggeeRow& r : kDebuggeeRows) {
        if (r.file != 0 || r.line < 0) continue;
        uint8_t b = 0;
        ASSERT_EQ(proc->readRawMem(r.address, 1, &b), 1);
        EXPECT_NE(b, 0xCC) << std::hex << r.address;
    }
}

namespace {

class CheckerClient : public DbkBkPtClntOps {
  public:
    int32_t hit(uint32_t address, DbkThread*) override {
        hits.push_back(address);
        return 1;
    }
    void changed(int32_t set, int32_t) override { changes.push_back(set); }
    std::vector<uint32_t> hits;
    std::vector<int32_t> changes;  // the set flag at each change the IDE was told of
};

class NoStopClient : public DbkAddrBkPtClntOps {
  public:
    int32_t hit(uint32_t, DbkThread*) override { return 0; }
    void changed(int32_t, int32_t) override {}
};

}  // namespace

// The memory checker: a fill that runs past its block stops with RK_EVENT at the return address
// of the labelled call (objdump's next instruction), with the operation's answer in eax as if it
// had returned; the checker's error numbers continue the event log's numbering, and after the
// breakpoint is deleted the kernel's counter goes on from the checker's.
TEST_F(DebugSession, MemoryCheckerStopsAtTheCheckedOperationsCaller) {
    ASSERT_NE(startToImage("rkcheck"), 0u);
    std::vector<DbkEventRec> recs;
    DbkEventRec r;
    while (proc->getEvent(&r)) recs.push_back(r);
    ASSERT_FALSE(recs.empty());
    const uint32_t base = uint32_t(recs.back().seqNo);
    CheckerClient client;
    DbkRKEvBkPt* b = proc->newRKBkPt(&client);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(proc->newRKBkPt(&client), b);  // one per process
    EXPECT_EQ(b->isSet(), 1);
    EXPECT_EQ(client.changes, (std::vector<int32_t>{1}));
    auto* rec = static_cast<RKRecord*>(proc->rkRecord);
    ASSERT_NE(rec, nullptr);
    const uint32_t stopRoutine = rec->stop;
    EXPECT_EQ(word(rec->breakWord), 1u);
    EXPECT_EQ(word(rec->onWord), 1u);
    EXPECT_EQ(word(rec->errNumWord), base);  // the checker continues the kernel's numbering
    // The process's word slots read and write the word a record field holds the address of.
    EXPECT_EQ(proc->readWord(&rec->errNumWord), base);
    proc->writeWord(&rec->addrWord, 0x12345678);
    EXPECT_EQ(word(rec->addrWord), 0x12345678u);
    EXPECT_EQ(proc->readWord(&rec->addrWord), 0x12345678u);
    proc->writeWord(&rec->addrWord, 0);
    const uint32_t nowhere = 0x10;
    EXPECT_EQ(proc->readWord(const_cast<uint32_t*>(&nowhere)), 0u);  // a short read gives 0

    EXPECT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(thread()->hasStopReason(RK_EVENT));
    EXPECT_FALSE(thread()->hasStopReason(AT_BP));
    EXPECT_EQ(k_rk_call_byte, 0xFF);  // objdump: the indirect call through the import
    EXPECT_EQ(regs().eip, k_rk_call_next);
    EXPECT_EQ(regs().eax, 2u);  // the overrun's answer
    EXPECT_EQ(client.hits, (std::vector<uint32_t>{k_rk_call_next}));
    EXPECT_EQ(word(rec->errNumWord), base + 1);
    EXPECT_EQ(word(rec->addrWord), k_rk_call_next);

    // The debug string after it takes the next number; the second free stops again in main.
    EXPECT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_TRUE(thread()->hasStopReason(RK_EVENT));
    EXPECT_EQ(regs().eax, 1u);
    ASSERT_EQ(client.hits.size(), 2u);
    EXPECT_EQ(regs().eip, client.hits[1]);
    char name[64] = {};
    EXPECT_GT(proc->addrToSymbol(AddrValue::make(AddrValue::FLAT, client.hits[1]), name,
                                 sizeof name),
              0);
    EXPECT_STREQ(name, "main");
    bool sawString = false;
    while (proc->getEvent(&r))
        if (r.kind == DBKEV_DEBUG_STRING) {
            EXPECT_STREQ(r.body.text, "after the overrun");
            EXPECT_EQ(uint32_t(r.seqNo), base + 2);
            sawString = true;
        }
    EXPECT_TRUE(sawString);
    EXPECT_EQ(word(rec->errNumWord), base + 3);

    // Deleted: the stop routine is as the module has it, and the kernel counts on.
    EXPECT_TRUE(DbkResult(proc->delBkPt(b)).isOk());
    EXPECT_EQ(proc->rkBkPt, nullptr);
    EXPECT_EQ(proc->rkRecord, nullptr);
    uint8_t first = 0;
    ASSERT_EQ(proc->readRawMem(stopRoutine, 1, &first), 1);
    EXPECT_EQ(first, 0xC3);
    EXPECT_EQ(proc->nextSeqNo(), int32_t(base + 4));
    EXPECT_FALSE(DbkResult(proc->run()).isErr());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
}

namespace {

// Reads the log and checks that its numbers go on from last without a gap; answers the records.
std::vector<DbkEventRec> consecutiveEvents(W32Proc* proc, int32_t& last) {
    std::vector<DbkEventRec> recs;
    DbkEventRec r;
    while (proc->getEvent(&r)) {
        EXPECT_EQ(r.seqNo, last + 1) << r.kind;
        last = r.seqNo;
        recs.push_back(r);
    }
    return recs;
}

bool hasRecord(const std::vector<DbkEventRec>& recs, uint32_t kind, const char* text) {
    for (const DbkEventRec& r : recs)
        if (r.kind == kind && (kind != DBKEV_DEBUG_STRING || std::strcmp(r.body.text, text) == 0))
            return true;
    return false;
}

}  // namespace

// RK32.DLL loaded at run time arms the waiting checker breakpoint; its unload disarms it without
// breaking the event numbering (its error-number word is gone with it), and the next load arms
// it again, its numbering continuing the kernel's.
TEST_F(DebugSession, MemoryCheckerFollowsItsModuleInAndOut) {
    ASSERT_NE(startToImage("rkload"), 0u);
    int32_t last = 0;
    consecutiveEvents(proc, last);
    CheckerClient client;
    DbkRKEvBkPt* b = proc->newRKBkPt(&client);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isSet(), 0);  // not loaded yet
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(DbkResult(proc->run()).isErr());
        ASSERT_TRUE(waitStop());
        EXPECT_TRUE(thread()->hasStopReason(RK_EVENT));
        EXPECT_EQ(b->isSet(), 1);
        EXPECT_EQ(regs().eax, 1u);  // the bad free's answer
        char name[64] = {};
        EXPECT_GT(proc->addrToSymbol(AddrValue::make(AddrValue::FLAT, regs().eip), name,
                                     sizeof name),
                  0);
        EXPECT_STREQ(name, "badFree");
        // The module's load took the kernel's next number; the checker went on from there and
        // its error took one more.
        auto recs = consecutiveEvents(proc, last);
        EXPECT_TRUE(hasRecord(recs, DBKEV_MODULE_LOAD, nullptr));
        auto* rec = static_cast<RKRecord*>(proc->rkRecord);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(int32_t(word(rec->errNumWord)), last + 1);
        ++last;
        ASSERT_EQ(client.hits.size(), size_t(round + 1));
        EXPECT_EQ(client.hits[size_t(round)], regs().eip);
        if (round == 1) {
            // Between the stops: the unload (numbered from the kernel's counter once the word
            // had gone), the debug string, the second load.
            EXPECT_TRUE(hasRecord(recs, DBKEV_MODULE_UNLOAD, nullptr));
            EXPECT_TRUE(hasRecord(recs, DBKEV_DEBUG_STRING, "between the loads"));
        }
    }
    // Armed at the first load, disarmed at the unload, armed again.
    EXPECT_EQ(client.changes, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_FALSE(DbkResult(proc->run()).isErr());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
}

// Without RK32.DLL the checker's breakpoint stays pending and numbering is left as it was.
TEST_F(DebugSession, MemoryCheckerWithoutItsModuleStaysPending) {
    ASSERT_NE(startToImage("loop"), 0u);
    const int32_t before = proc->nextSeqNo();
    CheckerClient client;
    DbkRKEvBkPt* b = proc->newRKBkPt(&client);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->isSet(), 0);
    int32_t pending = 0;
    EXPECT_EQ(b->getState(&pending, nullptr), 1);
    EXPECT_EQ(proc->rkRecord, nullptr);
    EXPECT_EQ(proc->nextSeqNo(), before + 1);  // no number was lost to the failed arming
    EXPECT_TRUE(DbkResult(proc->delBkPt(b)).isOk());
    EXPECT_EQ(proc->rkBkPt, nullptr);
}

// The process's disassembly slot over main of the lines program, with int3s planted at its first
// instruction, at a call and at its return: every instruction has objdump's length and text
// (the planted bytes hidden), calls carry the call flag, and an unreadable address is error 9.
TEST_F(DebugSession, TheDisassemblySlotAgreesWithObjdumpWithBreakpointsHidden) {
    ASSERT_NE(startToImage("lines"), 0u);
    const size_t count = sizeof kMainInstrs / sizeof kMainInstrs[0];
    ASSERT_GT(count, 10u);
    std::vector<uint32_t> planted;
    for (const DebuggeeInstr& i : kMainInstrs)
        if (planted.empty() || std::string(i.text).rfind("call", 0) == 0 ||
            std::string(i.text) == "ret")
            planted.push_back(i.address);
    NoStopClient client;
    std::vector<DbkAddrBkPt*> codeWatches;
    for (uint32_t a : planted) {
        DbkAddrBkPt* b = proc->newAddrBkPt(&client, AddrValue::make(AddrValue::FLAT, a), 1, 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isSet(), 1);
        codeWatches.push_back(b);
        uint8_t raw = 0;
        ASSERT_EQ(proc->readRawMem(a, 1, &raw), 1);
        EXPECT_EQ(raw, 0xCC) << std::hex << a;
    }
    for (const DebuggeeInstr& i : kMainInstrs) {
        SCOPED_TRACE(std::string(i.text));
        char text[256];
        std::memset(text, 'x', sizeof text);
        int32_t length = 0;
        uint32_t flags = 0;
        DbkResult r(proc->disasm(AddrValue::make(AddrValue::FLAT, i.address), &length, &flags,
                                 text, sizeof text));
        ASSERT_TRUE(r.isOk()) << std::hex << i.address;
        EXPECT_EQ(length, int32_t(i.length));
        objdumptext::Instr ours = objdumptext::parse(text, false);
        objdumptext::Instr ref = objdumptext::parse(i.text, true);
        EXPECT_EQ(objdumptext::str(ours), objdumptext::str(ref));
        EXPECT_EQ((flags & 1) != 0, ref.mnemonic == "call");
    }
    char text[64] = {};
    int32_t length = -1;
    DbkResult none(proc->disasm(AddrValue::make(AddrValue::FLAT, 0x10), &length, nullptr, text,
                                sizeof text));
    EXPECT_EQ(none.errCode(), uint32_t(ERR_NO_SUCH));
    EXPECT_EQ(length, 0);
    for (DbkAddrBkPt* b : codeWatches) EXPECT_TRUE(DbkResult(proc->delBkPt(b)).isOk());
    uint8_t first = 0;
    ASSERT_EQ(proc->readRawMem(kMainInstrs[0].address, 1, &first), 1);
    EXPECT_EQ(first, 0x55);  // push ebp again once the watch is gone
}

namespace {
// The last three callbacks that ended a process, in the order the IDE heard them (threads the
// system made in the process may end before).
std::vector<std::string> endOrder() {
    std::vector<std::string> order;
    for (auto& e : gLog)
        if (e == "threadExited" || e == "procExited" || e.rfind("done", 0) == 0) order.push_back(e);
    if (order.size() > 3) order.erase(order.begin(), order.end() - 3);
    return order;
}
}  // namespace

TEST_F(DebugSession, RestartKeepsTheNumberStopsAtTheImageStartAndHitsTheBreakpointAgain) {
    uint32_t entry = startToImage("lines");
    ASSERT_NE(entry, 0u);
    SrcClient body("lines.c", k_line_add_body);
    DbkSrcBkPt* b = proc->newSrcBkPt(&body, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->isSet(), 1);
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    ASSERT_EQ(body.hits.size(), 1u);
    uint32_t line = body.hits[0];
    EXPECT_EQ(regs().eip, line);
    W32Proc* before = proc;
    uint32_t oldPid = proc->getPid();

    gLog.clear();
    sink.enteredAt = 0;
    DbkResult r(proc->reStart());
    ASSERT_TRUE(r.isDeferred()) << std::hex << r.word();
    ASSERT_TRUE(waitStop());
    // The same process object under the same number, a new debuggee, stopped at its start.
    EXPECT_EQ(k->findProcByNumber(number), before);
    EXPECT_NE(proc->getPid(), oldPid);
    EXPECT_EQ(proc->active, 1);
    EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(proc->createInfo.lpStartAddress)), entry);
    EXPECT_EQ(regs().eip, entry);
    EXPECT_EQ(sink.enteredAt, entry);
    EXPECT_TRUE(thread()->hasStopReason(AT_BP));
    EXPECT_EQ(endOrder(), (std::vector<std::string>{"threadExited", "procExited", "done 0"}));
    // The breakpoint went with the old debuggee and was planted again with the new one's
    // symbols: the file's bytes under a hidden int3.
    EXPECT_EQ(b->isSet(), 1);
    uint8_t raw = 0, seen = 0;
    int32_t n = 0;
    ASSERT_EQ(proc->readRawMem(line, 1, &raw), 1);
    EXPECT_EQ(raw, 0xCC);
    ASSERT_TRUE(DbkResult(proc->readMem(line, 1, &seen, &n)).isOk());
    EXPECT_EQ(seen, fileBytes(path, line, 1)[0]);
    ASSERT_FALSE(DbkResult(proc->run()).isErr());
    ASSERT_TRUE(waitStop());
    EXPECT_EQ(regs().eip, line);
    EXPECT_EQ(body.hits, (std::vector<uint32_t>{line, line}));
    EXPECT_EQ(proc->findSourceLine(regs().eip, nullptr, nullptr).line, k_line_add_body);
}

TEST_F(DebugSession, RestartOfAnAttachedProcessAndASecondTerminateAreRefused) {
    ASSERT_NE(startToImage("loop"), 0u);
    ASSERT_TRUE(DbkResult(proc->run()).isOk());
    DbkResult first(proc->terminate());
    ASSERT_TRUE(first.isDeferred()) << std::hex << first.word();
    EXPECT_EQ(DbkResult(proc->terminate()).errCode(), ERR_STATE);
    EXPECT_EQ(DbkResult(proc->reStart()).errCode(), ERR_STATE);
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
    // Without a program path there is nothing to start again.
    ASSERT_NE(startToImage("loop"), 0u);
    char* programPath = proc->path;
    proc->path = nullptr;
    EXPECT_EQ(DbkResult(proc->reStart()).errCode(), ERR_ATTACHED);
    proc->path = programPath;
}

TEST_F(DebugSession, AThreadSentIntoExitThreadEndsTheProgram) {
    ASSERT_NE(startToImage("loop"), 0u);
    uint32_t cached = 0;
    uint32_t exitThread = proc->findExport("KERNEL32.DLL", "ExitThread", cached);
    // Wine's kernel32 sits at the same base in every process.
    EXPECT_EQ(exitThread, uint32_t(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(
                              GetProcAddress(GetModuleHandleA("kernel32.dll"), "ExitThread")))));
    ASSERT_TRUE(proc->sendToExitThread(thread()));
    // Through the call stub at the scratch page: ExitThread over one word, 99.
    DbkRegs r = regs();
    EXPECT_EQ(r.eip, proc->scratch.page);
    EXPECT_EQ(r.ebx, exitThread);
    EXPECT_EQ(r.esi, 1u);
    EXPECT_EQ(word(r.edi), 99u);
    // The busy loop never ends by itself: the program ends because its one thread left.
    gLog.clear();
    ASSERT_TRUE(DbkResult(proc->run()).isOk());
    waitGone();
    EXPECT_EQ(k->findProcByNumber(number), nullptr);
    proc = nullptr;
    EXPECT_NE(std::find(gLog.begin(), gLog.end(), "procExited"), gLog.end());
}

TEST_F(DebugSession, TheWindows95TerminateEndsWithThreadProcessAndCommandInOrder) {
    // The Windows 95 path under an NT kernel flag: stopped threads leave through ExitThread.
    ASSERT_NE(startToImage("loop"), 0u);
    // Wine's ToolHelp snapshot finds the one thread the kernel knows, and none of a process
    // that does not exist.
    EXPECT_EQ(toolHelpThreadCount(proc->getPid()), proc->threadCount);
    EXPECT_EQ(proc->threadCount, 1);
    EXPECT_EQ(toolHelpThreadCount(0xFFFFFFF0u), 0);
    k->isNT = 0;
    gLog.clear();
    terminate();
    EXPECT_EQ(endOrder(), (std::vector<std::string>{"threadExited", "procExited", "done 0"}));
    // With the thread running, the process is terminated at once as on NT.
    k->isNT = 1;
    ASSERT_NE(startToImage("loop"), 0u);
    ASSERT_TRUE(DbkResult(proc->run()).isOk());
    k->isNT = 0;
    gLog.clear();
    terminate();
    EXPECT_EQ(endOrder(), (std::vector<std::string>{"threadExited", "procExited", "done 0"}));
}

// The spawn program starts the lines program as its child. With kernel option 1 the child is
// adopted: the next process number, no sink until newProcSink, its log opened by the text for a
// process the kernel did not start (with its own process id), stopped at its image start and run
// on to its end. With option 0 the kernel never sees it.
TEST_F(DebugSession, AChildIsAdoptedWithOption1AndNeverSeenWith0) {
    for (uint32_t option : {1u, 0u}) {
        SCOPED_TRACE(option);
        client.adopted.clear();
        DbkOption o{DbkOption::kTag, 1, option, 0, 0};
        ASSERT_EQ(k->setOption(&o), 1);
        ASSERT_NE(startToImage("spawn"), 0u);
        ASSERT_FALSE(DbkResult(proc->run()).isErr());
        std::vector<std::string> firstRecords;
        std::vector<int32_t> others;
        DWORD end = GetTickCount() + 30000;
        while (k->findProcByNumber(number) && int32_t(end - GetTickCount()) > 0) {
            if (!k->waitEvents(100)) continue;
            for (IProc* p : k->procs) {
                if (p == proc || p->ended) continue;
                auto* child = static_cast<W32Proc*>(p);
                auto* t = static_cast<W32Thread*>(child->threads.first());
                if (!t || t->runState != STOPPED) continue;
                if (std::find(others.begin(), others.end(), child->number) == others.end()) {
                    others.push_back(child->number);
                    DbkEventRec e{};
                    uint32_t pid = 0;
                    EXPECT_TRUE(DbkResult(child->getOsHandles(nullptr, &pid, nullptr)).isOk());
                    ASSERT_EQ(child->getEvent(&e), 1);
                    EXPECT_EQ(e.kind, uint32_t(DBKEV_PROC_START));
                    char want[64];
                    std::snprintf(want, sizeof want, "Attached/Spawned Process 0x%X", unsigned(pid));
                    EXPECT_STREQ(e.body.text, want);
                    firstRecords.push_back(e.body.text);
                }
                EXPECT_FALSE(DbkResult(child->run()).isErr());
            }
        }
        EXPECT_EQ(k->findProcByNumber(number), nullptr) << "spawn did not end";
        proc = nullptr;
        if (option == 1) {
            ASSERT_EQ(others.size(), 1u);
            EXPECT_EQ(others[0], number + 1);
            ASSERT_EQ(client.adopted.size(), 1u);
            EXPECT_EQ(client.adopted[0]->getId(), number + 1);
        } else {
            EXPECT_TRUE(others.empty());
            EXPECT_TRUE(client.adopted.empty());
        }
        EXPECT_EQ(firstRecords.size(), others.size());
        // Whatever was adopted is gone with the program.
        DWORD gone = GetTickCount() + 10000;
        while (k->procs.first() && int32_t(gone - GetTickCount()) > 0) k->waitEvents(100);
        EXPECT_EQ(k->procs.first(), nullptr);
    }
}
