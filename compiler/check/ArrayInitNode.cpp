// ArrayInitNode: an array initializer, checked element by element and filled in order.
#include "ArrayInitNode.h"

#include "ArrayType.h"
#include "CodeGenState.h"
#include "ConstOperand.h"
#include "Diagnostics.h"
#include "ExprSupport.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "NewArrayNode.h"

namespace kavo {

using namespace expr;

Type* ArrayInitNode::attr(CheckContext* env, int kinds, Type* expected) {
    type = anyType();
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) return type;
    Type* element;
    if (arrayType) {
        Type* t = arrayType->attr(env, KindBits::kClass, anythingType());
        element = t->tag == TypeTags::kArray ? t->elementType() : anyType();
    } else if (expected->tag == TypeTags::kArray) {
        element = expected->elementType();
    } else if (expected->tag == TypeTags::kAnything) {
        element = anythingType();
    } else if (!isErroneous(expected)) {
        // An initializer makes an array only where an array type is declared: Object o = {1}
        // and int i = {1} are no arrays. The elements are still checked.
        Diagnostics::error(position, MessageCatalog::m361, u"array", expected);
        for (TreeNode* e : elems) e->attr(env, KindBits::kAnyValue, anythingType());
        return type;
    } else {
        element = anyType();
    }
    // Elements are merged into one type only where no element type is known; with a known
    // element type each element is checked against it alone.
    bool merging = element->tag == TypeTags::kAnything;
    Type* merged = anythingType();
    for (TreeNode* e : elems) {
        Type* t = e->attr(env, KindBits::kAnyValue, element);
        if (merging) merged = NameResolver::commonType(e->position, merged, t);
    }
    if (element->tag == TypeTags::kAnything) {
        // Elements are stored as values of their basic or class type, never as constants.
        element = merged;
        if (element->isPrimitive())
            element = element->tag == TypeTags::kClass ? context().stringType
                                                       : TypeEnvironment::typeByTag[element->tag];
    }
    if (isErroneous(element) || element->tag == TypeTags::kAnything) return type;
    type = NameResolver::checkType(position, ArrayType::of(element), expected);
    return type;
}

GenOperand* ArrayInitNode::gen(CodeGenState* state) {
    Type* element = type->elementType();
    ConstOperand::emitInt(static_cast<int32_t>(elems.size()));
    NewArrayNode::makeNewArray(type, 1);
    for (size_t i = 0; i < elems.size(); ++i) {
        CodeGenState::emitOp(89);  // dup
        ConstOperand::emitInt(static_cast<int32_t>(i));
        genConverted(elems[i], element, state);
        GenOperand::indexOperand()->store(element);
    }
    return GenOperand::stackOperand();
}

}  // namespace kavo
