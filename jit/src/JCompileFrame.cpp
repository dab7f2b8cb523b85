// JCompileFrame.cpp: register allocation of locals, the frame layout, the method's prologue and
// its shared epilogue.
#include <cstring>

#include "JCompSup.h"
#include "JitOpcodes.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

namespace {

// Decides where each local of a method lives and emits the x86 code that builds and tears down its
// stack frame. TranslateCompiledMethod runs the steps in order: AllocateRegisters turns localKinds
// into homes, the prologue and epilogue read those homes together with savedSize and localSize,
// and the body is translated in between. From esp upward a finished frame holds the scratch area,
// the operand stack slots, the locals in memory, the saved registers or frame record, the return
// address and the incoming arguments. A negative home is a negated register number; any other home
// is an offset from esp.
constexpr uint32_t ACC_STATIC = 0x0008;
constexpr uint32_t ACC_SYNCHRONIZED = 0x0020;
constexpr int kLocalRegisters[4] = {EBX, ESI, EDI, EBP};

uint32_t Low32(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Nonzero when an instruction stores into local 0 (any type, wide forms included).
bool StoresLocal0(const JitMethodView* m) {
    for (uint32_t pc = 0; pc < m->codeLength;) {
        uint8_t op = m->code[pc];
        uint32_t n = InstructionLength(m->code, m->codeLength, pc);
        // An instruction whose length can't be determined ends the scan with the cautious answer,
        // that local 0 is written.
        if (n == 0) return true;
        // The short stores form five groups of four opcodes, one group per type, so offsets 0, 4,
        // 8, 12 and 16 are the ones that name local 0.
        if (op >= OP_ISTORE_0 && op < OP_ISTORE_0 + 20 && (op - OP_ISTORE_0) % 4 == 0) return true;
        if (op >= OP_ISTORE && op <= OP_ASTORE && m->code[pc + 1] == 0) return true;
        if (op == OP_IINC && m->code[pc + 1] == 0) return true;
        if (op == OP_WIDE) {
            uint8_t inner = m->code[pc + 1];
            if (((inner >= OP_ISTORE && inner <= OP_ASTORE) || inner == OP_IINC) &&
                ReadU16(m->code + pc + 2) == 0)
                return true;
        }
        pc += n;
    }
    return false;
}

// Works only after AllocateRegisters has replaced the kinds by homes; a home of -r sets bit r.
uint32_t UsedRegisterMask(JitCompileState* st) {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < st->method->localWords; ++i)
        if (st->localKinds[i] < 0) mask |= 1u << -st->localKinds[i];
    return mask;
}

// Maps the character after ')' to 0 for int-like and reference results, 1 long, 2 float, 3 double,
// 4 void; "(I)J" gives 1. A signature without ')' counts as void.
int ReturnCode(const char* signature) {
    const char* close = std::strchr(signature, ')');
    char c = close ? close[1] : 'V';
    return c == 'J' ? 1 : c == 'F' ? 2 : c == 'D' ? 3 : c == 'V' ? 4 : 0;
}

void PushImmediate(JitCompileState* st, int32_t v) {
    // The two-byte form sign-extends its operand, so 127 fits it and 128 needs the five-byte form.
    if (v >= -128 && v <= 127) {
        EmitOp2(st, 0x6A, static_cast<uint8_t>(v));
    } else {
        EmitOpImm32(st, 0x68, v);
    }
}

// push dword [esp + disp]
void PushStackWord(JitCompileState* st, int32_t disp) {
    // push computes its address before it lowers esp, so disp counts from esp as it was before the
    // push.
    EmitOpModRM(st, 0xFF, 0x30, ESP, disp);
}

}  // namespace

