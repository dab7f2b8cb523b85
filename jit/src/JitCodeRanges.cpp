// JitCodeRanges.cpp: insertion, removal and lookup in the sorted compiled-code table.
#include "JitCodeRanges.h"

#include <cstring>

#include "JitPanic.h"

namespace jit {

// Maps machine-code addresses to methods through an array of disjoint ranges kept in ascending
// order, which lets insertion, removal and lookup use binary search. Insertion and removal shift
// the tail of the array to keep it dense. Nothing here takes a lock, so callers must keep lookups
// apart from changes, which move entries and may reallocate the array.
int InitCodeRangeTable(CodeRangeTable* table, uint32_t capacity) {
    table->ranges = static_cast<JitCodeRange*>(gJitHost.calloc(capacity, sizeof(JitCodeRange)));
    table->count = 0;
    // After a failed allocation the capacity is 0, so the first insertion enters the growth path
    // and asks for 1000 entries.
    table->capacity = table->ranges ? capacity : 0;
    return table->ranges != nullptr;
}

const char* AddCodeRange(CodeRangeTable* table, void* method, const CompiledCodeInfo* info) {
    uintptr_t start = info->codeStart;
    uintptr_t end = info->codeEnd;
    if (table->count == table->capacity) {
        uint32_t capacity = table->capacity ? 2 * table->capacity : 1000;
        void* grown = gJitHost.realloc(table->ranges, capacity * sizeof(JitCodeRange));
        // A failed realloc leaves the old block valid, so the table is still unchanged here.
        if (!grown) return "Not enough memory";
        table->ranges = static_cast<JitCodeRange*>(grown);
        table->capacity = capacity;
    }
    JitCodeRange* r = table->ranges;
    uint32_t n = table->count;
    uint32_t slot;
    // Ends are exclusive, so ranges that merely touch are accepted. Handling both outer positions
    // first guarantees that a searched slot has a neighbour on each side, which the assertion on
    // r[slot - 1] relies on.
    if (n == 0 || r[0].start >= end) {
        slot = 0;
    } else if (r[n - 1].end <= start) {
        slot = n;
    } else {
        int64_t lo = 0;
        int64_t hi = static_cast<int64_t>(n) - 1;
        // With [10,20), [30,40), [50,60) and a new [42,48), mid 1 moves lo to 2, mid 2 moves hi to
        // 1, and the slot is 2.
        while (lo <= hi) {
            int64_t mid = (lo + hi) / 2;
            if (r[mid].end <= start) {
                lo = mid + 1;
            } else if (r[mid].start >= end) {
                hi = mid - 1;
            } else {
                JIT_ASSERT(!"overlapping code ranges");
            }
        }
        JIT_ASSERT(lo == hi + 1);
        slot = static_cast<uint32_t>(lo);
        JIT_ASSERT(slot < n && r[slot].start > start && r[slot - 1].end <= start);
    }
    std::memmove(r + slot + 1, r + slot, (n - slot) * sizeof(JitCodeRange));
    r[slot] = {start, end, method};
    ++table->count;
    return nullptr;
}

void RemoveCodeRange(CodeRangeTable* table, const CompiledCodeInfo* info) {
    JIT_ASSERT(table->count != 0);
    uintptr_t start = info->codeStart;
    uintptr_t end = info->codeEnd;
    JitCodeRange* r = table->ranges;
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(table->count) - 1;
    int64_t found = -1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        // Stops at any overlap; the assertion after the loop then demands identical bounds.
        if (r[mid].end > start && r[mid].start < end) {
            found = mid;
            break;
        }
        if (r[mid].end <= start) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    JIT_ASSERT(found >= 0 && r[found].start == start && r[found].end == end);
    std::memmove(r + found, r + found + 1, (table->count - found - 1) * sizeof(JitCodeRange));
    --table->count;
}

void* LookupCodeRange(const CodeRangeTable* table, uintptr_t pc) {
    const JitCodeRange* r = table->ranges;
    int64_t lo = 0;
    // Signed, so an empty table gives -1 and the loop is skipped.
    int64_t hi = static_cast<int64_t>(table->count) - 1;
    while (lo <= hi) {
        int64_t mid = (lo + hi) / 2;
        if (pc < r[mid].start) {
            hi = mid - 1;
        } else if (pc >= r[mid].end) {
            lo = mid + 1;
        } else {
            return r[mid].method;
        }
    }
    return nullptr;
}

}  // namespace jit
