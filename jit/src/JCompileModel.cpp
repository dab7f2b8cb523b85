// JCompileModel.cpp: the operand-stack model: entries, scratch registers and their caches,
// spills, loads, machine pushes, helper calls and jump chains.
#include <cstring>

#include "JitFault.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

namespace {

// Models the bytecode operand stack at compile time, so that values stay constants, registers or
// memory operands until an instruction needs them somewhere definite. Entries are pushed and
// popped symbolically; LoadOperand brings one into a register, and PickRegister makes room by
// having SpillOperand write entries to their own frame slots. useCount tells how many entries or
// callers hold each scratch register, while regLocal, localReg and localDataReg remember which
// local's value or data pointer a register still contains. These must change together, or a
// register is reused while needed or trusted when stale. The remaining code links and patches
// forward jumps and records how many bytes are pushed at each code offset.
[[noreturn]] void OutOfMemory(JitCompileState* st) {
    st->message = "Not enough memory";
    JitRaiseFault(JIT_MESSAGE_FAULT);
}

uint8_t Enc(int r) {
    return RegisterEncodingTable[r & 7];
}

void Word(JitCompileState* st, uint32_t v) {
    for (int i = 0; i < 4; ++i) EmitByte(st, static_cast<uint8_t>(v >> (8 * i)));
}

// Jump fields lie at arbitrary offsets in the code, so they are copied bytewise rather than read
// through an aligned pointer.
uint32_t ReadWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteWord(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

bool IsRegister(const JitOperand& e) {
    return e.kind >= 0 && e.kind < 7;
}
bool IsMemory(const JitOperand& e) {
    return (e.kind >= KIND_IND && e.kind < KIND_SCALED + 7) ||
           (e.kind >= KIND_INDEXED && e.kind <= KIND_ABS) || e.kind == KIND_FS_ABS;
}

// Lay repeats this arithmetic, so the two must change together. The two tables take one byte per
// local each: 5 locals need 10 bytes, rounded up to 16 so that the entries start on a multiple of
// 8.
size_t ModelBytes(uint32_t locals, uint32_t capacity) {
    size_t head = (sizeof(JitStackModel) + 7) & ~size_t(7);
    size_t tables = (2 * locals + 7) & ~size_t(7);
    return head + tables + capacity * sizeof(JitOperand);
}

// The tables and entries live in the model's own block, right behind the header. Copying a header
// whole would therefore leave the copy pointing into the source.
void Lay(JitStackModel* m) {
    auto* base = reinterpret_cast<uint8_t*>(m);
    size_t head = (sizeof(JitStackModel) + 7) & ~size_t(7);
    m->localReg = reinterpret_cast<int8_t*>(base + head);
    m->localDataReg = m->localReg + m->localCount;
    m->entries = reinterpret_cast<JitOperand*>(base + head + ((2 * m->localCount + 7) & ~size_t(7)));
}

// mov dword [slot], imm32: stores a constant without a register and without touching the flags.
void StoreConstant(JitCompileState* st, const JitOperand& slot, int32_t value) {
    EmitByte(st, 0xC7);
    EmitModRM(st, slot, 0);
    Word(st, static_cast<uint32_t>(value));
}

// mov reg, imm32 (flags untouched).
void MoveConstant(JitCompileState* st, int reg, int32_t value) {
    EmitOpImm32(st, static_cast<uint8_t>(0xB8 + Enc(reg)), value);
}

// Only finds a register and doesn't claim it: the caller must drop its cache and be done with it
// before anything else picks registers.
int FreeScratch(JitStackModel* m) {
    for (int k = 1; k <= 3; ++k) {
        int r = (m->lastReg + k) % 3;
        if (m->useCount[r] == 0) return r;
    }
    return -1;
}

// The index of the x87 entry that is st(0), or -1.
int TopX87(JitCompileState* st) {
    JitStackModel* m = Model(st);
    // x87 values are stacked in the order of their entries, so the highest one is st(0). Size 0
    // marks the upper word of an 8-byte value, which has no x87 register of its own.
    for (int i = m->top - 1; i >= 0; --i)
        if (m->entries[i].kind == KIND_FPU_TOP && m->entries[i].size != 0) return i;
    return -1;
}

}  // namespace

JitStackModel* NewModel(JitCompileState* st) {
    JitStackModel* m = static_cast<JitStackModel*>(st->freeModels);
    uint32_t locals = st->method->localWords;
    // Depends only on the method, as does the number of locals, so a recycled block has the right
    // size.
    uint32_t capacity = st->method->maxStack + 2;
    if (m) {
        st->freeModels = m->nextFree;
    } else {
        m = static_cast<JitStackModel*>(gJitHost.malloc(ModelBytes(locals, capacity)));
        if (!m) OutOfMemory(st);
        m->nextAll = static_cast<JitStackModel*>(st->stackModel2);
        st->stackModel2 = m;
    }
    // The memset would cut the list of all models, so the link is kept across it.
    JitStackModel* all = m->nextAll;
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->nextAll = all;
    m->localCount = locals;
    m->capacity = capacity;
    Lay(m);
    for (int& r : m->regLocal) r = -1;
    for (int& p : m->pins) p = -1;
    // 0xFF bytes read as -1, meaning no register. localDataReg follows localReg directly, so one
    // call fills both tables.
    std::memset(m->localReg, 0xFF, 2 * locals);
    m->lastReg = ECX;
    return m;
}

// Copies field by field so that the new model keeps its own table pointers and list links. Pins
// aren't taken over, and entries only up to top.
JitStackModel* CopyModel(JitCompileState* st, const JitStackModel* from) {
    JitStackModel* m = NewModel(st);
    m->pushedBytes = from->pushedBytes;
    std::memcpy(m->regLocal, from->regLocal, sizeof m->regLocal);
    std::memcpy(m->useCount, from->useCount, sizeof m->useCount);
    m->lastReg = from->lastReg;
    m->top = from->top;
    std::memcpy(m->localReg, from->localReg, 2 * m->localCount);
    std::memcpy(static_cast<void*>(m->entries), from->entries, from->top * sizeof(JitOperand));
    return m;
}

// The block stays on the list of all models and merely becomes available to NewModel; freeing it
// twice would tie the free list into a loop.
void FreeModel(JitCompileState* st, JitStackModel* m) {
    m->nextFree = static_cast<JitStackModel*>(st->freeModels);
    st->freeModels = m;
}

// Walks nextAll, which links models in use and recycled ones alike, so no model pointer may be
// used afterwards.
void FreeAllModels(JitCompileState* st) {
    for (auto* m = static_cast<JitStackModel*>(st->stackModel2); m;) {
        JitStackModel* next = m->nextAll;
        gJitHost.free(m);
        m = next;
    }
    st->stackModel = st->stackModel2 = st->freeModels = nullptr;
}

// Forgets only what registers cache; use counts and entries keep their state.
void ClearRegisterState(JitStackModel* m) {
    for (int& r : m->regLocal) r = -1;
    std::memset(m->localReg, 0xFF, 2 * m->localCount);
}

// Each depth has one fixed slot above the scratch area: with scratchSize 16, depth 2 is at offset
// 24.
JitOperand SlotOperand(JitCompileState* st, int depth) {
    return {KIND_STACK_SLOT, 0, 4, st->info->scratchSize + 4 * depth, -1};
}

JitOperand LocalOperand(JitCompileState* st, int local) {
    JIT_MODEL_CHECK(local >= 0 && static_cast<uint32_t>(local) < st->method->localWords);
    int32_t home = st->localKinds[local];
    // home is minus the register number, so the subtraction adds that number to KIND_REG. The
    // local is noted in the operand so that loads can use its cached value and SpillLocalCopies
    // can find it.
    if (home < 0) return {KIND_REG - home, 0, 4, 0, local};
    return {KIND_STACK_SLOT, 0, 4, home, local};
}

// A stack slot operand may also be a local's home or another depth's slot, so the offset has to
// match as well.
bool IsOwnSlot(JitCompileState* st, int i) {
    const JitOperand& e = Entry(st, i);
    return e.kind == KIND_STACK_SLOT && e.value == st->info->scratchSize + 4 * i;
}

uint32_t RegistersOf(const JitOperand& e) {
    int k = e.kind;
    if (k < 0) return 0;
    if (k < KIND_IND) return 1u << k;
    if (k < KIND_DISP) return 1u << (k - KIND_IND);
    if (k < KIND_STACK_SLOT) return 1u << (k - KIND_DISP);
    if (k == KIND_STACK_SLOT) return 0;
    if (k < KIND_SCALED + 7) return 1u << (k - KIND_SCALED);
    // An indexed kind packs two register numbers, three bits each: KIND_INDEXED + 25 names
    // registers 1 and 3 and gives mask 0x0A. Were both the same, one bit would be set and one use
    // counted.
    if (k >= KIND_INDEXED && k < KIND_ABS)
        return (1u << ((k - KIND_INDEXED) & 7)) | (1u << ((k - KIND_INDEXED) >> 3));
    return 0;
}

void RetainOperandRegisters(JitCompileState* st, const JitOperand& e) {
    // Registers from 3 up hold locals for the whole method and are never counted.
    uint32_t regs = RegistersOf(e) & kScratchMask;
    for (int r = 0; r < 3; ++r)
        if (regs & (1u << r)) ++Model(st)->useCount[r];
}

void ReleaseOperandRegisters(JitCompileState* st, const JitOperand& e) {
    uint32_t regs = RegistersOf(e) & kScratchMask;
    for (int r = 0; r < 3; ++r) {
        if (!(regs & (1u << r))) continue;
        JIT_MODEL_CHECK(Model(st)->useCount[r] > 0);
        --Model(st)->useCount[r];
    }
}

// Adds a use for each scratch register in the operand, so a caller that already holds one must
// release its own use or call PushRegister.
void PushEntry(JitCompileState* st, const JitOperand& e) {
    JitStackModel* m = Model(st);
    JIT_MODEL_CHECK(static_cast<uint32_t>(m->top) < m->capacity);
    m->entries[m->top++] = e;
    RetainOperandRegisters(st, e);
}

// Hands the caller's use of the register, such as the one PickRegister gave it, over to the entry;
// counting again would keep the register busy for good.
void PushRegister(JitCompileState* st, int reg) {
    JitStackModel* m = Model(st);
    JIT_MODEL_CHECK(static_cast<uint32_t>(m->top) < m->capacity);
    m->entries[m->top++] = RegOperand(reg);
}

// The entry's register uses pass to the caller, who must release them or push the operand's
// register back with PushRegister.
JitOperand PopEntry(JitCompileState* st) {
    JitStackModel* m = Model(st);
    JIT_MODEL_CHECK(m->top > 0);
    return m->entries[--m->top];
}

void DropEntries(JitCompileState* st, int n) {
    for (int k = 0; k < n; ++k) {
        JitOperand e = PopEntry(st);
        if (e.kind == KIND_FPU_TOP) {
            // An x87 value has to leave the x87 stack too. The upper word of an 8-byte value has
            // size 0 and emits nothing, so the value is popped once.
            if (e.size != 0) EmitOp2(st, 0xDD, 0xD8);  // fstp st(0)
        } else {
            JIT_MODEL_CHECK(e.kind != KIND_FLAGS);
            ReleaseOperandRegisters(st, e);
        }
    }
}

void ForgetCache(JitCompileState* st, int reg) {
    JitStackModel* m = Model(st);
    int32_t l = m->regLocal[reg];
    // regLocal holds -1 for nothing, a local's index for its value, or that index with bit 31 set
    // for its data pointer: 0x80000005 is local 5's pointer. The link back is cleared only if it
    // still names this register.
    if (l < 0 && l != -1) {  // a data pointer: bit 31 set
        uint32_t local = static_cast<uint32_t>(l) & 0x7FFFFFFF;
        if (local < m->localCount && m->localDataReg[local] == reg) m->localDataReg[local] = -1;
    } else if (l >= 0 && static_cast<uint32_t>(l) < m->localCount && m->localReg[l] == reg) {
        m->localReg[l] = -1;
    }
    m->regLocal[reg] = -1;
}

// Clears both directions of both links, for the local's value and for its data pointer.
void ForgetLocalCaches(JitCompileState* st, int local) {
    JitStackModel* m = Model(st);
    int r = m->localReg[local];
    if (r >= 0) m->regLocal[r] = -1;
    m->localReg[local] = -1;
    r = m->localDataReg[local];
    if (r >= 0) m->regLocal[r] = -1;
    m->localDataReg[local] = -1;
}

void FreeRegister(JitCompileState* st, int reg) {
    if (reg >= 3) return;
    JIT_MODEL_CHECK(Model(st)->useCount[reg] > 0);
    --Model(st)->useCount[reg];
}

int PickRegister(JitCompileState* st, uint32_t mask) {
    JitStackModel* m = Model(st);
    if (mask & kLocalRegMask) {
        // A register of the local group can only be asked for by itself, and it is returned
        // without moving out whatever entries still use it; LoadOperand does that.
        JIT_MODEL_CHECK((mask & (mask - 1)) == 0);
        return __builtin_ctz(mask);
    }
    mask &= kScratchMask;
    JIT_MODEL_CHECK(mask != 0);
    for (;;) {
        for (int k = 1; k <= 3; ++k) {
            // The search starts after the register handed out last, so cached values survive as
            // long as possible: after 2 it tries 0, 1, 2.
            int r = (m->lastReg + k) % 3;
            if ((mask & (1u << r)) && m->useCount[r] == 0) {
                m->useCount[r] = 1;
                ForgetCache(st, r);
                m->lastReg = r;
                return r;
            }
        }
        // Nothing is free, so the deepest unpinned entry using a wanted register is spilled and
        // the search repeats. A register shared by several entries can take several rounds. If
        // only pinned entries or callers hold the registers, no victim exists and the compilation
        // faults.
        int victim = -1;
        for (int i = 0; i < m->top; ++i) {
            bool pinned = false;
            for (int p : m->pins) pinned |= p == i;
            if (!pinned && (RegistersOf(m->entries[i]) & mask)) {
                victim = i;
                break;
            }
        }
        if (victim < 0) JitRaiseFault(JIT_INTERNAL_FAULT);
        SpillOperand(st, victim);
    }
}

// Protects entry i from being chosen as PickRegister's victim. The pin is an index, so the entry
// must keep its place until UnpinAll.
void Pin(JitCompileState* st, int i) {
    for (int& p : Model(st)->pins) {
        if (p < 0) {
            p = i;
            return;
        }
    }
    JIT_MODEL_CHECK(!"too many pinned entries");
}

void UnpinAll(JitCompileState* st) {
    for (int& p : Model(st)->pins) p = -1;
}

void EmitCallAbsolute(JitCompileState* st, uintptr_t target) {
    // The displacement counts from the end of the five-byte call: at 0x1000 a target of 0x3000
    // gives 0x1FFB. It holds only while the code stays at this address.
    uint32_t from = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(st->code.cursor)) + 5;
    EmitOpImm32(st, 0xE8, static_cast<int32_t>(static_cast<uint32_t>(target) - from));
}

