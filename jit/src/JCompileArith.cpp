// JCompileArith.cpp: the generators of integer, long and floating arithmetic, conversions,
// compares, conditional branches and switches.
#include <cstring>

#include "JCompSup.h"
#include "JitFault.h"
#include "JitOpcodes.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

namespace {

// The values are the x86 condition numbers, so 0x70 + cc is the short jump and 0x0F followed by
// 0x80 + cc the long one. 12 to 15 test a signed compare, 2, 3, 6 and 7 an unsigned one. CC_P
// tests the parity flag, which GenFloatCompare uses to detect unordered operands.
enum Cond : int { CC_B = 2, CC_AE = 3, CC_E = 4, CC_NE = 5, CC_BE = 6, CC_A = 7, CC_P = 10,
                  CC_L = 12, CC_GE = 13, CC_LE = 14, CC_G = 15 };

// ConditionTables: reversal for swapped operands, the unsigned counterpart.
int Reverse(int cc) {
    // Swapping the operands turns a < b into b > a, so 2 pairs with 7, 3 with 6, 12 with 15 and 13
    // with 14. Equality does not depend on the order and passes through the default.
    switch (cc) {
        case 2: return 7;
        case 7: return 2;
        case 3: return 6;
        case 6: return 3;
        case 12: return 15;
        case 15: return 12;
        case 13: return 14;
        case 14: return 13;
        default: return cc;
    }
}
int Unsigned(int cc) {
    // Needed in two places: the low words of a long compare are unsigned whatever the sign of the
    // long, and the flags copied from the x87 status word look like those of an unsigned compare.
    switch (cc) {
        case 12: return 2;
        case 13: return 3;
        case 14: return 6;
        case 15: return 7;
        default: return cc;
    }
}
// Java's condition of if<cond> (eq, ne, lt, ge, gt, le) as a signed x86 condition.
int JavaCondition(int k) {
    static const int kCodes[6] = {CC_E, CC_NE, CC_L, CC_GE, CC_G, CC_LE};
    return kCodes[k];
}

// Register numbers in the model are not the hardware numbers, so a register must pass through this
// table, or through ModRMRegFieldTable for the middle ModRM field, before it goes into an
// instruction byte.
uint8_t Enc(int r) {
    return RegisterEncodingTable[r & 7];
}
// A kind from 0 to 6 is the register number itself, which is why callers use e.kind directly as a
// register once this holds.
bool IsReg(const JitOperand& e) {
    return e.kind >= 0 && e.kind < 7;
}
bool IsConst(const JitOperand& e) {
    return e.kind == KIND_CONST;
}
bool FitsByte(int32_t v) {
    return v >= -128 && v <= 127;
}
// Reduces modulo 2^32 as Java int arithmetic does. Callers negate in 64 bits first, so the
// negation of -2147483648 is 2147483648 and wraps back to -2147483648 without signed overflow.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// reg op= r/m of an entry (opcode of the "reg, r/m" form).
void EmitRegRM(JitCompileState* st, uint8_t opcode, int reg, const JitOperand& e) {
    // Constants and x87 entries have no r/m encoding, so callers must turn them into an immediate
    // form or spill them before they come here.
    JIT_MODEL_CHECK(IsReg(e) || (e.kind >= KIND_IND && e.kind < KIND_SCALED + 7) ||
                    (e.kind >= KIND_INDEXED && e.kind <= KIND_ABS) || e.kind == KIND_FS_ABS);
    EmitSegmentPrefixFor(st, e);
    EmitByte(st, opcode);
    EmitModRM(st, {e.kind, e.scale, 4, e.value, -1}, ModRMRegFieldTable[reg]);
}

void ReplaceTop(JitCompileState* st, int n, const JitOperand& e) {
    DropEntries(st, n);
    PushEntry(st, e);
}

// At a block start other paths may arrive, so nothing generated now may depend on the next
// instruction. The end of the code counts as a block start, which also keeps callers from reading
// past the bytecode.
bool NextIsBlockStart(JitCompileState* st) {
    return st->nextPc >= st->codeLength || st->map[st->nextPc] != 0;
}

// Short forward jump with its displacement patched by PatchShort.
uint8_t* ShortJump(JitCompileState* st, int cc) {
    // A negative cc means an unconditional jump. The zero displacement is a placeholder, and the
    // returned pointer to it must go to PatchShort once the destination is reached.
    EmitOp2(st, cc < 0 ? 0xEB : static_cast<uint8_t>(0x70 + cc), 0);
    return st->code.cursor - 1;
}
void PatchShort(JitCompileState* st, uint8_t* field) {
    // An x86 displacement counts from the end of the instruction, which here is the byte after the
    // field. Code between the jump and its destination must fit in 127 bytes.
    int32_t d = static_cast<int32_t>(st->code.cursor - (field + 1));
    JIT_MODEL_CHECK(d >= 0 && d <= 127);
    *field = static_cast<uint8_t>(d);
}

// This is the same condition under which GenBranch calls SpillAll. The two must stay in step, or
// GenBranch could emit stores after the flags are set, or inside a part that a short jump skips.
bool NeedsSpill(JitCompileState*, JitBlock* target) {
    return target->codeAfterStore || target->depthDelta >= 1;
}

// Before a conditional branch: the entries below the operands are settled for the target.
void PrepareBranch(JitCompileState* st, int operands, JitBlock* target) {
    // The spills run before the compare, so that both outcomes of the branch see the same stack
    // model. They can change how the operands are held too, so callers must read their entries
    // again afterwards.
    SpillX87(st);
    if (!NeedsSpill(st, target)) return;
    for (int i = 0; i < Top(st) - operands; ++i) SpillOperand(st, i);
}

// A branch whose displacement is always 32 bits (jump tables, compare chains).
void GenLongBranch(JitCompileState* st, int cc, JitBlock* target) {
    // Unlike GenBranch, this emits no spills, never chooses the short form and does not call
    // NoteRemovableJump. Jump tables depend on that, because each entry must be exactly 5 bytes.
    // The caller must have settled the stack before.
    if (cc < 0) {
        EmitByte(st, 0xE9);
    } else {
        EmitOp2(st, 0x0F, static_cast<uint8_t>(0x80 + cc));
    }
    for (int k = 0; k < 4; ++k) EmitByte(st, 0);
    if (target->codeAfterStore) {
        // A target with code already written is reached directly. If its try state equals the
        // current one, the jump enters behind the store of that state, otherwise in front of it.
        uint8_t* to = target->tryState == st->tryState ? target->codeAfterStore
                                                          : target->codeBeforeStore;
        int32_t d = static_cast<int32_t>(to - st->code.cursor);
        std::memcpy(st->code.cursor - 4, &d, 4);
    } else {
        // The target has no code yet, so the four zero bytes just written become a link in one of
        // its two chains, chosen by the same try state test.
        LinkJump(st, target->tryState == st->tryState ? &target->chainAfterStore
                                                       : &target->chainThroughStore);
    }
}

// ---- integer arithmetic ----

int HintMask(JitCompileState* st, int word, const JitOperand* other) {
    // The hint may name the register of the local that the next instruction stores to, so the
    // result is computed in place. If the other operand still uses that register, as in i = a - i,
    // loading the left side there would destroy it, so the scratch registers are used instead.
    uint32_t hint = static_cast<uint32_t>(ResultRegisterHint(st, word));
    if (other && (RegistersOf(*other) & hint & kLocalRegMask)) hint = kScratchMask;
    return static_cast<int>(hint);
}

// Folds two constants, otherwise computes into the register of the left operand, which then stands
// for the result. Folding uses uint32_t, so overflow wraps as in Java.
void GenIntAlu(JitCompileState* st, uint8_t op) {
    int t = Top(st);
    JitOperand& l = Entry(st, t - 2);
    JitOperand& r = Entry(st, t - 1);
    if (IsConst(l) && IsConst(r)) {
        uint32_t a = static_cast<uint32_t>(l.value), b = static_cast<uint32_t>(r.value);
        uint32_t v = op == 0x60 ? a + b : op == 0x64 ? a - b : op == 0x7E ? a & b : op == 0x80 ? a | b : a ^ b;
        ReplaceTop(st, 2, ConstOperand(static_cast<int32_t>(v)));
        return;
    }
    // Subtraction keeps its operand order. For the others the swap moves a constant to the right,
    // where it becomes an immediate, or makes a value already in a scratch register the
    // destination while the other one is read in place.
    bool commutative = op != 0x64;
    if (commutative && (IsConst(l) || (IsReg(r) && r.kind < 3 && !IsReg(l)))) {
        JitOperand x = l;
        l = r;
        r = x;
    }
    int dst = LoadOperand(st, t - 2, static_cast<uint32_t>(HintMask(st, 0, &Entry(st, t - 1))));
    Pin(st, t - 2);
    // Read after the left side is loaded, because that load may have moved the right operand out
    // of its register.
    JitOperand src = Entry(st, t - 1);
    if (IsConst(src)) {
        if (op == 0x60) {
            EmitAddImm(st, dst, src.value);
        } else if (op == 0x64) {
            EmitAddImm(st, dst, Wrap(-static_cast<int64_t>(src.value)));
        } else {
            EmitAluImm(st, op == 0x7E ? ALU_AND : op == 0x80 ? ALU_OR : ALU_XOR, RegOperand(dst),
                       src.value);
        }
    } else {
        // An x87 entry cannot be an ALU operand, so it goes to memory first and its new location
        // is read back.
        if (src.kind == KIND_FPU_TOP) {
            SpillOperand(st, t - 1);
            src = Entry(st, t - 1);
        }
        uint8_t opcode = op == 0x60 ? 0x03 : op == 0x64 ? 0x2B : op == 0x7E ? 0x23 : op == 0x80 ? 0x0B : 0x33;
        EmitRegRM(st, opcode, dst, src);
    }
    UnpinAll(st);
    DropEntries(st, 1);
}

void GenMultiply(JitCompileState* st) {
    int t = Top(st);
    JitOperand& l = Entry(st, t - 2);
    JitOperand& r = Entry(st, t - 1);
    if (IsConst(l) && IsConst(r)) {
        ReplaceTop(st, 2, ConstOperand(static_cast<int32_t>(static_cast<uint32_t>(l.value) *
                                                            static_cast<uint32_t>(r.value))));
        return;
    }
    // Multiplication commutes, so a constant is moved to the right, where the shift and immediate
    // forms below can use it.
    if (IsConst(l)) {
        JitOperand x = l;
        l = r;
        r = x;
    }
    JitOperand right = Entry(st, t - 1);
    int dst = LoadOperand(st, t - 2, static_cast<uint32_t>(HintMask(st, 0, &right)));
    Pin(st, t - 2);
    right = Entry(st, t - 1);
    if (IsConst(right)) {
        int32_t v = right.value;
        // The test v > 0 excludes 0, which has no bit to count, and -2147483648. A factor of 8
        // becomes a shift by 3, while 0 and negative factors take the imul forms.
        if (v > 0 && (v & (v - 1)) == 0) {
            EmitShift(st, SHIFT_LEFT, dst, __builtin_ctz(static_cast<uint32_t>(v)));
        } else if (FitsByte(v)) {
            // This form holds a sign-extended byte, so factors from -128 to 127 save three bytes
            // against the 32-bit form. Source and destination are the same register.
            EmitOp3(st, 0x6B, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[dst] | Enc(dst)),
                    static_cast<uint8_t>(v));
        } else {
            EmitOpImm32(st, 0x69, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[dst] | Enc(dst)), v);
        }
    } else {
        EmitByte(st, 0x0F);
        EmitRegRM(st, 0xAF, dst, right);
    }
    UnpinAll(st);
    DropEntries(st, 1);
}

