// RunArena: chunked bump allocation for objects that live for the whole compiler run.
#include "RunArena.h"

#include <new>
#include <vector>

namespace kavo {

namespace {

// Serves requests by advancing a cursor through the current chunk, and takes a new chunk when the
// remainder is too small.
constexpr std::size_t kChunkSize = 256 * 1024;
constexpr std::size_t kAlign = RunArena::kAlignment;

struct ArenaState {
    std::vector<char*> chunks;  // keeps every chunk reachable until exit
    std::size_t bytes = 0;
    std::size_t allocated = 0;
    char* cursor = nullptr;
    std::size_t left = 0;
};

ArenaState& state() {
    // Never deleted, so static destructors can still use arena objects.
    static ArenaState* s = new ArenaState();
    return *s;
}

}  // namespace

void* RunArena::allocate(std::size_t size) {
    ArenaState& s = state();
    // Rounds up to a multiple of 8, which keeps the cursor aligned: 13 becomes 16.
    size = (size + kAlign - 1) & ~(kAlign - 1);
    if (size > s.left) {
        // The old chunk's remainder is abandoned; a request above 256 KiB gets a chunk of its own
        // rounded size.
        std::size_t chunk = size > kChunkSize ? size : kChunkSize;
        char* block = static_cast<char*>(::operator new (chunk, std::align_val_t{kAlign}));
        s.chunks.push_back(block);
        s.bytes += chunk;
        s.cursor = block;
        s.left = chunk;
    }
    s.allocated += size;
    void* p = s.cursor;
    s.cursor += size;
    s.left -= size;
    return p;
}

std::size_t RunArena::bytesInUse() {
    return state().bytes;
}

std::size_t RunArena::bytesAllocated() {
    return state().allocated;
}

}  // namespace kavo
