// Call frame information of .eh_frame and .debug_frame: the rules for the canonical frame
// address (CFA) and the saved registers at any code address, and unwinding one frame to its
// caller with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DwarfExpr.h"
#include "DwarfInfo.h"

namespace xtal {

struct RegRule {
    enum Kind : uint8_t { Same, Undefined, Offset, ValOffset, Register, Expr, ValExpr };
    Kind kind = Same;
    int64_t n = 0;  // the offset from the CFA, or the register number
    const uint8_t* expr = nullptr;
    size_t exprLen = 0;
};

// The rules in force at one address.
struct FrameRules {
    bool cfaIsExpr = false;
    unsigned cfaReg = 0;
    int64_t cfaOffset = 0;
    const uint8_t* cfaExpr = nullptr;
    size_t cfaExprLen = 0;
    unsigned raReg = kRegEip;
    RegRule regs[kRegCount];
    uint32_t fdeStart = 0, fdeEnd = 0;  // the code range the rules come from
};

class CallFrames {
  public:
    // Indexes the frame descriptions of both sections; delta is added to their code addresses
    // (the load base minus the image base). Damaged entries are passed over.
    void load(const DwarfSections& sec, int32_t delta);
    // The rules at address; false when no description covers it.
    bool rulesAt(uint32_t address, FrameRules& out) const;
    // The CFA of the frame whose registers regs gives (regs[kRegEip] its address).
    // In a caller's frame (afterCall) eip is a return address, which may lie past the end of
    // the calling function, so its rules are looked up one byte earlier.
    bool cfaOf(const uint32_t regs[kRegCount], ExprContext& mem, bool afterCall,
               uint32_t& cfa) const;
    // Replaces regs by the caller's registers; false at the outermost frame or on damage.
    // Registers the rules cannot give keep their values, as nothing better is known.
    bool unwind(uint32_t regs[kRegCount], ExprContext& mem, bool afterCall,
                std::string* err = nullptr) const;

    size_t size() const { return fdes_.size(); }

  private:
    struct Cie {
        uint64_t codeAlign = 1;
        int64_t dataAlign = 1;
        unsigned raReg = kRegEip;
        uint8_t fdeEncoding = 0;
        bool hasAugData = false;
        const uint8_t* insns = nullptr;
        size_t insnsLen = 0;
        bool ok = false;
    };
    struct Fde {
        uint32_t start, end;
        const uint8_t* insns;
        size_t insnsLen;
        Cie cie;
    };
    void loadSection(const uint8_t* data, size_t size, bool eh, uint64_t sectionAddress,
                     int32_t delta);
    bool parseCie(const uint8_t* data, size_t size, uint64_t off, bool eh, Cie& cie) const;
    // Runs instructions until the location passes target; false on damage.
    bool execute(const Fde& f, const uint8_t* p, size_t n, uint32_t target, FrameRules& rules,
                 const FrameRules* initial) const;

    std::vector<Fde> fdes_;  // ascending start
};

}  // namespace xtal
