// ClassSymbol: classes and packages: full names, subclass tests, copies and referenced members.
#include "ClassSymbol.h"

#include "ClassEntryEnumerator.h"
#include "ClassNaming.h"
#include "CompilerContext.h"
#include "ConstantPoolBuilder.h"
#include "Enumerators.h"
#include "FullNameEnumerator.h"
#include "Name.h"
#include "Scope.h"
#include "Type.h"
#include "TypeEnvironment.h"

namespace kavo {

// Holds what the compiler knows of a class or package and answers questions about its supertypes,
// members and constant pool. The qualified name is fixed here from the enclosing class or package
// and serves as the key for nested-class records. While a class is compiled, noteReference
// collects used members in a scope; the pool queries later pour that scope into the constant pool
// through poolForView. Pool and scope have one holder at a time, and copy moves both to the new
// symbol.
ClassSymbol::ClassSymbol(int flags, int kind, Name* name, Type* type, Symbol* owner)
    : Symbol(flags, kind, name, type, owner), members(TypeEnvironment::emptyScope) {
    qualifiedName = qualify(name, owner ? owner->enclosingClassOrPackage() : nullptr);
}

void ClassSymbol::clearSlot() {
    Symbol::clearSlot();
    unitSymbol = 0;
    vmtSymbol = 0;
}

bool ClassSymbol::isObjectClass() const {
    return qualifiedName == objectName;
}

bool ClassSymbol::inheritsFrom(ClassSymbol* c) const {
    if (this == c) return true;
    if (superclass && superclass->inheritsFrom(c)) return true;
    // Interfaces are searched only when the target is one, since a class cannot be reached through
    // them. Those of a superclass are covered by the recursion above.
    if (c->flags & SymbolFlags::kInterface)
        for (ClassSymbol* i : interfaces)
            if (i->inheritsFrom(c)) return true;
    return false;
}

std::u16string ClassSymbol::toString() const {
    const char16_t* word = kind == SymbolKinds::kPackage            ? u"package "
                           : (flags & SymbolFlags::kInterface) != 0 ? u"interface "
                                                                    : u"class ";
    return word + ClassNaming::sourceName(qualifiedName);
}

Enumeration* ClassSymbol::getInterfaces() const {
    return new ArrayEnumerator(std::vector<void*>(interfaces.begin(), interfaces.end()));
}

Scope* ClassSymbol::getMembers() const {
    if (!members) return TypeEnvironment::emptyScope;
    // The view shares the table and entries but has its own firstEntry, so walking the view does
    // not move the start of the class's own scope.
    Scope* view = new Scope(members->next, members->owner, members->table);
    view->firstEntry = members->firstEntry;
    return view;
}

Enumeration* ClassSymbol::getMembersNamed(Name* n, int k) const {
    return members ? new ScopeNameEnumerator(members, n, k) : nullptr;
}

ConstantPoolBuilder* ClassSymbol::poolForView() const {
    if (!constantPool) return nullptr;
    auto* self = const_cast<ClassSymbol*>(this);
    if (referenced) {
        for (Symbol* e = referenced->elements(); e; e = e->nextInScope) {
            constantPool->put(e->origin);
            if (e->origin->owner) constantPool->put(e->origin->owner);
        }
        // Dropping the scope keeps a second query from adding the same members again. The
        // const_cast is needed because the view methods are const.
        self->referenced = nullptr;
    }
    // Runs after the puts so that the reference lists are built over a pool that already holds the
    // added members and owners.
    constantPool->buildReferences();
    return constantPool;
}

Enumeration* ClassSymbol::getPoolClassEntries() const {
    ConstantPoolBuilder* pool = poolForView();
    return pool ? new ClassEntryEnumerator(pool) : nullptr;
}

Enumeration* ClassSymbol::getPoolEntries(int k, Name* full) const {
    ConstantPoolBuilder* pool = poolForView();
    return pool ? new FullNameEnumerator(pool, full, k) : nullptr;
}

ClassSymbol* ClassSymbol::copy() {
    // Destroyed with its arena: the copy owns its list of interfaces.
    ClassSymbol* c = DeclarationArena::make<ClassSymbol>(flags, kind, name, type, owner);
    c->superclass = superclass;
    c->interfaces = interfaces;
    c->members = members;
    c->sourceFileName = sourceFileName;
    c->sourcePath = sourcePath;
    c->constantPool = constantPool;
    c->referenced = referenced;
    // From here on the original has no pool, so its pool queries return null and only the copy
    // answers them.
    constantPool = nullptr;
    referenced = nullptr;
    return c;
}

bool ClassSymbol::isInnerInstanceClass() const {
    if (!CompilerContext::instance().options.firstRound) return false;
    if (!owner || owner->kind == SymbolKinds::kPackage || (flags & SymbolFlags::kStatic))
        return false;
    ClassNaming* record = ClassNaming::find(qualifiedName);
    return record && !(record->flags & SymbolFlags::kStatic);
}

void ClassSymbol::noteReference(Symbol* member) {
    if (!referenced) referenced = new Scope(nullptr, nullptr);
    // The chain ends at an entry whose scope is null. Overloads share a name, so a member counts
    // as noted only when origin is the same symbol.
    for (Symbol* e = referenced->lookup(member->name); e->scope; e = e->nextSameName())
        if (e->scope == referenced && e->origin == member) return;
    referenced->enter(member);
}

ClassSymbol* ClassSymbol::newClassSymbol(int flags, Name* name, Symbol* owner) {
    ClassSymbol* c = new ClassSymbol(flags, SymbolKinds::kClass, name, nullptr, owner);
    // Symbol and type point at each other, so the symbol is made with a null type that is filled
    // in once the symbol exists.
    c->type = Type::forSymbol(TypeTags::kClass, c);
    return c;
}

ClassSymbol* ClassSymbol::newPackageSymbol(Name* name, Symbol* owner) {
    ClassSymbol* p =
        new (declarationLifetime) ClassSymbol(0, SymbolKinds::kPackage, name, nullptr, owner);
    p->type = Type::forSymbol(TypeTags::kPackage, p, true);
    return p;
}

ClassSymbol* ClassSymbol::copyClassSymbol(Name* name, Symbol* owner) {
    ClassSymbol* c =
        new (declarationLifetime) ClassSymbol(0, SymbolKinds::kAlias, name, nullptr, owner);
    // Replaces the shared empty scope set by the constructor. getMembersNamed then returns null,
    // while getMembers still hands out the empty scope.
    c->members = nullptr;
    return c;
}

}  // namespace kavo
