// NameResolver: lookups of variables, fields, methods, types, classes and packages; every lookup
// answers a symbol or the lowest failure it met and reports nothing.
#include "NameResolver.h"

#include "AccessFailure.h"
#include "AmbiguityFailure.h"
#include "ClassFileManager.h"
#include "CompilerContext.h"
#include "DeclarationArena.h"
#include "IOFault.h"
#include "InaccessibleFailure.h"
#include "NameResolverSupport.h"
#include "Type.h"

namespace kavo {

using namespace resolve;

// Resolves names as seen from a check context. The unqualified lookups walk outward through
// outerClassEnv, hand the class of each level to the lookups for a single class, and then turn to
// the predefined class or, for types, to the scopes of the compilation unit. Failures are symbols
// too, so a result has to be tested with isFailure before it is used, and a failed step is usually
// kept and merged by lower while the search goes on. The three shared "missing" failures start out
// null, so initStatics must run before the first lookup.
LookupFailure* NameResolver::missingVariable = nullptr;
LookupFailure* NameResolver::missingMethod = nullptr;
LookupFailure* NameResolver::missingClass = nullptr;

void NameResolver::initStatics() {
    // The three failures are made together, so testing one is enough to make repeated calls
    // harmless.
    if (missingVariable) return;
    missingVariable = new LookupFailure(FailureKinds::kMissingVariable);
    missingMethod = new LookupFailure(FailureKinds::kMissingMethod);
    missingClass = new LookupFailure(FailureKinds::kMissingClass);
    Name::dotJava();
}

namespace {

ClassSymbol* predefinedClass() {
    return TypeEnvironment::predefinedClass;
}

// A null class gives a null scope, so callers can pass on a superclass or predefined class that
// may be absent.
Scope* membersOf(ClassSymbol* c) {
    return c ? c->members : nullptr;
}

// A method whose parameters accept the argument types.
bool isApplicable(Symbol* s, const std::vector<Type*>& argTypes) {
    // The kind is tested first because fields and classes can share the name; a symbol without a
    // type or parameter list never applies.
    if (s->kind != SymbolKinds::kMethod || !s->type) return false;
    const std::vector<Type*>* params = s->type->argTypes();
    return params && Type::allSubtypes(argTypes, *params);
}

// Applicable methods of c's member chain and, recursively, of the interfaces of c and of each
// of its superclasses; the best is replaced unless it is more specific than the candidate.
void collectFromInterfaces(CheckContext* env, ClassSymbol* site, ClassSymbol* c, Name* name,
                           const std::vector<Type*>& argTypes, Symbol*& best) {
    forEachNamed(membersOf(c), name, [&](Symbol* s) {
        // isFailure comes first so that the initial missingMethod is never compared as a method.
        // With f(Object) met before f(String) and a String argument, f(Object) is taken and then
        // replaced; in the other order f(String) stays. Of two methods where neither is more
        // specific the later one wins, so the result still needs the search for a rival.
        if (isApplicable(s, argTypes) &&
            (isFailure(best) || !NameResolver::isMoreSpecific(env, site, best, s)))
            best = s;
        // Returning false continues the walk; true would end it.
        return false;
    });
    for (ClassSymbol* k = c; k; k = k->superclass)
        for (ClassSymbol* i : k->interfaces)
            collectFromInterfaces(env, site, i, name, argTypes, best);
}

// The first applicable candidate other than chosen to which chosen is not more specific.
Symbol* findRival(CheckContext* env, ClassSymbol* site, ClassSymbol* c, Symbol* chosen,
                  const std::vector<Type*>& argTypes) {
    Symbol* rival = nullptr;
    forEachNamed(membersOf(c), chosen->name, [&](Symbol* s) {
        // Identity excludes the chosen method itself, which the walk meets again on its way
        // through the same classes and interfaces.
        if (s != chosen && isApplicable(s, argTypes) &&
            !NameResolver::isMoreSpecific(env, site, chosen, s))
            rival = s;
        return rival != nullptr;
    });
    for (ClassSymbol* k = c; k && !rival; k = k->superclass)
        for (ClassSymbol* i : k->interfaces) {
            rival = findRival(env, site, i, chosen, argTypes);
            if (rival) break;
        }
    return rival;
}

// The first accessible entry of the kind in site's member chain; else an AccessFailure for the
// first inaccessible one, else `missing`.
Symbol* firstAccessible(CheckContext* env, ClassSymbol* site, Name* name, int kind,
                        Symbol* missing) {
    Symbol* best = missing;
    Symbol* found = nullptr;
    forEachNamed(membersOf(site), name, [&](Symbol* s) {
        if (s->kind != kind) return false;
        // An inaccessible entry does not end the walk: an accessible one of the same kind further
        // along the chain still wins.
        if (NameResolver::isAccessible(env, site, s)) {
            found = s;
            return true;
        }
        // Lower kinds take precedence. Once best is an access failure the test no longer holds, so
        // the first inaccessible entry is the one reported.
        if (best->kind > FailureKinds::kAccess) best = new AccessFailure(s);
        return false;
    });
    return found ? found : best;
}

}  // namespace

Symbol* NameResolver::findVariable(CheckContext* env, Name* name) {
    Symbol* best = missingVariable;
    // The context without an outerClassEnv is not searched. In each level the local scope comes
    // before the fields of the class, so inner declarations hide outer ones, and access is judged
    // from the level reached, not from env.
    for (CheckContext* level = env; level && level->outerClassEnv; level = level->outerClassEnv) {
        if (Symbol* local = firstNamed(level->scope, name, SymbolKinds::kVariable)) return local;
        if (ClassSymbol* c = classOf(level)) {
            Symbol* field = findField(level, c, name);
            if (!isFailure(field)) return field;
            best = lower(best, field);
        }
    }
    // Tried last, so any variable found in the enclosing levels hides a predefined one.
    if (predefinedClass())
        if (Symbol* v = firstNamed(predefinedClass()->members, name, SymbolKinds::kVariable))
            return v;
    return best;
}

Symbol* NameResolver::findField(CheckContext* env, ClassSymbol* site, Name* name) {
    Symbol* best = firstAccessible(env, site, name, SymbolKinds::kVariable, missingVariable);
    if (!isFailure(best)) return best;
    Symbol* field = nullptr;
    // Stops at the first class whose interfaces supply the field, so those of a subclass hide
    // those of its superclass. All interfaces of that one class are still visited, to notice a
    // second field.
    for (ClassSymbol* c = site; c && !field; c = c->superclass) {
        for (ClassSymbol* i : c->interfaces) {
            Symbol* r = findField(env, i, name);
            if (!isFailure(r)) {
                if (field && field->owner != r->owner) return new AmbiguityFailure(field, r);
                field = r;
            } else if (r->kind == FailureKinds::kAmbiguous) {
                return r;
            } else {
                best = lower(best, r);
            }
        }
    }
    return field ? field : best;
}

Symbol* NameResolver::findMethod(CheckContext* env, ClassSymbol* site, Name* name,
                                 const ArgTypes& argTypes) {
    if (!site) return missingMethod;
    // An abstract class or interface can have methods that only its interfaces declare, so these
    // are searched as well; for other classes the member chain is enough.
    if (site->flags & (SymbolFlags::kAbstract | SymbolFlags::kInterface)) {
        Symbol* best = findMethodInInterfaces(env, site, name, argTypes);
        return isFailure(best) ? best : checkMethodAmbiguity(env, site, best, argTypes);
    }
    Symbol* first = nullptr;
    Symbol* best = nullptr;
    forEachNamed(membersOf(site), name, [&](Symbol* s) {
        if (!isApplicable(s, argTypes)) return false;
        if (!first)
            first = best = s;
        else if (!isMoreSpecific(env, site, best, s))
            best = s;
        return false;
    });
    if (!first) return missingMethod;
    // If best is still the first candidate, it was more specific than each later one and no second
    // pass is needed. Otherwise earlier candidates were never compared with the final best. For
    // f(Object, String), f(String, Object) and two String arguments, the second replaces the
    // first, and the pass below finds the first as its rival. Argument types with an error part
    // skip this check.
    if (best != first && !Type::anyHasErrorPart(argTypes)) {
        Symbol* rival = nullptr;
        bool reached = false;
        forEachNamed(membersOf(site), name, [&](Symbol* s) {
            // Entries before first were already found not to apply.
            reached = reached || s == first;
            if (reached && s != best && isApplicable(s, argTypes) &&
                !isMoreSpecific(env, site, best, s))
                rival = s;
            return rival != nullptr;
        });
        if (rival) return new AmbiguityFailure(best, rival);
    }
    // Access is tested on the winner alone: an inaccessible best method gives a failure even if a
    // less specific accessible one would apply.
    if (!isAccessible(env, site, best)) return new AccessFailure(best);
    return best;
}

Symbol* NameResolver::findMethodInInterfaces(CheckContext* env, ClassSymbol* site, Name* name,
                                             const ArgTypes& argTypes) {
    Symbol* best = missingMethod;
    // The result is neither checked for rivals nor for access; findMethod leaves that to
    // checkMethodAmbiguity.
    collectFromInterfaces(env, site, site, name, argTypes, best);
    return best;
}

Symbol* NameResolver::checkMethodAmbiguity(CheckContext* env, ClassSymbol* site, Symbol* chosen,
                                           const ArgTypes& argTypes) {
    // chosen must be a real method, not a failure, since its name drives the search for rivals.
    if (!Type::anyHasErrorPart(argTypes))
        if (Symbol* rival = findRival(env, site, site, chosen, argTypes))
            return new AmbiguityFailure(chosen, rival);
    if (!isAccessible(env, site, chosen)) return new AccessFailure(chosen);
    return chosen;
}

Symbol* NameResolver::findUnqualifiedMethod(CheckContext* env, Name* name,
                                            const ArgTypes& argTypes) {
    Symbol* best = missingMethod;
    CheckContext* level = env;
    // Levels inside nested classes: the innermost class that has an accessible method of the
    // name at all ends the search, as in the language's scoping of method names.
    for (; level && level->outerClassEnv && level->outerClassEnv->outerClassEnv;
         level = level->outerClassEnv) {
        ClassSymbol* c = classOf(level);
        if (!c) continue;
        Symbol* r = findMethod(level, c, name, argTypes);
        if (!isFailure(r)) return r;
        best = lower(best, r);
        Symbol* any = lookupMemberOfKind(c, SymbolKinds::kMethod, name);
        // Returning here skips the outer classes and the predefined class. If an inner class has
        // f(int) and the outer one f(String), calling f with a String inside the inner class
        // fails.
        if (any && isAccessible(level, c, any)) return best;
    }
    Symbol* outermost = missingMethod;
    // The loop stops at the outermost class level, which is searched here without the rule about
    // the name ending the search, so the predefined class still gets its turn.
    if (ClassSymbol* c = level && level->outerClassEnv ? classOf(level) : nullptr) {
        outermost = findMethod(level, c, name, argTypes);
        if (!isFailure(outermost)) return outermost;
    }
    Symbol* predefined = findMethod(level, predefinedClass(), name, argTypes);
    if (!isFailure(predefined)) return predefined;
    // A failure from the predefined class is dropped; only those of the program's own classes
    // count.
    return lower(best, outermost);
}

Symbol* NameResolver::findMemberType(CheckContext* env, ClassSymbol* site, Name* name) {
    return firstAccessible(env, site, name, SymbolKinds::kClass, missingClass);
}

Symbol* NameResolver::findImported(CheckContext* env, Scope* scope, Name* name) {
    Symbol* first = nullptr;
    Symbol* second = nullptr;
    forEachNamed(scope, name, [&](Symbol* s) {
        if (s->kind != SymbolKinds::kClass) return false;
        // The same symbol entered twice is no conflict; only two different classes make the name
        // ambiguous.
        if (!first)
            first = s;
        else if (s != first)
            second = s;
        return second != nullptr;
    });
    if (!first) return missingClass;
    if (second) return new AmbiguityFailure(first, second);
    // The scope entry supplies just the full name; findClass fetches the class and checks access.
    return findClass(env, first->fullName());
}

Symbol* NameResolver::findType(CheckContext* env, Name* name) {
    Symbol* best = missingClass;
    // Unlike variables, predefined types come first, so no declaration in the program can hide
    // them.
    if (predefinedClass())
        if (Symbol* basic = firstNamed(predefinedClass()->members, name, SymbolKinds::kClass))
            return basic;
    if (classOf(env)) {
        for (CheckContext* level = env; level && level->outerClassEnv;
             level = level->outerClassEnv) {
            if (Symbol* local = firstNamed(level->scope, name, SymbolKinds::kClass)) return local;
            if (ClassSymbol* c = classOf(level)) {
                Symbol* member = findMemberType(level, c, name);
                if (!isFailure(member)) return member;
                best = lower(best, member);
            }
        }
    }
    if (!env || !env->unit) return best;
    CompilationUnitNode* unit = env->unit;
    // The order sets the precedence: a class found through namedScope hides one of the package,
    // which hides one from onDemandScope. A failure in one place does not stop the next from being
    // tried.
    Scope* places[] = {unit->namedScope,
                       unit->packageSymbol ? unit->packageSymbol->members : nullptr,
                       unit->onDemandScope};
    for (Scope* place : places) {
        if (!place) continue;
        Symbol* r = findImported(env, place, name);
        if (!isFailure(r)) return r;
        best = lower(best, r);
    }
    return best;
}

Symbol* NameResolver::findClass(CheckContext* env, Name* fullName) {
    ClassSymbol* c = nullptr;
    try {
        c = CompilerContext::instance().classFileManager->getClass(fullName);
    } catch (const IOFault& fault) {
        // The fault becomes a failure symbol carrying its text, so it does not escape and callers
        // can go on with other places.
        return DeclarationArena::make<InaccessibleFailure>(fault.what(), KindBits::kClass);
    }
    if (!c) return missingClass;
    if (isAccessibleClass(env, c)) return c;
    return new AccessFailure(c);
}

Symbol* NameResolver::findPackage(Name* fullName) {
    try {
        return CompilerContext::instance().classFileManager->getPackage(fullName);
    } catch (const IOFault& fault) {
        return DeclarationArena::make<InaccessibleFailure>(fault.what(), KindBits::kPackage);
    }
}

Symbol* NameResolver::findInType(Name* name, ClassSymbol* site, const ArgTypes* argTypes, int kinds,
                                 CheckContext* env) {
    Symbol* best = nullptr;
    // best starts as null so that the answer comes only from the kinds asked for: a search for
    // classes alone does not report a missing variable.
    auto keep = [&](Symbol* r) { best = best ? lower(best, r) : r; };
    if (kinds & KindBits::kVariable) {
        Symbol* r = findField(env, site, name);
        if (!isFailure(r)) return r;
        keep(r);
    }
    if (kinds & KindBits::kMethod) {
        static const ArgTypes none;
        // Without argument types the method is looked up as if called with no arguments.
        Symbol* r = findMethod(env, site, name, argTypes ? *argTypes : none);
        if (!isFailure(r)) return r;
        keep(r);
    }
    if (kinds & KindBits::kClass) {
        Symbol* r = findMemberType(env, site, name);
        if (!isFailure(r)) return r;
        keep(r);
    }
    // Reached with best null only if kinds has none of the three bits.
    return best ? best : missingVariable;
}

// Takes the first entry of whatever kind, without an access check, and answers null instead of a
// failure when there is none.
Symbol* NameResolver::lookupMember(ClassSymbol* c, Name* name) {
    Symbol* found = nullptr;
    forEachNamed(membersOf(c), name, [&](Symbol* s) {
        found = s;
        return true;
    });
    return found;
}

Symbol* NameResolver::lookupMemberOfKind(ClassSymbol* c, int kind, Name* name) {
    return firstNamed(membersOf(c), name, kind);
}

}  // namespace kavo
