// CodeBuffer: the generated code of one method with its handler, line and local-variable tables.
#pragma once

#include <cstdint>
#include <vector>

namespace kavo {

class SlotObject;
class VariableSymbol;

class CodeBuffer {
  public:
    struct Handler {
        int32_t startPc, endPc, handlerPc;
        int32_t catchType;  // pool index of the caught class, 0 for any
    };
    struct Line {
        int32_t startPc, line;
    };
    struct LocalVariable {
        int32_t startPc, endPc;
        VariableSymbol* variable;  // name, type and slot (varNumber)
    };
    int32_t maxStack = 0;
    int32_t maxLocals = 0;
    std::vector<uint8_t> code;
    std::vector<Handler> handlers;  // in the order they were added
    std::vector<Line> lines;        // in the order they were recorded
    std::vector<LocalVariable> variables;
};

}  // namespace kavo
