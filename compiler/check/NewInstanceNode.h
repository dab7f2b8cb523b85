// NewInstanceNode: an instance creation, plain, qualified (outer.new) or anonymous (tag 7).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class ClassDeclNode;
class ClassSymbol;
class Symbol;

class NewInstanceNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* outer;  // the outer instance of outer.new, or none
    TreeNode* clazz;  // the class name tree
    std::vector<TreeNode*> args;
    ClassDeclNode* classBody;       // the anonymous class, or none
    Symbol* constructor = nullptr;  // chosen by attribution
    // The argument that was the outer instance of o.new: checked for null (flattening).
    TreeNode* checkedOuter = nullptr;

    NewInstanceNode(int position, TreeNode* outer, TreeNode* clazz, std::vector<TreeNode*> args,
                    ClassDeclNode* classBody)
        : TreeNode(position, TreeTags::kNewInstance),
          outer(outer),
          clazz(clazz),
          args(std::move(args)),
          classBody(classBody) {}

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The constructor of c for the arguments (353 for abstract classes, the outer instance of
    // inner classes, 360 for what it throws).
    void attrConstructor(CheckContext* env, Type* outerType, std::vector<Type*> argTypes,
                         ClassSymbol* c);
    // The outer instance of an inner instance class c in front of the argument types: the
    // given one, or the nearest enclosing instance of c's enclosing class (478 without one);
    // 479 for a given one of a class that is no inner class. False after an error.
    static bool addOuterArgument(int position, CheckContext* env, ClassSymbol* c,
                                 TreeNode*& outerTree, Type* outerType,
                                 std::vector<Type*>& argTypes);

  private:
    void attrAnonymous(CheckContext* env, Type* outerType, std::vector<Type*> argTypes,
                       ClassSymbol* c);
};

}  // namespace kavo
