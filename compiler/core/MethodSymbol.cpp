// MethodSymbol: constructors, overriding and the method's text.
#include "MethodSymbol.h"

#include "ClassSymbol.h"
#include "MethodType.h"
#include "Name.h"
#include "Scope.h"

namespace kavo {

// Builds method symbols, decides whether one overrides another and renders them as text. Both
// names are null until init() has interned them, and the other methods compare name pointers with
// them, so init() has to run first.
Name* MethodSymbol::initName = nullptr;
Name* MethodSymbol::clinitName = nullptr;

void MethodSymbol::init() {
    initName = Name::internByteArray("<init>");
    clinitName = Name::internByteArray("<clinit>");
}

MethodSymbol::MethodSymbol(int flags, Name* name, Type* type, Symbol* owner)
    : Symbol(flags, SymbolKinds::kMethod, name, type, owner) {}

bool MethodSymbol::isConstructor() const {
    return name == initName;
}

// The names of the two methods are not compared here; findOverridden() gets its candidates by name
// before it asks.
bool MethodSymbol::overrides(Symbol* other) const {
    if (other == this || other->kind != SymbolKinds::kMethod) return false;
    if (isConstructor() || other->name == clinitName) return false;
    if (other->flags & SymbolFlags::kPrivate) return false;
    bool samePackage = owner && other->owner && owner->owner == other->owner->owner;
    // A method that is neither public nor protected can be overridden only within its package, so
    // the two owning classes must have the same owner.
    if (!samePackage && !(other->flags & (SymbolFlags::kPublic | SymbolFlags::kProtected)))
        return false;
    const std::vector<Type*>* mine = type ? type->argTypes() : nullptr;
    const std::vector<Type*>* theirs = other->type ? other->type->argTypes() : nullptr;
    // Compares argument types by pointer, so equal types have to be the same object.
    return mine && theirs && *mine == *theirs;
}

Symbol* MethodSymbol::findOverridden() const {
    auto* cls = dynamic_cast<ClassSymbol*>(owner);
    if (!cls || !cls->members) return nullptr;
    // The chain ends at an entry whose scope is null, not at a null pointer.
    for (Symbol* e = cls->members->lookup(name); e->scope; e = e->nextSameName())
        if (overrides(e->origin)) return e->origin;
    return nullptr;
}

std::u16string MethodSymbol::toString() const {
    std::u16string s;
    if (!name)
        s = u"<method>";
    else if (name == initName)
        s = u"constructor " + (owner && owner->name ? owner->name->toString() : u"");
    else if (flags & SymbolFlags::kInitMethod)
        s = u"body of " + (owner && owner->name ? owner->name->toString() : u"");
    else
        s = u"method " + name->toString();
    if (auto* m = dynamic_cast<MethodType*>(type)) s += m->argsText();
    return s;
}

}  // namespace kavo
