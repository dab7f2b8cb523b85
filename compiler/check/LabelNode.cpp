// LabelNode: attribution and code of a labelled statement.
#include "LabelNode.h"

#include "CheckContext.h"
#include "CodeGenState.h"
#include "Diagnostics.h"
#include "GenOperand.h"
#include "MessageCatalog.h"
#include "Name.h"

namespace kavo {

Type* LabelNode::attr(CheckContext* env, int, Type* expected) {
    // Labels nest only within one method or initializer: a class declaration ends the search.
    for (CheckContext* e = env; e != nullptr; e = e->outer) {
        TreeNode* t = e->tree;
        if (t == nullptr) continue;
        if (t->tag == TreeTags::kMethodDecl || t->tag == TreeTags::kClassDecl) break;
        if (t->tag == TreeTags::kLabelled && static_cast<LabelNode*>(t)->label == label) {
            Diagnostics::error(position, MessageCatalog::m410, label);
            break;
        }
    }
    body->attr(CheckContext::makeDerived(env, this), 20, expected);
    type = expected;
    return type;
}

GenOperand* LabelNode::gen(CodeGenState* state) {
    exitChain = nullptr;
    continueChain = nullptr;
    body->genDrop(state);
    CodeGenState::resolve(exitChain);
    return GenOperand::noneOperand();
}

}  // namespace kavo