// Brings entry i into a register of mask and returns that register. With forWrite the caller may
// change it: no other entry shares it and no local is recorded as cached in it. A mask naming a
// local's register instead moves the value into exactly that register.
int LoadOperand(JitCompileState* st, int i, uint32_t mask, bool forWrite) {
    JitStackModel* m = Model(st);
    JitOperand& e = m->entries[i];
    JIT_MODEL_CHECK(e.kind != KIND_FLAGS);
    if (mask & kLocalRegMask) {
        int target = PickRegister(st, mask);
        if (e.kind == target) {
            EvacuateRegister(st, target);  // skips entries that are this register itself
            for (int j = 0; j < m->top; ++j)
                if (j != i && m->entries[j].kind == target) LoadOperand(st, j, kScratchMask, false);
            e.local = -1;
            return target;
        }
        // Other entries that still read the old content of the target, as a value or in an
        // address, are moved to scratch registers before it is overwritten.
        for (int j = 0; j < m->top; ++j)
            if (j != i && (RegistersOf(m->entries[j]) & (1u << target)))
                LoadOperand(st, j, kScratchMask, false);
        if (e.kind == KIND_FPU_TOP) SpillOperand(st, i);
        JitOperand src = m->entries[i];
        if (src.kind == KIND_CONST) {
            MoveConstant(st, target, src.value);
        } else {
            // Only a value of at most 32 bits goes into a register: bytecode that mixes types
            // (a double or a long half stored by istore) brings a wider operand here.
            JIT_MODEL_CHECK(src.size == 0 || src.size == 1 || src.size == 2 || src.size == 4);
            EmitLoad(st, target, src);
        }
        ReleaseOperandRegisters(st, src);
        m->entries[i] = RegOperand(target);
        return target;
    }
    mask &= kScratchMask;
    // A copy of a local whose value a scratch register caches.
    if (e.local >= 0 && static_cast<uint32_t>(e.local) < m->localCount && !IsRegister(e) &&
        m->localReg[e.local] >= 0) {
        int c = m->localReg[e.local];
        // Nobody holds the cached copy, so the entry takes it over, and a writer ends the caching.
        // If others hold it, a reader whose mask allows it shares it; otherwise the entry refers
        // to it for now and the code below copies it elsewhere.
        if (m->useCount[c] == 0) {
            m->useCount[c] = 1;
            m->lastReg = c;
            e = RegOperand(c);
            if (forWrite) ForgetCache(st, c);
        } else if (!forWrite && (mask & (1u << c))) {
            ++m->useCount[c];
            e = RegOperand(c);
            return c;
        } else {
            e = RegOperand(c);
            ++m->useCount[c];
        }
    }
    if (e.kind >= 0 && e.kind < 3) {
        int r = e.kind;
        // A register can be used as it is only if the mask allows it and, for writing, this entry
        // is its sole user.
        if ((mask & (1u << r)) && (!forWrite || m->useCount[r] == 1)) {
            if (forWrite) ForgetCache(st, r);
            e.local = -1;
            return r;
        }
    }
    if (e.kind == KIND_FPU_TOP) SpillOperand(st, i);
    JitOperand src = m->entries[i];
    // The entry's own registers inside the mask count as free.
    uint32_t own = RegistersOf(src) & kScratchMask;
    // This lets a load reuse its own address register, as in mov eax, [eax + 8]. Registers outside
    // the mask stay held until the load has read them.
    for (int r = 0; r < 3; ++r)
        if ((own & mask) & (1u << r)) --m->useCount[r];
    JIT_MODEL_CHECK(src.kind == KIND_CONST || IsRegister(src) || IsMemory(src));
    // A constant uses no registers, so PickRegister can't pick this entry as its victim while src
    // is in flight.
    m->entries[i] = ConstOperand(0);
    int reg = PickRegister(st, mask);
    if (src.kind == KIND_CONST) {
        EmitLoad(st, reg, src);
    } else {
        EmitLoad(st, reg, {src.kind, src.scale, 4, src.value, src.local});
    }
    for (int r = 0; r < 3; ++r)
        if ((own & ~mask) & (1u << r)) --m->useCount[r];
    m->entries[i] = RegOperand(reg);
    // A plain read of a local from memory leaves its value in the register, so both links are
    // recorded and the next load needs no memory access. A writer would make that record false at
    // once.
    if (!forWrite && mask == kScratchMask && src.local >= 0 &&
        static_cast<uint32_t>(src.local) < m->localCount && !IsRegister(src) &&
        src.kind != KIND_CONST) {
        m->regLocal[reg] = src.local;
        m->localReg[src.local] = static_cast<int8_t>(reg);
    }
    return reg;
}

