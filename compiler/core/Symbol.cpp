// Symbol: names, owners and texts common to every definition.
#include "Symbol.h"

#include "ClassSymbol.h"
#include "CompilerFault.h"
#include "Name.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

// Supplies what definitions share: walks along the owner chain, full names, aliases, stepping
// through a bucket and flag texts. Full names grow recursively, as qualify asks the owner for its
// full name and the default fullName calls qualify again. The three shared names are null until
// init runs, so it must come before the first name is joined to a named owner.
Name* Symbol::dotName = nullptr;
Name* Symbol::emptyName = nullptr;
Name* Symbol::objectName = nullptr;

void Symbol::init() {
    dotName = Name::internByteArray(".");
    emptyName = Name::internByteArray("");
    objectName = Name::internByteArray("java.lang.Object");
}

Symbol::Symbol(int flags, int kind, Name* name, Type* type, Symbol* owner)
    : flags(flags),
      kind(kind),
      name(name),
      type(type),
      owner(owner),
      arena(DeclarationArena::numberOfNew(this)),
      origin(this) {}

bool Symbol::isLocal() const {
    if (!owner) return false;
    if (owner->kind == SymbolKinds::kMethod) return true;
    return owner->kind == SymbolKinds::kClass && owner->isLocal();
}

Symbol* Symbol::copyFor(Name* n) {
    Symbol* alias = new Symbol(SymbolFlags::kVolatile, SymbolKinds::kAlias, n, nullptr, owner);
    // The constructor made the alias its own origin; redirecting it leads back to the real
    // definition, which matters because the alias has no type of its own.
    alias->origin = this;
    return alias;
}

bool Symbol::inheritsFrom(ClassSymbol*) const {
    return false;
}

std::u16string Symbol::ownerSuffix() const {
    if (!owner || !owner->name || owner->name->length() == 0) return u"";
    return u" in " + owner->toString();
}

Name* Symbol::fullName() const {
    return qualify(name, owner);
}

Symbol* Symbol::enclosingClassOrPackage() {
    Symbol* s = this;
    while (s && s->kind != SymbolKinds::kClass && s->kind != SymbolKinds::kPackage) s = s->owner;
    return s;
}

ClassSymbol* Symbol::topLevelClass() {
    ClassSymbol* last = nullptr;
    // The walk does not stop at the first class: each class further out replaces the last, so the
    // outermost one wins. Without a class before the package or the end of the chain the result is
    // null.
    for (Symbol* s = this; s && s->kind != SymbolKinds::kPackage; s = s->owner)
        if (s->kind == SymbolKinds::kClass) last = static_cast<ClassSymbol*>(s);
    return last;
}

Symbol* Symbol::nextSameName() {
    Symbol* e = nextInBucket;
    while (e && e->scope) {
        if (e->origin->name == name) return e;
        e = e->nextInBucket;
    }
    // An entry whose scope is null ends the walk and is itself returned; the marker stands in only
    // when the chain runs out.
    return e ? e : Scope::endMarker();
}

ITypeView* Symbol::getType() const {
    return type;
}

Scope* Symbol::getMembers() const {
    return TypeEnvironment::emptyScope;
}

std::u16string Symbol::toString() const {
    return name ? name->toString() : u" ";
}

Name* Symbol::qualify(Name* n, Symbol* owner) {
    if (!owner) return n;
    Name* ownerName = owner->fullName();
    if (!owner->name || owner->name->length() == 0 || !ownerName) return n;
    return ownerName->join(dotName)->join(n);
}

int Symbol::firstFlagBit(int flags) {
    // Scanning upwards makes the lowest bit win: for static and final, 8 + 16 = 24, the answer is
    // 3, which modName turns into "static".
    for (int i = 0; i <= 10; ++i)
        if (flags & (1 << i)) return i;
    return 11;
}

const char16_t* Symbol::modName(int index) {
    static const char16_t* const names[] = {u"public", u"private",      u"protected", u"static",
                                            u"final",  u"synchronized", u"volatile",  u"transient",
                                            u"native", u"interface",    u"abstract"};
    if (index < 0 || index > 10) throw CompilerFault("modName " + std::to_string(index));
    return names[index];
}

std::u16string Symbol::flagNames(int flags) {
    std::u16string out;
    for (int i = 0; i < 16; ++i)
        if (flags & (1 << i)) out += std::u16string(modName(i)) + u" ";
    return out;
}

}  // namespace kavo
