// The VM's side of the debug-event record: filling it, calling its hook, reading the answer,
// the ready event sent first, output in pieces, breakpoint answers and the step decisions.
// Portable: the VM supplies the record, the lock and the call through a VmDebugHost.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vm {

// The record exported as JVM_DEBUG_EVENT (28 bytes, little-endian words). The hook bytes are
// 90 C3 (nop; ret); a debugger plants its breakpoint on the nop.
struct VmDebugRecord {
    volatile uint32_t present;  // +0  nonzero while a debugger is attached
    uint8_t hook[4];            // +4  executed after the record is filled
    volatile uint32_t kind;     // +8
    volatile uint32_t a;        // +12
    volatile uint32_t b;        // +16 for a breakpoint: the debugger's answer
    volatile uint32_t c;        // +20
    volatile uint32_t d;        // +24
};
static_assert(sizeof(VmDebugRecord) == 28);

enum VmDebugKind : uint32_t {
    VM_DBG_READY = 0,
    VM_DBG_THREAD_START = 1,
    VM_DBG_CLASS_LOAD = 2,
    VM_DBG_BREAKPOINT = 3,
    VM_DBG_STEP = 4,
    VM_DBG_EXCEPTION = 5,
    VM_DBG_OPCODE_CHANGED = 6,  // never sent: this VM does not rewrite bytecode
    VM_DBG_OUTPUT = 7,
};

inline constexpr uint8_t VM_BREAKPOINT_OPCODE = 202;
inline constexpr uint32_t VM_NO_ANSWER = 0xFFFFFFFFu;
inline constexpr size_t VM_OUTPUT_PIECE = 255;  // bytes of text per output event

// The ready event's words: the step-enable word, the class handles and their count, the first
// thread record.
struct VmReadyWords {
    uint32_t stepEnable = 0;
    uint32_t classHandles = 0;
    uint32_t classCount = 0;
    uint32_t firstThread = 0;
};

class VmDebugHost {
  public:
    // The one lock that covers filling the record, the call and reading the answer.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Executes the record's hook location.
    virtual void callHook() = 0;
    // True once the core classes and the main thread exist (the ready point).
    virtual bool coreReady() = 0;
    // The ready event's words, taken before the lock (so that the locks the VM takes to list its
    // classes never wait inside the debug lock); storage stays valid until readyDone.
    virtual VmReadyWords readyWords() = 0;
    virtual void readyDone(const VmReadyWords&) {}
    // The 32-bit address of the VM's storage as the debugger sees it.
    virtual uint32_t addressOf(const volatile void* p) { return uint32_t(uintptr_t(p)); }

  protected:
    ~VmDebugHost() = default;
};

class VmDebugChannel {
  public:
    VmDebugChannel(VmDebugRecord& record, VmDebugHost& host) : rec_(record), host_(host) {}

    // A debugger is attached (the record's first word is nonzero).
    bool present() const { return rec_.present != 0; }

    // Sends an event when a debugger is present and the VM has reached its ready point; the
    // ready event goes first when it has not been sent yet (a debugger that attached late).
    // Answers word B as the debugger left it (b itself when nothing was sent).
    uint32_t post(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    // The ready event at the ready point (sent at most once).
    void ready();

    // The opcode to run in place of a breakpoint opcode at code: the debugger's answer, else the
    // byte at code read again; -1 when that is still the breakpoint opcode (a VerifyError, so that
    // a stray breakpoint opcode never loops).
    int breakpointOpcode(const volatile uint8_t* code);

    // Program output of one write to the first (stream 0) or second (stream 1) stream: pieces of
    // at most 255 bytes, each NUL-terminated in a buffer of the VM's.
    void output(uint32_t stream, const char* text, size_t length);

    bool readySent() const { return readySent_; }

  private:
    uint32_t send(uint32_t kind, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    void sendReady();

    VmDebugRecord& rec_;
    VmDebugHost& host_;
    std::atomic<bool> readySent_{false};
};

// Where a step may end: the first bytecode of a method, a bytecode that starts a line-table
// entry, the first bytecode run after a call returned, the first bytecode of a handler.
struct VmStepPlace {
    uint32_t method = 0;       // the frame's method record
    bool point = false;        // one of the places above
    uint32_t endedMethod = 0;  // the method whose frame ended just before (0: none)
};

// The step control word decides: 1 reports every place; a method record M reports the places in
// frames of M and the first bytecode run after a frame of M ended.
bool StepReports(uint32_t control, const VmStepPlace& place);

// True when offset starts one of the count entries of a line table (entries: pc, line).
bool StartsLine(const uint32_t* entries, uint32_t count, uint32_t offset);

}  // namespace vm