void GenDivide(JitCompileState* st, bool remainder) {
    int t = Top(st);
    JitOperand l = Entry(st, t - 2);
    JitOperand r = Entry(st, t - 1);
    // A constant zero divisor is not folded. It falls through to the emitted idiv, so the division
    // error arises when the code runs and not while it is compiled.
    if (IsConst(l) && IsConst(r) && r.value != 0) {
        int32_t v;
        // Dividing -2147483648 by -1 overflows in C++, so -1 is handled apart. The quotient wraps
        // to -2147483648 and the remainder is 0.
        if (r.value == -1) {
            v = remainder ? 0 : Wrap(-static_cast<int64_t>(l.value));
        } else {
            v = remainder ? l.value % r.value : l.value / r.value;
        }
        ReplaceTop(st, 2, ConstOperand(v));
        return;
    }
    // A positive power of two needs no idiv, but plain shifts and masks round toward minus
    // infinity while Java rounds toward zero. The sequences below correct negative dividends and
    // jump over the correction for the others.
    if (IsConst(r) && r.value > 0 && (r.value & (r.value - 1)) == 0) {
        int k = __builtin_ctz(static_cast<uint32_t>(r.value));
        DropEntries(st, 1);
        if (k == 0 && !remainder) return;  // x / 1 is x
        int dst = LoadOperand(st, t - 2, static_cast<uint32_t>(HintMask(st, 0, nullptr)));
        uint8_t e = Enc(dst);
        if (remainder) {
            // Keeps the sign bit and the low k bits. For -7 % 4 this leaves 0x80000001; the
            // decrement gives 0x80000000, the or with -4 gives 0xFFFFFFFC and the increment gives
            // -3. Decrementing before the or makes -8 % 4 come out as 0 and not -4.
            EmitAluImm(st, ALU_AND, RegOperand(dst), static_cast<int32_t>(0x80000000u | ((1u << k) - 1)));
            uint8_t* over = ShortJump(st, 9);  // jns
            EmitByte(st, static_cast<uint8_t>(0x48 + e));
            EmitAluImm(st, ALU_OR, RegOperand(dst), Wrap(-(int64_t(1) << k)));
            EmitByte(st, static_cast<uint8_t>(0x40 + e));
            PatchShort(st, over);
        } else if (k == 1) {
            // The shift puts the lost bit in the carry, and a negative result adds it back. For -7
            // / 2 the shift gives -4 with carry 1, and adc makes it -3. The jns between them
            // leaves the flags alone.
            EmitOp2(st, 0xD1, static_cast<uint8_t>(0xF8 | e));  // sar reg,1
            uint8_t* over = ShortJump(st, 9);
            EmitOp3(st, 0x83, static_cast<uint8_t>(0xD0 | e), 0);  // adc reg,0
            PatchShort(st, over);
        } else {
            EmitOp2(st, 0x85, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[dst] | e));
            uint8_t* over = ShortJump(st, 9);
            // Adding 2^k - 1 to a negative dividend moves the rounding toward zero. For -7 / 4, -7
            // + 3 is -4, and shifting by 2 gives -1.
            EmitAluImm(st, ALU_ADD, RegOperand(dst), static_cast<int32_t>((1u << k) - 1));
            PatchShort(st, over);
            if (k == 31) {
                EmitShift(st, SHIFT_RIGHT_LOGICAL, dst, 31);
            } else {
                EmitShift(st, SHIFT_RIGHT_ARITH, dst, k);
            }
        }
        return;
    }
    // cdq; idiv reg: the dividend in eax, the divisor in a register other than eax and edx.
    int divisor;
    // Registers numbered 3 and up are neither eax nor edx, so such a divisor is used where it is.
    // Anything else goes to ecx before eax and edx are claimed. The false marks a value that is
    // read but not changed.
    if (IsReg(r) && r.kind >= 3) {
        divisor = r.kind;
    } else {
        divisor = LoadOperand(st, t - 1, 1u << ECX, false);
    }
    Pin(st, t - 1);
    LoadOperand(st, t - 2, 1u << EAX, true);
    Pin(st, t - 2);
    // cdq overwrites edx with the sign of eax, so whatever edx holds must be moved out first. The
    // operands are pinned so that making room does not displace them.
    int edx = PickRegister(st, 1u << EDX);
    UnpinAll(st);
    EmitByte(st, 0x99);
    EmitOp2(st, 0xF7, static_cast<uint8_t>(0xF8 | Enc(divisor)));
    DropEntries(st, 1);
    // idiv leaves the quotient in eax and the remainder in edx. The entry keeps the wanted
    // register and the other one is released.
    if (remainder) {
        Entry(st, t - 2) = RegOperand(EDX);
        FreeRegister(st, EAX);
    } else {
        FreeRegister(st, edx);
    }
    // Both registers were overwritten, so the model must no longer take them for copies of locals.
    ForgetCache(st, EAX);
    ForgetCache(st, EDX);
}

