// The exception-event breakpoint's hook records in the debuggee's C++ run-time libraries and the
// report the IDE reads after a stop (portable: works over XEvHost).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbk {

// The run-time library's `__DebuggerHookData` record: 120 bytes, of which the kernel uses these
// words.
struct DebuggerHookData {
    static constexpr uint32_t kSize = 120;
    static constexpr uint32_t kHookAddress = 12;      // code the run-time runs at each event
    static constexpr uint32_t kDebuggerPresent = 16;  // the kernel writes 1
    static constexpr uint32_t kKind = 20;             // XEvKind
    static constexpr uint32_t kWord = 24;             // handed through to the IDE
    static constexpr uint32_t kTextLength = 36;       // the type name's length
    static constexpr uint32_t kText = 40;             // the type name's address

    uint8_t bytes[kSize] = {};
    uint32_t word(uint32_t offset) const;
    void setWord(uint32_t offset, uint32_t value);
};

// The event kinds the run-time library writes at byte 20.
enum XEvKind : uint32_t {
    EventNull = 0,
    EventThrow = 1,
    EventCatch = 2,
    EventDestructor = 3,
    EventUnexpected = 4,
    EventTerminated = 5,
    EventListLast = 6,
    EventListMore = 7,
    EventListEmpty = 8,
    EventRawExceptionStart = 9,
    EventRawExceptionFinish = 10,
};

// The report record written into the IDE's buffer. Native form: word 0 the event code, word 4
// the value, word 8 0, from byte 12 a text of at most 255 characters and its 0 (codes 3 and 5).
// Java form: word 0 the event code, from byte 4 the exception class and its 0.
struct XEvReport {
    static constexpr uint32_t kMaxText = 255;
    static constexpr uint32_t kNativeTextAt = 12;
    static constexpr uint32_t kJavaTextAt = 4;
    static constexpr uint32_t kSize = kNativeTextAt + kMaxText + 1;  // room for either form

    static constexpr int32_t kThrow = 3;
    static constexpr int32_t kCatch = 5;
    static constexpr int32_t kDestructor = 6;
    static constexpr int32_t kTerminated = 7;
    static constexpr int32_t kUnexpected = 8;
    static constexpr int32_t kJavaUncaught = 9;
    static constexpr int32_t kJavaCaught = 10;
};

// The report's event code for a record kind: 0 for the kinds the IDE is not told about.
int32_t xevEventCode(uint32_t kind);

// What the hook records need of the debuggee and the process.
class XEvHost {
  public:
    // How many of n bytes at address could be read or written.
    virtual size_t read(uint32_t address, void* buf, size_t n) = 0;
    virtual size_t write(uint32_t address, const void* buf, size_t n) = 0;
    // An address callback at the hook address, planted and enabled; false when it cannot be.
    virtual bool plantHook(uint32_t address) = 0;
    virtual void removeHook(uint32_t address) = 0;

  protected:
    ~XEvHost() = default;
};

// The modules a process's exception-event breakpoint is planted in.
class XEvHooks {
  public:
    struct Hook {
        uint32_t hookAddress;  // where the address callback is
        uint32_t reserved;
        uint32_t record;  // the module's __DebuggerHookData
        uint32_t module;  // the base of the module holding the record
    };

    // Arms the record at address: its 120 bytes read, the debugger-present word set, written
    // back, and a callback at its hook address. False (nothing kept) when the record cannot be
    // read or written whole, names no hook address, or is already armed.
    bool plantModule(XEvHost& host, uint32_t record, uint32_t module = 0);
    // The module at base has gone: its records are forgotten (a later module there is armed
    // afresh), and a hook address no other record names loses its callback.
    void forgetModule(XEvHost& host, uint32_t base);
    // Removes every hook's callback (one per distinct hook address) and forgets the records.
    void removeAll(XEvHost& host);
    // The hook whose callback is at address, or none.
    const Hook* find(uint32_t hookAddress) const;
    // A hit at address: the record of its hook read into copy. False when the address is no
    // hook's or the record cannot be read whole.
    bool hit(XEvHost& host, uint32_t hookAddress, DebuggerHookData& copy) const;
    bool armed(uint32_t record) const;
    size_t size() const { return hooks_.size(); }

  private:
    std::vector<Hook> hooks_;
};

// The native report of a thread's record copy into out (XEvReport::kSize bytes); the type name
// is read from the debuggee. Answers the event code.
int32_t makeNativeXEvReport(XEvHost& host, const DebuggerHookData& copy, uint8_t* out);
// The Java report of an exception event: code 10 when caught, 9 when not, and the class name
// (cut at 255 characters). Answers the event code.
int32_t makeJavaXEvReport(bool caught, const std::string& className, uint8_t* out);

}  // namespace dbk
