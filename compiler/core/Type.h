// Type: base of every type of the compiler (tag, type symbol, hash); basic, class and package
// types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeclarationArena.h"
#include "ITypeView.h"
#include "RunArena.h"
#include "SlotObject.h"
#include "TypeTags.h"

namespace kavo {

class ClassSymbol;
class Name;
class TypeList;

class Type : public SlotObject, public ITypeView {
  public:
    KAVO_RUN_LIFETIME
    static void* operator new(std::size_t size, DeclarationLifetime) {
        return DeclarationArena::allocate(size);
    }
    static void operator delete(void*, DeclarationLifetime) {}

    int tag;
    ClassSymbol* typeSymbol;
    int32_t hash;

    Type(int tag, ClassSymbol* typeSymbol, int32_t hash);
    // A type with its own class symbol (public, kind class, owned by the root package).
    Type(int tag, Name* name);

    // True exactly for constant types.
    virtual bool isPrimitive() const { return false; }
    // The constant converted to the type of another tag; only constants answer.
    virtual Type* constantAs(int tag);
    Type* asConstant() { return constantAs(tag); }
    virtual bool subtype(Type* t);
    virtual bool assignableTo(Type* t) { return subtype(t); }
    virtual const std::vector<Type*>* argTypes() const { return nullptr; }
    virtual Type* resultType() const { return nullptr; }
    virtual TypeList* thrownTypes() const { return nullptr; }
    virtual Type* elementType() const { return nullptr; }

    // The read-only view.
    SlotKind slotKind() const override { return SlotKind::kType; }
    int getTag() const override { return tag; }
    std::string getTypeSig() const override { return typeSig(); }
    ClassSymbol* getTypeSymbol() const override { return typeSymbol; }
    ITypeView* getElementType() const override { return elementType(); }
    ITypeView* getResultType() const override { return resultType(); }
    Enumeration* getThrownTypes() const override;
    Enumeration* getArgTypes() const override;
    void reserved() const override;

    // The class-file descriptor of the type.
    virtual std::string typeSig() const;
    // The type symbol's full name, or "?" without one.
    virtual std::u16string toString() const;

    // A basic type for the environment: registered under its tag, with its wrapper's full name
    // ("java.lang." + wrapper) when one is given; its symbol shares the predefined members.
    static Type* predefined(int tag, Name* name, const char16_t* wrapperName);
    // A type for a class symbol, with the symbol's hash code; in the current declaration arena when
    // asked (a package of a compile's results).
    static Type* forSymbol(int tag, ClassSymbol* symbol, bool inDeclarationArena = false);

    // Equal lengths and every a[i] a subtype of b[i].
    static bool allSubtypes(const std::vector<Type*>& a, const std::vector<Type*>& b);
    static bool sameInts(const std::vector<int32_t>& a, const std::vector<int32_t>& b);
    // Tag 0, or an array or method type with such a part.
    static bool hasErrorPart(Type* t);
    static bool anyHasErrorPart(const std::vector<Type*>& types);

    static bool isNumericTag(int tag) {
        return tag >= TypeTags::kByte && tag <= TypeTags::kDouble && tag != 3;
    }
};

}  // namespace kavo