int AllocateRegisters(JitCompileState* st) {
    const JitMethodView* m = st->method;
    uint32_t n = m->localWords;
    int32_t* kinds = st->localKinds;
    int32_t* weights = st->localWeights;
    bool isStatic = (m->access & ACC_STATIC) != 0;
    bool sync = (m->access & ACC_SYNCHRONIZED) != 0;
    st->frameRecord = sync || m->catchCount > 0;
    // A synchronized method that stores into local 0 keeps the receiver in its incoming word for
    // the monitor; local 0 then lives elsewhere.
    bool storesLocal0 = n > 0 && StoresLocal0(m);
    st->monitorHome = sync && !isStatic && storesLocal0;
    // Local 0 then holds the receiver, never null, wherever it is loaded.
    st->receiverKept = !isStatic && n > 0 && !storesLocal0;

    uint32_t candidates = 0;
    for (uint32_t i = 0; i < n; ++i) {
        bool arg = i < m->argWords;
        // An argument already has a home in its incoming word, so it needs a weight above 1024 to
        // earn a register; any other local needs only 1.
        bool qualifies = kinds[i] != LOCAL_MEMORY &&
                         (arg ? weights[i] > 1024 : weights[i] >= 1);
        if (qualifies) {
            ++candidates;
        } else {
            weights[i] = 0;
        }
    }
    int assigned[4] = {-1, -1, -1, -1};
    // With more than four candidates the heaviest win, ties going to the lower index. A chosen
    // local's weight is zeroed, so what stays nonzero afterwards marks the candidates left over.
    if (candidates > 4) {
        for (int r = 0; r < 4; ++r) {
            int best = -1;
            for (uint32_t i = 0; i < n; ++i)
                if (weights[i] > 0 && (best < 0 || weights[i] > weights[best])) best = int(i);
            if (best < 0) break;
            assigned[r] = best;
            weights[best] = 0;
        }
    } else {
        int r = 0;
        for (uint32_t i = 0; i < n && r < 4; ++i) {
            if (weights[i] > 0) {
                assigned[r++] = int(i);
                weights[i] = 0;
            }
        }
    }
    // The fourth register, EBP, never holds a reference. The reference trades places with the
    // first non-reference among the other three; failing that, the heaviest leftover non-reference
    // takes EBP, or EBP stays unused and the reference goes to memory.
    if (assigned[3] >= 0 && kinds[assigned[3]] == LOCAL_REFERENCE) {
        int swap = -1;
        for (int r = 0; r < 3 && swap < 0; ++r)
            if (kinds[assigned[r]] != LOCAL_REFERENCE) swap = r;
        if (swap >= 0) {
            int t = assigned[swap];
            assigned[swap] = assigned[3];
            assigned[3] = t;
        } else {
            int best = -1;
            for (uint32_t i = 0; i < n; ++i)
                if (weights[i] > 0 && kinds[i] != LOCAL_REFERENCE &&
                    (best < 0 || weights[i] > weights[best]))
                    best = int(i);
            assigned[3] = best;
        }
    }
    int32_t scratch = st->info->scratchSize;
    int32_t next = scratch + 4 * static_cast<int32_t>(m->maxStack);
    int registers = 0;
    // This overwrites the kinds that the register choice reads, so the choice must be complete by
    // now.
    for (uint32_t i = 0; i < n; ++i) kinds[i] = 0x7FFFFFFF;  // not yet placed
    for (int r = 0; r < 4; ++r) {
        if (assigned[r] < 0) continue;
        kinds[assigned[r]] = -kLocalRegisters[r];
        ++registers;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (kinds[i] != 0x7FFFFFFF) continue;
        // Arguments without a register stay where the caller pushed them, except a local 0 whose
        // incoming word is reserved for the monitor.
        bool inWord = i < m->argWords && !(i == 0 && st->monitorHome);
        if (!inWord) {
            kinds[i] = next;
            next += 4;
        }
    }
    int32_t f2 = next;
    // With a frame record, the prologue's eight pushes and the return address make 36 bytes;
    // without one, it is the return address plus one word per register used. Incoming words can be
    // placed only now that both sizes are final: with f2 = 12 and one register, f1 is 8 and
    // argument 0 sits at esp + 20.
    int32_t f1 = st->frameRecord ? 36 : 4 + 4 * registers;
    for (uint32_t i = 0; i < n; ++i)
        if (kinds[i] == 0x7FFFFFFF) kinds[i] = f2 + f1 + 4 * static_cast<int32_t>(i);
    st->info->savedSize = f1;
    st->info->localSize = f2;
    // Added to the address stored in fs:[0], this gives the esp that the method body runs with:
    // the state and method words (8 bytes) and the local area lie below the record.
    st->info->handlerOffset = st->frameRecord ? -f2 - 8 : 0;
    return 1;
}

