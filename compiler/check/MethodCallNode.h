// MethodCallNode: a method call, or an explicit constructor call this(...)/super(...) (tag 5).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class MethodCallNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* method;  // an identifier, a selection, or a this or super node
    std::vector<TreeNode*> args;

    MethodCallNode(int position, TreeNode* method, std::vector<TreeNode*> args)
        : TreeNode(position, TreeTags::kCall), method(method), args(std::move(args)) {}
    // For synthesised calls: the type is given.
    MethodCallNode(int position, TreeNode* method, std::vector<TreeNode*> args, Type* type)
        : MethodCallNode(position, method, std::move(args)) {
        this->type = type;
    }
};

}  // namespace kavo
