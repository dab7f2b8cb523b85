// Scope: names to symbols for one region; nested scopes share one 128-bucket table.
#pragma once

#include "RunArena.h"

namespace kavo {

class Name;
class Symbol;

class Scope {
  public:
    KAVO_RUN_LIFETIME

    static constexpr int kBuckets = 128;

    Scope* next;
    Symbol* owner;
    Symbol** table;  // kBuckets heads; shared with the scopes made by nest()
    Symbol* firstEntry = nullptr;
    bool hasNested = false;
    bool active = true;

    Scope(Scope* next, Symbol* owner, Symbol** table);
    // A new table: a copy of next's bucket heads, or all end markers.
    Scope(Scope* next, Symbol* owner);

    Scope* nest();
    void unlink();
    void relink();
    void enter(Symbol* symbol);
    // Nothing when an entry of the same name and origin kind is already here.
    void enterOnce(Symbol* symbol);
    void enterAll(Scope* other);
    // Links other's chains behind this scope's entries in every bucket.
    void include(Scope* other);
    // Links other's chains again behind this scope's own entries, after include(other): other
    // may have got entries since (they go in front of its chains).
    void relink(Scope* other);
    // The innermost entry of that name, or the end marker (an entry without scope).
    Symbol* lookup(Name* name);
    Symbol* elements() const { return firstEntry; }

    // The scope as a one-time enumeration of its own entries (consumes firstEntry).
    bool hasMoreElements() const { return firstEntry != nullptr; }
    Symbol* nextElement();

    // The end marker of every chain; made by init().
    static Symbol* endMarker();
    static void init();
    static int bucketOf(Name* name);
};

}  // namespace kavo
