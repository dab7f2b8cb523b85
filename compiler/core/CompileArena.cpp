// CompileArena: chunked bump allocation with a destructor registry, released back to a mark.
#include "CompileArena.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KAVO_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVO_ARENA_ASAN 1
#endif
#endif

namespace kavo {

namespace {

// Tree nodes and the other compile-lifetime objects hold pointers and 64-bit values at most:
// 8-byte alignment (a 40-byte node takes 40 bytes, not 48). Classes that need more are refused
// at compile time by the allocation macros.
constexpr std::size_t kAlign = CompileArena::kAlignment;
#ifdef KAVO_ARENA_ASAN
// One block per object: a released object's memory goes back to the sanitizer's allocator, which
// reports any later use of it.
constexpr std::size_t kChunkSize = 0;
#else
constexpr std::size_t kChunkSize = 64 * 1024;
#endif

struct Block {
    char* base;
    std::size_t size;
};

struct Object {
    void* p;
    void (*destroy)(void*);
};

struct ArenaState {
    std::vector<Block> blocks;
    std::size_t used = 0;  // bytes used in the last block
    std::size_t bytes = 0;
    std::vector<Object> objects;
    std::vector<void**> slots;
    int depth = 0;  // open regions
};

ArenaState& state() {
    static ArenaState* s = new ArenaState();
    return *s;
}

void freeBlock(const Block& b) {
    ::operator delete (b.base, std::align_val_t{kAlign});
}

}  // namespace

void* CompileArena::allocate(std::size_t size, void (*destroy)(void*)) {
    ArenaState& s = state();
    if (s.depth == 0) return RunArena::allocate(size);
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (s.blocks.empty() || size > s.blocks.back().size - s.used) {
        std::size_t chunk = size > kChunkSize ? size : kChunkSize;
        char* base = static_cast<char*>(::operator new (chunk, std::align_val_t{kAlign}));
        s.blocks.push_back(Block{base, chunk});
        s.used = 0;
        s.bytes += chunk;
    }
    void* p = s.blocks.back().base + s.used;
    s.used += size;
    if (destroy) s.objects.push_back(Object{p, destroy});
    return p;
}

void CompileArena::forget(void* p) {
    ArenaState& s = state();
    for (auto it = s.objects.rbegin(); it != s.objects.rend(); ++it) {
        if (it->p == p) {
            it->destroy = nullptr;
            return;
        }
    }
}

void CompileArena::clearSlotOnRelease(void** slot) {
    ArenaState& s = state();
    if (s.depth > 0) s.slots.push_back(slot);
}

CompileArena::Mark CompileArena::open() {
    Mark m = mark();
    ++state().depth;
    return m;
}

void CompileArena::close() {
    --state().depth;
}

CompileArena::Mark CompileArena::mark() {
    ArenaState& s = state();
    return Mark{s.blocks.size(), s.used, s.objects.size(), s.slots.size()};
}

void CompileArena::release(const Mark& mark) {
    ArenaState& s = state();
    while (s.slots.size() > mark.slots) {
        *s.slots.back() = nullptr;
        s.slots.pop_back();
    }
    while (s.objects.size() > mark.objects) {
        Object o = s.objects.back();
        s.objects.pop_back();
        if (o.destroy) o.destroy(o.p);
    }
    while (s.blocks.size() > mark.blocks) {
        s.bytes -= s.blocks.back().size;
        freeBlock(s.blocks.back());
        s.blocks.pop_back();
    }
    s.used = s.blocks.empty() ? 0 : mark.used;
}

bool CompileArena::allocatedSince(const void* p, const Mark& mark) {
    const ArenaState& s = state();
    const char* c = static_cast<const char*>(p);
    std::size_t first = mark.blocks == 0 ? 0 : mark.blocks - 1;
    for (std::size_t i = first; i < s.blocks.size(); ++i) {
        const Block& b = s.blocks[i];
        const char* from = b.base + (i + 1 == mark.blocks ? mark.used : 0);
        if (c >= from && c < b.base + b.size) return true;
    }
    return false;
}

std::size_t CompileArena::bytesInUse() {
    return state().bytes;
}

}  // namespace kavo