void GenShift(JitCompileState* st, uint8_t op) {
    int t = Top(st);
    JitOperand l = Entry(st, t - 2);
    JitOperand r = Entry(st, t - 1);
    ShiftKind kind = op == 0x78 ? SHIFT_LEFT : op == 0x7A ? SHIFT_RIGHT_ARITH : SHIFT_RIGHT_LOGICAL;
    if (IsConst(r)) {
        // Java uses the low five bits of the count, so a shift by 33 is a shift by 1. The register
        // form needs no mask, because the processor reduces cl in the same way.
        int count = r.value & 31;
        if (IsConst(l)) {
            uint32_t a = static_cast<uint32_t>(l.value);
            int32_t v = kind == SHIFT_LEFT ? static_cast<int32_t>(a << count)
                        : kind == SHIFT_RIGHT_ARITH ? (l.value >> count)
                                                    : static_cast<int32_t>(a >> count);
            ReplaceTop(st, 2, ConstOperand(v));
            return;
        }
        DropEntries(st, 1);
        if (count == 0) return;
        int dst = LoadOperand(st, t - 2, static_cast<uint32_t>(HintMask(st, 0, nullptr)));
        EmitShift(st, kind, dst, count);
        return;
    }
    // A variable shift takes its count from cl, so ecx is filled and pinned first and then removed
    // from the choices for the value.
    LoadOperand(st, t - 1, 1u << ECX, false);
    Pin(st, t - 1);
    uint32_t hint = static_cast<uint32_t>(HintMask(st, 0, nullptr));
    if (hint & (1u << ECX)) hint = kScratchMask & ~(1u << ECX);
    int dst = LoadOperand(st, t - 2, hint);
    UnpinAll(st);
    // The value of kind is put straight into the middle ModRM field, so the ShiftKind numbers must
    // match the x86 extension digits of this opcode.
    EmitOp2(st, 0xD3, static_cast<uint8_t>(0xC0 | (kind << 3) | Enc(dst)));
    DropEntries(st, 1);
}

void GenNegate(JitCompileState* st) {
    int t = Top(st);
    if (IsConst(Entry(st, t - 1))) {
        // Negated in 64 bits and wrapped, so -2147483648 stays as it is.
        Entry(st, t - 1).value = Wrap(-static_cast<int64_t>(Entry(st, t - 1).value));
        return;
    }
    int dst = LoadOperand(st, t - 1, static_cast<uint32_t>(HintMask(st, 0, nullptr)));
    EmitOp2(st, 0xF7, static_cast<uint8_t>(0xD8 | Enc(dst)));
}

void GenIinc(JitCompileState* st, int local, int32_t delta) {
    JIT_MODEL_CHECK(local >= 0 && static_cast<uint32_t>(local) < st->method->localWords);
    // A negative entry means the local lives in register -home. Zero or above is its offset from
    // esp.
    int32_t home = st->localKinds[local];
    JitStackModel* m = Model(st);
    if (home < 0) {
        int reg = -home;
        // Entries that still refer to the register stand for the old value, as in i + i++, so they
        // are moved to scratch registers before the increment.
        for (int j = 0; j < m->top; ++j)
            if (RegistersOf(m->entries[j]) & (1u << reg)) LoadOperand(st, j, kScratchMask, false);
        EmitAddImm(st, reg, delta);
        return;
    }
    // The same protection for a local in memory: entries that refer to it are settled before its
    // value changes.
    SpillLocalCopies(st, local);
    // One step is done directly in memory. Registers caching the local are then stale and must be
    // forgotten.
    if (delta == 1 || delta == -1) {
        ForgetLocalCaches(st, local);
        EmitByte(st, 0xFF);
        EmitModRM(st, MemOperand(ESP, home), delta == 1 ? 0x00 : 0x08);
        return;
    }
    // For other deltas the local passes through the stack model as a temporary entry, so the
    // normal loader picks the register and makes it writable.
    PushEntry(st, LocalOperand(st, local));
    int reg = LoadOperand(st, m->top - 1, kScratchMask, true);
    EmitAddImm(st, reg, delta);
    EmitStore(st, MemOperand(ESP, home), reg);
    // All older caches are dropped first, then this register is recorded as the one holding the
    // new value. Freeing it afterwards ends its use as an entry, while the cache record lets later
    // loads find the value.
    ForgetLocalCaches(st, local);
    m->regLocal[reg] = local;
    m->localReg[local] = static_cast<int8_t>(reg);
    PopEntry(st);
    FreeRegister(st, reg);
}

// ---- long arithmetic ----

void GenLongAddSub(JitCompileState* st, bool subtract) {
    int t = Top(st);
    JitOperand* e = &Entry(st, t - 4);
    if (IsConst(e[0]) && IsConst(e[1]) && IsConst(e[2]) && IsConst(e[3])) {
        // The entry with the lower index is the low word. This order holds for every long in these
        // generators.
        uint64_t a = (uint64_t(uint32_t(e[1].value)) << 32) | uint32_t(e[0].value);
        uint64_t b = (uint64_t(uint32_t(e[3].value)) << 32) | uint32_t(e[2].value);
        uint64_t v = subtract ? a - b : a + b;
        DropEntries(st, 4);
        PushEntry(st, ConstOperand(static_cast<int32_t>(static_cast<uint32_t>(v))));
        PushEntry(st, ConstOperand(static_cast<int32_t>(static_cast<uint32_t>(v >> 32))));
        return;
    }
    // Both left halves are loaded before the first arithmetic instruction, because a load or spill
    // between the two could separate the low word from its carry.
    int lo = LoadOperand(st, t - 4, kScratchMask);
    Pin(st, t - 4);
    int hi = LoadOperand(st, t - 3, kScratchMask);
    Pin(st, t - 3);
    JitOperand rlo = Entry(st, t - 2);
    JitOperand rhi = Entry(st, t - 1);
    if (rlo.kind == KIND_FPU_TOP || rhi.kind == KIND_FPU_TOP) JIT_MODEL_CHECK(!"x87 long");
    if (IsConst(rlo)) {
        // The carry or borrow of this instruction is consumed by the adc or sbb of the high words.
        // Nothing that changes the flags may be emitted between them.
        EmitAluImm(st, subtract ? ALU_SUB : ALU_ADD, RegOperand(lo), rlo.value);
    } else {
        EmitRegRM(st, subtract ? 0x2B : 0x03, lo, rlo);
    }
    if (IsConst(rhi)) {
        EmitAluImm(st, subtract ? ALU_SBB : ALU_ADC, RegOperand(hi), rhi.value);
    } else {
        EmitRegRM(st, subtract ? 0x1B : 0x13, hi, rhi);
    }
    UnpinAll(st);
    DropEntries(st, 2);
}

void GenLongLogic(JitCompileState* st, uint8_t op) {
    int t = Top(st);
    AluOp alu = op == 0x7F ? ALU_AND : op == 0x81 ? ALU_OR : ALU_XOR;
    uint8_t opcode = op == 0x7F ? 0x23 : op == 0x81 ? 0x0B : 0x33;
    // The words do not affect each other, so each is folded, swapped or emitted on its own. With a
    // mask of 0xFF, for example, a constant high half on the left folds while the low half still
    // needs code.
    for (int w = 0; w < 2; ++w) {
        JitOperand& l = Entry(st, t - 4 + w);
        JitOperand& r = Entry(st, t - 2 + w);
        if (IsConst(l) && IsConst(r)) {
            uint32_t a = uint32_t(l.value), b = uint32_t(r.value);
            l.value = static_cast<int32_t>(alu == ALU_AND ? a & b : alu == ALU_OR ? a | b : a ^ b);
            continue;
        }
        if (IsConst(l)) {
            JitOperand x = l;
            l = r;
            r = x;
        }
        int dst = LoadOperand(st, t - 4 + w, kScratchMask);
        Pin(st, t - 4 + w);
        JitOperand src = Entry(st, t - 2 + w);
        if (IsConst(src)) {
            EmitAluImm(st, alu, RegOperand(dst), src.value);
        } else {
            EmitRegRM(st, opcode, dst, src);
        }
    }
    UnpinAll(st);
    DropEntries(st, 2);
}

