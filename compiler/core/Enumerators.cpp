// Enumerators: list and scope walks.
#include "Enumerators.h"

#include "ListNode.h"
#include "Scope.h"
#include "Symbol.h"

namespace kavo {

void* ListEnumerator::nextElement() {
    if (!node_) return nullptr;
    void* v = node_->value;
    node_ = node_->next;
    return v;
}

ScopeNameEnumerator::ScopeNameEnumerator(Scope* scope, Name* name, int kind)
    : scope_(scope), kind_(kind) {
    advanceFrom(scope->lookup(name));
}

// Finds the first matching entry at or after `entry` in its name's chain.
void ScopeNameEnumerator::advanceFrom(Symbol* entry) {
    for (Symbol* e = entry; e->scope; e = e->nextSameName()) {
        if (e->scope == scope_ && e->origin->kind == kind_) {
            next_ = e;
            return;
        }
    }
    next_ = nullptr;
}

void* ScopeNameEnumerator::nextElement() {
    Symbol* current = next_;
    if (current) advanceFrom(current->nextSameName());
    return current;
}

}  // namespace kavo
