// VarDeclNode: the complete, attribution and generation steps of fields, parameters and locals.
#include "VarDeclNode.h"

#include "AssignNode.h"
#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CodeGenState.h"
#include "CompileArena.h"
#include "CompilerContext.h"
#include "CompilerEnvironment.h"
#include "Diagnostics.h"
#include "ExprStatementNode.h"
#include "GenOperand.h"
#include "IdentifierNode.h"
#include "LocalOperand.h"
#include "MessageCatalog.h"
#include "NameResolver.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"
#include "VariableSymbol.h"

namespace kavo {

namespace {

bool ownedByClass(const Scope* scope) {
    return scope && scope->owner && scope->owner->kind == SymbolKinds::kClass;
}

}  // namespace

void VarDeclNode::complete(CheckContext* env) {
    this->env = env;
    if (tag == TreeTags::kError) {
        sym = CompilerEnvironment::errorSymbol;
        return;
    }
    const bool field = ownedByClass(env->scope);
    const int flags = NameResolver::checkModifiers(position, mods, env, 0x19, field ? 0xDF : 0x10);
    Type* t = varType->attr(env, SymbolKinds::kClass, TypeEnvironment::anythingType);
    t = NameResolver::checkNonVoid(varType->position, t);
    auto* v = new VariableSymbol(flags, name, t, env->scope->owner);
    v->position = position;
    if ((flags & SymbolFlags::kFinal) && init) {
        v->constantInit = this;
        // The symbol outlives the compile; its tree does not.
        CompileArena::clearOnRelease(v->constantInit);
    }
    sym = v;
    if (!NameResolver::checkDuplicate(position, v, env->scope)) return;
    env->scope->enter(v);
    // A local may not redeclare a local or parameter of an enclosing block of the same method;
    // the walk stops at the first scope that a class owns (fields may be hidden).
    for (Symbol* e = env->scope->lookup(name); e->scope && !ownedByClass(e->scope);
         e = e->nextSameName()) {
        if (e != v && e->origin != v) {
            Diagnostics::error(position, MessageCatalog::m469, e->origin, e->origin->ownerSuffix());
            break;
        }
    }
}

Type* VarDeclNode::attr(CheckContext* env, int, Type* expected) {
    if (!sym) complete(env);
    auto* v = dynamic_cast<VariableSymbol*>(sym);
    if (tag != TreeTags::kError && v && init) {
        CheckContext* initEnv = env;
        Scope* fieldScope = nullptr;
        if (v->owner && v->owner->kind == SymbolKinds::kClass) {
            // A field initialiser runs in a scope of its own below the class's signature scope.
            ClassDeclNode* cd = env->classDecl;
            fieldScope = cd->completing->nest();
            fieldScope->owner = v->owner;
            initEnv = CheckContext::makeDerivedWithScope(env, this, fieldScope);
            initEnv->isStatic = env->isInterfaceBody() || (v->flags & SymbolFlags::kStatic) != 0;
        }
        Type* t = init->attr(initEnv, 20, v->type);
        if (v->constantInit) {
            v->constantInit = nullptr;
            if (t && t->isPrimitive()) v->type = t->constantAs(v->type->tag);
        }
        if (fieldScope) fieldScope->unlink();
    }
    if (v) v->varNumber = -1;
    type = expected;
    return type;
}

GenOperand* VarDeclNode::gen(CodeGenState*) {
    auto* v = dynamic_cast<VariableSymbol*>(sym);
    if (!v || !v->owner || v->owner->kind != SymbolKinds::kMethod) return GenOperand::noneOperand();
    v->varNumber = CodeGenState::newLocal(v->type);
    CodeGenState::registerLocal(v);
    CodeGenState::markUnassigned(v->varNumber);
    if (init && !v->type->isPrimitive()) {
        CodeGenState::beginStatement(position);
        if (CompilerContext::instance().options.recordReferences) {
            const int tt = v->type->tag;
            if (tt == TypeTags::kClass || tt == TypeTags::kArray || tt == TypeTags::kMethod)
                CodeGenState::poolIndex(v->type, position);
        }
        GenOperand* item = init->gen(nullptr);
        item = item->coerceRef(init->type, v->type);
        item->load(v->type);
        // A debugger expression has no slot for a new local: 801 there.
        GenOperand::makeReportingLocalOperand(this, v->varNumber)->store(v->type);
    }
    return GenOperand::noneOperand();
}

TreeNode* VarDeclNode::makeInitStatement() {
    // A constant field is stored as a plain variable of its type, so that the target is the
    // field itself and not its constant value.
    Type* t = sym->type;
    if (t->isPrimitive() && t->typeSymbol && t->typeSymbol->type) t = t->typeSymbol->type;
    auto* target = new IdentifierNode(position, name, sym);
    target->type = t;
    auto* assign = new AssignNode(init->position, TreeTags::kAssign, target, init, t);
    return new ExprStatementNode(init->position, assign, t);
}

}  // namespace kavo
