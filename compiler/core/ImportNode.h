// ImportNode: one import declaration (tag 26); an on-demand import selects the name "*".
#pragma once

#include "TreeNode.h"

namespace kavo {

class ImportNode : public TreeNode {
  public:
    KAVO_NOTHING_TO_DESTROY(ImportNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* qualid;  // an identifier, a selection, or an erroneous tree

    ImportNode(int position, TreeNode* qualid)
        : TreeNode(position, TreeTags::kImport), qualid(qualid) {}

    // Enters the imported class, package classes or member classes into the unit's import
    // scopes (env is the unit's environment).
    void complete(CheckContext* env) override;
    // Nothing; answers the expected type.
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    // Nothing; answers the shared empty operand item.
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
