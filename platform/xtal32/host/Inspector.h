// Inspectors of the stand-in evaluator: one inspected value (an expression, or a part of another
// inspected value) with its parts, and the record the kernel reads through the handle.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DbEval32.h"
#include "Expression.h"
#include "ModuleSymbols.h"

namespace xtal {

// The record the handle addresses; the text words hold the addresses of NUL-terminated texts
// the inspector keeps (valid until its next request).
struct InspectorRecord {
    int16_t kind = ExprParts::Failed;  // ExprParts::Kind
    uint16_t flags = 0;                // 0x10: the kernel set a range of members
    uint32_t memberCount = 0;
    uint32_t methodCount = 0;
    uint32_t propertyCount = 0;
    uint32_t title = 0;
    uint32_t typeName = 0;
    uint32_t address = 0;
    uint32_t value = 0;
    uint32_t original = 0;
    uint32_t rangeIndex = 0;
    int32_t sourcePos[3] = {};
};
static_assert(sizeof(InspectorRecord) == 52, "the kernel reads the record by offsets");

class Inspector {
  public:
    void* handle() { return &record; }

    // Inspects text in the innermost frame; 0 when it could be evaluated, else 1 (the reason
    // is the error text).
    int32_t inspect(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules,
                    const std::string& text);
    // Inspects part index of parent's value.
    int32_t inspectPart(dbk::DbEval32ClntOps* host,
                        const std::vector<const ModuleSymbols*>& modules, const Inspector& parent,
                        uint32_t index);
    // Evaluates the same text again (the debuggee ran since).
    int32_t refresh(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules);
    // Part n's name, value and type texts, and 1 when the part has parts of its own.
    int32_t part(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules,
                 uint32_t n, const char** name, const char** value, const char** type,
                 uint8_t* inspectable);

    InspectorRecord record;
    std::string text;  // the expression inspected
    std::string title, type, value, error;
    ExprParts parts;
    bool current = false;  // false once the debuggee ran after the last evaluation
    std::string partName, partValue, partType;
};

}  // namespace xtal
