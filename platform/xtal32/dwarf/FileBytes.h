// FileBytes: a whole file held in memory and read as a FileSource (tests, benchmarks, tools).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PeSections.h"

namespace xtal {

class FileBytes final : public FileSource {
  public:
    // A file that cannot be read gives no bytes, so every read of it answers 0.
    explicit FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        if (off >= bytes.size()) return 0;
        size_t take = bytes.size() - size_t(off) < n ? bytes.size() - size_t(off) : n;
        std::memcpy(buf, bytes.data() + off, take);
        return take;
    }
    std::vector<char> bytes;
};

}  // namespace xtal
