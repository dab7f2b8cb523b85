// NewInstanceNode: an instance creation, plain, qualified (outer.new) or anonymous (tag 7).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class ClassDeclNode;
class Symbol;

class NewInstanceNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* outer;  // the outer instance of outer.new, or none
    TreeNode* clazz;  // the class name tree
    std::vector<TreeNode*> args;
    ClassDeclNode* classBody;       // the anonymous class, or none
    Symbol* constructor = nullptr;  // chosen by attribution

    NewInstanceNode(int position, TreeNode* outer, TreeNode* clazz, std::vector<TreeNode*> args,
                    ClassDeclNode* classBody)
        : TreeNode(position, TreeTags::kNewInstance),
          outer(outer),
          clazz(clazz),
          args(std::move(args)),
          classBody(classBody) {}
};

}  // namespace kavo
