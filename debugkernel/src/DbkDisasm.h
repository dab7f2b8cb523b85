// The IDE's view of a disassembler, in slot order.
#pragma once
#include <cstdint>

#include "AddrValue.h"

namespace dbk {

// Declares a purely abstract table of calls through which a client reads a decoded instruction and
// moves to others. Addresses come back through a caller-supplied AddrValue, and texts go into a
// caller's buffer passed with its length. The declaration order fixes the slot numbers, so a slot
// inserted in the middle would shift those after it and break callers built against the old order.
class DbkDisasm {
  public:
    virtual int32_t isDecoded() = 0;                                         // 0
    virtual AddrValue* branchTarget(AddrValue* out) = 0;                     // 1
    virtual AddrValue* nextAddr(AddrValue* out) = 0;                         // 2
    virtual AddrValue* prevAddr(AddrValue* out, int32_t* inOutCount) = 0;    // 3
    virtual int32_t operandCount() = 0;                                      // 4
    virtual int32_t length() = 0;                                            // 5
    virtual int32_t isConditional() = 0;                                     // 6
    virtual int32_t returnsToNext() = 0;                                     // 7
    virtual int32_t prefixText(char* buf, int32_t len) = 0;                  // 8
    virtual int32_t mnemonicText(char* buf, int32_t len) = 0;                // 9
    virtual int32_t operandsText(char* buf, int32_t len) = 0;                // 10
    virtual int32_t operandText(int32_t n, char* buf, int32_t len) = 0;      // 11
    virtual int32_t unsupported() = 0;                                       // 12
    virtual int32_t knownOperand(uint32_t* outValue, int32_t* outSize) = 0;  // 13
    virtual int32_t instrText(AddrValue addr, char* buf, int32_t len) = 0;   // 14
    virtual AddrValue* decodeNext(AddrValue* out) = 0;                       // 15
    virtual AddrValue* decodePrev(AddrValue* out) = 0;                       // 16
    virtual AddrValue* decodeTarget(AddrValue* out) = 0;                     // 17
    virtual AddrValue* decodeAt(AddrValue* out, AddrValue addr) = 0;         // 18

  protected:
    // Protected and not virtual: it takes no table entry, and a delete through this interface does
    // not compile.
    ~DbkDisasm() = default;
};

}  // namespace dbk
