// DWARF location expressions of 32-bit x86 code: the stack machine that turns an expression into
// an address, a register or a value, over registers and memory supplied by the caller.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace xtal {

// DWARF register numbers of 32-bit x86 (eax ecx edx ebx esp ebp esi edi eip).
enum : unsigned { kRegEax, kRegEcx, kRegEdx, kRegEbx, kRegEsp, kRegEbp, kRegEsi, kRegEdi,
                  kRegEip, kRegCount };
const char* regName(unsigned dwarfReg);

// What an expression may consult; each answer is false when it is not known.
class ExprContext {
  public:
    virtual ~ExprContext() = default;
    virtual bool reg(unsigned dwarfReg, uint32_t& value) = 0;
    virtual bool readWord(uint32_t address, uint32_t& value) = 0;
    // The function's frame base (DW_AT_frame_base) and the canonical frame address.
    virtual bool frameBase(uint32_t&) { return false; }
    virtual bool cfa(uint32_t&) { return false; }
};

struct Location {
    enum Kind { Memory, Register, Value } kind = Memory;
    uint32_t v = 0;  // the address, the DWARF register number or the value
};

// Evaluates expr; initial (when set) is pushed first, as the CFI's register rules ask.
// False with a reason in err for an operation it does not know or a value it cannot get.
bool evalLocation(const uint8_t* expr, size_t len, ExprContext& ctx, Location& out,
                  std::string& err, const uint32_t* initial = nullptr);

}  // namespace xtal
