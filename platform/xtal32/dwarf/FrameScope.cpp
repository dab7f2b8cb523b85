// Finding a name in a frame: the innermost block's variables first, then the globals of the
// frame's module, then those of the other modules; locations evaluated with the frame's
// registers, its frame base and its CFA.
#include "FrameScope.h"

#include <cstdio>

namespace xtal {

namespace {
// Answers an expression evaluator's questions about one frame. The constructor copies the
// registers and finds the module and function that hold the frame's address; variable then
// searches from the inside out and hands its find to locate, which evaluates the DWARF location
// through a LocationContext and reports memory, a register or a constant. unwindFrame uses the
// same context to step to the caller. For a return address, code is looked up one byte earlier, so
// that a call ending a function is not credited to the next one.
int regNumber(const std::string& name) {
    for (unsigned i = 0; i < kRegCount; ++i)
        if (name == regName(i)) return int(i);
    return -1;
}

// The context of a location expression in one frame.
class LocationContext : public ExprContext {
  public:
    // regs may be null, in which case reg and cfa answer false. The context keeps pointers and
    // references only, so it must not outlive its arguments.
    LocationContext(const uint32_t* regs, Debuggee& d, const ModuleSymbols& m,
                    const FunctionScope* fn, bool afterCall)
        : regs_(regs), d_(d), m_(m), fn_(fn), afterCall_(afterCall) {}
    bool reg(unsigned n, uint32_t& v) override {
        if (!regs_ || n >= kRegCount) return false;
        v = regs_[n];
        return true;
    }
    bool readWord(uint32_t a, uint32_t& v) override {
        uint8_t b[4];
        if (!d_.read(a, b, 4)) return false;
        // Builds the word from little-endian bytes whatever the host's order: 78 56 34 12 gives
        // 0x12345678.
        v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        return true;
    }
    bool frameBase(uint32_t& v) override {
        // The frame base is itself an expression evaluated with this context. The flag makes a
        // frame base that refers to itself fail instead of recursing without end.
        if (!fn_ || !fn_->frameBase || inFrameBase_) return false;
        inFrameBase_ = true;
        Location loc;
        std::string err;
        bool ok = evalLocation(fn_->frameBase, fn_->frameBaseLen, *this, loc, err);
        inFrameBase_ = false;
        if (!ok) return false;
        // A register location means that the base is what the register holds: for register 5 the
        // result is the content of ebp, not 5.
        if (loc.kind == Location::Register) return reg(loc.v, v);
        v = loc.v;
        return true;
    }
    bool cfa(uint32_t& v) override {
        return regs_ && m_.frames.cfaOf(regs_, *this, afterCall_, v);
    }
    uint32_t addressDelta() override { return uint32_t(m_.delta); }

