// ThrowNode: attribution (unreported checked exceptions) and code of a throw statement.
#include "ThrowNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "Type.h"
#include "TypeList.h"

namespace kavo {

namespace {
// Attributes the thrown expression against Throwable, reports an exception that the context's
// thrown list does not cover, and generates the expression followed by athrow.
constexpr int kAthrow = 191;
}

Type* ThrowNode::attr(CheckContext* outerEnv, int, Type* expected) {
    env = outerEnv;
    Type* t = expr->attr(env, 20, CompilerContext::instance().throwableType);
    if (t != nullptr && t->tag == TypeTags::kClass) {
        // A list of one element, needed only for this check.
        TypeList thrownHere(t, nullptr);
        // Erroneous operands do not get this far, which spares them a second message.
        if (NameResolver::firstUnhandled(&thrownHere, env->thrown) != nullptr)
            Diagnostics::error(expr->position, MessageCatalog::m360, t);
    }
    type = expected;
    return type;
}

GenOperand* ThrowNode::gen(CodeGenState* state) {
    CodeGenState::beginStatement(position);
    expr->genLoad(state);
    // athrow takes the loaded exception from the stack, so the statement leaves no operand.
    CodeGenState::emitOp(kAthrow);
    return GenOperand::noneOperand();
}

}  // namespace kavo
