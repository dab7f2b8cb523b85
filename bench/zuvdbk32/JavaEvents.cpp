// Times the portable halves of a Java breakpoint and step event: the VM's channel fills the
// record and calls its hook, the hook runs the kernel's event handling over the record (answer in
// word B, step handed to the pending command), and the VM picks up its answer. The Win32 debug
// event round trip (the int3, WaitForDebugEvent, ContinueDebugEvent) is not in these figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JavaEventCore.h"
#include "VmDebugChannel.h"

namespace {

constexpr uint32_t kRecordAt = 0x1000, kCodeAt = 0x2000;

vm::VmDebugRecord record{1, {0x90, 0xC3, 0, 0}, 0, 0, 0, 0, 0};
uint8_t code[16] = {0, 0, 0, 0x1a};

// The kernel's view of the debuggee: the record and the bytecode at fixed addresses.
class Image : public dbk::JavaMemory {
  public:
    uint8_t* at(uint32_t a, size_t n) {
        if (a >= kRecordAt && a + n <= kRecordAt + sizeof record)
            return reinterpret_cast<uint8_t*>(&record) + (a - kRecordAt);
        if (a >= kCodeAt && a + n <= kCodeAt + sizeof code) return code + (a - kCodeAt);
        return nullptr;
    }
    size_t readRaw(uint32_t a, void* buf, size_t n) override {
        uint8_t* p = at(a, n);
        if (!p) return 0;
        std::memcpy(buf, p, n);
        return n;
    }
    size_t writeRaw(uint32_t a, const void* buf, size_t n) override {
        uint8_t* p = at(a, n);
        if (!p) return 0;
        std::memcpy(p, buf, n);
        return n;
    }
};

struct Kernel : dbk::JavaEventHost {
    Image mem;
    dbk::JavaEventState state{mem};
    Pending pending = Pending::NONE;
    long handled = 0;
    bool hasJavaThread() override { return true; }
    bool makeJavaThread(uint32_t, uint32_t) override { return true; }
    uint32_t eventThreadId() override { return 1; }
    void addClass(uint32_t) override {}
    void javaEntered() override {}
    Pending pendingStep() override { return pending; }
    void postToStep(bool) override {}
    void cancelPendingStep() override {}
    bool breakpointStops(uint32_t) override { return false; }  // a condition that is false
    void exceptionThrown(uint32_t, const std::string&) override {}
    int32_t exceptionBreakpointStops() override { return -1; }
    void cancelJavaSteps() override {}
    std::string classNameOf(uint32_t) override { return {}; }
    void output(uint32_t, const std::string&) override {}
};

struct Vm : vm::VmDebugHost {
    Kernel* kernel = nullptr;
    void lock() override {}
    void unlock() override {}
    void callHook() override {
        dbk::handleJavaEvent(kernel->mem, kernel->state, *kernel);
        ++kernel->handled;
    }
    bool coreReady() override { return true; }
    vm::VmReadyWords readyWords() override { return {}; }
    uint32_t addressOf(const volatile void* p) override {
        return p >= code && p < code + sizeof code
                   ? kCodeAt + uint32_t(static_cast<const volatile uint8_t*>(p) - code)
                   : 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    Kernel kernel;
    kernel.state.record = kRecordAt;
    kernel.state.bytes.plant(kCodeAt + 3);
    Vm host;
    host.kernel = &kernel;
    vm::VmDebugChannel channel(record, host);
    channel.ready();

    auto t0 = std::chrono::steady_clock::now();
    long wrong = 0;
    for (long i = 0; i < n; ++i) wrong += channel.breakpointOpcode(code + 3) != 0x1a;
    auto t1 = std::chrono::steady_clock::now();
    kernel.pending = dbk::JavaEventHost::Pending::JAVA_STEP;
    for (long i = 0; i < n; ++i) channel.post(vm::VM_DBG_STEP, 0, 0, 0, 0);
    auto t2 = std::chrono::steady_clock::now();
    double bs = std::chrono::duration<double>(t1 - t0).count();
    double ss = std::chrono::duration<double>(t2 - t1).count();
    std::printf("breakpoint events: %ld in %.3f s, %.0f per second (%ld wrong answers)\n", n, bs, n / bs, wrong);
    std::printf("step events:       %ld in %.3f s, %.0f per second\n", n, ss, n / ss);
    return wrong ? 1 : 0;
}
