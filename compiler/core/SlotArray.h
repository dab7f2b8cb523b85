// SlotArray: a growable list of ints with an owner; a pool entry's source lines of use.
#pragma once

#include <cstdint>
#include <vector>

#include "RunArena.h"

namespace kavo {

class SlotObject;

class SlotArray {
  public:
    KAVO_RUN_LIFETIME

    static constexpr int32_t kDefaultCapacity = 16;

    int32_t length = 0;
    std::vector<int32_t> array;  // its size is the capacity
    SlotObject* owner;

    explicit SlotArray(SlotObject* owner = nullptr, int32_t capacity = kDefaultCapacity);

    int32_t at(int32_t i) const { return array[static_cast<size_t>(i)]; }
    // Appends, doubling the capacity when full.
    void add(int32_t value);
    void addAll(const SlotArray& other);
    // Sorts the values ascending and drops duplicates.
    void sortUnique();
    // The values as an exact-length copy.
    std::vector<int32_t> values() const;
};

}  // namespace kavo
