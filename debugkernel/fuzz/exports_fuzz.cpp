// Fuzzes export lookup: the input is a module image at a fixed base, read as debuggee memory.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "DebuggeeMemory.h"

namespace {
class Image : public dbk::DebuggeeMemory {
  public:
    Image(const uint8_t* d, size_t n) : data_(d), size_(n) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        if (address < kBase || address - kBase >= size_) return 0;
        size_t at = address - kBase, take = size_ - at < n ? size_ - at : n;
        std::memcpy(buf, data_ + at, take);
        return take;
    }
    static constexpr uint32_t kBase = 0x10000000;

  private:
    const uint8_t* data_;
    size_t size_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image img(data, size);
    dbk::findModuleExport(img, Image::kBase, "VirtualAlloc");
    dbk::findModuleExport(img, Image::kBase, "");
    return 0;
}
