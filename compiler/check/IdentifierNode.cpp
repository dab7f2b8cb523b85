// IdentifierNode: resolution, use checks and code of simple names.
#include "IdentifierNode.h"

#include "ClassQualifierOperand.h"
#include "CodeGenState.h"
#include "CompilerFault.h"
#include "ConstOperand.h"
#include "Diagnostics.h"
#include "ExprSupport.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "NameResolver.h"
#include "Scope.h"
#include "Symbol.h"
#include "VariableSymbol.h"

namespace kavo {

using namespace expr;

// The symbol must not be null. Its type is copied now, so a later change of the symbol's type does
// not reach this node.
IdentifierNode::IdentifierNode(int position, Name* name, Symbol* sym)
    : IdentifierNode(position, name) {
    this->sym = sym;
    type = sym->type;
}

void IdentifierNode::checkVariableUse(int position, CheckContext* env, Symbol* s, int kinds,
                                      bool assignable) {
    auto* v = static_cast<VariableSymbol*>(s);
    // This must come before the tests below: the constant of a final is carried by the variable's
    // type, and v->type->isPrimitive() asks for it.
    NameResolver::evalFinalConstant(v);
    ClassSymbol* here = envClass(env);
    // Kinds equal to kVariable alone means the context wants a variable to assign to; a read asks
    // for more kinds and passes.
    if (kinds == KindBits::kVariable && (v->flags & SymbolFlags::kFinal) &&
        (!assignable || NameResolver::isInitCheckExempt(env, v))) {
        Diagnostics::error(position, MessageCatalog::m350, v);
    } else if (context().options.recordReferences && (v->flags & SymbolFlags::kFinal) &&
               v->type->isPrimitive() && v->owner && v->owner->kind == SymbolKinds::kClass &&
               v->owner != TypeEnvironment::predefinedClass && v->owner != here && here) {
        here->noteReference(v);
    }
    // A local of an enclosing method used inside an inner class: it is copied into the class,
    // so it must be final. Reported once per variable.
    if (v->owner && v->owner->kind == SymbolKinds::kMethod && env->scope &&
        v->owner != env->scope->owner && !(v->flags & SymbolFlags::kUsedElsewhere)) {
        // The flag is set before the final test, which is what limits the error to one per
        // variable. InnerClassFlattener also reads it to find the uses that may need rewriting.
        v->flags |= SymbolFlags::kUsedElsewhere;
        if (!(v->flags & SymbolFlags::kFinal))
            Diagnostics::error(position, MessageCatalog::m480, v);
    }
}

Type* IdentifierNode::attr(CheckContext* env, int kinds, Type* expected) {
    if (tag == TreeTags::kError) {
        sym = CompilerEnvironment::errorSymbol;
        type = anyType();
        return type;
    }
    sym = NameResolver::resolveSimpleName(position, name, env, expected->argTypes(), kinds);
    NameResolver::reportClassFileCycles(position);
    // An instance member is refused in a static context and, unless a variable alone is wanted,
    // among the arguments of a this(...) or super(...) call. The symbol is replaced by the result
    // of checkStatic, so the steps below work on that one.
    if (isInstanceMember(sym) &&
        (NameResolver::isStaticContext(env, static_cast<ClassSymbol*>(sym->owner)) ||
         (env->inCtorCall && kinds != KindBits::kVariable))) {
        sym = NameResolver::checkStatic(position, sym);
    }
    if (sym->flags & SymbolFlags::kDeprecatedClassFile) NameResolver::warnDeprecated(position, sym);
    if (sym->kind == SymbolKinds::kVariable) {
        auto* v = static_cast<VariableSymbol*>(sym);
        // A field read by an initialiser of its class before its declaration was attributed.
        if (v->varNumber == -2 && env->method == nullptr && env->scope && env->scope->owner &&
            env->scope->owner->enclosingClassOrPackage() == v->owner &&
            ((v->flags & SymbolFlags::kStatic) != 0) == env->isStatic) {
            Diagnostics::error(position, MessageCatalog::m552);
        }
        // A simple name passes true for assignable, leaving the decision about a final to
        // isInitCheckExempt.
        checkVariableUse(position, env, v, kinds, true);
    }
    type = NameResolver::checkType(position, sym->type, expected);
    return type;
}

// The order of the cases matters. A constant is tested first, so a constant field or local becomes
// a constant item with no read of the variable. null follows, because it has no symbol kind
// handled further down.
GenOperand* IdentifierNode::gen(CodeGenState*) {
    if (type->isPrimitive()) return GenOperand::makeConstOperand(type);
    if (type->tag == TypeTags::kNull) {
        CodeGenState::emitOp(1);  // aconst_null
        return GenOperand::stackOperand();
    }
    // A class name emits no code; the item just gives a later select its qualifier.
    if (sym->kind == SymbolKinds::kClass) return GenOperand::classQualifier();
    if (sym->kind == SymbolKinds::kVariable && sym->owner &&
        sym->owner->kind == SymbolKinds::kMethod) {
        auto* v = static_cast<VariableSymbol*>(sym);
        return GenOperand::makeLocalOperand(this, v->varNumber, v);
    }
    if ((sym->kind == SymbolKinds::kVariable || sym->kind == SymbolKinds::kMethod) && sym->owner &&
        sym->owner->kind == SymbolKinds::kClass) {
        // A member used by simple name gets an implicit qualifier: the class for a static one,
        // this for an instance one. Members of enclosing instances must therefore have been given
        // an explicit path by InnerClassFlattener before code is generated.
        GenOperand* qualifier = (sym->flags & SymbolFlags::kStatic)
                                    ? static_cast<GenOperand*>(GenOperand::classQualifier())
                                    : GenOperand::thisOperand();
        return qualifier->select(this, sym);
    }
    throw CompilerFault("gen");
}

}  // namespace kavo
