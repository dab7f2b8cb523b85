// BlockNode: a statement block, a class body, or an initializer block (flag 8: static).
#pragma once

#include <vector>

#include "TreeNode.h"

namespace kavo {

class BlockNode : public TreeNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    int endPos;                    // the closing brace, or the last statement's position
    std::vector<TreeNode*> stats;  // statements, or the members of a class body
    int flags = 0;                 // 8 marks a static initializer
    CheckContext* env = nullptr;   // made by attribution

    BlockNode(int position, int endPos, std::vector<TreeNode*> stats)
        : TreeNode(position, TreeTags::kBlock), endPos(endPos), stats(std::move(stats)) {}

    // A block whose end position is its last statement's (its own position when empty).
    static BlockNode* initWithEnd(int position, std::vector<TreeNode*> stats);

    // Some statement is a method declaration named "<init>".
    bool hasConstructor() const;
    // A new statement array with the statement in front.
    void prepend(TreeNode* statement);
    // Blocks answer true.
    bool isBlock() const { return true; }

    Type* attr(CheckContext* env, int kindMask, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;
};

}  // namespace kavo
