// IdentifierNode: construction of resolved identifiers.
#include "IdentifierNode.h"

#include "Symbol.h"

namespace kavo {

IdentifierNode::IdentifierNode(int position, Name* name, Symbol* sym)
    : IdentifierNode(position, name) {
    this->sym = sym;
    type = sym->type;
}

}  // namespace kavo
