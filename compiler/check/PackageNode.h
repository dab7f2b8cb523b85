// PackageNode: the package clause of a compilation unit (tag 25).
#pragma once

#include "TreeNode.h"

namespace kavo {

class PackageNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(PackageNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* qualid;  // the package name: an identifier or selections

    PackageNode(int position, TreeNode* qualid)
        : TreeNode(position, TreeTags::kPackage), qualid(qualid) {}

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
