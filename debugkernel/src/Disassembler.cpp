// Disassembler: decoding, branch targets and the backward search for an earlier instruction.
#include "Disassembler.h"

#include <cassert>
#include <cstring>

namespace dbk {

using namespace instdesc;

namespace {

// Byte count of a displacement or immediate size code.
unsigned fieldBytes(uint8_t code, bool op32, bool addr32, bool immediate) {
    // Code 4 follows the operand size for immediates and the address size for displacements. Code
    // 5 follows the operand size in both cases and, as an immediate, adds two selector bytes: a
    // far pointer takes 6 bytes with 32-bit operands and 4 with 16-bit ones. An unknown code gives
    // 0, which the asserts in decodeBytes catch.
    switch (code) {
        case 0:
            return 0;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return (immediate ? op32 : addr32) ? 4 : 2;
        case 5:
            return (op32 ? 4 : 2) + (immediate ? 2 : 0);
        case 6:
            return immediate ? 3 : 0;
        default:
            return 0;
    }
}

// Starts at the highest byte, so 34 12 gives 0x12, then 0x1234. With n == 0 nothing is read and
// the result is 0; n must not exceed 4.
uint32_t littleEndian(const uint8_t* p, unsigned n) {
    uint32_t v = 0;
    for (unsigned i = n; i-- > 0;) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Leaves addr_, bytes_ and option_ alone; decode sets the first two itself.
void Disassembler::resetState() {
    length_ = 0;
    decoded_ = 0;
    entry_ = OpcodeEntry{};
    count_ = 0;
    std::memset(ops_, 0, sizeof ops_);
    std::memset(bounds_, 0, sizeof bounds_);
    prefix_ = 0;
    mode_ = 0;
    opcode_[0] = opcode_[1] = 0;
    modrm_ = sib_ = 0;
    hasModrm_ = hasSib_ = false;
    disp_ = 0;
    imm_ = 0;
    showSize_ = false;
}

// A nonzero length lets a caller step over an undefined opcode although decoded_ is 0. Clearing
// count_ and entry_ hides operands and branch flags gathered before the failure.
void Disassembler::fail(unsigned len) {
    length_ = len;
    decoded_ = 0;
    entry_ = OpcodeEntry{};
    count_ = 0;
}

unsigned Disassembler::decode(const AddrValue& addr) {
    resetState();
    addr_ = addr;
    // Kind 3 addresses start in 16-bit mode, the others in 32-bit mode; size prefixes may flip
    // this later.
    mode_ = addr.kind == 3 ? 0 : MD_Op32 | MD_Addr32;
    unsigned avail = sizeof bytes_;
    const uint8_t* p = fetchCode(addr, avail);
    if (!p || avail == 0) {
        fail(0);
        return 0;
    }
    // The callback may report more bytes than were asked for. The local copy also lets immediateAt
    // read the instruction after decoding without another fetch.
    if (avail > sizeof bytes_) avail = sizeof bytes_;
    std::memcpy(bytes_, p, avail);
    if (!decodeBytes(bytes_, avail)) return 0;
    return length_;
}

// Decodes the bytes in `p`; false when the decode answers 0 (too few bytes, or a two-byte
// opcode in a row the map lacks). An undefined opcode decodes as "db" with a length.
bool Disassembler::decodeBytes(const uint8_t* p, unsigned avail) {
    const Tables& t = tables();
    unsigned i = 0;
    while (i < avail && t.oneByte[p[i]].kind == EK_Prefix) {
        const OpcodeEntry& pe = t.oneByte[p[i]];
        // A prefix entry holds the bits to clear in ops[0] and the bits to set in ops[1], so a
        // later prefix can replace an earlier one of its group, such as a second segment override.
        prefix_ = uint8_t((prefix_ & ~pe.ops[0]) | pe.ops[1]);
        i++;
    }
    // The exclusive or makes a size prefix select the size that is not the default: 66 gives
    // 16-bit operands in 32-bit code and 32-bit operands in 16-bit code.
    mode_ ^= prefix_ & (PF_OpSize | PF_AddrSize);
    bounds_[0] = uint8_t(i);
    if (i >= avail) {
        fail(0);
        return false;
    }
    opcode_[0] = p[i];
    OpcodeEntry e = t.oneByte[p[i++]];
    if (e.kind == EK_Invalid) {
        fail(i);
        return true;
    }
    if (e.kind == EK_Escape) {
        if (i >= avail) {
            fail(0);
            return false;
        }
        uint8_t b = p[i];
        opcode_[1] = b;
        // The second opcode byte is looked up in two steps: its high nibble finds the start of a
        // row, its low nibble the entry. For 0F 84 that is row twoByteRow[8], entry 4.
        int row = t.twoByteRow[b >> 4];
        if (row < 0) {
            fail(i);
            return false;
        }
        e = t.twoByte[row + (b & 15)];
        i++;
        // In the two-byte table the escape kind marks a defined opcode; other kinds decode as
        // undefined.
        if (e.kind != EK_Escape) {
            fail(i);
            return true;
        }
    }
    bounds_[1] = uint8_t(i);

    // ModRM byte, groups and coprocessor tables.
    if (e.sizes & SZ_ModRM) {
        if (i >= avail) {
            fail(0);
            return false;
        }
        modrm_ = p[i++];
        hasModrm_ = true;
        uint8_t mod = modrm_ >> 6, reg = (modrm_ >> 3) & 7, rm = modrm_ & 7;
        // Mnemonic numbers below kFirstMnemonic are table references, not names. The ranges for
        // groups, coprocessor tables and their subtables must stay in this ascending order.
        if (e.mnem >= kFirstGroup && e.mnem < kFirstCop) {
            const OpcodeEntry& g = t.groups[e.mnem - kFirstGroup][reg];
            if (g.kind == EK_Invalid) {
                fail(i);
                return true;
            }
            e.mnem = g.mnem;
            for (int k = 0; k < 4; k++)
                if (g.ops[k]) e.ops[k] = g.ops[k];
            if (g.count > e.count) e.count = g.count;
            // The size codes are merged by OR, so the opcode and group entries must not hold
            // different nonzero codes for one field: 1 | 2 would turn into 3, four bytes.
            e.sizes |= g.sizes;
            e.ctl |= g.ctl;
            e.flags |= g.flags;
            // The other instructions sharing F7 take no immediate, so it is added here for this
            // reg value alone.
            if (opcode_[0] == 0xF7 && bounds_[1] == bounds_[0] + 1 && reg == 0) {
                // test Ev,Iv: an immediate of the operand size.
                e.ops[1] = AK_Iv;
                e.count = 2;
                e.sizes = uint8_t((e.sizes & ~0x38) | (4 << 3));
            }
        } else if (e.mnem >= kFirstCop && e.mnem < kFirstCopSub) {
            int cop = e.mnem - kFirstCop;
            // The reg field picks the entry from the register or memory table; a register entry
            // may point on to a subtable indexed by rm.
            OpcodeEntry c = mod == 3 ? t.copReg[cop][reg] : t.copMem[cop][reg];
            if (c.mnem >= kFirstCopSub && c.mnem < kFirstMnemonic)
                c = t.copSub[c.mnem - kFirstCopSub][rm];
            if (c.kind == EK_Invalid) {
                fail(i);
                return true;
            }
            // The coprocessor entry replaces the opcode entry whole, so the ModRM flag has to be
            // put back.
            c.sizes |= SZ_ModRM;
            e = c;
        }
    }

    // Operand codes after translation by operand and address size.
    const uint8_t* tr = t.translate[(opSize32() ? 1 : 0) | (addrSize32() ? 2 : 0)];
    bool registerForm = false, memOnly = false, hasImmSized = false, hasModrmOperand = false;
    for (int k = 0; k < e.count; k++) {
        // From here on ops_ holds size-specific codes, which is why later code can compare with
        // AK_Ap32 or AK_Gw directly.
        ops_[k] = tr[e.ops[k]];
        const OperandDesc& d = operand(ops_[k]);
        if (d.cls == OK_RmReg) registerForm = true;
        if (d.cls == OK_ModRM) hasModrmOperand = true;
        if (d.flags & OF_MemOnly) memOnly = true;
        if (ops_[k] == AK_Ib || ops_[k] == AK_Isb || ops_[k] == AK_Iw) hasImmSized = true;
    }
    count_ = e.count;

    // Displacement size from the entry, else from the ModRM row; SIB byte.
    uint8_t dispCode = e.sizes & 7;
    // With an operand of class OK_RmReg the rm field names a register whatever mod says, so no SIB
    // byte or addressing displacement follows.
    if (hasModrm_ && !registerForm) {
        uint8_t mod = modrm_ >> 6;
        // An operand that must be memory has no register form, so mod 3 makes the instruction
        // undefined.
        if (mod == 3 && memOnly) {
            fail(i);
            return true;
        }
        const ModRMRow& row = modrmRow(addrSize32(), modrm_);
        if (dispCode == 0) dispCode = row.dispSize;
        if (row.kind == FK_Sib) {
            if (i >= avail) {
                fail(0);
                return false;
            }
            sib_ = p[i++];
            hasSib_ = true;
            // Base 5 with mod 0 means no base register but a four-byte displacement, as in
            // [ecx*4+disp32].
            if ((sib_ & 7) == 5 && mod == 0) dispCode = 3;
        }
    }
    bounds_[2] = uint8_t(i);

    unsigned dn = fieldBytes(dispCode, opSize32(), addrSize32(), false);
    assert((dispCode == 0 || dn != 0) && "Undefined displacement size");
    // Checked before the bytes are read, so a truncated instruction answers 0 instead of using
    // bytes beyond the supply.
    if (i + dn > avail) {
        fail(0);
        return false;
    }
    // Short displacements are sign-extended: FE becomes -2, so backward jumps and negative frame
    // offsets add up correctly.
    switch (dn) {
        case 1:
            disp_ = int8_t(p[i]);
            break;
        case 2:
            disp_ = int16_t(littleEndian(p + i, 2));
            break;
        case 4:
            disp_ = int32_t(littleEndian(p + i, 4));
            break;
        default:
            break;
    }
    i += dn;
    bounds_[3] = uint8_t(i);

    uint8_t immCode = (e.sizes >> 3) & 7;
    unsigned in = fieldBytes(immCode, opSize32(), addrSize32(), true);
    assert((immCode == 0 || in != 0) && "Undefined immediate size");
    if (i + in > avail) {
        fail(0);
        return false;
    }
    // Holds at most the low four bytes; the selector of a six-byte far pointer is read through
    // immediateAt.
    imm_ = littleEndian(p + i, in < 4 ? in : 4);
    i += in;
    bounds_[4] = uint8_t(i);

    entry_ = e;
    length_ = i;
    bool copMemory = opcode_[0] >= 0xD8 && opcode_[0] <= 0xDF && bounds_[1] == bounds_[0] + 1;
    // A memory operand beside an immediate, or in a coprocessor instruction, has no general
    // register to reveal its width, so the text needs an explicit size.
    showSize_ = hasModrm_ && !registerForm && (modrm_ >> 6) != 3 && hasModrmOperand &&
                (copMemory || hasImmSized);
    decoded_ = 1;
    return true;
}

AddrValue Disassembler::makeAddr(uint32_t offset) const {
    AddrValue a = addr_;
    // Offsets of kinds 1 and 3 wrap at 64K: 0xFFFF + 2 becomes 1.
    a.offset = (a.kind == 1 || a.kind == 3) ? (offset & 0xFFFF) : offset;
    return a;
}

AddrValue Disassembler::nextAddr() const {
    return makeAddr(addr_.offset + length_);
}

int Disassembler::effectiveSegment() const {
    if (hasSegmentOverride()) return prefix_ & PF_SegMask;
    if (!hasModrm_) return SEG_ds;
    if (hasSib_) {
        uint8_t base = sib_ & 7, mod = modrm_ >> 6;
        // Bases esp and ebp default to the stack segment; base 5 with mod 0 has no ebp and stays
        // with ds.
        return (base == 4 || (base == 5 && mod != 0)) ? SEG_ss : SEG_ds;
    }
    return modrmRow(addrSize32(), modrm_).seg;
}

uint32_t Disassembler::immediateAt(unsigned offset, unsigned size) const {
    // Offsets count from the end of the displacement. A read past the instruction answers 0.
    unsigned start = bounds_[3] + offset;
    if (start + size > length_) return 0;
    return littleEndian(bytes_ + start, size);
}

bool Disassembler::effectiveAddress(uint32_t& ea) {
    if (!hasModrm_ || (modrm_ >> 6) == 3) return false;
    int seg = effectiveSegment();
    // The register callback supplies no base address for fs or gs, so an offset alone would not
    // locate the operand.
    if (seg == SEG_fs || seg == SEG_gs) return false;
    uint8_t mod = modrm_ >> 6, rm = modrm_ & 7;
    const ModRMRow& row = modrmRow(addrSize32(), modrm_);
    if (row.kind == FK_Absolute) {
        ea = addrSize32() ? uint32_t(disp_) : uint32_t(disp_) & 0xFFFF;
        return true;
    }
    if (!addrSize32()) {
        // bx+si, bx+di, bp+si, bp+di, si, di, bp, bx (word register numbers 9-16).
        static const int kBase[8] = {12, 12, 14, 14, 15, 16, 14, 12};
        // A zero here means that the form has no index register.
        static const int kIndex[8] = {15, 16, 15, 16, 0, 0, 0, 0};
        uint32_t v = regValue(kBase[rm]) + (kIndex[rm] ? regValue(kIndex[rm]) : 0);
        ea = (v + uint32_t(disp_)) & 0xFFFF;
        return true;
    }
    if (!hasSib_) {
        ea = regValue(17 + rm) + uint32_t(disp_);
        return true;
    }
    uint8_t base = sib_ & 7, index = (sib_ >> 3) & 7, scale = sib_ >> 6;
    uint32_t v = uint32_t(disp_);
    if (!(base == 5 && mod == 0)) v += regValue(17 + base);
    // Index 4 encodes "no index", not esp. SIB byte 88 selects base 0, index 1 and scale 2: eax +
    // ecx * 4.
    if (index != 4) v += regValue(17 + index) << scale;
    ea = v;
    return true;
}

AddrValue Disassembler::branchTarget() {
    AddrValue none;
    if (!decoded_) return none;
    if (entry_.ctl & CT_TargetOperand) {
        unsigned immOffset = 0;
        for (int k = 0; k < count_; k++) {
            const OperandDesc& d = operand(ops_[k]);
            if (d.cls == OK_FarPtr) {
                // The offset comes first, then the selector: 78 56 34 12 08 00 gives offset
                // 0x12345678 and segment 8.
                unsigned n = ops_[k] == AK_Ap32 ? 4 : 2;
                AddrValue a;
                a.offset = immediateAt(immOffset, n);
                a.segment = uint16_t(immediateAt(immOffset + n, 2));
                a.kind = ops_[k] == AK_Ap32 ? 4 : 3;
                return a;
            }
            if (d.cls == OK_Rel) {
                // Relative to the end of the instruction: EB FE at 0x1000 gives 0x1000 + 2 - 2, a
                // jump to itself. A 16-bit operand size cuts the result to 16 bits.
                uint32_t t = addr_.offset + length_ + uint32_t(disp_);
                if (!opSize32()) t &= 0xFFFF;
                return makeAddr(t);
            }
        }
        return none;
    }
    if ((entry_.ctl & CT_TargetMemory) && count_ > 0 && operand(ops_[0]).cls == OK_ModRM) {
        uint32_t ea;
        // Also ends here for a jump through a register, since mod 3 has no effective address.
        if (!effectiveAddress(ea)) return none;
        unsigned n = opSize32() ? 4 : 2;
        unsigned got = n;
        AddrValue at = makeAddr(ea);
        // In 16-bit code the pointer lies in the operand's data segment, not in the code segment
        // of addr_.
        if (addr_.kind == 3) at.segment = uint16_t(regValue(41 + effectiveSegment() - 1));
        const uint8_t* p = fetchCode(at, got);
        if (!p || got < n) return none;
        return makeAddr(littleEndian(p, n));
    }
    return none;
}

int Disassembler::unsupported() {
    reportMisuse("Don't call this API");
    return 0;
}

// The first operand whose value (a register or an immediate) or address (a memory operand
// outside fs and gs) is known.
int Disassembler::knownOperand(uint32_t& value, unsigned& size) {
    if (!decoded_) return 0;
    // Callback numbers of the general registers: byte 1-8, word 9-16, dword 17-24.
    auto general = [&](uint8_t table, uint8_t n) {
        static const int kFirst[3] = {1, 9, 17};
        // Masking with 7 lets callers pass the whole ModRM byte or the byte shifted by 3. C3 as a
        // dword register gives 17 + 3, ebx.
        value = regValue(kFirst[table] + (n & 7));
        size = table == RT_Byte ? 1 : table == RT_Word ? 2 : 4;
        return 1;
    };
    for (int k = 0; k < count_; k++) {
        uint8_t code = ops_[k];
        const OperandDesc& d = operand(code);
        switch (d.cls) {
            case OK_ModRM: {
                if ((modrm_ >> 6) == 3) {
                    if (d.size < 1 || d.size > 3) break;
                    return general(uint8_t(d.size - 1), modrm_);
                }
                uint32_t ea;
                // This break leaves just the switch, so the search goes on with the next operand.
                if (!effectiveAddress(ea)) break;
                value = ea;
                size = sizeBytes(d.size);
                return 1;
            }
            case OK_RegField:
                if (d.reg > RT_Dword) break;
                return general(code == AK_Gb   ? RT_Byte
                               : code == AK_Gw ? RT_Word
                                               : RT_Dword,
                               modrm_ >> 3);
            case OK_RmReg:
                return general(d.reg, modrm_);
            case OK_MemOffset:
                if (effectiveSegment() == SEG_fs || effectiveSegment() == SEG_gs) break;
                value = addrSize32() ? uint32_t(disp_) : uint32_t(disp_) & 0xFFFF;
                size = sizeBytes(d.size);
                return 1;
            case OK_Reg:
                if (d.reg == 0 || d.reg > 24) break;
                value = regValue(d.reg);
                size = sizeBytes(d.size);
                return 1;
            case OK_Imm: {
                // Only the first immediate can come first among the known operands.
                unsigned n = sizeBytes(d.size);
                uint32_t v = immediateAt(0, n);
                // The value is sign-extended while the size stays 1: F0 is answered as 0xFFFFFFF0.
                if (code == AK_Isb) v = uint32_t(int32_t(int8_t(v)));
                value = v;
                size = n;
                return 1;
            }
            default:
                break;
        }
    }
    return 0;
}

bool Disassembler::part(int n, AddrValue& at, unsigned& len) const {
    if (n < 0 || n > 4) return false;
    // The bounds are running totals, so a part lies between two neighbours. With bounds 0, 1, 2,
    // 6, 10 part 3 starts at 2 and has 4 bytes; an absent part has length 0.
    unsigned start = n == 0 ? 0 : bounds_[n - 1];
    unsigned end = bounds_[n];
    // A failed decode leaves later bounds at 0; this keeps the unsigned length from wrapping.
    if (end < start) end = start;
    at = makeAddr(addr_.offset + start);
    len = end - start;
    return true;
}

AddrValue Disassembler::decodeNext() {
    // Taken first, because decode overwrites the address and length it is computed from.
    AddrValue next = nextAddr();
    decode(next);
    return next;
}

AddrValue Disassembler::decodeAt(const AddrValue& addr) {
    decode(addr);
    return addr;
}

AddrValue Disassembler::decodeTarget() {
    AddrValue t = branchTarget();
    // Kind 0 means no known target; the current instruction then stays decoded.
    if (t.kind == 0) return addr_;
    decode(t);
    return t;
}

AddrValue Disassembler::decodePrev() {
    unsigned count = 1;
    AddrValue prev = prevAddr(count);
    decode(prev);  // the current instruction again when none was found
    return addr_;
}

// One trial series: walks forward from trial starts before `target` until a walk lands
// exactly on it. Answers the number of instructions of that walk (0 when none lands) and
// their addresses in `noted`.
unsigned Disassembler::walkTo(const AddrValue& target, unsigned count, AddrValue* noted) {
    uint32_t a = target.offset;
    uint32_t s = a >= kSearchWindow ? a - kSearchWindow : 0;
    AddrValue region;
    // A known region start is preferred to a guessed one, but just when it lies within the window
    // and leaves at least one byte per requested instruction.
    if (codeStart(target, region) && region.kind == target.kind &&
        region.segment == target.segment && region.offset <= a && a - region.offset >= count &&
        a - region.offset <= kSearchWindow)
        s = region.offset;
    // Starting far back gives a misaligned walk room to fall into step with the real instruction
    // boundaries; the first start that lands wins.
    for (; s < a; s++) {
        AddrValue cur = target;
        cur.offset = s;
        unsigned k = 0;
        bool ok = true;
        while (cur.offset < a && k < kSearchWindow) {
            noted[k++] = cur;
            unsigned len = decode(cur);
            // An undefined opcode ends the walk even though it has a length.
            if (len == 0 || !decoded_) {
                ok = false;
                break;
            }
            cur.offset += len;
        }
        if (ok && cur.offset == a) return k;
    }
    return 0;
}

// Answers the instruction `count` before `target`. A walk with fewer instructions than asked
// for is continued before its start; `count` becomes the number of instructions found, and
// stays unchanged (with `target` as the answer) when no walk lands.
AddrValue Disassembler::findEarlier(const AddrValue& target, unsigned& count) {
    AddrValue noted[kSearchWindow];
    AddrValue aim = target;
    unsigned remaining = count;
    while (remaining > 0) {
        unsigned k = walkTo(aim, remaining, noted);
        if (k == 0) break;
        // noted is in ascending order, so with k = 20 and remaining = 3 the answer is noted[17],
        // the third instruction before the target.
        if (k >= remaining) return noted[k - remaining];
        remaining -= k;
        // The next walk must land on the earliest instruction found so far.
        aim = noted[0];
    }
    if (remaining == count) return target;
    count -= remaining;
    return aim;
}

AddrValue Disassembler::prevAddr(unsigned& count) {
    // A copy is needed because the trial decodes overwrite addr_; decoding it again at the end
    // restores the current instruction.
    AddrValue here = addr_;
    prevCount_ = count;
    AddrValue r = findEarlier(here, count);
    decode(here);
    return r;
}

}  // namespace dbk