int GenPrologue(JitCompileState* st) {
    const JitMethodView* m = st->method;
    CompiledCodeInfo* info = st->info;
    int32_t f1 = info->savedSize;
    int32_t f2 = info->localSize;
    // Changes nothing but the flags; it places the method's address in the code as an immediate.
    EmitOpImm32(st, 0xA9, static_cast<int32_t>(Low32(m->method)));  // test eax, method
    uint32_t used = UsedRegisterMask(st);
    if (st->frameRecord) {
        EmitByte(st, 0x53);
        EmitByte(st, 0x56);
        EmitByte(st, 0x57);
        // The zero in eax serves as the address of fs:[0] in the next steps and as a one-byte push
        // of state 0.
        EmitOp2(st, 0x33, 0xC0);  // xor eax, eax
        EmitByte(st, 0x55);
        EmitOpImm32(st, 0x68, static_cast<int32_t>(gJitSupport.compiledFrameHandler));
        EmitOp3(st, 0x64, 0xFF, 0x30);  // push dword fs:[eax]
        // Installed only after handler and previous link are both on the stack, so the record is
        // complete once it becomes visible.
        EmitOp3(st, 0x64, 0x89, 0x20);  // mov fs:[eax], esp
        int32_t state = st->firstBlock->tryState;
        if (state == 0) {
            EmitByte(st, 0x50);
        } else {
            EmitOpImm32(st, 0x68, state);
        }
        EmitByte(st, 0x52);  // push edx: the method record
    } else {
        for (int r : kLocalRegisters)
            if (used & (1u << r)) EmitByte(st, static_cast<uint8_t>(0x50 + RegisterEncodingTable[r]));
    }
    // The local area isn't reserved yet, so argument i is at f1 + 4 * i here, without f2.
    for (uint32_t i = 0; i < m->argWords && i < m->localWords; ++i) {
        int32_t home = st->localKinds[i];
        if (home < 0) EmitLoad(st, -home, MemOperand(ESP, f1 + 4 * static_cast<int32_t>(i)));
    }
    // Windows grows the stack one guard page at a time, so a large frame must touch its pages in
    // order. Each step lowers esp by 4092 and pushes a word, 4096 bytes in all.
    if (f2 >= 4096) {
        int32_t pages = f2 / 4096;
        int32_t done;
        if (pages > 1) {
            EmitByte(st, 0x50);  // push eax
            EmitOpImm32(st, 0xB8, pages);
            uint8_t* loop = st->code.cursor;
            EmitAddImm(st, ESP, -4092);
            EmitByte(st, 0x50);
            EmitByte(st, 0x48);  // dec eax
            // The displacement counts from the end of the two-byte jnz. The flags it tests are
            // those of dec eax.
            int32_t back = static_cast<int32_t>(loop - (st->code.cursor + 2));
            EmitOp2(st, 0x75, static_cast<uint8_t>(back));
            // The loop used eax as its counter; its saved value now lies 4096 * pages above esp.
            EmitLoad(st, EAX, MemOperand(ESP, 4096 * pages));
            done = 4096 * pages + 4;
        } else {
            EmitAddImm(st, ESP, -4092);
            EmitByte(st, 0x50);
            done = 4096;
        }
        // For f2 = 10000 the loop covers 8196 bytes and 1804 remain. For f2 = 8192 it has gone 4
        // too far, and this raises esp by 4.
        EmitAddImm(st, ESP, -(f2 - done));
    } else {
        EmitAddImm(st, ESP, -f2);
    }
    if (st->monitorHome && st->localKinds[0] >= 0) {
        // local 0 lives in a slot of its own: copy the receiver there.
        EmitLoad(st, EAX, MemOperand(ESP, f2 + f1));
        EmitStore(st, MemOperand(ESP, st->localKinds[0]), EAX);
    }
    if (m->access & ACC_SYNCHRONIZED) {
        if (m->access & ACC_STATIC) {
            EmitOpImm32(st, 0x68, static_cast<int32_t>(Low32(m->classHandle)));
        } else {
            PushStackWord(st, f2 + f1);  // the receiver's incoming word
        }
        EmitCallAbsolute(st, gJitSupport.monitorEnter);
    }
    // No jump emitted before this point may be removed later by BranchFixups.
    MarkFixedPosition(st);
    return 1;
}

