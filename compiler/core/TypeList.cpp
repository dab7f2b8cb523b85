// TypeList: insertion, coverage and comparison over immutable lists of thrown types.
#include "TypeList.h"

#include "Type.h"

namespace kavo {

// Works on lists built of shared immutable cells, with nullptr as the empty list. insert asks
// covers first and returns the list unchanged if a supertype is listed; otherwise removeSubtypes
// drops what the new type makes redundant.
bool TypeList::covers(TypeList* list, Type* t) {
    for (; list; list = list->tail)
        if (t->subtype(list->head)) return true;
    return false;
}

TypeList* TypeList::removeSubtypes(TypeList* list, Type* t) {
    if (!list) return nullptr;
    TypeList* rest = removeSubtypes(list->tail, t);
    if (list->head->subtype(t)) return rest;
    // An unchanged tail lets this cell be reused: removing only B from A, B, C builds a new A in
    // front of the old C.
    return rest == list->tail ? list : new TypeList(list->head, rest);
}

TypeList* TypeList::insert(TypeList* list, Type* t) {
    if (covers(list, t)) return list;
    return new TypeList(t, removeSubtypes(list, t));
}

bool TypeList::allCovered(TypeList* a, TypeList* b) {
    for (; a; a = a->tail)
        if (!covers(b, a->head)) return false;
    return true;
}

TypeList* TypeList::combine(TypeList* a, TypeList* b) {
    if (!a) return nullptr;
    TypeList* rest = combine(a->tail, b);
    if (covers(b, a->head)) return new TypeList(a->head, rest);
    return a;
}

bool TypeList::sameElements(TypeList* a, TypeList* b) {
    for (; a && b; a = a->tail, b = b->tail)
        if (a->head != b->head) return false;
    // The loop stops when either list ends, so the pointers match here only if both are nullptr.
    return a == b;
}

int TypeList::length(TypeList* list) {
    int n = 0;
    for (; list; list = list->tail) ++n;
    return n;
}

std::vector<Type*> TypeList::toArray(TypeList* list) {
    std::vector<Type*> out;
    for (; list; list = list->tail) out.push_back(list->head);
    return out;
}

}  // namespace kavo
