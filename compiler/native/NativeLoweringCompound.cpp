// NativeLowering's compound assignments that the back end's op-assign nodes cannot express
// (string +=, %= on floating types, >>>=, and an operator computed in a wider or other type than
// the left side): lowered as x = (T)(x op e), with the left side's qualifier and index evaluated
// once.
#include <functional>

#include "ArrayIndexNode.h"
#include "AssignNode.h"
#include "BE.h"
#include "BackEndKinds.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "IdentifierNode.h"
#include "MethodType.h"
#include "Name.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "NodeStack.h"
#include "OperatorSymbol.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace BackEndKinds;

namespace {

bool isIntegral(const Type* t) {
    switch (t->tag) {
        case TypeTags::kByte:
        case TypeTags::kChar:
        case TypeTags::kShort:
        case TypeTags::kInt:
        case TypeTags::kLong: return true;
        default: return false;
    }
}

// Operators whose result, narrowed to the left side's type, has the same bits when the right
// side is narrowed first.
bool narrowsAlike(int operatorTag) {
    switch (operatorTag) {
        case TreeTags::kPlus:
        case TreeTags::kMinus:
        case TreeTags::kMul:
        case TreeTags::kBitAnd:
        case TreeTags::kBitOr:
        case TreeTags::kBitXor:
        case TreeTags::kShl:
        case TreeTags::kShr: return true;
        default: return false;
    }
}

// A tree that may be evaluated twice: a variable name (of this or a class, or selected from such
// a name), this, super or a constant.
bool isSimple(TreeNode* tree) {
    if (tree->type != nullptr && tree->type->isPrimitive()) return true;
    switch (tree->tag) {
        case TreeTags::kThis:
        case TreeTags::kSuper: return true;
        case TreeTags::kIdent: return true;
        case TreeTags::kSelect: {
            auto* select = static_cast<SelectNode*>(tree);
            Symbol* s = select->sym;
            if (s == nullptr) return false;
            if (s->kind == SymbolKinds::kClass || s->kind == SymbolKinds::kPackage) return true;
            return s->kind == SymbolKinds::kVariable && isSimple(select->selected);
        }
        default: return tree->tag >= TreeTags::kIntLiteral && tree->tag <= TreeTags::kStringLiteral;
    }
}

}  // namespace

bool NativeLowering::needsRecompute(TreeNode* tree) {
    auto* assign = static_cast<AssignNode*>(tree);
    OperatorSymbol* op = assign->operatorSym;
    CompilerUtil::check(op != nullptr);
    if (op->opcode == 256 || tree->tag == TreeTags::kUshr + TreeTags::kAssignOpOffset) return true;
    if (operatorKind(tree->tag, operandColumn(tree->type)) < 0) return true;
    Type* left = assign->lhs->type;
    Type* computed = (*op->type->argTypes())[0];
    if (computed->tag == left->tag) return false;
    int operatorTag = tree->tag - TreeTags::kAssignOpOffset;
    return !(isIntegral(left) && isIntegral(computed) && narrowsAlike(operatorTag));
}

VariableSymbol* NativeLowering::newTemporary(Type* type, const LoweringContext& context) {
    CompilerUtil::check(context.method != nullptr && context.locals != nullptr);
    Name* name = Name::internByteArray("tmp$" + std::to_string(++temporaries));
    auto* v = new VariableSymbol(0, name, type, context.method);
    context.locals->push(v);
    return v;
}

int32_t NativeLowering::lowerRecomputed(TreeNode* tree, int32_t* list, Type* expected,
                                        const LoweringContext& context) {
    auto* assign = static_cast<AssignNode*>(tree);
    CompilerContext& cx = CompilerContext::instance();
    const NativeTransformer::PrimitiveHandles& prim = NativeTransformer::primitives();
    TreeNode* lhs = assign->lhs;
    Type* leftType = lhs->type;
    int32_t line = lineOf(tree);

    // A part of the left side evaluated once: a name is lowered again at each use; anything else
    // goes into a compiler-made local, assigned by a statement of its own before the assignment
    // (as a statement), or where the value first reads it (inside an expression).
    struct Part {
        TreeNode* tree = nullptr;
        Type* expected = nullptr;
        VariableSymbol* temporary = nullptr;
        bool assigned = false;
    };
    auto prepare = [&](TreeNode* partTree, Type* partExpected) {
        Part part{partTree, partExpected};
        if (isSimple(partTree)) return part;
        part.temporary = newTemporary(partExpected != nullptr ? partExpected : partTree->type,
                                      context);
        if (list != nullptr) {
            int32_t value = lowerExpression(partTree, partExpected, context);
            int32_t t = symbolHandle(part.temporary, context);
            int32_t kind = operatorKind(TreeTags::kAssign, operandColumn(part.temporary->type));
            *list = BE::stmtConcat(*list, BE::genStmtNode(kind, 0, prim.voidType, t, value, line));
            part.assigned = true;
        }
        return part;
    };
    auto use = [&](Part& part) -> int32_t {
        if (part.temporary == nullptr) return lowerExpression(part.tree, part.expected, context);
        int32_t t = symbolHandle(part.temporary, context);
        if (part.assigned) return t;
        part.assigned = true;
        int32_t value = lowerExpression(part.tree, part.expected, context);
        int32_t kind = operatorKind(TreeTags::kAssign, operandColumn(part.temporary->type));
        return BE::genOpNode(kind, 16, typeHandle(part.temporary->type, context), t, value);
    };

    // The left side as a place: read first (the value), then written (the target).
    std::function<int32_t()> access;
    Part first, second;
    int32_t effect = 0;
    if (lhs->tag == TreeTags::kIndex) {
        auto* index = static_cast<ArrayIndexNode*>(lhs);
        first = prepare(index->indexed, nullptr);
        second = prepare(index->index, cx.intType);
        access = [&] {
            int32_t array = use(first);
            return indexNode(lhs, array, use(second), context);
        };
    } else if (lhs->tag == TreeTags::kSelect && static_cast<SelectNode*>(lhs)->sym != nullptr &&
               (static_cast<SelectNode*>(lhs)->sym->flags & SymbolFlags::kStatic) == 0) {
        auto* select = static_cast<SelectNode*>(lhs);
        first = prepare(select->selected, nullptr);
        access = [&, select] {
            int32_t address = BE::methodProc(symbolHandle(select->sym, context));
            return BE::genFldNode(NK_INDIR, 0, typeHandle(leftType, context), address, use(first),
                                  0, 0);
        };
    } else if (lhs->tag == TreeTags::kIdent || lhs->tag == TreeTags::kSelect) {
        // A static member's qualifier is evaluated once, before the value.
        effect = staticQualifier(lhs, context);
        access = [&] { return lowerTarget(lhs, nullptr, context); };
    } else {
        throw CompilerFault("transform " + std::to_string(lhs->tag));
    }

    int32_t read = access();
    OperatorSymbol* op = assign->operatorSym;
    int32_t value;
    if (op->opcode == 256) {
        int32_t right = stringConversion(assign->rhs, context);
        value = concatNode(stringConversionOf(read, leftType, context), right, context);
    } else {
        Type* computed = (*op->type->argTypes())[0];
        value = binaryNode(tree, tree->tag - TreeTags::kAssignOpOffset, op,
                           op->type->resultType(), convertTo(read, leftType, computed, context),
                           computed, assign->rhs, leftType, context);
    }
    int32_t target = access();
    int32_t kind = operatorKind(TreeTags::kAssign, operandColumn(tree->type));
    return afterEffect(effect, makeExprNode(kind, tree, target, value, expected, context),
                       expected, tree);
}

}  // namespace kavo
