// JCompileObjects.cpp: the generators of field, array, object and invocation instructions. Every
// constant they name is reached through a self-patching delay-stub site or a resolving helper,
// so a compile loads no class and runs no initialiser; the site resolves at its first run.
#include <cstring>

#include "JCompSup.h"
#include "JitFault.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

namespace {

constexpr int kMemberSiteBytes = 17;
constexpr int kClassSiteBytes = 13;
constexpr int32_t kWideDisplacement = 0x7FFFFFF1;  // forces a 32-bit field, then overwritten

uint32_t U2(JitCompileState* st, uint32_t at) {
    const uint8_t* c = st->method->code;
    return uint32_t(c[at]) << 8 | c[at + 1];
}

void Word(JitCompileState* st, uint32_t v) {
    for (int i = 0; i < 4; ++i) EmitByte(st, static_cast<uint8_t>(v >> (8 * i)));
}
void WriteWord(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
uint32_t Address(uintptr_t a) {
    return static_cast<uint32_t>(a);
}
uint32_t MethodWord(JitCompileState* st) {
    return Address(reinterpret_cast<uintptr_t>(st->method->method));
}

// push imm32 in its long form (the resolving helpers and interface dispatch patch it).
void PushImm32(JitCompileState* st, uint32_t v) {
    EmitOpImm32(st, 0x68, static_cast<int32_t>(v));
    st->pushedBytes += 4;
    Model(st)->pushedBytes = st->pushedBytes;
}

void Fail(JitCompileState* st, const char* message) {
    st->message = message;
    JitRaiseFault(JIT_MESSAGE_FAULT);
}

// The member's descriptor: the field type, or the method's "(args)ret".
const char* Signature(JitCompileState* st, uint8_t op, uint32_t index) {
    const char* sig = st->method->pool.memberSignature(st->method->pool.ctx, op, index);
    if (!sig || !*sig) Fail(st, "Bad constant pool entry");
    return sig;
}

// Argument words of a method descriptor (without the receiver) and its return letter.
int ArgumentWords(JitCompileState* st, const char* sig, char* ret) {
    if (sig[0] != '(') Fail(st, "Bad constant pool entry");
    int words = 0;
    const char* p = sig + 1;
    while (*p && *p != ')') {
        if (*p == 'J' || *p == 'D') {
            words += 2;
            ++p;
            continue;
        }
        while (*p == '[') ++p;
        if (*p == 'L') {
            p = std::strchr(p, ';');
            if (!p) Fail(st, "Bad constant pool entry");
        }
        ++words;
        ++p;
    }
    if (*p != ')') Fail(st, "Bad constant pool entry");
    *ret = p[1];
    return words;
}

// A delay-stub site at an even address: call stub, the method record, then the second word
// (member sites: (opcode << 16) | index, then a patch word of 0). Answers the site's start.
uint8_t* EmitSite(JitCompileState* st, uintptr_t stub, uint32_t second, bool member) {
    SpillX87(st);  // the stub may run Java code (an initialiser), which uses the x87 unit
    EnsureRoom(st, 32);
    if (reinterpret_cast<uintptr_t>(st->code.cursor) & 1) EmitByte(st, 0x90);
    uint8_t* site = st->code.cursor;
    EmitCallAbsolute(st, stub);
    Word(st, MethodWord(st));
    Word(st, second);
    if (member) Word(st, 0);
    return site;
}

// Marks the 32-bit field that ends at the cursor as a placeholder to fill through the site
// (second: the patch word's upper distance), with the addend of its word.
void NotePlaceholder(JitCompileState* st, uint8_t* site, int addend, bool second = false) {
    uint8_t* field = st->code.cursor - 4;
    WriteWord(field, static_cast<uint32_t>(addend) << 16 | 1);
    int patchAt = second || addend ? 13 : 13;
    uint8_t* patch = site + patchAt;
    uint32_t distance = static_cast<uint32_t>(field - patch);
    JIT_ASSERT(distance < 0x10000);
    uint32_t word;
    std::memcpy(&word, patch, 4);
    word |= second ? distance << 16 : distance;
    WriteWord(patch, word);
}

void NoteClassPlaceholder(JitCompileState* st, uint8_t* site, uint32_t index) {
    uint8_t* field = st->code.cursor - 4;
    WriteWord(field, 1);
    uint8_t* patch = site + 9;
    uint32_t distance = static_cast<uint32_t>(field - patch);
    JIT_ASSERT(distance < 0x10000);
    WriteWord(patch, index << 16 | distance);
}

// The operand stack must hold `needed` entries and have room for `results` more after they are
// taken; bytecode that does not fits no compile.
void NeedEntries(JitCompileState* st, int needed, int results) {
    JitStackModel* m = Model(st);
    if (m->top < needed || m->top - needed + results > static_cast<int>(m->capacity))
        JitRaiseFault(JIT_STACK_HEIGHT_FAULT);
}

int ScratchResult(JitCompileState* st, int reg) {
    Model(st)->useCount[reg] = 1;
    PushRegister(st, reg);
    return reg;
}

void PushResult(JitCompileState* st, char ret);
void GenNullCheck(JitCompileState* st, int i);
void GenReceiverCheck(JitCompileState* st, int i);
bool ResolvedMember(JitCompileState* st, uint32_t index, JitMemberInfo* out);

constexpr uint32_t kAccPrivate = 0x0002, kAccStatic = 0x0008, kAccFinal = 0x0010;
constexpr uint32_t kAccInterface = 0x0200;
constexpr uint32_t kNoInline = 1u << 24;  // bit 24 of the trivial-body summary

uint32_t Address(const void* p) {
    return Address(reinterpret_cast<uintptr_t>(p));
}

bool IsWide(const char* sig) {
    return sig[0] == 'J' || sig[0] == 'D';
}

bool OwnClass(JitCompileState* st, const JitMemberInfo& m) {
    if (m.declaringClass && st->method->classHandle)
        return m.declaringClass == st->method->classHandle;
    return std::strcmp(m.className, st->method->className) == 0;
}

// CheckMemberForOpcode of a field: static opcodes need a static field, instance opcodes an
// instance field, and a final field is stored only by its own class.
bool FieldFits(JitCompileState* st, uint8_t op, const JitMemberInfo& f) {
    bool staticOp = op == 0xB2 || op == 0xB3;
    if (((f.access & kAccStatic) != 0) != staticOp) return false;
    if ((op == 0xB3 || op == 0xB5) && (f.access & kAccFinal) && !OwnClass(st, f)) return false;
    return true;
}

// Stand-ins for the results of an instruction whose call always throws: 0 for integer and
// reference words, 1.0 for float and double.
void PushPlaceholderResult(JitCompileState* st, char letter) {
    switch (letter) {
        case 'V':
            return;
        case 'F':
            PushEntry(st, AbsOperand(static_cast<int32_t>(Address(&gJitFloatConstants[1]))));
            return;
        case 'D':
            PushEntry(st, AbsOperand(static_cast<int32_t>(Address(&gJitFloatConstants[5]))));
            PushEntry(st, AbsOperand(static_cast<int32_t>(Address(&gJitFloatConstants[6]))));
            return;
        case 'J':
            PushEntry(st, ConstOperand(0));
            PushEntry(st, ConstOperand(0));
            return;
        default:
            PushEntry(st, ConstOperand(0));
            return;
    }
}

// A field that does not fit its instruction: the operands dropped, then
// ThrowFieldAccessError(compiled method, field, opcode), which raises the linkage error.
void GenFieldMismatchCall(JitCompileState* st, uint8_t op, const JitMemberInfo& f, int operands,
                          char result) {
    DropEntries(st, operands);
    SpillX87(st);
    PushOperand(st, ConstOperand(op));
    PushOperand(st, ConstOperand(static_cast<int32_t>(Address(f.record))));
    PushOperand(st, ConstOperand(static_cast<int32_t>(MethodWord(st))));
    EmitHelperCall(st, gJitSupport.throwFieldAccessError, 12);
    PushPlaceholderResult(st, result);
}

// The address of a static field's value: its record's value word, or for 8 bytes the address
// held there.
uint32_t StaticAddress(const JitMemberInfo& f) {
    return IsWide(f.signature) ? f.value : Address(f.record) + 0x14;
}

// The data pointer of the object whose handle is entry i, in a scratch register that replaces
// the entry (a null handle faults on the load). A handle copied unchanged from a local reuses the
// register that still holds that local's data pointer, and a new load is remembered for the next
// access through the same local; *cached tells whether the register is such a cache.
int DataPointer(JitCompileState* st, int i, bool* cached) {
    JitStackModel* m = Model(st);
    JitOperand e = m->entries[i];
    int local = e.local;
    *cached = local >= 0 && static_cast<uint32_t>(local) < m->localCount;
    int32_t mark = static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(local));
    if (*cached) {
        int c = m->localDataReg[local];
        if (c >= 0 && c < 3 && m->regLocal[c] == mark) {
            ReleaseOperandRegisters(st, e);
            ++m->useCount[c];
            m->lastReg = c;
            m->entries[i] = RegOperand(c);
            return c;
        }
    }
    int h = LoadOperand(st, i, kScratchMask, true);
    EmitLoad(st, h, MemOperand(h, 0));
    if (*cached) {
        ForgetCache(st, h);
        if (m->localDataReg[local] >= 0) ForgetCache(st, m->localDataReg[local]);
        m->regLocal[h] = mark;
        m->localDataReg[local] = static_cast<int8_t>(h);
    }
    return h;
}

// getfield of a resolved instance field (offset known): the handle's entry becomes the value.
void GenResolvedGetField(JitCompileState* st, uint32_t offset, bool wide) {
    int t = Top(st);
    bool cached = false;
    int h = DataPointer(st, t - 1, &cached);
    int32_t off = static_cast<int32_t>(offset);
    Pin(st, t - 1);
    if (cached) {  // the data pointer stays in its register for the next access
        int r1 = PickRegister(st, kScratchMask & ~(1u << h));
        int r2 = wide ? PickRegister(st, kScratchMask & ~(1u << h) & ~(1u << r1)) : -1;
        EmitLoad(st, r1, MemOperand(h, off));
        if (wide) EmitLoad(st, r2, MemOperand(h, off + 4));
        UnpinAll(st);
        DropEntries(st, 1);
        PushRegister(st, r1);
        if (wide) PushRegister(st, r2);
        return;
    }
    int r2 = wide ? PickRegister(st, kScratchMask & ~(1u << h)) : -1;
    UnpinAll(st);
    if (wide) EmitLoad(st, r2, MemOperand(h, off + 4));
    EmitLoad(st, h, MemOperand(h, off));
    Model(st)->entries[t - 1] = RegOperand(h);
    if (wide) PushRegister(st, r2);
}

// putfield of a resolved instance field: every entry below the object is spilled first, so no
// stale copy of the field survives the store.
void GenResolvedPutField(JitCompileState* st, uint32_t offset, int words) {
    int t = Top(st);
    int obj = t - words - 1;
    int32_t off = static_cast<int32_t>(offset);
    SpillStack(st, obj);
    bool cached = false;
    int h = DataPointer(st, obj, &cached);
    Pin(st, obj);
    int v1 = LoadOperand(st, obj + 1, kScratchMask & ~(1u << h), false);
    Pin(st, obj + 1);
    int v2 =
        words == 2 ? LoadOperand(st, obj + 2, kScratchMask & ~(1u << h) & ~(1u << v1), false) : -1;
    UnpinAll(st);
    EmitStore(st, MemOperand(h, off), v1);
    if (words == 2) EmitStore(st, MemOperand(h, off + 4), v2);
    DropEntries(st, words + 1);
}

// getstatic and putstatic of a resolved static field of an initialised class: the value is
// moved at once (a later site may run an initialiser that changes it).
void GenResolvedStatic(JitCompileState* st, bool get, uint32_t address, bool wide) {
    int words = wide ? 2 : 1;
    if (get) {
        int r1 = PickRegister(st, kScratchMask);
        int r2 = wide ? PickRegister(st, kScratchMask & ~(1u << r1)) : -1;
        EmitLoad(st, r1, AbsOperand(static_cast<int32_t>(address)));
        if (wide) EmitLoad(st, r2, AbsOperand(static_cast<int32_t>(address + 4)));
        PushRegister(st, r1);
        if (wide) PushRegister(st, r2);
        return;
    }
    int t = Top(st);
    SpillStack(st, t - words);
    int r1 = LoadOperand(st, t - words, kScratchMask, false);
    Pin(st, t - words);
    int r2 = wide ? LoadOperand(st, t - 1, kScratchMask & ~(1u << r1), false) : -1;
    UnpinAll(st);
    EmitStore(st, AbsOperand(static_cast<int32_t>(address)), r1);
    if (wide) EmitStore(st, AbsOperand(static_cast<int32_t>(address + 4)), r2);
    DropEntries(st, words);
}

// A field access whose constant was resolved at compile time. False when it must go through a
// delay-stub site after all: a static field whose class is not initialised yet.
bool GenResolvedField(JitCompileState* st, uint8_t op, const JitMemberInfo& f) {
    bool wide = IsWide(f.signature);
    int words = wide ? 2 : 1;
    if (!FieldFits(st, op, f)) {
        int operands = op == 0xB2 ? 0 : op == 0xB3 ? words : op == 0xB4 ? 1 : words + 1;
        GenFieldMismatchCall(st, op, f, operands, op == 0xB2 || op == 0xB4 ? f.signature[0] : 'V');
        return true;
    }
    switch (op) {
        case 0xB2:
        case 0xB3:
            if (!f.initialized) return false;
            GenResolvedStatic(st, op == 0xB2, StaticAddress(f), wide);
            return true;
        case 0xB4:
            GenResolvedGetField(st, f.value, wide);
            return true;
        default:
            GenResolvedPutField(st, f.value, words);
            return true;
    }
}

// getstatic, putstatic, getfield, putfield.
void GenField(JitCompileState* st, uint8_t op, uint32_t index) {
    const char* sig = Signature(st, op, index);
    bool wide = sig[0] == 'J' || sig[0] == 'D';
    int words = wide ? 2 : 1;
    uint32_t opword = uint32_t(op) << 16 | index;
    switch (op) {
        case 0xB2:
            NeedEntries(st, 0, words);
            break;
        case 0xB3:
            NeedEntries(st, words, 0);
            break;
        case 0xB4:
            NeedEntries(st, 1, words);
            break;
        default:
            NeedEntries(st, words + 1, 0);
            break;
    }
    JitMemberInfo resolved;
    if (ResolvedMember(st, index, &resolved) && GenResolvedField(st, op, resolved)) return;
    switch (op) {
        case 0xB2: {  // getstatic: mov r, [address]
            SpillX87(st);
            int r1 = PickRegister(st, kScratchMask);
            int r2 = wide ? PickRegister(st, kScratchMask & ~(1u << r1)) : -1;
            uint8_t* site = EmitSite(st, gJitSupport.fieldDelayStub, opword, true);
            EmitLoad(st, r1, AbsOperand(kWideDisplacement));
            NotePlaceholder(st, site, 0);
            if (wide) {
                EmitLoad(st, r2, AbsOperand(kWideDisplacement));
                NotePlaceholder(st, site, 4, true);
            }
            PushRegister(st, r1);
            if (wide) PushRegister(st, r2);
            return;
        }
        case 0xB3: {  // putstatic: mov [address], r
            int t = Top(st);
            SpillStack(st, t - words);
            int r1 = LoadOperand(st, t - words, kScratchMask);
            Pin(st, t - words);
            int r2 = wide ? LoadOperand(st, t - 1, kScratchMask & ~(1u << r1)) : -1;
            UnpinAll(st);
            uint8_t* site = EmitSite(st, gJitSupport.fieldDelayStub, opword, true);
            EmitStore(st, AbsOperand(kWideDisplacement), r1);
            NotePlaceholder(st, site, 0);
            if (wide) {
                EmitStore(st, AbsOperand(kWideDisplacement), r2);
                NotePlaceholder(st, site, 4, true);
            }
            DropEntries(st, words);
            return;
        }
        case 0xB4: {  // getfield: the data pointer, then mov r, [data + offset]
            int t = Top(st);
            int h = LoadOperand(st, t - 1, kScratchMask);
            EmitLoad(st, h, MemOperand(h, 0));  // a null handle faults here
            Pin(st, t - 1);
            int r2 = wide ? PickRegister(st, kScratchMask & ~(1u << h)) : -1;
            UnpinAll(st);
            uint8_t* site = EmitSite(st, gJitSupport.fieldDelayStub, opword, true);
            if (wide) {
                EmitLoad(st, r2, MemOperand(h, kWideDisplacement));
                NotePlaceholder(st, site, 4, true);
            }
            EmitLoad(st, h, MemOperand(h, kWideDisplacement));
            NotePlaceholder(st, site, 0);
            // The handle's entry now holds the low (or only) word.
            Model(st)->entries[t - 1] = RegOperand(h);
            if (wide) PushRegister(st, r2);
            return;
        }
        case 0xB5: {  // putfield
            int t = Top(st);
            int obj = t - words - 1;
            SpillStack(st, obj);
            int h = LoadOperand(st, obj, kScratchMask);
            Pin(st, obj);
            int v1 = LoadOperand(st, obj + 1, kScratchMask & ~(1u << h));
            Pin(st, obj + 1);
            int v2 = wide ? LoadOperand(st, obj + 2, kScratchMask & ~(1u << h) & ~(1u << v1)) : -1;
            UnpinAll(st);
            EmitLoad(st, h, MemOperand(h, 0));  // a null handle faults here
            uint8_t* site = EmitSite(st, gJitSupport.fieldDelayStub, opword, true);
            EmitStore(st, MemOperand(h, kWideDisplacement), v1);
            NotePlaceholder(st, site, 0);
            if (wide) {
                EmitStore(st, MemOperand(h, kWideDisplacement), v2);
                NotePlaceholder(st, site, 4, true);
            }
            DropEntries(st, words + 1);
            return;
        }
    }
}

// Element shift and kind of the array loads (0x2E..0x35) and stores (0x4F..0x56).
struct ArrayKind {
    int shift;
    int words;
    char letter;
};
ArrayKind KindOf(uint8_t op) {
    static const ArrayKind kinds[8] = {{2, 1, 'I'}, {3, 2, 'J'}, {2, 1, 'F'}, {3, 2, 'D'},
                                       {2, 1, 'L'}, {0, 1, 'B'}, {1, 1, 'C'}, {1, 1, 'S'}};
    return kinds[op >= 0x4F ? op - 0x4F : op - 0x2E];
}

// The bounds check: the array handle in h, the index entry i; answers the data pointer's register
// (h itself) after mov h,[h].
void EmitBoundsCheck(JitCompileState* st, int h, int i, int scratch) {
    const JitOperand& index = Entry(st, i);
    EmitLoad(st, scratch, MemOperand(h, 4));  // a null handle faults here
    EmitShift(st, SHIFT_RIGHT_LOGICAL, scratch, 5);
    if (index.kind == KIND_CONST) {
        EmitAluImm(st, ALU_CMP, RegOperand(scratch), index.value);
    } else {
        EmitCompare(st, scratch, index);
    }
    EnsureRoom(st, 24);
    EmitOp2(st, 0x77, 0);  // ja over
    uint8_t* over = st->code.cursor;
    if (index.kind == KIND_CONST) {
        EmitOpImm32(st, 0x68, index.value);
    } else {
        EmitByte(st, 0xFF);
        EmitModRM(st, index, 0x30);  // push index (a register or a slot)
    }
    EmitCallAbsolute(st, gJitSupport.throwIndexError);
    over[-1] = static_cast<uint8_t>(st->code.cursor - over);
    EmitLoad(st, h, MemOperand(h, 0));
}

JitOperand ElementOperand(JitCompileState* st, int data, int i, int shift, int32_t extra) {
    const JitOperand& index = Entry(st, i);
    if (index.kind == KIND_CONST) return MemOperand(data, (index.value << shift) + extra);
    return IndexedOperand(data, index.kind, shift, extra);
}

void GenArrayLoad(JitCompileState* st, uint8_t op) {
    ArrayKind k = KindOf(op);
    int t = Top(st);
    int a = t - 2, i = t - 1;
    SpillX87(st);
    int h = LoadOperand(st, a, kScratchMask);
    Pin(st, a);
    if (Entry(st, i).kind != KIND_CONST) LoadOperand(st, i, kScratchMask & ~(1u << h), false);
    Pin(st, i);
    int s =
        PickRegister(st, kScratchMask & ~RegistersOf(Entry(st, a)) & ~RegistersOf(Entry(st, i)));
    EmitBoundsCheck(st, h, i, s);
    JitOperand element = ElementOperand(st, h, i, k.shift, 0);
    if (k.words == 2) {
        // The element's address into the data register, then both words: low into s, high
        // into that register.
        EmitLoadAddress(st, h, element);
        EmitLoad(st, s, MemOperand(h, 0));
        EmitLoad(st, h, MemOperand(h, 4));
        UnpinAll(st);
        DropEntries(st, 2);
        Model(st)->useCount[h] = 1;
        PushRegister(st, s);
        PushRegister(st, h);
        return;
    }
    EnsureRoom(st, 8);
    element.size = 4;
    if (k.letter == 'B' || k.letter == 'C' || k.letter == 'S') {
        EmitByte(st, 0x0F);
        EmitByte(st, k.letter == 'B' ? 0xBE : k.letter == 'C' ? 0xB7 : 0xBF);
        EmitModRM(st, element, uint32_t(RegisterEncodingTable[s]) << 3);
    } else {
        EmitLoad(st, s, element);
    }
    UnpinAll(st);
    DropEntries(st, 2);
    PushRegister(st, s);
}

// Stores one value word (entry v) into the element through at most the scratch register s.
void StoreElementWord(JitCompileState* st, JitOperand element, int v, int s, int size) {
    JitOperand e = Entry(st, v);
    EnsureRoom(st, 16);
    if (size == 2) EmitByte(st, 0x66);
    if (e.kind == KIND_CONST) {
        EmitByte(st, size == 1 ? 0xC6 : 0xC7);
        element.size = static_cast<uint8_t>(size);
        EmitModRM(st, element, 0);
        EmitImmediate(st, e.value, size);
        return;
    }
    int r = e.kind;
    bool inRegister = r >= 0 && r < 7;
    if (!inRegister || (size == 1 && r > EBX)) {
        if (size == 2) st->code.cursor--;  // the prefix goes before the store, not the load
        EmitLoad(st, s, {e.kind, e.scale, 4, e.value, -1});
        r = s;
        if (size == 2) EmitByte(st, 0x66);
    }
    EmitByte(st, size == 1 ? 0x88 : 0x89);
    element.size = static_cast<uint8_t>(size);
    EmitModRM(st, element, uint32_t(RegisterEncodingTable[r]) << 3);
}

void GenArrayStore(JitCompileState* st, uint8_t op) {
    ArrayKind k = KindOf(op);
    if (k.letter == 'L') {  // aastore: the helper checks the element's class
        PushTopDown(st, 3);
        EmitHelperCall(st, gJitSupport.arrayStore, 12);
        return;
    }
    int t = Top(st);
    int a = t - 2 - k.words, i = t - 1 - k.words, v = t - k.words;
    SpillX87(st);
    SpillStack(st, a);
    int h = LoadOperand(st, a, kScratchMask);
    Pin(st, a);
    if (Entry(st, i).kind != KIND_CONST) LoadOperand(st, i, kScratchMask & ~(1u << h), false);
    Pin(st, i);
    for (int w = 0; w < k.words; ++w) Pin(st, v + w);
    uint32_t busy = RegistersOf(Entry(st, a)) | RegistersOf(Entry(st, i));
    for (int w = 0; w < k.words; ++w) busy |= RegistersOf(Entry(st, v + w));
    UnpinAll(st);
    Pin(st, a);
    Pin(st, i);
    // One more scratch register: for the length, then for value words that are not in a register.
    int s =
        PickRegister(st, kScratchMask & ~(RegistersOf(Entry(st, a)) | RegistersOf(Entry(st, i))));
    (void)busy;
    EmitBoundsCheck(st, h, i, s);
    int size = k.shift == 0 ? 1 : k.shift == 1 ? 2 : 4;
    for (int w = 0; w < k.words; ++w)
        StoreElementWord(st, ElementOperand(st, h, i, k.shift, 4 * w), v + w, s, size);
    FreeRegister(st, s);
    UnpinAll(st);
    DropEntries(st, 2 + k.words);
}

// new, anewarray and multianewarray through the resolving helpers: after the spills, the word
// (index << 16) | 1 and the method record are pushed as imm32 directly before the call, which
// the helpers patch 14 bytes before their return address.
void EmitResolvingAllocation(JitCompileState* st, uint32_t index, uintptr_t helper, int argBytes) {
    SpillStack(st, Top(st));
    EnsureRoom(st, 16);
    uint8_t* start = st->code.cursor;
    PushImm32(st, index << 16 | 1);
    PushImm32(st, MethodWord(st));
    EmitHelperCall(st, helper, argBytes);
    JIT_ASSERT(st->code.cursor - start == 15);  // one fixed unit: push, push, call
}

// The handle of a class constant resolved at compile time; 0 while it is not.
uint32_t ResolvedClass(JitCompileState* st, uint32_t index) {
    const JitConstantAccess& pool = st->method->pool;
    uint8_t tag = pool.tag(pool.ctx, index);
    if ((tag & 0x7F) != CP_CLASS || !(tag & CP_RESOLVED)) return 0;
    const uint32_t* words = pool.words(pool.ctx, index);
    return words ? words[0] : 0;
}

void GenTypeTest(JitCompileState* st, uint8_t op, uint32_t index) {
    uintptr_t helper = op == 0xC0 ? gJitSupport.checkCast : gJitSupport.instanceOf;
    if (uint32_t cls = ResolvedClass(st, index)) {  // push object and class
        PushTopDown(st, 1);
        PushImm32(st, cls);
        EmitHelperCall(st, helper, 8);
        ScratchResult(st, EAX);
        return;
    }
    uint8_t* site = EmitSite(st, gJitSupport.classDelayStub, 0, false);
    PushTopDown(st, 1);
    PushImm32(st, 1);
    NoteClassPlaceholder(st, site, index);
    EmitHelperCall(st, op == 0xC0 ? gJitSupport.checkCast : gJitSupport.instanceOf, 8);
    ScratchResult(st, EAX);
}

// The result of a call by its return letter.
void PushResult(JitCompileState* st, char ret) {
    switch (ret) {
        case 'V':
            return;
        case 'D':
            PushEntry(st, {KIND_FPU_TOP, 0, 8, 0, -1});
            PushEntry(st, {KIND_FPU_TOP, 0, 0, 0, -1});
            return;
        case 'F':
            PushEntry(st, {KIND_FPU_TOP, 0, 4, 0, -1});
            return;
        case 'J':
            ScratchResult(st, EAX);
            ScratchResult(st, EDX);
            return;
        default:
            ScratchResult(st, EAX);
            return;
    }
}

// cmp operand, 0; jne over; call ThrowNullPointer.
void GenNullCheck(JitCompileState* st, int i) {
    JitOperand e = Entry(st, i);
    if (e.kind == KIND_CONST) {
        if (e.value != 0) return;
    }
    if (e.kind == KIND_CONST || e.kind == KIND_FPU_TOP) {
        MakeMemoryResident(st, i);
        e = Entry(st, i);
    }
    EnsureRoom(st, 16);
    EmitAluImm(st, ALU_CMP, {e.kind, e.scale, 4, e.value, -1}, 0);
    EmitOp2(st, 0x75, 0);
    uint8_t* over = st->code.cursor;
    EmitCallAbsolute(st, gJitSupport.throwNullPointer);
    over[-1] = static_cast<uint8_t>(st->code.cursor - over);
}

// The null test of a receiver, left out for an unchanged `this` (a copy of local 0 in an instance
// method that never stores into it), which cannot be null.
void GenReceiverCheck(JitCompileState* st, int i) {
    if (st->receiverKept && Entry(st, i).local == 0) return;
    GenNullCheck(st, i);
}

// The call itself after the arguments were pushed: every other entry in memory, no scratch
// register in use.
void FinishCall(JitCompileState* st, int argBytes, char ret) {
    st->pushedBytes -= argBytes;
    Model(st)->pushedBytes = st->pushedBytes;
    ClearRegisterState(Model(st));
    PushResult(st, ret);
}

// The record of a resolved member reference; false while the constant is unresolved.
bool ResolvedMember(JitCompileState* st, uint32_t index, JitMemberInfo* out) {
    const JitConstantAccess& pool = st->method->pool;
    return pool.resolvedMember && pool.resolvedMember(pool.ctx, index, out) && out->className &&
           out->name && out->signature;
}

// op dst, src of the ALU family (register to register).
void EmitRegReg(JitCompileState* st, uint8_t opcode, int dst, int src) {
    EmitOp2(
        st, opcode,
        static_cast<uint8_t>(0xC0 | RegisterEncodingTable[src] << 3 | RegisterEncodingTable[dst]));
}

// Math.abs in place: integers with the sign mask (x ^ m) - m, floating values with fabs (the sign
// bit cleared, so abs(-0.0) is 0.0 and NaN stays NaN).
void GenAbsIntrinsic(JitCompileState* st, char type) {
    int t = Top(st);
    if (type == 'F' || type == 'D') {
        int size = type == 'F' ? 4 : 8;
        LoadToX87(st, t - size / 4, size);
        EmitOp2(st, 0xD9, 0xE1);  // fabs
        return;
    }
    if (type == 'I') {
        JitOperand& e = Entry(st, t - 1);
        if (e.kind == KIND_CONST) {
            if (e.value < 0) e.value = static_cast<int32_t>(0u - static_cast<uint32_t>(e.value));
            return;
        }
        int r = LoadOperand(st, t - 1, kScratchMask);
        Pin(st, t - 1);
        int m = PickRegister(st, kScratchMask & ~(1u << r));
        EmitMovRegReg(st, m, r);
        EmitShift(st, SHIFT_RIGHT_ARITH, m, 31);
        EmitRegReg(st, 0x31, r, m);  // xor r, m
        EmitRegReg(st, 0x29, r, m);  // sub r, m
        FreeRegister(st, m);
        UnpinAll(st);
        return;
    }
    JitOperand& low = Entry(st, t - 2);
    JitOperand& high = Entry(st, t - 1);
    if (low.kind == KIND_CONST && high.kind == KIND_CONST) {
        uint64_t v = uint64_t(uint32_t(high.value)) << 32 | uint32_t(low.value);
        if (static_cast<int64_t>(v) < 0) v = 0 - v;
        low.value = static_cast<int32_t>(static_cast<uint32_t>(v));
        high.value = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
        return;
    }
    int lo = LoadOperand(st, t - 2, kScratchMask);
    Pin(st, t - 2);
    int hi = LoadOperand(st, t - 1, kScratchMask & ~(1u << lo));
    Pin(st, t - 1);
    int m = PickRegister(st, kScratchMask & ~(1u << lo) & ~(1u << hi));
    EmitMovRegReg(st, m, hi);
    EmitShift(st, SHIFT_RIGHT_ARITH, m, 31);
    EmitRegReg(st, 0x31, lo, m);  // xor lo, m
    EmitRegReg(st, 0x31, hi, m);  // xor hi, m
    EmitRegReg(st, 0x29, lo, m);  // sub lo, m
    EmitRegReg(st, 0x19, hi, m);  // sbb hi, m
    FreeRegister(st, m);
    UnpinAll(st);
}

// A C library function of doubles: the arguments pushed as they lie on the operand stack (the
// first nearest the return address), removed by the caller; the result on the x87 stack.
void GenLibraryCall(JitCompileState* st, uintptr_t function, int words) {
    PushTopDown(st, words);
    EmitHelperCall(st, function, 0);
    EmitAddImm(st, ESP, 4 * words);
    st->pushedBytes -= 4 * words;
    RecordPushedBytes(st);
    PushResult(st, 'D');
}

// Static methods of java/lang/Math and System.arraycopy compiled without a call of the method:
// abs inline, the others through the C library or ArrayCopyHelper. False for any other method.
bool GenIntrinsic(JitCompileState* st, uint32_t index) {
    JitMemberInfo member;
    if (!ResolvedMember(st, index, &member)) return false;
    const char* sig = member.signature;
    if (!std::strcmp(member.className, "java/lang/System")) {
        if (std::strcmp(member.name, "arraycopy") != 0 ||
            std::strcmp(sig, "(Ljava/lang/Object;ILjava/lang/Object;II)V") != 0)
            return false;
        PushTopDown(st, 5);
        EmitHelperCall(st, gJitSupport.arrayCopy, 20);  // the helper removes its arguments
        return true;
    }
    if (std::strcmp(member.className, "java/lang/Math") != 0) return false;
    if (!std::strcmp(member.name, "abs")) {
        static const char* const kForms[4] = {"(I)I", "(J)J", "(F)F", "(D)D"};
        for (const char* form : kForms) {
            if (std::strcmp(sig, form) != 0) continue;
            GenAbsIntrinsic(st, form[1]);
            return true;
        }
        return false;
    }
    for (int k = 0; k < 13; ++k) {
        if (std::strcmp(member.name, kMathLibraryNames[k]) != 0) continue;
        bool two = !std::strcmp(member.name, "atan2") || !std::strcmp(member.name, "pow");
        if (std::strcmp(sig, two ? "(DD)D" : "(D)D") != 0) return false;
        GenLibraryCall(st, gJitSupport.mathLibrary[k], two ? 4 : 2);
        return true;
    }
    return false;
}

// A method whose static flag does not fit its instruction: the arguments dropped, then
// ThrowMethodStaticError(method, opcode), which raises IncompatibleClassChangeError.
void GenStaticMismatchCall(JitCompileState* st, uint8_t op, const JitMemberInfo& m, int all,
                           char ret) {
    DropEntries(st, all);
    SpillX87(st);
    PushOperand(st, ConstOperand(op));
    PushOperand(st, ConstOperand(static_cast<int32_t>(Address(m.record))));
    EmitHelperCall(st, gJitSupport.throwMethodStaticError, 8);
    PushPlaceholderResult(st, ret);
}

int ResultWords(char ret) {
    return ret == 'V' ? 0 : ret == 'J' || ret == 'D' ? 2 : 1;
}

// GenQuickInvoke: a callee whose body the virtual machine summarised (+0x50) as one field access
// or a bare return is compiled in place, without a call. Only where the callee is known
// (non-virtual, or a final method or class), its summary allows it (bit 24 clear), and the
// field resolves without running an initialiser. False when a call is needed.
bool GenQuickInvoke(JitCompileState* st, uint8_t op, const JitMemberInfo& m, int all, char ret) {
    uint32_t s = m.summary;
    if (s == 0 || (s & kNoInline)) return false;
    if (op == 0xB6 && !(m.access & (kAccFinal | kAccPrivate)) && !(m.classAccess & kAccFinal))
        return false;
    bool isStatic = (m.access & kAccStatic) != 0;
    uint32_t kind = s & 0xFF, byte1 = (s >> 8) & 0xFF, byte2 = (s >> 16) & 0xFF;
    if (kind == 0xDC) {  // return: byte 1 the argument words, byte 2 set to test the receiver
        if (static_cast<int>(byte1) != all || ret != 'V') return false;
        if (byte2 && !isStatic) GenReceiverCheck(st, Top(st) - all);
        DropEntries(st, all);
        return true;
    }
    const JitConstantAccess& pool = st->method->pool;
    JitMemberInfo f;
    if (!pool.calleeField || !pool.calleeField(pool.ctx, m.record, byte1 << 8 | byte2, &f) ||
        !f.signature)
        return false;
    bool wide = IsWide(f.signature);
    int words = wide ? 2 : 1;
    switch (kind) {
        case 0xD2:  // return a static field
        case 0xD4:
            if (!(f.access & kAccStatic) || !f.initialized || wide != (kind == 0xD4) ||
                ResultWords(ret) != words)
                return false;
            if (!isStatic) GenReceiverCheck(st, Top(st) - all);
            DropEntries(st, all);
            GenResolvedStatic(st, true, StaticAddress(f), wide);
            return true;
        case 0xE3:  // return this.field
            if ((f.access & kAccStatic) || isStatic || all != 1 || ResultWords(ret) != words)
                return false;
            GenResolvedGetField(st, f.value, wide);
            return true;
        case 0xE4:  // this.field = argument
            if ((f.access & kAccStatic) || isStatic || all != 1 + words || ret != 'V') return false;
            if ((f.access & kAccFinal) && f.declaringClass != m.declaringClass) return false;
            GenResolvedPutField(st, f.value, words);
            return true;
        default:
            return false;
    }
}

// A call of a method resolved at compile time. A virtual call loads the receiver's method table
// (a null receiver faults there; an array receiver of a java/lang/Object method gets Object's
// table from VirtualMethodTableStub) and calls through its slot; a non-virtual call (private
// methods and constructors too) names the method record after testing an instance receiver.
void GenResolvedCall(JitCompileState* st, uint8_t op, const JitMemberInfo& m, int all, char ret) {
    bool isStatic = (m.access & kAccStatic) != 0;
    bool isVirtual = op == 0xB6 && !(m.access & kAccPrivate) && m.name[0] != '<';
    if (!isVirtual && !isStatic) GenReceiverCheck(st, Top(st) - all);
    PushTopDown(st, all);
    SpillStack(st, Top(st));
    EnsureRoom(st, 40);
    if (isVirtual) {
        EmitOp3(st, 0x8B, 0x14, 0x24);          // mov edx, [esp]: the receiver
        EmitLoad(st, EDX, MemOperand(EDX, 4));  // its method table (null faults here)
        if (!std::strcmp(m.className, "java/lang/Object"))
            EmitCallAbsolute(st, gJitSupport.virtualMethodTableStub);
        EmitLoad(st, EDX, MemOperand(EDX, static_cast<int32_t>(4 + 4 * m.value)));
    } else {
        EmitOpImm32(st, 0xBA, static_cast<int32_t>(Address(m.record)));  // mov edx, method
    }
    EmitOpImm32(st, 0xB9, static_cast<int32_t>(MethodWord(st)));  // mov ecx, caller
    EmitOp3(st, 0xFF, 0x52, 0x44);                                // call [edx + 0x44]
    FinishCall(st, 4 * all, ret);
}

// invokeinterface: the arguments, then push the caller's record, the interface method (resolved,
// or a placeholder its delay-stub site fills) and, as one fixed unit, push 0 (the site's cache
// word, which InterfaceCallStub patches 9 bytes before its return address) and the call.
void GenInterfaceCall(JitCompileState* st, uint32_t index, int all, char ret) {
    JitMemberInfo m;
    bool resolved = ResolvedMember(st, index, &m);
    uint8_t* site = resolved ? nullptr : EmitSite(st, gJitSupport.interfaceDelayStub, 0, false);
    PushTopDown(st, all);
    SpillStack(st, Top(st));
    EnsureRoom(st, 24);
    PushImm32(st, MethodWord(st));
    PushImm32(st, resolved ? Address(m.record) : 1);
    if (!resolved) NoteClassPlaceholder(st, site, index);
    uint8_t* unit = st->code.cursor;
    PushImm32(st, 0);  // this site's cache word
    EmitCallAbsolute(st, gJitSupport.interfaceCallStub);
    JIT_ASSERT(st->code.cursor - unit == 10);
    FinishCall(st, 4 * all + 12, ret);
}

void GenInvoke(JitCompileState* st, uint8_t op, uint32_t index) {
    char ret = 'V';
    int words = ArgumentWords(st, Signature(st, op, index), &ret);
    bool isStatic = op == 0xB8;
    int all = words + (isStatic ? 0 : 1);
    NeedEntries(st, all, ResultWords(ret));
    if (isStatic && GenIntrinsic(st, index)) return;
    if (op == 0xB9) {
        GenInterfaceCall(st, index, all, ret);
        return;
    }
    JitMemberInfo m;
    if (ResolvedMember(st, index, &m) && !(m.classAccess & kAccInterface)) {
        if (((m.access & kAccStatic) != 0) != isStatic) {  // CheckMemberForOpcode
            GenStaticMismatchCall(st, op, m, all, ret);
            return;
        }
        // A static method of a class not yet initialised goes through a site, whose stub
        // initialises the class at the first call.
        if (!isStatic || m.initialized) {
            if (!GenQuickInvoke(st, op, m, all, ret)) GenResolvedCall(st, op, m, all, ret);
            return;
        }
    }
    // A non-virtual call of an instance method tests its receiver (a private method called
    // through null must throw, as an interpreted call does).
    if (op == 0xB7) GenReceiverCheck(st, Top(st) - all);
    uint8_t* site = EmitSite(st, gJitSupport.methodDelayStub, uint32_t(op) << 16 | index, true);
    PushTopDown(st, all);
    SpillStack(st, Top(st));
    EnsureRoom(st, 32);
    if (op == 0xB6) {
        EmitOp3(st, 0x8B, 0x14, 0x24);          // mov edx, [esp]: the receiver
        EmitLoad(st, EDX, MemOperand(EDX, 4));  // its method table (null faults here)
        EmitCallAbsolute(st, gJitSupport.virtualMethodTableStub);
        EmitLoad(st, EDX, MemOperand(EDX, kWideDisplacement));
        NotePlaceholder(st, site, 0);
    } else {
        EmitOpImm32(st, 0xBA, 1);  // mov edx, method record
        NotePlaceholder(st, site, 0);
    }
    EmitOpImm32(st, 0xB9, static_cast<int32_t>(MethodWord(st)));  // mov ecx, caller
    EmitOp3(st, 0xFF, 0x52, 0x44);                                // call [edx + 0x44]
    FinishCall(st, 4 * all, ret);
}

// invokeignored_quick and the trivial return: the argument words dropped, the receiver tested
// when asked.
void GenIgnoredCall(JitCompileState* st, int words, bool check) {
    NeedEntries(st, words, 0);
    if (check && words > 0) GenReceiverCheck(st, Top(st) - words);
    DropEntries(st, words);
}

}  // namespace

