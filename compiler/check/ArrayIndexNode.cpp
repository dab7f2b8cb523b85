// ArrayIndexNode: an array element a[i], loaded or stored by its consumer.
#include "ArrayIndexNode.h"

#include "Diagnostics.h"
#include "ExprSupport.h"
#include "MessageCatalog.h"
#include "NameResolver.h"

namespace kavo {

using namespace expr;

Type* ArrayIndexNode::attr(CheckContext* env, int kinds, Type* expected) {
    type = anyType();
    if (!NameResolver::checkKinds(position, KindBits::kVariable, kinds)) return type;
    Type* array = indexed->attr(env, KindBits::kAnyValue, anythingType());
    index->attr(env, KindBits::kAnyValue, context().intType);
    if (array->tag == TypeTags::kArray) {
        type = NameResolver::checkType(position, array->elementType(), expected);
    } else if (array->tag == TypeTags::kNull) {
        Diagnostics::error(position, MessageCatalog::m363);
    } else if (!isErroneous(array)) {
        Diagnostics::error(position, MessageCatalog::m367, array);
    }
    return type;
}

GenOperand* ArrayIndexNode::gen(CodeGenState* state) {
    // The array's own operand answers the element: the shared array-element operand, or in
    // evaluation mode the element's handle on the debugged side.
    GenOperand* array = indexed->gen(state);
    array->load(indexed->type);
    index->genLoad(state);
    return array->index();
}

}  // namespace kavo
