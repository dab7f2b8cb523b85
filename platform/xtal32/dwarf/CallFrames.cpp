// Reading CIEs and FDEs of .eh_frame and .debug_frame, running their instructions to the row of
// an address, and unwinding a frame with that row.
#include "CallFrames.h"

#include <algorithm>

namespace xtal {

namespace {
// These are the call frame opcodes that take a whole byte. The three that pack an operand into
// their low six bits (advance, offset, restore) are told apart by their top two bits in execute
// and have no entry here.
enum : uint8_t {
    CFA_nop = 0x00, CFA_set_loc = 0x01, CFA_advance_loc1 = 0x02, CFA_advance_loc2 = 0x03,
    CFA_advance_loc4 = 0x04, CFA_offset_extended = 0x05, CFA_restore_extended = 0x06,
    CFA_undefined = 0x07, CFA_same_value = 0x08, CFA_register = 0x09, CFA_remember_state = 0x0a,
    CFA_restore_state = 0x0b, CFA_def_cfa = 0x0c, CFA_def_cfa_register = 0x0d,
    CFA_def_cfa_offset = 0x0e, CFA_def_cfa_expression = 0x0f, CFA_expression = 0x10,
    CFA_offset_extended_sf = 0x11, CFA_def_cfa_sf = 0x12, CFA_def_cfa_offset_sf = 0x13,
    CFA_val_offset = 0x14, CFA_val_offset_sf = 0x15, CFA_val_expression = 0x16,
    CFA_GNU_args_size = 0x2e, CFA_GNU_negative_offset_extended = 0x2f,
};

// A pointer of the given DW_EH_PE encoding; fieldAddress is where the field itself lies.
bool readPointer(ByteReader& r, uint8_t enc, uint64_t fieldAddress, uint64_t& out) {
    // The low four bits give the storage format and bits 4 to 6 what the value is relative to.
    // With a PC-relative signed 4-byte field at 0x5008 holding -0x1008, the result is 0x4000.
    if (enc == 0xff) return false;  // omitted
    uint64_t v = 0;
    switch (enc & 0x0f) {
        case 0x00: v = r.u32(); break;
        case 0x01: v = r.uleb(); break;
        case 0x02: v = r.u16(); break;
        case 0x03: v = r.u32(); break;
        case 0x04: v = r.u64(); break;
        case 0x09: v = uint64_t(r.sleb()); break;
        case 0x0a: v = uint64_t(int64_t(int16_t(r.u16()))); break;
        case 0x0b: v = uint64_t(int64_t(int32_t(r.u32()))); break;
        case 0x0c: v = r.u64(); break;
        default: return false;
    }
    switch (enc & 0x70) {
        case 0x00: break;
        case 0x10: v += fieldAddress; break;
        default: return false;  // text-, data- and function-relative are not used here
    }
    // Sums are made in 64 bits and cut to the 32-bit address space here, so a negative
    // displacement wraps to the right address.
    out = v & 0xffffffffu;
    return !r.bad();
}

// A factored offset; offsets apply to 32-bit addresses, so the product wraps as they do.
int64_t scaled(uint64_t v, int64_t align) {
    // With align -4, a factor of 2 becomes 0xfffffff8 in unsigned arithmetic, and the cast turns
    // it into -8. Multiplying unsigned avoids signed overflow on damaged input.
    return int32_t(uint32_t(v) * uint32_t(uint64_t(align)));
}

// Size of a pointer of the encoding, for the FDE's range, which has no application part.
bool readRange(ByteReader& r, uint8_t enc, uint64_t& out) { return readPointer(r, enc & 0x0f, 0, out); }
}  // namespace

// Reads the CIE at off and fills cie, setting ok only once everything has parsed; after a false
// return cie may be half filled. The instruction pointer it stores points into data, so those
// bytes must outlive the CIE.
bool CallFrames::parseCie(const uint8_t* data, size_t size, uint64_t off, bool eh,
                          Cie& cie) const {
    ByteReader r(data, size);
    r.seek(off);
    uint64_t len = r.u32();
    // A length of 0xffffffff announces the 64-bit DWARF format, which is refused, as is a record
    // that runs past the section.
    if (len == 0xffffffff || len == 0 || r.bad() || len > r.left()) return false;
    ByteReader c = r.sub(len);
    uint64_t id = c.u32();
    // The id marks a record as a CIE: 0 in .eh_frame, all ones in .debug_frame. The check also
    // rejects an FDE whose CIE reference leads to something else.
    if (id != (eh ? 0 : 0xffffffffu)) return false;
    uint8_t version = c.u8();
    if (version != 1 && version != 3 && version != 4) return false;
    const char* aug = c.cstr();
    if (!aug) return false;
    std::string augmentation = aug;
    // The old "eh" augmentation puts a 4-byte pointer before the alignment factors; without the
    // skip every later field would be read from the wrong place.
    if (augmentation.find("eh") == 0) c.skip(4);
    if (version == 4) {
        uint8_t addrSize = c.u8();
        c.u8();  // segment selector size
        if (addrSize != 4) return false;
    }
    cie.codeAlign = c.uleb();
    cie.dataAlign = c.sleb();
    // Version 1 stores the return address register as a single byte, later versions as a ULEB128.
    cie.raReg = version == 1 ? c.u8() : unsigned(c.uleb());
    cie.fdeEncoding = eh ? 0 : 0;
    if (!augmentation.empty() && augmentation[0] == 'z') {
        cie.hasAugData = true;
        uint64_t augLen = c.uleb();
        // The augmentation data gets its own reader, so c already stands at the initial
        // instructions however much of the data the loop understands.
        ByteReader a = c.sub(augLen);
        // Letters after 'z' consume their data in string order. For "zPLR" that is an encoding
        // byte and a pointer for P, then one byte for L and one for R, so even ignored values must
        // be read to reach the FDE encoding.
        for (size_t i = 1; i < augmentation.size() && !a.bad(); ++i) {
            char k = augmentation[i];
            if (k == 'R') {
                cie.fdeEncoding = a.u8();
            } else if (k == 'L') {
                a.u8();
            } else if (k == 'P') {
                uint8_t enc = a.u8();
                uint64_t ignored;
                // Only the pointer's size matters here, so the indirect bit is masked off, the
                // field address is given as 0 and the value is dropped.
                if (!readPointer(a, enc & 0x7f, 0, ignored)) return false;
            } else if (k == 'S' || k == 'B') {
            } else {
                break;  // the rest of the augmentation data is skipped with its length
            }
        }
    } else if (!augmentation.empty() && augmentation != "eh") {
        return false;  // an augmentation whose data length is unknown
    }
    if (c.bad()) return false;
    cie.insns = c.here();
    cie.insnsLen = c.left();
    cie.ok = true;
    return true;
}

// Walks the records of one section and appends an entry for each usable FDE. A malformed FDE is
// skipped, while a bad length ends the walk because the next record can no longer be found.
void CallFrames::loadSection(const uint8_t* data, size_t size, bool eh, uint64_t sectionAddress,
                             int32_t delta) {
    if (!data) return;
    ByteReader r(data, size);
    while (!r.atEnd() && fdes_.size() < 4000000) {
        uint64_t at = r.offset();
        uint64_t len = r.u32();
        if (r.bad() || len == 0) return;  // the terminator
        if (len == 0xffffffff || len > r.left()) return;
        // Taking the whole record moves r to the next one, so each continue below resumes at a
        // record boundary.
        ByteReader e = r.sub(len);
        uint64_t idAt = at + 4;
        uint32_t id = e.u32();
        bool isCie = eh ? id == 0 : id == 0xffffffffu;
        if (isCie || e.bad()) continue;
        // In .eh_frame the id is the distance back from the id field itself: an FDE at 0x20 has it
        // at 0x24, and an id of 0x24 leads to the CIE at 0. In .debug_frame it is a plain section
        // offset.
        uint64_t cieOff = eh ? idAt - id : id;
        if (eh && id > idAt) continue;
        Fde f{};
        if (!parseCie(data, size, cieOff, eh, f.cie)) continue;
        uint64_t start = 0, range = 0;
        // The start address field follows the 4-byte length and the 4-byte id, hence the 8; a
        // PC-relative start is measured from there.
        uint64_t fieldAddress = sectionAddress + (at + 8);
        if (!readPointer(e, f.cie.fdeEncoding, fieldAddress, start) ||
            !readRange(e, f.cie.fdeEncoding, range))
            continue;
        // The FDE's augmentation data has its own length and lies before the instructions, so it
        // must be stepped over.
        if (f.cie.hasAugData) e.skip(e.uleb());
        if (e.bad() || range == 0 || start + range > 0x100000000ull) continue;
        // delta moves the recorded address by unsigned addition, so a negative shift works by
        // wrapping. A range that wraps past the top of the address space is dropped below, since
        // lookups rely on start not exceeding end.
        f.start = uint32_t(start) + uint32_t(delta);
        f.end = f.start + uint32_t(range);
        if (f.end < f.start) continue;
        f.insns = e.here();
        f.insnsLen = e.left();
        fdes_.push_back(f);
    }
}

// Replaces all earlier descriptions. The entries keep pointers into the section bytes, which must
// stay in place as long as lookups are made.
void CallFrames::load(const DwarfSections& sec, int32_t delta) {
    fdes_.clear();
    loadSection(sec.ehFrame.data, sec.ehFrame.size, true, sec.ehFrameAddress, delta);
    loadSection(sec.frame.data, sec.frame.size, false, 0, delta);
    // rulesAt needs this order for its binary search. Because the sort is stable and rulesAt walks
    // backwards, a .debug_frame entry is tried before an .eh_frame entry with the same start.
    std::stable_sort(fdes_.begin(), fdes_.end(),
                     [](const Fde& a, const Fde& b) { return a.start < b.start; });
}

// Runs instructions on rules until the location passes target, leaving the row that covers target.
// A true return means the row is usable, whether the run stopped early or used up the bytes; false
// means a malformed or unknown instruction. initial supplies the rules that restore goes back to,
// and is null while the CIE's own instructions run.
bool CallFrames::execute(const Fde& f, const uint8_t* p, size_t n, uint32_t target,
                         FrameRules& rules, const FrameRules* initial) const {
    ByteReader r(p, n);
    uint64_t loc = f.start;
    std::vector<FrameRules> saved;
    auto setReg = [&](uint64_t reg, RegRule rule) {
        // Registers beyond the tracked set are ignored rather than refused; their operands have
        // already been read, so the stream stays in step.
        if (reg < kRegCount) rules.regs[reg] = rule;
    };
    auto restore = [&](uint64_t reg) {
        if (reg < kRegCount) rules.regs[reg] = initial ? initial->regs[reg] : RegRule{};
    };
    auto advance = [&](uint64_t delta) {
        loc += delta * f.cie.codeAlign;
        // A row holds from its location up to the next one. From 0x1000 with target 0x1003,
        // advancing to 0x1003 goes on, since later instructions still shape that row, but
        // advancing to 0x1006 ends the run before they apply.
        return loc <= target;
    };
    int steps = 0;
    while (!r.atEnd()) {
        if (++steps > 100000) return false;
        uint8_t op = r.u8();
        // The top two bits select a packed instruction and the low six are its operand. With a
        // data alignment of -4, the bytes 0x85 0x02 say that register 5 is saved at CFA-8.
        uint8_t hi = op & 0xc0, low = op & 0x3f;
        if (hi == 0x40) {
            if (!advance(low)) return true;
            continue;
        }
        if (hi == 0x80) {
            setReg(low, {RegRule::Offset, scaled(r.uleb(), f.cie.dataAlign)});
            continue;
        }
        if (hi == 0xc0) {
            restore(low);
            continue;
        }
        switch (op) {
            case CFA_nop: break;
            case CFA_set_loc: {
                uint64_t a = 0;
                if (!readPointer(r, f.cie.fdeEncoding & 0x0f, 0, a)) return false;
                loc = a;
                if (loc > target) return true;
                break;
            }
            case CFA_advance_loc1: if (!advance(r.u8())) return true; break;
            case CFA_advance_loc2: if (!advance(r.u16())) return true; break;
            case CFA_advance_loc4: if (!advance(r.u32())) return true; break;
            case CFA_offset_extended: {
                // The register is read in its own statement because C++ does not fix the order in
                // which function arguments are evaluated, and both operands come from the same
                // reader.
                uint64_t reg = r.uleb();
                setReg(reg, {RegRule::Offset, scaled(r.uleb(), f.cie.dataAlign)});
                break;
            }
            case CFA_offset_extended_sf: {
                uint64_t reg = r.uleb();
                setReg(reg, {RegRule::Offset, scaled(uint64_t(r.sleb()), f.cie.dataAlign)});
                break;
            }
            case CFA_GNU_negative_offset_extended: {
                uint64_t reg = r.uleb();
                // The operand is a factored offset to be subtracted: 2 with alignment -4 scales to
                // -8 and gives CFA+8.
                setReg(reg, {RegRule::Offset, -scaled(r.uleb(), f.cie.dataAlign)});
                break;
            }
            case CFA_val_offset: {
                uint64_t reg = r.uleb();
                setReg(reg, {RegRule::ValOffset, scaled(r.uleb(), f.cie.dataAlign)});
                break;
            }
            case CFA_val_offset_sf: {
                uint64_t reg = r.uleb();
                setReg(reg, {RegRule::ValOffset, scaled(uint64_t(r.sleb()), f.cie.dataAlign)});
                break;
            }
            case CFA_restore_extended: restore(r.uleb()); break;
            case CFA_undefined: setReg(r.uleb(), {RegRule::Undefined, 0}); break;
            case CFA_same_value: setReg(r.uleb(), {RegRule::Same, 0}); break;
            case CFA_register: {
                uint64_t reg = r.uleb();
                setReg(reg, {RegRule::Register, int64_t(r.uleb())});
                break;
            }
            case CFA_remember_state:
                // Bounds the stack of saved rows, as each entry is a full copy of the rules.
                if (saved.size() > 64) return false;
                saved.push_back(rules);
                break;
            case CFA_restore_state: {
                if (saved.empty()) return false;
                // The CFA rule is kept by remember/restore as well as the registers.
                rules = saved.back();
                saved.pop_back();
                break;
            }
            case CFA_def_cfa:
                rules.cfaIsExpr = false;
                rules.cfaReg = unsigned(r.uleb());
                // This offset is in plain bytes; only the _sf forms are multiplied by the data
                // alignment.
                rules.cfaOffset = int64_t(r.uleb());
                break;
            case CFA_def_cfa_sf:
                rules.cfaIsExpr = false;
                rules.cfaReg = unsigned(r.uleb());
                rules.cfaOffset = scaled(uint64_t(r.sleb()), f.cie.dataAlign);
                break;
            case CFA_def_cfa_register:
                rules.cfaIsExpr = false;
                rules.cfaReg = unsigned(r.uleb());
                break;
            case CFA_def_cfa_offset: rules.cfaOffset = int64_t(r.uleb()); break;
            case CFA_def_cfa_offset_sf: rules.cfaOffset = scaled(uint64_t(r.sleb()), f.cie.dataAlign); break;
            case CFA_def_cfa_expression: {
                uint64_t len = r.uleb();
                if (len > r.left()) return false;
                rules.cfaIsExpr = true;
                // The expression is kept as a pointer into the section and evaluated only when a
                // frame is unwound, since it depends on that frame's registers and memory.
                rules.cfaExpr = r.here();
                rules.cfaExprLen = size_t(len);
                r.skip(len);
                break;
            }
            case CFA_expression: case CFA_val_expression: {
                uint64_t reg = r.uleb();
                uint64_t len = r.uleb();
                if (len > r.left()) return false;
                RegRule rule{op == CFA_expression ? RegRule::Expr : RegRule::ValExpr, 0, r.here(),
                             size_t(len)};
                r.skip(len);
                setReg(reg, rule);
                break;
            }
            case CFA_GNU_args_size: r.uleb(); break;
            default: return false;
        }
        if (r.bad()) return false;
    }
    // The packed offset form skips the check inside the loop, but a failed read moves the reader
    // to its end, so the loop stops and the failure shows here.
    return !r.bad();
}

// Finds the description covering address and runs the CIE's instructions, then the FDE's. out may
// already be changed when this returns false.
bool CallFrames::rulesAt(uint32_t address, FrameRules& out) const {
    // upper_bound gives the first entry starting after address, so the candidates lie before it,
    // nearest start first.
    auto it = std::upper_bound(fdes_.begin(), fdes_.end(), address,
                               [](uint32_t a, const Fde& f) { return a < f.start; });
    while (it != fdes_.begin()) {
        --it;
        // Both differences are unsigned and start is at most address here, so this tests for
        // address at or past the end.
        if (address - it->start >= it->end - it->start) {
            // An earlier description may still be longer than this one; look a little further.
            if (address - it->start > 0x100000) return false;
            continue;
        }
        FrameRules initial;
        initial.raReg = it->cie.raReg;
        // The highest possible target lets the CIE's initial instructions run to their end; their
        // result is both the starting row and what restore returns to.
        if (!execute(*it, it->cie.insns, it->cie.insnsLen, 0xffffffffu, initial, nullptr))
            return false;
        out = initial;
        if (!execute(*it, it->insns, it->insnsLen, address, out, &initial)) return false;
        out.fdeStart = it->start;
        out.fdeEnd = it->end;
        return true;
    }
    return false;
}

namespace {
// The context of an expression in a frame's rules: that frame's registers.
class FrameContext : public ExprContext {
  public:
    // Keeps a pointer to the caller's register array, not a copy, so the array must outlive the
    // context and hold the frame's own values while expressions run.
    FrameContext(const uint32_t* regs, ExprContext& mem) : regs_(regs), mem_(mem) {}
    bool reg(unsigned n, uint32_t& v) override {
        if (n >= kRegCount) return false;
        v = regs_[n];
        return true;
    }
    bool readWord(uint32_t a, uint32_t& v) override { return mem_.readWord(a, v); }