void GenLongNegate(JitCompileState* st) {
    int t = Top(st);
    JitOperand* e = &Entry(st, t - 2);
    if (IsConst(e[0]) && IsConst(e[1])) {
        uint64_t a = (uint64_t(uint32_t(e[1].value)) << 32) | uint32_t(e[0].value);
        // Unsigned subtraction from zero wraps, so the smallest long negates to itself.
        uint64_t v = 0 - a;
        e[0].value = static_cast<int32_t>(static_cast<uint32_t>(v));
        e[1].value = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
        return;
    }
    int lo = LoadOperand(st, t - 2, kScratchMask);
    Pin(st, t - 2);
    // The result's high word gets a fresh register, picked before the neg because making room may
    // emit code. The old high word is read after that, in case it moved.
    int hi = PickRegister(st, kScratchMask);
    JitOperand high = Entry(st, t - 1);
    if (high.kind == KIND_FPU_TOP) JIT_MODEL_CHECK(!"x87 long");
    // neg sets the carry unless the low word was 0, and sbb then computes 0 - high - carry. For 1
    // the low word becomes 0xFFFFFFFF with carry 1, and the high word 0 - 0 - 1 is 0xFFFFFFFF too,
    // which is -1.
    EmitOp2(st, 0xF7, static_cast<uint8_t>(0xD8 | Enc(lo)));  // neg lo
    EmitOpImm32(st, static_cast<uint8_t>(0xB8 + Enc(hi)), 0);  // mov hi,0 (flags kept)
    if (IsConst(high)) {
        EmitAluImm(st, ALU_SBB, RegOperand(hi), high.value);
    } else {
        EmitRegRM(st, 0x1B, hi, high);
    }
    UnpinAll(st);
    DropEntries(st, 1);
    PushRegister(st, hi);
}

// ---- floating point ----

bool NextIsFloatStore(JitCompileState* st) {
    if (NextIsBlockStart(st)) return false;
    uint8_t next = st->method->code[st->nextPc];
    // The range 0x43 to 0x4A covers the short forms of fstore and dstore, which carry the local's
    // number in the opcode.
    return next == OP_FSTORE || next == OP_DSTORE || (next >= 0x43 && next <= 0x4A);
}

// Makes the value at i (one or two words) one memory operand of its size.
JitOperand MemoryValue(JitCompileState* st, int i, int size) {
    if (size == 4) {
        MakeMemoryResident(st, i);
    } else {
        JitOperand& lo = Entry(st, i);
        JitOperand& hi = Entry(st, i + 1);
        // A long or double can be read by one 8-byte access if both words are already in memory,
        // addressed alike and 4 bytes apart. Otherwise both are spilled to their stack slots.
        bool together = (lo.kind == KIND_STACK_SLOT || lo.kind == KIND_ABS ||
                         (lo.kind >= KIND_IND && lo.kind < KIND_ABS)) &&
                        hi.kind == lo.kind && hi.scale == lo.scale && hi.value == lo.value + 4;
        if (!together) {
            SpillOperand(st, i);
            SpillOperand(st, i + 1);
        }
    }
    JitOperand e = Entry(st, i);
    e.size = static_cast<uint8_t>(size);
    e.local = -1;
    return e;
}

void StoreResultIfNeeded(JitCompileState* st, int i) {
    // x87 registers hold more precision than float or double, and writing to memory rounds to the
    // declared size. If a float store follows directly, the value stays on the x87 stack for it.
    if (!NextIsFloatStore(st)) SpillOperand(st, i);
}

void GenX87Arith(JitCompileState* st, FpuOp fop, int size) {
    int words = size / 4;
    int t = Top(st);
    // li and ri are the first entries of the left and right operand, each of one word for float
    // and two for double.
    int li = t - 2 * words, ri = t - words;
    // Only the operands may be on the x87 stack.
    for (int i = 0; i < li; ++i)
        if (Entry(st, i).kind == KIND_FPU_TOP) {
            SpillX87(st);
            break;
        }
    // Read after the possible SpillX87 above, which may have moved the operands to memory as well.
    bool leftX87 = Entry(st, li).kind == KIND_FPU_TOP;
    bool rightX87 = Entry(st, ri).kind == KIND_FPU_TOP;
    if (leftX87 && rightX87) {
        EmitFpuArith(st, fop, {KIND_FPU_TOP, 0, 0, 0, -1});
    } else if (leftX87) {
        JitOperand right = MemoryValue(st, ri, size);
        EmitFpuArith(st, fop, right);
    } else {
        // With the left operand not on the x87 stack, the right one is loaded and the left used
        // from memory. Subtraction and division then need the reversed instructions: for 7 - 2,
        // the stack top holds 2 and FPU_SUBR computes 7 - 2.
        LoadToX87(st, ri, size);
        JitOperand left = MemoryValue(st, li, size);
        FpuOp reversed = fop == FPU_SUB ? FPU_SUBR : fop == FPU_DIV ? FPU_DIVR : fop;
        EmitFpuArith(st, reversed, left);
        for (int w = 0; w < words; ++w) ReleaseOperandRegisters(st, Entry(st, li + w));
    }
    JitStackModel* m = Model(st);
    if (!rightX87 && leftX87) {
        for (int w = 0; w < words; ++w) ReleaseOperandRegisters(st, Entry(st, ri + w));
    }
    // The result takes the place of the left operand. For a double, the first entry carries size 8
    // and the second one size 0, so the value is counted once.
    m->entries[li] = {KIND_FPU_TOP, 0, static_cast<uint8_t>(size), 0, -1};
    if (size == 8) m->entries[li + 1] = {KIND_FPU_TOP, 0, 0, 0, -1};
    m->top = ri;
    StoreResultIfNeeded(st, li);
}

// Pushes a float or double value at entry i (the top value) as a double and drops it.
void PushAsDouble(JitCompileState* st, int i, int size) {
    // Loading and storing again widens a float to 8 bytes. pushedBytes must grow together with
    // esp, because stack slots are addressed relative to esp.
    LoadToX87(st, i, size);
    EmitAddImm(st, ESP, -8);
    st->pushedBytes += 8;
    RecordPushedBytes(st);
    EmitFpuStore(st, {KIND_IND + int(ESP), 0, 8, 0, -1}, true);
    Model(st)->top = i;
}

void GenRemainder(JitCompileState* st, int size) {
    int words = size / 4;
    int t = Top(st);
    int li = t - 2 * words;
    for (int i = 0; i < li; ++i)
        if (Entry(st, i).kind == KIND_FPU_TOP) {
            SpillX87(st);
            break;
        }
    // Both branches leave the left operand at the lower address, as the first argument, and the
    // right one above it, 16 bytes in all. Floats are widened to doubles, so one helper serves
    // both sizes.
    if (size == 8) {
        PushTopDown(st, 4);
    } else {
        PushAsDouble(st, t - 1, 4);
        PushAsDouble(st, t - 2, 4);
    }
    EmitHelperCall(st, gJitSupport.floatRem, 16);
    // The helper returns its result on the x87 stack, so the new entry has that kind at once.
    PushEntry(st, {KIND_FPU_TOP, 0, static_cast<uint8_t>(size), 0, -1});
    if (size == 8) PushEntry(st, {KIND_FPU_TOP, 0, 0, 0, -1});
    StoreResultIfNeeded(st, li);
}

void GenFloatNegate(JitCompileState* st, int size) {
    int i = Top(st) - size / 4;
    LoadToX87(st, i, size);
    // Changing the sign needs no rounding, so the result may stay on the x87 stack without a
    // store.
    EmitOp2(st, 0xD9, 0xE0);
}

// ---- conversions ----

