// The IDE's disassembler of a process or thread: the x86 decoder with the kernel's callbacks.
#pragma once
#include <cstdint>

#include "DbkDisasm.h"
#include "Disassembler.h"

namespace dbk {

class IProc;
class IThread;

class IDisasm : public DbkDisasm, public Disassembler {
  public:
    IDisasm(IProc* proc, IThread* thread) : proc(proc), thread(thread) {}
    ~IDisasm() override = default;

    // The IDE's slots, each forwarding to the decoder's operation of the same row.
    int32_t isDecoded() override { return Disassembler::isDecoded(); }
    AddrValue* branchTarget(AddrValue* out) override;
    AddrValue* nextAddr(AddrValue* out) override;
    AddrValue* prevAddr(AddrValue* out, int32_t* inOutCount) override;
    int32_t operandCount() override { return Disassembler::operandCount(); }
    int32_t length() override { return int32_t(Disassembler::length()); }
    int32_t isConditional() override { return Disassembler::isConditional(); }
    int32_t returnsToNext() override { return Disassembler::returnsToNext(); }
    int32_t prefixText(char* buf, int32_t len) override;
    int32_t mnemonicText(char* buf, int32_t len) override;
    int32_t operandsText(char* buf, int32_t len) override;
    int32_t operandText(int32_t n, char* buf, int32_t len) override;
    int32_t unsupported() override { return Disassembler::unsupported(); }
    int32_t knownOperand(uint32_t* outValue, int32_t* outSize) override;
    int32_t instrText(AddrValue addr, char* buf, int32_t len) override;
    AddrValue* decodeNext(AddrValue* out) override;
    AddrValue* decodePrev(AddrValue* out) override;
    AddrValue* decodeTarget(AddrValue* out) override;
    AddrValue* decodeAt(AddrValue* out, AddrValue addr) override;

    // Register value by the decoder's register number; 0 without a thread.
    uint32_t registerValue(int number);
    // 1 unless the process kind is 0, 1 or 4.
    int32_t isWin32();

    IProc* proc;
    IThread* thread;

  protected:
    // At most 16 code bytes, read into one buffer shared by all disassemblers.
    const uint8_t* fetchCode(const AddrValue& addr, unsigned& count) override;
    uint32_t regValue(int reg) override { return registerValue(reg); }
    int win32Target() override { return isWin32(); }
    // A name from the IDE, or the evaluator's symbol (through an import thunk's word).
    bool symbolText(const AddrValue& addr, int seg, char* buf, size_t len) override;
    void reportMisuse(const char* text) override;
};

}  // namespace dbk
