// DeclNode: base of the declaration trees (variables, classes, methods, catch clauses).
#pragma once

#include "TreeNode.h"

namespace kavo {

class Symbol;

class DeclNode : public SymbolNode {
  public:
    Symbol* sym = nullptr;  // the declared symbol, set by the complete (or enter) step
    int mods;               // modifier flags as parsed, internal bits included

    DeclNode(int position, int tag, int mods, Name* name)
        : SymbolNode(position, tag, name), mods(mods) {}

    // Tags 3, 16, 65 and 66.
    static bool isDeclTag(int tag) {
        return tag == TreeTags::kVarDecl || tag == TreeTags::kClassDecl ||
               tag == TreeTags::kMethodDecl || tag == TreeTags::kCatch;
    }
};

}  // namespace kavo
