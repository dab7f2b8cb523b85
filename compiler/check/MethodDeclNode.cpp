// MethodDeclNode: construction of method declarations and catch clauses.
#include "MethodDeclNode.h"

#include "BlockNode.h"
#include "CompilerUtil.h"

namespace kavo {

namespace {

BlockNode* asBlock(TreeNode* body) {
    if (body == nullptr) return nullptr;
    if (body->tag == TreeTags::kBlock) return static_cast<BlockNode*>(body);
    return new BlockNode(body->position, body->position, {body});
}

}  // namespace

MethodDeclNode::MethodDeclNode(int position, int tag, int mods, Name* name,
                               std::vector<VarDeclNode*> params, TreeNode* resultType,
                               std::vector<TreeNode*> thrown, TreeNode* body)
    : DeclNode(position, tag, mods, name),
      resultType(resultType),
      params(std::move(params)),
      thrown(std::move(thrown)),
      body(asBlock(body)) {}

bool MethodDeclNode::isConstructor() const {
    return name == CompilerUtil::initName;
}

}  // namespace kavo
