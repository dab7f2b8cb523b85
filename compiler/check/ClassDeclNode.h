// ClassDeclNode: a class or interface declaration (tag 16), from its parse to its class file.
#pragma once

#include <vector>

#include "BlockNode.h"
#include "DeclNode.h"

namespace kavo {

class MethodSymbol;
class Scope;

class ClassDeclNode : public DeclNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    CheckContext* env = nullptr;  // the class's environment, made by the enter step
    TreeNode* extending;          // the extends clause of a class, or none
    std::vector<TreeNode*>
        implementing;                   // implements list of a class, extends list of an interface
    BlockNode* body;                    // the members
    Scope* completing = nullptr;        // signature scope while completing and until attributed
    MethodSymbol* clinitSym = nullptr;  // "<clinit>", made by attribution

    // An anonymous class has no name (none).
    ClassDeclNode(int position, int mods, Name* name, TreeNode* extending,
                  std::vector<TreeNode*> implementing, BlockNode* body)
        : DeclNode(position, TreeTags::kClassDecl, mods, name),
          extending(extending),
          implementing(std::move(implementing)),
          body(body) {}
};

}  // namespace kavo
