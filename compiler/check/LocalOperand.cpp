// LocalOperand: the shortest load, store and increment of a local variable.
#include "LocalOperand.h"

#include "CodeGenState.h"
#include "CompilerContext.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "Symbol.h"
#include "TreeNode.h"
#include "VariableSymbol.h"

namespace kavo {

// Turns a variable number into local-variable instructions while keeping the assignment sets in
// step. The factories fill an operand from a shared pool or, during evaluation, may let evalPort
// supply one. Loads and increments first check that the variable is assigned, and stores record
// the assignment.
OperandPool<LocalOperand> LocalOperand::pool;

namespace {

bool isFinal(int32_t number) {
    // A number outside vars, or one without a symbol, counts as not final.
    if (number < 0 || static_cast<size_t>(number) >= CodeGenState::vars.size()) return false;
    VariableSymbol* v = CodeGenState::vars[static_cast<size_t>(number)];
    return v && (v->flags & SymbolFlags::kFinal);
}

}  // namespace

GenOperand* LocalOperand::load(Type* type) {
    CodeGenState::checkInit(tree, number);
    const int32_t tc = CodeGenState::truncTypecodeOf(type);
    const int32_t s = CodeGenState::slotOf(number);
    if (s > 3) {
        CodeGenState::emitOpLocal(21 + tc, s);
    } else {
        // Slots 0 to 3 have one-byte opcodes, four per type code: code 1 in slot 2 gives 26 + 4 +
        // 2 = 32, lload_2.
        CodeGenState::emitOp(26 + 4 * tc + s);
    }
    return stackOperand();
}

void LocalOperand::store(Type* type) {
    const int32_t tc = CodeGenState::truncTypecodeOf(type);
    const int32_t s = CodeGenState::slotOf(number);
    if (s > 3) {
        CodeGenState::emitOpLocal(54 + tc, s);
    } else {
        CodeGenState::emitOp(59 + 4 * tc + s);
    }
    // The final check must come before markAssigned, or it would see this very store as an earlier
    // assignment.
    if (isFinal(number)) CodeGenState::checkFinalAssign(tree, number);
    CodeGenState::markAssigned(number);
}

void LocalOperand::increment(int32_t delta) {
    CodeGenState::checkInit(tree, number);
    if (isFinal(number)) CodeGenState::checkFinalAssign(tree, number);
    const int32_t s = CodeGenState::slotOf(number);
    CodeGenState::emitOpLocal(132, s);
    // The delta's size must match the form of iinc chosen for the slot: slot 256 needs the wide
    // form with a two-byte delta.
    if (s < 256) {
        CodeGenState::emit1(delta & 0xFF);
    } else {
        CodeGenState::emit2(delta & 0xFFFF);
    }
}

LocalOperand* GenOperand::makeLocalOperand(TreeNode* tree, int32_t number) {
    LocalOperand* o = LocalOperand::pool.take();
    o->tree = tree;
    o->number = number;
    return o;
}

GenOperand* GenOperand::makeLocalOperand(TreeNode* tree, int32_t number, VariableSymbol* var) {
    if (CompilerContext::instance().options.evaluating && evalPort.local)
        return evalPort.local(tree, var);
    return makeLocalOperand(tree, number);
}

LocalOperand* GenOperand::makeReportingLocalOperand(TreeNode* tree, int32_t number) {
    if (CompilerContext::instance().options.evaluating)
        Diagnostics::error(tree ? tree->position : CodeGenState::statPos, MessageCatalog::m801);
    return makeLocalOperand(tree, number);
}

}  // namespace kavo
