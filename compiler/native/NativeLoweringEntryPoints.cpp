// NativeLowering's runtime entry points: their lookup (the class's own with -unsafe), the names
// of the array allocators, and the check, before a unit is lowered, that the runtime class has
// every entry point the unit's code needs.
#include <functional>
#include <vector>

#include "ArrayIndexNode.h"
#include "ArrayInitNode.h"
#include "AssignNode.h"
#include "BinaryOpNode.h"
#include "BlockNode.h"
#include "CaseLabelNode.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerContext.h"
#include "Diagnostics.h"
#include "DoWhileNode.h"
#include "ExprStatementNode.h"
#include "ForNode.h"
#include "IfNode.h"
#include "LabelNode.h"
#include "MessageCatalog.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "Name.h"
#include "NameResolver.h"
#include "NativeLowering.h"
#include "NativeTransformer.h"
#include "NewArrayNode.h"
#include "NewInstanceNode.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SelectNode.h"
#include "SwitchNode.h"
#include "ThrowNode.h"
#include "TryNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "TypeTestNode.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"
#include "WhileNode.h"

namespace kavo {

// Resolves runtime routines by name and checks ahead of lowering that they exist. checkEntryPoints
// walks the method bodies of each class in a unit, and visit records in a Needs list every routine
// that allocation there will call, next to those for class initialisation. Each entry is then
// looked up through entryPoint, the lookup that lowering itself uses for allocators. A missing
// routine thus becomes a diagnostic here, where the lowering methods would only fail an internal
// check. The names recorded by visit must therefore stay in step with those the lowering methods
// ask for.
Symbol* NativeLowering::entryPoint(Name* name, Type* ownType) {
    CompilerContext& cx = CompilerContext::instance();
    // Gives null for a missing class, a class without a member scope, and a member that is not a
    // method, so callers have a single failure value to test.
    auto method = [&](ClassSymbol* c) -> Symbol* {
        if (c == nullptr || c->members == nullptr) return nullptr;
        Symbol* s = NameResolver::lookupMember(c, name);
        return s != nullptr && s->kind == SymbolKinds::kMethod ? s : nullptr;
    };
    // Only a class type can supply its own routine, and only under the unsafe option. If it has
    // none, the lookup falls through to the runtime class. A null ownType goes straight there.
    if (cx.options.unsafe && ownType != nullptr && ownType->tag == TypeTags::kClass)
        if (Symbol* own = method(ownType->typeSymbol)) return own;
    return method(cx.runtimeClass);
}

// Makes the name from the dimension count and a letter for the element. References take 'a';
// primitives index the literal by the base-2 logarithm of their size, which must lie in 0 to 3.
// One dimension of 4-byte elements has index 2 and gives java_alloc_array_1w; two dimensions of
// 8-byte elements give java_alloc_array_2d.
Name* NativeLowering::arrayEntryName(int dimensions, Type* element) {
    char letter = element->tag >= TypeTags::kClass
                      ? 'a'
                      : "bhwd"[NativeTransformer::elementSizeLog2(element)];
    return Name::internByteArray("java_alloc_array_" + std::to_string(dimensions) + letter);
}

namespace {

// The entry points a unit's classes call, each with the type whose own routine -unsafe prefers.
struct Needs {
    std::vector<std::pair<Name*, Type*>> entries;
    // Drops exact repeats, comparing names and types by pointer. The same name with another type
    // stays a separate entry, because under the unsafe option each type may resolve to a routine
    // of its own.
    void add(Name* name, Type* own) {
        for (const auto& e : entries)
            if (e.first == name && e.second == own) return;
        entries.emplace_back(name, own);
    }
};

void visitAll(const std::vector<TreeNode*>& trees, Needs& needs);

// Walks a tree depth first and records what its allocations need. Null is accepted, so optional
// children such as an else part or a finalizer can be passed without a test. A new kind of node
// that holds expressions needs a case here, or allocations beneath it go unrecorded.
void visit(TreeNode* tree, Needs& needs) {
    if (tree == nullptr) return;
    const NativeLowering::Names& n = NativeLowering::names();
    switch (tree->tag) {
        case TreeTags::kSelect: visit(static_cast<SelectNode*>(tree)->selected, needs); break;
        case TreeTags::kVarDecl: visit(static_cast<VarDeclNode*>(tree)->init, needs); break;
        // A conditional expression and an if statement share one node class, so one case serves
        // both.
        case TreeTags::kConditional:
        case TreeTags::kIf: {
            auto* node = static_cast<IfNode*>(tree);
            visit(node->cond, needs);
            visit(node->thenPart, needs);
            visit(node->elsePart, needs);
            break;
        }
        case TreeTags::kCall: {
            auto* node = static_cast<MethodCallNode*>(tree);
            visit(node->method, needs);
            visitAll(node->args, needs);
            break;
        }
        case TreeTags::kIndex:
            visit(static_cast<ArrayIndexNode*>(tree)->indexed, needs);
            visit(static_cast<ArrayIndexNode*>(tree)->index, needs);
            break;
        case TreeTags::kNewInstance:
            // Records the same name and type that lowerNewInstance passes to entryPoint.
            needs.add(n.javaAlloc, tree->type);
            visitAll(static_cast<NewInstanceNode*>(tree)->args, needs);
            break;
        case TreeTags::kNewArray: {
            auto* node = static_cast<NewArrayNode*>(tree);
            // The element type, not the array type, is recorded as the owner, matching
            // lowerNewArray. A primitive element does no harm there, since entryPoint considers
            // only class types.
            Type* element = tree->type->elementType();
            needs.add(NativeLowering::arrayEntryName(static_cast<int>(node->dims.size()), element),
                      element);
            visitAll(node->dims, needs);
            break;
        }
        case TreeTags::kArrayInit: {
            Type* element = tree->type->elementType();
            // The owner is null because lowerArrayInit looks for these two routines in the runtime
            // class alone, even under the unsafe option.
            needs.add(element->tag >= TypeTags::kClass ? n.allocObjArrayConstr
                                                       : n.allocArrayConstr,
                      nullptr);
            visitAll(static_cast<ArrayInitNode*>(tree)->elems, needs);
            break;
        }
        case TreeTags::kDoWhile:
            visit(static_cast<DoWhileNode*>(tree)->body, needs);
            visit(static_cast<DoWhileNode*>(tree)->cond, needs);
            break;
        case TreeTags::kWhile:
            visit(static_cast<WhileNode*>(tree)->cond, needs);
            visit(static_cast<WhileNode*>(tree)->body, needs);
            break;
        case TreeTags::kFor: {
            auto* node = static_cast<ForNode*>(tree);
            visitAll(node->init, needs);
            visit(node->cond, needs);
            visitAll(node->step, needs);
            visit(node->body, needs);
            break;
        }
        case TreeTags::kReturn: visit(static_cast<ReturnNode*>(tree)->expr, needs); break;
        case TreeTags::kThrow: visit(static_cast<ThrowNode*>(tree)->expr, needs); break;
        case TreeTags::kLabelled: visit(static_cast<LabelNode*>(tree)->body, needs); break;
        case TreeTags::kBlock: visitAll(static_cast<BlockNode*>(tree)->stats, needs); break;
        // Both statements use the try node. Each catch clause is a method declaration, of which
        // only the body is walked.
        case TreeTags::kTry:
        case TreeTags::kSynchronized: {
            auto* node = static_cast<TryNode*>(tree);
            visit(node->body, needs);
            for (MethodDeclNode* clause : node->catchers) visit(clause->body, needs);
            visit(node->finalizer, needs);
            break;
        }
        case TreeTags::kSwitch: {
            auto* node = static_cast<SwitchNode*>(tree);
            visit(node->selector, needs);
            for (CaseLabelNode* clause : node->cases) visitAll(clause->stats, needs);
            break;
        }
        case TreeTags::kExprStatement:
            visit(static_cast<ExprStatementNode*>(tree)->expr, needs);
            break;
        case TreeTags::kMethodDecl: visit(static_cast<MethodDeclNode*>(tree)->body, needs); break;
        case TreeTags::kInstanceOf:
        case TreeTags::kCast: visit(static_cast<TypeTestNode*>(tree)->expr, needs); break;
        default:
            // These tests rely on the numeric order of the tags: each range must hold only
            // operators of the node class it is cast to. A tag inserted into the wrong range would
            // make the static_cast read a different node type.
            if (tree->tag >= TreeTags::kOr && tree->tag <= TreeTags::kMod) {
                visit(static_cast<BinaryOpNode*>(tree)->lhs, needs);
                visit(static_cast<BinaryOpNode*>(tree)->rhs, needs);
            } else if (tree->tag >= TreeTags::kAssign && tree->tag <= TreeTags::kLastAssignOp) {
                visit(static_cast<AssignNode*>(tree)->lhs, needs);
                visit(static_cast<AssignNode*>(tree)->rhs, needs);
            } else if (tree->tag >= TreeTags::kPos && tree->tag <= TreeTags::kPostDec) {
                visit(static_cast<UnaryOpNode*>(tree)->operand, needs);
            }
            // Names, this and super, literals: nothing to allocate.
            break;
    }
}

void visitAll(const std::vector<TreeNode*>& trees, Needs& needs) {
    for (TreeNode* t : trees) visit(t, needs);
}

}  // namespace

// Gathers the needs of all classes in the unit first and looks them up afterwards, so one run
// reports every missing name. Returns false if at least one is missing.
bool NativeLowering::checkEntryPoints(CompilationUnitNode* unit) {
    CompilerContext& cx = CompilerContext::instance();
    Needs needs;
    for (TreeNode* def : unit->defs) {
        if (!isClassDeclaration(def)) continue;
        auto* decl = static_cast<ClassDeclNode*>(def);
        // The class must already have its symbol and member scope, as both are read below without
        // a test.
        auto* c = static_cast<ClassSymbol*>(decl->sym);
        // Every class initialiser's prologue: the table's initialisation, the static roots.
        needs.add((c->flags & SymbolFlags::kInterface) != 0 ? names_.initInterface
                                                            : names_.initClass,
                  nullptr);
        // Static fields come from the member scope. Only those of reference type count, and
        // however many there are, add keeps a single declareRoot entry.
        for (Symbol* m = c->members->elements(); m; m = m->nextInScope)
            if (m->kind == SymbolKinds::kVariable && (m->flags & SymbolFlags::kStatic) != 0 &&
                m->type->tag >= TypeTags::kClass)
                needs.add(names_.declareRoot, nullptr);
        for (TreeNode* member : decl->body->stats)
            if (member->tag == TreeTags::kMethodDecl) visit(member, needs);
    }
    bool complete = true;
    std::vector<Name*> reported;
    for (const auto& [name, own] : needs.entries) {
        if (entryPoint(name, own) != nullptr) continue;
        // Two entries can share a name under different types. If new A() and new B() both lack an
        // allocator, the list holds two entries but one error is reported.
        bool seen = false;
        for (Name* r : reported) seen = seen || r == name;
        if (seen) continue;
        reported.push_back(name);
        // The source is set once, just before the first error, while complete is still true. A
        // unit with nothing missing leaves the current source alone.
        if (complete) Diagnostics::setCurrentSource(unit->source);
        complete = false;
        // Without a runtime class there is no symbol to print, so the message falls back on a
        // fixed class name.
        std::u16string where = cx.runtimeClass != nullptr
                                   ? u" in " + cx.runtimeClass->toString()
                                   : std::u16string(u" in class tessaly.bin.runtime");
        Diagnostics::error(0, MessageCatalog::m313, name->toString(), where);
    }
    return complete;
}

}  // namespace kavo