// Rewrites entries that use reg inside an address, loading them into some other scratch register.
// Entries that are reg itself stay and are left to the caller.
void EvacuateRegister(JitCompileState* st, int reg) {
    JitStackModel* m = Model(st);
    for (int j = 0; j < m->top; ++j) {
        const JitOperand& e = m->entries[j];
        if (!(RegistersOf(e) & (1u << reg)) || e.kind == reg) continue;
        LoadOperand(st, j, kScratchMask & ~(1u << reg), false);
    }
}

// A pushed local may still refer to the local's home, so this must run before the local changes;
// after iload_1 and iinc 1 the stack must hold the old value.
void SpillLocalCopies(JitCompileState* st, int local) {
    JitStackModel* m = Model(st);
    for (int j = 0; j < m->top; ++j)
        if (m->entries[j].local == local) SpillOperand(st, j);
}

void SpillOperand(JitCompileState* st, int i) {
    JitStackModel* m = Model(st);
    JitOperand e = m->entries[i];
    if (IsOwnSlot(st, i)) {
        m->entries[i].local = -1;
        return;
    }
    JitOperand slot = SlotOperand(st, i);
    switch (e.kind) {
        case KIND_CONST:
            StoreConstant(st, slot, e.value);
            break;
        case KIND_FPU_TOP: {
            // Both halves were stored by one instruction, so asking for the upper word spills the
            // whole value from its lower entry.
            if (e.size == 0) {  // the upper word of an 8-byte value: spill the value
                JIT_MODEL_CHECK(i > 0 && m->entries[i - 1].kind == KIND_FPU_TOP &&
                                m->entries[i - 1].size == 8);
                SpillOperand(st, i - 1);
                return;
            }
            JIT_MODEL_CHECK(e.size != 8 || (i + 1 < m->top && m->entries[i + 1].kind == KIND_FPU_TOP &&
                                            m->entries[i + 1].size == 0));
            // Only st(0) can be stored; x87 values above this one go first.
            for (int j = m->top - 1; j > i; --j)
                if (m->entries[j].kind == KIND_FPU_TOP && m->entries[j].size != 0)
                    SpillOperand(st, j);
            JitOperand target = slot;
            target.size = e.size == 8 ? 8 : 4;
            // Stores and pops st(0). An 8-byte value fills slots i and i + 1, which are adjacent,
            // so the upper entry becomes its slot as well.
            EmitFpuStore(st, target, true);
            if (e.size == 8) m->entries[i + 1] = SlotOperand(st, i + 1);
            break;
        }
        case KIND_FLAGS:
            JIT_MODEL_CHECK(!"pending comparison spilled");
            break;
        default:
            if (IsRegister(e)) {
                EmitStore(st, slot, e.kind);
                ReleaseOperandRegisters(st, e);
            } else {
                JIT_MODEL_CHECK(IsMemory(e));
                uint32_t own = RegistersOf(e) & kScratchMask;
                if (own) {
                    // The value is loaded over its own address register, so no further register is
                    // needed. Asking for write access keeps other entries and cached locals that
                    // rely on it intact.
                    int r = LoadOperand(st, i, own, true);
                    EmitStore(st, slot, r);
                    FreeRegister(st, r);
                } else if (int r = FreeScratch(m); r >= 0) {
                    // The register is only borrowed and its use count stays 0, but its old content
                    // is lost, so the cache record must go.
                    ForgetCache(st, r);
                    EmitLoad(st, r, {e.kind, e.scale, 4, e.value, -1});
                    EmitStore(st, slot, r);
                } else {
                    // No register free: through the machine stack. pop computes an esp-based
                    // address after it has raised esp.
                    EmitSegmentPrefixFor(st, e);
                    EmitByte(st, 0xFF);
                    EmitModRM(st, {e.kind, e.scale, 4, e.value, -1}, 0x30);
                    EmitByte(st, 0x8F);
                    EmitModRM(st, slot, 0);
                }
            }
            break;
    }
    m->entries[i] = slot;
}

