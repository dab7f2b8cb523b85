// NameResolver: lookups that report (simple names, package members, constructors, the
// environment-free lookups of synthesised code) and the language's access rules.
#include "AccessFailure.h"
#include "ClassFileManager.h"
#include "CompilerContext.h"
#include "CompilerUtil.h"
#include "DeclarationArena.h"
#include "Diagnostics.h"
#include "InaccessibleFailure.h"
#include "MessageCatalog.h"
#include "MethodDeclNode.h"
#include "NameResolver.h"
#include "NameResolverSupport.h"
#include "Type.h"

namespace kavo {

using namespace resolve;

// Kinds are tried in the order variable, method, type, package, and the first real symbol returns
// at once, so a variable hides a class of the same name when both kinds are asked for. Failures
// are gathered on the way and one of them is reported at the end.
Symbol* NameResolver::resolveSimpleName(int position, Name* name, CheckContext* env,
                                        const ArgTypes* argTypes, int kinds) {
    Symbol* best = nullptr;
    auto keep = [&](Symbol* r) { best = best ? lower(best, r) : r; };
    Symbol* typeAnswer = nullptr;
    if (kinds & KindBits::kVariable) {
        Symbol* r = findVariable(env, name);
        if (!isFailure(r)) return r;
        keep(r);
    }
    if (kinds & KindBits::kMethod) {
        static const ArgTypes none;
        // A null argTypes is searched as an empty argument list, while the report below still
        // receives the null.
        Symbol* r = findUnqualifiedMethod(env, name, argTypes ? *argTypes : none);
        if (!isFailure(r)) return r;
        keep(r);
    }
    if (kinds & KindBits::kClass) {
        typeAnswer = findType(env, name);
        if (!isFailure(typeAnswer)) return typeAnswer;
        keep(typeAnswer);
    }
    if (kinds & KindBits::kPackage) {
        Symbol* r = findPackage(name);
        if (!isFailure(r)) return r;
        // A plain "class missing" says less than a package that could not be reached, so the
        // package's error text is rebuilt into a failure that covers both kinds.
        if (typeAnswer && typeAnswer->kind == FailureKinds::kMissingClass &&
            r->kind == FailureKinds::kInaccessible)
            best = DeclarationArena::make<InaccessibleFailure>(
                static_cast<InaccessibleFailure*>(r)->error, KindBits::kClass | KindBits::kPackage);
    }
    // No branch ran if kinds has none of the four bits, as with kValue (16) alone. kAnyValue (20)
    // contains kVariable (4) and so takes the variable branch.
    if (!best) best = missingVariable;
    ClassSymbol* site = classOf(env);
    return access(best, position, site ? site : TypeEnvironment::predefinedClass, argTypes, name);
}

Symbol* NameResolver::selectFromPackage(int position, ClassSymbol* pkg, Name* name, int kinds,
                                        CheckContext* env) {
    Name* fullName = Symbol::qualify(name, pkg);
    auto& classes = CompilerContext::instance().classes;
    auto known = classes.find(fullName);
    // A name already in the class table is settled by its entry. An entry of an unwanted kind is
    // reported here, and the caller gets the erroneous symbol instead of a failure it would report
    // again.
    if (known != classes.end()) {
        ClassSymbol* s = known->second;
        if (s->kind & kinds) return s->kind == SymbolKinds::kClass ? findClass(env, fullName) : s;
        Diagnostics::error(position, MessageCatalog::m474, fullName);
        return errorSymbol();
    }
    Symbol* asClass = findClass(env, fullName);
    // The package lookup is worth trying only after an inaccessible class and when packages are
    // allowed; a found class or any other failure goes straight back.
    if (asClass->kind != FailureKinds::kInaccessible || !(kinds & KindBits::kPackage))
        return asClass;
    Symbol* asPackage = findPackage(fullName);
    if (asPackage->kind != FailureKinds::kInaccessible) return asPackage;
    // Both lookups were inaccessible, so the two error texts are joined and the caller's single
    // message shows both causes.
    return DeclarationArena::make<InaccessibleFailure>(
        static_cast<InaccessibleFailure*>(asClass)->error + "; " +
            static_cast<InaccessibleFailure*>(asPackage)->error,
        KindBits::kClass | KindBits::kPackage);
}

Symbol* NameResolver::resolveConstructor(int position, ClassSymbol* c, CheckContext* env,
                                         const ArgTypes& argTypes) {
    // siteExempt lifts the site condition in the protected case of isAccessible. A subclass B
    // calling a protected constructor of A from another package needs this, since the site A does
    // not inherit from B. The old value is put back on the throwing path too, because env outlives
    // this call.
    bool saved = env->siteExempt;
    env->siteExempt = true;
    Symbol* found;
    try {
        found = findMethod(env, c, CompilerUtil::initName, argTypes);
    } catch (...) {
        env->siteExempt = saved;
        throw;
    }
    env->siteExempt = saved;
    Symbol* s = access(found, position, c, &argTypes, CompilerUtil::initName);
    // The deprecation test follows access, so a failed lookup gives its error and no warning about
    // a method that was not chosen.
    if (s->kind == SymbolKinds::kMethod && (s->flags & SymbolFlags::kDeprecatedClassFile))
        warnDeprecated(position, s);
    return s;
}

Symbol* NameResolver::resolvePackage(int position, Name* fullName) {
    return accessInUnit(findPackage(fullName), position, fullName);
}

Symbol* NameResolver::resolveClass(int position, Name* fullName, CheckContext* env) {
    return accessInUnit(findClass(env, fullName), position, fullName);
}

// The null environment makes isAccessible use its public-only rule; position 0 is passed because
// no source position is given.
Symbol* NameResolver::resolveField(ClassSymbol* c, Name* name) {
    return access(findField(nullptr, c, name), 0, c, nullptr, name);
}

Symbol* NameResolver::resolveInternalMethod(ClassSymbol* c, Name* name, Type* argType) {
    const ArgTypes args{argType};
    return access(findMethod(nullptr, c, name, args), 0, c, &args, name);
}

// Cycles found while class files were read are reported first, even when s is a real symbol, since
// finding s may have read those files. The cast below relies on isFailure having accepted s.
Symbol* NameResolver::access(Symbol* s, int position, ClassSymbol* site, const ArgTypes* argTypes,
                             Name* name) {
    reportClassFileCycles(position);
    if (!isFailure(s)) return s;
    static_cast<LookupFailure*>(s)->report(position, site, argTypes, name);
    return errorSymbol();
}

// Superclass cycles met while class files were read are reported where a name led there.
void NameResolver::reportClassFileCycles(int position) {
    ClassFileManager* manager = CompilerContext::instance().classFileManager;
    if (!manager || manager->cyclicClasses.empty()) return;
    std::vector<ClassSymbol*> cyclic;
    // Swapping empties the shared list before any message is made, so each entry is reported once
    // and the loop is not disturbed if the list grows meanwhile.
    cyclic.swap(manager->cyclicClasses);
    for (ClassSymbol* c : cyclic) Diagnostics::error(position, MessageCatalog::m362, c);
}

Symbol* NameResolver::accessInUnit(Symbol* s, int position, Name* name) {
    return access(s, position, TypeEnvironment::predefinedClass, nullptr, name);
}

bool NameResolver::isAccessibleClass(CheckContext* env, ClassSymbol* c) {
    if (c->flags & SymbolFlags::kPublic) return true;
    if (!env) return false;
    ClassSymbol* pkg = unitPackage(env);
    if (c->owner == pkg) return true;
    // The owner of a nested class is not the package itself, so its outermost class is compared
    // instead.
    ClassSymbol* top = c->topLevelClass();
    return top && top->owner == pkg;
}

bool NameResolver::isAccessible(CheckContext* env, ClassSymbol* site, Symbol* s) {
    // Constructors are not inherited: the site must be the very class that declares the
    // constructor, compared by full name. A null site fails.
    if (s->name == CompilerUtil::initName &&
        (!site || !s->owner || site->fullName() != s->owner->fullName()))
        return false;
    constexpr int kAccessBits =
        SymbolFlags::kPublic | SymbolFlags::kPrivate | SymbolFlags::kProtected;
    // Without an environment there is no package or current class to compare with, so both the
    // member and the site must be public.
    if (!env)
        return (s->flags & kAccessBits) == SymbolFlags::kPublic && site &&
               isAccessibleClass(nullptr, site);
    ClassSymbol* here = classOf(env);
    switch (s->flags & kAccessBits) {
        case SymbolFlags::kPrivate:
            if (!here || !s->owner) return false;
            // Private members are shared by all classes nested in the same top-level class, in
            // both directions.
            return here == s->owner || here->topLevelClass() == s->owner->topLevelClass();
        case 0:
            return s->owner && packageOf(s->owner) == unitPackage(env);
        case SymbolFlags::kProtected:
            if (s->owner && packageOf(s->owner) == unitPackage(env)) return true;
            if (isArraySite(site)) return true;
            if (env->anonymousSuper && s->name == CompilerUtil::initName) return true;
            if (!here || !s->owner || s->owner->kind != SymbolKinds::kClass ||
                !here->inheritsFrom(static_cast<ClassSymbol*>(s->owner)))
                return false;
            // Being in a subclass of the owner is not enough; the site must inherit from the
            // current class as well. In C extending P from another package, access through a C
            // passes but access through a P fails, as P does not inherit from C.
            return env->siteExempt || (site && site->inheritsFrom(here));
        default:
            return site && isAccessibleClass(env, site);
    }
}

bool NameResolver::isMoreSpecific(CheckContext* env, ClassSymbol* site, Symbol* m1, Symbol* m2) {
    // The order of these tests matters: an inaccessible m2 loses before m1 is looked at, so the
    // answer is true when neither is accessible.
    if (!isAccessible(env, site, m2)) return true;
    if (!isAccessible(env, site, m1)) return false;
    auto isInterface = [](Symbol* owner) {
        return owner && (owner->flags & SymbolFlags::kInterface);
    };
    // Between two instance methods of classes, m1 must also be declared in m2's class or below it.
    // Static and interface methods skip this and are compared by parameters alone.
    if (!(m1->flags & SymbolFlags::kStatic) && !(m2->flags & SymbolFlags::kStatic) &&
        !isInterface(m1->owner) && !isInterface(m2->owner)) {
        if (!m1->owner || !m2->owner || m1->owner->kind != SymbolKinds::kClass ||
            m2->owner->kind != SymbolKinds::kClass ||
            !static_cast<ClassSymbol*>(m1->owner)->inheritsFrom(
                static_cast<ClassSymbol*>(m2->owner)))
            return false;
    }
    // Each parameter of m1 must fit the matching one of m2: m(String) is preferred over m(Object),
    // but not the reverse.
    return Type::allSubtypes(*m1->type->argTypes(), *m2->type->argTypes());
}

bool NameResolver::isStaticContext(CheckContext* env, ClassSymbol* c) {
    if (env->isStatic) return true;
    if (!env->outerClassEnv) return false;
    // Walking outward, meeting a class that inherits from c first means its instance is reachable;
    // meeting a static class first means the link to outer instances is cut. The loop stops before
    // the outermost environment.
    for (CheckContext* level = env; level->outerClassEnv && level->outerClassEnv->outerClassEnv;
         level = level->outerClassEnv) {
        ClassSymbol* k = classOf(level);
        if (!k) continue;
        if (k->inheritsFrom(c)) return false;
        if (k->flags & SymbolFlags::kStatic) return true;
    }
    return false;
}

bool NameResolver::isInitCheckExempt(CheckContext* env, Symbol* v) {
    if (v->type && v->type->isPrimitive()) return true;
    // Local variables need the check wherever they are used. Fields are exempt in another class,
    // when static and used from non-static code, and inside ordinary methods, which leaves
    // constructors and initialisers to be checked.
    if (!v->owner || v->owner->kind != SymbolKinds::kClass) return false;
    if (v->owner != classOf(env)) return true;
    if ((v->flags & SymbolFlags::kStatic) && !env->isStatic) return true;
    return env->method && !env->method->isConstructor();
}

}  // namespace kavo
