// SelectNode: a member selection qualifier.name (tag 2), also T.class.
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class SelectNode : public SymbolNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    Symbol* sym = nullptr;  // found by attribution
    TreeNode* selected;     // the qualifier

    SelectNode(int position, TreeNode* selected, Name* name)
        : SymbolNode(position, TreeTags::kSelect, name), selected(selected) {}

    // The qualifier's name + "." + the name; none when the qualifier has no name.
    Name* denotedName() const override;
};

}  // namespace kavo