void GenConversion(JitCompileState* st, uint8_t op) {
    int t = Top(st);
    JitStackModel* m = Model(st);
    switch (op) {
        case 0x85: {  // i2l
            JitOperand& v = Entry(st, t - 1);
            if (IsConst(v)) {
                // The high word of a widened int is its sign: -1 for negative values and 0
                // otherwise. cdq produces the same value in edx for the register case below.
                PushEntry(st, ConstOperand(v.value < 0 ? -1 : 0));
                return;
            }
            LoadOperand(st, t - 1, 1u << EAX);
            Pin(st, t - 1);
            PickRegister(st, 1u << EDX);
            UnpinAll(st);
            EmitByte(st, 0x99);
            PushRegister(st, EDX);
            return;
        }
        case 0x88:  // l2i
            // The high word is on top, so dropping it leaves the low word as the int.
            DropEntries(st, 1);
            return;
        case 0x86:  // i2f
        case 0x87: {  // i2d
            // The x87 unit loads integers from memory and not from general registers, so the value
            // must have an address first.
            JitOperand v = MemoryValue(st, t - 1, 4);
            EmitSegmentPrefixFor(st, v);
            EmitByte(st, 0xDB);
            EmitModRM(st, v, 0x00);
            ReleaseOperandRegisters(st, v);
            m->entries[t - 1] = {KIND_FPU_TOP, 0, static_cast<uint8_t>(op == 0x86 ? 4 : 8), 0, -1};
            if (op == 0x87) PushEntry(st, {KIND_FPU_TOP, 0, 0, 0, -1});
            // The store rounds to the target size. This matters for int to float, since 16777217
            // needs 25 significant bits and a float has 24.
            SpillOperand(st, t - 1);
            return;
        }
        case 0x89:  // l2f
        case 0x8A: {  // l2d
            JitOperand v = MemoryValue(st, t - 2, 8);
            EmitSegmentPrefixFor(st, v);
            EmitByte(st, 0xDF);
            EmitModRM(st, v, 0x28);
            ReleaseOperandRegisters(st, Entry(st, t - 2));
            ReleaseOperandRegisters(st, Entry(st, t - 1));
            if (op == 0x89) {
                m->entries[t - 2] = {KIND_FPU_TOP, 0, 4, 0, -1};
                m->top = t - 1;
            } else {
                m->entries[t - 2] = {KIND_FPU_TOP, 0, 8, 0, -1};
                m->entries[t - 1] = {KIND_FPU_TOP, 0, 0, 0, -1};
            }
            SpillOperand(st, t - 2);
            return;
        }
        case 0x8B:  // f2i
        case 0x8E:  // d2i
        case 0x8C:  // f2l
        case 0x8F: {  // d2l
            int words = (op == 0x8B || op == 0x8C) ? 1 : 2;
            // The float or double is pushed as the helper's argument, one or two words. The result
            // comes back in eax, and for a long in edx:eax.
            PushTopDown(st, words);
            uintptr_t helper = op == 0x8B   ? gJitSupport.floatToInt
                               : op == 0x8E ? gJitSupport.doubleToInt
                               : op == 0x8C ? gJitSupport.floatToLong
                                            : gJitSupport.doubleToLong;
            EmitHelperCall(st, helper, 4 * words);
            // The helper filled these registers, not PickRegister, so their use counts are set by
            // hand before they become entries.
            m->useCount[EAX] = 1;
            PushRegister(st, EAX);
            if (op == 0x8C || op == 0x8F) {
                m->useCount[EDX] = 1;
                PushRegister(st, EDX);
            }
            return;
        }
        case 0x8D:  // f2d
            LoadToX87(st, t - 1, 4);
            // Widening is exact, so the value stays loaded and the entry just takes the double
            // layout.
            m->entries[t - 1].size = 8;
            PushEntry(st, {KIND_FPU_TOP, 0, 0, 0, -1});
            return;
        case 0x90:  // d2f
            LoadToX87(st, t - 2, 8);
            m->entries[t - 2].size = 4;
            m->top = t - 1;
            // This store performs the conversion, as writing 4 bytes rounds the double to float
            // precision.
            SpillOperand(st, t - 2);
            return;
        default: {  // i2b, i2c, i2s
            JitOperand& v = Entry(st, t - 1);
            if (IsConst(v)) {
                v.value = op == 0x91   ? static_cast<int8_t>(v.value)
                          : op == 0x92 ? static_cast<uint16_t>(v.value)
                                       : static_cast<int16_t>(v.value);
                return;
            }
            // The processor has no byte form of registers such as esi or edi, so an i2b source
            // numbered above ebx is first moved to a scratch register.
            if (v.kind == KIND_FPU_TOP || (op == 0x91 && IsReg(v) && v.kind > EBX))
                LoadOperand(st, t - 1, kScratchMask, false);
            JitOperand src = Entry(st, t - 1);
            int dst;
            // The extension runs in place if this entry is the sole user of a scratch register. A
            // register that holds a local or is shared gets a separate destination, so that its
            // other users keep their value.
            if (IsReg(src) && src.kind < 3 && m->useCount[src.kind] == 1) {
                dst = src.kind;
                ForgetCache(st, dst);
            } else {
                Pin(st, t - 1);
                dst = PickRegister(st, kScratchMask);
                UnpinAll(st);
                src = Entry(st, t - 1);
            }
            EmitSegmentPrefixFor(st, src);
            EmitOp2(st, 0x0F, op == 0x91 ? 0xBE : op == 0x92 ? 0xB7 : 0xBF);
            EmitModRM(st, {src.kind, src.scale, 4, src.value, -1}, ModRMRegFieldTable[dst]);
            if (dst != src.kind) {
                ReleaseOperandRegisters(st, src);
                m->entries[t - 1] = RegOperand(dst);
            } else {
                m->entries[t - 1].local = -1;
            }
            return;
        }
    }
}

// ---- compares and branches ----

// The branch of if<cond> at pc, when the instruction after a compare is one (same block).
bool FusedBranch(JitCompileState* st, int* javaCond, JitBlock** target) {
    // If the branch starts a block, other paths may reach it with a compare result on the stack,
    // so the result must really be produced and fusion is not possible.
    if (NextIsBlockStart(st)) return false;
    const uint8_t* code = st->method->code;
    uint32_t pc = st->nextPc;
    uint8_t op = code[pc];
    if (op < OP_IFEQ || op > 0x9E) return false;
    *javaCond = op - OP_IFEQ;
    *target = BlockAtPc(st, pc + ReadS16(code + pc + 1));
    // The branch takes 3 bytes and is consumed here. GenArithmetic recognises fusion by this
    // changed nextPc.
    st->nextPc = pc + 3;
    return true;
}

void GenLongCompare(JitCompileState* st) {
    int t = Top(st);
    int javaCond = 0;
    JitBlock* target = nullptr;
    bool fused = FusedBranch(st, &javaCond, &target);
    // GenLongBranch emits no spills, so everything below the four operand words must be settled
    // before the first compare.
    if (fused) PrepareBranch(st, 4, target);
    int hi = LoadOperand(st, t - 3, kScratchMask, false);
    Pin(st, t - 3);
    int lo;
    if (IsConst(Entry(st, t - 4))) {
        lo = PickRegister(st, kScratchMask);
        EmitOpImm32(st, static_cast<uint8_t>(0xB8 + Enc(lo)), Entry(st, t - 4).value);
        Entry(st, t - 4) = RegOperand(lo);
    } else {
        lo = LoadOperand(st, t - 4, kScratchMask, false);
    }
    Pin(st, t - 4);
    int result = -1;
    if (!fused) result = PickRegister(st, kScratchMask);
    UnpinAll(st);
    // Read again, since picking registers for the left side and the result may have moved the
    // right words.
    JitOperand rlo = Entry(st, t - 2);
    JitOperand rhi = Entry(st, t - 1);
    JitStackModel* m = Model(st);
    // The operands leave the model; their registers stay held until the compares are written.
    JitOperand held[4] = {m->entries[t - 4], m->entries[t - 3], rlo, rhi};
    m->top = t - 4;
    auto compare = [&](int reg, const JitOperand& e) {
        if (IsConst(e)) {
            EmitAluImm(st, ALU_CMP, RegOperand(reg), e.value);
        } else {
            EmitRegRM(st, 0x3B, reg, e);
        }
    };
    compare(hi, rhi);
    if (!fused) {
        // The high words decide as signed numbers. If they are equal, the low words decide as
        // unsigned ones, hence CC_B and CC_A further down. The result is 0, -1 or 1.
        uint8_t* minus1 = ShortJump(st, CC_L);
        uint8_t* plus1 = ShortJump(st, CC_G);
        compare(lo, rlo);
        uint8_t* minus2 = ShortJump(st, CC_B);
        uint8_t* plus2 = ShortJump(st, CC_A);
        EmitOp2(st, 0x33, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[result] | Enc(result)));
        uint8_t* done1 = ShortJump(st, -1);
        PatchShort(st, minus1);
        PatchShort(st, minus2);
        EmitOp3(st, 0x83, static_cast<uint8_t>(0xC8 | Enc(result)), 0xFF);
        uint8_t* done2 = ShortJump(st, -1);
        PatchShort(st, plus1);
        PatchShort(st, plus2);
        EmitOpImm32(st, static_cast<uint8_t>(0xB8 + Enc(result)), 1);
        PatchShort(st, done1);
        PatchShort(st, done2);
        for (const JitOperand& e : held) ReleaseOperandRegisters(st, e);
        PushRegister(st, result);
        return;
    }
    int cc = JavaCondition(javaCond);
    uint8_t* skip = nullptr;
    // For == a difference in the high words settles the matter and skips the low compare, while
    // for != it already takes the branch. For the ordered conditions a strict high-word difference
    // decides either way and equality goes on to the low words.
    if (cc == CC_E) {
        skip = ShortJump(st, CC_NE);
    } else if (cc == CC_NE) {
        GenLongBranch(st, CC_NE, target);
    } else if (cc == CC_L || cc == CC_LE) {
        GenLongBranch(st, CC_L, target);
        skip = ShortJump(st, CC_G);
    } else {
        GenLongBranch(st, CC_G, target);
        skip = ShortJump(st, CC_L);
    }
    compare(lo, rlo);
    for (const JitOperand& e : held) ReleaseOperandRegisters(st, e);
    // With high words equal, the original condition is applied to the low words as unsigned. For
    // 0x1_80000000 < 0x1_00000001 a signed test would say yes; the unsigned one correctly says no.
    GenBranch(st, Unsigned(cc), target);
    if (skip) PatchShort(st, skip);
}

