// NativeLowering's expressions: the dispatcher, conversions to the expected type, argument
// lists, constants, names, field and array accesses, conditionals, operators and assignments.
#include <algorithm>

#include "ArrayIndexNode.h"
#include "AssignNode.h"
#include "BE.h"
#include "BackEndKinds.h"
#include "BinaryOpNode.h"
#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "LiteralNode.h"
#include "MethodType.h"
#include "Name.h"
#include "NameResolver.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "OperatorSymbol.h"
#include "PrimitiveType.h"
#include "SelectNode.h"
#include "ThisSuperNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "UnaryOpNode.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace BackEndKinds;

namespace {

// Turns typed expression trees into back end nodes, passed around as int32_t handles in which 0
// stands for no node. lowerExpression picks a routine by tree tag, and operands come back through
// it recursively together with the type their consumer expects. That expected type does two jobs:
// convertTo inserts casts between primitive types, and void makes makeExprNode build a statement
// node instead of a value. Conditional, unary and binary trees of constant type are replaced by
// constantNode without visiting their operands. Side effects of static qualifiers are collected by
// staticQualifier and joined to the result by afterEffect.
const NativeTransformer::PrimitiveHandles& prim() {
    return NativeTransformer::primitives();
}

// A compile-time constant (string constants included; the null type is not one).
bool isConstant(const Type* t) {
    // A null type counts as not constant, so callers such as lowerAssign may ask before they test
    // the type for null.
    return t != nullptr && t->isPrimitive();
}

bool isStatic(const Symbol* s) {
    return (s->flags & SymbolFlags::kStatic) != 0;
}

// Folds a type code into the column by which operatorKind and unaryKind choose a node kind. Codes
// 2 and 3 share column 2, and code 4 shares column 0 with code 0. A code outside 0 to 4 is a
// compiler fault.
int columnOfCode(int32_t code) {
    switch (code) {
        case 0:
        case 4: return 0;
        case 1: return 1;
        case 2:
        case 3: return 2;
        default: throw CompilerFault();
    }
}

}  // namespace

// Serves operators whose column depends on one type. binaryNode has two operand types to weigh, so
// it calls columnOfCode itself.
int NativeLowering::operandColumn(Type* type) {
    return columnOfCode(CodeGenState::truncTypecodeOf(type));
}

// Lowers one expression. A null expected type asks for the value in its own type, a primitive one
// asks for a conversion, and void asks for a statement whose value is dropped.
int32_t NativeLowering::lowerExpression(TreeNode* tree, Type* expected,
                                        const LoweringContext& context) {
    // An absent expression gives 0, which lowerReturn relies on for a return without a value.
    if (tree == nullptr) return 0;
    int tag = tree->tag;
    switch (tag) {
        case TreeTags::kIdent: return lowerIdent(tree, expected, context);
        case TreeTags::kSelect: return lowerSelect(tree, expected, context);
        case TreeTags::kConditional: return lowerConditional(tree, expected, context);
        case TreeTags::kCall: return lowerCall(tree, expected, context);
        case TreeTags::kIndex: return lowerIndex(tree, expected, context);
        case TreeTags::kNewInstance: return lowerNewInstance(tree, expected, context);
        case TreeTags::kNewArray: return lowerNewArray(tree, expected, context);
        case TreeTags::kArrayInit: return lowerArrayInit(tree, expected, context);
        case TreeTags::kInstanceOf:
        case TreeTags::kCast: return lowerTypeTest(tree, expected, context);
        case TreeTags::kThis:
        // Both forms denote the same object, so both use the method's this handle; they differ
        // just in the static type of the tree.
        case TreeTags::kSuper: return convertTo(context.thisHandle, tree->type, expected, context);
        default: break;
    }
    // The range tests depend on the numeric order of TreeTags, so a new tag placed inside one of
    // these ranges is routed here without further change. Tags named in the switch above have
    // already returned.
    if (tag >= TreeTags::kOr && tag <= TreeTags::kMod) return lowerBinary(tree, expected, context);
    if (tag >= TreeTags::kAssign && tag <= TreeTags::kLastAssignOp)
        return lowerAssign(tree, expected, context);
    if (tag >= TreeTags::kPos && tag <= TreeTags::kPostDec)
        return lowerUnary(tree, expected, context);
    if (tag >= TreeTags::kIntLiteral && tag <= TreeTags::kStringLiteral)
        return lowerLiteral(tree, expected, context);
    throw CompilerFault("transform " + std::to_string(tag));
}

