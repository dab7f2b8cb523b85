// NameResolverSupport: helpers the name resolver's files share (scope walks, the class and
// package of an environment, the erroneous symbol).
#pragma once

#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CompilationUnitNode.h"
#include "CompilerEnvironment.h"
#include "LookupFailure.h"
#include "Name.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo::resolve {

// Calls f(symbol) for each entry named `name` reachable from the scope's table, innermost
// first, through every scope linked behind it; f answers true to stop. Aliases stand for their
// origin. The table is walked directly, so scopes that have nested scopes can be searched too.
template <typename F>
void forEachNamed(Scope* scope, Name* name, F f) {
    if (!scope) return;
    for (Symbol* e = scope->chainOf(name); e && e->scope; e = e->nextInBucket)
        if (e->name == name && f(e->origin)) return;
}

// The first entry of the name in the scope whose kind meets kindMask, or none.
inline Symbol* firstNamed(Scope* scope, Name* name, int kindMask) {
    Symbol* found = nullptr;
    forEachNamed(scope, name, [&](Symbol* s) {
        if (!(s->kind & kindMask)) return false;
        found = s;
        return true;
    });
    return found;
}

// The class whose body the environment lies in; none at unit level.
inline ClassSymbol* classOf(const CheckContext* env) {
    if (!env || !env->classDecl || !env->classDecl->sym) return nullptr;
    return static_cast<ClassSymbol*>(env->classDecl->sym);
}

// The package of the environment's compilation unit (the root package without a unit).
inline ClassSymbol* unitPackage(const CheckContext* env) {
    if (env && env->unit && env->unit->packageSymbol) return env->unit->packageSymbol;
    return TypeEnvironment::rootPackage;
}

// The package a symbol is declared in: its owners followed up to the first package.
inline Symbol* packageOf(Symbol* s) {
    while (s && s->kind != SymbolKinds::kPackage) s = s->owner;
    return s;
}

inline bool isFailure(const Symbol* s) {
    return LookupFailure::isFailure(s);
}

// The lower-kind (more informative) of two answers; ties keep the first.
inline Symbol* lower(Symbol* kept, Symbol* other) {
    return other->kind < kept->kind ? other : kept;
}

inline Symbol* errorSymbol() {
    return CompilerEnvironment::errorSymbol;
}

inline bool isArraySite(const ClassSymbol* site) {
    return site && site->type && site->type->tag == TypeTags::kArray;
}

}  // namespace kavo::resolve
