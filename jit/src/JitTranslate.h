// JitTranslate.h: what the translation stages share: the operand-stack model, register handling,
// helper calls, jump chains and the entry points of the generators of each instruction family.
#pragma once

#include <cstdint>

#include "JCodegen.h"
#include "JitFault.h"
#include "JitState.h"

namespace jit {

// The virtual machine has no bytecode verifier: bytecode that breaks the operand-stack model
// (mixed types, registers misused) fails its compile as nonconforming instead of aborting.
#define JIT_MODEL_CHECK(condition) \
    do {                           \
        if (!(condition)) ::jit::JitRaiseFault(::jit::JIT_BAD_BYTECODE_FAULT); \
    } while (0)

// Masks of JIT registers.
constexpr uint32_t kScratchMask = 0x07;  // eax, edx, ecx
constexpr uint32_t kLocalRegMask = 0x78; // ebx, esi, edi, ebp

// The compile-time picture of the operand stack at one point of the code.
struct JitStackModel {
    JitStackModel* nextFree;
    JitStackModel* nextAll;  // every model of the compile, freed with it
    int32_t pushedBytes;     // bytes pushed below the base stack pointer (outgoing arguments)
    int32_t regLocal[7];     // the local whose value each register caches, -1 none
    int32_t useCount[3];     // uses of eax, edx, ecx by operand entries
    int32_t lastReg;         // the scratch register handed out last
    int32_t top;             // number of operand entries
    int32_t pins[4];         // entries a generator has loaded and that must not be spilled
    uint32_t localCount;
    uint32_t capacity;       // operand entries the model can hold
    int8_t* localReg;        // per local: the scratch register caching its value, -1 none
    int8_t* localDataReg;    // per local: the register holding its object's data pointer, -1 none
    JitOperand* entries;
};

// Model handling.
JitStackModel* NewModel(JitCompileState* st);
JitStackModel* CopyModel(JitCompileState* st, const JitStackModel* from);
void FreeModel(JitCompileState* st, JitStackModel* m);  // back to the free list
void FreeAllModels(JitCompileState* st);
void ClearRegisterState(JitStackModel* m);
inline JitStackModel* Model(JitCompileState* st) {
    return static_cast<JitStackModel*>(st->stackModel);
}
inline JitOperand& Entry(JitCompileState* st, int i) {
    JIT_MODEL_CHECK(i >= 0 && i < Model(st)->top);
    return Model(st)->entries[i];
}
inline int Top(JitCompileState* st) {
    return Model(st)->top;
}

// Operand descriptors.
JitOperand SlotOperand(JitCompileState* st, int depth);  // the stack slot of a depth
JitOperand LocalOperand(JitCompileState* st, int local);  // a local's home, remembering its index
bool IsOwnSlot(JitCompileState* st, int i);
uint32_t RegistersOf(const JitOperand& e);

// Entries: pushing takes over the registers the descriptor names (their use counts grow).
void PushEntry(JitCompileState* st, const JitOperand& e);
void PushRegister(JitCompileState* st, int reg);  // a register the caller picked (already counted)
JitOperand PopEntry(JitCompileState* st);          // the caller releases its registers
void DropEntries(JitCompileState* st, int n);      // pops and releases (x87 values popped)
void ReleaseOperandRegisters(JitCompileState* st, const JitOperand& e);
void RetainOperandRegisters(JitCompileState* st, const JitOperand& e);

// Registers.
int PickRegister(JitCompileState* st, uint32_t mask);
void FreeRegister(JitCompileState* st, int reg);
void ForgetCache(JitCompileState* st, int reg);
void ForgetLocalCaches(JitCompileState* st, int local);
// Puts entry i into a register of the mask and answers it; with forWrite the register belongs to
// the entry alone and caches nothing, so the caller may change it.
int LoadOperand(JitCompileState* st, int i, uint32_t mask, bool forWrite = true);
void LoadToX87(JitCompileState* st, int i, int size);
// Makes entry i addressable memory (its own slot unless it already is memory or a constant).
void MakeMemoryResident(JitCompileState* st, int i);
void SpillOperand(JitCompileState* st, int i);
void SpillStack(JitCompileState* st, int below);  // every entry below the index
void SpillX87(JitCompileState* st);                // every x87 entry, top first
// Moves every entry that refers to a register elsewhere (before the register is overwritten).
void EvacuateRegister(JitCompileState* st, int reg);
// Spills every entry that is a copy of a local.
void SpillLocalCopies(JitCompileState* st, int local);

// Pins entry i in its register until UnpinAll: PickRegister spills other entries instead.
void Pin(JitCompileState* st, int i);
void UnpinAll(JitCompileState* st);
// Spills every entry to its own slot (before a jump to a join point or to existing code).
void SpillAll(JitCompileState* st);
// Hands the model (a copy when copy is set) to a successor that has no code and no model yet.
void HandModel(JitCompileState* st, JitBlock* to, bool copy);
// Pushes the top n entries on the machine stack, the top one first, and drops them.
void PushTopDown(JitCompileState* st, int n);

// Machine pushes and helper calls.
void PushOperand(JitCompileState* st, const JitOperand& e);
void EmitHelperCall(JitCompileState* st, uintptr_t helper, int argBytes);
void EmitCallAbsolute(JitCompileState* st, uintptr_t target);

// Jump chains: the displacement fields of pending jumps, linked through the fields.
void LinkJump(JitCompileState* st, void** chain);  // links the last four bytes written
void BranchFixups(JitCompileState* st, void** chain);
void MarkFixedPosition(JitCompileState* st);       // code before the cursor may not move
void NoteRemovableJump(JitCompileState* st);       // the jmp just written may be dropped

// Notes the bytes pushed from the cursor on (after a push, a pop or a helper call).
void RecordPushedBytes(JitCompileState* st);
// Finds the bytes pushed at a code offset in a method's push map (pairs after its code).
int32_t PushedBytesAt(const uint32_t* map, uint32_t pairs, uint32_t offset);

// Makes sure n more bytes fit in the buffer, else the compile is retried with a larger one.
void EnsureRoom(JitCompileState* st, uint32_t n);

// The passes.
int AllocateRegisters(JitCompileState* st);
int GenPrologue(JitCompileState* st);
int TranslateMethod(JitCompileState* st);
int GenEpilogue(JitCompileState* st);
// All four in order: the translation stages the driver runs after the analysis.
int TranslateCompiledMethod(JitCompileState* st);

// The generators of Part-3.109 families, called from the translation loop.
void GenBranch(JitCompileState* st, int kind, JitBlock* target);  // kind: jmp, call, or x86 cc
constexpr int BRANCH_JMP = -1;
constexpr int BRANCH_CALL = -2;
JitBlock* BlockAtPc(JitCompileState* st, uint32_t pc);
int ResultRegisterHint(JitCompileState* st, int wordOfLong);  // mask for the next store
int GenArithmetic(JitCompileState* st, uint32_t pc);          // answers 0 when not its opcode
void GenStoreLocal(JitCompileState* st, int local);
void GenStoreLocalX87(JitCompileState* st, int local, int size);

// Translates one instruction of the object model (fields, arrays, object creation, type tests,
// invocations, aastore); answers 1, or 0 with a stored message.
int TranslateObjectInstruction(JitCompileState* st, uint32_t pc);

}  // namespace jit