void SpillX87(JitCompileState* st) {
    // The top is looked up again after each spill, because every store pops st(0).
    for (int i = TopX87(st); i >= 0; i = TopX87(st)) SpillOperand(st, i);
}

// Spills all x87 values whatever below says, then the first below entries that use a scratch
// register or read memory that could change. Constants, entries held in a local's register and
// those already in their own slot stay.
void SpillStack(JitCompileState* st, int below) {
    SpillX87(st);
    JitStackModel* m = Model(st);
    for (int i = 0; i < below && i < m->top; ++i) {
        const JitOperand& e = m->entries[i];
        bool scratch = (RegistersOf(e) & kScratchMask) != 0;
        bool memory = IsMemory(e) && !IsOwnSlot(st, i);
        if (scratch || memory) SpillOperand(st, i);
    }
}

// x87 instructions load from memory only, so constants and registers go to the entry's slot first;
// a memory operand stays where it is.
void MakeMemoryResident(JitCompileState* st, int i) {
    const JitOperand& e = Entry(st, i);
    if (e.kind == KIND_CONST || IsRegister(e) || e.kind == KIND_FPU_TOP) SpillOperand(st, i);
}

void LoadToX87(JitCompileState* st, int i, int size) {
    JitStackModel* m = Model(st);
    JitOperand& e = m->entries[i];
    if (e.kind == KIND_FPU_TOP) {
        JIT_MODEL_CHECK(e.size == size || (size == 8 && e.size == 8));
        return;
    }
    if (size == 4) {
        MakeMemoryResident(st, i);
        JitOperand src = m->entries[i];
        src.size = 4;
        EmitFpuLoad(st, src);
        ReleaseOperandRegisters(st, m->entries[i]);
        m->entries[i] = {KIND_FPU_TOP, 0, 4, 0, -1};
        return;
    }
    JitOperand& hi = m->entries[i + 1];
    // One 8-byte load needs both words side by side in memory. If they aren't, spilling puts them
    // into neighbouring slots, 4 bytes apart.
    bool together = IsMemory(e) && hi.kind == e.kind && hi.scale == e.scale &&
                    hi.value == e.value + 4;
    if (!together) {
        SpillOperand(st, i);
        SpillOperand(st, i + 1);
    }
    JitOperand src = m->entries[i];
    JIT_MODEL_CHECK(IsMemory(src));
    src.size = 8;
    EmitFpuLoad(st, src);
    ReleaseOperandRegisters(st, m->entries[i]);
    ReleaseOperandRegisters(st, m->entries[i + 1]);
    // The lower entry stands for the whole value with size 8, and the upper is a placeholder of
    // size 0.
    m->entries[i] = {KIND_FPU_TOP, 0, 8, 0, -1};
    m->entries[i + 1] = {KIND_FPU_TOP, 0, 0, 0, -1};
}

