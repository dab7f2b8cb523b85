// ClassNaming: a nested class's outer class, simple name and flags; flat and dotted class names.
#pragma once

#include <string>

#include "RunArena.h"

namespace kavo {

class ClassSymbol;
class Name;
class Symbol;

class ClassNaming {
  public:
    KAVO_RUN_LIFETIME

    ClassSymbol* outer;
    Name* simpleName;
    int flags;

    ClassNaming(ClassSymbol* outer, Name* simpleName, int flags)
        : outer(outer), simpleName(simpleName), flags(flags) {}

    // The dotted source form of a class name (Outer.Inner for nested classes); empty for none.
    static std::u16string sourceName(Name* fullName);
    // The simple name recorded under key, else the default.
    static Name* simpleNameOf(Name* defaultName, Name* key);
    // The flat name of a class: qualified under a package, Outer$Inner under a class.
    static Name* flatName(Name* name, Symbol* owner);
    // The record of a nested class, or none.
    static ClassNaming* find(Name* fullName);
};

}  // namespace kavo
