// Memory of the VM: an executable Win32 heap for records and code, and the object arena.
#include <windows.h>

#include <cstring>

#include "Vm.h"

namespace vm {
namespace {
HANDLE heap() {
    // Created executable: the JIT runs code from blocks of this heap.
    static HANDLE h = HeapCreate(HEAP_CREATE_ENABLE_EXECUTE, 0, 0);
    return h;
}
char* arenaBase = nullptr;
volatile LONG arenaUsed = 0;
uint32_t arenaSize = 0;
}  // namespace

void* vmMalloc(size_t size) {
    return HeapAlloc(heap(), 0, size ? size : 1);
}
void* vmCalloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    return HeapAlloc(heap(), HEAP_ZERO_MEMORY, count * size != 0 ? count * size : 1);
}
void* vmRealloc(void* p, size_t size) {
    if (!p) return vmMalloc(size);
    if (size == 0) size = 1;
    // A block that shrinks stays where it is: compiled code refers to its own addresses.
    SIZE_T old = HeapSize(heap(), 0, p);
    if (old != static_cast<SIZE_T>(-1) && size <= old) {
        HeapReAlloc(heap(), HEAP_REALLOC_IN_PLACE_ONLY, p, size);  // kept whole when it fails
        return p;
    }
    return HeapReAlloc(heap(), 0, p, size);
}
void vmFree(void* p) {
    if (p) HeapFree(heap(), 0, p);
}
char* vmStrdup(const std::string& s) {
    char* p = static_cast<char*>(vmMalloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

bool InitArena(uint32_t bytes) {
    arenaSize = (bytes + 0xFFFF) & ~0xFFFFu;
    arenaBase = static_cast<char*>(
        VirtualAlloc(nullptr, arenaSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    return arenaBase != nullptr;
}

void* ArenaAlloc(uint32_t bytes) {
    uint32_t size = (bytes + 7) & ~7u;
    if (size < bytes) return nullptr;
    for (;;) {
        LONG used = arenaUsed;
        if (uint32_t(used) > arenaSize || size > arenaSize - uint32_t(used)) return nullptr;
        if (InterlockedCompareExchange(&arenaUsed, LONG(used + size), used) == used)
            return arenaBase + used;  // committed pages start zeroed and are never reused
    }
}

}  // namespace vm
