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
    int s = PickRegister(st, kScratchMask & ~RegistersOf(Entry(st, a)) & ~RegistersOf(Entry(st, i)));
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
    int s = PickRegister(st, kScratchMask & ~(RegistersOf(Entry(st, a)) | RegistersOf(Entry(st, i))));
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

void GenTypeTest(JitCompileState* st, uint8_t op, uint32_t index) {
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
    EmitOp2(st, opcode,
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

void GenInvoke(JitCompileState* st, uint8_t op, uint32_t index) {
    char ret = 'V';
    int words = ArgumentWords(st, Signature(st, op, index), &ret);
    bool isStatic = op == 0xB8;
    int all = words + (isStatic ? 0 : 1);
    NeedEntries(st, all, ret == 'V' ? 0 : ret == 'J' || ret == 'D' ? 2 : 1);
    if (isStatic && GenIntrinsic(st, index)) return;
    if (op == 0xB9) {
        uint8_t* site = EmitSite(st, gJitSupport.interfaceDelayStub, 0, false);
        PushTopDown(st, all);
        SpillStack(st, Top(st));
        EnsureRoom(st, 24);
        PushImm32(st, MethodWord(st));
        PushImm32(st, 1);
        NoteClassPlaceholder(st, site, index);
        uint8_t* unit = st->code.cursor;
        PushImm32(st, 0);  // this site's cache word
        EmitCallAbsolute(st, gJitSupport.interfaceCallStub);
        JIT_ASSERT(st->code.cursor - unit == 10);
        FinishCall(st, 4 * all + 12, ret);
        return;
    }
    // A non-virtual call of an instance method tests its receiver (a private method called
    // through null must throw, as an interpreted call does).
    if (op == 0xB7) GenNullCheck(st, Top(st) - all);
    uint8_t* site = EmitSite(st, gJitSupport.methodDelayStub, uint32_t(op) << 16 | index, true);
    PushTopDown(st, all);
    SpillStack(st, Top(st));
    EnsureRoom(st, 32);
    if (op == 0xB6) {
        EmitOp3(st, 0x8B, 0x14, 0x24);                    // mov edx, [esp]: the receiver
        EmitLoad(st, EDX, MemOperand(EDX, 4));            // its method table (null faults here)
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

}  // namespace

int TranslateObjectInstruction(JitCompileState* st, uint32_t pc) {
    uint8_t op = st->method->code[pc];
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
    switch (op) {
        case 0xB2:
        case 0xB3:
        case 0xB4:
        case 0xB5:
            GenField(st, op, U2(st, pc + 1));
            return 1;
        case 0xB6:
        case 0xB7:
        case 0xB8:
        case 0xB9:
            GenInvoke(st, op, U2(st, pc + 1));
            return 1;
        case 0xBB:  // new
            NeedEntries(st, 0, 1);
            EmitResolvingAllocation(st, U2(st, pc + 1), gJitSupport.newObjectResolve, 8);
            ScratchResult(st, EAX);
            return 1;
        case 0xBC:  // newarray
            NeedEntries(st, 1, 1);
            PushTopDown(st, 1);
            PushOperand(st, ConstOperand(st->method->code[pc + 1]));
            EmitHelperCall(st, gJitSupport.newArray, 8);
            ScratchResult(st, EAX);
            return 1;
        case 0xBD:  // anewarray
            NeedEntries(st, 1, 1);
            PushTopDown(st, 1);
            EmitResolvingAllocation(st, U2(st, pc + 1), gJitSupport.newObjectArrayResolve, 12);
            ScratchResult(st, EAX);
            return 1;
        case 0xC5: {  // multianewarray: the caller removes the arguments
            int dims = st->method->code[pc + 3];
            if (dims < 1) JitRaiseFault(JIT_BAD_BYTECODE_FAULT);
            NeedEntries(st, dims, 1);
            PushTopDown(st, dims);
            SpillStack(st, Top(st));
            PushOperand(st, ConstOperand(dims));
            EmitResolvingAllocation(st, U2(st, pc + 1), gJitSupport.newMultiArrayResolve, 0);
            EmitAddImm(st, ESP, 12 + 4 * dims);
            st->pushedBytes -= 12 + 4 * dims;
            Model(st)->pushedBytes = st->pushedBytes;
            ScratchResult(st, EAX);
            return 1;
        }
        case 0xC0:
        case 0xC1:
            NeedEntries(st, 1, 1);
            GenTypeTest(st, op, U2(st, pc + 1));
            return 1;
        default:
            Fail(st, "Translation to machine code not available");
    }
    return 0;
}

}  // namespace jit
