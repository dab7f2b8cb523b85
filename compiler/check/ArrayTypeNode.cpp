// ArrayTypeNode: the type expression T[].
#include "ArrayTypeNode.h"

#include "ArrayType.h"
#include "ExprSupport.h"
#include "NameResolver.h"

namespace kavo {

using namespace expr;

// Builds an array type from its checked element type; void is refused first, and an erroneous
// element gives anyType instead of an array of errors.
Type* ArrayTypeNode::attr(CheckContext* env, int, Type*) {
    Type* element = elemType->attr(env, KindBits::kClass, anythingType());
    element = NameResolver::checkNonVoid(elemType->position, element);
    type = isErroneous(element) ? anyType() : ArrayType::of(element);
    return type;
}

}  // namespace kavo
