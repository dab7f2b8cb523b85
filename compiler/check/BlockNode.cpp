// BlockNode: construction and the member queries of blocks.
#include "BlockNode.h"

#include "CompilerUtil.h"
#include "MethodDeclNode.h"

namespace kavo {

BlockNode* BlockNode::initWithEnd(int position, std::vector<TreeNode*> stats) {
    int end = stats.empty() ? position : stats.back()->position;
    return new BlockNode(position, end, std::move(stats));
}

bool BlockNode::hasConstructor() const {
    for (TreeNode* t : stats) {
        if (t->tag == TreeTags::kMethodDecl &&
            static_cast<MethodDeclNode*>(t)->name == CompilerUtil::initName)
            return true;
    }
    return false;
}

void BlockNode::prepend(TreeNode* statement) {
    stats.insert(stats.begin(), statement);
}

}  // namespace kavo
