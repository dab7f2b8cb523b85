// TypeEnvironment: the parts of the predefined environment that types, symbols and scopes reach.
#pragma once

#include <unordered_map>

#include "TypeTags.h"

namespace kavo {

class ClassNaming;
class ClassSymbol;
class Name;
class Scope;
class Type;

// Filled once while the compiler context builds its environment (and by tests that need a small
// one); every field starts empty.
struct TypeEnvironment {
    // The predefined type of each tag and the full wrapper-class name of each primitive tag.
    static Type* typeByTag[TypeTags::kCount];
    static Name* boxClassName[TypeTags::kCount];
    static ClassSymbol* rootPackage;      // the unnamed root package
    static ClassSymbol* predefinedClass;  // owner of predefined types, constants and operators
    static Type* arrayClassType;          // "Array": its symbol is the pseudo-class of all arrays
    static Scope* arrayMembers;           // length, clone
    static Type* functionType;            // "<function>": the symbol of every method type
    static Scope* emptyScope;             // member scope of classes not yet completed
    static Type* anyType;                 // "<any>" (tag 0)
    static Type* anythingType;            // "<anything>" (tag 19)
    // Nested-class records keyed by the nested class's full name.
    static std::unordered_map<Name*, ClassNaming*> nestedClasses;

    // Clears every field (the tables of unique types are kept).
    static void reset();

    // A copy of every field, put back when the snapshot ends (tests that build a different
    // environment for a while).
    class Snapshot {
      public:
        Snapshot();
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

      private:
        Type* typeByTag_[TypeTags::kCount];
        Name* boxClassName_[TypeTags::kCount];
        ClassSymbol* rootPackage_;
        ClassSymbol* predefinedClass_;
        Type* arrayClassType_;
        Scope* arrayMembers_;
        Type* functionType_;
        Scope* emptyScope_;
        Type* anyType_;
        Type* anythingType_;
        std::unordered_map<Name*, ClassNaming*> nestedClasses_;
    };
};

}  // namespace kavo
