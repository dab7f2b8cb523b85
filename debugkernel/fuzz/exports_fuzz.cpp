// Fuzzes export lookup and the module-file readers: the input is a module image, read as
// debuggee memory at a fixed base and as the module's file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <vector>

#include "DebuggeeMemory.h"
#include "ModuleFile.h"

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

    size_t readAt(uint32_t offset, void* buf, size_t n) {
        return readRaw(kBase + offset, buf, n);
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

class File : public dbk::ByteSource {
  public:
    explicit File(Image& i) : i_(i) {}
    size_t readAt(uint32_t offset, void* buf, size_t n) override { return i_.readAt(offset, buf, n); }

  private:
    Image& i_;
};

// Resolves every forwarder back into the same image, so chains and cycles are exercised.
class Self : public dbk::ForwardResolver {
  public:
    explicit Self(Image& i) : i_(i) {}
    uint32_t resolve(const char*, const char* name, int depth) override {
        return dbk::findModuleExport(i_, Image::kBase, name, this, depth);
    }

  private:
    Image& i_;
};

int32_t visit(void*, const char* name, uint32_t) {
    return name[0] != 'Q';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image img(data, size);
    dbk::findModuleExport(img, Image::kBase, "VirtualAlloc");
    dbk::findModuleExport(img, Image::kBase, "");
    Self self(img);
    dbk::findModuleExport(img, Image::kBase, "RtlUnwind", &self);
    dbk::walkModuleExports(img, Image::kBase, &visit, nullptr);
    File file(img);
    dbk::ModuleHeader h;
    if (dbk::readModuleHeader(file, h)) {
        char name[256];
        dbk::readExportName(img, Image::kBase, h.exportDirectory(), name);
    }
    std::vector<dbk::SectionRange> ranges;
    dbk::readSectionRanges(file, Image::kBase, ranges);
    return 0;
}
