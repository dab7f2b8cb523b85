// JCompile.h: the compile driver and the bytecode analysis passes that run before translation.
#pragma once

#include <cstdint>

#include "JitState.h"

namespace jit {

// Grows by one on every retry with a larger code buffer; never shrinks.
extern uint32_t codeSizeFactor;

// The translation stages after the analysis (register allocation, prologue, translation loop,
// epilogue); null until a back end is linked in, and then a compile stops after the analysis.
extern int (*gJitTranslate)(JitCompileState* st);

int InitCompileState(JitCompileState* st, const JitMethodView* method, void* env);
void FreeCompileState(JitCompileState* st);
// Compiles one method; answers 1 with code and info, or 0 with a message.
int CompileMethod(const JitMethodView* method, uint8_t** code, CompiledCodeInfo** info,
                  const char** message, void* env);

// The analysis passes, in the order the driver runs them; each answers 1, or 0 with a stored
// message, or raises a fault.
int CountTryNesting(JitCompileState* st);
int ScanLocalKinds(JitCompileState* st);
int BuildBlocks(JitCompileState* st);
int ResolveAndScan(JitCompileState* st);
int MarkBlocks(JitCompileState* st);
int FindDeadCode(JitCompileState* st);
// Marks a block and everything reachable from it (heights and weights), starting at depth.
void MarkBlock(JitCompileState* st, JitBlock* block, int depth);
// Runs InitCompileState and the six passes; the driver's pipeline up to translation.
int RunAnalysis(JitCompileState* st);

}  // namespace jit
