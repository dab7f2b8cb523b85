// ObjectBuffer: growable object array with a pool of reusable buffers.
#include "ObjectBuffer.h"

#include <algorithm>

namespace kavo {

namespace {
// Top of a stack of free buffers linked through poolNext: release copies the elements out and may
// push the buffer, take pops the latest one or allocates, and toArray ends in release unless the
// buffer is full.
ObjectBuffer* poolHead = nullptr;
}

ObjectBuffer::ObjectBuffer() : items(kInitialCapacity, nullptr) {}
ObjectBuffer::ObjectBuffer(void* a) : items{a}, count(1) {}
ObjectBuffer::ObjectBuffer(void* a, void* b) : items{a, b}, count(2) {}
ObjectBuffer::ObjectBuffer(void* a, void* b, void* c) : items{a, b, c}, count(3) {}

ObjectBuffer::ObjectBuffer(std::vector<void*>&& array) : items(std::move(array)) {
    count = static_cast<int>(items.size());
    if (items.empty()) items.assign(1, nullptr);
}

void ObjectBuffer::add(void* element) {
    if (count == static_cast<int>(items.size()))
        items.resize(std::max<size_t>(1, items.size() * 2), nullptr);
    items[count++] = element;
}

void ObjectBuffer::addAll(const std::vector<void*>& array) {
    for (void* e : array) add(e);
}

void ObjectBuffer::release(void** destination) {
    std::copy(items.begin(), items.begin() + count, destination);
    // Capacity alone decides: a buffer grown to 64 slots, or made from two elements and still at
    // 2, is not pooled.
    if (items.size() == static_cast<size_t>(kInitialCapacity)) {
        poolNext = poolHead;
        poolHead = this;
    }
}

std::vector<void*> ObjectBuffer::toArray() {
    // A partly filled buffer may be pooled by release, so callers must not use it after this call.
    if (count < static_cast<int>(items.size())) {
        std::vector<void*> out(count);
        release(out.data());
        return out;
    }
    return std::move(items);
}

ObjectBuffer* ObjectBuffer::take() {
    if (poolHead) {
        ObjectBuffer* b = poolHead;
        poolHead = b->poolNext;
        b->poolNext = nullptr;
        // Old pointers stay in the slots; only those below count are elements.
        b->count = 0;
        return b;
    }
    return new ObjectBuffer();
}

int ObjectBuffer::poolSize() {
    int n = 0;
    for (ObjectBuffer* b = poolHead; b; b = b->poolNext) ++n;
    return n;
}

void ObjectBuffer::clearPool() {
    poolHead = nullptr;
}

}  // namespace kavo
