// TypeList: immutable list of types (thrown types) with the set operations exception checks need.
#pragma once

#include <vector>

#include "RunArena.h"

namespace kavo {

class Type;

// An immutable cons cell; none (nullptr) is the empty list.
class TypeList {
  public:
    KAVO_RUN_LIFETIME

    Type* const head;
    TypeList* const tail;

    TypeList(Type* head, TypeList* tail) : head(head), tail(tail) {}

    // The list itself when a listed type is a supertype of t; otherwise t in front of the list
    // with every subtype of t removed.
    static TypeList* insert(TypeList* list, Type* t);
    // The list without the subtypes of t, sharing every cell below the last one removed.
    static TypeList* removeSubtypes(TypeList* list, Type* t);
    // Some listed type is a supertype of t.
    static bool covers(TypeList* list, Type* t);
    // Every type of a is covered by b.
    static bool allCovered(TypeList* a, TypeList* b);
    // The types of a in a's order (the initializer-block combination with b).
    static TypeList* combine(TypeList* a, TypeList* b);
    // Identical types in the same order.
    static bool sameElements(TypeList* a, TypeList* b);
    static int length(TypeList* list);
    static std::vector<Type*> toArray(TypeList* list);
};

}  // namespace kavo
