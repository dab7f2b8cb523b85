// CheckContext: making unit environments and environments nested for inner trees.
#include "CheckContext.h"

#include "ClassDeclNode.h"
#include "CompilationUnitNode.h"
#include "Scope.h"
#include "Symbol.h"
#include "TreeTags.h"

namespace kavo {

void CheckContext::init(TreeNode* unitTree, Symbol* scopeOwner) {
    outer = nullptr;
    outerClassEnv = nullptr;
    decl = nullptr;
    method = nullptr;
    classDecl = nullptr;
    tree = unitTree;
    // The tag is tested before the cast; a null tree or a root of another kind leaves unit null,
    // which ClassDeclNode::enter would dereference.
    unit = unitTree && unitTree->tag == TreeTags::kCompilationUnit
               ? static_cast<CompilationUnitNode*>(unitTree)
               : nullptr;
    scope = new Scope(nullptr, scopeOwner);
    thrown = nullptr;
    isStatic = false;
    inCtorCall = false;
    siteExempt = false;
    anonymousSuper = false;
}

// The copy is a snapshot: later changes to outerEnv's fields don't reach it. Inherited fields such
// as classDecl and isStatic stay until the caller resets them, as ClassDeclNode::enter does.
void CheckContext::derive(CheckContext* outerEnv, TreeNode* newTree) {
    *this = *outerEnv;
    // Must follow the copy, which would otherwise leave outerEnv's own outer here;
    // completeIfPending gets back to the declaring environment through this link.
    outer = outerEnv;
    tree = newTree;
}

void CheckContext::deriveWithScope(CheckContext* outerEnv, TreeNode* newTree, Scope* newScope) {
    derive(outerEnv, newTree);
    scope = newScope;
}

// Tests this environment's own tree only, so one derived for a method inside an interface answers
// false.
bool CheckContext::isInterfaceBody() const {
    return tree && tree->tag == TreeTags::kClassDecl &&
           (static_cast<ClassDeclNode*>(tree)->mods & SymbolFlags::kInterface);
}

CheckContext* CheckContext::makeInit(TreeNode* unitTree, Symbol* scopeOwner) {
    auto* env = new CheckContext();
    env->init(unitTree, scopeOwner);
    return env;
}

CheckContext* CheckContext::makeDerived(CheckContext* outerEnv, TreeNode* newTree) {
    auto* env = new CheckContext();
    env->derive(outerEnv, newTree);
    return env;
}

CheckContext* CheckContext::makeDerivedWithScope(CheckContext* outerEnv, TreeNode* newTree,
                                                 Scope* newScope) {
    auto* env = new CheckContext();
    env->deriveWithScope(outerEnv, newTree, newScope);
    return env;
}

}  // namespace kavo
