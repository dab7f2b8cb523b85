// CodeBuffer: growable code, handler, line and local-variable tables of one method.
#include "CodeBuffer.h"

#include <cstdlib>

#include "CompilerContext.h"
#include "VariableSymbol.h"

namespace kavo {

namespace {

// Doubles a table until index `n` fits; an empty table starts at 4 entries.
template <typename T>
void fit(std::vector<T>& v, int32_t n) {
    // The vector's size is the capacity; the number of entries in use is counted apart. With 64
    // entries, index 63 changes nothing and index 64 grows the table to 128.
    size_t size = v.empty() ? 4 : v.size();
    while (static_cast<size_t>(n) >= size) size *= 2;
    if (size != v.size()) v.resize(size);
}

}  // namespace

// slotOf must not start empty: code that numbers locals doubles its size until the number fits,
// and zero would never grow.
CodeBuffer::CodeBuffer(MethodSymbol* method, bool wide)
    : method(method), wide(wide), slotOf(4, 0), code(64, 0), linePc(32), lineNumber(32) {}

void CodeBuffer::growCode() {
    fit(code, codeLength);
}

void CodeBuffer::addHandler(int32_t start, int32_t end, int32_t handler, int32_t catchType) {
    // One index serves all four parallel tables, so each has to be fitted before it is written.
    const int32_t i = handlerCount++;
    fit(handlerStart, i);
    fit(handlerEnd, i);
    fit(handlerPc, i);
    fit(handlerType, i);
    handlerStart[i] = static_cast<uint16_t>(start);
    handlerEnd[i] = static_cast<uint16_t>(end);
    handlerPc[i] = static_cast<uint16_t>(handler);
    handlerType[i] = static_cast<uint16_t>(catchType);
}

void CodeBuffer::addLine(int32_t pc, int32_t line) {
    // No code lies between the two entries, so the later line wins.
    if (lineCount > 0 && linePc[lineCount - 1] == pc) {
        lineNumber[lineCount - 1] = static_cast<uint16_t>(line);
        return;
    }
    const int32_t i = lineCount++;
    fit(linePc, i);
    fit(lineNumber, i);
    linePc[i] = static_cast<uint16_t>(pc);
    lineNumber[i] = static_cast<uint16_t>(line);
}

void CodeBuffer::addLocalVar(VariableSymbol* var, int32_t start, int32_t end) {
    if (!CompilerContext::instance().options.debugInfo) return;
    const int32_t i = varCount++;
    fit(varSlot, i);
    fit(varStart, i);
    fit(varEnd, i);
    fit(varSymbol, i);
    varStart[i] = static_cast<uint16_t>(start);
    varEnd[i] = static_cast<uint16_t>(end);
    // A negative entry only marks a two-word variable; the slot is its absolute value.
    varSlot[i] = static_cast<uint16_t>(std::abs(slotOf[static_cast<size_t>(var->varNumber)]));
    varSymbol[i] = var;
}

}  // namespace kavo
