// RunArena: memory for objects that live for the whole compiler run (types, symbols, scopes,
// kept constant pools).
#pragma once

#include <cstddef>

namespace kavo {

// Objects of the compiler's long-lived families are allocated here and never freed one by one;
// the memory stays reachable from the arena until the process ends.
class RunArena {
  public:
    // The alignment of every object handed out: the compiler's objects hold pointers and 64-bit
    // values at most (a 104-byte symbol takes 104 bytes, not 112).
    static constexpr std::size_t kAlignment = 8;

    static void* allocate(std::size_t size);
    // Bytes of the chunks taken so far (for tests and benchmarks).
    static std::size_t bytesInUse();
    // Bytes handed out so far, exactly (for tests that count what an operation keeps).
    static std::size_t bytesAllocated();
};

}  // namespace kavo

// Gives a class run-long allocation: `new` takes arena memory and `delete` is a no-op.
#define KAVO_RUN_LIFETIME                         \
    static void* operator new(std::size_t size) { \
        return ::kavo::RunArena::allocate(size);  \
    }                                             \
    static void operator delete(void*) {}
