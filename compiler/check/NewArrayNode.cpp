// NewArrayNode: array creation with dimension expressions, and the array-making instructions.
#include "NewArrayNode.h"

#include <string>

#include "ArrayType.h"
#include "CodeGenState.h"
#include "CompilerFault.h"
#include "ExprSupport.h"
#include "NameResolver.h"

namespace kavo {

using namespace expr;

// Types an array creation and emits its code. attr wraps the element type once per dimension; gen
// relies on that type, pushes the sizes left to right as ints, and leaves makeNewArray to pick the
// instruction through arrayCode. For new int[2][3][] the element tree already gives int[], and two
// dimensions make it int[][][].
Type* NewArrayNode::attr(CheckContext* env, int kinds, Type* expected) {
    type = anyType();
    if (!NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) return type;
    Type* t = elemType->attr(env, KindBits::kClass, anythingType());
    t = NameResolver::checkNonVoid(elemType->position, t);
    for (TreeNode* dim : dims) {
        // Sizes are attributed even when the element type is erroneous, so their own errors still
        // get reported; only the wrapping stops.
        dim->attr(env, KindBits::kAnyValue, context().intType);
        if (!isErroneous(t)) t = ArrayType::of(t);
    }
    if (!isErroneous(t)) type = NameResolver::checkType(position, t, expected);
    return type;
}

// In makeNewArray 0 and 1 only choose the instruction; 4 to 11 are newarray's operand codes,
// emitted unchanged.
int NewArrayNode::arrayCode(Type* elementType) {
    switch (elementType->tag) {
        case TypeTags::kClass:
            return 0;
        case TypeTags::kArray:
            return 1;
        case TypeTags::kBoolean:
            return 4;
        case TypeTags::kChar:
            return 5;
        case TypeTags::kFloat:
            return 6;
        case TypeTags::kDouble:
            return 7;
        case TypeTags::kByte:
            return 8;
        case TypeTags::kShort:
            return 9;
        case TypeTags::kInt:
            return 10;
        case TypeTags::kLong:
            return 11;
        default:
            throw CompilerFault("tcode " + std::to_string(elementType->tag));
    }
}

void NewArrayNode::makeNewArray(Type* arrayType, int dims) {
    Type* element = arrayType->elementType();
    const int code = arrayCode(element);
    // new int[3][] allocates one level, so the pool entry is the element type int[]; new int[2][3]
    // takes the next branch with the entry of int[][] itself.
    if (code == 0 || (code == 1 && dims == 1)) {
        CodeGenState::emitOp2(189, CodeGenState::poolIndex(element));  // anewarray
    } else if (code == 1) {
        // The sizes are popped and one array is pushed: two dimensions change the stack by -1.
        CodeGenState::emitOpDelta(197, 1 - dims);  // multianewarray
        CodeGenState::emit2(CodeGenState::poolIndex(arrayType));
        // More than 255 dimensions cannot be written: the class file is refused for the array
        // type's pool entry, so the operand here only has to stay one byte.
        CodeGenState::emit1(dims & 0xFF);
    } else {
        CodeGenState::emitOp1(188, code);  // newarray
    }
}

GenOperand* NewArrayNode::gen(CodeGenState* state) {
    for (TreeNode* dim : dims) genConverted(dim, context().intType, state);
    makeNewArray(type, static_cast<int>(dims.size()));
    return GenOperand::stackOperand();
}

}  // namespace kavo