  private:
    const uint32_t* regs_;
    Debuggee& d_;
    const ModuleSymbols& m_;
    const FunctionScope* fn_;
    bool afterCall_;
    bool inFrameBase_ = false;
};
}  // namespace

// Keeps the module pointers and the debuggee reference, so both must outlive the scope. Without
// regs there is no frame, and only globals, types, functions and memory can be reached. If no
// module knows the address, the registers still work but there are no locals.
FrameScope::FrameScope(std::vector<const ModuleSymbols*> modules, Debuggee& debuggee,
                       const uint32_t* regs, bool afterCall)
    : modules_(std::move(modules)), debuggee_(debuggee), afterCall_(afterCall) {
    if (!regs) return;
    hasRegs_ = true;
    for (unsigned i = 0; i < kRegCount; ++i) regs_[i] = regs[i];
    // A call at 0x1000 to 0x1004 that ends its function returns to 0x1005, which may start another
    // function; 0x1004 still lies in the calling one.
    uint32_t at = regs_[kRegEip] - (afterCall ? 1 : 0);
    for (const ModuleSymbols* m : modules_)
        if (const FunctionScope* f = m->variables.functionAt(at)) {
            frameModule_ = m;
            function_ = f;
            break;
        }
}

bool FrameScope::reg(const std::string& name, uint32_t& v) {
    int n = regNumber(name);
    if (!hasRegs_ || n < 0) return false;
    v = regs_[n];
    return true;
}

bool FrameScope::writeReg(const std::string& name, uint32_t v) {
    int n = regNumber(name);
    // The debuggee is written first, so a refused write leaves the copy in regs_ unchanged and
    // later reads agree with the process.
    if (!hasRegs_ || n < 0 || !debuggee_.writeReg(unsigned(n), v)) return false;
    regs_[n] = v;
    return true;
}

bool FrameScope::locate(const Variable& v, const ModuleSymbols& m, VarRef& out, std::string& err) {
    out = VarRef{};
    out.type = v.type;
    // A constant needs no evaluation, so it is taken before any location is looked at.
    if (v.hasConst) {
        out.where = VarRef::Constant;
        out.constant = v.constValue;
        return true;
    }
    if (!v.location) {
        err = v.name + " has no location here";
        return false;
    }
    // The frame's function and registers apply only to variables of the frame's own module. For
    // another module both are withheld, so a location that needs them fails rather than using
    // unrelated values.
    const FunctionScope* fn = &m == frameModule_ ? function_ : nullptr;
    LocationContext ctx(hasRegs_ && fn ? regs_ : nullptr, debuggee_, m, fn, afterCall_);
    Location loc;
    if (!evalLocation(v.location, v.locationLen, ctx, loc, err)) return false;
    switch (loc.kind) {
        case Location::Memory: out.where = VarRef::Memory; out.address = loc.v; break;
        case Location::Register:
            // regs_ has no slot for numbers from kRegCount up, such as the floating-point
            // registers.
            if (loc.v >= kRegCount) {
                err = v.name + " is in a register this evaluator does not know";
                return false;
            }
            out.where = VarRef::Register;
            out.reg = regName(loc.v);
            break;
        // A computed value has no storage behind it, so it is passed on like a constant.
        case Location::Value: out.where = VarRef::Constant; out.constant = loc.v; break;
    }
    return true;
}

// A visible local ends the search even when locate fails: falling through would show a global of
// the same name in place of the variable that hides it. For globals a failed locate does let the
// next module try. The reason in err is not passed on.
bool FrameScope::variable(const std::string& name, VarRef& out) {
    std::string err;
    if (function_) {
        uint32_t at = regs_[kRegEip] - (afterCall_ ? 1 : 0);
        for (const Variable* v : frameModule_->variables.visibleAt(*function_, at))
            if (v->name == name) return locate(*v, *frameModule_, out, err);
    }
    auto global = [&](const ModuleSymbols* m) {
        const Variable* v = m->variables.global(name);
        return v && locate(*v, *m, out, err);
    };
    if (frameModule_ && global(frameModule_)) return true;
    for (const ModuleSymbols* m : modules_)
        if (m != frameModule_ && global(m)) return true;
    return false;
}

const CType* FrameScope::typeNamed(const std::string& name) {
    // The same name can mean different types in different modules, so the frame's own module is
    // asked first.
    if (frameModule_)
        if (const CType* t = frameModule_->variables.typeNamed(name)) return t;
    for (const ModuleSymbols* m : modules_)
        if (const CType* t = m->variables.typeNamed(name)) return t;
    return nullptr;
}

// Takes the first match in module order, with no preference for the frame's module; address and
// ret are left untouched when nothing matches.
bool FrameScope::function(const std::string& name, uint32_t& address, const CType*& ret) {
    for (const ModuleSymbols* m : modules_)
        if (const FunctionScope* f = m->variables.function(name)) {
            address = f->low;
            ret = f->returnType;
            return true;
        }
    return false;
}

std::string FrameScope::symbolAt(uint32_t address) {
    for (const ModuleSymbols* m : modules_) {
        std::string s = symbolName(*m, address);
        if (!s.empty()) return s;
    }
    return {};
}

// rulesAt serves here only to find the module that describes the code. The first such module
// decides the result: if its unwind fails, no other is tried.
bool unwindFrame(const std::vector<const ModuleSymbols*>& modules, Debuggee& debuggee,
                 uint32_t regs[kRegCount], bool afterCall) {
    FrameRules rules;
    for (const ModuleSymbols* m : modules)
        if (m->frames.rulesAt(regs[kRegEip] - (afterCall ? 1 : 0), rules)) {
            // Passed without a function, so rules that ask for a frame base get none.
            LocationContext memory(regs, debuggee, *m, nullptr, afterCall);
            return m->frames.unwind(regs, memory, afterCall);
        }
    return false;
}

std::string symbolName(const ModuleSymbols& m, uint32_t address) {
    const Function* f = m.functionAt(address);
    if (!f) return {};
    if (address == f->low) return f->name;
    // "+0x", up to 8 hex digits and the terminator take 12 bytes. With low 0x401000, address
    // 0x40101a gives "+0x1a".
    char off[16];
    std::snprintf(off, sizeof off, "+0x%x", unsigned(address - f->low));
    return f->name + off;
}

}  // namespace xtal
