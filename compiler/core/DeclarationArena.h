// DeclarationArena: memory of what one compile declares for its source classes (member scopes,
// members, local variables, block scopes), given back once nothing longer-lived reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "RunArena.h"

namespace kavo {

class ClassSymbol;
class Scope;
class Symbol;
struct ScopeTable;

// Asks a run-long class for memory of the current declaration arena (run-arena memory outside
// every arena): `new (declarationLifetime) T(...)`.
struct DeclarationLifetime {
    explicit DeclarationLifetime() = default;
};
inline constexpr DeclarationLifetime declarationLifetime{};

// A compile service declares the same classes again and again. Their class symbols stay (every
// type that names one stays the same), but what each declaration hangs on them (the member scope
// and everything entered there, the symbols and scopes of method bodies, name-and-type entries)
// is made afresh. Each compile, line context and evaluation puts those objects into an arena of
// its own; when it ends the arena is closed, and a later `collect` gives it back once
//  - every class declared in it has a member scope of a later declaration (or was reset to be
//    loaded from its class file), so no class of the class table reaches its members, and
//  - no scope table of a live arena or of the run arena continues into one of its tables, and
//    no chain of such a table holds one of its entries (`link` and `include` record that).
// The symbols of the class path, packages, placeholders, the predefined environment, class
// symbols and types are run-arena memory as before: their makers use `Use(nullptr)`.
class DeclarationArena {
  public:
    // The arena declarations go to while this lives (none: the run arena).
    class Use {
      public:
        explicit Use(DeclarationArena* arena);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        DeclarationArena* saved;
    };

    // A new open arena; the caller installs it with Use and closes it.
    static DeclarationArena* open();
    // Nothing more is allocated here; the arena waits for collect.
    void close();
    static DeclarationArena* current();

    // Memory for one object of the declaration families: in the current arena, or run-arena
    // memory outside every arena. The arena's number of the last object allocated is what
    // arenaOf answers for it (0: not in an arena).
    static void* allocate(std::size_t size);
    // A new T in the current arena (destroyed when the arena is given back), or in the run arena.
    template <class T, class... Args>
    static T* make(Args&&... args) {
        static_assert(alignof(T) <= RunArena::kAlignment);
        DeclarationArena* a = current();
        void* p = a ? a->take(sizeof(T)) : RunArena::allocate(sizeof(T));
        T* object = ::new (p) T(std::forward<Args>(args)...);
        if (a) a->destructors.emplace_back(object, &destroy<T>);
        return object;
    }
    // Memory for an object that belongs with `arena` (its number; 0: the run arena).
    static void* allocateIn(uint32_t arena, std::size_t size);
    // The number of the current arena (0 outside every arena).
    static uint32_t currentNumber();
    // The number of the arena the object at p was just allocated in (call from its constructor).
    static uint32_t numberOfNew(const void* p);

    // c's member scope was made by this declaration (in the current arena).
    static void noteClass(ClassSymbol* c);
    // A table made in the current arena, to check and unlink when the arena goes.
    static void noteTable(ScopeTable* t);
    // Objects of arena `from` (0: the run arena) link to objects of arena `to`: `to` stays while
    // `from` does (forever, from the run arena).
    static void noteLink(uint32_t from, uint32_t to);

    // Gives back every closed arena that nothing reaches any more. Called between compiles, when
    // no tree, check context or pending unit of an earlier compile is left.
    static void collect();
    // Collect gives nothing back while this is set (a service that keeps constant pools and
    // referenced members hands arena objects to class symbols that outlive their declaration).
    static bool keepAll;

    // Bytes handed out by arenas not yet given back, exactly; bytes of their blocks.
    static std::size_t bytesAllocated();
    // Bytes handed out by every arena since the start, given back or not (for tests of what an
    // operation makes).
    static std::size_t bytesEverAllocated();
    static std::size_t bytesInUse();
    // Arenas not yet given back (open or waiting).
    static std::size_t liveArenas();

  private:
    explicit DeclarationArena(uint32_t number) : number(number) {}
    template <class T>
    static void destroy(void* p) {
        static_cast<T*>(p)->~T();
    }
    void* take(std::size_t size);
    void release();

    struct Block {
        char* base;
        std::size_t size;
    };

    uint32_t number;
    bool closed = false;
    bool pinned = false;  // the run arena links into it
    std::vector<Block> blocks;
    std::size_t used = 0;  // bytes used in the last block
    std::size_t allocated = 0;
    std::vector<std::pair<ClassSymbol*, Scope*>> classes;
    std::vector<ScopeTable*> tables;
    std::vector<uint32_t> linksTo;  // arenas this one's objects link to
    std::vector<std::pair<void*, void (*)(void*)>> destructors;
};

}  // namespace kavo
