// Fuzzes the memory checker's record over a module image read as debuggee memory: finding the
// five words, arming, the sequence numbers and the resume at the stop routine, with every word
// address taken from the image (writes go to a copy of it).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DebuggeeMemory.h"
#include "RKChecker.h"

namespace {
class Image : public dbk::RKMemory, public dbk::DebuggeeMemory {
  public:
    Image(const uint8_t* d, size_t n) : bytes_(d, d + n) {}
    size_t readRaw(uint32_t address, void* buf, size_t n) override {
        if (address < kBase || address - kBase >= bytes_.size()) return 0;
        size_t at = address - kBase, take = bytes_.size() - at < n ? bytes_.size() - at : n;
        std::memcpy(buf, bytes_.data() + at, take);
        return take;
    }
    uint32_t exportAddress(const char* name) override {
        return dbk::findModuleExport(*this, kBase, name);
    }
    int32_t read(uint32_t address, void* buf, int32_t n) override {
        return int32_t(readRaw(address, buf, size_t(n)));
    }
    int32_t write(uint32_t address, const void* buf, int32_t n) override {
        if (address < kBase || address - kBase >= bytes_.size() ||
            bytes_.size() - (address - kBase) < size_t(n))
            return 0;
        std::memcpy(bytes_.data() + (address - kBase), buf, size_t(n));
        return n;
    }
    static constexpr uint32_t kBase = 0x10000000;

  private:
    std::vector<uint8_t> bytes_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image img(data, size);
    dbk::RKRecord rec;
    if (!dbk::rk::locate(img, rec)) {
        // Words anywhere, the image's own first bytes among them.
        rec.addrWord = Image::kBase + (size > 8 ? uint32_t(data[0]) : 0);
        rec.errNumWord = Image::kBase + (size > 8 ? uint32_t(data[1]) * 4 : 0);
        rec.breakWord = rec.onWord = Image::kBase + uint32_t(size);
    }
    dbk::rk::arm(img, rec);
    int32_t shadow = 5;
    dbk::rk::nextSeqNo(img, rec, shadow);
    dbk::rk::setSeqNo(img, rec, int32_t(uint32_t(shadow) - 1), shadow);
    dbk::rk::currentSeqNo(img, rec, shadow);
    dbk::rk::hit(img, rec, 0xfffffffc);
    return 0;
}