int GenEpilogue(JitCompileState* st) {
    st->pushedBytes = 0;
    JitBlock& exit = st->exitBlock;
    uintptr_t a = reinterpret_cast<uintptr_t>(exit.chainThroughStore);
    uintptr_t b = reinterpret_cast<uintptr_t>(exit.chainAfterStore);
    if (!a && !b) return 1;  // no return reaches the exit
    // The chain with the later jump goes first. Only a jump ending exactly at the cursor can be
    // dropped, and the first BranchFixups call fixes the position, so in the other order that jump
    // would stay.
    if (a > b) {
        BranchFixups(st, &exit.chainThroughStore);
        BranchFixups(st, &exit.chainAfterStore);
    } else {
        BranchFixups(st, &exit.chainAfterStore);
        BranchFixups(st, &exit.chainThroughStore);
    }
    const JitMethodView* m = st->method;
    CompiledCodeInfo* info = st->info;
    int32_t f1 = info->savedSize;
    int32_t f2 = info->localSize;
    if (m->access & ACC_SYNCHRONIZED) {
        // At the helper's entry its return address and two arguments take 12 bytes, so f2 + 12
        // leads from its esp to the method word the prologue pushed last.
        PushImmediate(st, f2 + 12);
        if (m->access & ACC_STATIC) {
            EmitOpImm32(st, 0x68, static_cast<int32_t>(Low32(m->classHandle)));
        } else {
            // The extra 4 accounts for the immediate just pushed.
            PushStackWord(st, 4 + f2 + f1);
        }
        EmitCallAbsolute(st, gJitSupport.monitorExit);
        // The call may destroy the result registers, so the result is reloaded from operand stack
        // slot 0. The offsets assume that the helper has popped its arguments.
        int32_t slot = info->scratchSize;
        switch (ReturnCode(m->signature)) {
            case 0:
                EmitLoad(st, EAX, MemOperand(ESP, slot));
                break;
            case 1:
                EmitLoad(st, EAX, MemOperand(ESP, slot));
                EmitLoad(st, EDX, MemOperand(ESP, slot + 4));
                break;
            case 2:
                EmitFpuLoad(st, MemOperand(ESP, slot, 4));
                break;
            case 3:
                EmitFpuLoad(st, MemOperand(ESP, slot, 8));
                break;
            default:
                break;
        }
    }
    if (st->frameRecord) {
        // Skips the local area and the method and state words, leaving esp at the previous link;
        // the pops then mirror the prologue's pushes.
        EmitAddImm(st, ESP, f2 + 8);
        EmitOp3(st, 0x64, 0x8F, 0x05);  // pop dword fs:[0]
        for (int k = 0; k < 4; ++k) EmitByte(st, 0x00);
        EmitByte(st, 0x59);  // pop ecx
        EmitByte(st, 0x5D);
        EmitByte(st, 0x5F);
        EmitByte(st, 0x5E);
        EmitByte(st, 0x5B);
    } else {
        EmitAddImm(st, ESP, f2);
        uint32_t used = UsedRegisterMask(st);
        for (int k = 3; k >= 0; --k)
            if (used & (1u << kLocalRegisters[k]))
                EmitByte(st, static_cast<uint8_t>(0x58 + RegisterEncodingTable[kLocalRegisters[k]]));
    }
    uint32_t words = m->argWords;
    if (words) {
        // The callee removes its arguments: three words give C2 0C 00.
        EmitByte(st, 0xC2);
        EmitByte(st, static_cast<uint8_t>(4 * words));
        EmitByte(st, static_cast<uint8_t>((4 * words) >> 8));
    } else {
        EmitByte(st, 0xC3);
    }
    return 1;
}

// Returns 0 as soon as one step does. The order matters, since each step uses what the earlier
// ones stored in st.
int TranslateCompiledMethod(JitCompileState* st) {
    if (!(AllocateRegisters(st) && GenPrologue(st) && TranslateMethod(st) && GenEpilogue(st)))
        return 0;
    // The push map follows the instructions.
    st->codeEnd = st->code.cursor;
    while ((st->code.cursor - st->code.start) % 4) EmitByte(st, 0xCC);
    // Each pair is a code offset and a pushed byte count, written low byte first after padding to
    // a multiple of four; 13 bytes of code get 3 bytes of padding.
    for (uint32_t i = 0; i < 2 * st->pushMapCount; ++i)
        for (int k = 0; k < 4; ++k) EmitByte(st, static_cast<uint8_t>(st->pushMap[i] >> (8 * k)));
    st->info->pushMapCount = static_cast<int32_t>(st->pushMapCount);
    return 1;
}

}  // namespace jit
