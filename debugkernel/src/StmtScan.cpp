// Step decisions made from decoded instructions: the step-over target and the statement walk.
#include "StmtScan.h"

#include <cstring>

namespace dbk {

namespace {

// Decodes instructions to tell where a step should stop. stepOverTarget and callReturnAddress look
// at one instruction and answer the address behind it or 0; stmtScan walks from instruction to
// instruction, asking its StmtSource which statement each address belongs to. They all decode
// through decodeAt, which leaves its result in the Disassembler, so flags and length belong to the
// latest decode.
constexpr uint8_t kTransferBits = 0x7c;  // jump, conditional jump, call, return, and 0x40
constexpr uint8_t kCall = instdesc::CT_Call;
constexpr uint8_t kReturn = instdesc::CT_Return;

bool decodeAt(Disassembler& d, uint32_t address) {
    AddrValue a{};
    a.offset = address;
    a.kind = AddrValue::FLAT;
    d.decode(a);
    return d.isDecoded() && d.length() > 0;
}

}  // namespace

uint32_t stepOverTarget(Disassembler& d, uint32_t address) {
    if (!decodeAt(d, address)) return 0;
    uint8_t ctl = d.controlTransfer();
    uint32_t next = address + d.length();
    // Tested before kTransferBits, which covers calls too and would answer 0 for them.
    if (ctl & kCall) return next;
    if (ctl & kTransferBits) return 0;
    char prefix[16];
    d.prefixText(prefix, sizeof prefix);
    if (!std::strcmp(prefix, "repnz") || !std::strcmp(prefix, "repz") || !std::strcmp(prefix, "rep"))
        return next;
    return 0;
}

uint32_t callReturnAddress(Disassembler& d, uint32_t address) {
    if (!decodeAt(d, address)) return 0;
    return (d.controlTransfer() & kCall) ? address + d.length() : 0;
}

StmtScanResult stmtScan(Disassembler& d, StmtSource& src, uint32_t address, bool over,
                        const StmtKey& start) {
    StmtScanResult r{0, address};
    uint32_t at = address;
    while (r.count < kMaxScan) {
        if (!decodeAt(d, at)) break;
        ++r.count;
        uint8_t ctl = d.controlTransfer();
        uint32_t next = at + d.length();
        if (r.count == 1 && (ctl & kTransferBits) == kReturn && src.win95() &&
            src.returnAddress() > 0x7fffffffu)
            return {-1, address};
        StmtKey key;
        bool isStart = false;
        if (!src.statementAt(at, key, isStart)) break;
        // An address inside another statement passes; only that statement's first byte ends the
        // walk.
        if (isStart && !(key == start)) break;
        if (ctl & kTransferBits) {
            // With a 2-byte move at 0x1000 and a 5-byte call at 0x1002, end is 0x1007 with over
            // and 0x1002 without; count is 2 either way.
            if (over && (ctl & kCall)) r.end = next;
            break;
        }
        r.end = next;
        if (next < at) break;  // the top of the address space
        at = next;
    }
    return r;
}

}  // namespace dbk