int TranslateObjectInstruction(JitCompileState* st, uint32_t pc) {
    const uint8_t* code = st->method->code;
    uint8_t op = code[pc];
    if (op >= 0x2E && op <= 0x35) {
        NeedEntries(st, 2, KindOf(op).words);
        GenArrayLoad(st, op);
        return 1;
    }
    if (op >= 0x4F && op <= 0x56) {
        NeedEntries(st, 2 + KindOf(op).words, 0);
        GenArrayStore(st, op);
        return 1;
    }
    // The quick forms name resolved constants as their standard forms do and compile alike;
    // getfield_quick and its kin carry the field's offset in words in their first operand byte.
    switch (op) {
        case 0xCE:  // getfield_quick
        case 0xD0:  // getfield2_quick
            NeedEntries(st, 1, op == 0xD0 ? 2 : 1);
            GenResolvedGetField(st, 4u * code[pc + 1], op == 0xD0);
            return 1;
        case 0xCF:  // putfield_quick
        case 0xD1:  // putfield2_quick
            NeedEntries(st, op == 0xD1 ? 3 : 2, 0);
            GenResolvedPutField(st, 4u * code[pc + 1], op == 0xD1 ? 2 : 1);
            return 1;
        case 0xD2:  // getstatic_quick, getstatic2_quick
        case 0xD4:
            op = 0xB2;
            break;
        case 0xD3:  // putstatic_quick, putstatic2_quick
        case 0xD5:
            op = 0xB3;
            break;
        case 0xE3:
            op = 0xB4;
            break;
        case 0xE4:
            op = 0xB5;
            break;
        case 0xD7:  // invokenonvirtual_quick
        case 0xD8:  // invokesuper_quick: the method record its constant resolved to
            op = 0xB7;
            break;
        case 0xD9:
            op = 0xB8;
            break;
        case 0xDA:
            op = 0xB9;
            break;
        case 0xE2:  // invokevirtual_quick_w
            op = 0xB6;
            break;
        case 0xDC:  // invokeignored_quick: argument words, then whether to test the receiver
            GenIgnoredCall(st, code[pc + 1], code[pc + 2] != 0);
            return 1;
        case 0xDD:
            op = 0xBB;
            break;
        case 0xDE:
            op = 0xBD;
            break;
        case 0xDF:
            op = 0xC5;
            break;
        case 0xE0:
            op = 0xC0;
            break;
        case 0xE1:
            op = 0xC1;
            break;
        case 0xE5:  // nonnull_quick: tests and drops the reference
            GenIgnoredCall(st, 1, true);
            return 1;
        default:
            break;
    }
    uint32_t index = U2(st, pc + 1);
    switch (op) {
        case 0xB2:
        case 0xB3:
        case 0xB4:
        case 0xB5:
            GenField(st, op, index);
            return 1;
        case 0xB6:
        case 0xB7:
        case 0xB8:
        case 0xB9:
            GenInvoke(st, op, index);
            return 1;
        case 0xBB:  // new
            NeedEntries(st, 0, 1);
            EmitResolvingAllocation(st, index, gJitSupport.newObjectResolve, 8);
            ScratchResult(st, EAX);
            return 1;
        case 0xBC:  // newarray
            NeedEntries(st, 1, 1);
            PushTopDown(st, 1);
            PushOperand(st, ConstOperand(code[pc + 1]));
            EmitHelperCall(st, gJitSupport.newArray, 8);
            ScratchResult(st, EAX);
            return 1;
        case 0xBD:  // anewarray: push length and class (or the resolving form's operands)
            NeedEntries(st, 1, 1);
            PushTopDown(st, 1);
            if (uint32_t cls = ResolvedClass(st, index)) {
                PushImm32(st, cls);
                EmitHelperCall(st, gJitSupport.newObjectArray, 8);
            } else {
                EmitResolvingAllocation(st, index, gJitSupport.newObjectArrayResolve, 12);
            }
            ScratchResult(st, EAX);
            return 1;
        case 0xC5: {  // multianewarray: the caller removes the arguments
            int dims = code[pc + 3];
            if (dims < 1) JitRaiseFault(JIT_BAD_BYTECODE_FAULT);
            NeedEntries(st, dims, 1);
            PushTopDown(st, dims);
            SpillStack(st, Top(st));
            PushOperand(st, ConstOperand(dims));
            int removed;
            if (uint32_t cls = ResolvedClass(st, index)) {
                PushImm32(st, cls);
                EmitHelperCall(st, gJitSupport.newMultiArray, 0);
                removed = 8 + 4 * dims;
            } else {
                EmitResolvingAllocation(st, index, gJitSupport.newMultiArrayResolve, 0);
                removed = 12 + 4 * dims;
            }
            EmitAddImm(st, ESP, removed);
            st->pushedBytes -= removed;
            RecordPushedBytes(st);
            ScratchResult(st, EAX);
            return 1;
        }
        case 0xC0:
        case 0xC1:
            NeedEntries(st, 1, 1);
            GenTypeTest(st, op, index);
            return 1;
        default:
            Fail(st, "Translation to machine code not available");
    }
    return 0;
}

}  // namespace jit
