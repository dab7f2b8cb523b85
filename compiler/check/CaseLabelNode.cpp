// CaseLabelNode: attribution and code of one case or default label with its statements.
#include "CaseLabelNode.h"

#include "CodeGenState.h"
#include "GenOperand.h"
#include "NameResolver.h"
#include "TypeEnvironment.h"

namespace kavo {

Type* CaseLabelNode::attr(CheckContext* env, int, Type* expected) {
    if (label != nullptr)
        label->attr(env, 20,
                    labelType != nullptr ? labelType : TypeEnvironment::typeByTag[TypeTags::kInt]);
    type = expected;
    for (TreeNode* s : stats)
        type = NameResolver::commonType(position, type, s->attr(env, 20, expected));
    return type;
}

GenOperand* CaseLabelNode::gen(CodeGenState* state) {
    for (TreeNode* s : stats) {
        s->genDrop(state);
        GenOperand::releaseAll();
    }
    return GenOperand::noneOperand();
}

}  // namespace kavo
