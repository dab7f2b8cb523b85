// IdentifierNode: a simple name (tag 1); true, false and null are identifiers too.
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class IdentifierNode : public SymbolNode {
  public:
    void printPrec(int precedence) override;  // NodePrinting.cpp
    Symbol* sym = nullptr;  // found by attribution

    IdentifierNode(int position, Name* name) : SymbolNode(position, TreeTags::kIdent, name) {}
    // An identifier already resolved: takes the symbol and its type.
    IdentifierNode(int position, Name* name, Symbol* sym);
};

}  // namespace kavo
