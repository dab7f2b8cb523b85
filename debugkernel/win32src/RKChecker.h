// The memory checker RK32 inside a debuggee as the kernel sees it: the addresses of its five
// exported words, arming it, the sequence numbers kept in its error-number word, and where a
// thread that entered its stop routine goes on (portable; tests/win32/RKCheckerTest.cpp).
#pragma once
#include <cstdint>

namespace dbk {

// What the checker record needs from the process.
class RKMemory {
  public:
    // The address of an export of the checker's module; 0 when it has none of that name.
    virtual uint32_t exportAddress(const char* name) = 0;
    // Read or write n bytes of the debuggee; the count done.
    virtual int32_t read(uint32_t address, void* buf, int32_t n) = 0;
    virtual int32_t write(uint32_t address, const void* buf, int32_t n) = 0;

  protected:
    ~RKMemory() = default;
};

// The checker record of an armed memory-checker breakpoint.
struct RKRecord {
    void* handler = nullptr;    // the address handler at the stop routine
    uint32_t stop = 0;          // _RK_DBG_STOP: the stop routine
    uint32_t breakWord = 0;     // _RK_DBG_BREAK: nonzero asks the checker to stop at errors
    uint32_t addrWord = 0;      // _RK_DBG_ADDR: where the checker reports its error
    uint32_t errNumWord = 0;    // __rk_errnum: the checker's error number
    uint32_t onWord = 0;        // _RK_DBG_ON: nonzero while a debugger listens
    uint32_t lastAddress = 0;   // the address read at the last hit
    uint32_t breakBefore = 0;   // the break word as it was when the checker was armed
};

namespace rk {

// The checker's module name, compared without regard to case.
constexpr const char* kModule = "RK32.DLL";
// The exports, in the order the record keeps them.
constexpr const char* kStopExport = "_RK_DBG_STOP";
constexpr const char* kBreakExport = "_RK_DBG_BREAK";
constexpr const char* kAddrExport = "_RK_DBG_ADDR";
constexpr const char* kErrNumExport = "__rk_errnum";
constexpr const char* kOnExport = "_RK_DBG_ON";

// True for the checker's module name, alone or at the end of a path.
bool isCheckerModule(const char* name);

// Finds the five exports; false (the record untouched) when the module lacks one of them.
bool locate(RKMemory& mem, RKRecord& rec);
// Reads the break word into the record and writes 1 into the break and on words; false when a
// word could not be read or written.
bool arm(RKMemory& mem, RKRecord& rec);

// The 32-bit word at address; 0 after a short read.
uint32_t readWord(RKMemory& mem, uint32_t address);
bool readWord(RKMemory& mem, uint32_t address, uint32_t& value);
bool writeWord(RKMemory& mem, uint32_t address, uint32_t value);

// The event sequence kept in the checker's error-number word, with the kernel's own counter
// (shadow) following it: next adds 1 to the word, writes it back and answers it; set writes it.
// Both leave the shadow equal to the answer, and a word that cannot be read (the module was
// unloaded) is counted on from the shadow, so the numbering never starts over.
int32_t nextSeqNo(RKMemory& mem, const RKRecord& rec, int32_t& shadow);
void setSeqNo(RKMemory& mem, const RKRecord& rec, int32_t n, int32_t& shadow);
// Where the sequence stands: the word, or the shadow when it cannot be read.
int32_t currentSeqNo(RKMemory& mem, const RKRecord& rec, int32_t shadow);

// Where a thread standing at the stop routine goes on: the stop routine returns to the address
// the checker reported, so the thread resumes there with its stack popped by one word.
struct Resume {
    bool valid = false;  // false: the address word could not be read, or is 0
    uint32_t eip = 0;
    uint32_t esp = 0;
};
// Reads the address word into rec.lastAddress and answers the thread's new eip and esp.
Resume hit(RKMemory& mem, RKRecord& rec, uint32_t esp);

}  // namespace rk
}  // namespace dbk