void GenFloatCompare(JitCompileState* st, uint8_t op) {
    int size = op >= 0x97 ? 8 : 4;
    // The l-forms give -1 for unordered operands and the g-forms give +1.
    bool lForm = op == 0x95 || op == 0x97;
    int words = size / 4;
    int t = Top(st);
    int li = t - 2 * words, ri = t - words;
    int javaCond = 0;
    JitBlock* target = nullptr;
    bool fused = FusedBranch(st, &javaCond, &target);
    SpillX87(st);
    if (fused) PrepareBranch(st, 2 * words, target);
    // The status word is delivered in ax, so eax is claimed before the operands are loaded and
    // their locations read.
    int eax = PickRegister(st, 1u << EAX);
    // The right operand is on the x87 stack and is compared with the left one in memory, so the
    // flags describe right against left. CC_A therefore means left < right. fcomp pops the value
    // and leaves nothing behind.
    LoadToX87(st, ri, size);
    JitOperand left = MemoryValue(st, li, size);
    EmitSegmentPrefixFor(st, left);
    EmitByte(st, size == 8 ? 0xDC : 0xD8);
    EmitModRM(st, {left.kind, left.scale, 4, left.value, -1}, 0x18);  // fcomp
    EmitOp2(st, 0xDF, 0xE0);  // fnstsw ax
    EmitByte(st, 0x9E);       // sahf
    for (int w = 0; w < words; ++w) ReleaseOperandRegisters(st, Entry(st, li + w));
    Model(st)->top = li;
    if (!fused) {
        uint8_t *minus[2] = {nullptr, nullptr}, *plus;
        // Unordered operands set both carry and parity. The l-form must test parity before CC_B,
        // or NaN would give +1. The g-form needs no parity test, because the carry already leads
        // to +1.
        if (lForm) {
            minus[0] = ShortJump(st, CC_A);
            minus[1] = ShortJump(st, CC_P);
            plus = ShortJump(st, CC_B);
        } else {
            plus = ShortJump(st, CC_B);
            minus[0] = ShortJump(st, CC_A);
        }
        EmitOp2(st, 0x33, 0xC0);
        uint8_t* done1 = ShortJump(st, -1);
        for (uint8_t* j : minus)
            if (j) PatchShort(st, j);
        EmitOp3(st, 0x83, 0xC8, 0xFF);
        uint8_t* done2 = ShortJump(st, -1);
        PatchShort(st, plus);
        EmitOpImm32(st, 0xB8, 1);
        PatchShort(st, done1);
        PatchShort(st, done2);
        PushRegister(st, eax);
        return;
    }
    FreeRegister(st, eax);
    // Reversed because the operands were compared in swapped order, and unsigned because sahf sets
    // carry and zero. iflt, for example, becomes CC_L, then CC_G, then CC_A.
    int cc = Unsigned(Reverse(JavaCondition(javaCond)));
    // Unordered operands branch as the result -1 (l-forms) or +1 (g-forms) would.
    bool takeOnNaN = cc == CC_NE || (lForm && (cc == CC_A || cc == CC_AE));
    // Unordered operands also set the zero flag, so CC_E, CC_B and CC_BE would hold for NaN. Where
    // the Java result says otherwise, a parity jump goes around the branch. In the g-forms CC_B
    // and CC_BE are already right, since +1 is greater than 0.
    bool skipOnNaN = cc == CC_E || (lForm && (cc == CC_B || cc == CC_BE));
    if (takeOnNaN) {
        GenLongBranch(st, CC_P, target);
        GenBranch(st, cc, target);
    } else if (skipOnNaN) {
        uint8_t* over = ShortJump(st, CC_P);
        GenBranch(st, cc, target);
        PatchShort(st, over);
    } else {
        GenBranch(st, cc, target);
    }
}

void GenIfZero(JitCompileState* st, uint8_t op) {
    const uint8_t* code = st->method->code;
    JitBlock* target = BlockAtPc(st, st->pc + ReadS16(code + st->pc + 1));
    int cc = op == 0xC6 ? CC_E : op == 0xC7 ? CC_NE : JavaCondition(op - OP_IFEQ);
    int t = Top(st);
    JitOperand v = Entry(st, t - 1);
    // A constant decides the branch now: it becomes an unconditional jump, or no code at all.
    if (IsConst(v)) {
        int32_t x = v.value;
        bool taken = cc == CC_E ? x == 0 : cc == CC_NE ? x != 0 : cc == CC_L ? x < 0
                     : cc == CC_GE ? x >= 0 : cc == CC_G ? x > 0 : x <= 0;
        DropEntries(st, 1);
        if (taken) GenBranch(st, BRANCH_JMP, target);
        return;
    }
    PrepareBranch(st, 1, target);
    v = Entry(st, t - 1);
    if (v.kind == KIND_FPU_TOP) {
        LoadOperand(st, t - 1, kScratchMask, false);
        v = Entry(st, t - 1);
    }
    if (IsReg(v)) {
        // Testing a register against itself sets the sign and zero flags and clears overflow, so
        // the signed conditions work as in a compare with 0.
        EmitOp2(st, 0x85, static_cast<uint8_t>(0xC0 | ModRMRegFieldTable[v.kind] | Enc(v.kind)));
    } else {
        EmitAluImm(st, ALU_CMP, {v.kind, v.scale, 4, v.value, -1}, 0);
    }
    DropEntries(st, 1);
    GenBranch(st, cc, target);
}

void GenIfCompare(JitCompileState* st, uint8_t op) {
    const uint8_t* code = st->method->code;
    JitBlock* target = BlockAtPc(st, st->pc + ReadS16(code + st->pc + 1));
    int cc = op >= 0xA5 ? (op == 0xA5 ? CC_E : CC_NE) : JavaCondition(op - 0x9F);
    int t = Top(st);
    JitOperand& l = Entry(st, t - 2);
    JitOperand& r = Entry(st, t - 1);
    if (IsConst(l) && IsConst(r)) {
        int32_t a = l.value, b = r.value;
        bool taken = cc == CC_E ? a == b : cc == CC_NE ? a != b : cc == CC_L ? a < b
                     : cc == CC_GE ? a >= b : cc == CC_G ? a > b : a <= b;
        DropEntries(st, 2);
        if (taken) GenBranch(st, BRANCH_JMP, target);
        return;
    }
    PrepareBranch(st, 2, target);
    // cmp takes a register on the left and an immediate or r/m on the right. The entries are
    // swapped to fit that form, and the condition with them: 5 < x becomes x > 5.
    if (IsConst(l) || (IsReg(r) && !IsReg(l))) {
        JitOperand x = l;
        l = r;
        r = x;
        cc = Reverse(cc);
    }
    // A compare does not change its operands, so even the register of a local is used directly,
    // without a copy.
    int reg = IsReg(l) ? l.kind : LoadOperand(st, t - 2, kScratchMask, false);
    Pin(st, t - 2);
    JitOperand right = Entry(st, t - 1);
    if (right.kind == KIND_FPU_TOP) {
        LoadOperand(st, t - 1, kScratchMask, false);
        right = Entry(st, t - 1);
    }
    UnpinAll(st);
    if (IsConst(right)) {
        EmitCompare(st, reg, right);
    } else {
        EmitRegRM(st, 0x3B, reg, right);
    }
    DropEntries(st, 2);
    GenBranch(st, cc, target);
}