// Builds an operator or call node from operands that are already lowered. The result is a
// statement node when void is expected, otherwise a value converted from the tree's type to the
// expected one.
int32_t NativeLowering::makeExprNode(int32_t kind, TreeNode* tree, int32_t left, int32_t right,
                                     Type* expected, const LoweringContext& context) {
    // The kind lookups can yield a negative number for a combination that has no node kind; stop
    // here before it reaches the back end.
    CompilerUtil::check(kind >= 0);
    int32_t T = typeHandle(tree->type, context);
    if (expected != nullptr && expected->tag == TypeTags::kVoid) {
        int resultTag = tree->type->tag;
        // A call whose long, float or double result is unused stays a value node and is wrapped in
        // NK_DROPVALUE, so the wrapper disposes of the result. Calls with other result types
        // become plain statements below.
        if (kind == NK_CALL && (resultTag == TypeTags::kLong || resultTag == TypeTags::kFloat ||
                                resultTag == TypeTags::kDouble)) {
            return BE::genStmtNode(NK_DROPVALUE, 0, prim().voidType,
                                   BE::genOpNode(NK_CALL, 16, T, left, right), 0, lineOf(tree));
        }
        // Statement nodes carry the source line, while value nodes built by genOpNode do not take
        // one.
        return BE::genStmtNode(kind, 0, prim().voidType, left, right, lineOf(tree));
    }
    return convertTo(BE::genOpNode(kind, 16, T, left, right), tree->type, expected, context);
}

// Adds a cast where the target is a primitive type with a tag different from the source's. Targets
// above kBoolean, such as references and void, and missing types leave the node as it is.
int32_t NativeLowering::convertTo(int32_t node, Type* from, Type* to,
                                  const LoweringContext& context) {
    if (to == nullptr || to->tag > TypeTags::kBoolean || from == nullptr || from->tag == to->tag)
        return node;
    // A source type below int goes to long in two steps, giving NK_CAST to long over NK_CAST to
    // int. An int source needs just the outer cast.
    if (to->tag == TypeTags::kLong && from->tag < TypeTags::kInt)
        node = BE::genOpNode(NK_CAST, 16, prim().intType, node, 0);
    return BE::genOpNode(NK_CAST, 16, typeHandle(to, context), node, 0);
}

// Makes one cell of a linked argument list, typed like its value. The value must exist, because 0
// would read as an absent node; next may be 0 and ends the list.
int32_t NativeLowering::argCell(int32_t value, int32_t next) {
    CompilerUtil::check(value != 0);
    return BE::genOpNode(NK_ARG, 16, BE::typeOf(value), value, next);
}

// Lowers the trees to one shared expected type. Cells are linked from the last tree to the first
// since a cell needs its successor: for a, b, c the cell of c is made first with next 0, and the
// cell of a is returned. No trees give 0.
int32_t NativeLowering::argList(const std::vector<TreeNode*>& trees, Type* expected,
                                const LoweringContext& context) {
    int32_t list = 0;
    for (auto it = trees.rbegin(); it != trees.rend(); ++it)
        list = argCell(lowerExpression(*it, expected, context), list);
    return list;
}

// Like argList, but each tree is converted to the parameter type at the same position, so the two
// vectors must have equal length. The tree that is identical to checked, compared by pointer, goes
// through nullChecked instead.
int32_t NativeLowering::paramArgList(const std::vector<TreeNode*>& trees,
                                     const std::vector<Type*>& types,
                                     const LoweringContext& context, TreeNode* checked) {
    CompilerUtil::check(trees.size() == types.size());
    int32_t list = 0;
    // The test happens before the decrement, so the unsigned index visits size - 1 down to 0 and
    // an empty list is skipped.
    for (size_t k = trees.size(); k-- > 0;) {
        int32_t value = trees[k] == checked ? nullChecked(trees[k], types[k], context)
                                            : lowerExpression(trees[k], types[k], context);
        list = argCell(value, list);
    }
    return list;
}

// Makes the node for a constant type, whose value is held in the type itself. Numbers become
// NK_CONST; a string becomes a byte array constant passed to a String.valueOf call, so it yields a
// runtime call and not a constant node.
int32_t NativeLowering::constantNode(Type* constant, const LoweringContext& context) {
    if (constant->slotKind() != SlotKind::kStringConstant)
        return BE::genConstNode(NK_CONST, 4, typeHandle(constant, context),
                                NativeTransformer::transConstant(constant));
    CompilerContext& cx = CompilerContext::instance();
    std::string bytes =
        Name::intern(static_cast<PrimitiveType*>(constant)->stringValue())->str();
    int32_t text = BE::genStringConst(vmtSymbolOf(byteArrayType, context), bytes,
                                      static_cast<int32_t>(bytes.size()));
    // The byte array is a symbol of the unit, so it has to be registered there before the call can
    // refer to it.
    BE::addGlobalSymbol(context.unit, text);
    // The class library has no valueOf(byte[]): the lookup lands on valueOf(Object).
    Symbol* m = NameResolver::resolveInternalMethod(cx.stringClass, names_.valueOf, byteArrayType);
    // Called for its effect on m; the handle is not needed. It stands as its own statement so that
    // it is finished before m->slot() is read below, since C++ does not fix the order of
    // evaluation among call arguments.
    symbolHandle(m, context);
    return BE::genOpNode(NK_CALL, 16, typeHandle(cx.stringType, context), m->slot(),
                         argCell(text, 0));
}

