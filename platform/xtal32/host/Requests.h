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
    std::string type;  // the value's C type
};

// Evaluates text in frame number frame (0 the innermost) of the host's current thread, or with
// globals only when the host has no thread.
RequestAnswer evaluateRequest(dbk::DbEval32ClntOps* host,
                              const std::vector<const ModuleSymbols*>& modules,
                              const std::string& text, uint32_t frame);

// The frames of the current thread from the innermost: eip of each, at most max.
std::vector<uint32_t> callStack(dbk::DbEval32ClntOps* host,
                                const std::vector<const ModuleSymbols*>& modules, size_t max);

// What a call stack shows of one frame: its code address (a return address for outer frames),
// its function, and the source line there.
struct FrameDesc {
    bool ok = false;
    uint32_t eip = 0;
    std::string function;  // empty when no function holds the address
    std::string file;      // the source file's path as the debug information gives it
    uint32_t line = 0;     // 0 without a line
    uint32_t fileIndex = 0, table = 0;  // the file counted from 1 in its module, the module
};

// Frame number frame (0 the innermost) of the host's current thread.
FrameDesc describeFrame(dbk::DbEval32ClntOps* host,
                        const std::vector<const ModuleSymbols*>& modules, uint32_t frame);
// "add (vars.c:34)": the function and the base name of the file with the line; "??" for a
// frame without a function, no parenthesis without a line.
std::string frameHeader(const FrameDesc& f);
// The names of the parameters and locals visible in the frame, innermost block first.
std::vector<std::string> scopeNames(dbk::DbEval32ClntOps* host,
                                    const std::vector<const ModuleSymbols*>& modules,
                                    uint32_t frame);
// The address of a global variable or function named name; false when none.
bool symbolAddress(dbk::DbEval32ClntOps* host, const std::vector<const ModuleSymbols*>& modules,
                   const std::string& name, uint32_t& address);

}  // namespace xtal