// ---- switches ----

struct SwitchCase {
    int32_t key;
    JitBlock* target;
};

void SortSwitchCases(SwitchCase* cases, uint32_t n) {
    // Insertion sort takes linear time on input already in order, as tableswitch keys are.
    // GenSwitch needs ascending signed keys to pick a middle case, measure the span and step
    // through the keys.
    for (uint32_t i = 1; i < n; ++i) {
        SwitchCase c = cases[i];
        uint32_t j = i;
        while (j > 0 && cases[j - 1].key > c.key) {
            cases[j] = cases[j - 1];
            --j;
        }
        cases[j] = c;
    }
}

void GenSwitch(JitCompileState* st, int reg, const SwitchCase* cases, int first, int last,
               JitBlock* dflt);

void GenCompareChain(JitCompileState* st, int reg, const SwitchCase* cases, int first, int last,
                     JitBlock* dflt) {
    // base is the amount subtracted from the register so far. For keys 0, 1 and 5 the code is sub
    // 1, jb to case 0, je to case 1, sub 4, je to case 5, and then a jump to the default.
    int64_t base = 0;
    bool subtractedOne = false;
    for (int i = first; i <= last; ++i) {
        EnsureRoom(st, 16);
        int64_t key = cases[i].key;
        if (key != base) {
            int32_t d = Wrap(key - base);
            if (d == 1) {
                // The one-byte decrement sets the zero flag that je tests. It does not set the
                // carry, so the borrow test below must use a real subtraction.
                EmitByte(st, static_cast<uint8_t>(0x48 + Enc(reg)));
            } else {
                EmitAluImm(st, ALU_SUB, RegOperand(reg), d);
            }
            base = key;
            GenLongBranch(st, CC_E, cases[i].target);
        } else if (!subtractedOne) {
            // The key equals the base: sub 1 borrows exactly for it.
            EmitAluImm(st, ALU_SUB, RegOperand(reg), 1);
            base = key + 1;
            subtractedOne = true;
            GenLongBranch(st, CC_B, cases[i].target);
        } else {
            GenLongBranch(st, CC_E, cases[i].target);  // on the flags of that subtraction
        }
    }
    EnsureRoom(st, 8);
    GenLongBranch(st, -1, dflt);
}

void GenJumpTable(JitCompileState* st, int reg, const SwitchCase* cases, int first, int last,
                  JitBlock* dflt) {
    int32_t low = cases[first].key;
    // Starting the table at 0 avoids subtracting 1 or 2 from the key, at the price of one or two
    // more entries, which lead to the default.
    if (low == 1 || low == 2) low = 0;
    int32_t high = cases[last].key;
    uint32_t range = static_cast<uint32_t>(high) - static_cast<uint32_t>(low);
    EnsureRoom(st, 32 + 5 * (range + 1));
    // After low is subtracted, one unsigned compare checks both ends. With low 10, a key of 5
    // becomes 0xFFFFFFFB, which is above any range the density test admits and goes to the
    // default.
    EmitAddImm(st, reg, Wrap(-static_cast<int64_t>(low)));
    EmitAluImm(st, ALU_CMP, RegOperand(reg), static_cast<int32_t>(range));
    GenLongBranch(st, CC_A, dflt);
    // lea reg, [reg + reg*4 + table]; jmp reg; then the table of 5-byte jumps.
    uint32_t table = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(st->code.cursor)) + 9;
    // The lea takes 7 bytes and the jmp 2, which is why the table begins 9 bytes after the cursor.
    // Index 3 gives table + 15, the fourth 5-byte jump.
    EmitByte(st, 0x8D);
    EmitByte(st, static_cast<uint8_t>(0x84 | ModRMRegFieldTable[reg]));
    EmitByte(st, static_cast<uint8_t>((2 << 6) | (Enc(reg) << 3) | Enc(reg)));
    for (int k = 0; k < 4; ++k) EmitByte(st, static_cast<uint8_t>(table >> (8 * k)));
    EmitOp2(st, 0xFF, static_cast<uint8_t>(0xE0 | Enc(reg)));
    // Keys and cases both ascend, so one pass suffices, and gaps between the cases get jumps to
    // the default.
    int i = first;
    for (uint64_t k = 0; k <= range; ++k) {
        int32_t key = Wrap(static_cast<int64_t>(low) + static_cast<int64_t>(k));
        JitBlock* to = dflt;
        if (i <= last && cases[i].key == key) to = cases[i++].target;
        GenLongBranch(st, -1, to);
    }
}

void GenSplitSwitch(JitCompileState* st, int reg, const SwitchCase* cases, int first, int last,
                    JitBlock* dflt) {
    int mid = (first + last) / 2;
    EnsureRoom(st, 24);
    // cmp leaves the key unchanged, so both halves start with the original value, even though a
    // chain or table destroys it on its own path.
    EmitAluImm(st, ALU_CMP, RegOperand(reg), cases[mid].key);
    EmitOp2(st, 0x0F, 0x8F);
    for (int k = 0; k < 4; ++k) EmitByte(st, 0);
    uint8_t* upper = st->code.cursor - 4;
    GenLongBranch(st, CC_E, cases[mid].target);
    GenSwitch(st, reg, cases, first, mid - 1, dflt);
    // The size of the lower half is known only now, so the displacement of the greater-than jump
    // is filled in here.
    int32_t d = static_cast<int32_t>(st->code.cursor - (upper + 4));
    std::memcpy(upper, &d, 4);
    GenSwitch(st, reg, cases, mid + 1, last, dflt);
}

void GenSwitch(JitCompileState* st, int reg, const SwitchCase* cases, int first, int last,
               JitBlock* dflt) {
    int n = last - first + 1;
    // An empty range can come up when a split leaves no cases on one side, and then any key goes
    // to the default.
    if (n <= 0) {
        GenLongBranch(st, -1, dflt);
    } else if (n <= 4) {
        // Up to four cases are tested in turn. Beyond that a table is used if the span is below
        // 4n: 1, 3, 5, 7, 9 has span 8 against 20 and gets one. 10, 20, 30, 40, 50 has span 40 and
        // is split at 30 into two chains.
        GenCompareChain(st, reg, cases, first, last, dflt);
    } else if (static_cast<int64_t>(cases[last].key) - cases[first].key < 4 * int64_t(n)) {
        GenJumpTable(st, reg, cases, first, last, dflt);
    } else {
        GenSplitSwitch(st, reg, cases, first, last, dflt);
    }
}

