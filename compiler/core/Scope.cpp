// Scope: entering, shadowing, leaving and relinking entries in a shared table that grows.
#include "Scope.h"

#include <vector>

#include "CompilerUtil.h"
#include "Name.h"
#include "Symbol.h"

namespace kavo {

namespace {

Symbol* endMarkerSymbol = nullptr;

Symbol** newHeads(uint32_t buckets, const ScopeTable* t) {
    std::size_t bytes = sizeof(Symbol*) * buckets;
    return static_cast<Symbol**>(t->perCompile ? CompileArena::allocate(bytes, nullptr)
                                               : DeclarationArena::allocateIn(t->arena, bytes));
}

// An entry of one of the table's own scopes (not one of a table its chains continue into).
bool ownedBy(const Symbol* e, const ScopeTable* t) {
    return e->scope != nullptr && e->scope->table == t;
}

// Links the last own entry of every chain (or the bucket head) to the current head of the
// matching chain of the table t continues into. t has at least as many buckets as that table,
// so each of t's chains meets exactly one of its chains.
void linkTail(ScopeTable* t) {
    for (uint32_t b = 0; b <= t->mask; ++b) {
        Symbol* next = t->tail ? t->tail->heads[b & t->tail->mask] : Scope::endMarker();
        Symbol* last = nullptr;
        for (Symbol* e = t->heads[b]; ownedBy(e, t); e = e->nextInBucket) last = e;
        if (last)
            last->nextInBucket = next;
        else
            t->heads[b] = next;
    }
}

// Spreads t's own entries over `buckets` buckets, keeping their order within each chain; every
// new chain ends where the old chain it came from ended.
void rehash(ScopeTable* t, uint32_t buckets) {
    Symbol** heads = newHeads(buckets, t);
    const uint32_t newMask = buckets - 1;
    std::vector<Symbol*> own;
    for (uint32_t b = 0; b <= t->mask; ++b) {
        own.clear();
        Symbol* e = t->heads[b];
        for (; ownedBy(e, t); e = e->nextInBucket) own.push_back(e);
        for (uint32_t nb = b; nb < buckets; nb += t->mask + 1) heads[nb] = e;
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            Symbol*& head = heads[(*it)->name->hashCode() & newMask];
            (*it)->nextInBucket = head;
            head = *it;
        }
    }
    t->heads = heads;
    t->mask = newMask;
}

// After t's chains changed shape, links the chains of every table that continues into t to
// t's current heads (growing a smaller one first), and so on down.
void relinkIncluders(ScopeTable* t) {
    for (ScopeTable* d = t->includers; d; d = d->nextIncluder) {
        if (d == t) continue;
        if (d->buckets() < t->buckets()) rehash(d, t->buckets());
        linkTail(d);
        relinkIncluders(d);
    }
}

void grow(ScopeTable* t, uint32_t buckets) {
    rehash(t, buckets);
    relinkIncluders(t);
}

void setTail(ScopeTable* t, ScopeTable* other) {
    if (t->tail == other) return;
    if (t->tail) {
        for (ScopeTable** p = &t->tail->includers; *p; p = &(*p)->nextIncluder)
            if (*p == t) {
                *p = t->nextIncluder;
                break;
            }
    }
    t->tail = other;
    t->nextIncluder = other->includers;
    other->includers = t;
    DeclarationArena::noteLink(t->arena, other->arena);
}

}  // namespace

ScopeTable::ScopeTable(uint32_t buckets, bool perCompile)
    : heads(nullptr),
      mask(buckets - 1),
      perCompile(perCompile),
      arena(perCompile ? 0 : DeclarationArena::numberOfNew(this)) {
    heads = newHeads(buckets, this);
    for (uint32_t b = 0; b < buckets; ++b) heads[b] = Scope::endMarker();
    DeclarationArena::noteTable(this);
}

Symbol*& ScopeTable::head(Name* name) {
    return heads[name->hashCode() & mask];
}

void Scope::init() {
    if (!endMarkerSymbol)
        endMarkerSymbol = ::new (RunArena::allocate(sizeof(Symbol)))
            Symbol(SymbolFlags::kVolatile, SymbolKinds::kAlias, nullptr, nullptr, nullptr);
}

Symbol* Scope::endMarker() {
    init();
    return endMarkerSymbol;
}

int Scope::bucketOf(Name* name) {
    return name->hashCode() & (kBuckets - 1);
}

Scope::Scope(Scope* next, Symbol* owner, ScopeTable* table)
    : next(next), owner(owner), table(table) {}

