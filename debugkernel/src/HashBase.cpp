// Open-addressing hash table with linear probing; the table doubles when a probe finds no room.
#include "HashBase.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dbk {

// Stores element pointers in an open-addressing table whose hash, key and equality functions are
// supplied by the creator. insert and find probe from the same start slot, one step at a time with
// wrap-around, and insert doubles the table when a full circle finds no usable slot. The table
// owns only its slot array, never the elements. A size of 0 becomes 1, so the modulo never divides
// by zero.
HashBase::HashBase(HashFn hash, KeyOfFn keyOf, EqualFn equal, uint32_t size)
    : hash_(hash), keyOf_(keyOf), equal_(equal), size_(size ? size : 1) {
    table_ = static_cast<void**>(std::calloc(size_, sizeof(void*)));
    if (!table_) throw std::bad_alloc();
}

HashBase::~HashBase() {
    std::free(table_);
}

int HashBase::insert(void* elem) {
    const void* key = keyOf_(elem);
    for (;;) {
        uint32_t start = hash_(key) % size_;
        uint32_t i = start;
        void** firstDeleted = nullptr;
        do {
            void* slot = table_[i];
            if (slot == nullptr) {
                *(firstDeleted ? firstDeleted : &table_[i]) = elem;
                ++count_;
                return 1;
            }
            if (slot == deleted()) {
                // Remembered but not used yet: an equal key may still lie further along the probe.
                if (!firstDeleted) firstDeleted = &table_[i];
            } else if (equal_(keyOf_(slot), key)) {
                return 0;
            }
            i = (i + 1) % size_;
        } while (i != start);
        if (firstDeleted) {
            *firstDeleted = elem;
            ++count_;
            return 1;
        }
        grow();
    }
}

void HashBase::grow() {
    void** old = table_;
    uint32_t oldSize = size_;
    size_ = oldSize * 2;
    table_ = static_cast<void**>(std::calloc(size_, sizeof(void*)));
    if (!table_) throw std::bad_alloc();
    // The inserts below count the elements again. They must be placed anew because their start
    // slots depend on size_.
    count_ = 0;
    for (uint32_t i = 0; i < oldSize; ++i)
        if (old[i] && old[i] != deleted()) insert(old[i]);
    std::free(old);
}

void* HashBase::find(const void* key) const {
    uint32_t start = hash_(key) % size_;
    uint32_t i = start;
    do {
        void* slot = table_[i];
        // An empty slot ends the search, but a deleted one does not, since the key may lie beyond
        // it.
        if (slot == nullptr) return nullptr;
        if (slot != deleted() && equal_(keyOf_(slot), key)) return slot;
        i = (i + 1) % size_;
    } while (i != start);
    return nullptr;
}

void HashBase::clear() {
    std::memset(table_, 0, size_ * sizeof(void*));
    count_ = 0;
}

namespace {
uint32_t byteSum(const void* key) {
    uint32_t h = 0;
    // Order does not matter to the sum: "ab" and "ba" both give 195, slot 3 of 64, and are told
    // apart by sameText.
    for (auto* p = static_cast<const unsigned char*>(key); *p; ++p) h += *p;
    return h;
}
const void* itemText(const void* item) {
    return StringItem::textOf(item);
}
bool sameText(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
}  // namespace

StringHashTab::StringHashTab() : HashBase(&byteSum, &itemText, &sameText) {}

}  // namespace dbk
