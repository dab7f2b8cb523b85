// Fuzzes the DWARF reader. The first byte picks the layer: 0 a line program (the rest is
// .debug_line), 1 units and entries (.debug_abbrev and .debug_info split at the second byte's
// share of the rest), 2 a whole module file, 3 call frame information (the rest as .eh_frame
// and as .debug_frame, rules and unwinding at addresses from its first bytes), 4 a location
// expression over registers and memory that answer from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CallFrames.h"
#include "DwarfExpr.h"
#include "DwarfInfo.h"
#include "DwarfLines.h"
#include "ModuleSymbols.h"

namespace {
class Bytes : public xtal::FileSource {
  public:
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        if (off >= n_) return 0;
        size_t take = n_ - size_t(off) < n ? n_ - size_t(off) : n;
        std::memcpy(buf, d_ + off, take);
        return take;
    }

  private:
    const uint8_t* d_;
    size_t n_;
};

// Registers and memory words made from the input's bytes; every fourth address is unreadable.
class Machine : public xtal::ExprContext {
  public:
    Machine(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool reg(unsigned r, uint32_t& v) override { return word(r, v); }
    bool readWord(uint32_t a, uint32_t& v) override { return (a & 0xc) != 0xc && word(a, v); }
    bool frameBase(uint32_t& v) override { return word(3, v); }
    bool cfa(uint32_t& v) override { return word(5, v); }

  private:
    bool word(uint32_t at, uint32_t& v) {
        if (n_ < 4) return false;
        size_t i = at % (n_ - 3);
        v = uint32_t(d_[i]) | uint32_t(d_[i + 1]) << 8 | uint32_t(d_[i + 2]) << 16 |
            uint32_t(d_[i + 3]) << 24;
        return true;
    }
    const uint8_t* d_;
    size_t n_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t mode = data[0] % 5;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    xtal::DwarfSections sec;
    if (mode == 0) {
        sec.line = {rest, n};
        xtal::LineProgram p;
        xtal::readLineProgram(sec, 0, "/src", 4, p);
    } else if (mode == 1) {
        size_t cut = n * rest[0] / 256;
        sec.abbrev = {rest + 1, cut > 0 ? cut - 1 : 0};
        sec.info = {rest + cut, n - cut};
        sec.str = sec.info;
        sec.strOffsets = sec.info;
        sec.addr = sec.info;
        xtal::DwarfInfo info(sec);
        info.readUnits();
        for (const xtal::DwarfUnit& u : info.units) {
            const auto* table = info.abbrevs(u.abbrevOffset);
            xtal::ByteReader r(sec.info.data, sec.info.size);
            r.seek(u.dieOffset);
            xtal::DwarfInfo::Die d;
            for (int i = 0; i < 10000 && r.offset() < u.end && !r.bad(); ++i)
                if (!table || !info.readDie(r, u, *table, d)) break;
        }
    } else if (mode == 3) {
        sec.ehFrame = {rest, n};
        sec.frame = {rest, n};
        sec.ehFrameAddress = 0x401000;
        xtal::CallFrames frames;
        frames.load(sec, 0);
        Machine m(rest, n);
        for (size_t i = 0; i + 4 <= n && i < 64; i += 4) {
            uint32_t at = uint32_t(rest[i]) | uint32_t(rest[i + 1]) << 8 |
                          uint32_t(rest[i + 2]) << 16 | uint32_t(rest[i + 3]) << 24;
            xtal::FrameRules rules;
            frames.rulesAt(at, rules);
            uint32_t regs[xtal::kRegCount] = {};
            regs[xtal::kRegEip] = at;
            for (int depth = 0; depth < 8 && frames.unwind(regs, m, depth > 0); ++depth) {
            }
        }
    } else if (mode == 4) {
        Machine m(rest, n);
        xtal::Location loc;
        std::string err;
        uint32_t initial = 0x1000;
        xtal::evalLocation(rest, n, m, loc, err, n % 2 ? &initial : nullptr);
    } else {
        Bytes file(rest, n);
        xtal::ModuleSymbols m;
        m.load(file, 0x10000000, nullptr);
        m.statementAt(0x10001000);
        m.functionAt(0x10001000);
    }
    return 0;
}
