// Disassembler: the texts of a decoded instruction (prefix, mnemonic, operands, full line).
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "Disassembler.h"

namespace dbk {

using namespace instdesc;

namespace {

// Turns the instruction held in the decoder's fields into text. instructionText decodes an address
// and then joins the prefix, mnemonic and operand texts; the other methods only read the state
// left by the last decode, so they describe whichever instruction was decoded last. Operand text
// passes through formatOperand, which chooses by operand class and hands ModRM operands to
// formatModRM. Where an address or branch target has a symbol, the symbol usually replaces the
// number. Results leave through copyOut, except the joined line, which instructionText prints
// itself.
const char* const kSegNames[8] = {"", "es", "cs", "ss", "ds", "fs", "gs", ""};

// Copies `text` into the caller's buffer, cut to its length less one and ended with a 0 byte;
// answers the number of characters copied.
size_t copyOut(const std::string& text, char* buf, size_t len) {
    // A null buffer or zero length writes nothing, not even the 0 byte.
    if (!buf || len == 0) return 0;
    size_t n = text.size() < len - 1 ? text.size() : len - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return n;
}

// The result is cut to 127 characters. Arguments go straight to snprintf, so strings must be
// passed as c_str().
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// "+0x04" / "-0x04" with the magnitude in `digits` hex digits.
std::string signedHex(int32_t v, int digits) {
    // Negating in unsigned arithmetic avoids overflow for the lowest int32_t, whose magnitude
    // 0x80000000 has no positive int32_t. With two digits, -4 gives "-0x04".
    uint32_t mag = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
    return format("%s0x%0*x", v < 0 ? "-" : "+", digits, mag);
}

}  // namespace

size_t Disassembler::prefixText(char* buf, size_t len) const {
    static const char* const kRep[8] = {"", "lock", "repnz", "rep", "", "", "", ""};
    // The shift moves the repeat/lock field down to a table index, so the mask must stay within
    // bits 3 to 5 to keep the index below 8.
    return copyOut(decoded_ ? kRep[(prefix_ & PF_RepMask) >> 3] : "", buf, len);
}

size_t Disassembler::mnemonicText(char* buf, size_t len) const {
    if (!decoded_) return copyOut(format("db %d", int(length_)), buf, len);
    std::string m = mnemonic(entry_.mnem);
    // The first character of a table mnemonic can be a marker for an operand-size suffix. '$' is
    // replaced by a trailing d or w, so "$movs" would become "movsd" or "movsw"; '@' adds d for
    // 32-bit operands and nothing for 16-bit ones.
    if (m[0] == '$') {
        m = m.substr(1) + (opSize32() ? "d" : "w");
    } else if (m[0] == '@') {
        m = m.substr(1) + (opSize32() ? "d" : "");
    } else if (m == "%cw") {
        m = opSize32() ? "cdq" : "cwd";
    } else if (m == "cbw" && opSize32()) {
        // This one follows the address size, not the operand size, because the address size
        // selects whether the jump tests cx or ecx.
        m = "cwde";
    } else if (m == "jcxz" && addrSize32()) {
        m = "jecxz";
    }
    return copyOut(m, buf, len);
}

int Disassembler::operandCount() const {
    int n = 0;
    for (int k = 0; k < count_; k++) {
        uint8_t cls = operand(ops_[k]).cls;
        // operandText skips the same three classes, so its valid indexes run from 0 to this count
        // less one. A class added to one filter must be added to the other.
        if (cls != OK_Hidden && cls != OK_StImplicit && cls != OK_None) n++;
    }
    return n;
}

size_t Disassembler::operandsText(char* buf, size_t len) {
    std::string all;
    for (int k = 0; k < count_; k++) {
        char one[256];
        // Operands without text, such as hidden ones, are skipped before the comma is added, so no
        // empty place appears in the list.
        if (formatOperand(k, one, sizeof one) == 0) continue;
        if (!all.empty()) all += ',';
        all += one;
    }
    return copyOut(all, buf, len);
}

// Here n counts visible operands only, while formatOperand wants the position in ops_. If ops_[0]
// is hidden, n = 0 formats ops_[1]. An n past the last visible operand gives an empty text.
size_t Disassembler::operandText(int n, char* buf, size_t len) {
    for (int k = 0, seen = 0; k < count_; k++) {
        uint8_t cls = operand(ops_[k]).cls;
        if (cls == OK_Hidden || cls == OK_StImplicit || cls == OK_None) continue;
        if (seen++ == n) return formatOperand(k, buf, len);
    }
    return copyOut("", buf, len);
}

// Here n is the raw position in ops_, hidden operands included. Classes without a case give an
// empty text, which operandsText relies on to leave them out.
size_t Disassembler::formatOperand(int n, char* buf, size_t len) {
    if (!decoded_ || n < 0 || n >= count_) return copyOut("", buf, len);
    uint8_t code = ops_[n];
    const OperandDesc& d = operand(code);
    char sym[256];
    switch (d.cls) {
        case OK_FarPtr: {
            AddrValue t = branchTarget();
            if (symbolText(t, 0, sym, sizeof sym)) return copyOut(sym, buf, len);
            // The address kind decides the form: 1 and 2 are a bare offset of 4 or 8 digits, 3 and
            // 4 put a segment before an offset of 4 or 8 digits.
            switch (t.kind) {
                case 1:
                    return copyOut(format("0x%04x", unsigned(t.offset)), buf, len);
                case 2:
                    return copyOut(format("0x%08x", unsigned(t.offset)), buf, len);
                case 3:
                    return copyOut(format("0x%04x:%04x", unsigned(t.segment), unsigned(t.offset)),
                                   buf, len);
                case 4:
                    return copyOut(format("0x%04x:%08x", unsigned(t.segment), unsigned(t.offset)),
                                   buf, len);
                default:
                    return copyOut(format("%p", (void*)(uintptr_t)t.offset), buf, len);
            }
        }
        case OK_Const:
            // For a constant operand the descriptor's reg field holds the number itself, not a
            // register.
            return copyOut(format("%d", int(d.reg)), buf, len);
        case OK_Imm: {
            // Immediates lie one after another, so this operand's bytes start after those of the
            // earlier immediate operands. A byte immediate that follows a word immediate is read
            // at offset 2.
            unsigned offset = 0;
            for (int k = 0; k < n; k++)
                if (operand(ops_[k]).cls == OK_Imm) offset += sizeBytes(operand(ops_[k]).size);
            uint32_t v = immediateAt(offset, sizeBytes(d.size));
            switch (d.size) {
                case 1:
                    if (code == AK_Isb) {
                        // A signed byte is shown as sign and magnitude: 0xFE becomes -2 and prints
                        // "-0x02". Negating as int keeps -128 correct, as "-0x80".
                        int8_t s = int8_t(v);
                        return copyOut(format("%s0x%02x", s < 0 ? "-" : "",
                                              unsigned(s < 0 ? -int(s) : int(s))),
                                       buf, len);
                    }
                    assert(code == AK_Ib && "a == AK_Isb");
                    return copyOut(format("0x%02x", unsigned(v)), buf, len);
                case 2:
                    return copyOut(format("0x%04x", unsigned(v)), buf, len);
                default:
                    return copyOut(format("0x%08x", unsigned(v)), buf, len);
            }
        }
        case OK_ModRM:
            return formatModRM(code, buf, len);
        case OK_RegField: {
            uint8_t table = d.reg;
            if (code == AK_Gb)
                table = RT_Byte;
            else if (code == AK_Gw)
                table = RT_Word;
            // The register number is in bits 3 to 5 of the ModRM byte: 0xD8 gives 3. The two codes
            // above fix their table, whatever the descriptor says.
            return copyOut(regName(table, (modrm_ >> 3) & 7), buf, len);
        }
        case OK_RmReg:
            return copyOut(regName(d.reg, modrm_ & 7), buf, len);
        case OK_MemOffset: {
            std::string text = showSize_ ? sizeText(d.size) : "";
            // With 16-bit addressing the offset wraps at 64K, so the sign bits of disp_ are masked
            // off: -2 becomes 0xFFFE.
            uint32_t off = addrSize32() ? uint32_t(disp_) : uint32_t(disp_) & 0xFFFF;
            int seg = effectiveSegment();
            if (hasSegmentOverride()) text += format(" %s:", kSegNames[seg]);
            AddrValue at = makeAddr(off);
            // AK_Iu keeps its numeric offset and is never looked up as a symbol.
            if (code != AK_Iu && symbolText(at, seg, sym, sizeof sym))
                return copyOut(text + "[" + sym + "]", buf, len);
            return copyOut(text + format("[0x%08x]", unsigned(off)), buf, len);
        }
        case OK_Reg:
            return copyOut(d.name, buf, len);
        case OK_Rel: {
            AddrValue t = branchTarget();
            if (symbolText(t, 0, sym, sizeof sym)) return copyOut(sym, buf, len);
            // Without a symbol the signed displacement is shown, not the target address, as wide
            // as its encoding: -5 in a byte jump prints "-0x05".
            int digits = code == AK_Jb ? 2 : code == AK_Jw ? 4 : 8;
            return copyOut(signedHex(disp_, digits), buf, len);
        }
        case OK_StReg:
            return copyOut(format("st(%d)", modrm_ & 7), buf, len);
        default:
            return copyOut("", buf, len);
    }
}

// A ModRM operand: register, or memory with its size text (where the size is ambiguous) and
// segment. The register-indirect and absolute forms show the segment unless it is ds; the
// forms with a base and displacement, or a SIB byte, show the segment of an override prefix.
size_t Disassembler::formatModRM(uint8_t code, char* buf, size_t len) {
    const OperandDesc& d = operand(code);
    uint8_t mod = modrm_ >> 6, rm = modrm_ & 7;
    int seg = effectiveSegment();
    // Mod 3 names a register instead of memory, so there is no displacement or size text. Sizes
    // other than 1 and 2 use the dword names.
    if (mod == 3) {
        uint8_t table = d.size == 1 ? RT_Byte : d.size == 2 ? RT_Word : RT_Dword;
        std::string reg = regName(table, rm);
        if (hasSegmentOverride()) reg = std::string(kSegNames[seg]) + ":" + reg;
        return copyOut(reg, buf, len);
    }
    std::string size = showSize_ ? sizeText(d.size) : "";
    std::string withSeg = size + kSegNames[seg] + ":";
    const ModRMRow& row = modrmRow(addrSize32(), modrm_);
    char sym[256];
    int digits = disp_ < -128 || disp_ > 127 ? 8 : 2;
    switch (row.kind) {
        case FK_Indirect:
            if (seg == SEG_ds) return copyOut(format(row.format, size.c_str()), buf, len);
            // withSeg already begins with the size text, so the row's own size place gets an empty
            // string; otherwise the size would appear twice.
            return copyOut(withSeg + format(row.format, ""), buf, len);
        case FK_Absolute: {
            uint32_t off = addrSize32() ? uint32_t(disp_) : uint32_t(disp_) & 0xFFFF;
            std::string text;
            if (symbolText(makeAddr(off), seg, sym, sizeof sym))
                text = sym;
            else
                text = format("0x%0*x", addrSize32() ? 8 : 4, unsigned(off));
            if (seg == SEG_ds)
                return copyOut(format(row.format, size.c_str(), text.c_str()), buf, len);
            return copyOut(withSeg + format(row.format, "", text.c_str()), buf, len);
        }
        case FK_BaseDisp: {
            // The width follows the encoded displacement: 2 digits for one byte, else the full
            // address size.
            digits = row.dispSize == 1 ? 2 : addrSize32() ? 8 : 4;
            std::string text;
            // The displacement alone is looked up as an address, which names a static table
            // indexed by a register. Both texts start with a sign because they follow the base
            // register.
            if (symbolText(makeAddr(uint32_t(disp_)), seg, sym, sizeof sym))
                text = std::string("+") + sym;
            else
                text = signedHex(disp_, digits);
            // Only an override shows the segment here, so a default segment other than ds stays
            // unmentioned.
            std::string lead = hasSegmentOverride() ? withSeg : size;
            return copyOut(format(row.format, lead.c_str(), text.c_str()), buf, len);
        }
        case FK_Sib: {
            uint8_t base = sib_ & 7;
            std::string index = sibIndex(sib_);
            // sibIndex answers the bare text "%s" when the SIB byte has no index register.
            bool noIndex = index == "%s";
            std::string inner;
            // Base 5 is special: with mod 0 there is no base register and a 32-bit displacement
            // takes its place; with mod 1 or 2 the base is ebp.
            if (base == 5) {
                if (noIndex)
                    inner = mod == 0 ? "" : "ebp";
                else
                    inner = mod == 0 ? index : "ebp+" + index;
            } else {
                std::string b = regName(RT_Dword, base);
                inner = noIndex ? b : b + "+" + index;
            }
            std::string dispText;
            // Base 5 with mod 0 also carries a displacement, shown with 8 digits. For example, mod
            // 1, base ebx, no index and a displacement of 8 give "[ebx+0x08]".
            if (mod == 1 || mod == 2 || base == 5) {
                digits = mod == 1 ? 2 : 8;
                if (symbolText(makeAddr(uint32_t(disp_)), seg, sym, sizeof sym))
                    dispText = std::string("+") + sym;
                else
                    dispText = signedHex(disp_, digits);
                // With neither base nor index the displacement stands alone.
                if (inner.empty() && dispText[0] == '+') dispText.erase(0, 1);
            }
            std::string lead = hasSegmentOverride() ? withSeg : size;
            return copyOut(lead + "[" + inner + dispText + "]", buf, len);
        }
        default:
            assert(!"Bad ModRM sequence");
            return copyOut("", buf, len);
    }
}

size_t Disassembler::instructionText(const AddrValue& addr, char* buf, size_t len) {
    // Decoding must come first, since the three text calls below read the fields it fills.
    decode(addr);
    char prefix[64], mnem[64], ops[1024];
    size_t p = prefixText(prefix, sizeof prefix);
    size_t m = mnemonicText(mnem, sizeof mnem);
    size_t o = operandsText(ops, sizeof ops);
    // A line that does not fit is refused with 0 and buf is left untouched, unlike the cut texts
    // of copyOut. The 3 covers two spaces and the 0 byte.
    if (!buf || p + m + o + 3 >= len) return 0;
    // Both spaces are written even when the prefix is empty, so such a line starts with a space.
    return size_t(std::snprintf(buf, len, "%s %s %s", prefix, mnem, ops));
}

}  // namespace dbk
