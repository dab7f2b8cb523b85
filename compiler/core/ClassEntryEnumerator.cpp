// ClassEntryEnumerator: a walk over the pool's indexes that stops at symbols.
#include "ClassEntryEnumerator.h"

#include "ConstantPoolBuilder.h"
#include "ScopeEntry.h"
#include "Symbol.h"

namespace kavo {

// Walks the pool from index 1 and stops only at entries that are symbols. The constructor and
// nextElement both leave index_ on a symbol or at the end. That lets hasMoreElements test just the
// bound and nextElement cast without a check.
ClassEntryEnumerator::ClassEntryEnumerator(ConstantPoolBuilder* pool) : pool_(pool) {
    skipToSymbol();
}

void ClassEntryEnumerator::skipToSymbol() {
    while (index_ < pool_->count && dynamic_cast<Symbol*>(pool_->entries[index_]) == nullptr)
        index_++;
}

bool ClassEntryEnumerator::hasMoreElements() {
    return index_ < pool_->count;
}

void* ClassEntryEnumerator::nextElement() {
    if (index_ >= pool_->count) return nullptr;
    auto* entry =
        new ScopeEntry(static_cast<Symbol*>(pool_->entries[index_]), pool_->references[index_]);
    index_++;
    skipToSymbol();
    return entry;
}

}  // namespace kavo
