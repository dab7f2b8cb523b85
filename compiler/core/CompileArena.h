// CompileArena: memory of the objects that belong to one compile (trees, check contexts, work
// items), given back, objects destroyed newest first, when the compile ends.
#pragma once

#include <cstddef>

#include "RunArena.h"

namespace kavo {

// Asks a compile-lifetime class for run-long memory instead: `new (runLifetime) T(...)`.
struct RunLifetime {
    explicit RunLifetime() = default;
};
inline constexpr RunLifetime runLifetime{};

// Asks a run-long class for compile-arena memory instead, for an object that belongs to one
// compile only: `new (compileLifetime) T(...)` (destroyed when the compile's region is released;
// outside every region run-arena memory).
struct CompileLifetime {
    explicit CompileLifetime() = default;
};
inline constexpr CompileLifetime compileLifetime{};

class CompileArena {
  public:
    // The alignment of every object handed out.
    static constexpr std::size_t kAlignment = 8;

    // A point in the arena's history; release gives back everything allocated after it.
    struct Mark {
        std::size_t blocks = 0;   // blocks in use
        std::size_t used = 0;     // bytes used in the last of them
        std::size_t objects = 0;  // registered objects
        std::size_t slots = 0;    // registered outside pointers
        std::size_t zones = 0;    // zones made
    };

    // Memory for one object whose destructor `destroy` runs when its region is released (none for
    // an object with nothing to destroy: it takes no entry in the registry); inside no region,
    // run-arena memory.
    static void* allocate(std::size_t size, void (*destroy)(void*));
    // The same in the region's own memory, whatever zone takes allocations (for objects that
    // outlive the zone at hand, such as the parser's pooled lists).
    static void* allocateInRegion(std::size_t size, void (*destroy)(void*));
    // The object at p was destroyed or never finished construction: it is not destroyed again.
    static void forget(void* p);
    // A pointer field of a longer-lived object that may point into the arena: it is set to null
    // when the region it was registered in is released (nothing happens outside every region).
    template <class T>
    static void clearOnRelease(T*& field) {
        clearSlotOnRelease(reinterpret_cast<void**>(&field));
    }

    // Opens a region: until it is closed, objects of compile-lifetime classes are allocated here
    // (outside every region they take run-arena memory, as nothing would give them back).
    // Answers the region's start, to release it with.
    static Mark open();
    // Closes the innermost region; its objects stay until it is released.
    static void close();
    static Mark mark();
    // Clears the outside pointers registered after the mark, destroys the objects allocated after
    // it (newest first) and gives their memory back. Under AddressSanitizer every object has its
    // own block, so that any later use of one is reported.
    static void release(const Mark& mark);
    // Zones: memory of a region that can be given back before the region ends and out of order
    // (the trees of a method body parsed only to find its end; a unit's bodies once its class
    // files are written). A zone belongs to the region it was made in and goes with it at the
    // latest. Makes an empty zone of the current region; answers its number.
    static int newZone();
    // Makes the zone (-1: the region's own memory) take the allocations that follow; answers the
    // one that took them before.
    static int useZone(int zone);
    // Destroys the zone's objects (newest first) and gives its memory back; the zone stays
    // usable, empty.
    static void releaseZone(int zone);
    // p lies in the zone's memory (and the zone is not yet released).
    static bool inZone(const void* p, int zone);

    // p lies in memory allocated after the mark (and not yet released), a zone made after it
    // included.
    static bool allocatedSince(const void* p, const Mark& mark);
    // Bytes of the blocks in use, zones included (for tests and benchmarks).
    static std::size_t bytesInUse();

    template <class T>
    static void destroy(void* p) {
        static_cast<T*>(p)->~T();
    }

  private:
    static void clearSlotOnRelease(void** slot);
};

}  // namespace kavo

// Gives a class compile-long allocation: `new` takes compile-arena memory, destroyed when the
// compile's region is released, or run-arena memory outside every region (the class's
// destructor must be virtual when subclasses are allocated); `new (runLifetime)` always takes
// run-arena memory; `delete` only runs the destructor.
#define KAVO_COMPILE_LIFETIME(Class)                                                        \
    static void* operator new(std::size_t size) {                                           \
        static_assert(alignof(Class) <= ::kavo::CompileArena::kAlignment);                  \
        return ::kavo::CompileArena::allocate(size, &::kavo::CompileArena::destroy<Class>); \
    }                                                                                       \
    static void* operator new(std::size_t size, ::kavo::RunLifetime) {                      \
        return ::kavo::RunArena::allocate(size);                                            \
    }                                                                                       \
    static void operator delete(void* p) {                                                  \
        ::kavo::CompileArena::forget(p);                                                    \
    }                                                                                       \
    static void operator delete(void*, ::kavo::RunLifetime) {}

// For a tree class whose destructor has nothing to do (no member owns memory or any other
// resource): `new` takes compile-arena memory without an entry in the destructor registry (16
// bytes a node, and the call at the region's end), or run-arena memory outside every region.
// The class's subclasses must have nothing to destroy either (or declare KAVO_COMPILE_LIFETIME
// again); under AddressSanitizer the leak check reports an owning member left undestroyed.
#define KAVO_NOTHING_TO_DESTROY(Class)                                  \
    static void* operator new(std::size_t size) {                       \
        static_assert(alignof(Class) <= ::kavo::CompileArena::kAlignment); \
        return ::kavo::CompileArena::allocate(size, nullptr);           \
    }                                                                   \
    static void* operator new(std::size_t size, ::kavo::RunLifetime) {  \
        return ::kavo::RunArena::allocate(size);                        \
    }                                                                   \
    static void operator delete(void*) {}                               \
    static void operator delete(void*, ::kavo::RunLifetime) {}
