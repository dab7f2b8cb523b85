// Fuzzes the DWARF reader. The first byte picks the layer: 0 a line program (the rest is
// .debug_line), 1 units and entries (.debug_abbrev and .debug_info split at the second byte's
// share of the rest), 2 a whole module file.
#include <cstddef>
#include <cstdint>
#include <cstring>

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t mode = data[0] % 3;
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
    } else {
        Bytes file(rest, n);
        xtal::ModuleSymbols m;
        m.load(file, 0x10000000, nullptr);
        m.statementAt(0x10001000);
        m.functionAt(0x10001000);
    }
    return 0;
}
