// SlotArray: appending with doubling, and the sorted duplicate-free form.
#include "SlotArray.h"

#include <algorithm>

namespace kavo {

SlotArray::SlotArray(SlotObject* owner, int32_t capacity)
    : array(static_cast<size_t>(std::max(capacity, 1)), 0), owner(owner) {}

void SlotArray::add(int32_t value) {
    if (static_cast<size_t>(length) == array.size()) array.resize(array.size() * 2, 0);
    array[static_cast<size_t>(length++)] = value;
}

void SlotArray::addAll(const SlotArray& other) {
    // Copy first: other may be this list.
    std::vector<int32_t> more = other.values();
    for (int32_t v : more) add(v);
}

void SlotArray::sortUnique() {
    auto end = array.begin() + length;
    std::sort(array.begin(), end);
    length = static_cast<int32_t>(std::unique(array.begin(), end) - array.begin());
}

std::vector<int32_t> SlotArray::values() const {
    return std::vector<int32_t>(array.begin(), array.begin() + length);
}

}  // namespace kavo