// Emits a real push, unlike PushEntry, and adds it to the pushed byte count. The operand's
// register uses aren't released here.
void PushOperand(JitCompileState* st, const JitOperand& e) {
    JIT_MODEL_CHECK(e.kind == KIND_CONST || IsRegister(e) || IsMemory(e));
    if (IsRegister(e)) {
        EmitByte(st, static_cast<uint8_t>(0x50 + Enc(e.kind)));
    } else if (e.kind == KIND_CONST) {
        if (e.value >= -128 && e.value <= 127) {
            EmitOp2(st, 0x6A, static_cast<uint8_t>(e.value));
        } else {
            EmitOpImm32(st, 0x68, e.value);
        }
    } else {
        JIT_MODEL_CHECK(IsMemory(e));
        EmitSegmentPrefixFor(st, e);
        EmitByte(st, 0xFF);
        EmitModRM(st, {e.kind, e.scale, 4, e.value, -1}, 0x30);
    }
    st->pushedBytes += 4;
    RecordPushedBytes(st);
}

void EmitHelperCall(JitCompileState* st, uintptr_t helper, int argBytes) {
    // The helper may destroy the scratch registers, so live values go to memory first. The check
    // below then fails if a caller still holds a register outside the entries.
    SpillStack(st, Top(st));
    EmitCallAbsolute(st, helper);
    // The helper pops its own arguments, so they leave the count without any code to adjust esp.
    st->pushedBytes -= argBytes;
    RecordPushedBytes(st);
    JitStackModel* m = Model(st);
    JIT_MODEL_CHECK(m->useCount[0] == 0 && m->useCount[1] == 0 && m->useCount[2] == 0);
    ClearRegisterState(m);
}

