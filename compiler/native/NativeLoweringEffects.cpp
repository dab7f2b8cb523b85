// NativeLowering's evaluations kept for their effect alone: the qualifier of a static member
// reached through an expression, and the null check of an outer instance given to o.new and
// o.super().
#include "BE.h"
#include "BackEndKinds.h"
#include "CompilerContext.h"
#include "CompilerUtil.h"
#include "IdentifierNode.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "SelectNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace BackEndKinds;

bool NativeLowering::isEffectFree(TreeNode* tree) {
    switch (tree->tag) {
        case TreeTags::kThis:
        case TreeTags::kSuper:
        case TreeTags::kIdent: return true;
        case TreeTags::kSelect: {
            Symbol* s = static_cast<SelectNode*>(tree)->sym;
            if (s == nullptr) return false;
            if (s->kind == SymbolKinds::kClass || s->kind == SymbolKinds::kPackage) return true;
            // Reading a static field has no effect; an instance field's qualifier may be null.
            return s->kind == SymbolKinds::kVariable && (s->flags & SymbolFlags::kStatic) != 0 &&
                   isEffectFree(static_cast<SelectNode*>(tree)->selected);
        }
        default: return tree->tag >= TreeTags::kIntLiteral && tree->tag <= TreeTags::kStringLiteral;
    }
}

int32_t NativeLowering::staticQualifier(TreeNode* tree, const LoweringContext& context) {
    if (tree->tag != TreeTags::kSelect) return 0;
    auto* select = static_cast<SelectNode*>(tree);
    if (select->sym == nullptr || (select->sym->flags & SymbolFlags::kStatic) == 0) return 0;
    if (isEffectFree(select->selected)) return 0;
    return lowerExpression(select->selected, nullptr, context);
}

int32_t NativeLowering::afterEffect(int32_t effect, int32_t node, Type* expected,
                                    TreeNode* tree) {
    if (effect == 0) return node;
    if (expected != nullptr && expected->tag == TypeTags::kVoid) {
        int32_t drop = BE::genStmtNode(NK_DROPVALUE, 0, NativeTransformer::primitives().voidType,
                                       effect, 0, lineOf(tree));
        return node == 0 ? drop : BE::stmtConcat(drop, node);
    }
    CompilerUtil::check(node != 0);
    return BE::genOpNode(NK_SEQ, 16, BE::typeOf(node), effect, node);
}

int32_t NativeLowering::lowerTarget(TreeNode* tree, Type* expected,
                                    const LoweringContext& context) {
    if (tree->tag == TreeTags::kSelect) {
        Symbol* v = static_cast<SelectNode*>(tree)->sym;
        if (v != nullptr && v->kind == SymbolKinds::kVariable &&
            (v->flags & SymbolFlags::kStatic) != 0)
            return convertTo(symbolHandle(v, context), tree->type, expected, context);
    }
    return lowerExpression(tree, expected, context);
}

int32_t NativeLowering::nullChecked(TreeNode* outer, Type* expected,
                                    const LoweringContext& context) {
    // this is never null.
    if (outer->tag == TreeTags::kThis) return lowerExpression(outer, expected, context);
    const NativeTransformer::PrimitiveHandles& prim = NativeTransformer::primitives();
    // Reading the method-table word faults on a null reference, which the runtime raises as
    // NullPointerException, as for any field access through null.
    if (isEffectFree(outer)) {
        int32_t checked = lowerExpression(outer, expected, context);
        int32_t check = BE::genFldNode(NK_INDIR, 0, prim.pointerToVoid, 0, checked, 0, 0);
        int32_t value = lowerExpression(outer, expected, context);
        return BE::genOpNode(NK_SEQ, 16, BE::typeOf(value), check, value);
    }
    // Anything else is evaluated once, into a compiler-made local.
    Type* type = expected != nullptr ? expected : outer->type;
    VariableSymbol* temporary = newTemporary(type, context);
    int32_t value = lowerExpression(outer, expected, context);
    int32_t t = symbolHandle(temporary, context);
    int32_t assign = BE::genOpNode(operatorKind(TreeTags::kAssign, operandColumn(type)), 16,
                                   typeHandle(type, context), t, value);
    int32_t check = BE::genFldNode(NK_INDIR, 0, prim.pointerToVoid, 0, assign, 0, 0);
    return BE::genOpNode(NK_SEQ, 16, BE::typeOf(t), check, t);
}

}  // namespace kavo
