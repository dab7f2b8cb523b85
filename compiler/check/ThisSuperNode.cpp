// ThisSuperNode: this and super, plain or qualified, and the target of this(...)/super(...).
#include "ThisSuperNode.h"

#include <string>

#include "CompilationUnitNode.h"
#include "Diagnostics.h"
#include "ExprSupport.h"
#include "MessageCatalog.h"
#include "Name.h"
#include "NameResolver.h"
#include "NewInstanceNode.h"
#include "Symbol.h"

namespace kavo {

using namespace expr;

// Gives this and super their meaning, either as a value or as the target of a constructor call. It
// settles which class is meant, rejects uses where no instance is available, and then yields that
// class's type or resolves a constructor. The type stays erroneous unless one of these succeeds,
// and generation tells the two uses apart by whether a constructor was stored.
Type* ThisSuperNode::attr(CheckContext* env, int kinds, Type* expected) {
    const bool ctorCall = kinds == KindBits::kConstructorCall;
    const char16_t* word = tag == TreeTags::kSuper ? u"super" : u"this";
    ClassSymbol* c = envClass(env);
    Type* ct = c ? c->type : anyType();
    // Outside a constructor call the qualifier names a class; within one it is an outer instance,
    // attributed as a value further down.
    if (qualifier && !ctorCall) {
        ct = qualifier->attr(env, KindBits::kClass, anythingType());
        c = isErroneous(ct) ? nullptr : ct->typeSymbol;
    }
    type = anyType();
    if (!isErroneous(ct) && c) {
        // While constructor arguments are evaluated, the object itself does not exist yet. An
        // enclosing class's instance does, so Outer.this passes.
        if (env->inCtorCall && c == envClass(env)) {
            Diagnostics::error(position, MessageCatalog::m310, word);
        } else if (NameResolver::isStaticContext(env, c)) {
            if (qualifier && !ctorCall) {
                Diagnostics::error(position, MessageCatalog::m303,
                                   c->fullName()->toString() + u"." + word);
            } else {
                Diagnostics::error(position, MessageCatalog::m303, word);
            }
        } else {
            // Done after the checks above, which concern the class itself; from here on both the
            // type and the constructor lookup use the superclass.
            if (tag == TreeTags::kSuper && c->superclass) c = c->superclass;
            if (ctorCall) {
                std::vector<Type*> argTypes;
                // Copied, because the outer instance's argument is added to this list.
                if (const auto* given = expected->argTypes()) argTypes = *given;
                Type* outerType = nullptr;
                bool ok = true;
                if (qualifier) {
                    outerType = qualifier->attr(env, KindBits::kAnyValue, anythingType());
                    ok = !isErroneous(outerType);
                }
                if (ok)
                    ok = NewInstanceNode::addOuterArgument(position, env, c, qualifier, outerType,
                                                           argTypes);
                // An erroneous argument was reported: no constructor is chosen, so the call
                // joins no constructor cycle.
                for (Type* a : argTypes) ok = ok && !isErroneous(a);
                if (ok) {
                    constructor = NameResolver::resolveConstructor(position, c, env, argTypes);
                    type = constructor->type;
                }
            } else if (NameResolver::checkKinds(position, KindBits::kAnyValue, kinds)) {
                type = NameResolver::checkType(position, c->type, expected);
            }
        }
    }
    if (qualifier && env->unit) env->unit->needsFlattening = 1;
    return type;
}

GenOperand* ThisSuperNode::gen(CodeGenState*) {
    // The constructor already belongs to the right class, so this(...) and super(...) share one
    // form of call.
    if (constructor) return GenOperand::superOperand()->select(this, constructor);
    return tag == TreeTags::kSuper ? GenOperand::superOperand() : GenOperand::thisOperand();
}

}  // namespace kavo
