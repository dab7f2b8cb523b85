// Times the evaluator host's hand-over between the IDE's thread and the evaluator thread: a
// request that finishes at once, and one whose evaluator makes one function call (begin, scratch
// block, registers, run, return); the evaluator and the debuggee's run are trivial here, so the
// figures are the host's own cost (with the portable events; under Windows, kernel events).
// Usage: request_hand_over [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "EvalHost.h"
#include "StdEvalSignals.h"
#include "StubEvaluator.h"

using namespace dbk;

namespace {

// "call" makes one call; anything else is answered at once.
class Evaluator : public StubEvaluator {
  public:
    explicit Evaluator(DbEval32ClntOps* h) : StubEvaluator(h) {}
    int32_t evaluate(const char* text, char* buf, int32_t, uint32_t*, EvalWord, EvalFrame,
                     EvalWord, uint32_t*, uint32_t*) override {
        buf[0] = '1', buf[1] = 0;
        if (text[0] != 'c') return 0;
        uint32_t ret = host()->beginCall();
        uint32_t top = host()->allocScratch(8);
        DbkRegs r;
        host()->readRegs(&r);
        r.ebx = 0x401000, r.esi = 2, r.edi = top - 7, r.ebp = ret;
        host()->writeRegs(&r);
        int32_t ran = host()->runCall(0);
        host()->freeScratch(top);
        return ran ? 0 : 1;
    }
};

class Host : public EvalHost {
  public:
    explicit Host(EvalSignals* s) : EvalHost(s), eval(this) {}
    int32_t isActive() override { return 1; }
    DbkRegs* getRegs() override { return &regs; }
    void readRegs(DbkRegs* to) override { *to = regs; }
    DbkRegs* writeRegs(const DbkRegs* from) override { return regs = *from, &regs; }
    int32_t reserved4() override { return 0; }
    int32_t writeMem(uint32_t, const void*, int32_t n) override { return n; }
    int32_t readMem(uint32_t, void*, int32_t n) override { return n; }
    void reserved10() override {}
    int32_t getThreadId() override { return 1; }
    void reserved14() override {}
    DbEval32* evaluatorForRequest() override { return &eval; }
    bool threadOnEventException() override { return false; }
    uint32_t rtlUnwindAddress() override { return 0x7bc40000; }
    uint32_t scratchPage() override { return 0x510000; }
    int32_t scratchReady() override { return 1; }
    uint32_t callReturnAddress() override { return 0x7bc41000; }
    bool threadWords(ThreadWords& out) override { return out = words, true; }
    void setThreadWords(const ThreadWords& w) override { words = w; }
    void saveThreadRegs(int32_t save) override {
        if (save) saved = regs;
        else regs = saved;
    }
    DbkResult registerCall() override {
        args.fcall = this;
        return DbkResult::deferred(1);
    }
    void dropCall() override {}
    Evaluator eval;
    DbkRegs regs{}, saved{};
    ThreadWords words;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100000;
    dbktest::StdEvalSignals signals;
    Host host(&signals);
    std::thread evaluator([&] { host.serveRequests(); });
    auto time = [&](const char* text, bool call) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < runs; ++i) {
            host.fill(REQ_EVALUATE, text, 64);
            if (!host.issue()) {
                host.regs.eax = 5;
                if (!host.callReturned(false)) std::abort();
                host.callFinished();
            }
        }
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                        .count() /
                    runs;
        std::printf("%-28s %8.2f us per request\n", call ? "with one function call" : "no call",
                    us);
    };
    time("2*(3+4)", false);
    time("call", true);
    host.stopThread();
    evaluator.join();
    return 0;
}
