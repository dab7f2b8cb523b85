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
