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
    // last of those finalizers is generated, since a finalizer may assign them; a finalizer that
    // cannot complete means the return never happens.
    void finalizerGenerated(const BitVector& unassignedAfter, const BitVector& maybeAssignedAfter,
                            bool completes) override;

  private:
    BitVector unassignedOnExit;  // variables unassigned on the way out so far
    // Registers this return with every finalizer it leaves; false when it leaves none.
    bool deferFinalFieldCheck();
};

}  // namespace kavo
