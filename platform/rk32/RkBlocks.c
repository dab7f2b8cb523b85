/* The stand-in memory checker's block records, range checks and error reports. */
#include "RkBlocks.h"

/* Keeps live blocks in an unordered array, checks addresses and ranges against it, and turns a
   failed check into the words a debugger reads. Lookups scan the first count entries, so adding
   and removing must keep those contiguous. The caller does any locking. */
static int findBlock(const RkBlockTable* t, uintptr_t address) {
    /* The unsigned difference wraps for an address below the start, so one comparison covers both
       ends: for 16 bytes at 0x1000, 0x100f gives 15 and matches, 0x0fff gives a huge value. */
    for (int i = 0; i < t->count; ++i)
        if (address - t->blocks[i].start < t->blocks[i].size ||
            (t->blocks[i].size == 0 && address == t->blocks[i].start))
            return i;
    return -1;
}

int rkAddBlock(RkBlockTable* t, uintptr_t start, size_t size) {
    if (t->count >= RK_MAX_BLOCKS) return RK_ERR_TABLE_FULL;
    t->blocks[t->count].start = start;
    t->blocks[t->count].size = size;
    ++t->count;
    return RK_OK;
}

int rkRemoveBlock(RkBlockTable* t, uintptr_t start) {
    for (int i = 0; i < t->count; ++i)
        if (t->blocks[i].start == start) {
            /* The last entry fills the gap, so the order changes. */
            t->blocks[i] = t->blocks[--t->count];
            return RK_OK;
        }
    return RK_ERR_NOT_A_BLOCK;
}

int rkCheckRange(const RkBlockTable* t, uintptr_t start, size_t n) {
    int i = findBlock(t, start);
    if (i < 0) return RK_ERR_NOT_A_BLOCK;
    /* Measured from the block's start, so that no sum can wrap. */
    size_t offset = start - t->blocks[i].start;
    return n <= t->blocks[i].size - offset ? RK_OK : RK_ERR_OVERRUN;
}

uint32_t rkReport(const RkDebugWords* w, int error, uint32_t caller) {
    if (error == RK_OK) return 0;
    *w->errNum = *w->errNum + 1;
    *w->addrWord = caller;
    uint32_t answer = (uint32_t)error;
    if (*w->onWord && *w->breakWord) answer |= RK_STOP_FLAG;
    return answer;
}
