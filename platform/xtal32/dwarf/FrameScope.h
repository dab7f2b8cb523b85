// The expression scope of a stopped frame: the variables visible at its address (locals and
// parameters of the function there, then the globals of every module), registers, memory and
// function calls in the debuggee, over the modules' DWARF.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Expression.h"
#include "ModuleSymbols.h"

namespace xtal {

// The debugged process as the evaluator reaches it.
class Debuggee {
  public:
    virtual ~Debuggee() = default;
    virtual bool read(uint32_t address, void* buf, uint32_t n) = 0;
    virtual bool write(uint32_t, const void*, uint32_t) { return false; }
    virtual bool writeReg(unsigned /*dwarfReg*/, uint32_t) { return false; }
    // Calls the function at address with argument words; eax and edx as it left them.
    virtual bool call(uint32_t, const std::vector<uint32_t>&, uint32_t&, uint32_t&,
                      std::string& err) {
        err = "function calls are not possible here";
        return false;
    }
};

class FrameScope : public ExprScope {
  public:
    // regs (DWARF numbering, kRegCount words) are the frame's registers, or none for a scope
    // of globals only; afterCall when eip is a return address (an outer frame).
    FrameScope(std::vector<const ModuleSymbols*> modules, Debuggee& debuggee,
               const uint32_t* regs, bool afterCall);

    bool reg(const std::string& name, uint32_t& v) override;
    bool writeReg(const std::string& name, uint32_t v) override;
    bool variable(const std::string& name, VarRef& out) override;
    const CType* typeNamed(const std::string& name) override;
    bool read(uint32_t a, void* buf, uint32_t n) override { return debuggee_.read(a, buf, n); }
    bool write(uint32_t a, const void* buf, uint32_t n) override { return debuggee_.write(a, buf, n); }
    bool function(const std::string& name, uint32_t& address, const CType*& ret) override;
    bool call(uint32_t address, const std::vector<uint32_t>& args, uint32_t& eax, uint32_t& edx,
              std::string& err) override {
        return debuggee_.call(address, args, eax, edx, err);
    }
    std::string symbolAt(uint32_t address) override;

    // The frame's function, or none.
    const FunctionScope* frameFunction() const { return function_; }
    // Where a variable of this frame lives; false with the reason in err.
    bool locate(const Variable& v, const ModuleSymbols& m, VarRef& out, std::string& err);

  private:
    std::vector<const ModuleSymbols*> modules_;
    Debuggee& debuggee_;
    uint32_t regs_[kRegCount] = {};
    bool hasRegs_ = false;
    bool afterCall_ = false;
    const ModuleSymbols* frameModule_ = nullptr;
    const FunctionScope* function_ = nullptr;
};

// Replaces regs by the caller's registers through the frame descriptions of the module that
// holds eip; false at the outermost frame or where no module describes the code.
bool unwindFrame(const std::vector<const ModuleSymbols*>& modules, Debuggee& debuggee,
                 uint32_t regs[kRegCount], bool afterCall);

// "name" at a function's first byte, else "name+0xN"; empty when no function holds address.
std::string symbolName(const ModuleSymbols& m, uint32_t address);

}  // namespace xtal