void LinkJump(JitCompileState* st, void** chain) {
    uint8_t* field = st->code.cursor - 4;
    // Until its target is known, the jump's displacement field stores the previous link of the
    // chain. Links are offsets plus 1, so 0 can end the chain even when a field lies at offset 0.
    WriteWord(field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*chain)));
    *chain = reinterpret_cast<void*>(static_cast<uintptr_t>(field - st->code.start + 1));
}

// Must directly follow the emission of a jump, whose four-byte field then ends at the cursor.
void NoteRemovableJump(JitCompileState* st) {
    st->removableJump = st->code.cursor - 4;
}

void MarkFixedPosition(JitCompileState* st) {
    st->fixedMark = st->code.cursor;
}

void BranchFixups(JitCompileState* st, void** chain) {
    uint32_t link = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*chain));
    *chain = nullptr;
    if (link) {
        uint8_t* field = st->code.start + link - 1;
        // A five-byte jump to the very next instruction is dropped: with its opcode at 100 and the
        // cursor at 105, the cursor goes back to 100. The mark forbids this if a target is already
        // bound behind the jump. Its link is read first, since later code overwrites the field.
        if (field == st->removableJump && field + 4 == st->code.cursor && field[-1] == 0xE9 &&
            field - 1 >= st->fixedMark) {
            link = ReadWord(field);
            st->code.cursor = field - 1;
            st->removableJump = nullptr;
        }
    }
    while (link) {
        // The next link must be read before the displacement replaces it. The displacement counts
        // from the end of the field: field 20 and cursor 100 give 76.
        uint8_t* field = st->code.start + link - 1;
        link = ReadWord(field);
        WriteWord(field, static_cast<uint32_t>(st->code.cursor - (field + 4)));
    }
    // Done for an empty chain too, so that no later call can move the cursor back behind this
    // position.
    MarkFixedPosition(st);
}

