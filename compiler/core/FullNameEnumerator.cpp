// FullNameEnumerator: a same-name walk of the pool's class scope, filtered by kind and full name.
#include "FullNameEnumerator.h"

#include "CompilerUtil.h"
#include "ConstantPoolBuilder.h"
#include "Scope.h"
#include "ScopeEntry.h"
#include "Symbol.h"

namespace kavo {

// Walks the class scope's entries for the simple name and yields those whose origin has the wanted
// kind and full name. The next match is found ahead of time; without a class scope the constructor
// does no lookup.
FullNameEnumerator::FullNameEnumerator(ConstantPoolBuilder* pool, Name* fullName, int kind)
    : pool_(pool), fullName_(fullName), kind_(kind) {
    if (pool_->classScope != nullptr)
        advanceFrom(pool_->classScope->lookup(CompilerUtil::afterLastDot(fullName)));
}

void FullNameEnumerator::advanceFrom(Symbol* entry) {
    for (Symbol* e = entry; e->scope; e = e->nextSameName()) {
        // The simple name alone is not enough: a.B and c.B share one chain.
        if (e->scope == pool_->classScope && e->origin->kind == kind_ &&
            e->origin->fullName() == fullName_) {
            next_ = e;
            return;
        }
    }
    next_ = nullptr;
}

void* FullNameEnumerator::nextElement() {
    Symbol* current = next_;
    if (current == nullptr) return nullptr;
    advanceFrom(current->nextSameName());
    Symbol* symbol = current->origin;
    // Pairs the symbol with its reference in the pool.
    return new ScopeEntry(symbol, pool_->references[pool_->indexOf(symbol)]);
}

}  // namespace kavo