  private:
    const uint32_t* regs_;
    ExprContext& mem_;
};
}  // namespace

// Computes the canonical frame address from the row's expression or from a register plus offset,
// without changing regs.
bool CallFrames::cfaOf(const uint32_t regs[kRegCount], ExprContext& mem, bool afterCall,
                       uint32_t& cfa) const {
    FrameRules rules;
    // After a call, eip is the return address, which can already belong to the next function when
    // the call was the last instruction. For a return address of 0x2000, looking up 0x1fff stays
    // inside the calling function.
    if (!rulesAt(regs[kRegEip] - (afterCall ? 1 : 0), rules)) return false;
    FrameContext ctx(regs, mem);
    if (rules.cfaIsExpr) {
        Location loc;
        std::string err;
        if (!evalLocation(rules.cfaExpr, rules.cfaExprLen, ctx, loc, err) ||
            loc.kind != Location::Memory)
            return false;
        cfa = loc.v;
        return true;
    }
    if (rules.cfaReg >= kRegCount) return false;
    cfa = regs[rules.cfaReg] + uint32_t(rules.cfaOffset);
    return true;
}

// Replaces regs with the caller's registers. They are written only after every step has succeeded,
// so on failure the array still describes the current frame. err may be null.
bool CallFrames::unwind(uint32_t regs[kRegCount], ExprContext& mem, bool afterCall,
                        std::string* err) const {
    auto fail = [&](const char* why) {
        if (err) *err = why;
        return false;
    };
    FrameRules rules;
    if (!rulesAt(regs[kRegEip] - (afterCall ? 1 : 0), rules))
        return fail("no frame description at the address");
    uint32_t cfa = 0;
    if (!cfaOf(regs, mem, afterCall, cfa)) return fail("no frame address");
    FrameContext ctx(regs, mem);
    uint32_t next[kRegCount];
    // Results go to a copy because register rules and expressions must see this frame's values,
    // not ones already recovered. Registers without a rule keep their present value.
    for (unsigned i = 0; i < kRegCount; ++i) next[i] = regs[i];
    for (unsigned i = 0; i < kRegCount; ++i) {
        const RegRule& rule = rules.regs[i];
        uint32_t v = 0;
        switch (rule.kind) {
            case RegRule::Same: case RegRule::Undefined: continue;
            case RegRule::Offset:
                if (!mem.readWord(cfa + uint32_t(rule.n), v)) return fail("saved register not readable");
                break;
            case RegRule::ValOffset: v = cfa + uint32_t(rule.n); break;
            case RegRule::Register:
                if (rule.n < 0 || rule.n >= kRegCount) continue;
                v = regs[rule.n];
                break;
            case RegRule::Expr: case RegRule::ValExpr: {
                Location loc;
                std::string why;
                // DWARF starts a register rule's expression with the CFA on the stack, so it is
                // passed along here, unlike in cfaOf, where it is still being computed.
                if (!evalLocation(rule.expr, rule.exprLen, ctx, loc, why, &cfa) ||
                    loc.kind != Location::Memory)
                    return fail("saved register expression failed");
                v = loc.v;
                // Both kinds compute a value; for Expr it is the address where the register was
                // saved, for ValExpr it is the register's content.
                if (rule.kind == RegRule::Expr && !mem.readWord(v, v))
                    return fail("saved register not readable");
                break;
            }
        }
        next[i] = v;
    }
    // An undefined return address is how call frame information marks a frame without a caller.
    // The loop skipped that rule, so it has to be caught here, before the stale copy is taken for
    // a return address.
    if (rules.raReg >= kRegCount || rules.regs[rules.raReg].kind == RegRule::Undefined)
        return fail("outermost frame");
    next[kRegEip] = next[rules.raReg];
    // Set after the loop so that it wins over any rule for esp: on x86 the CFA is the caller's
    // stack pointer before the call pushed the return address.
    next[kRegEsp] = cfa;
    if (next[kRegEip] == 0) return fail("outermost frame");
    for (unsigned i = 0; i < kRegCount; ++i) regs[i] = next[i];
    return true;
}

}  // namespace xtal
