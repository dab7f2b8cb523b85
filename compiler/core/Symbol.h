// Symbol: base of all definitions (package, class, method, variable); each is also its own scope
// entry.
#pragma once

#include <cstdint>
#include <string>

#include "CompileArena.h"
#include "DeclarationArena.h"
#include "ISymbolView.h"
#include "RunArena.h"
#include "SlotObject.h"

namespace kavo {

class ClassSymbol;
class Name;
class Scope;
class Type;

namespace SymbolKinds {
constexpr int kAlias = 0;
constexpr int kPackage = 1;
constexpr int kClass = 2;
constexpr int kVariable = 4;
constexpr int kMethod = 8;
}  // namespace SymbolKinds

namespace SymbolFlags {
constexpr int kPublic = 1;
constexpr int kPrivate = 2;
constexpr int kProtected = 4;
constexpr int kStatic = 8;
constexpr int kFinal = 16;
constexpr int kSynchronized = 32;
constexpr int kVolatile = 64;
constexpr int kTransient = 128;
constexpr int kNative = 256;
constexpr int kInterface = 512;
constexpr int kAbstract = 1024;
constexpr int kDeprecatedClassFile = 0x10000;
constexpr int kDeprecated = 0x20000;
constexpr int kSynthetic = 0x40000;
constexpr int kUsedElsewhere = 0x80000;
constexpr int kInitMethod = 0x100000;
constexpr int kLocalClass = 0x400000;
}  // namespace SymbolFlags

class Symbol : public SlotObject, public ISymbolView {
  public:
    // Symbols belong to the declaration that makes them (DeclarationArena); class symbols and
    // operators are run-long.
    static void* operator new(std::size_t size) {
        static_assert(alignof(Symbol) <= RunArena::kAlignment);
        return DeclarationArena::allocate(size);
    }
    static void operator delete(void*) {}
    static void* operator new(std::size_t size, CompileLifetime) {
        return CompileArena::allocate(size, &CompileArena::destroy<Symbol>);
    }
    static void operator delete(void* p, CompileLifetime) { CompileArena::forget(p); }

    int flags;
    int kind;
    Name* name;
    Type* type;
    Symbol* owner;
    int position = 0;
    // The declaration arena the symbol lives in (0: run-arena or compile-arena memory).
    uint32_t arena;
    Symbol* origin;
    Symbol* nextInBucket = nullptr;
    Symbol* nextInScope = nullptr;
    Scope* scope = nullptr;

    Symbol(int flags, int kind, Name* name, Type* type, Symbol* owner);

    virtual bool isObjectClass() const { return false; }
    // The owner is a method, or a class that is itself local.
    virtual bool isLocal() const;
    // A new alias entry under that name whose origin is this symbol.
    virtual Symbol* copyFor(Name* name);
    virtual bool inheritsFrom(ClassSymbol* c) const;
    // " in " + the owner's text; empty when the owner has no or an empty name.
    virtual std::u16string ownerSuffix() const;
    virtual Name* fullName() const;
    virtual Symbol* enclosingClassOrPackage();
    virtual ClassSymbol* topLevelClass();
    // The next entry of this bucket that belongs to a scope and has this name; the table's end
    // marker when none.
    virtual Symbol* nextSameName();
    virtual std::u16string toString() const;

    // The read-only view; plain symbols have no supertypes, members or pool.
    SlotKind slotKind() const override { return SlotKind::kSymbol; }
    int getKind() const override { return kind; }
    int getFlags() const override { return flags; }
    Name* getName() const override { return name; }
    Name* getFullName() const override { return fullName(); }
    int getLine() const override { return static_cast<int>(static_cast<uint32_t>(position) >> 10); }
    ITypeView* getType() const override;
    ISymbolView* getOwner() const override { return owner; }
    ISymbolView* getSuperclass() const override { return nullptr; }
    Enumeration* getInterfaces() const override { return nullptr; }
    Scope* getMembers() const override;
    Enumeration* getMembersNamed(Name*, int) const override { return nullptr; }
    Enumeration* getPoolClassEntries() const override { return nullptr; }
    Enumeration* getPoolEntries(int, Name*) const override { return nullptr; }

    // The name under the owner: owner's full name + "." + name (the name alone without a named
    // owner).
    static Name* qualify(Name* name, Symbol* owner);
    // Index 0-10 of the lowest set modifier bit; 11 when none.
    static int firstFlagBit(int flags);
    static const char16_t* modName(int index);
    // The texts of the set bits 0-15 in ascending order, each followed by " ".
    static std::u16string flagNames(int flags);

    // The interned names ".", "" and "java.lang.Object"; needs the name pool.
    static void init();
    static Name* dotName;
    static Name* emptyName;
    static Name* objectName;
};

}  // namespace kavo
