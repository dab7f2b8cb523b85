// ImportNode: one import declaration (tag 26); an on-demand import selects the name "*".
#pragma once

#include "TreeNode.h"

namespace kavo {

class ImportNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* qualid;  // an identifier, a selection, or an erroneous tree

    ImportNode(int position, TreeNode* qualid)
        : TreeNode(position, TreeTags::kImport), qualid(qualid) {}
};

}  // namespace kavo