// A literal carries its value in its type, so it takes the same path as a folded constant.
int32_t NativeLowering::lowerLiteral(TreeNode* tree, Type* expected,
                                     const LoweringContext& context) {
    return convertTo(constantNode(tree->type, context), tree->type, expected, context);
}

// Lowers a simple name: null, a constant, an instance field of this, or a variable that is
// addressed directly by its symbol.
int32_t NativeLowering::lowerIdent(TreeNode* tree, Type* expected,
                                   const LoweringContext& context) {
    auto* ident = static_cast<IdentifierNode*>(tree);
    Symbol* v = ident->sym;
    CompilerUtil::check(v != nullptr && v->kind == SymbolKinds::kVariable);
    int32_t node;
    // Null takes the pointer type that is expected, or a plain void pointer when there is no
    // expectation. It returns at once because the node already has its final type.
    if (tree->type->tag == TypeTags::kNull) {
        int32_t type = expected != nullptr ? typeHandle(expected, context) : prim().pointerToVoid;
        return BE::genConstNode(NK_CONST, 4, type, 0);
    }
    if (isConstant(tree->type)) {
        node = constantNode(tree->type, context);
    } else if (!isStatic(v) && v->owner != nullptr && v->owner->kind == SymbolKinds::kClass) {
        // An unqualified instance field is read through this, at the address that methodProc gives
        // for the field's symbol. Locals and static fields fall to the branch below.
        int32_t address = BE::methodProc(symbolHandle(v, context));
        node = BE::genFldNode(NK_INDIR, 0, typeHandle(tree->type, context), address,
                              context.thisHandle, 0, 0);
    } else {
        node = symbolHandle(v, context);
    }
    return convertTo(node, tree->type, expected, context);
}

// Lowers a qualified name: a class literal, a constant, a static variable, an array length or an
// instance field.
int32_t NativeLowering::lowerSelect(TreeNode* tree, Type* expected,
                                    const LoweringContext& context) {
    auto* select = static_cast<SelectNode*>(tree);
    static Name* const className = Name::internByteArray("class");
    // Names are interned, so comparing pointers is enough; the static keeps the interned name from
    // being looked up on each call.
    if (select->name == className) {
        TreeNode* literal = SelectNode::classLiteral(tree->position, select->selected->type);
        if (literal->type != nullptr && literal->type->tag == TypeTags::kClass)
            return lowerExpression(literal, expected, context);
        return 0;
    }
    Symbol* v = select->sym;
    int32_t node;
    // A static member reached through an expression still evaluates the expression.
    int32_t effect = staticQualifier(tree, context);
    // The constant replaces the member access, but the effect gathered above is still joined in at
    // the end, so a call used as the qualifier is not lost.
    if (isConstant(tree->type)) {
        node = constantNode(tree->type, context);
    } else {
        CompilerUtil::check(v != nullptr && v->kind == SymbolKinds::kVariable);
        if (isStatic(v)) {
            node = symbolHandle(v, context);
        } else {
            // An array's length has no field symbol to ask for an address; it is read at the fixed
            // offset 4 of the array object.
            bool length = select->selected->type->tag == TypeTags::kArray;
            int32_t address = length ? 4 : BE::methodProc(symbolHandle(v, context));
            node = BE::genFldNode(NK_INDIR, 0, typeHandle(tree->type, context), address,
                                  lowerExpression(select->selected, nullptr, context), 0, 0);
        }
    }
    return afterEffect(effect, convertTo(node, tree->type, expected, context), expected, tree);
}

