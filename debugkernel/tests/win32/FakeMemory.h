// A debuggee memory of test bytes: readable ranges, with a count of the reads made.
#pragma once
#include <cstring>
#include <vector>

#include "DebuggeeMemory.h"

namespace dbktest {

class FakeMemory : public dbk::DebuggeeMemory {
  public:
    FakeMemory(uint32_t base, std::vector<uint8_t> bytes) : base(base), bytes(std::move(bytes)) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        ++reads;
        uint64_t end = uint64_t(base) + bytes.size();
        if (address < base || address >= end) return 0;
        size_t take = size_t(end - address) < n ? size_t(end - address) : n;
        std::memcpy(buf, bytes.data() + (address - base), take);
        return take;
    }
    uint32_t base;
    std::vector<uint8_t> bytes;
    int reads = 0;
};

}  // namespace dbktest
