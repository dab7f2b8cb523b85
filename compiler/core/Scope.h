// Scope: names to symbols for one region; nested scopes share one hash table that starts small
// and grows.
#pragma once

#include <cstdint>

#include "CompileArena.h"
#include "DeclarationArena.h"
#include "RunArena.h"

namespace kavo {

class Name;
class Symbol;

// The hash table that a scope and the scopes nested in it share. It starts with a few buckets
// and doubles (up to Scope::kBuckets) as entries come, so the many small scopes of a compile
// (one per class, package, unit and method) stay small. A table whose chains end in another
// table's (Scope::include) is one of that table's includers: when the other table grows, its
// includers' chains are linked again to its new bucket heads.
struct ScopeTable {
    // In the current declaration arena; its bucket arrays go where the table is.
    static void* operator new(std::size_t size) {
        static_assert(alignof(ScopeTable) <= RunArena::kAlignment);
        return DeclarationArena::allocate(size);
    }
    static void operator delete(void*) {}
    static void* operator new(std::size_t size, CompileLifetime) {
        return CompileArena::allocate(size, nullptr);
    }
    static void operator delete(void*, CompileLifetime) {}

    Symbol** heads;
    uint32_t mask;                     // bucket count - 1
    uint32_t entries = 0;              // entries entered into the table's scopes
    ScopeTable* tail = nullptr;        // the table this one's chains continue into
    ScopeTable* includers = nullptr;   // the tables whose chains continue into this one
    ScopeTable* nextIncluder = nullptr;
    bool perCompile = false;  // the table and its bucket arrays are compile-arena memory
    uint32_t arena = 0;       // the declaration arena of the table and its bucket arrays

    explicit ScopeTable(uint32_t buckets, bool perCompile = false);
    uint32_t buckets() const { return mask + 1; }
    Symbol*& head(Name* name);
};

class Scope {
  public:
    static void* operator new(std::size_t size) {
        static_assert(alignof(Scope) <= RunArena::kAlignment);
        return DeclarationArena::allocate(size);
    }
    static void operator delete(void*) {}
    static void* operator new(std::size_t size, CompileLifetime) {
        return CompileArena::allocate(size, nullptr);
    }
    static void operator delete(void*, CompileLifetime) {}

    // The most buckets a table gets; a new table starts with kFirstBuckets.
    static constexpr int kBuckets = 128;
    static constexpr int kFirstBuckets = 8;

    Scope* next;
    Symbol* owner;
    ScopeTable* table;  // shared with the scopes made by nest()
    Symbol* firstEntry = nullptr;
    bool hasNested = false;
    bool active = true;

    Scope(Scope* next, Symbol* owner, ScopeTable* table);
    // A new table: a copy of next's bucket heads, or all end markers.
    Scope(Scope* next, Symbol* owner);

    // A scope of one compile (a unit's import scopes): the scope, its table and every entry live
    // in the compile arena and go when the compile ends. Each symbol entered is entered as an
    // alias, so that no longer-lived symbol is linked into memory that goes.
    static Scope* perCompile(Symbol* owner);

    Scope* nest();
    void unlink();
    void relink();
    void enter(Symbol* symbol);
    // Nothing when an entry of the same name and origin kind is already here.
    void enterOnce(Symbol* symbol);
    void enterAll(Scope* other);
    // Enters an alias of the symbol under that name.
    void enterAlias(Symbol* origin, Name* name);
    // Empties a scope that nothing nests in, includes or is included by, for filling again; its
    // entries leave it (scope and links cleared). False, and nothing changed, for any other.
    bool clear();
    // Links other's chains behind this scope's entries in every bucket.
    void include(Scope* other);
    // Links other's chains again behind this scope's own entries, after include(other): other
    // may have got entries since (they go in front of its chains).
    void relink(Scope* other);
    // The innermost entry of that name, or the end marker (an entry without scope).
    Symbol* lookup(Name* name);
    // The head of the chain that holds the name's entries (entries of other names follow too).
    Symbol* chainOf(Name* name) const { return table->head(name); }
    Symbol* elements() const { return firstEntry; }

    // The scope as a one-time enumeration of its own entries (consumes firstEntry).
    bool hasMoreElements() const { return firstEntry != nullptr; }
    Symbol* nextElement();

    // The end marker of every chain; made by init().
    static Symbol* endMarker();
    static void init();
    // The bucket of a name in a table of kBuckets buckets (a smaller table takes its low bits).
    static int bucketOf(Name* name);

  private:
    // Links a symbol that is in no scope into this one.
    void link(Symbol* symbol);
};

}  // namespace kavo
