// ClassSymbol: a class, interface or package with its supertypes, members and source file.
#pragma once

#include <vector>

#include "Symbol.h"

namespace kavo {

class ConstantPoolBuilder;

class ClassSymbol : public Symbol {
  public:
    // A class symbol outlives every declaration of its class: the class table and every type
    // that names it keep it. Copies handed to a host belong to the compile that made them.
    static void* operator new(std::size_t size) {
        static_assert(alignof(ClassSymbol) <= RunArena::kAlignment);
        return RunArena::allocate(size);
    }
    static void* operator new(std::size_t size, DeclarationLifetime) {
        return DeclarationArena::allocate(size);
    }
    static void operator delete(void*) {}
    static void operator delete(void*, DeclarationLifetime) {}

    // The qualified name (owner's full name, ".", name; the bare name in the unnamed package).
    Name* qualifiedName;
    ClassSymbol* superclass = nullptr;
    std::vector<ClassSymbol*> interfaces;
    Scope* members;
    Name* sourceFileName = nullptr;
    Name* sourcePath = nullptr;
    ConstantPoolBuilder* constantPool = nullptr;
    int32_t unitSymbol = 0;
    int32_t vmtSymbol = 0;
    Scope* referenced = nullptr;

    ClassSymbol(int flags, int kind, Name* name, Type* type, Symbol* owner);

    void clearSlot() override;
    SlotKind slotKind() const override { return SlotKind::kClassSymbol; }
    bool isObjectClass() const override;
    bool inheritsFrom(ClassSymbol* c) const override;
    Name* fullName() const override { return qualifiedName; }
    std::u16string toString() const override;

    ISymbolView* getSuperclass() const override { return superclass; }
    Enumeration* getInterfaces() const override;
    // A new scope over the same member entries (one walk consumes it).
    Scope* getMembers() const override;
    Enumeration* getMembersNamed(Name* name, int kind) const override;
    // The kept pool's symbol entries, and its class entries of a kind and full name, each with
    // its reference lines; none without a pool.
    Enumeration* getPoolClassEntries() const override;
    Enumeration* getPoolEntries(int kind, Name* fullName) const override;

    // Same flags, kind, name, type, owner, supertypes, members and source; takes over the
    // constant pool and the referenced-members scope.
    ClassSymbol* copy();
    bool isInnerInstanceClass() const;
    // Records a member used from this class in the referenced-members scope (once).
    void noteReference(Symbol* member);

    // Kind class, the shared empty member scope, and a new class type of its own.
    static ClassSymbol* newClassSymbol(int flags, Name* name, Symbol* owner);
    // Kind package, flags 0, a package type; both in the current declaration arena (the class
    // path's packages are made outside every arena).
    static ClassSymbol* newPackageSymbol(Name* name, Symbol* owner);
    // Flags 0, kind 0, no member scope; in the current declaration arena.
    static ClassSymbol* copyClassSymbol(Name* name, Symbol* owner);

  private:
    // The pool readied for the view: every referenced member and its owner added (the
    // referenced-members scope is dropped) and the reference lists built.
    ConstantPoolBuilder* poolForView() const;
};

}  // namespace kavo