// Appends a pair only when the count changes. Pushes ending at offsets 30 and 32 and a call ending
// at 37 that removes both give (30, 4), (32, 8), (37, 0). A second change at the same offset
// replaces the first, and a leading 0 is implied.
void RecordPushedBytes(JitCompileState* st) {
    Model(st) ? (void)(Model(st)->pushedBytes = st->pushedBytes) : (void)0;
    uint32_t offset = static_cast<uint32_t>(st->code.cursor - st->code.start);
    uint32_t pushed = static_cast<uint32_t>(st->pushedBytes);
    if (st->pushMapCount > 0) {
        uint32_t* last = st->pushMap + 2 * (st->pushMapCount - 1);
        if (last[1] == pushed) return;
        if (last[0] == offset) {
            last[1] = pushed;
            return;
        }
    } else if (pushed == 0) {
        return;
    }
    if (st->pushMapCount == st->pushMapCapacity) {
        // Capacity counts pairs of 8 bytes and doubles from 16. The old map stays in place until
        // the new block is known to exist.
        uint32_t capacity = st->pushMapCapacity ? 2 * st->pushMapCapacity : 16;
        auto* grown = static_cast<uint32_t*>(gJitHost.malloc(capacity * 8));
        if (!grown) OutOfMemory(st);
        if (st->pushMap) {
            std::memcpy(grown, st->pushMap, st->pushMapCount * 8);
            gJitHost.free(st->pushMap);
        }
        st->pushMap = grown;
        st->pushMapCapacity = capacity;
    }
    st->pushMap[2 * st->pushMapCount] = offset;
    st->pushMap[2 * st->pushMapCount + 1] = pushed;
    ++st->pushMapCount;
}

// Takes the last pair at or before offset, which relies on ascending offsets. With the pairs (30,
// 4), (32, 8), (37, 0), offset 35 gives 8 and offset 10 gives 0.
int32_t PushedBytesAt(const uint32_t* map, uint32_t pairs, uint32_t offset) {
    int32_t pushed = 0;
    for (uint32_t i = 0; i < pairs && map[2 * i] <= offset; ++i)
        pushed = static_cast<int32_t>(map[2 * i + 1]);
    return pushed;
}

void EnsureRoom(JitCompileState* st, uint32_t n) {
    // A null end means that no limit is checked. Filling the buffer exactly is allowed; one byte
    // more raises the retry fault, and control doesn't come back here.
    if (st->code.end && st->code.cursor + n > st->code.end) JitRaiseFault(JIT_RETRY_FAULT);
}

}  // namespace jit
