// The debuggee read cache: 20 blocks of 1,024 bytes, binary search by address, least recently
// used block replaced.
#include <cstring>

#include "DebuggeeMemory.h"

namespace dbk {

const ReadCache::Block* ReadCache::block(uint32_t base) {
    int lo = 0, hi = count_;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (blocks_[order_[mid]].base < base)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < count_ && blocks_[order_[lo]].base == base) {
        Block& b = blocks_[order_[lo]];
        b.age = ++clock_;
        return &b;
    }
    // Read into a free slot, or into the least recently used one.
    int slot = count_;
    if (count_ == kBlocks) {
        int victim = 0;
        for (int i = 1; i < count_; ++i)
            if (blocks_[order_[i]].age < blocks_[order_[victim]].age) victim = i;
        slot = order_[victim];
        std::memmove(&order_[victim], &order_[victim + 1], sizeof(int) * (count_ - victim - 1));
        --count_;
        if (victim < lo) --lo;
    }
    Block& b = blocks_[slot];
    ++blockReads_;
    if (source_.readRaw(base, b.bytes, kBlock) != kBlock) {
        // The slot stays free: nothing of a failed read is kept.
        return nullptr;
    }
    b.base = base;
    b.age = ++clock_;
    std::memmove(&order_[lo + 1], &order_[lo], sizeof(int) * (count_ - lo));
    order_[lo] = slot;
    ++count_;
    return &b;
}

bool ReadCache::read(uint32_t address, void* buf, size_t n) {
    if (n >= kBlock) return false;
    auto* out = static_cast<uint8_t*>(buf);
    uint64_t at = address;
    uint64_t end = at + n;
    if (end > 0x100000000ull) return false;
    while (at < end) {
        uint32_t base = uint32_t(at) & ~(kBlock - 1);
        const Block* b = block(base);
        if (!b) return false;
        uint64_t blockEnd = uint64_t(base) + kBlock;
        size_t take = size_t((end < blockEnd ? end : blockEnd) - at);
        std::memcpy(out, b->bytes + (uint32_t(at) - base), take);
        out += take;
        at += take;
    }
    return true;
}

}  // namespace dbk