Scope::Scope(Scope* next, Symbol* owner) : next(next), owner(owner) {
    if (!next) {
        table = new ScopeTable(kFirstBuckets);
        return;
    }
    // A copy of next's heads sees next's entries as they are now: next gets its full size
    // first, so that it never rehashes under the copied heads.
    if (next->table->buckets() < uint32_t(kBuckets)) grow(next->table, kBuckets);
    table = new ScopeTable(kBuckets);
    DeclarationArena::noteLink(table->arena, next->table->arena);
    for (int b = 0; b < kBuckets; ++b) table->heads[b] = next->table->heads[b];
}

Scope* Scope::perCompile(Symbol* owner) {
    auto* table = new (compileLifetime) ScopeTable(kFirstBuckets, true);
    return new (compileLifetime) Scope(nullptr, owner, table);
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
        Symbol*& head = table->head(e->name);
        CompilerUtil::check(head == e);
        head = e->nextInBucket;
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
        Symbol*& head = table->head((*it)->name);
        (*it)->nextInBucket = head;
        head = *it;
    }
}

void Scope::enterAlias(Symbol* origin, Name* name) {
    CompilerUtil::check(active && !hasNested);
    Symbol* alias = table->perCompile ? new (compileLifetime) Symbol(SymbolFlags::kVolatile,
                                                                     SymbolKinds::kAlias, name,
                                                                     nullptr, origin->owner)
                                      : origin->copyFor(name);
    alias->origin = origin;
    link(alias);
}

bool Scope::clear() {
    if (!active || hasNested || next || table->tail || table->includers) return false;
    for (Symbol* e = firstEntry; e;) {
        Symbol* following = e->nextInScope;
        e->scope = nullptr;
        e->nextInBucket = nullptr;
        e->nextInScope = nullptr;
        e = following;
    }
    firstEntry = nullptr;
    table->entries = 0;
    for (uint32_t b = 0; b <= table->mask; ++b) table->heads[b] = endMarker();
    return true;
}

void Scope::enter(Symbol* symbol) {
    CompilerUtil::check(active && !hasNested);
    // A per-compile scope holds only aliases of its own.
    if (symbol->scope || table->perCompile) {
        enterAlias(symbol, symbol->name);
        return;
    }
    link(symbol);
}

void Scope::link(Symbol* symbol) {
    // The table's chains now hold the symbol: its arena stays while the table's does.
    DeclarationArena::noteLink(table->arena, symbol->arena);
    symbol->scope = this;
    Symbol*& head = table->head(symbol->name);
    symbol->nextInBucket = head;
    head = symbol;
    symbol->nextInScope = firstEntry;
    firstEntry = symbol;
    if (!symbol->owner) symbol->owner = owner;
    // Two entries a chain on average before the table doubles.
    if (++table->entries > 2 * table->buckets() && table->buckets() < uint32_t(kBuckets))
        grow(table, table->buckets() * 2);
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
    ScopeTable* o = other->table;
    if (table->buckets() < o->buckets()) grow(table, o->buckets());
    if (table->tail == nullptr) {
        // Every entry of the chains is the table's own: the other's chains follow them.
        setTail(table, o);
        linkTail(table);
    } else {
        // Chains that already continue elsewhere get the other's chains at their very end.
        for (uint32_t b = 0; b <= table->mask; ++b) {
            Symbol* last = nullptr;
            for (Symbol* e = table->heads[b]; e->scope; e = e->nextInBucket) last = e;
            if (last) {
                // The last entry may be one of a table this one continues into.
                DeclarationArena::noteLink(last->scope->table->arena, o->arena);
                last->nextInBucket = o->heads[b & o->mask];
            } else {
                table->heads[b] = o->heads[b & o->mask];
            }
        }
    }
    next = other;
}

void Scope::relink(Scope* other) {
    ScopeTable* o = other->table;
    DeclarationArena::noteLink(table->arena, o->arena);
    if (table->buckets() < o->buckets()) grow(table, o->buckets());
    for (uint32_t b = 0; b <= table->mask; ++b) {
        // This scope's own entries come first in each chain.
        Symbol* last = nullptr;
        for (Symbol* e = table->heads[b]; e->scope == this; e = e->nextInBucket) last = e;
        if (last)
            last->nextInBucket = o->heads[b & o->mask];
        else
            table->heads[b] = o->heads[b & o->mask];
    }
    if (table->tail == nullptr) setTail(table, o);
}

Symbol* Scope::lookup(Name* name) {
    CompilerUtil::check(active && !hasNested);
    Symbol* e = table->head(name);
    while (e->scope && e->name != name) e = e->nextInBucket;
    return e;
}

Symbol* Scope::nextElement() {
    Symbol* e = firstEntry;
    if (e) firstEntry = e->nextInScope;
    return e;
}

}  // namespace kavo
