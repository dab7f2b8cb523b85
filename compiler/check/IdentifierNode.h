// IdentifierNode: a simple name (tag 1); true, false and null are identifiers too.
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class IdentifierNode : public SymbolNode {
  public:
    KAVO_NOTHING_TO_DESTROY(IdentifierNode)

    void printPrec(int precedence) override;  // NodePrinting.cpp
    Symbol* sym = nullptr;  // found by attribution

    IdentifierNode(int position, Name* name) : SymbolNode(position, TreeTags::kIdent, name) {}
    // An identifier already resolved: takes the symbol and its type.
    IdentifierNode(int position, Name* name, Symbol* sym);

    Type* attr(CheckContext* env, int kinds, Type* expected) override;
    GenOperand* gen(CodeGenState* state) override;

    // The checks every use of a variable gets, by simple name or selected: the constant of a
    // pending final, assignment to a final (350), the note of a constant read from another
    // class, and a local read inside an inner class (480).
    static void checkVariableUse(int position, CheckContext* env, Symbol* v, int kinds,
                                 bool assignable);
};

}  // namespace kavo
