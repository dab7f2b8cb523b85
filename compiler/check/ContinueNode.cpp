// ContinueNode: attribution and code of a continue statement.
#include "ContinueNode.h"

#include "BreakableNode.h"
#include "CodeGenState.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "LabelNode.h"
#include "MessageCatalog.h"
#include "Name.h"

namespace kavo {

Type* ContinueNode::attr(CheckContext* env, int, Type* expected) {
    target = findTarget(env, label);
    // A label names the loop it labels, possibly through further labels.
    while (target != nullptr && target->tag == TreeTags::kLabelled)
        target = static_cast<LabelNode*>(target)->body;
    if (target != nullptr && !BreakableNode::isLoopTag(target->tag)) {
        Diagnostics::error(position, MessageCatalog::m403, label);
        target = nullptr;
    }
    type = expected;
    return type;
}

GenOperand* ContinueNode::gen(CodeGenState*) {
    CodeGenState::beginStatement(position);
    genExits();
    genGotoInto(&static_cast<BreakableNode*>(target)->continueChain);
    return GenOperand::noneOperand();
}

}  // namespace kavo
