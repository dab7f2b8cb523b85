// ExprSupport: small helpers the expression nodes share (environment class, erroneous types,
// the predefined environment, conversion of a generated value to a target type).
#pragma once

#include "CheckContext.h"
#include "ClassDeclNode.h"
#include "ClassSymbol.h"
#include "CompilerContext.h"
#include "GenOperand.h"
#include "TreeNode.h"
#include "Type.h"
#include "TypeTags.h"

namespace kavo::expr {

// The class whose code the environment checks; none at unit level.
inline ClassSymbol* envClass(CheckContext* env) {
    return env && env->classDecl ? static_cast<ClassSymbol*>(env->classDecl->sym) : nullptr;
}

inline CompilerContext& context() {
    return CompilerContext::instance();
}

inline Type* anyType() {
    return TypeEnvironment::anyType;
}

inline Type* anythingType() {
    return TypeEnvironment::anythingType;
}

inline bool isErroneous(Type* t) {
    return t == nullptr || t->tag == TypeTags::kAny;
}

// A member of a class (variable or method) that is no static member.
inline bool isInstanceMember(Symbol* s) {
    return (s->kind == SymbolKinds::kVariable || s->kind == SymbolKinds::kMethod) && s->owner &&
           s->owner->kind == SymbolKinds::kClass && !(s->flags & SymbolFlags::kStatic);
}

// The tree generated, converted from its type to `to` and loaded.
inline GenOperand* genConverted(TreeNode* tree, Type* to, CodeGenState* state) {
    GenOperand* item = tree->gen(state);
    return item->coerceRef(tree->type, to)->load(to);
}

}  // namespace kavo::expr
