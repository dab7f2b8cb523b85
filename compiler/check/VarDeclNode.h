// VarDeclNode: a field, parameter or local variable declaration (tag 3).
#pragma once

#include "DeclNode.h"

namespace kavo {

class VarDeclNode : public DeclNode {
  public:
    KAVO_NOTHING_TO_DESTROY(VarDeclNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    CheckContext* env = nullptr;  // the environment given to the complete step
    TreeNode* varType;            // the type tree, with the declarator's array levels
    TreeNode* init;               // the initialiser, or none

    VarDeclNode(int position, int mods, Name* name, TreeNode* varType, TreeNode* init)
        : DeclNode(position, TreeTags::kVarDecl, mods, name), varType(varType), init(init) {}

    void complete(CheckContext* env) override;
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The statement that assigns the initialiser to the variable.
    TreeNode* makeInitStatement();
};

}  // namespace kavo
