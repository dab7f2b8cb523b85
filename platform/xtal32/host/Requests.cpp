// A request's frame is found by unwinding from the current thread's registers; the expression
// is then evaluated over that frame's scope.
#include "Requests.h"

#include "FrameScope.h"
#include "HostDebuggee.h"

namespace xtal {

RequestAnswer evaluateRequest(dbk::DbEval32ClntOps* host,
                              const std::vector<const ModuleSymbols*>& modules,
                              const std::string& text, uint32_t frame) {
    RequestAnswer a;
    HostDebuggee debuggee(host);
    uint32_t regs[kRegCount] = {};
    bool hasRegs = debuggee.regs(regs);
    for (uint32_t i = 0; hasRegs && i < frame; ++i)
        if (!unwindFrame(modules, debuggee, regs, i > 0)) {
            a.text = "no frame " + std::to_string(frame);
            return a;
        }
    FrameScope scope(modules, debuggee, hasRegs ? regs : nullptr, frame > 0);
    ExprResult r = evaluateExpression(text, scope);
    a.text = r.text;
    if (!r.ok) return a;
    a.result = 0;
    a.type = r.typeText;
    a.r1 = r.scalar ? 1 : 2;
    a.r2 = r.scalar ? uint32_t(r.value) : 0;
    a.r3 = r.hasAddress ? r.address : 0;
    return a;
}

std::vector<uint32_t> callStack(dbk::DbEval32ClntOps* host,
                                const std::vector<const ModuleSymbols*>& modules, size_t max) {
    std::vector<uint32_t> out;
    HostDebuggee debuggee(host);
    uint32_t regs[kRegCount] = {};
    if (!debuggee.regs(regs)) return out;
    for (size_t i = 0; i < max; ++i) {
        out.push_back(regs[kRegEip]);
        if (!unwindFrame(modules, debuggee, regs, i > 0)) break;
    }
    return out;
}

}  // namespace xtal

namespace xtal {

namespace {

// The frame's registers, unwound from the innermost; false when there is no such frame.
bool frameRegs(HostDebuggee& debuggee, const std::vector<const ModuleSymbols*>& modules,
               uint32_t frame, uint32_t regs[kRegCount]) {
    if (!debuggee.regs(regs)) return false;
    for (uint32_t i = 0; i < frame; ++i)
        if (!unwindFrame(modules, debuggee, regs, i > 0)) return false;
    return true;
}

void addBlockNames(const Block& b, uint32_t address, std::vector<std::string>& out) {
    for (const Block& inner : b.blocks)
        if (inner.low <= address && address < inner.high) addBlockNames(inner, address, out);
    for (const Variable& v : b.variables) {
        bool hidden = false;
        for (const std::string& n : out) hidden = hidden || n == v.name;
        if (!hidden && !v.name.empty()) out.push_back(v.name);
    }
}

}  // namespace

FrameDesc describeFrame(dbk::DbEval32ClntOps* host,
                        const std::vector<const ModuleSymbols*>& modules, uint32_t frame) {
    FrameDesc f;
    HostDebuggee debuggee(host);
    uint32_t regs[kRegCount] = {};
    if (!frameRegs(debuggee, modules, frame, regs)) return f;
    f.ok = true;
    f.eip = regs[kRegEip];
    FrameScope scope(modules, debuggee, regs, frame > 0);
    if (const FunctionScope* fn = scope.frameFunction()) f.function = fn->name;
    // An outer frame's line is the call's, the byte before the return address.
    const uint32_t at = frame > 0 ? f.eip - 1 : f.eip;
    for (size_t m = 0; m < modules.size(); ++m) {
        const Statement* st = modules[m]->statementAt(at);
        if (!st) continue;
        f.line = st->line;
        f.fileIndex = st->file;
        f.table = uint32_t(m);
        if (st->file >= 1 && st->file <= modules[m]->files.size())
            f.file = modules[m]->files[st->file - 1];
        break;
    }
    return f;
}

std::string frameHeader(const FrameDesc& f) {
    std::string out = f.function.empty() ? "??" : f.function;
    if (f.line == 0) return out;
    size_t cut = f.file.find_last_of("/\\");
    std::string base = cut == std::string::npos ? f.file : f.file.substr(cut + 1);
    return out + " (" + base + ":" + std::to_string(f.line) + ")";
}

std::vector<std::string> scopeNames(dbk::DbEval32ClntOps* host,
                                    const std::vector<const ModuleSymbols*>& modules,
                                    uint32_t frame) {
    std::vector<std::string> out;
    HostDebuggee debuggee(host);
    uint32_t regs[kRegCount] = {};
    if (!frameRegs(debuggee, modules, frame, regs)) return out;
    FrameScope scope(modules, debuggee, regs, frame > 0);
    const FunctionScope* fn = scope.frameFunction();
    if (!fn) return out;
    const uint32_t at = frame > 0 ? regs[kRegEip] - 1 : regs[kRegEip];
    addBlockNames(fn->body, at, out);
    return out;
}

bool symbolAddress(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules,
                   const std::string& name, uint32_t& address) {
    HostDebuggee debuggee(host);
    FrameScope scope(modules, debuggee, nullptr, false);
    VarRef ref;
    if (scope.variable(name, ref) && ref.where == VarRef::Memory) {
        address = ref.address;
        return true;
    }
    const CType* ret = nullptr;
    return scope.function(name, address, ret);
}

}  // namespace xtal
