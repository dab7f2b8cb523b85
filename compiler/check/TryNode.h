// TryNode: a try statement with its catch clauses and finalizer (tag 18).
#pragma once

#include <vector>

#include "BitVector.h"
#include "TreeNode.h"

namespace kavo {

class JumpChain;
class JumpNode;
class MethodDeclNode;

class TryNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* body;
    std::vector<MethodDeclNode*> catchers;  // catch clauses (tag 66)
    TreeNode* finalizer;                    // or none
    // Generation state, read by the catch clauses (whose environment's outer environment is the
    // try statement's): the body's pc range, the jsr instructions to the finalizer and the
    // definite-assignment sets saved at the start and after the body (the maybe-assigned set
    // grows with each catch clause).
    int startPc = 0;
    int endPc = 0;
    JumpChain* finallyCalls = nullptr;
    BitVector unassignedAtStart;
    BitVector unassignedAfterBody;
    BitVector maybeAssignedAfterBody;
    // The jumps that leave this statement's finalizer and wait for it: the breaks and continues
    // whose arrival at their targets depends on it, and the returns of a constructor whose blank
    // finals it may assign.
    std::vector<JumpNode*> jumpsThrough;

    TryNode(int position, TreeNode* body, std::vector<MethodDeclNode*> catchers,
            TreeNode* finalizer)
        : TryNode(position, TreeTags::kTry, body, std::move(catchers), finalizer) {}

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // A jsr to the finalizer from the current point, when there is a finalizer and the code is
    // reachable.
    void genFinallyCall();
    // The finalizer's code inside its subroutine.
    virtual void genFinalizer(CodeGenState* state);

  protected:
    TryNode(int position, int tag, TreeNode* body, std::vector<MethodDeclNode*> catchers,
            TreeNode* finalizer)
        : TreeNode(position, tag),
          body(body),
          catchers(std::move(catchers)),
          finalizer(finalizer) {}

    // The try statement's attribution in `env` (the catch clauses, the caught types and the
    // body in one environment of this tree) and its code: body, catch handlers, the catch-all
    // handler and the finalizer subroutine.
    Type* attrTry(CheckContext* env, Type* expected);
    void genTry(CodeGenState* state);
};

}  // namespace kavo
