// MethodCallNode: a method call, or an explicit constructor call this(...)/super(...) (tag 5).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class MethodType;
class Symbol;

class MethodCallNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* method;  // an identifier, a selection, or a this or super node
    std::vector<TreeNode*> args;
    // The argument that was the outer instance of o.super(...): checked for null (flattening).
    TreeNode* checkedOuter = nullptr;

    MethodCallNode(int position, TreeNode* method, std::vector<TreeNode*> args)
        : TreeNode(position, TreeTags::kCall), method(method), args(std::move(args)) {}
    // For synthesised calls: the type is given.
    MethodCallNode(int position, TreeNode* method, std::vector<TreeNode*> args, Type* type)
        : MethodCallNode(position, method, std::move(args)) {
        this->type = type;
    }

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // A method type of the argument types with result "<anything>", taken from a free list;
    // handed back with releaseCallType after the call's attribution.
    static MethodType* callType(const std::vector<Type*>& argTypes);
    static void releaseCallType(MethodType* t);
    // Each argument generated, converted to its parameter type and loaded; the argument
    // `checked` (an outer instance) throws NullPointerException when null.
    static void genArguments(Type* methodType, const std::vector<TreeNode*>& args,
                             CodeGenState* state, TreeNode* checked = nullptr);
    // The symbol a method tree (identifier, selection, this or super) stands for; none otherwise.
    static Symbol* methodSymbol(TreeNode* method);
};

}  // namespace kavo
