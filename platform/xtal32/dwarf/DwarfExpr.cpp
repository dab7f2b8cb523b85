// The DWARF expression stack machine for 32-bit locations: literals, registers and their
// offsets, the frame base and the CFA, memory reads, arithmetic and the register and value
// results. Arithmetic is on 32-bit words, as the target's addresses are.
#include "DwarfExpr.h"

#include <vector>

#include "ByteReader.h"

namespace xtal {

// The index is the DWARF register number of 32-bit x86, so the order of the table must not change:
// 1 is ecx and 3 is ebx. Numbers beyond the table give a question mark, which lets messages name
// any register.
const char* regName(unsigned r) {
    static const char* const names[kRegCount] = {"eax", "ecx", "edx", "ebx", "esp",
                                                 "ebp", "esi", "edi", "eip"};
    return r < kRegCount ? names[r] : "?";
}

namespace {
// Names without a value count on from the one before, so OP_const1s is 0x09 and OP_xor is 0x27.
// OP_xderef has no case below but must stay, or each operation after it would move down by one.
enum : uint8_t {
    OP_addr = 0x03, OP_deref = 0x06, OP_const1u = 0x08, OP_const1s, OP_const2u, OP_const2s,
    OP_const4u, OP_const4s, OP_const8u, OP_const8s, OP_constu, OP_consts, OP_dup, OP_drop,
    OP_over, OP_pick, OP_swap, OP_rot, OP_xderef, OP_abs, OP_and, OP_div, OP_minus, OP_mod,
    OP_mul, OP_neg, OP_not, OP_or, OP_plus, OP_plus_uconst, OP_shl, OP_shr, OP_shra, OP_xor,
    OP_lit0 = 0x30, OP_lit31 = 0x4f, OP_reg0 = 0x50, OP_reg31 = 0x6f, OP_breg0 = 0x70,
    OP_breg31 = 0x8f, OP_regx = 0x90, OP_fbreg = 0x91, OP_bregx = 0x92, OP_piece = 0x93,
    OP_deref_size = 0x94, OP_nop = 0x96, OP_call_frame_cfa = 0x9c, OP_stack_value = 0x9f,
};
}  // namespace

// On success out holds a register number, a memory address or the value itself, as its kind tells.
// On failure err holds the reason and out is not to be used. Registers, the frame base, the CFA
// and memory all come through ctx, which may refuse any of them.
bool evalLocation(const uint8_t* expr, size_t len, ExprContext& ctx, Location& out,
                  std::string& err, const uint32_t* initial) {
    ByteReader r(expr, len);
    std::vector<uint32_t> st;
    // Call frame rules for saved registers start their expression with the CFA already on the
    // stack; this is the way to pass it in.
    if (initial) st.push_back(*initial);
    auto fail = [&](const std::string& why) {
        err = why;
        return false;
    };
    auto need = [&](size_t n) { return st.size() >= n; };
    out = Location{};
    bool isValue = false;
    for (int steps = 0; !r.atEnd(); ++steps) {
        if (steps > 10000 || st.size() > 1000) return fail("location expression too long");
        uint8_t op = r.u8();
        uint32_t v = 0;
        if (op >= OP_lit0 && op <= OP_lit31) {
            st.push_back(op - OP_lit0);
            continue;
        }
        if ((op >= OP_reg0 && op <= OP_reg31) || op == OP_regx) {
            unsigned reg = op == OP_regx ? unsigned(r.uleb()) : unsigned(op - OP_reg0);
            // This leaves the loop, not a switch, and so reaches the test for damage below it.
            if (r.bad()) break;
            // A register operation names the place, not its contents, and has to be the whole
            // location. A piece may follow, but it is not read: the register is taken as holding
            // the whole variable.
            if (!r.atEnd() && *r.here() != OP_piece) return fail("register location in the middle");
            out.kind = Location::Register;
            out.v = reg;
            return true;
        }
        if ((op >= OP_breg0 && op <= OP_breg31) || op == OP_bregx) {
            unsigned reg = op == OP_bregx ? unsigned(r.uleb()) : unsigned(op - OP_breg0);
            // The offset is signed and the sum wraps at 32 bits: the bytes 0x75 0x78 mean ebp - 8,
            // so an ebp of 0x1000 gives 0xff8.
            int64_t off = r.sleb();
            if (!ctx.reg(reg, v)) return fail(std::string("no value of register ") + regName(reg));
            st.push_back(v + uint32_t(off));
            continue;
        }
        switch (op) {
            case OP_addr: st.push_back(r.u32()); break;
            case OP_const1u: st.push_back(r.u8()); break;
            // The casts widen through a signed type, so the byte 0xff becomes 0xffffffff and not
            // 0xff.
            case OP_const1s: st.push_back(uint32_t(int32_t(r.s8()))); break;
            case OP_const2u: st.push_back(r.u16()); break;
            case OP_const2s: st.push_back(uint32_t(int32_t(int16_t(r.u16())))); break;
            case OP_const4u: case OP_const4s: st.push_back(r.u32()); break;
            // Only the low 32 bits are kept, but all eight bytes must be consumed to reach the
            // next operation.
            case OP_const8u: case OP_const8s: st.push_back(uint32_t(r.u64())); break;
            case OP_constu: st.push_back(uint32_t(r.uleb())); break;
            case OP_consts: st.push_back(uint32_t(r.sleb())); break;
            case OP_fbreg: {
                int64_t off = r.sleb();
                if (!ctx.frameBase(v)) return fail("no frame base here");
                st.push_back(v + uint32_t(off));
                break;
            }
            case OP_call_frame_cfa:
                if (!ctx.cfa(v)) return fail("no frame address here");
                st.push_back(v);
                break;
            case OP_deref: case OP_deref_size: {
                unsigned size = op == OP_deref ? 4 : r.u8();
                if (!need(1)) return fail("empty stack");
                if (size == 0 || size > 4) return fail("unsupported dereference size");
                if (!ctx.readWord(st.back(), v)) return fail("memory not readable");
                // On this little-endian target the low bytes of the word are those at the address,
                // so size 2 turns 0x11223344 into 0x3344. Size 4 is kept apart because a shift by
                // 32 is undefined.
                st.back() = size == 4 ? v : v & ((1u << (8 * size)) - 1);
                break;
            }
            case OP_dup: if (!need(1)) return fail("empty stack"); st.push_back(st.back()); break;
            case OP_drop: if (!need(1)) return fail("empty stack"); st.pop_back(); break;
            case OP_over: if (!need(2)) return fail("empty stack"); st.push_back(st[st.size() - 2]); break;
            case OP_pick: {
                uint8_t i = r.u8();
                // Index 0 is the top entry, so index i needs i + 1 entries.
                if (!need(size_t(i) + 1)) return fail("empty stack");
                st.push_back(st[st.size() - 1 - i]);
                break;
            }
            case OP_swap: if (!need(2)) return fail("empty stack"); std::swap(st[st.size() - 1], st[st.size() - 2]); break;
            case OP_rot: {
                if (!need(3)) return fail("empty stack");
                size_t n = st.size();
                // The top goes to third place and the two below it move up: 1, 2, 3 with 3 on top
                // becomes 3, 1, 2 with 2 on top.
                uint32_t top = st[n - 1];
                st[n - 1] = st[n - 2];
                st[n - 2] = st[n - 3];
                st[n - 3] = top;
                break;
            }
            case OP_abs: case OP_neg: case OP_not: {
                if (!need(1)) return fail("empty stack");
                uint32_t& a = st.back();
                // The sign is changed in unsigned arithmetic, where 0x80000000 simply stays as it
                // is; negating it as an int32_t would overflow.
                if (op == OP_abs) a = int32_t(a) < 0 ? 0u - a : a;
                else if (op == OP_neg) a = 0u - a;
                else a = ~a;
                break;
            }
            case OP_plus_uconst:
                if (!need(1)) return fail("empty stack");
                st.back() += uint32_t(r.uleb());
                break;
            case OP_and: case OP_div: case OP_minus: case OP_mod: case OP_mul: case OP_or:
            case OP_plus: case OP_shl: case OP_shr: case OP_shra: case OP_xor: {
                if (!need(2)) return fail("empty stack");
                // The top entry is the right operand and the result replaces the left one, so 8,
                // 3, minus leaves 5.
                uint32_t b = st.back();
                st.pop_back();
                uint32_t& a = st.back();
                switch (op) {
                    case OP_and: a &= b; break;
                    case OP_div:
                        if (b == 0) return fail("division by zero");
                        // Division is signed, unlike the modulo below. The lowest number divided
                        // by -1 does not fit 32 bits and would trap on x86, so it gives the
                        // wrapped result, which is the dividend.
                        a = (int32_t(a) == INT32_MIN && int32_t(b) == -1)
                                ? a : uint32_t(int32_t(a) / int32_t(b));
                        break;
                    case OP_mod: if (b == 0) return fail("division by zero"); a %= b; break;
                    case OP_minus: a -= b; break;
                    case OP_mul: a *= b; break;
                    case OP_or: a |= b; break;
                    case OP_plus: a += b; break;
                    // C++ leaves shifts by 32 or more undefined, so they are spelled out: the
                    // logical ones give 0, and the arithmetic one shifts by 31 and leaves only
                    // copies of the sign bit.
                    case OP_shl: a = b >= 32 ? 0 : a << b; break;
                    case OP_shr: a = b >= 32 ? 0 : a >> b; break;
                    case OP_shra: a = uint32_t(int32_t(a) >> (b >= 32 ? 31 : b)); break;
                    default: a ^= b; break;
                }
                break;
            }
            case OP_nop: break;
            case OP_stack_value: isValue = true; break;
            case OP_piece:
                // Only a value held whole is supported: the first piece is the value.
                r.uleb();
                // A piece with nothing before it marks a part that has no location, and there is
                // then no value to return.
                if (!need(1)) return fail("value in pieces");
                out.kind = isValue ? Location::Value : Location::Memory;
                out.v = st.back();
                return !r.bad() || fail("damaged location expression");
            default: return fail("unsupported location operation");
        }
        // The stack value operation ends the evaluation, so whatever follows it is not read.
        if (isValue) break;
    }
    // Operands are read without a test of each, so this must come before the result is used: a
    // value cut short by the end of the expression is meaningless.
    if (r.bad()) return fail("damaged location expression");
    if (st.empty()) return fail("empty location expression");
    // Without the stack value operation the top of the stack is the variable's address, and the
    // caller still has to read the memory there.
    out.kind = isValue ? Location::Value : Location::Memory;
    out.v = st.back();
    return true;
}

}  // namespace xtal
