// ObjectBuffer: growable object array with a pool of reusable buffers (the parser's list type).
#pragma once

#include <vector>

#include "CompileArena.h"
#include "RunArena.h"

namespace kavo {

class ObjectBuffer {
  public:
    // Compile-lifetime, but always in the region's own memory: a pooled buffer outlives the
    // zone that was taking allocations when it was made.
    static void* operator new(std::size_t size) {
        return CompileArena::allocateInRegion(size, &CompileArena::destroy<ObjectBuffer>);
    }
    static void* operator new(std::size_t size, RunLifetime) { return RunArena::allocate(size); }
    static void operator delete(void* p) { CompileArena::forget(p); }
    static void operator delete(void*, RunLifetime) {}

    static constexpr int kInitialCapacity = 32;

    std::vector<void*> items;  // its size is the capacity
    int count = 0;
    ObjectBuffer* poolNext = nullptr;

    ObjectBuffer();
    explicit ObjectBuffer(void* a);
    ObjectBuffer(void* a, void* b);
    ObjectBuffer(void* a, void* b, void* c);
    // Uses the given array itself, full; an empty array becomes one empty slot.
    explicit ObjectBuffer(std::vector<void*>&& array);

    void add(void* element);
    void addAll(const std::vector<void*>& array);
    // Copies the elements to `destination` (room for `count`), then pools the buffer when it
    // never grew beyond its first capacity.
    void release(void** destination);
    // The elements as an exact-length array: the buffer's own array when it is full.
    std::vector<void*> toArray();

    // A buffer from the pool (emptied) or a new one.
    static ObjectBuffer* take();
    // The number of buffers waiting in the pool.
    static int poolSize();
    // Empties the pool (its buffers belong to a compile that ended).
    static void clearPool();
};

}  // namespace kavo
