// Evaluation requests of the kernel over the modules' DWARF: the frame a request names, the
// expression evaluated in it, and the words the request answers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DbEval32.h"
#include "Expression.h"
#include "ModuleSymbols.h"

namespace xtal {

// What a request leaves: result 0 on success; R1 1 for a number or pointer, 2 for an object in
// memory (struct, union, array), 0 after a failure; R2 a number's low 32 bits; R3 the object's
// address, or 0 when the value is not in memory.
struct RequestAnswer {
    int32_t result = 1;
    uint32_t r1 = 0, r2 = 0, r3 = 0;
    std::string text;
};

// Evaluates text in frame number frame (0 the innermost) of the host's current thread, or with
// globals only when the host has no thread.
RequestAnswer evaluateRequest(dbk::DbEval32ClntOps* host,
                              const std::vector<const ModuleSymbols*>& modules,
                              const std::string& text, uint32_t frame);

// The frames of the current thread from the innermost: eip of each, at most max.
std::vector<uint32_t> callStack(dbk::DbEval32ClntOps* host,
                                const std::vector<const ModuleSymbols*>& modules, size_t max);

}  // namespace xtal
