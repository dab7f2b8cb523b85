// The debugged process as the evaluator reaches it through the kernel's host callbacks: memory,
// the current thread's registers, and function calls through the kernel's call stub.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DbEval32.h"
#include "FrameScope.h"

namespace xtal {

// DWARF-ordered registers (eax ecx edx ebx esp ebp esi edi eip) from the host's block.
void dwarfRegs(const dbk::DbkRegs& r, uint32_t out[kRegCount]);

class HostDebuggee : public Debuggee {
  public:
    explicit HostDebuggee(dbk::DbEval32ClntOps* host) : host_(host) {}

    bool read(uint32_t address, void* buf, uint32_t n) override;
    bool write(uint32_t address, const void* buf, uint32_t n) override;
    bool writeReg(unsigned dwarfReg, uint32_t value) override;
    // Arguments go into a scratch block, the stub's registers are EBX (the function), ESI (the
    // argument count), EDI (the block) and EBP (where the stub returns: beginCall's answer).
    // After the call ECX holds 0 or the exception the function raised.
    bool call(uint32_t address, const std::vector<uint32_t>& args, uint32_t& eax, uint32_t& edx,
              std::string& err) override;

    // The current thread's registers in DWARF order; false without a thread.
    bool regs(uint32_t out[kRegCount]);

  private:
    dbk::DbEval32ClntOps* host_;
};

// The text of an exception a called function raised (ECX the code, EAX and EDX as the stub
// leaves them).
std::string callFaultText(uint32_t code, uint32_t eax, uint32_t edx);

}  // namespace xtal
