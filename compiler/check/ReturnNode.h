// ReturnNode: a return statement (tag 13).
#pragma once

#include "BitVector.h"
#include "JumpNode.h"

namespace kavo {

class MethodDeclNode;

class ReturnNode : public JumpNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* expr;                           // or none
    MethodDeclNode* target = nullptr;         // the method returned from, set by attribution

    ReturnNode(int position, TreeNode* expr) : JumpNode(position, TreeTags::kReturn), expr(expr) {}
    // For synthesised statements: the type is given.
    ReturnNode(int position, TreeNode* expr, Type* type) : ReturnNode(position, expr) {
        this->type = type;
    }
    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // A constructor's return that leaves finalizers has its blank finals checked only after the
    // last of those finalizers is generated, since a finalizer may assign them. Each try
    // statement left calls this after its finalizer with the variables still unassigned there
    // and whether the finalizer can complete.
    void finalizerGenerated(const BitVector& unassignedAfter, bool completes);

  private:
    BitVector unassignedOnExit;  // variables unassigned on the way out so far
    int finalizersPending = 0;
    bool exitCompletes = true;
    // Registers this return with every finalizer it leaves; false when it leaves none.
    bool deferFinalFieldCheck();
};

}  // namespace kavo
