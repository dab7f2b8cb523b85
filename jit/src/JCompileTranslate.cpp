// JCompileTranslate.cpp: the translation loop: the block protocol, the per-instruction checks and
// the dispatch of every opcode, with the loads, stores, stack operations, returns, subroutines and
// monitor and throw calls.
#include <cstring>
#include <initializer_list>

#include "JCompSup.h"
#include "JitFault.h"
#include "JitOpcodes.h"
#include "JitPanic.h"
#include "JitTranslate.h"

namespace jit {

// Turns bytecode blocks into x86 machine code while modelling the operand stack as descriptors, so
// that many pushes, copies and swaps only edit the model and a value moves when something needs
// it. TranslateMethod walks the block list: StartBlock takes or builds the model and binds pending
// jumps, TranslateInstruction dispatches opcodes, and EndBlock passes the model on to a successor.
// All of them share JitCompileState, above all its current model, code cursor, try state and the
// pushed byte count that corrects stack-pointer operands. An entry naming a local must be spilled
// before that local's memory is overwritten.
const uint32_t gJitFloatConstants[7] = {0x00000000u, 0x3F800000u, 0x40000000u, 0, 0,
                                         0,           0x3FF00000u};

namespace {

// Operand kinds 0 to 6 are register numbers themselves, which is why other code compares a kind
// directly with EAX or EDX.
bool IsReg(const JitOperand& e) {
    return e.kind >= 0 && e.kind < 7;
}

// Keeps the low 32 bits, which are the whole address on 32-bit x86.
uint32_t Low32(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

JitOperand AbsWord(const void* p) {
    return AbsOperand(static_cast<int32_t>(Low32(p)));
}

[[noreturn]] void Fail(JitCompileState* st, const char* message) {
    st->message = message;
    JitRaiseFault(JIT_MESSAGE_FAULT);
}


// Passes the model to the successors. The branch target is served first: it gets a copy if a
// fall-through block still needs the model, otherwise the model itself. A model that neither
// successor took over is freed here.
void EndBlock(JitCompileState* st, JitBlock* b) {
    JitStackModel* m = Model(st);
    if (!m) return;
    m->pushedBytes = st->pushedBytes;
    JitBlock* ft = b->fallThrough;
    if (ft && (ft->flags & MAP_PLACEHOLDER)) ft = nullptr;  // switch cases are handed their own
    HandModel(st, b->branch, ft != nullptr);
    bool kept = b->branch && b->branch->stackModel == m;
    if (ft) {
        // These spills are emitted after the branch, so only the falling path runs them, and the
        // branch target's copy already describes the state before them. A block with depthDelta of
        // 1 or more starts with no register state, so its values must all be in memory by now.
        SpillX87(st);
        if (ft->depthDelta >= 1) SpillAll(st);
        if (!ft->codeAfterStore && !ft->stackModel) {
            ft->stackModel = m;
            kept = true;
        }
    }
    if (!kept) FreeModel(st, m);
    st->stackModel = nullptr;
}

// The slot of the frame record's state word, relative to the current stack pointer.
JitOperand StateWord(JitCompileState* st, int extra) {
    return MemOperand(ESP, st->info->localSize + 4 + extra);  // corrected by the pushed bytes
}

// True for a block that is only a return, or a pop followed by a return. The length test keeps the
// second read inside the method.
bool StartsWithReturn(JitCompileState* st, uint32_t pc) {
    const uint8_t* code = st->method->code;
    if (code[pc] == OP_RETURN) return true;
    return code[pc] == 0x57 && pc + 1 < st->codeLength && code[pc + 1] == OP_RETURN;
}

// Local index of an astore form at pc, or -1; *length receives its length.
int AstoreLocal(const uint8_t* code, uint32_t pc, uint32_t* length) {
    uint8_t op = code[pc];
    if (op == OP_ASTORE) {
        *length = 2;
        return code[pc + 1];
    }
    if (op >= OP_ASTORE_0 && op <= OP_ASTORE_3) {
        *length = 1;
        return op - OP_ASTORE_0;
    }
    if (op == OP_WIDE && code[pc + 1] == OP_ASTORE) {
        *length = 4;
        return static_cast<int>(ReadU16(code + pc + 2));
    }
    // The length is left unwritten here, so callers may use it only when the answer is not
    // negative.
    return -1;
}

// Starts a block; answers the pc to translate from.
uint32_t StartBlock(JitCompileState* st, JitBlock* b) {
    JIT_MODEL_CHECK(!(b->flags & MAP_PLACEHOLDER) && (b->flags & BLOCK_REACHED));
    st->block = b;
    // Ownership moves from the block to the compile state; clearing the block's pointer leaves a
    // single owner.
    JitStackModel* m = static_cast<JitStackModel*>(b->stackModel);
    b->stackModel = nullptr;
    bool handler = (b->flags & MAP_HANDLER) != 0;
    // A handler is entered with nothing but the exception, in EAX, so a model handed over by
    // ordinary flow is discarded and replaced by one with that single entry.
    if (handler) {
        JIT_MODEL_CHECK(!m || m->top == 1);
        if (m) FreeModel(st, m);
        m = nullptr;
    }
    if (!m) {
        m = NewModel(st);
        st->stackModel = m;
        if (handler) {
            PushEntry(st, RegOperand(EAX));
        } else {
            // With no model handed over, every value on entry is taken to be in its own slot.
            for (int d = 0; d < b->entryHeight; ++d) PushEntry(st, SlotOperand(st, d));
        }
    }
    st->stackModel = m;
    st->pushedBytes = 0;
    JIT_MODEL_CHECK(m->pushedBytes == 0);
    // Nothing cached in registers is relied on in such a block. The only register allowed to be in
    // use is the one holding a handler's exception.
    if (b->depthDelta >= 1) {
        ClearRegisterState(m);
        JIT_MODEL_CHECK(m->useCount[0] + m->useCount[1] + m->useCount[2] == (handler ? 1 : 0));
    }
    st->tryState = b->tryState;
    if (handler) {
        // Every catch entry naming this handler gets its offset; nothing before it may move.
        MarkFixedPosition(st);
        // Several catch entries can share one handler, so the whole table is searched rather than
        // stopping at the first match.
        uint32_t offset = static_cast<uint32_t>(st->code.cursor - st->code.start);
        for (uint32_t i = 0; i < st->method->catchCount; ++i)
            if (st->method->catches[i].handlerPc == static_cast<uint32_t>(b->startPc) &&
                st->method->handlerOffsets)
                st->method->handlerOffsets[i] = offset;
    }
    bool jsrTarget = (b->flags & MAP_JSR_TARGET) != 0;
    // A block that changes the try state has two entrances. Jumps arriving with another state
    // enter before the store, and jumps that already have the right state enter after it.
    if (b->flags & MAP_TRY_CHANGE) {
        BranchFixups(st, &b->chainThroughStore);
        b->codeBeforeStore = st->code.cursor;
        if (st->frameRecord && !StartsWithReturn(st, static_cast<uint32_t>(b->startPc))) {
            // C7 /0 stores a 32-bit immediate, written low byte first: state 2 becomes 02 00 00
            // 00. In a subroutine the return address pushed by the call lies on the stack without
            // being counted in pushedBytes, hence the extra 4.
            EmitByte(st, 0xC7);
            EmitModRM(st, StateWord(st, jsrTarget ? 4 : 0), 0);
            for (int k = 0; k < 4; ++k)
                EmitByte(st, static_cast<uint8_t>(static_cast<uint32_t>(b->tryState) >> (8 * k)));
        }
    }
    BranchFixups(st, &b->chainAfterStore);
    // A block with no state change enters before and after its (absent) store alike.
    BranchFixups(st, &b->chainThroughStore);
    b->codeAfterStore = st->code.cursor;
    if (!(b->flags & MAP_TRY_CHANGE)) b->codeBeforeStore = st->code.cursor;
    uint32_t pc = static_cast<uint32_t>(b->startPc);
    // The call left its return address on top of the machine stack. If the subroutine begins by
    // storing it in a local, it is popped straight into that local and the astore is skipped;
    // astore_2, for instance, makes translation resume at pc + 1.
    if (jsrTarget) {
        uint32_t length = 0;
        int local = AstoreLocal(st->method->code, pc, &length);
        if (local >= 0) {
            // Stack entries still naming this local need its old value, so they are saved before
            // the pop overwrites it.
            SpillLocalCopies(st, local);
            ForgetLocalCaches(st, local);
            int32_t home = st->localKinds[local];
            // A negative home is a negated register number, so register 0 can never be a home.
            // Other values are offsets from the stack pointer.
            if (home < 0) {
                EvacuateRegister(st, -home);
                // An entry still living in the home register is moved to a scratch register, or
                // the pop would change its value.
                for (int j = 0; j < Top(st); ++j)
                    if (Entry(st, j).kind == -home) LoadOperand(st, j, kScratchMask, false);
                EmitByte(st, static_cast<uint8_t>(0x58 + RegisterEncodingTable[-home]));
            } else {
                // POP computes an ESP-based destination after it has raised ESP, so the home
                // offset needs no allowance for the return address.
                EmitByte(st, 0x8F);
                EmitModRM(st, MemOperand(ESP, home), 0);
            }
            return pc + length;
        }
        // Without a leading astore the return address becomes an ordinary stack value in the next
        // free slot.
        EmitByte(st, 0x8F);
        EmitModRM(st, SlotOperand(st, Top(st)), 0);
        PushEntry(st, SlotOperand(st, Top(st)));
    }
    return pc;
}


// The entry names the local instead of holding a copy, which is why GenStoreLocal spills matching
// entries before overwriting a local kept in memory.
void LoadLocal(JitCompileState* st, int local, int words) {
    for (int w = 0; w < words; ++w) PushEntry(st, LocalOperand(st, local + w));
}

int ReturnWords(uint8_t op) {
    switch (op) {
        case 0xAD:  // lreturn
        case 0xAF:  // dreturn
            return 2;
        case OP_RETURN:
            return 0;
        default:
            return 1;
    }
}

// Moves the result to the bottom of the model, puts it where the exit code expects it, and jumps
// to the shared exit block. The model is left empty.
void GenReturn(JitCompileState* st, uint8_t op) {
    int words = ReturnWords(op);
    JitStackModel* m = Model(st);
    int first = m->top - words;
    SpillX87(st);
    // Drop everything below the result; the result moves to the bottom.
    for (int i = 0; i < first; ++i) ReleaseOperandRegisters(st, m->entries[i]);
    for (int w = 0; w < words; ++w) m->entries[w] = m->entries[first + w];
    m->top = words;
    // 0x0020 is the synchronized flag. Such a method leaves its result in stack slots instead of
    // in registers or on the x87 stack.
    if (st->method->access & 0x0020) {
        for (int w = 0; w < words; ++w) SpillOperand(st, w);
    } else if (op == 0xAD) {
        JitOperand& low = m->entries[0];
        JitOperand& high = m->entries[1];
        // A long returns with its low word in EAX and its high word in EDX. When the two are
        // exactly reversed, loading either one first would destroy the other, so they are
        // exchanged.
        if (low.kind == EDX && high.kind == EAX) {
            EmitXchg(st, EAX, EDX);
            low.kind = EAX;
            high.kind = EDX;
        } else if (RegistersOf(low) & (1u << EDX)) {
            LoadOperand(st, 0, 1u << EAX);
            LoadOperand(st, 1, 1u << EDX);
        } else {
            LoadOperand(st, 1, 1u << EDX);
            LoadOperand(st, 0, 1u << EAX);
        }
    } else if (op == 0xAE) {
        LoadToX87(st, 0, 4);
    } else if (op == 0xAF) {
        LoadToX87(st, 0, 8);
    } else if (words == 1) {
        LoadOperand(st, 0, 1u << EAX);
    }
    JitBlock* exit = &st->exitBlock;
    // E9 is a jump with a 32-bit displacement, zero until linked. If the exit block has the same
    // try state, the jump lands after its state store; otherwise it goes through the store.
    EmitOpImm32(st, 0xE9, 0);
    LinkJump(st, st->tryState == exit->tryState ? &exit->chainAfterStore : &exit->chainThroughStore);
    NoteRemovableJump(st);
    for (int i = 0; i < m->top; ++i)
        if (m->entries[i].kind != KIND_FPU_TOP) ReleaseOperandRegisters(st, m->entries[i]);
    m->top = 0;
}

// The dup family: pure descriptor copies where the values allow it, else through memory.
void GenDup(JitCompileState* st, uint8_t op) {
    JitStackModel* m = Model(st);
    // New layout from the old top words: indexes into the old top k words (0 = deepest).
    static const struct {
        // k old words are replaced by count new ones, and order lists the old word for each new
        // position from the deepest up. For dup_x1, old words a b with b on top and order 1, 0, 1
        // give b a b.
        int k;
        int count;
        int order[6];
    } kShapes[] = {
        {1, 2, {0, 0}},                 // dup
        {2, 3, {1, 0, 1}},              // dup_x1
        {3, 4, {2, 0, 1, 2}},           // dup_x2
        {2, 4, {0, 1, 0, 1}},           // dup2
        {3, 5, {1, 2, 0, 1, 2}},        // dup2_x1
        {4, 6, {2, 3, 0, 1, 2, 3}},     // dup2_x2
    };
    // The table is indexed by opcode, so its rows must stay in the order 0x59 to 0x5E.
    const auto& shape = kShapes[op - 0x59];
    int base = m->top - shape.k;
    SpillX87(st);
    if (op == 0x59 || op == 0x5C) {
        // dup, dup2: copies of the top words above them.
        for (int w = 0; w < shape.k; ++w) {
            int i = base + w;
            // A copy must not refer to another entry's slot, which may be reused once that entry
            // is gone, so the value is first brought into a register.
            if (IsOwnSlot(st, i)) LoadOperand(st, i, kScratchMask, false);
        }
        for (int w = 0; w < shape.k; ++w) PushEntry(st, m->entries[base + w]);
        return;
    }
    // The _x forms: every involved word goes through its slot.
    for (int w = 0; w < shape.k; ++w) SpillOperand(st, base + w);
    // The old words are copied to the machine stack because the loop below overwrites the very
    // slots they came from.
    for (int w = 0; w < shape.k; ++w) PushOperand(st, SlotOperand(st, base + w));
    int reg = PickRegister(st, kScratchMask);
    for (int p = 0; p < shape.count; ++p) {
        int from = shape.order[p];
        // The old word `from` was pushed (k - 1 - from) words above the last push.
        EmitLoad(st, reg, MemOperand(ESP, 4 * (shape.k - 1 - from) - st->pushedBytes));
        EmitStore(st, SlotOperand(st, base + p), reg);
    }
    FreeRegister(st, reg);
    // The count is lowered only now, because the slot stores in the loop needed the correction for
    // the words still pushed.
    EmitAddImm(st, ESP, 4 * shape.k);
    st->pushedBytes -= 4 * shape.k;
    RecordPushedBytes(st);
    // The lowest k entries already name their slots after the spills, so only the additional ones
    // are pushed.
    for (int p = shape.k; p < shape.count; ++p) PushEntry(st, SlotOperand(st, base + p));
}

void GenSwap(JitCompileState* st) {
    SpillX87(st);
    int t = Top(st);
    // After the exchange an entry would name the other position's slot, and spilling one value
    // could overwrite the other. Values in their own slots therefore go to registers first.
    for (int i : {t - 2, t - 1})
        if (IsOwnSlot(st, i)) LoadOperand(st, i, kScratchMask, false);
    JitOperand a = Entry(st, t - 2);
    Entry(st, t - 2) = Entry(st, t - 1);
    Entry(st, t - 1) = a;
}

// Floats and doubles are pushed as the addresses of their pool words, other constants as
// immediates. Those addresses can end up in the generated code, so the pool words must stay in
// place while that code is in use.
void GenConstantFromPool(JitCompileState* st, uint32_t index, bool twoWords) {
    const JitConstantAccess& pool = st->method->pool;
    uint8_t tag = pool.tag(pool.ctx, index) & 0x7F;
    const uint32_t* words = pool.words ? pool.words(pool.ctx, index) : nullptr;
    // Fail raises a fault and does not return, so words is not null below.
    if (!words) Fail(st, "Unable to resolve class constant in ldc");
    if (twoWords) {
        if (tag == CP_DOUBLE) {
            PushEntry(st, AbsWord(words));
            PushEntry(st, AbsWord(words + 1));
        } else {
            PushEntry(st, ConstOperand(static_cast<int32_t>(words[0])));
            PushEntry(st, ConstOperand(static_cast<int32_t>(words[1])));
        }
        return;
    }
    if (tag == CP_FLOAT) {
        PushEntry(st, AbsWord(words));
    } else {
        PushEntry(st, ConstOperand(static_cast<int32_t>(words[0])));
    }
}

// Translates the instruction at pc; answers false when it ends the block.
bool TranslateInstruction(JitCompileState* st, uint32_t pc) {
    const uint8_t* code = st->method->code;
    uint8_t op = code[pc];
    switch (op) {
        case OP_NOP:
            return true;
        case OP_ACONST_NULL:
            PushEntry(st, ConstOperand(0));
            return true;
        case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
            PushEntry(st, ConstOperand(op - 0x03));
            return true;
        case 0x09: case 0x0A:
            // A long is pushed low word first, leaving the high word on top: lconst_1 pushes 1 and
            // then 0.
            PushEntry(st, ConstOperand(op - 0x09));
            PushEntry(st, ConstOperand(0));
            return true;
        case 0x0B: case 0x0C: case 0x0D:  // fconst
            PushEntry(st, AbsWord(&gJitFloatConstants[op - 0x0B]));
            return true;
        case 0x0E: case 0x0F:  // dconst
            // Doubles start at index 3 and take two words each, low half first. dconst_1 uses
            // entries 5 and 6, which together form 1.0.
            PushEntry(st, AbsWord(&gJitFloatConstants[3 + 2 * (op - 0x0E)]));
            PushEntry(st, AbsWord(&gJitFloatConstants[4 + 2 * (op - 0x0E)]));
            return true;
        case OP_BIPUSH:
            PushEntry(st, ConstOperand(static_cast<int8_t>(code[pc + 1])));
            return true;
        case 0x11:  // sipush
            PushEntry(st, ConstOperand(ReadS16(code + pc + 1)));
            return true;
        case OP_LDC:
        case OP_LDC_QUICK:
            GenConstantFromPool(st, code[pc + 1], false);
            return true;
        case OP_LDC_W:
        case OP_LDC_W_QUICK:
            GenConstantFromPool(st, ReadU16(code + pc + 1), false);
            return true;
        case OP_LDC2_W:
        case OP_LDC2_W_QUICK:
            GenConstantFromPool(st, ReadU16(code + pc + 1), true);
            return true;
        case OP_ILOAD: case OP_FLOAD: case OP_ALOAD:
            LoadLocal(st, code[pc + 1], 1);
            return true;
        case OP_LLOAD: case OP_DLOAD:
            LoadLocal(st, code[pc + 1], 2);
            return true;
        case 0x1A: case 0x1B: case 0x1C: case 0x1D:
        case 0x22: case 0x23: case 0x24: case 0x25:
        case 0x2A: case 0x2B: case 0x2C: case 0x2D:
            // The int, float and reference groups start 8 opcodes apart, so the remainder by 4 is
            // the local index: 0x2B gives 17 % 4 = 1.
            LoadLocal(st, (op - 0x1A) % 4, 1);
            return true;
        case 0x1E: case 0x1F: case 0x20: case 0x21:
        case 0x26: case 0x27: case 0x28: case 0x29:
            LoadLocal(st, (op - 0x1E) % 4, 2);
            return true;
        case OP_ISTORE: case OP_ASTORE:
            GenStoreLocal(st, code[pc + 1]);
            return true;
        case OP_LSTORE:
            // The high word is on top of the stack, so it must be stored first.
            GenStoreLocal(st, code[pc + 1] + 1);
            GenStoreLocal(st, code[pc + 1]);
            return true;
        case OP_FSTORE:
            GenStoreLocalX87(st, code[pc + 1], 4);
            return true;
        case OP_DSTORE:
            GenStoreLocalX87(st, code[pc + 1], 8);
            return true;
        case 0x3B: case 0x3C: case 0x3D: case 0x3E:
        case 0x4B: case 0x4C: case 0x4D: case 0x4E:
            GenStoreLocal(st, (op - 0x3B) % 4);
            return true;
        case 0x3F: case 0x40: case 0x41: case 0x42:
            GenStoreLocal(st, op - 0x3F + 1);
            GenStoreLocal(st, op - 0x3F);
            return true;
        case 0x43: case 0x44: case 0x45: case 0x46:
            GenStoreLocalX87(st, op - 0x43, 4);
            return true;
        case 0x47: case 0x48: case 0x49: case 0x4A:
            GenStoreLocalX87(st, op - 0x47, 8);
            return true;
        case 0x57:  // pop
            DropEntries(st, 1);
            return true;
        case 0x58:  // pop2
            DropEntries(st, 2);
            return true;
        case 0x59: case 0x5A: case 0x5B: case 0x5C: case 0x5D: case 0x5E:
            GenDup(st, op);
            return true;
        case 0x5F:
            GenSwap(st);
            return true;
        case 0x69: case 0x6D: case 0x71:  // lmul, ldiv, lrem
            // Two longs are four words, or 16 bytes of arguments. The result comes back in EDX:EAX
            // and is pushed low word first, each register having one user, its new entry.
            PushTopDown(st, 4);
            EmitHelperCall(st, op == 0x69   ? gJitSupport.longMul
                               : op == 0x6D ? gJitSupport.longDiv
                                            : gJitSupport.longRem,
                           16);
            PushRegister(st, EAX);
            PushRegister(st, EDX);
            Model(st)->useCount[EAX] = Model(st)->useCount[EDX] = 1;
            return true;
        case 0x79: case 0x7B: case 0x7D:  // lshl, lshr, lushr
            // Three words: the int shift count on top and the two halves of the long below it.
            PushTopDown(st, 3);
            EmitHelperCall(st, op == 0x79   ? gJitSupport.longShl
                               : op == 0x7B ? gJitSupport.longShr
                                            : gJitSupport.longUshr,
                           12);
            PushRegister(st, EAX);
            PushRegister(st, EDX);
            Model(st)->useCount[EAX] = Model(st)->useCount[EDX] = 1;
            return true;
        case OP_GOTO:
            // Branch offsets count from the opcode's own pc: at pc 20 an offset of -5 leads to 15.
            GenBranch(st, BRANCH_JMP, BlockAtPc(st, pc + ReadS16(code + pc + 1)));
            return false;
        case OP_GOTO_W:
            GenBranch(st, BRANCH_JMP, BlockAtPc(st, pc + ReadS32(code + pc + 1)));
            return false;
        case OP_JSR:
        case OP_JSR_W: {
            int32_t offset = op == OP_JSR ? ReadS16(code + pc + 1) : ReadS32(code + pc + 1);
            // The subroutine may change any register, so every value is in memory before the call,
            // and what was known about register contents is dropped after it.
            SpillAll(st);
            GenBranch(st, BRANCH_CALL, BlockAtPc(st, pc + offset));
            JitStackModel* m = Model(st);
            JIT_MODEL_CHECK(m->useCount[0] + m->useCount[1] + m->useCount[2] == 0);
            ClearRegisterState(m);
            return false;
        }
        case OP_RET: {
            JIT_MODEL_CHECK(st->pushedBytes == 0);
            SpillAll(st);
            JitOperand home = LocalOperand(st, code[pc + 1]);
            // FF /4 is an indirect jump; 0x20 is that 4 in the ModRM reg field. The return address
            // is taken from wherever the local lives, register or memory.
            EmitByte(st, 0xFF);
            EmitModRM(st, {home.kind, 0, 4, home.value, -1}, 0x20);
            return false;
        }
        case OP_IRETURN: case 0xAD: case 0xAE: case 0xAF: case 0xB0: case OP_RETURN:
            GenReturn(st, op);
            return false;
        case 0xBE:  // arraylength
            if (1) {
                // The length is held above the low five bits of the word at offset 4, so 0x65
                // means 3 elements. It replaces the reference in the same register, leaving the
                // stack height unchanged.
                int r = LoadOperand(st, Top(st) - 1, kScratchMask, true);
                EmitLoad(st, r, MemOperand(r, 4));
                EmitShift(st, SHIFT_RIGHT_LOGICAL, r, 5);
            }
            return true;
        case OP_ATHROW:
            PushTopDown(st, 1);
            EmitHelperCall(st, gJitSupport.throwHelper, 4);
            return false;
        case 0xC2:  // monitorenter
            PushTopDown(st, 1);
            EmitHelperCall(st, gJitSupport.monitorEnter, 4);
            return true;
        case 0xC3:  // monitorexit
            SpillX87(st);
            // 6A 00 pushes a zero as a second argument beneath the object. Being emitted by hand,
            // it must be counted here, or the stack-pointer operands used for the next push would
            // be 4 bytes off.
            EmitOp2(st, 0x6A, 0x00);
            st->pushedBytes += 4;
            RecordPushedBytes(st);
            PushTopDown(st, 1);
            EmitHelperCall(st, gJitSupport.monitorExit, 8);
            return true;
        case OP_WIDE: {
            uint8_t inner = code[pc + 1];
            uint32_t index = ReadU16(code + pc + 2);
            switch (inner) {
                case OP_ILOAD: case OP_FLOAD: case OP_ALOAD:
                    LoadLocal(st, static_cast<int>(index), 1);
                    return true;
                case OP_LLOAD: case OP_DLOAD:
                    LoadLocal(st, static_cast<int>(index), 2);
                    return true;
                case OP_ISTORE: case OP_ASTORE:
                    GenStoreLocal(st, static_cast<int>(index));
                    return true;
                case OP_LSTORE:
                    GenStoreLocal(st, static_cast<int>(index) + 1);
                    GenStoreLocal(st, static_cast<int>(index));
                    return true;
                case OP_FSTORE:
                    GenStoreLocalX87(st, static_cast<int>(index), 4);
                    return true;
                case OP_DSTORE:
                    GenStoreLocalX87(st, static_cast<int>(index), 8);
                    return true;
                case OP_RET: {
                    SpillAll(st);
                    JitOperand home = LocalOperand(st, static_cast<int>(index));
                    EmitByte(st, 0xFF);
                    EmitModRM(st, {home.kind, 0, 4, home.value, -1}, 0x20);
                    return false;
                }
                case OP_IINC:
                    // GenArithmetic receives the pc of the wide prefix, not that of the iinc
                    // behind it.
                    GenArithmetic(st, pc);
                    return true;
                default:
                    Fail(st, "Undefined opcode");
            }
        }
        default:
            break;
    }
    if (op == OP_INVOKEDYNAMIC || op == OP_BREAKPOINT || op >= OP_FIRST_UNDEFINED)
        Fail(st, "Undefined opcode");
    // Zero means the opcode was not taken, a positive answer continues the block and a negative
    // one ends it.
    int handled = GenArithmetic(st, pc);
    if (handled) return handled > 0;
    if (!TranslateObjectInstruction(st, pc)) JitRaiseFault(JIT_MESSAGE_FAULT);
    return op != OP_ATHROW;
}

}  // namespace

// Afterwards no entry occupies a register; the jsr case checks this through the use counts.
void SpillAll(JitCompileState* st) {
    SpillX87(st);
    for (int i = 0; i < Top(st); ++i) SpillOperand(st, i);
}

// The first model to arrive wins: a target that already has code or a model is left alone, as is
// the exit block. Without copy the target becomes the owner, which EndBlock detects by comparing
// pointers.
void HandModel(JitCompileState* st, JitBlock* to, bool copy) {
    if (!to || to == &st->exitBlock || to->codeAfterStore || to->stackModel) return;
    to->stackModel = copy ? CopyModel(st, Model(st)) : Model(st);
}

// Pushes the top word first, so the deepest of the n words ends at the lowest address and a long
// keeps its low half below its high half. The entries are dropped only after all have been read.
void PushTopDown(JitCompileState* st, int n) {
    SpillX87(st);
    for (int k = 1; k <= n; ++k) PushOperand(st, Entry(st, Top(st) - k));
    DropEntries(st, n);
}

JitBlock* BlockAtPc(JitCompileState* st, uint32_t pc) {
    // A backward offset past the start of the method wraps to a huge unsigned pc and fails this
    // check too.
    JIT_MODEL_CHECK(pc < st->codeLength && st->map[pc] != 0);
    return MapBlock(st->map[pc]);
}

// Pops the top word into a local. A local whose home is a register is loaded directly; one in
// memory is written through a scratch register, which is then remembered as a cached copy.
void GenStoreLocal(JitCompileState* st, int local) {
    JIT_MODEL_CHECK(local >= 0 && static_cast<uint32_t>(local) < st->method->localWords);
    JitStackModel* m = Model(st);
    int t = m->top - 1;
    int32_t home = st->localKinds[local];
    JitOperand& e = m->entries[t];
    if (home < 0) {
        int reg = -home;
        if (e.kind == reg && e.local == local) {
            PopEntry(st);
            return;
        }
        LoadOperand(st, t, 1u << reg);
        PopEntry(st);
        return;
    }
    // The value is already the content of this local's memory, so no code is needed.
    if (e.kind == KIND_STACK_SLOT && e.value == home) {
        PopEntry(st);
        return;
    }
    if (e.kind == KIND_FPU_TOP) {
        GenStoreLocalX87(st, local, 4);
        return;
    }
    // With iload_1, iconst_5, istore_1, the first entry still names local 1 and must keep the old
    // value, so it is spilled before the store.
    for (int j = 0; j < t; ++j)
        if (m->entries[j].local == local) SpillOperand(st, j);
    int reg = LoadOperand(st, t, kScratchMask, false);
    EmitStore(st, MemOperand(ESP, home), reg);
    // Older cached copies of the local and the register's previous association are both forgotten
    // before the new pair is recorded; regLocal and localReg must agree.
    ForgetLocalCaches(st, local);
    ForgetCache(st, reg);
    m->regLocal[reg] = local;
    m->localReg[local] = static_cast<int8_t>(reg);
    PopEntry(st);
    FreeRegister(st, reg);
}

// Stores a float or double through the x87 stack. The first word's home must be in memory, except
// for a float held as a constant or in a register, which GenStoreLocal stores as plain bits.
void GenStoreLocalX87(JitCompileState* st, int local, int size) {
    JIT_MODEL_CHECK(local >= 0 && static_cast<uint32_t>(local) + size / 4 <= st->method->localWords);
    JitStackModel* m = Model(st);
    int words = size / 4;
    int i = m->top - words;
    JitOperand& e = m->entries[i];
    if (size == 4 && (e.kind == KIND_CONST || IsReg(e))) {
        GenStoreLocal(st, local);
        return;
    }
    int32_t home = st->localKinds[local];
    JIT_MODEL_CHECK(home >= 0);
    // Loading a local and storing it back needs no code, but for a double both halves must already
    // be in place.
    if (e.kind == KIND_STACK_SLOT && e.value == home &&
        (size == 4 || (m->entries[i + 1].kind == KIND_STACK_SLOT &&
                       m->entries[i + 1].value == home + 4))) {
        m->top -= words;
        return;
    }
    for (int w = 0; w < words; ++w) {
        for (int j = 0; j < i; ++j)
            if (m->entries[j].local == local + w) SpillOperand(st, j);
        ForgetLocalCaches(st, local + w);
    }
    LoadToX87(st, i, size);
    // One 8-byte store works only if the second word's home lies 4 bytes above the first. A float
    // always takes that path, since high is set to match.
    int32_t high = size == 8 ? st->localKinds[local + 1] : home + 4;
    if (high == home + 4) {
        EmitFpuStore(st, MemOperand(ESP, home, size), true);
    } else {
        // The halves live apart, so the double is first written to its own two stack slots and
        // then moved word by word. The second word may even have a register as its home.
        JitOperand slot = SlotOperand(st, i);
        slot.size = 8;
        EmitFpuStore(st, slot, true);
        int reg = PickRegister(st, kScratchMask);
        EmitLoad(st, reg, SlotOperand(st, i));
        EmitStore(st, MemOperand(ESP, home), reg);
        EmitLoad(st, reg, SlotOperand(st, i + 1));
        if (high < 0) {
            EmitMovRegReg(st, -high, reg);
        } else {
            EmitStore(st, MemOperand(ESP, high), reg);
        }
        FreeRegister(st, reg);
    }
    m->top -= words;
}

// Translates the blocks in list order. Returns 1 when done, or 0 with the message "try again" when
// the code buffer has reached its limit.
int TranslateMethod(JitCompileState* st) {
    const uint8_t* code = st->method->code;
    for (JitBlock* b = st->firstBlock; b; b = b->next) {
        if (b->flags & MAP_PLACEHOLDER) continue;
        uint32_t pc = StartBlock(st, b);
        uint32_t end = st->codeLength;
        // The block ends where the next one in the list starts, placeholders included, or at the
        // end of the method for the last.
        for (JitBlock* n = b->next; n; n = n->next) {
            end = static_cast<uint32_t>(n->startPc);
            break;
        }
        bool open = true;
        while (open && pc < end) {
            JIT_MODEL_CHECK(static_cast<uint32_t>(Top(st)) <= st->method->maxStack);
            // Tested only between instructions, so the code of one instruction may run past limit
            // before this notices.
            if (st->code.cursor >= st->code.limit) {
                st->message = "try again";
                return 0;
            }
            uint32_t length = InstructionLength(code, st->codeLength, pc);
            JIT_MODEL_CHECK(length != 0);
            st->pc = pc;
            // The loop reads nextPc back after the call, so a translator that consumes several
            // instructions at once can move it forward.
            st->nextPc = pc + length;
            open = TranslateInstruction(st, pc);
            pc = st->nextPc;
        }
        EndBlock(st, b);
    }
    return 1;
}

}  // namespace jit