// Builds the element access from array and index handles that are already lowered, so a caller can
// supply operands it has computed in its own way. The result is not converted to an expected type.
int32_t NativeLowering::indexNode(TreeNode* tree, int32_t array, int32_t index,
                                  const LoweringContext& context) {
    auto* node = static_cast<ArrayIndexNode*>(tree);
    Type* arrayType = node->indexed->type;
    int32_t A = typeHandle(arrayType, context);
    int32_t object =
        BE::genFldNode(NK_INDIR, 0, BE::typeOf(BE::pointerTarget(A)), 0, array, 0, 0);
    // Elements start at offset 8, after the length at 4, and the index is scaled by the log2 of
    // the element size. With 4-byte elements the log2 is 2, so index 3 lies at 8 + (3 << 2) = 20.
    Type* element = arrayType->elementType();
    return BE::genFldNode(NK_INDEX, 0, typeHandle(element, context), 8, object, index,
                          NativeTransformer::elementSizeLog2(element));
}

int32_t NativeLowering::lowerIndex(TreeNode* tree, Type* expected,
                                   const LoweringContext& context) {
    auto* node = static_cast<ArrayIndexNode*>(tree);
    int32_t array = lowerExpression(node->indexed, nullptr, context);
    // Expecting int widens a narrower index before it is scaled.
    int32_t index = lowerExpression(node->index, CompilerContext::instance().intType, context);
    return convertTo(indexNode(tree, array, index, context), tree->type, expected, context);
}

int32_t NativeLowering::lowerConditional(TreeNode* tree, Type* expected,
                                         const LoweringContext& context) {
    if (isConstant(tree->type))
        return convertTo(constantNode(tree->type, context), tree->type, expected, context);
    // Conditional expressions and if statements share IfNode; here both branches are expressions.
    // Each is lowered to the type of the whole tree, so the two arms agree before the result is
    // converted.
    auto* node = static_cast<IfNode*>(tree);
    int32_t elsePart = lowerExpression(node->elsePart, tree->type, context);
    int32_t thenPart = lowerExpression(node->thenPart, tree->type, context);
    int32_t condition =
        lowerExpression(node->cond, CompilerContext::instance().booleanType, context);
    // NK_QUES has two operand slots for three parts: the condition goes left, and one argument
    // cell on the right holds the then value with the else value as its next link.
    return makeExprNode(NK_QUES, tree, condition, argCell(thenPart, elsePart), expected, context);
}

// Combines a lowered left operand with a right operand that is still a tree. Taking left as a
// handle lets the caller decide how it was obtained; leftType must then be its type before
// conversion.
int32_t NativeLowering::binaryNode(TreeNode*, int tag, Symbol* op, Type* resultType,
                                   int32_t left, Type* leftType, TreeNode* rightTree,
                                   Type* expected, const LoweringContext& context) {
    const std::vector<Type*>& params = *op->type->argTypes();
    CompilerUtil::check(params.size() == 2);
    // A shift count is lowered as int whatever the operator's second parameter says, so the count
    // does not push the operation into a wider column.
    bool shift = tag >= TreeTags::kShl && tag <= TreeTags::kUshr;
    Type* rightExpected = shift ? CompilerContext::instance().intType : params[1];
    int32_t right = lowerExpression(rightTree, rightExpected, context);
    // The larger code decides the column: codes 0 and 3 give 3, hence column 2, and codes 1 and 0
    // give column 1.
    int32_t code = std::max(CodeGenState::truncTypecodeOf(leftType),
                            CodeGenState::truncTypecodeOf(rightExpected));
    int32_t T;
    // An unsigned shift is typed with the non-negative type of its width; result tags up to int
    // use the int one. The conversion below still starts from the plain result type.
    if (tag == TreeTags::kUshr)
        T = resultType->tag <= TypeTags::kInt ? prim().nonNegativeInt : prim().nonNegativeLong;
    else
        T = typeHandle(resultType, context);
    int32_t kind = operatorKind(tag, columnOfCode(code));
    CompilerUtil::check(kind >= 0);
    return convertTo(BE::genOpNode(kind, 16, T, left, right), resultType, expected, context);
}

int32_t NativeLowering::lowerBinary(TreeNode* tree, Type* expected,
                                    const LoweringContext& context) {
    if (isConstant(tree->type))
        return convertTo(constantNode(tree->type, context), tree->type, expected, context);
    auto* node = static_cast<BinaryOpNode*>(tree);
    CompilerUtil::check(node->operatorSym != nullptr);
    // An operator with opcode 256 is string concatenation, which has no binary node kind and is
    // lowered by lowerConcat.
    if (node->operatorSym->opcode == 256) return lowerConcat(tree, expected, context);
    Type* p0 = (*node->operatorSym->type->argTypes())[0];
    // The left operand is widened to the operator's first parameter type here, before binaryNode
    // sees it.
    int32_t left = lowerExpression(node->lhs, p0, context);
    return binaryNode(tree, tree->tag, node->operatorSym, tree->type, left, node->lhs->type,
                      node->rhs, expected, context);
}

