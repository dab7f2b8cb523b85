// Scope: entering, shadowing, leaving and relinking entries in a shared 128-bucket table.
#include "Scope.h"

#include <vector>

#include "CompilerUtil.h"
#include "Name.h"
#include "Symbol.h"

namespace kavo {

namespace {

Symbol* endMarkerSymbol = nullptr;

Symbol** newTable() {
    return static_cast<Symbol**>(RunArena::allocate(sizeof(Symbol*) * Scope::kBuckets));
}

}  // namespace

void Scope::init() {
    if (!endMarkerSymbol)
        endMarkerSymbol =
            new Symbol(SymbolFlags::kVolatile, SymbolKinds::kAlias, nullptr, nullptr, nullptr);
}

Symbol* Scope::endMarker() {
    init();
    return endMarkerSymbol;
}

int Scope::bucketOf(Name* name) {
    return name->hashCode() & (kBuckets - 1);
}

Scope::Scope(Scope* next, Symbol* owner, Symbol** table) : next(next), owner(owner), table(table) {}

Scope::Scope(Scope* next, Symbol* owner) : next(next), owner(owner), table(newTable()) {
    for (int b = 0; b < kBuckets; ++b) table[b] = next ? next->table[b] : endMarker();
}

Scope* Scope::nest() {
    CompilerUtil::check(active && !hasNested);
    hasNested = true;
    return new Scope(this, owner, table);
}

void Scope::unlink() {
    CompilerUtil::check(active && !hasNested);
    if (next) next->hasNested = false;
    active = false;
    for (Symbol* e = firstEntry; e; e = e->nextInScope) {
        int b = bucketOf(e->name);
        CompilerUtil::check(table[b] == e);
        table[b] = e->nextInBucket;
        e->nextInBucket = nullptr;
    }
}

void Scope::relink() {
    CompilerUtil::check(!active && !hasNested);
    if (next) next->hasNested = true;
    active = true;
    std::vector<Symbol*> own;
    for (Symbol* e = firstEntry; e; e = e->nextInScope) own.push_back(e);
    for (auto it = own.rbegin(); it != own.rend(); ++it) {
        int b = bucketOf((*it)->name);
        (*it)->nextInBucket = table[b];
        table[b] = *it;
    }
}

void Scope::enter(Symbol* symbol) {
    CompilerUtil::check(active && !hasNested);
    if (symbol->scope) symbol = symbol->copyFor(symbol->name);
    symbol->scope = this;
    int b = bucketOf(symbol->name);
    symbol->nextInBucket = table[b];
    table[b] = symbol;
    symbol->nextInScope = firstEntry;
    firstEntry = symbol;
    if (!symbol->owner) symbol->owner = owner;
}

void Scope::enterOnce(Symbol* symbol) {
    for (Symbol* e = lookup(symbol->name); e->scope; e = e->nextSameName())
        if (e->scope == this && e->origin->kind == symbol->origin->kind) return;
    enter(symbol);
}

void Scope::enterAll(Scope* other) {
    if (!other) return;
    CompilerUtil::check(!other->owner || (other->owner->flags & SymbolFlags::kInterface));
    if (other->next && other->next->owner == other->owner) enterAll(other->next);
    for (Symbol* e = other->firstEntry; e; e = e->nextInScope) enter(e->origin);
}

void Scope::include(Scope* other) {
    for (int b = 0; b < kBuckets; ++b) {
        Symbol* last = nullptr;
        for (Symbol* e = table[b]; e->scope; e = e->nextInBucket) last = e;
        if (last)
            last->nextInBucket = other->table[b];
        else
            table[b] = other->table[b];
    }
    next = other;
}

void Scope::relink(Scope* other) {
    for (int b = 0; b < kBuckets; ++b) {
        // This scope's own entries come first in each chain.
        Symbol* last = nullptr;
        for (Symbol* e = table[b]; e->scope == this; e = e->nextInBucket) last = e;
        if (last)
            last->nextInBucket = other->table[b];
        else
            table[b] = other->table[b];
    }
}

Symbol* Scope::lookup(Name* name) {
    CompilerUtil::check(active && !hasNested);
    Symbol* e = table[bucketOf(name)];
    while (e->scope && e->name != name) e = e->nextInBucket;
    return e;
}

Symbol* Scope::nextElement() {
    Symbol* e = firstEntry;
    if (e) firstEntry = e->nextInScope;
    return e;
}

}  // namespace kavo
