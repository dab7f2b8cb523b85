// TryNode: a try statement with its catch clauses and finalizer (tag 18).
#pragma once

#include <vector>

#include "BitVector.h"
#include "TreeNode.h"

namespace kavo {

class JumpChain;
class MethodDeclNode;

class TryNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    TreeNode* body;
    std::vector<MethodDeclNode*> catchers;  // catch clauses (tag 66)
    TreeNode* finalizer;                    // or none
    // Generation state: the body's pc range, the jsr instructions to the finalizer and the
    // definite-assignment sets saved at the start and after the body.
    int startPc = 0;
    int endPc = 0;
    JumpChain* finallyCalls = nullptr;
    BitVector unassignedAtStart;
    BitVector unassignedAfterBody;
    BitVector maybeAssignedAfterBody;

    TryNode(int position, TreeNode* body, std::vector<MethodDeclNode*> catchers,
            TreeNode* finalizer)
        : TryNode(position, TreeTags::kTry, body, std::move(catchers), finalizer) {}

  protected:
    TryNode(int position, int tag, TreeNode* body, std::vector<MethodDeclNode*> catchers,
            TreeNode* finalizer)
        : TreeNode(position, tag),
          body(body),
          catchers(std::move(catchers)),
          finalizer(finalizer) {}
};

}  // namespace kavo
