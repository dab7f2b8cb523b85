// TreeFactory: the make operations, the simple-name test, and the array and name helpers.
#include "TreeFactory.h"

#include <string>

#include "ArrayTypeNode.h"
#include "AssignNode.h"
#include "BlockNode.h"
#include "CheckContext.h"
#include "ClassNaming.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "ExprStatementNode.h"
#include "IdentifierNode.h"
#include "MethodCallNode.h"
#include "MethodDeclNode.h"
#include "Name.h"
#include "QueueList.h"
#include "ReturnNode.h"
#include "Scope.h"
#include "SelectNode.h"
#include "TextCodec.h"
#include "ThisSuperNode.h"
#include "Type.h"
#include "TypeIdentNode.h"
#include "TypeList.h"
#include "UnaryOpNode.h"
#include "VarDeclNode.h"

namespace kavo {

// Builds syntax trees for code that has no source text of its own, stamping each new node with the
// factory's current `position`, so callers set that first with setPos. The larger makers are
// composed from the small ones: a forwarding constructor, for instance, goes through makeParams,
// makeSuperCall and makeMethodDecl. Type trees depend on more than the type, since
// canUseSimpleName consults the shared factory's `unit` to choose between a short and a full name.
// The static names here stay null until init has run, so it must come before any use of them.
Name* TreeFactory::dollarName = nullptr;
Name* TreeFactory::this0Name = nullptr;
Name* TreeFactory::valPrefixName = nullptr;

void TreeFactory::init() {
    dollarName = Name::internByteArray(std::string_view("$"));
    this0Name = Name::internByteArray(std::string_view("this0"));
    valPrefixName = Name::internByteArray(std::string_view("val$"));
}

// Made on the first call and kept from then on. Its position, unit and current class are seen by
// every user of the shared factory, so code that changes them temporarily should put back the
// value that setPos or setCurrentClass answered.
TreeFactory* TreeFactory::shared() {
    static TreeFactory* factory = new TreeFactory(0);
    return factory;
}

Name* TreeFactory::paramName(int n) {
    return Name::internByteArray("x$" + std::to_string(n));
}

VarDeclNode* TreeFactory::makeVarDecl(Name* name, int mods, TreeNode* varType, TreeNode* init) {
    return new VarDeclNode(position, mods, name, varType, init);
}

TreeNode* TreeFactory::makeExprStatement(TreeNode* expr) {
    return new ExprStatementNode(position, expr);
}

TreeNode* TreeFactory::makeReturn(TreeNode* expr) {
    return new ReturnNode(position, expr);
}

TreeNode* TreeFactory::makeAssign(TreeNode* target, TreeNode* value) {
    return new AssignNode(position, TreeTags::kAssign, target, value);
}

// The tag goes into the node unchanged, so it must already be the compound one: for "+=" that is
// kPlus + kAssignOpOffset, 44 + 12 = 56, not 44.
TreeNode* TreeFactory::makeAssignOp(int tag, TreeNode* target, TreeNode* value) {
    return new AssignNode(position, tag, target, value);
}

TreeNode* TreeFactory::makeUnary(int tag, TreeNode* operand) {
    return new UnaryOpNode(position, tag, operand);
}

TreeNode* TreeFactory::makeCall(TreeNode* method, std::vector<TreeNode*> args) {
    return new MethodCallNode(position, method, std::move(args));
}

MethodDeclNode* TreeFactory::makeMethodDecl(Name* name, int mods, TreeNode* resultType,
                                            std::vector<VarDeclNode*> params,
                                            std::vector<TreeNode*> thrown,
                                            std::vector<TreeNode*> stats) {
    return new MethodDeclNode(position, TreeTags::kMethodDecl, mods, name, std::move(params),
                              resultType, std::move(thrown), makeBlock(0, std::move(stats)));
}

TreeNode* TreeFactory::makeBlock(int flags, std::vector<TreeNode*> stats) {
    // A synthesised block has no closing brace in the source, so the one position serves as both
    // its start and its end.
    BlockNode* block = new BlockNode(position, position, std::move(stats));
    block->flags = flags;
    return block;
}

TreeNode* TreeFactory::makeArrayType(TreeNode* elemType) {
    return new ArrayTypeNode(position, elemType);
}

TreeNode* TreeFactory::makeSelect(TreeNode* qualifier, Name* name) {
    return new SelectNode(position, qualifier, name);
}

TreeNode* TreeFactory::makeIdent(Name* name) {
    return new IdentifierNode(position, name);
}

TreeNode* TreeFactory::makeIdentOf(Name* name) {
    return makeIdent(name);
}

TreeNode* TreeFactory::makeTypeIdent(Name* name) {
    return new TypeIdentNode(position, name);
}

TreeNode* TreeFactory::makeThisOrSuper(int tag, TreeNode* qualifier) {
    return new ThisSuperNode(position, tag, qualifier);
}

TreeNode* TreeFactory::makeThis() {
    return makeThisOrSuper(TreeTags::kThis, nullptr);
}

TreeNode* TreeFactory::makeSuper() {
    return makeThisOrSuper(TreeTags::kSuper, nullptr);
}

// Splits at the last dot and recurses on the left part, which makes the selections nest to the
// left. For "java.lang.String" the last dot is at 9, so "String" is selected from the tree of
// "java.lang", which is "lang" selected from the identifier "java".
TreeNode* TreeFactory::makeQualifiedName(Name* name) {
    int32_t dot = name->lastIndexOf('.');
    if (dot < 0) return makeIdent(name);
    return makeSelect(makeQualifiedName(name->substring(0, dot)),
                      name->substring(dot + 1, name->length()));
}

// Climbs the owners as long as they are classes, so Inner inside Middle inside Outer becomes
// Outer.Middle.Inner. The outermost class is given by its `name` alone, whatever canUseSimpleName
// would say.
TreeNode* TreeFactory::makeClassRef(ClassSymbol* c) {
    if (c->owner != nullptr && c->owner->kind == SymbolKinds::kClass)
        return makeSelect(makeClassRef(static_cast<ClassSymbol*>(c->owner)),
                          ClassNaming::simpleNameOf(c->name, c->fullName()));
    return makeIdent(c->name);
}

TreeNode* TreeFactory::makeTypeTree(Type* type) {
    switch (type->tag) {
        case TypeTags::kByte:
        case TypeTags::kChar:
        case TypeTags::kShort:
        case TypeTags::kInt:
        case TypeTags::kLong:
        case TypeTags::kFloat:
        case TypeTags::kDouble:
        case TypeTags::kBoolean:
        case TypeTags::kVoid:
            return makeTypeIdent(type->typeSymbol->name);
        case TypeTags::kClass:
            // The short name is used only where it would resolve to this very class; otherwise the
            // full name is spelled out, so that another class of the same simple name cannot
            // capture the reference.
            if (canUseSimpleName(type->typeSymbol)) return makeIdent(type->typeSymbol->name);
            return makeQualifiedName(type->typeSymbol->fullName());
        case TypeTags::kArray:
            // Recurses once per dimension: int[][] gives an array type of an array type of the
            // type identifier int.
            return makeArrayType(makeTypeTree(type->elementType()));
        default:
            throw CompilerFault("unexpected type: " + TextCodec::toUtf8(type->toString()));
    }
}

std::vector<TreeNode*> TreeFactory::makeTypeTrees(const std::vector<Type*>& types) {
    std::vector<TreeNode*> trees;
    trees.reserve(types.size());
    for (Type* t : types) trees.push_back(makeTypeTree(t));
    return trees;
}

std::vector<TreeNode*> TreeFactory::makeTypeTreesOfList(TypeList* types) {
    std::vector<TreeNode*> trees;
    // A null list is the empty list, so it yields an empty vector.
    for (TypeList* l = types; l != nullptr; l = l->tail) trees.push_back(makeTypeTree(l->head));
    return trees;
}

std::vector<TreeNode*> TreeFactory::makeIdents(const std::vector<TreeNode*>& named) {
    std::vector<TreeNode*> idents;
    idents.reserve(named.size());
    // Each tree must be of a kind that overrides denotedName, because the base version answers
    // null.
    for (TreeNode* t : named) idents.push_back(makeIdent(t->denotedName()));
    return idents;
}

std::vector<VarDeclNode*> TreeFactory::makeParams(const std::vector<Type*>& types) {
    std::vector<VarDeclNode*> params;
    params.reserve(types.size());
    for (size_t i = 0; i < types.size(); i++)
        params.push_back(
            makeVarDecl(paramName(static_cast<int>(i)), 0, makeTypeTree(types[i]), nullptr));
    return params;
}

// With parameters x$0, x$1, x$2 this gives super(x$0, x$1, x$2), or x$0.super(x$1, x$2) when
// outerFirst is set. With outerFirst but no parameters it falls back to an unqualified super().
TreeNode* TreeFactory::makeSuperCall(bool outerFirst, const std::vector<VarDeclNode*>& params) {
    TreeNode* qualifier = nullptr;
    std::vector<TreeNode*> args(params.begin(), params.end());
    if (outerFirst && !args.empty()) {
        qualifier = makeIdent(args.front()->denotedName());
        args.erase(args.begin());
    }
    // At this point args still holds the parameter declarations; makeIdents replaces them with new
    // identifiers, since a call must refer to the parameters and not contain their declarations.
    return makeExprStatement(
        makeCall(makeThisOrSuper(TreeTags::kSuper, qualifier), makeIdents(args)));
}

MethodDeclNode* TreeFactory::makeForwardingConstructor(int access, bool outerFirst,
                                                       const std::vector<Type*>& types) {
    std::vector<VarDeclNode*> params = makeParams(types);
    // Must come before params is moved into the method declaration, because the call's arguments
    // are read from it.
    TreeNode* body = makeSuperCall(outerFirst, params);
    // Only the low three bits of access are kept, so 9 becomes 1. The result type is null because
    // a constructor has none.
    return makeMethodDecl(CompilerUtil::initName, access & 7, nullptr, std::move(params), {},
                          {body});
}

TreeNode* TreeFactory::makeResultStatement(TreeNode* expr, Type* type) {
    if (type->tag == TypeTags::kVoid) return makeExprStatement(expr);
    return makeReturn(expr);
}

// The first scope that holds the name decides: the class must be its only entry of that name.
bool TreeFactory::canUseSimpleName(ClassSymbol* c) {
    // Reads the shared factory's unit even when called from another factory. Without a unit the
    // answer is no, which makes makeTypeTree write full names.
    CompilationUnitNode* unit = shared()->unit;
    if (unit == nullptr) return false;
    // The order is that of Java's shadowing: the unit's own scope, then single-type imports, then
    // on-demand imports.
    Scope* scopes[] = {unit->env != nullptr ? unit->env->scope : nullptr, unit->namedScope,
                       unit->onDemandScope};
    for (Scope* scope : scopes) {
        if (scope == nullptr) continue;
        Symbol* e = scope->lookup(c->name);
        // An entry without a scope marks a failed lookup, so the search moves on to the next
        // scope.
        if (e->scope == nullptr) continue;
        // A second entry under the same name would make the simple name ambiguous, so it counts as
        // no. Later scopes are not consulted, because the entry found here hides theirs.
        return e->origin->fullName() == c->fullName() && e->nextSameName()->scope == nullptr;
    }
    return false;
}

std::vector<TreeNode*> TreeFactory::listToArray(const QueueList& list) {
    std::vector<TreeNode*> out;
    // The cast is unchecked, so the queue must hold nothing but trees.
    for (ListNode* n = list.head; n; n = n->next) out.push_back(static_cast<TreeNode*>(n->value));
    return out;
}

}  // namespace kavo
