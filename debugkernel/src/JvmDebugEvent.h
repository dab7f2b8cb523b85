// The virtual machine's 28-byte debug-event record and the kernel's portable handling of it:
// the ready event's walks, program output, breakpoint answers and the saved opcode bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "JavaMemory.h"

namespace dbk {

struct JvmDebugEvent {
    enum Kind : uint32_t {
        READY = 0,
        THREAD_START = 1,
        CLASS_LOAD = 2,
        BREAKPOINT = 3,
        STEP = 4,
        EXCEPTION = 5,
        OPCODE_CHANGED = 6,
        OUTPUT = 7,
    };
    uint32_t present = 0;
    uint32_t hook = 0;
    uint32_t kind = 0;
    uint32_t a = 0, b = 0, c = 0, d = 0;

    bool read(JavaMemory& mem, uint32_t record);
    // The answer of a breakpoint event: only word B is written, so the breakpoint the kernel
    // planted on the hook location (which a read hides) stays in place.
    static bool answer(JavaMemory& mem, uint32_t record, uint32_t b);
};

// The ready event's class handles (C handles at B, each a pointer to a pointer to a class
// record) and thread list (from D through each record's word 44). Counts and links are not
// trusted: the handle count is bounded and the list ends at a record already seen.
void walkReadyClasses(JavaMemory& mem, const JvmDebugEvent& e,
                      const std::function<void(uint32_t record)>& cls);
void walkThreadList(JavaMemory& mem, uint32_t first,
                    const std::function<void(uint32_t record, uint32_t osThreadId)>& thread);

// The text of an output event: at most C + 1 bytes at B (counted in 64 bits, bounded), ended at
// its first NUL. False when nothing can be read.
bool readOutputText(JavaMemory& mem, const JvmDebugEvent& e, std::string& out);

// The original bytes under the bytecode breakpoints of a process, one per address however many
// breakpoints share it: the first breakpoint on an address saves the byte and writes 202, the
// last one removed writes it back.
class JavaBkPtBytes {
  public:
    explicit JavaBkPtBytes(JavaMemory& mem) : mem_(mem) {}
    // False when the byte cannot be read or 202 cannot be written.
    bool plant(uint32_t address);
    // False when the address has no breakpoint.
    bool remove(uint32_t address);
    // The saved byte of an address (-1 when none).
    int32_t original(uint32_t address) const;
    // The virtual machine rewrote the bytecode under a breakpoint (event kind 6).
    void changed(uint32_t address, uint8_t byte);
    size_t planted() const { return bytes_.size(); }

  private:
    struct Saved {
        uint8_t byte;
        uint32_t users;
    };
    JavaMemory& mem_;
    std::map<uint32_t, Saved> bytes_;
};

// The IDE's evaluation text "error in expression (column = N) ...": the column, and the text
// three characters past the number moved to the buffer's start (only text before the NUL and
// within len bytes). False when the buffer holds no such error.
bool takeEvaluationError(char* buf, int32_t len, int32_t& column);

}  // namespace dbk
