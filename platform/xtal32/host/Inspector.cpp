// An inspector evaluates its text in the current thread's innermost frame; its parts are the
// texts of member, element and pointer expressions built on it.
#include "Inspector.h"

#include "FrameScope.h"
#include "HostDebuggee.h"

namespace xtal {

namespace {

uint32_t addressWord(const std::string& s) {
    return uint32_t(reinterpret_cast<uintptr_t>(s.c_str()));
}

ExprResult evaluateIn(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules,
                      const std::string& text, ExprParts& parts) {
    HostDebuggee debuggee(host);
    uint32_t regs[kRegCount] = {};
    bool hasRegs = debuggee.regs(regs);
    FrameScope scope(modules, debuggee, hasRegs ? regs : nullptr, false);
    return inspectExpression(text, scope, parts);
}

}  // namespace

int32_t Inspector::inspect(dbk::DbEval32ClntOps* host,
                           const std::vector<const ModuleSymbols*>& modules,
                           const std::string& t) {
    text = t;
    title = t;
    return refresh(host, modules);
}

int32_t Inspector::inspectPart(dbk::DbEval32ClntOps* host,
                               const std::vector<const ModuleSymbols*>& modules,
                               const Inspector& parent, uint32_t index) {
    if (index >= parent.parts.count) {
        text = title = "";
        error = "no part " + std::to_string(index);
        record = InspectorRecord();
        record.title = addressWord(title);
        record.value = addressWord(error);
        current = false;
        return 1;
    }
    text = partExpression(parent.text, parent.parts, index);
    title = xtal::partName(parent.text, parent.parts, index);
    return refresh(host, modules);
}

int32_t Inspector::refresh(dbk::DbEval32ClntOps* host,
                           const std::vector<const ModuleSymbols*>& modules) {
    ExprResult r = evaluateIn(host, modules, text, parts);
    const uint16_t keepFlags = record.flags;
    const uint32_t keepRange = record.rangeIndex;
    record = InspectorRecord();
    record.flags = keepFlags;
    record.rangeIndex = keepRange;
    current = true;
    if (!r.ok) {
        error = r.text;
        value = r.text;
        type.clear();
    } else {
        error.clear();
        value = r.text;
        type = r.typeText;
        record.address = r.hasAddress ? r.address : 0;
    }
    record.kind = parts.kind;
    record.memberCount = parts.count;
    record.title = addressWord(title);
    record.typeName = addressWord(type);
    record.value = addressWord(value);
    record.original = addressWord(text);
    return r.ok ? 0 : 1;
}

int32_t Inspector::part(dbk::DbEval32ClntOps* host,
                        const std::vector<const ModuleSymbols*>& modules, uint32_t n,
                        const char** name, const char** val, const char** typ,
                        uint8_t* inspectable) {
    partName = partValue = partType = "";
    int32_t answer = 1;
    uint8_t more = 0;
    if (n < parts.count) {
        partName = xtal::partName(text, parts, n);
        ExprParts inner;
        ExprResult r = evaluateIn(host, modules, partExpression(text, parts, n), inner);
        partValue = r.text;
        partType = r.ok ? r.typeText : "";
        more = r.ok && inner.count > 0 ? 1 : 0;
        answer = r.ok ? 0 : 1;
    } else {
        partValue = "no part " + std::to_string(n);
    }
    if (name) *name = partName.c_str();
    if (val) *val = partValue.c_str();
    if (typ) *typ = partType.c_str();
    if (inspectable) *inspectable = more;
    return answer;
}

}  // namespace xtal
