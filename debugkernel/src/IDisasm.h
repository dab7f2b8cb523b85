// The IDE's disassembler of a process or thread, and the decoder callbacks it supplies.
#pragma once
#include <cstdint>

#include "DbkDisasm.h"

namespace dbk {

class IProc;
class IThread;

class IDisasm : public DbkDisasm {
  public:
    IDisasm(IProc* proc, IThread* thread) : proc(proc), thread(thread) {}
    virtual ~IDisasm() = default;

    int32_t isDecoded() override { return decoded_; }
    AddrValue* branchTarget(AddrValue* out) override;
    AddrValue* nextAddr(AddrValue* out) override;
    AddrValue* prevAddr(AddrValue* out, int32_t* inOutCount) override;
    int32_t operandCount() override { return 0; }
    int32_t length() override { return 0; }
    int32_t isConditional() override { return 0; }
    int32_t returnsToNext() override { return 0; }
    int32_t prefixText(char* buf, int32_t len) override;
    int32_t mnemonicText(char* buf, int32_t len) override;
    int32_t operandsText(char* buf, int32_t len) override;
    int32_t operandText(int32_t n, char* buf, int32_t len) override;
    int32_t unsupported() override;
    int32_t knownOperand(uint32_t* outValue, int32_t* outSize) override;
    int32_t instrText(AddrValue addr, char* buf, int32_t len) override;
    AddrValue* decodeNext(AddrValue* out) override;
    AddrValue* decodePrev(AddrValue* out) override;
    AddrValue* decodeTarget(AddrValue* out) override;
    AddrValue* decodeAt(AddrValue* out, AddrValue addr) override;

    // Decoder callbacks.
    // Reads at most 16 code bytes into the buffer shared by all disassemblers.
    const uint8_t* readCode(AddrValue addr, int32_t* inOutLen);
    uint32_t registerValue(int number);
    int32_t isWin32();
    int32_t symbolFor(AddrValue addr, uint32_t w0, uint32_t w1, uint32_t w2);

    IProc* proc;
    IThread* thread;

  private:
    int32_t decoded_ = 0;
    AddrValue at_;
};

}  // namespace dbk
