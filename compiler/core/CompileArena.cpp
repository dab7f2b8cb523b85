// CompileArena: chunked bump allocation with a destructor registry, released back to a mark.
#include "CompileArena.h"

#include <deque>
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

// The objects to destroy, in the order made, in chunks that never move: a large compile
// registers a million objects, and one doubling array would copy them all, holding both arrays at
// once, at each step. Chunks start small (a zone may hold a few objects) and double up to 64K.
class Registry {
  public:
    std::size_t size() const { return count_; }
    void push(const Object& o) {
        if (chunks_.empty() || chunks_.back().size() == chunks_.back().capacity()) {
            std::size_t n = chunks_.empty() ? 64 : chunks_.back().capacity() * 2;
            chunks_.emplace_back();
            chunks_.back().reserve(n < 65536 ? n : 65536);
        }
        chunks_.back().push_back(o);
        ++count_;
    }
    Object pop() {
        Object o = chunks_.back().back();
        chunks_.back().pop_back();
        if (chunks_.back().empty()) chunks_.pop_back();
        --count_;
        return o;
    }
    // The newest entry for p gets no destructor call; false when p has none.
    bool forget(void* p) {
        for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
            for (auto it = chunk->rbegin(); it != chunk->rend(); ++it) {
                if (it->p == p) {
                    it->destroy = nullptr;
                    return true;
                }
            }
        }
        return false;
    }

  private:
    std::vector<std::vector<Object>> chunks_;
    std::size_t count_ = 0;
};

// Bump-allocated memory with the objects to destroy in it: the regions' own memory, and each
// zone's.
struct Pool {
    std::vector<Block> blocks;
    std::size_t used = 0;  // bytes used in the last block
    std::size_t bytes = 0;
    Registry objects;
};

struct ArenaState {
    Pool main;
    std::vector<void**> slots;
    std::deque<Pool> zones;  // a zone stays where it is while more are made
    int activeZone = -1;  // the zone taking allocations; -1: the regions' own memory
    std::size_t zoneBytes = 0;
    int depth = 0;  // open regions
    // Blocks of the standard size given back, kept for the next ones needed: memory the process
    // has touched already costs no page faults when used again.
    std::vector<char*> spare;
};

ArenaState& state() {
    static ArenaState* s = new ArenaState();
    return *s;
}

// The spare blocks kept at most (1 MB).
constexpr std::size_t kMaxSpare = 16;

char* newBlock(std::size_t size) {
    ArenaState& s = state();
    if (size == kChunkSize && !s.spare.empty()) {
        char* base = s.spare.back();
        s.spare.pop_back();
        return base;
    }
    return static_cast<char*>(::operator new (size, std::align_val_t{kAlign}));
}

void freeBlock(const Block& b) {
    ArenaState& s = state();
    if (kChunkSize != 0 && b.size == kChunkSize && s.spare.size() < kMaxSpare) {
        s.spare.push_back(b.base);
        return;
    }
    ::operator delete (b.base, std::align_val_t{kAlign});
}

void* allocateIn(Pool& pool, std::size_t size, void (*destroy)(void*)) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (pool.blocks.empty() || size > pool.blocks.back().size - pool.used) {
        std::size_t chunk = size > kChunkSize ? size : kChunkSize;
        pool.blocks.push_back(Block{newBlock(chunk), chunk});
        pool.used = 0;
        pool.bytes += chunk;
    }
    void* p = pool.blocks.back().base + pool.used;
    pool.used += size;
    if (destroy) pool.objects.push(Object{p, destroy});
    return p;
}

// Destroys the pool's objects past the first `objects` (newest first), then frees its blocks past
// the first `blocks`, the last kept one used up to `used`.
void releaseTo(Pool& pool, std::size_t objects, std::size_t blocks, std::size_t used) {
    while (pool.objects.size() > objects) {
        Object o = pool.objects.pop();
        if (o.destroy) o.destroy(o.p);
    }
    while (pool.blocks.size() > blocks) {
        pool.bytes -= pool.blocks.back().size;
        freeBlock(pool.blocks.back());
        pool.blocks.pop_back();
    }
    pool.used = pool.blocks.empty() ? 0 : used;
}

