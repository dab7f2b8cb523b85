// TypeIdentNode: the name of a basic type ("int", "void"...) (tag 1); never an expression.
#pragma once

#include "IdentifierNode.h"

namespace kavo {

class TypeIdentNode : public IdentifierNode {
  public:
    KAVO_NOTHING_TO_DESTROY(TypeIdentNode)

    TypeIdentNode(int position, Name* name) : IdentifierNode(position, name) {}
};

}  // namespace kavo
