// TreePositionFinder: walks a tree's parts in a fixed order to find the name under a position.
#include "TreePositionFinder.h"

#include <algorithm>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "CompilationUnitNode.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IdentifierNode.h"
#include "IfNode.h"
#include "LabelNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "Name.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "ReturnNode.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "SynchronizedNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "WhileNode.h"

namespace kavo {

namespace {

// Answers which symbol the name at a source position stands for. The search goes down from a node
// to its parts, in a fixed order for each kind of node, and the first part that yields a symbol
// ends it. Lists are first narrowed by the positions of neighbouring elements. The answer is the
// symbol stored on an identifier or selection, so a tree that was not attributed yields null, as
// does a position on no name.
Symbol* find(TreeNode* t, int pos) {
    return t ? TreePositionFinder::findTreeAt(t, pos) : nullptr;
}

template <typename T>
Symbol* findAll(const std::vector<T*>& trees, int pos) {
    return TreePositionFinder::findInArray(trees, pos);
}

// The name covers pos from its first character to one past its last, both ends included.
bool covers(const SymbolNode* t, int pos) {
    // For foo at position 10 this accepts 10 to 13, so a position right behind the name still
    // finds it.
    return t->name && pos >= t->position && pos <= t->position + t->name->length();
}

}  // namespace

// Picks the elements whose neighbours do not rule them out and searches those in order. With
// elements at 10, 20 and 30 and pos 22, the first is skipped because the second starts before pos;
// the second is searched, then the third, since part of its text may stand before its own
// position.
Symbol* TreePositionFinder::findTreeAt(const std::vector<TreeNode*>& trees, int pos) {
    const size_t n = trees.size();
    for (size_t i = 0; i < n; ++i) {
        TreeNode* t = trees[i];
        if (!t) continue;
        const int p = t->position;
        bool search;
        if (pos >= p) {
            // The next element rules this one out only if it lies after it and pos has reached it.
            // A missing neighbour, or one that is not in ascending order, sets no limit.
            search = i + 1 == n || !trees[i + 1] || pos < trees[i + 1]->position ||
                     trees[i + 1]->position <= p;
        } else {
            // The mirrored case: pos lies before this element, which is searched unless pos is at
            // or before the previous one.
            search = i == 0 || !trees[i - 1] || pos > trees[i - 1]->position ||
                     trees[i - 1]->position >= p;
        }
        if (!search) continue;
        // A candidate without an answer does not end the search; the next one gets its turn.
        if (Symbol* s = findTreeAt(t, pos)) return s;
    }
    return nullptr;
}

Symbol* TreePositionFinder::findTreeAt(TreeNode* tree, int pos) {
    using namespace TreeTags;
    if (!tree) return nullptr;
    const int tag = tree->tag;
    // Parts searched only when the position is not before the node itself.
    const bool from = pos >= tree->position;
    Symbol* s = nullptr;
    switch (tag) {
        case kIdent: {
            auto* t = static_cast<IdentifierNode*>(tree);
            // A covered name without a symbol also gives null, which callers cannot tell from a
            // miss, so they go on with their next part.
            return covers(t, pos) ? t->sym : nullptr;
        }
        case kSelect: {
            auto* t = static_cast<SelectNode*>(tree);
            // The node's position is that of the selected name. The qualifier stands before it, so
            // this case must not reject positions before the node.
            if (covers(t, pos)) return t->sym;
            return find(t->selected, pos);
        }
        case kVarDecl: {
            auto* t = static_cast<VarDeclNode*>(tree);
            // The type stands before the declared name, hence no position test here either. The
            // declared name itself gives no answer.
            if ((s = find(t->init, pos))) return s;
            return find(t->varType, pos);
        }
        case kConditional:
        // The conditional expression and the if statement share one node class, so one case serves
        // both.
        case kIf: {
            if (!from) return nullptr;
            auto* t = static_cast<IfNode*>(tree);
            if ((s = find(t->elsePart, pos)) || (s = find(t->thenPart, pos))) return s;
            return find(t->cond, pos);
        }
        case kCall: {
            if (!from) return nullptr;
            auto* t = static_cast<MethodCallNode*>(tree);
            if ((s = findAll(t->args, pos))) return s;
            return find(t->method, pos);
        }
        case kIndex: {
            if (!from) return nullptr;
            auto* t = static_cast<ArrayIndexNode*>(tree);
            if ((s = find(t->index, pos))) return s;
            return find(t->indexed, pos);
        }
        case kNewInstance: {
            if (!from) return nullptr;
            auto* t = static_cast<NewInstanceNode*>(tree);
            if ((s = findAll(t->args, pos))) return s;
            return find(t->clazz, pos);
        }
        case kNewArray: {
            if (!from) return nullptr;
            auto* t = static_cast<NewArrayNode*>(tree);
            if ((s = findAll(t->dims, pos))) return s;
            return find(t->elemType, pos);
        }
        case kDoWhile: {
            if (!from) return nullptr;
            auto* t = static_cast<DoWhileNode*>(tree);
            if ((s = find(t->body, pos))) return s;
            return find(t->cond, pos);
        }
        case kWhile: {
            if (!from) return nullptr;
            auto* t = static_cast<WhileNode*>(tree);
            if ((s = find(t->body, pos))) return s;
            return find(t->cond, pos);
        }
        case kArrayInit:
            if (!from) return nullptr;
            return findAll(static_cast<ArrayInitNode*>(tree)->elems, pos);
        case kCompilationUnit: {
            // Flattening lifts nested classes to the end of the unit: the definitions are tried
            // latest-starting first, so a nested class answers before the class around it.
            std::vector<TreeNode*> defs = static_cast<CompilationUnitNode*>(tree)->defs;
            // Sorts a copy, so the unit keeps its own order; null entries count as -1 and go last.
            // With an outer class at 100 and its lifted nested class at 150, position 160 asks the
            // nested class first, while position 120 is rejected there and reaches the outer one.
            std::stable_sort(defs.begin(), defs.end(), [](TreeNode* a, TreeNode* b) {
                return (a ? a->position : -1) > (b ? b->position : -1);
            });
            for (TreeNode* def : defs)
                if ((s = find(def, pos))) return s;
            return nullptr;
        }
        case kFor: {
            if (!from) return nullptr;
            auto* t = static_cast<ForNode*>(tree);
            // Goes through the parts from back to front: body, step, condition, then the
            // initialisers.
            if ((s = find(t->body, pos)) || (s = findAll(t->step, pos)) || (s = find(t->cond, pos)))
                return s;
            return findAll(t->init, pos);
        }
        case kReturn:
            if (!from) return nullptr;
            return find(static_cast<ReturnNode*>(tree)->expr, pos);
        case kThrow:
            if (!from) return nullptr;
            return find(static_cast<ThrowNode*>(tree)->expr, pos);
        case kLabelled:
            if (!from) return nullptr;
            return find(static_cast<LabelNode*>(tree)->body, pos);
        case kClassDecl: {
            if (!from) return nullptr;
            auto* t = static_cast<ClassDeclNode*>(tree);
            if ((s = find(t->body, pos)) || (s = findAll(t->implementing, pos))) return s;
            return find(t->extending, pos);
        }
        case kBlock: {
            auto* t = static_cast<BlockNode*>(tree);
            // A block also knows its end, so positions behind it are turned away here; both ends
            // count as inside.
            if (pos < t->position || pos > t->endPos) return nullptr;
            return findAll(t->stats, pos);
        }
        case kTry: {
            if (!from) return nullptr;
            auto* t = static_cast<TryNode*>(tree);
            if ((s = find(t->finalizer, pos)) || (s = findAll(t->catchers, pos))) return s;
            return find(t->body, pos);
        }
        case kCase: {
            if (!from) return nullptr;
            auto* t = static_cast<CaseLabelNode*>(tree);
            if ((s = findAll(t->stats, pos))) return s;
            return find(t->label, pos);
        }
        case kSynchronized: {
            if (!from) return nullptr;
            auto* t = static_cast<SynchronizedNode*>(tree);
            if ((s = find(t->body, pos))) return s;
            return find(t->lock, pos);
        }
        case kSwitch: {
            if (!from) return nullptr;
            auto* t = static_cast<SwitchNode*>(tree);
            if ((s = findAll(t->cases, pos))) return s;
            return find(t->selector, pos);
        }
        case kArrayType:
            // No position test of its own: the element type decides.
            return find(static_cast<ArrayTypeNode*>(tree)->elemType, pos);
        case kExprStatement:
            if (!from) return nullptr;
            return find(static_cast<ExprStatementNode*>(tree)->expr, pos);
        case kInstanceOf:
        case kCast: {
            // The operand stands before the type in x instanceof T but after it in (T) x, so both
            // parts are tried wherever pos lies.
            auto* t = static_cast<TypeTestNode*>(tree);
            if ((s = find(t->expr, pos))) return s;
            return find(t->clazz, pos);
        }
        case kMethodDecl:
        case kCatch: {
            if (!from) return nullptr;
            // A catch clause is stored in the same node class as a method, so both are searched
            // alike. A part that is null simply yields nothing.
            auto* t = static_cast<MethodDeclNode*>(tree);
            if ((s = find(t->body, pos)) || (s = findAll(t->thrown, pos)) ||
                (s = findAll(t->params, pos)))
                return s;
            return find(t->resultType, pos);
        }
        default:
            break;
    }
    // This test and the two below rely on the tags of each operator group being numbered without
    // gaps. Unary operators skip the position test because the operand of x++ stands before its
    // operator.
    if (tag >= kPos && tag <= kPostDec) return find(static_cast<UnaryOpNode*>(tree)->operand, pos);
    if (tag >= kOr && tag <= kMod) {
        if (!from) return nullptr;
        auto* t = static_cast<BinaryOpNode*>(tree);
        if ((s = find(t->rhs, pos))) return s;
        return find(t->lhs, pos);
    }
    // Plain and compound assignments share one node class and are searched right side first.
    if (tag >= kAssign && tag <= kLastAssignOp) {
        if (!from) return nullptr;
        auto* t = static_cast<AssignNode*>(tree);
        if ((s = find(t->rhs, pos))) return s;
        return find(t->lhs, pos);
    }
    // Any other tag yields nothing, and its parts are not searched.
    return nullptr;
}

}  // namespace kavo