bool forgetIn(Pool& pool, void* p) {
    return pool.objects.forget(p);
}

bool inBlocks(const Pool& pool, const char* c, std::size_t firstBlock, std::size_t firstUsed) {
    for (std::size_t i = firstBlock; i < pool.blocks.size(); ++i) {
        const Block& b = pool.blocks[i];
        const char* from = b.base + (i == firstBlock ? firstUsed : 0);
        if (c >= from && c < b.base + b.size) return true;
    }
    return false;
}

Pool& zoneAt(int zone) {
    return state().zones[static_cast<std::size_t>(zone)];
}

}  // namespace

void* CompileArena::allocate(std::size_t size, void (*destroy)(void*)) {
    ArenaState& s = state();
    if (s.depth == 0) return RunArena::allocate(size);
    if (s.activeZone < 0) return allocateIn(s.main, size, destroy);
    Pool& zone = zoneAt(s.activeZone);
    std::size_t before = zone.bytes;
    void* p = allocateIn(zone, size, destroy);
    s.zoneBytes += zone.bytes - before;
    return p;
}

void* CompileArena::allocateInRegion(std::size_t size, void (*destroy)(void*)) {
    ArenaState& s = state();
    if (s.depth == 0) return RunArena::allocate(size);
    return allocateIn(s.main, size, destroy);
}

void CompileArena::forget(void* p) {
    ArenaState& s = state();
    if (s.activeZone >= 0 && forgetIn(zoneAt(s.activeZone), p)) return;
    if (forgetIn(s.main, p)) return;
    for (Pool& zone : s.zones)
        if (forgetIn(zone, p)) return;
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
    return Mark{s.main.blocks.size(), s.main.used, s.main.objects.size(), s.slots.size(),
                s.zones.size()};
}

void CompileArena::release(const Mark& mark) {
    ArenaState& s = state();
    while (s.slots.size() > mark.slots) {
        *s.slots.back() = nullptr;
        s.slots.pop_back();
    }
    // The region's zones go first, newest first: their objects were made after the region's
    // own objects they may point to.
    while (s.zones.size() > mark.zones) {
        releaseZone(static_cast<int>(s.zones.size() - 1));
        s.zones.pop_back();
    }
    if (s.activeZone >= static_cast<int>(s.zones.size())) s.activeZone = -1;
    releaseTo(s.main, mark.objects, mark.blocks, mark.used);
}

int CompileArena::newZone() {
    ArenaState& s = state();
    s.zones.emplace_back();
    return static_cast<int>(s.zones.size() - 1);
}

int CompileArena::useZone(int zone) {
    ArenaState& s = state();
    int previous = s.activeZone;
    s.activeZone = zone;
    return previous;
}

void CompileArena::releaseZone(int zone) {
    ArenaState& s = state();
    Pool& pool = zoneAt(zone);
    s.zoneBytes -= pool.bytes;
    releaseTo(pool, 0, 0, 0);
}

bool CompileArena::inZone(const void* p, int zone) {
    const ArenaState& s = state();
    if (zone < 0 || static_cast<std::size_t>(zone) >= s.zones.size()) return false;
    return inBlocks(zoneAt(zone), static_cast<const char*>(p), 0, 0);
}

bool CompileArena::allocatedSince(const void* p, const Mark& mark) {
    const ArenaState& s = state();
    const char* c = static_cast<const char*>(p);
    std::size_t first = mark.blocks == 0 ? 0 : mark.blocks - 1;
    if (inBlocks(s.main, c, first, first + 1 == mark.blocks ? mark.used : 0)) return true;
    for (std::size_t z = mark.zones; z < s.zones.size(); ++z)
        if (inBlocks(s.zones[z], c, 0, 0)) return true;
    return false;
}

std::size_t CompileArena::bytesInUse() {
    const ArenaState& s = state();
    return s.main.bytes + s.zoneBytes;
}

}  // namespace kavo
