// Segmented array: growth, sorted insertion, binary search and removal.
#include "SegArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dbk {

// Stores fixed-size elements by byte copy in allocated chunks listed in chunks_, and finds them by
// key. Insertions go to current_ alone; when it is full, roomyCurrent enlarges it in single-block
// mode and otherwise adds a chunk of doubled capacity. Order therefore holds within a chunk, not
// across chunks, and find searches them one after another. Growth in single-block mode, sorted
// insertion and removal can move elements, so addresses handed out earlier may no longer fit.
SegArray::SegArray(uint16_t elemSize, KeyFn keyFn, bool singleBlock, bool owning,
                   uint32_t initialCapacity, DestroyFn destroyFn)
    : elemSize_(elemSize ? elemSize : 1),
      singleBlock_(singleBlock),
      sorted_(keyFn != nullptr),
      owning_(owning),
      nextCapacity_(initialCapacity ? initialCapacity : 1),
      initialCapacity_(initialCapacity ? initialCapacity : 1),
      keyFn_(keyFn),
      destroyFn_(destroyFn) {
    chunks_ = static_cast<Chunk**>(std::calloc(tableCapacity_, sizeof(Chunk*)));
    if (!chunks_) throw std::bad_alloc();
}

SegArray::~SegArray() {
    clear();
    std::free(chunks_);
}

uint32_t SegArray::count() const {
    uint32_t n = 0;
    for (uint16_t c = 0; c < chunkCount_; ++c) n += chunks_[c]->count;
    return n;
}

SegArray::Chunk* SegArray::newChunk(uint32_t capacity) {
    if (chunkCount_ == tableCapacity_) {
        // The table doubles from 4 entries and stops at 32768, since 65536 would not fit the
        // 16-bit tableCapacity_.
        uint32_t cap = tableCapacity_ * 2u;
        if (cap > 0xFFFF) throw std::bad_alloc();
        auto* t = static_cast<Chunk**>(std::realloc(chunks_, cap * sizeof(Chunk*)));
        if (!t) throw std::bad_alloc();
        chunks_ = t;
        tableCapacity_ = uint16_t(cap);
    }
    auto* ch = static_cast<Chunk*>(std::malloc(kHeader + size_t(capacity) * elemSize_));
    if (!ch) throw std::bad_alloc();
    ch->self = ch;
    ch->count = 0;
    ch->capacity = capacity;
    chunks_[chunkCount_++] = ch;
    return ch;
}

SegArray::Chunk* SegArray::roomyCurrent() {
    // Only current_ is tested, so room that removals leave in older chunks is not filled again.
    if (current_ && current_->count < current_->capacity) return current_;
    if (singleBlock_) {
        if (!current_) {
            current_ = newChunk(initialCapacity_);
        } else {
            uint32_t cap = current_->capacity * 2;
            auto* ch =
                static_cast<Chunk*>(std::realloc(current_, kHeader + size_t(cap) * elemSize_));
            // A failed realloc leaves the old block valid, so the array is unchanged when this
            // throws.
            if (!ch) throw std::bad_alloc();
            ch->self = ch;
            ch->capacity = cap;
            chunks_[0] = ch;
            if (found_ == current_) found_ = ch;
            current_ = ch;
        }
    } else {
        current_ = newChunk(nextCapacity_);
        // With an initial capacity of 4 the chunks hold 4, 8, then 16 elements.
        nextCapacity_ *= 2;
    }
    return current_;
}

// The key is not looked at, so on a keyed array elements must be appended in key order, or the
// binary search in find can miss them.
void* SegArray::append(const void* elem) {
    Chunk* ch = roomyCurrent();
    uint8_t* dst = elemAt(ch, ch->count++);
    std::memcpy(dst, elem, elemSize_);
    return dst;
}

void* SegArray::insertSorted(const void* elem) {
    if (!keyFn_) return append(elem);
    Chunk* ch = roomyCurrent();
    int32_t k = keyFn_(elem);
    uint32_t lo = 0, hi = ch->count;  // first element whose key is greater than k
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        // Equal keys send the search right, so a duplicate lands behind earlier ones: 5 inserted
        // into 3, 5, 8 goes to index 2.
        if (keyAt(ch, mid) > k)
            hi = mid;
        else
            lo = mid + 1;
    }
    uint8_t* dst = elemAt(ch, lo);
    std::memmove(dst + elemSize_, dst, size_t(ch->count - lo) * elemSize_);
    std::memcpy(dst, elem, elemSize_);
    ++ch->count;
    return dst;
}

void* SegArray::find(int32_t key) {
    if (!keyFn_) return nullptr;
    searchKey_ = key;
    for (uint16_t c = 0; c < chunkCount_; ++c) {
        Chunk* ch = chunks_[c];
        uint32_t lo = 0, hi = ch->count;  // first element whose key is not below the search key
        while (lo < hi) {
            uint32_t mid = (lo + hi) / 2;
            // Equal keys send the search left: in 3, 5, 5, 8 a search for 5 ends at index 1.
            if (keyAt(ch, mid) < searchKey_)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < ch->count && keyAt(ch, lo) == searchKey_) {
            found_ = ch;
            return elemAt(ch, lo);
        }
    }
    return nullptr;
}

uint16_t SegArray::chunkIndexOf(const void* elem) const {
    auto* p = static_cast<const uint8_t*>(elem);
    for (uint16_t c = 0; c < chunkCount_; ++c) {
        Chunk* ch = chunks_[c];
        const uint8_t* first = elemAt(ch, 0);
        // The remainder test refuses a pointer into the middle of an element, which would make
        // remove shift bytes out of step.
        if (p >= first && p < first + size_t(ch->count) * elemSize_ && (p - first) % elemSize_ == 0)
            return c;
    }
    return 0xFFFF;
}

void SegArray::dropChunk(uint16_t index) {
    Chunk* ch = chunks_[index];
    if (owning_ && destroyFn_)
        for (uint32_t i = 0; i < ch->count; ++i) destroyFn_(elemAt(ch, i));
    if (ch == current_) current_ = nullptr;
    if (ch == found_) found_ = nullptr;
    std::free(ch);
    std::memmove(&chunks_[index], &chunks_[index + 1], (chunkCount_ - index - 1) * sizeof(Chunk*));
    --chunkCount_;
}

bool SegArray::remove(void* elem) {
    uint16_t c = chunkIndexOf(elem);
    if (c == 0xFFFF) return false;
    Chunk* ch = chunks_[c];
    auto* p = static_cast<uint8_t*>(elem);
    if (owning_ && destroyFn_) destroyFn_(p);
    uint8_t* end = elemAt(ch, ch->count);
    std::memmove(p, p + elemSize_, size_t(end - p - elemSize_));
    // The count is 0 when dropChunk runs, so the element destroyed above is not destroyed twice.
    if (--ch->count == 0) dropChunk(c);
    return true;
}

// Takes out only the first match; further elements with the same key stay.
bool SegArray::removeByKey(int32_t key) {
    void* e = find(key);
    return e && remove(e);
}

// Chunks go from the last one back, so dropChunk has no table entries to shift.
void SegArray::clear() {
    while (chunkCount_) dropChunk(uint16_t(chunkCount_ - 1));
    nextCapacity_ = initialCapacity_;
}

}  // namespace dbk
