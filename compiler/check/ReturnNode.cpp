// ReturnNode: attribution and code of a return statement, through the finalizers it leaves.
#include "ReturnNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "Diagnostics.h"
#include "FinallyCell.h"
#include "GenOperand.h"
#include "LocalOperand.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "Symbol.h"
#include "TryNode.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

namespace {
constexpr int kIreturn = 172;
constexpr int kReturn = 177;
}  // namespace

Type* ReturnNode::attr(CheckContext* env, int, Type* expected) {
    finallyCells = nullptr;
    target = nullptr;
    for (CheckContext* e = env; e != nullptr; e = e->outer) {
        TreeNode* t = e->tree;
        if (t == nullptr) continue;
        if (t->tag == TreeTags::kMethodDecl) {
            target = static_cast<MethodDeclNode*>(t);
            break;
        }
        // An initializer block of a class: no method to return from.
        if (t->tag == TreeTags::kClassDecl) break;
        if (t->tag == TreeTags::kTry || t->tag == TreeTags::kSynchronized)
            finallyCells = new FinallyCell(static_cast<TryNode*>(t), finallyCells);
    }
    type = expected;
    if (target == nullptr) {
        Diagnostics::error(position, MessageCatalog::m406);
        type = TypeEnvironment::anyType;
    } else if (expected->tag != TypeTags::kVoid) {
        if (expr != nullptr) {
            expr->attr(env, 20, expected);
        } else {
            Diagnostics::error(position, MessageCatalog::m405);
            type = TypeEnvironment::anyType;
        }
    } else if (expr != nullptr) {
        Diagnostics::error(expr->position, MessageCatalog::m404);
        type = TypeEnvironment::anyType;
    }
    return type;
}

bool ReturnNode::deferFinalFieldCheck() {
    if (!CodeGenState::alive || !target->checksFinalFields()) return false;
    if (waitForFinalizers() == 0) return false;
    unassignedOnExit = CodeGenState::copyUnassigned();
    return true;
}

void ReturnNode::finalizerGenerated(const BitVector& unassignedAfter, const BitVector&,
                                    bool completes) {
    // A variable stays unassigned only when no finalizer on the way assigns it.
    unassignedOnExit.intersect(unassignedAfter);
    exitCompletes = exitCompletes && completes;
    if (--finalizersPending == 0 && exitCompletes)
        target->checkFinalFieldsAssigned(position, unassignedOnExit);
}

GenOperand* ReturnNode::gen(CodeGenState* state) {
    CodeGenState::beginStatement(position);
    // A constructor must have assigned its blank finals wherever it returns.
    if (!deferFinalFieldCheck()) target->checkFinalFieldsAssigned();
    if (expr == nullptr) {
        genExits();
        CodeGenState::emitOp(kReturn);
        return GenOperand::noneOperand();
    }
    Type* result = target->sym->type->resultType();
    GenOperand* value = expr->gen(state)->coerceRef(expr->type, result);
    if (leavesFinalizer()) {
        // The finalizers run between the value and the return: keep it in a local of its own.
        value->load(result);
        const int saved = CodeGenState::newLocal(result);
        GenOperand::makeLocalOperand(this, saved)->store(result);
        genExits();
        GenOperand::makeLocalOperand(this, saved)->load(result);
    } else {
        genExits();
        value->load(result);
    }
    CodeGenState::emitOp(kIreturn + CodeGenState::truncTypecodeOf(result));
    return GenOperand::noneOperand();
}

}  // namespace kavo
