// TryNode: attribution (caught types, unreachable catch clauses) and code of a try statement:
// the body, the catch handlers, the catch-all handler and the finalizer as a jsr subroutine.
#include "TryNode.h"

#include "CheckContext.h"
#include "CodeBuffer.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "JumpNode.h"
#include "LocalOperand.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "NameResolver.h"
#include "Symbol.h"
#include "Type.h"
#include "TypeList.h"

namespace kavo {

namespace {

constexpr int kGoto = 167;
constexpr int kJsr = 168;
constexpr int kRet = 169;
constexpr int kAthrow = 191;

// The class a catch clause catches; none while its parameter is erroneous.
Type* caughtType(MethodDeclNode* clause) {
    if (clause->sym == nullptr || clause->sym->type == nullptr) return nullptr;
    const std::vector<Type*>* args = clause->sym->type->argTypes();
    if (args == nullptr || args->size() != 1) return nullptr;
    Type* t = args->front();
    return t->tag == TypeTags::kClass ? t : nullptr;
}

}  // namespace

Type* TryNode::attr(CheckContext* env, int, Type* expected) {
    return attrTry(env, expected);
}

Type* TryNode::attrTry(CheckContext* env, Type* expected) {
    type = expected;
    CheckContext* tryEnv = CheckContext::makeDerived(env, this);
    for (MethodDeclNode* c : catchers)
        type = NameResolver::commonType(c->position, type, c->attr(tryEnv, 20, expected));
    if (finalizer != nullptr) finalizer->attr(env, 20, expected);
    // The body may throw what the clauses catch; a clause whose class an earlier clause
    // catches already can never run.
    TypeList* caught = nullptr;
    for (MethodDeclNode* c : catchers) {
        Type* t = caughtType(c);
        if (t == nullptr) continue;
        if (TypeList::covers(caught, t)) {
            Diagnostics::warning(c->position, MessageCatalog::m551);
            continue;
        }
        caught = TypeList::insert(caught, t);
        tryEnv->thrown = TypeList::insert(tryEnv->thrown, t);
    }
    body->attr(tryEnv, 20, type);
    return type;
}

GenOperand* TryNode::gen(CodeGenState* state) {
    genTry(state);
    return GenOperand::noneOperand();
}

void TryNode::genFinallyCall() {
    if (finalizer == nullptr || !CodeGenState::alive) return;
    // The subroutine starts with the return address on the stack.
    finallyCalls =
        CodeGenState::makeChain(finallyCalls, CodeGenState::curPc(), CodeGenState::depth + 1,
                                CodeGenState::unassigned, CodeGenState::maybeAssigned);
    CodeGenState::emitJump(finallyCalls, kJsr);
}

void TryNode::genFinalizer(CodeGenState* state) {
    finalizer->genDrop(state);
}

void TryNode::genTry(CodeGenState* state) {
    finallyCalls = nullptr;
    jumpsThrough.clear();
    unassignedAtStart = CodeGenState::copyUnassigned();
    startPc = CodeGenState::curPc();
    body->genDrop(state);
    unassignedAfterBody = CodeGenState::copyUnassigned();
    maybeAssignedAfterBody = CodeGenState::copyMaybeAssigned();
    endPc = CodeGenState::curPc();
    genFinallyCall();
    JumpChain* exit = CodeGenState::branch(kGoto);

    for (MethodDeclNode* c : catchers) {
        c->gen(state);
        maybeAssignedAfterBody.unite(CodeGenState::maybeAssigned);
        genFinallyCall();
        exit = CodeGenState::mergeChains(exit, CodeGenState::branch(kGoto));
    }
    if (finalizer == nullptr) {
        CodeGenState::resolve(exit);
        return;
    }

    // The catch-all handler over the body and the catch clauses: keep the exception, run the
    // finalizer, throw the exception again.
    CodeGenState::reserveLocals();
    CodeGenState::enterReachable(1, unassignedAtStart, maybeAssignedAfterBody);
    const int handlerPc = CodeGenState::curPc();
    CodeGenState::addHandler(startPc, handlerPc, handlerPc, 0);
    Type* throwable = CompilerContext::instance().throwableType;
    const int exception = CodeGenState::newLocal(throwable);
    GenOperand::makeLocalOperand(this, exception)->store(throwable);
    genFinallyCall();
    GenOperand::makeLocalOperand(this, exception)->load(throwable);
    CodeGenState::emitOp(kAthrow);

    // The finalizer subroutine: entered by jsr with the return address on the stack.
    CodeGenState::enterReachable(1);
    CodeGenState::resolve(finallyCalls);
    const int returnAddress = CodeGenState::newLocal(throwable);
    GenOperand::makeLocalOperand(this, returnAddress)->store(throwable);
    genFinalizer(state);
    BitVector unassignedAfterFinalizer = CodeGenState::copyUnassigned();
    BitVector maybeAssignedAfterFinalizer = CodeGenState::copyMaybeAssigned();
    for (JumpNode* j : jumpsThrough)
        j->finalizerGenerated(unassignedAfterFinalizer, maybeAssignedAfterFinalizer,
                              CodeGenState::alive);
    jumpsThrough.clear();
    CodeGenState::emitOpLocal(kRet, CodeGenState::slotOf(returnAddress));
    if (CodeGenState::alive) {
        // After the statement a variable is unassigned only when it is so on the normal way
        // out of the body or a catch clause and also after the finalizer.
        CodeGenState::markDead();
        CodeGenState::resolve(exit);
        if (CodeGenState::alive) {
            BitVector after = CodeGenState::copyUnassigned();
            after.intersect(unassignedAfterFinalizer);
            CodeGenState::setUnassigned(after);
            CodeGenState::maybeAssigned.unite(maybeAssignedAfterFinalizer);
        }
    }
    // A finalizer that cannot complete leaves nothing after the statement reachable.
}

}  // namespace kavo
