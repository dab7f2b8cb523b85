// MethodDeclNode: a method or constructor declaration (tag 65), or a catch clause (tag 66).
#pragma once

#include <vector>

#include "DeclNode.h"

namespace kavo {

class BlockNode;
class Symbol;
class VarDeclNode;

class MethodDeclNode : public DeclNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    CheckContext* env = nullptr;  // the method's environment
    TreeNode* resultType;         // none for constructors and catch clauses
    std::vector<VarDeclNode*> params;
    std::vector<TreeNode*> thrown;
    BlockNode* body;               // none for abstract, native and interface methods
    Symbol* calledCtor = nullptr;  // the constructor a constructor's first statement calls

    // A body that is another statement than a block is wrapped into a block at its position.
    MethodDeclNode(int position, int tag, int mods, Name* name, std::vector<VarDeclNode*> params,
                   TreeNode* resultType, std::vector<TreeNode*> thrown, TreeNode* body);

    // Named "<init>".
    bool isConstructor() const;
};

}  // namespace kavo
