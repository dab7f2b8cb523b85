// JitCodeRanges.h: the compiled-code table: code ranges sorted by start address, mapped to methods.
#pragma once

#include <cstdint>

#include "JitState.h"

namespace jit {

struct JitCodeRange {
    uintptr_t start;
    uintptr_t end;  // exclusive
    void* method;
};

struct CodeRangeTable {
    JitCodeRange* ranges;
    uint32_t count;
    uint32_t capacity;
};

// Allocates room for capacity ranges with the host's calloc; answers 0 when that fails.
int InitCodeRangeTable(CodeRangeTable* table, uint32_t capacity);
// Inserts {info start, info end, method}; answers null or "Not enough memory". Overlapping ranges
// are an assertion failure.
const char* AddCodeRange(CodeRangeTable* table, void* method, const CompiledCodeInfo* info);
// Removes the range of info, which must be in the table.
void RemoveCodeRange(CodeRangeTable* table, const CompiledCodeInfo* info);
// The method whose code holds pc, or null.
void* LookupCodeRange(const CodeRangeTable* table, uintptr_t pc);

}  // namespace jit
