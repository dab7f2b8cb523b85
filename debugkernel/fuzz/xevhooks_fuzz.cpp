// Fuzzes the exception-event breakpoint's readers: the input is debuggee memory at a fixed base
// (writable); its first words name the records to arm, the run-time then rewrites the record
// from the input's tail, and each hit's report is made.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "XEvHooks.h"

namespace {

class Memory : public dbk::XEvHost {
  public:
    Memory(const uint8_t* d, size_t n) : bytes_(d, d + n) {}
    size_t read(uint32_t address, void* buf, size_t n) override {
        size_t k = avail(address, n);
        if (k) std::memcpy(buf, bytes_.data() + (address - kBase), k);
        return k;
    }
    size_t write(uint32_t address, const void* buf, size_t n) override {
        size_t k = avail(address, n);
        if (k) std::memcpy(bytes_.data() + (address - kBase), buf, k);
        return k;
    }
    bool plantHook(uint32_t) override { return true; }
    void removeHook(uint32_t) override {}
    uint32_t word(size_t at) const {
        uint32_t v = 0;
        if (at + 4 <= bytes_.size()) std::memcpy(&v, bytes_.data() + at, 4);
        return v;
    }
    static constexpr uint32_t kBase = 0x00400000;

  private:
    size_t avail(uint32_t address, size_t n) const {
        if (address < kBase || address - kBase >= bytes_.size()) return 0;
        size_t at = address - kBase;
        return bytes_.size() - at < n ? bytes_.size() - at : n;
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Memory mem(data, size);
    dbk::XEvHooks hooks;
    // Records at the addresses the first four words give (any address, readable or not), in the
    // two modules the next two words name.
    for (int i = 0; i < 4; ++i)
        hooks.plantModule(mem, mem.word(4 * i), mem.word(16 + 4 * (i & 1)));
    for (int i = 0; i < 4; ++i) {
        uint32_t record = mem.word(4 * i);
        dbk::DebuggerHookData copy;
        if (!hooks.armed(record)) continue;
        uint32_t hook = 0;
        mem.read(record + dbk::DebuggerHookData::kHookAddress, &hook, 4);
        if (!hooks.hit(mem, hook, copy)) continue;
        uint8_t out[dbk::XEvReport::kSize + 1];
        out[dbk::XEvReport::kSize] = 0x5A;
        dbk::makeNativeXEvReport(mem, copy, out);
        if (out[dbk::XEvReport::kSize] != 0x5A) __builtin_trap();  // past the record
        if (!std::memchr(out + dbk::XEvReport::kNativeTextAt, 0,
                         dbk::XEvReport::kSize - dbk::XEvReport::kNativeTextAt))
            __builtin_trap();  // the text has its 0
    }
    hooks.forgetModule(mem, mem.word(16));  // some module goes
    hooks.removeAll(mem);
    return 0;
}
