// LiteralNode: literal constants take their constant type and load as constants.
#include "LiteralNode.h"

#include "CompilerFault.h"
#include "ConstOperand.h"
#include "ExprSupport.h"
#include "NameResolver.h"

namespace kavo {

using namespace expr;

// Gives a literal the type that already carries its value; where no value is allowed, it takes the
// any type.
Type* LiteralNode::attr(CheckContext*, int kinds, Type* expected) {
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) {
        type = anyType();
        return type;
    }
    // A tag outside the literal range is a compiler fault, not an error in the user's source.
    if (tag < TreeTags::kIntLiteral || tag > TreeTags::kStringLiteral) throw CompilerFault("attr");
    type = NameResolver::checkType(position, value, expected);
    return type;
}

GenOperand* LiteralNode::gen(CodeGenState*) {
    return GenOperand::makeConstOperand(value);
}

}  // namespace kavo
