// CodeGenState: the static state of the method being generated (code, stack, jumps, locals,
// definite assignment, live ranges) and every emission operation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BitVector.h"
#include "JumpChain.h"

namespace kavo {

class CodeBuffer;
class ConstantPoolBuilder;
class MethodSymbol;
class SlotObject;
class TreeNode;
class Type;
class VariableSymbol;

// How code generation reaches the class's constant pool. The pool's owner installs these;
// code generation only puts entries and notes the lines that refer to them.
struct ConstantPoolPort {
    ConstantPoolBuilder* (*make)() = nullptr;
    int32_t (*put)(ConstantPoolBuilder* pool, SlotObject* entry) = nullptr;
    void (*addReference)(ConstantPoolBuilder* pool, int32_t index, int32_t line) = nullptr;
};

class CodeGenState {
  public:
    static CodeBuffer* code;
    static ConstantPoolBuilder* pool;
    static ConstantPoolPort poolPort;
    static int32_t stackEffect[203];
    static int32_t depth;
    static bool alive;
    static bool pcTaken;
    static int32_t statPos;
    // The current stretch of unreachable code has had its warning (550).
    static bool deadReported;
    static BitVector unassigned;
    static BitVector maybeAssigned;
    static BitVector* loopFinals;  // none outside loops
    static std::vector<VariableSymbol*> vars;
    static std::vector<int32_t> rangeStart;
    static std::vector<int32_t> rangeEnd;

    // Builds the stack-effect table and the range arrays.
    static void initClass();

    // Emission.
    static void emit1(int32_t b);
    static void emit2(int32_t v);
    static void emit4(int32_t v);
    static void emitOpDelta(int32_t op, int32_t delta);
    static void emitOp(int32_t op);
    static void emitOp1(int32_t op, int32_t b);
    static void emitOp2(int32_t op, int32_t v);
    static void emitOp4(int32_t op, int32_t v);
    // A local-variable instruction, with the wide prefix from index 256.
    static void emitOpLocal(int32_t op, int32_t index);
    static void align(int32_t n);
    static void put1(int32_t pc, int32_t v);
    static void put2(int32_t pc, int32_t v);
    static void put4(int32_t pc, int32_t v);
    static int32_t get1(int32_t pc);
    static int32_t get4(int32_t pc);

    // Position and state.
    static int32_t curPc();
    static int32_t stackDepth() { return depth; }
    static BitVector copyUnassigned() { return unassigned.copy(); }
    static BitVector copyMaybeAssigned() { return maybeAssigned.copy(); }
    static void setUnassigned(const BitVector& set);
    static void markDead();
    static void enterReachable(int32_t d);
    static void enterReachable(int32_t d, const BitVector& unassignedSet,
                               const BitVector& maybeAssignedSet);
    static void beginStatement(int32_t pos);
    static BitVector* enterLoop();
    static void leaveLoop(BitVector* saved);
    static void addHandler(int32_t start, int32_t end, int32_t handler, int32_t catchType);

    // Locals.
    static int32_t newLocal(Type* type);
    static void registerLocal(VariableSymbol* var);
    static void numberLocal(VariableSymbol* var);
    static int32_t nextLocal();
    // The slot of a variable number (positive also for two-word variables).
    static int32_t slotOf(int32_t number);
    static void endScopes(int32_t number);
    static void reserveLocals();
    static void markAssigned(int32_t number);
    static void markUnassigned(int32_t number);
    static void checkInit(TreeNode* tree, int32_t number);
    static void checkFinalAssign(TreeNode* tree, int32_t number);

    // Jumps.
    static int32_t negateBranch(int32_t op);
    static void emitJump(JumpChain* chain, int32_t op);
    static JumpChain* branch(int32_t op);
    static void resolve(JumpChain* chain, int32_t target);
    static void resolve(JumpChain* chain);
    static JumpChain* mergeChains(JumpChain* a, JumpChain* b);
    // A chain owned by the current method (taken back by the next newMethod), holding copies of
    // the sets.
    static JumpChain* makeChain(JumpChain* next, int32_t pc, int32_t depth,
                                const BitVector& unassignedSet, const BitVector& maybeAssignedSet);
    // A chain for the current position.
    static JumpChain* makeChain();

    // Pool.
    static void newPool();
    static int32_t poolIndex(SlotObject* entry);
    static int32_t poolIndex(SlotObject* entry, int32_t pos);
    static int32_t poolIndexOf(SlotObject* entry);

    // Type helpers.
    static int32_t typecode(Type* type);
    static int32_t truncTypecode(int32_t tc) { return tc >= 5 && tc <= 7 ? 0 : tc; }
    static int32_t truncTypecodeOf(Type* type) { return truncTypecode(typecode(type)); }
    static int32_t width(Type* type);
    static int32_t totalWidth(const std::vector<Type*>& types);
    static int32_t zero(int32_t tc);
    static int32_t one(int32_t tc) { return zero(tc) + 1; }
    static void emitMinusOne(int32_t tc);

    // A new code buffer for the method (kept in the method symbol), empty sets, alive, depth 0.
    static void newMethod(MethodSymbol* method, bool wide);

  private:
    static void beginRange(int32_t n);
    static void endRange(int32_t n);
    static void flushRange(int32_t n);
    static bool tracksRange(int32_t n);
    static void growVars(int32_t n);
    static VariableSymbol* varAt(int32_t n);
    // Chains made since newMethod are the first chainsUsed_; the objects, and the storage of
    // their sets, are reused by later methods instead of being allocated per jump.
    static std::vector<std::unique_ptr<JumpChain>> chains_;
    static size_t chainsUsed_;
};

}  // namespace kavo