void GenTableOrLookupSwitch(JitCompileState* st, uint8_t op) {
    const uint8_t* code = st->method->code;
    uint32_t pc = st->pc;
    // Switch operands begin at the next multiple of 4 after the opcode, counted from the start of
    // the method. With pc 5 the base is 8, and with pc 7 it is also 8.
    uint32_t base = (pc + 4) & ~3u;
    JitBlock* dflt = BlockAtPc(st, pc + ReadS32(code + base));
    uint32_t n;
    int32_t low = 0;
    if (op == OP_TABLESWITCH) {
        low = ReadS32(code + base + 4);
        int32_t high = ReadS32(code + base + 8);
        n = high < low ? 0 : static_cast<uint32_t>(int64_t(high) - low + 1);
    } else {
        n = static_cast<uint32_t>(ReadS32(code + base + 4));
    }
    if (n == 0) {
        DropEntries(st, 1);
        GenBranch(st, BRANCH_JMP, dflt);
        return;
    }
    SpillX87(st);
    int t = Top(st);
    // The branches inside the switch emit no spills, so all entries below the key are stored
    // beforehand.
    for (int i = 0; i < t - 1; ++i) SpillOperand(st, i);
    // The key needs a register of its own, because the compare chain and the jump table overwrite
    // it.
    int reg = LoadOperand(st, t - 1, kScratchMask, true);
    // A rough size check before the allocation: if the buffer cannot hold even this estimate, the
    // attempt ends before the case array exists.
    if (st->code.cursor + (op == OP_TABLESWITCH ? 5 * n : 11 * n) >= st->code.limit)
        JitRaiseFault(JIT_RETRY_FAULT);
    auto* cases = static_cast<SwitchCase*>(gJitHost.malloc(n * sizeof(SwitchCase)));
    st->switchCases = cases;  // freed with the state when a fault ends the attempt
    if (!cases) {
        st->message = "Not enough memory";
        JitRaiseFault(JIT_MESSAGE_FAULT);
    }
    for (uint32_t k = 0; k < n; ++k) {
        if (op == OP_TABLESWITCH) {
            cases[k].key = Wrap(int64_t(low) + k);
            cases[k].target = BlockAtPc(st, pc + ReadS32(code + base + 12 + 4 * k));
        } else {
            cases[k].key = ReadS32(code + base + 8 + 8 * k);
            cases[k].target = BlockAtPc(st, pc + ReadS32(code + base + 12 + 8 * k));
        }
    }
    SortSwitchCases(cases, n);
    DropEntries(st, 1);  // the key stays in its register while the switch is written
    // DropEntries gave up the register, so its use count is raised by hand to keep it reserved
    // until the switch is written.
    ++Model(st)->useCount[reg];
    GenSwitch(st, reg, cases, 0, static_cast<int>(n) - 1, dflt);
    FreeRegister(st, reg);
    for (uint32_t k = 0; k < n; ++k) HandModel(st, cases[k].target, true);
    gJitHost.free(cases);
    st->switchCases = nullptr;
}

}  // namespace

int ResultRegisterHint(JitCompileState* st, int word) {
    // Makes sure that the opcode and the byte after it can be read, since istore, astore and
    // lstore keep the local's number there.
    if (st->nextPc + 2 > st->codeLength) return kScratchMask;
    if (NextIsBlockStart(st)) return kScratchMask;
    const uint8_t* code = st->method->code;
    uint8_t op = code[st->nextPc];
    int local;
    if (op == OP_ISTORE || op == OP_ASTORE) {
        local = code[st->nextPc + 1];
    } else if (op == OP_LSTORE) {
        local = code[st->nextPc + 1] + word;
    } else if ((op >= 0x3B && op <= 0x3E) || (op >= 0x4B && op <= 0x4E)) {
        // The ranges 0x3B to 0x3E and 0x4B to 0x4E lie 16 apart, a multiple of 4, so one formula
        // serves both: 0x4D - 0x3B is 18, and 18 % 4 is local 2.
        local = (op - 0x3B) % 4;
    } else if (op >= 0x3F && op <= 0x42) {
        local = op - 0x3F + word;
    } else {
        return kScratchMask;
    }
    if (static_cast<uint32_t>(local) >= st->method->localWords) return kScratchMask;
    int32_t home = st->localKinds[local];
    // A local in a register gives a mask with that one bit, and a local in memory leaves the
    // choice among the scratch registers.
    return home < 0 ? (1 << -home) : static_cast<int>(kScratchMask);
}

void GenBranch(JitCompileState* st, int kind, JitBlock* target) {
    SpillX87(st);
    // Code already exists for the target, so the distance is known. It is computed after SpillAll,
    // because the stores move the cursor.
    if (target->codeAfterStore) {
        SpillAll(st);
        uint8_t* to = target->tryState == st->tryState ? target->codeAfterStore
                                                          : target->codeBeforeStore;
        int32_t shortDisp = static_cast<int32_t>(to - (st->code.cursor + 2));
        // The short form takes 2 bytes and reaches -128 to 127 from its end. A call has no short
        // form and always gets 32 bits.
        if (kind != BRANCH_CALL && FitsByte(shortDisp)) {
            EmitOp2(st, kind == BRANCH_JMP ? 0xEB : static_cast<uint8_t>(0x70 + kind),
                    static_cast<uint8_t>(shortDisp));
            return;
        }
        if (kind == BRANCH_JMP || kind == BRANCH_CALL) {
            EmitByte(st, kind == BRANCH_JMP ? 0xE9 : 0xE8);
        } else {
            EmitOp2(st, 0x0F, static_cast<uint8_t>(0x80 + kind));
        }
        int32_t d = static_cast<int32_t>(to - (st->code.cursor + 4));
        for (int k = 0; k < 4; ++k) EmitByte(st, static_cast<uint8_t>(static_cast<uint32_t>(d) >> (8 * k)));
        return;
    }
    // The same condition as in NeedsSpill. After PrepareBranch the entries are already stored, so
    // this matters mainly for jumps that did not go through it.
    if (target->depthDelta >= 1) SpillAll(st);
    if (kind == BRANCH_JMP || kind == BRANCH_CALL) {
        EmitByte(st, kind == BRANCH_JMP ? 0xE9 : 0xE8);
    } else {
        EmitOp2(st, 0x0F, static_cast<uint8_t>(0x80 + kind));
    }
    for (int k = 0; k < 4; ++k) EmitByte(st, 0);
    LinkJump(st, target->tryState == st->tryState ? &target->chainAfterStore
                                                   : &target->chainThroughStore);
    if (kind == BRANCH_JMP) NoteRemovableJump(st);
}

// Returns 0 for an opcode not handled here, 1 for a plain instruction and -1 when a branch was
// generated, including a compare that absorbed the branch after it.
int GenArithmetic(JitCompileState* st, uint32_t pc) {
    const uint8_t* code = st->method->code;
    uint8_t op = code[pc];
    switch (op) {
        case 0x60: case 0x64: case 0x7E: case 0x80: case 0x82:
            GenIntAlu(st, op);
            return 1;
        case 0x68:
            GenMultiply(st);
            return 1;
        case 0x6C:
            GenDivide(st, false);
            return 1;
        case 0x70:
            GenDivide(st, true);
            return 1;
        case 0x74:
            GenNegate(st);
            return 1;
        case 0x78: case 0x7A: case 0x7C:
            GenShift(st, op);
            return 1;
        case OP_IINC:
            GenIinc(st, code[pc + 1], static_cast<int8_t>(code[pc + 2]));
            return 1;
        case OP_WIDE:
            // wide is read here as its iinc form, with a 16-bit local number at pc + 2 and a
            // signed 16-bit delta at pc + 4.
            GenIinc(st, static_cast<int>(ReadU16(code + pc + 2)), ReadS16(code + pc + 4));
            return 1;
        case 0x61: case 0x65:
            GenLongAddSub(st, op == 0x65);
            return 1;
        case 0x7F: case 0x81: case 0x83:
            GenLongLogic(st, op);
            return 1;
        case 0x75:
            GenLongNegate(st);
            return 1;
        case 0x62: case 0x66: case 0x6A: case 0x6E:
        case 0x63: case 0x67: case 0x6B: case 0x6F: {
            static const FpuOp kOps[4] = {FPU_ADD, FPU_SUB, FPU_MUL, FPU_DIV};
            // The opcodes come in groups of four, int, long, float, double. For 0x6F, (0x6F -
            // 0x62) / 4 is 3, a division, and the odd opcode marks a double.
            GenX87Arith(st, kOps[(op - 0x62) / 4], (op & 1) ? 8 : 4);
            return 1;
        }
        case 0x76: case 0x77:
            GenFloatNegate(st, op == 0x77 ? 8 : 4);
            return 1;
        case 0x72: case 0x73:
            GenRemainder(st, op == 0x73 ? 8 : 4);
            return 1;
        case 0x85: case 0x86: case 0x87: case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C:
        case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x91: case 0x92: case 0x93:
            GenConversion(st, op);
            return 1;
        case 0x94:
            GenLongCompare(st);
            return st->nextPc == pc + 1 ? 1 : -1;
        case 0x95: case 0x96: case 0x97: case 0x98:
            GenFloatCompare(st, op);
            return st->nextPc == pc + 1 ? 1 : -1;
        case 0x99: case 0x9A: case 0x9B: case 0x9C: case 0x9D: case 0x9E: case 0xC6: case 0xC7:
            GenIfZero(st, op);
            return -1;
        case 0x9F: case 0xA0: case 0xA1: case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA6:
            GenIfCompare(st, op);
            return -1;
        case OP_TABLESWITCH: case OP_LOOKUPSWITCH:
            GenTableOrLookupSwitch(st, op);
            return -1;
        default:
            return 0;
    }
}

}  // namespace jit