int32_t NativeLowering::lowerAssign(TreeNode* tree, Type* expected,
                                    const LoweringContext& context) {
    auto* node = static_cast<AssignNode*>(tree);
    Type* leftType = node->lhs->type;
    // Reads of a variable with a constant or null type are replaced by the constant in lowerIdent,
    // so nothing has to be stored and no node is made.
    if (tree->tag == TreeTags::kAssign &&
        (isConstant(leftType) || (leftType != nullptr && leftType->tag == TypeTags::kNull)))
        return 0;
    // In expression position there is no statement list to extend, so null is passed;
    // lowerExprStatement handles the same case with its list.
    if (tree->tag != TreeTags::kAssign && needsRecompute(tree))
        return lowerRecomputed(tree, nullptr, expected, context);
    int32_t effect = staticQualifier(node->lhs, context);
    // Compound assignment tags are the binary tags moved up by kAssignOpOffset, so the shift range
    // is moved by the same amount. As in binaryNode, the count is lowered as int.
    bool shift = tree->tag >= TreeTags::kShl + TreeTags::kAssignOpOffset &&
                 tree->tag <= TreeTags::kUshr + TreeTags::kAssignOpOffset;
    Type* rightExpected = shift ? CompilerContext::instance().intType : tree->type;
    int32_t right = lowerExpression(node->rhs, rightExpected, context);
    int32_t left = lowerTarget(node->lhs, nullptr, context);
    return afterEffect(effect,
                       makeExprNode(operatorKind(tree->tag, operandColumn(tree->type)), tree,
                                    left, right, expected, context),
                       expected, tree);
}

int32_t NativeLowering::lowerUnary(TreeNode* tree, Type* expected,
                                   const LoweringContext& context) {
    if (isConstant(tree->type))
        return convertTo(constantNode(tree->type, context), tree->type, expected, context);
    auto* node = static_cast<UnaryOpNode*>(tree);
    // ++ and -- write their operand: a static member's qualifier is evaluated once, apart.
    bool writes = tree->tag >= TreeTags::kPreInc && tree->tag <= TreeTags::kPostDec;
    int32_t effect = writes ? staticQualifier(node->operand, context) : 0;
    // An operand that is written must be lowered as a target; the other operators read a value
    // converted to the result type.
    int32_t e = writes ? lowerTarget(node->operand, tree->type, context)
                       : lowerExpression(node->operand, tree->type, context);
    int column = operandColumn(tree->type);
    // Makes the increment constant in the form its column needs: a plain int, a genLong value or a
    // genDouble value. Float and double share the last form, and the type handle tells them apart.
    auto step = [&](int amount) {
        int32_t value;
        switch (column) {
            case 0: value = amount; break;
            case 1: value = BE::genLong(amount); break;
            case 2: value = BE::genDouble(amount); break;
            default: throw CompilerFault();
        }
        return BE::genConstNode(NK_CONST, 4, typeHandle(tree->type, context), value);
    };
    switch (tree->tag) {
        // Unary plus makes no node of its own; the operand has already been promoted to the tree's
        // type.
        case TreeTags::kPos: return convertTo(e, tree->type, expected, context);
        case TreeTags::kNeg:
            return makeExprNode(unaryKind(0, column), tree, e, 0, expected, context);
        case TreeTags::kNot: return makeExprNode(NK_NOT_BOOL, tree, e, 0, expected, context);
        case TreeTags::kCompl:
            return makeExprNode(unaryKind(2, column), tree, e, 0, expected, context);
        case TreeTags::kPreInc:
            return afterEffect(effect,
                               makeExprNode(unaryKind(3, column), tree, e, step(1), expected,
                                            context),
                               expected, tree);
        // In the prefix forms the step carries the sign, 1 or -1. Both postfix forms pass 1, so
        // there the direction rests on unaryKind's row, 5 or 6.
        case TreeTags::kPreDec:
            return afterEffect(effect,
                               makeExprNode(unaryKind(4, column), tree, e, step(-1), expected,
                                            context),
                               expected, tree);
        case TreeTags::kPostInc:
            return afterEffect(effect,
                               makeExprNode(unaryKind(5, column), tree, e, step(1), expected,
                                            context),
                               expected, tree);
        case TreeTags::kPostDec:
            return afterEffect(effect,
                               makeExprNode(unaryKind(6, column), tree, e, step(1), expected,
                                            context),
                               expected, tree);
        default: throw CompilerFault("bad tag: " + std::to_string(tree->tag));
    }
}

}  // namespace kavo
