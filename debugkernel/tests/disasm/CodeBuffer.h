// Test helper: a Disassembler over a code buffer, with settable registers, symbols and region
// start.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Disassembler.h"

using dbk::AddrValue;

// Address values of the tests: flat 32-bit, and 16-bit segment:offset from a flat value.
inline AddrValue flatAddr(uint32_t a) {
    AddrValue v;
    v.offset = a;
    v.kind = AddrValue::FLAT;
    return v;
}
// The high 16 bits become the segment: 0x00123456 gives 0012:3456. This is not real-mode
// arithmetic, where a segment counts 16-byte units; flatOf reverses it with the same shift.
inline AddrValue segAddr(uint32_t a) {
    AddrValue v;
    v.segment = uint16_t(a >> 16);
    v.offset = a & 0xFFFF;
    v.kind = AddrValue::SEGOFF;
    return v;
}
inline uint32_t flatOf(const AddrValue& v) {
    return v.kind == AddrValue::SEGOFF ? (uint32_t(v.segment) << 16) + v.offset : v.offset;
}
// "kind:segment:offset", for comparisons with readable failures.
inline std::string str(const AddrValue& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u:%04x:%08x", unsigned(v.kind), unsigned(v.segment),
                  unsigned(v.offset));
    return buf;
}

// Answers the decoder's requests for bytes, registers, symbols and region start from plain
// members, which a test fills in before it decodes.
class CodeBuffer : public dbk::Disassembler {
  public:
    // Bytes given as hex text ("8B 45 08") placed at `base` (a flat address).
    void load(uint32_t base, const std::string& hex) {
        base_ = base;
        code_ = parseHex(hex);
    }
    static std::vector<uint8_t> parseHex(const std::string& hex) {
        std::vector<uint8_t> out;
        // Spaces may stand between pairs but not inside one. A single character left at the end is
        // dropped, and std::stoul throws on a pair that does not start with a hex digit.
        for (size_t i = 0; i + 1 < hex.size();) {
            if (hex[i] == ' ') {
                i++;
                continue;
            }
            out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
            i += 2;
        }
        return out;
    }
    std::string text(const AddrValue& at) {
        char buf[1200];
        size_t n = instructionText(at, buf, sizeof buf);
        return std::string(buf, n);
    }

    // A register missing from this map reads as 0.
    std::map<int, uint32_t> regs;
    std::map<uint32_t, std::string> symbols;
    bool haveRegion = false;
    AddrValue region;
    std::string misuseText;

  protected:
    // On entry count is the number of bytes wanted, on return the number available. With 6 bytes
    // loaded at 0x401000, asking for 16 at 0x401004 gives 2. The pointer refers to code_, so the
    // next load() invalidates it.
    const uint8_t* fetchCode(const AddrValue& addr, unsigned& count) override {
        uint32_t at = flatOf(addr);
        // The lower bound is tested first, so the unsigned subtraction cannot wrap.
        if (at < base_ || at - base_ >= code_.size()) {
            count = 0;
            return nullptr;
        }
        uint32_t off = at - base_;
        if (count > code_.size() - off) count = unsigned(code_.size() - off);
        return code_.data() + off;
    }
    uint32_t regValue(int reg) override { return regs.count(reg) ? regs[reg] : 0; }
    // Without a region, start is left untouched and the result is false.
    bool codeStart(const AddrValue&, AddrValue& start) override {
        if (haveRegion) start = region;
        return haveRegion;
    }
    // Matches exact addresses only, with no name-plus-offset form; a name longer than the buffer
    // is cut.
    bool symbolText(const AddrValue& addr, int, char* buf, size_t len) override {
        auto it = symbols.find(flatOf(addr));
        if (it == symbols.end()) return false;
        std::snprintf(buf, len, "%s", it->second.c_str());
        return true;
    }
    void reportMisuse(const char* text) override { misuseText = text; }

  private:
    uint32_t base_ = 0;
    std::vector<uint8_t> code_;
};
