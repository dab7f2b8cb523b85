// GlobalAlloc blocks for the event log: locked once when made, so the lock answers the same
// address for the block's whole life.
#include "GlobalLogBlocks.h"

#include <windows.h>

namespace dbk {

LogBlocks::Handle GlobalLogBlocks::alloc(uint32_t bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, bytes);
    if (!h) return nullptr;
    if (!GlobalLock(h)) {
        GlobalFree(h);
        return nullptr;
    }
    return h;
}

uint8_t* GlobalLogBlocks::lock(Handle h) {
    // The block is locked already; the nested lock is undone at once and its address stays.
    auto* p = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(h)));
    GlobalUnlock(static_cast<HGLOBAL>(h));
    return p;
}

void GlobalLogBlocks::unlock(Handle h) {
    GlobalUnlock(static_cast<HGLOBAL>(h));
}

void GlobalLogBlocks::release(Handle h) {
    GlobalFree(static_cast<HGLOBAL>(h));
}

}  // namespace dbk
