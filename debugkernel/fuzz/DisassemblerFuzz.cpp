// libFuzzer target: decodes arbitrary bytes in 16- and 32-bit code and builds every text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Disassembler.h"
#include "InstrDisasm.h"

using dbk::AddrValue;

namespace {

// Presents the fuzz input as code whose first byte lies at address 0x1000, and answers the
// decoder's other queries with fixed, cheap replies.
class BufferDisassembler : public dbk::Disassembler {
  public:
    BufferDisassembler(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  protected:
    // A segmented address is flattened as segment * 0x10000 + offset. A request running past the
    // end is cut short: with 10 bytes, asking for 15 at 0x1008 sets count to 2.
    const uint8_t* fetchCode(const AddrValue& addr, unsigned& count) override {
        uint32_t flat = addr.kind == AddrValue::SEGOFF
                            ? (uint32_t(addr.segment) << 16) + addr.offset
                            : addr.offset;
        uint32_t at = flat - 0x1000;
        // Below 0x1000 the subtraction above has wrapped, so flat itself is tested too.
        if (flat < 0x1000 || at >= size_) {
            count = 0;
            return nullptr;
        }
        if (count > size_ - at) count = unsigned(size_ - at);
        return data_ + at;
    }
    uint32_t regValue(int reg) override { return 0x1000 + uint32_t(reg); }
    bool codeStart(const AddrValue& addr, AddrValue& start) override {
        start = addr;
        start.offset = 0x1000;
        return true;
    }
    // Names only offsets divisible by 8, so operands occur both with and without a symbol. The 4
    // copied bytes include the terminator.
    bool symbolText(const AddrValue& addr, int, char* buf, size_t len) override {
        if ((addr.offset & 7) != 0 || len < 12) return false;
        std::memcpy(buf, "sym", 4);
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the mode and a small buffer length for the full text.
    bool code16 = data[0] & 1;
    // Bits 1 to 7 give 0 to 127; a first byte of 0x15 means 16-bit code and a length of 10.
    size_t textLen = (data[0] >> 1) & 0x7F;
    BufferDisassembler d(data + 1, size - 1);
    AddrValue at;
    at.kind = code16 ? AddrValue::SEGOFF : AddrValue::FLAT;
    at.offset = 0x1000;
    char text[1200], part[64];
    for (int steps = 0; steps < 64; steps++) {
        d.instructionText(at, text, sizeof text);
        // The spare element keeps the pointer valid when textLen is 0.
        std::vector<char> small(textLen + 1);
        d.instructionText(at, small.data(), textLen);
        // The disassembly slot's copy into a buffer exactly textLen bytes long.
        std::vector<char> exact(textLen);
        int32_t slotLen = 0;
        uint32_t slotFlags = 0;
        dbk::disasmInstruction(d, at, &slotLen, &slotFlags, exact.data(), int32_t(textLen));
        // The calls below take no address and work on the instruction decoded here.
        d.decode(at);
        d.prefixText(part, sizeof part);
        d.mnemonicText(part, sizeof part);
        d.operandsText(text, sizeof text);
        for (int n = 0; n < d.operandCount(); n++) d.operandText(n, part, sizeof part);
        uint32_t value;
        unsigned vsize;
        d.knownOperand(value, vsize);
        d.branchTarget();
        AddrValue pa;
        unsigned plen;
        for (int n = 0; n < 5; n++) d.part(n, pa, plen);
        // A zero length would give no progress, so the walk stops.
        if (d.length() == 0) break;
        at = d.nextAddr();
    }
    unsigned count = 3;
    d.prevAddr(count);
    d.decodePrev();
    return 0;
}
