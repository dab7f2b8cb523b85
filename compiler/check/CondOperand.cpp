// CondOperand: jumps of conditions and their materialisation as int values.
#include "CondOperand.h"

#include "CodeGenState.h"
#include "CompilerFault.h"

namespace kavo {

// Keeps a condition as a branch opcode plus two chains of unresolved jumps, so a caller can branch
// on it directly. Negation swaps the chains and inverts the opcode, while load, duplicate and drop
// first turn it into an int on the stack.
OperandPool<CondOperand> CondOperand::pool;

JumpChain* CondOperand::jumpTrue() {
    return CodeGenState::mergeChains(trueJumps, CodeGenState::branch(opcode));
}

JumpChain* CondOperand::jumpFalse() {
    return CodeGenState::mergeChains(falseJumps,
                                     CodeGenState::branch(CodeGenState::negateBranch(opcode)));
}

CondOperand* CondOperand::negate() {
    return makeCondOperand(CodeGenState::negateBranch(opcode), falseJumps, trueJumps);
}

GenOperand* CondOperand::load(Type*) {
    JumpChain* falses = jumpFalse();
    JumpChain* end = nullptr;
    // Skipped when nothing can make the condition true (opcode 168 and no true jumps), which
    // leaves only the 0 to push. The jump to end keeps the 1 path from running into the push of 0.
    if (trueJumps || opcode != 168) {
        CodeGenState::resolve(trueJumps);
        CodeGenState::emitOp(4);
        end = CodeGenState::branch(167);
    }
    // Null when the condition cannot fail, and then no 0 is pushed.
    if (falses) {
        CodeGenState::resolve(falses);
        CodeGenState::emitOp(3);
    }
    CodeGenState::resolve(end);
    return stackOperand();
}

void CondOperand::duplicate(Type* type) {
    load(type);
    stackOperand()->duplicate(type);
}

void CondOperand::drop(Type* type) {
    load(type);
    stackOperand()->drop(type);
}

void CondOperand::stash(Type*, int32_t) {
    throw CompilerFault("stash");
}

CondOperand* GenOperand::makeCondOperand(int32_t opcode, JumpChain* trueJumps,
                                         JumpChain* falseJumps) {
    CondOperand* o = CondOperand::pool.take();
    o->opcode = opcode;
    o->trueJumps = trueJumps;
    o->falseJumps = falseJumps;
    return o;
}

CondOperand* GenOperand::makeCondOperand(int32_t opcode) {
    return makeCondOperand(opcode, nullptr, nullptr);
}

}  // namespace kavo
