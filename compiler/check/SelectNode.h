// SelectNode: a member selection qualifier.name (tag 2), also T.class.
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class SelectNode : public SymbolNode {
  public:
    KAVO_NOTHING_TO_DESTROY(SelectNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Symbol* sym = nullptr;  // found by attribution
    TreeNode* selected;     // the qualifier

    SelectNode(int position, TreeNode* selected, Name* name)
        : SymbolNode(position, TreeTags::kSelect, name), selected(selected) {}

    // The qualifier's name + "." + the name; none when the qualifier has no name.
    Name* denotedName() const override;

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The tree that computes T.class: the wrapper's TYPE for a basic type, else
    // java.lang.Class.forName of the dotted class-file name; the erroneous tree after an error.
    static TreeNode* classLiteral(int position, Type* type);
};

}  // namespace kavo
