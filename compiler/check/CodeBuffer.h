// CodeBuffer: the bytecode, handler, line and local-variable tables of one generated method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavo {

class MethodSymbol;
class VariableSymbol;

class CodeBuffer {
  public:
    MethodSymbol* method;
    bool wide;             // jumps use 4-byte offsets
    int32_t nextVar = 0;   // next local-variable number
    int32_t nextSlot = 0;  // next free JVM local slot
    // Slot by variable number, negated for a two-word variable.
    std::vector<int32_t> slotOf;
    int32_t maxStack = 0;
    int32_t maxLocals = 0;
    std::vector<uint8_t> code;
    int32_t codeLength = 0;

    // The handler and variable tables are allocated at their first entry (most methods have no
    // handler; variables are kept only with -g).
    std::vector<uint16_t> handlerStart, handlerEnd, handlerPc, handlerType;
    int32_t handlerCount = 0;

    std::vector<uint16_t> linePc, lineNumber;
    int32_t lineCount = 0;

    std::vector<uint16_t> varSlot, varStart, varEnd;
    std::vector<VariableSymbol*> varSymbol;
    int32_t varCount = 0;

    CodeBuffer(MethodSymbol* method, bool wide);
    virtual ~CodeBuffer() = default;
    CodeBuffer(const CodeBuffer&) = delete;
    CodeBuffer& operator=(const CodeBuffer&) = delete;

    // Appends one byte (inline: every byte of code passes here).
    void emit(uint8_t b) {
        if (static_cast<size_t>(codeLength) >= code.size()) growCode();
        code[static_cast<size_t>(codeLength++)] = b;
    }
    virtual void addHandler(int32_t start, int32_t end, int32_t handler, int32_t catchType);
    // Appends a (pc, line) pair; a pair at the same pc as the last one replaces it.
    virtual void addLine(int32_t pc, int32_t line);
    // With -g, appends a live range of the variable (its slot taken from slotOf).
    virtual void addLocalVar(VariableSymbol* var, int32_t start, int32_t end);

  private:
    // Doubles the code array until codeLength fits.
    void growCode();
};

}  // namespace kavo
