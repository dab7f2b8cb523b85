// JCompileAnalysis.cpp: the analysis passes: try nesting, local kinds, blocks, resolution and
// stack heights, block marking and weights, locals forced to memory, dead code.
#include <cstring>
#include <initializer_list>

#include "JCompile.h"
#include "JitFault.h"
#include "JitOpcodes.h"
#include "JitPanic.h"

namespace jit {

namespace {

// Turns a method's bytecode into linked blocks with known stack heights and estimated weights, and
// decides which locals must live in memory. The passes share st->map, with one entry per bytecode
// position: at first it packs flags, a depth change and try counts into four bytes, then
// BuildBlocks replaces each non-zero entry with a block pointer. RunAnalysis gives the order,
// which matters because later passes read the entries as pointers. Malformed code raises a fault,
// while code that cannot be compiled mostly stores a message and answers 0.
[[noreturn]] void BadBytecode() {
    JitRaiseFault(JIT_BAD_BYTECODE_FAULT);
}

// Bytes of a map entry: 0 holds the flags, 1 the signed depth change, 2 the try ranges that start
// here and 3 those that end here. This holds only until BuildBlocks stores pointers in the map.
uint8_t Byte(JitMapEntry e, int i) {
    return static_cast<uint8_t>(e >> (8 * i));
}
JitMapEntry WithByte(JitMapEntry e, int i, uint8_t v) {
    JitMapEntry mask = static_cast<JitMapEntry>(0xFF) << (8 * i);
    return (e & ~mask) | (static_cast<JitMapEntry>(v) << (8 * i));
}

void AddFlags(JitCompileState* st, uint32_t pc, uint8_t flags) {
    st->map[pc] = WithByte(st->map[pc], 0, Byte(st->map[pc], 0) | flags);
}

// The change is kept in one signed byte, so it stops at 127 and -128. Without the clamp, the 128th
// branch to one target would turn a large gain into a large loss.
void AddDelta(JitCompileState* st, uint32_t pc, int change) {
    int d = static_cast<int8_t>(Byte(st->map[pc], 1)) + change;
    if (d > 127) d = 127;
    if (d < -128) d = -128;
    st->map[pc] = WithByte(st->map[pc], 1, static_cast<uint8_t>(static_cast<int8_t>(d)));
}

// Added in 64 bits, so that a large goto_w offset cannot wrap around into the valid range.
uint32_t BranchTarget(JitCompileState* st, uint32_t pc, int32_t offset) {
    int64_t target = static_cast<int64_t>(pc) + offset;
    if (target < 0 || target >= st->codeLength) BadBytecode();
    return static_cast<uint32_t>(target);
}

// Each branch to a position raises its depth change by one, so a block that is the target of
// several branches gets a higher weight.
void MarkTarget(JitCompileState* st, uint32_t target, uint8_t flag) {
    AddFlags(st, target, flag);
    AddDelta(st, target, 1);
}

// A load or store of a local: its index and words; answers 0 for any other instruction.
struct LocalAccess {
    uint32_t index;
    uint32_t words;
    bool isFloat;  // float or double
    bool isRefLoad;
};

bool DecodeLocalAccess(const uint8_t* code, uint32_t pc, LocalAccess* out) {
    uint8_t op = code[pc];
    bool wide = false;
    if (op == OP_WIDE) {
        wide = true;
        op = code[pc + 1];
    }
    uint32_t index;
    int type;  // 0 int, 1 long, 2 float, 3 double, 4 reference
    bool load;
    if (op >= OP_ILOAD && op <= OP_ALOAD) {
        type = op - OP_ILOAD;
        index = wide ? ReadU16(code + pc + 2) : code[pc + 1];
        load = true;
    } else if (op >= OP_ISTORE && op <= OP_ASTORE) {
        type = op - OP_ISTORE;
        index = wide ? ReadU16(code + pc + 2) : code[pc + 1];
        load = false;
    } else if (!wide && op >= OP_ILOAD_0 && op <= OP_ALOAD_3) {
        // The short forms come in groups of four per type. lload_2 is 6 past iload_0: 6 / 4 gives
        // type 1, long, and 6 % 4 gives local 2.
        type = (op - OP_ILOAD_0) / 4;
        index = (op - OP_ILOAD_0) % 4;
        load = true;
    } else if (!wide && op >= OP_ISTORE_0 && op <= OP_ASTORE_3) {
        type = (op - OP_ISTORE_0) / 4;
        index = (op - OP_ISTORE_0) % 4;
        load = false;
    } else {
        return false;
    }
    out->index = index;
    out->words = (type == 1 || type == 3) ? 2 : 1;
    out->isFloat = type == 2 || type == 3;
    out->isRefLoad = load && type == 4;
    return true;
}

// A long or double also needs the following local: with 4 local words, lload 3 would use words 3
// and 4 and is rejected.
void CheckLocal(JitCompileState* st, const LocalAccess& a) {
    if (a.index + a.words > st->method->localWords) BadBytecode();
}

uint32_t Length(JitCompileState* st, uint32_t pc) {
    uint32_t n = InstructionLength(st->method->code, st->codeLength, pc);
    if (n == 0) BadBytecode();
    return n;
}

// A zero entry means that no block starts at this position, for instance because a branch leads
// into the middle of an instruction.
JitBlock* BlockAt(JitCompileState* st, uint32_t pc) {
    JitMapEntry e = st->map[pc];
    if (e == 0) BadBytecode();
    return MapBlock(e);
}

// A successor that is not a switch placeholder.
JitBlock* TargetBlock(JitCompileState* st, uint32_t pc) {
    JitBlock* b = BlockAt(st, pc);
    if (b->flags & MAP_PLACEHOLDER) BadBytecode();
    return b;
}

bool StartsWithSystemPackage(const char* name) {
    return std::strncmp(name, "java/", 5) == 0 || std::strncmp(name, "sun/", 4) == 0;
}

// Words of the arguments and of the result of a method descriptor; false when malformed.
bool DescriptorWords(const char* sig, int* args, int* result) {
    if (!sig || *sig != '(') return false;
    const char* p = sig + 1;
    int words = 0;
    // Moves p past one type and adds its words. An array counts as one word whatever its elements
    // are. For (IJ[DLjava/lang/String;)V the arguments are 1 + 2 + 1 + 1 = 5 words and the result
    // 0.
    auto skipType = [&p](int* w) -> bool {
        bool array = false;
        while (*p == '[') {
            array = true;
            ++p;
        }
        char c = *p;
        if (c == 'L') {
            const char* end = std::strchr(p, ';');
            if (!end) return false;
            // The test for zero is needed because strchr also finds the terminator of the string
            // it searches.
            p = end + 1;
        } else if (std::strchr("BCDFIJSZ", c) && c != 0) {
            ++p;
        } else if (c == 'V' && w == nullptr && !array) {
            ++p;
            return true;
        } else {
            return false;
        }
        if (w) *w += (!array && (c == 'J' || c == 'D')) ? 2 : 1;
        return true;
    };
    while (*p != ')') {
        if (*p == 0 || !skipType(&words)) return false;
    }
    ++p;
    *args = words;
    if (*p == 'V') {
        *result = 0;
        return p[1] == 0;
    }
    int r = 0;
    if (!skipType(&r) || *p != 0) return false;
    *result = r;
    return true;
}

int FieldWords(const char* sig) {
    if (!sig || !*sig) BadBytecode();
    return (sig[0] == 'J' || sig[0] == 'D') ? 2 : 1;
}

// ldc and ldc_w load integers, floats and strings, and in class files of version 49 and later
// also class constants.
constexpr uint32_t kLdcMask = 0x118 | 0x80;

// Resolves a constant for an instruction, or leaves it for a delay stub; answers 0 with a message.
int ResolveOperand(JitCompileState* st, uint32_t index, uint32_t mask, const char* failure) {
    const JitConstantAccess& pool = st->method->pool;
    uint8_t tag = pool.tag(pool.ctx, index);
    // CP_RESOLVED marks an entry that needs no more work; its kind is not compared with the mask.
    if (tag & CP_RESOLVED) return 1;
    bool constantLoad = mask == kLdcMask || mask == 0x60;
    // Constants to be loaded are resolved now or the compile fails; they are never put off until
    // first execution as classes and members are.
    if (constantLoad) {
        if (!pool.resolve(pool.ctx, index, mask)) {
            // The interpreter, which runs the method instead, meets the failure again where
            // the constant is loaded; an exception left pending now would surface too early.
            pool.clearException(pool.ctx);
            st->message = failure;
            return 0;
        }
        return 1;
    }
    // The mask has one bit for each permitted constant tag: 0x80 admits tag 7 and 0x200 admits tag
    // 9. An entry of a kind that the instruction cannot use is malformed bytecode.
    if (tag == 0 || ((1u << (tag & 0x1F)) & mask) == 0) BadBytecode();
    uint32_t classIndex = tag == CP_CLASS ? index : pool.refClassIndex(pool.ctx, index);
    uint8_t classTag = pool.tag(pool.ctx, classIndex);
    if ((classTag & 0x7F) != CP_CLASS) BadBytecode();
    // With its class still unresolved, a reference is put off only if neither the compiled class
    // nor the named class is in java/ or sun/ and the named class is not loaded. In the other
    // cases it is resolved here.
    if (!(classTag & CP_RESOLVED)) {
        const char* refName = pool.className(pool.ctx, classIndex);
        if (!refName) BadBytecode();
        if (!StartsWithSystemPackage(st->method->className) && !StartsWithSystemPackage(refName) &&
            !pool.isLoaded(pool.ctx, refName))
            return 1;  // resolved on first execution
    }
    if (!pool.resolve(pool.ctx, index, mask)) {
        pool.clearException(pool.ctx);
        st->message = failure;
        return 0;
    }
    return 1;
}

const char* Signature(JitCompileState* st, uint8_t op, uint32_t index) {
    const JitConstantAccess& pool = st->method->pool;
    const char* sig = pool.memberSignature(pool.ctx, op, index);
    if (!sig) BadBytecode();
    return sig;
}

// Stack effect of an invocation; records the scratch words it needs.
int InvokeEffect(JitCompileState* st, const char* sig, bool hasReceiver) {
    int args;
    int result;
    if (!DescriptorWords(sig, &args, &result)) BadBytecode();
    if (hasReceiver) ++args;
    // Scratch space is needed where a call returns more words than it takes. A static method
    // without arguments that returns a long needs 2, one taking an int and returning a long needs
    // 1. The largest need in the method is kept.
    if (result - args > st->scratchWords) st->scratchWords = result - args;
    return result - args;
}

// The stack effect of the instruction at pc; answers false with a stored message when a constant
// cannot be resolved or the opcode cannot be compiled.
bool StackEffect(JitCompileState* st, uint32_t pc, int* effect) {
    const uint8_t* code = st->method->code;
    uint8_t op = code[pc];
    // Read ahead for the instructions with a two-byte index. The test keeps a short instruction at
    // the end of the code from reading past it; such an instruction does not use the value.
    uint32_t index = pc + 2 < st->codeLength ? ReadU16(code + pc + 1) : 0;
    switch (op) {
        case OP_LDC:
            *effect = 1;
            return ResolveOperand(st, code[pc + 1], kLdcMask,
                                  "Unable to resolve class constant in ldc");
        case OP_LDC_W:
            *effect = 1;
            return ResolveOperand(st, index, kLdcMask, "Unable to resolve class constant in ldc_w");
        case OP_LDC2_W:
            *effect = 2;
            return ResolveOperand(st, index, 0x60, "Unable to resolve class constant in ldc2_w");
        case OP_GETSTATIC:
        case OP_PUTSTATIC:
        case OP_GETFIELD:
        case OP_PUTFIELD: {
            if (!ResolveOperand(st, index, 0x200, "Unable to resolve field ref")) return false;
            // getfield replaces the object reference with the value, so a long field gives 2 - 1 =
            // 1. putfield removes both, so a long field gives -2 - 1 = -3.
            int w = FieldWords(Signature(st, op, index));
            *effect = op == OP_GETSTATIC   ? w
                      : op == OP_PUTSTATIC ? -w
                      : op == OP_GETFIELD  ? w - 1
                                           : -w - 1;
            return true;
        }
        case OP_INVOKEVIRTUAL:
        case OP_INVOKESPECIAL:
        case OP_INVOKESTATIC:
            if (!ResolveOperand(st, index, 0x400, "Unable to resolve method ref")) return false;
            *effect = InvokeEffect(st, Signature(st, op, index), op != OP_INVOKESTATIC);
            return true;
        case OP_INVOKEINTERFACE:
            if (!ResolveOperand(st, index, 0x800, "Unable to resolve interface ref")) return false;
            *effect = InvokeEffect(st, Signature(st, op, index), true);
            return true;
        case OP_NEW:
            *effect = 1;
            return ResolveOperand(st, index, 0x80, "Unable to resolve class constant in new");
        case OP_ANEWARRAY:
            *effect = 0;
            return ResolveOperand(st, index, 0x80, "Unable to resolve class constant in anewarray");
        case OP_CHECKCAST:
        case OP_INSTANCEOF:
            *effect = 0;
            return ResolveOperand(st, index, 0x80,
                                  "Unable to resolve class constant in instanceof or checkcast");
        case OP_MULTIANEWARRAY:
        case OP_MULTIANEWARRAY_QUICK:
            // All the dimension counts are popped and one array is pushed: three dimensions give 1
            // - 3 = -2. Zero dimensions are malformed.
            if (code[pc + 3] == 0) BadBytecode();
            *effect = 1 - code[pc + 3];
            if (op == OP_MULTIANEWARRAY_QUICK) return true;
            return ResolveOperand(st, index, 0x80,
                                  "Unable to resolve class constant in multianewarray");
        case OP_WIDE: {
            uint8_t inner = code[pc + 1];
            if (inner >= OP_ILOAD && inner <= OP_ALOAD) {
                *effect = (inner == OP_LLOAD || inner == OP_DLOAD) ? 2 : 1;
            } else if (inner >= OP_ISTORE && inner <= OP_ASTORE) {
                *effect = (inner == OP_LSTORE || inner == OP_DSTORE) ? -2 : -1;
            } else {
                *effect = 0;  // iinc, ret
            }
            return true;
        }
        case OP_INVOKEVIRTUAL_QUICK:
            st->message = "opc_invokevirtual_quick cannot be compiled";
            return false;
        case OP_INVOKEVIRTUALOBJECT_QUICK:
            st->message = "opc_invokevirtualobject_quick cannot be compiled";
            return false;
        case OP_INVOKENONVIRTUAL_QUICK:
        case OP_INVOKESUPER_QUICK:
        case OP_INVOKEVIRTUAL_QUICK_W:
        case OP_INVOKEINTERFACE_QUICK:
            *effect = InvokeEffect(st, Signature(st, op, index), true);
            return true;
        case OP_INVOKESTATIC_QUICK:
            *effect = InvokeEffect(st, Signature(st, op, index), false);
            return true;
        case OP_INVOKEIGNORED_QUICK:
            *effect = -static_cast<int>(code[pc + 1]);
            return true;
        case OP_GETFIELD_QUICK_W:
            *effect = FieldWords(Signature(st, op, index)) - 1;
            return true;
        case OP_PUTFIELD_QUICK_W:
            *effect = -FieldWords(Signature(st, op, index)) - 1;
            return true;
        case OP_INVOKEDYNAMIC:
            st->message = "Undefined opcode";
            return false;
        default:
            if (op >= OP_FIRST_UNDEFINED) {
                st->message = "Undefined opcode";
                return false;
            }
            *effect = OpcodeStackEffect[op];
            return true;
    }
}

// The block structure an instruction gives: how it ends its block, if it does.
enum class Ending { None, Conditional, Jump, Subroutine, Return, Stop, Switch };

// A wide prefix counts as an ending only in front of ret. ret and athrow give no successor here;
// the code after a jsr is reached through the fall-through link of the block that holds the jsr.
Ending EndingOf(const uint8_t* code, uint32_t pc) {
    uint8_t op = code[pc];
    if ((op >= OP_IFEQ && op <= OP_IF_ACMPNE) || op == OP_IFNULL || op == OP_IFNONNULL)
        return Ending::Conditional;
    switch (op) {
        case OP_GOTO:
        case OP_GOTO_W:
            return Ending::Jump;
        case OP_JSR:
        case OP_JSR_W:
            return Ending::Subroutine;
        case OP_RET:
        case OP_ATHROW:
            return Ending::Stop;
        case OP_WIDE:
            return code[pc + 1] == OP_RET ? Ending::Stop : Ending::None;
        case OP_TABLESWITCH:
        case OP_LOOKUPSWITCH:
            return Ending::Switch;
        default:
            return (op >= OP_IRETURN && op <= OP_RETURN) ? Ending::Return : Ending::None;
    }
}

int32_t BranchOffset(const uint8_t* code, uint32_t pc) {
    uint8_t op = code[pc];
    return (op == OP_GOTO_W || op == OP_JSR_W) ? ReadS32(code + pc + 1) : ReadS16(code + pc + 1);
}

// Calls visit(target, caseNumber) for the default (case -1) and every case of a switch.
template <typename Visit>
uint32_t ForEachSwitchTarget(JitCompileState* st, uint32_t pc, Visit visit) {
    const uint8_t* code = st->method->code;
    // Switch operands start at the next multiple of 4 after the opcode: for pc 5 and for pc 7 that
    // is 8, for pc 8 it is 12.
    uint32_t base = (pc + 4) & ~3u;
    visit(BranchTarget(st, pc, ReadS32(code + base)), -1);
    uint32_t cases;
    if (code[pc] == OP_TABLESWITCH) {
        // The words are default, low, high, then the offsets, so low 3 and high 5 give 3 cases. A
        // lookupswitch has its pair count after the default, then pairs of match and offset, whose
        // offsets start at base + 12 and are 8 bytes apart.
        cases = static_cast<uint32_t>(ReadS32(code + base + 8) - ReadS32(code + base + 4) + 1);
        for (uint32_t k = 0; k < cases; ++k)
            visit(BranchTarget(st, pc, ReadS32(code + base + 12 + 4 * k)), static_cast<int>(k));
    } else {
        cases = static_cast<uint32_t>(ReadS32(code + base + 4));
        for (uint32_t k = 0; k < cases; ++k)
            visit(BranchTarget(st, pc, ReadS32(code + base + 12 + 8 * k)), static_cast<int>(k));
    }
    return cases;
}

void Link(JitBlock* from, JitBlock* to, bool branch) {
    (branch ? from->branch : from->fallThrough) = to;
    // BuildBlocks gives a block inside a try range its own pc as state and one outside -1. So a
    // link between two different blocks inside a range counts as a change too, while links between
    // blocks outside do not.
    if (to->tryState != from->tryState) to->flags |= MAP_TRY_CHANGE;
}

// One step of the depth-first walk in MarkBlock, kept on an explicit stack so that a long method
// cannot exhaust the thread's stack through recursion.
struct MarkFrame {
    JitBlock* block;
    int depth;
    // 0 when the block is entered, 1 when its branch side has been started, 2 when the
    // fall-through side has been started as well.
    int stage;
};

MarkFrame* MarkStack(JitCompileState* st) {
    if (!st->markStack) {
        // A block is stacked at most once during marking, so all blocks plus the exit block fit.
        // This needs the final blockCount, hence a call only after BuildBlocks.
        st->markCapacity = st->blockCount + 2;
        st->markStack = gJitHost.calloc(st->markCapacity, sizeof(MarkFrame));
        if (!st->markStack) JitRaiseFault(JIT_INTERNAL_FAULT);
    }
    return static_cast<MarkFrame*>(st->markStack);
}

// Calls visit(block) for every block reachable from start, each once (flag 0x20 as the mark).
template <typename Visit>
void WalkFrom(JitCompileState* st, JitBlock* start, Visit visit) {
    if (start->flags & BLOCK_HANDLER_VISITED) return;
    // Reuses the marking stack as a plain array of pointers. MarkBlock must therefore have
    // finished, and visit must not start another walk.
    auto** stack = reinterpret_cast<JitBlock**>(MarkStack(st));
    uint32_t capacity = st->markCapacity * (sizeof(MarkFrame) / sizeof(JitBlock*));
    uint32_t top = 0;
    start->flags |= BLOCK_HANDLER_VISITED;
    stack[top++] = start;
    while (top > 0) {
        JitBlock* b = stack[--top];
        visit(b);
        for (JitBlock* s : {b->branch, b->fallThrough}) {
            if (s && !(s->flags & BLOCK_HANDLER_VISITED)) {
                // Marked when pushed, not when popped, so a block with several predecessors is
                // stacked once. The flag is never cleared: a walk from a later handler skips
                // whatever an earlier one has covered.
                s->flags |= BLOCK_HANDLER_VISITED;
                JIT_ASSERT(top < capacity);
                stack[top++] = s;
            }
        }
    }
}

// Calls visit(access) for every load and store in a block's instructions.
template <typename Visit>
void ForEachLocalAccessIn(JitCompileState* st, JitBlock* b, Visit visit) {
    if (b == &st->exitBlock || (b->flags & MAP_PLACEHOLDER)) return;
    uint32_t end = st->codeLength;
    // Blocks are chained in bytecode order, so the next one gives the end. After a switch that is
    // its first placeholder, one byte past the opcode; the switch itself is still scanned, because
    // only the start of an instruction is compared with the end.
    for (JitBlock* n = b->next; n; n = n->next) {
        end = static_cast<uint32_t>(n->startPc);
        break;
    }
    for (uint32_t pc = static_cast<uint32_t>(b->startPc); pc < end;) {
        LocalAccess a;
        if (DecodeLocalAccess(st->method->code, pc, &a)) visit(a);
        pc += Length(st, pc);
    }
}

}  // namespace

int CountTryNesting(JitCompileState* st) {
    const JitMethodView* m = st->method;
    for (uint32_t i = 0; i < m->catchCount; ++i) {
        const JitCatchRange& c = m->catches[i];
        // A range may end exactly at the code length, for which the map has its extra entry, but a
        // handler must lie inside the code.
        if (c.startPc >= c.endPc || c.endPc > st->codeLength || c.handlerPc >= st->codeLength)
            BadBytecode();
        uint8_t starts = Byte(st->map[c.startPc], 2);
        uint8_t ends = Byte(st->map[c.endPc], 3);
        // Each count has a single byte, so a 256th range starting or ending at one position would
        // spill over.
        if (starts == 255 || ends == 255) {
            st->message = "Too many nested try statements";
            return 0;
        }
        st->map[c.startPc] = WithByte(st->map[c.startPc], 2, starts + 1);
        st->map[c.endPc] = WithByte(st->map[c.endPc], 3, ends + 1);
        AddFlags(st, c.handlerPc, MAP_HANDLER | MAP_TRY_CHANGE);
    }
    return 1;
}

int ScanLocalKinds(JitCompileState* st) {
    const uint8_t* code = st->method->code;
    if (st->codeLength == 0) BadBytecode();
    // Position 0 always starts a block, so firstBlock is never null in the later passes. Empty
    // code has been rejected just above.
    AddFlags(st, 0, MAP_BLOCK_START);
    for (uint32_t pc = 0; pc < st->codeLength;) {
        uint8_t op = code[pc];
        if (op == OP_BREAKPOINT) {
            st->message = "Breakpoint found in code";
            return 0;
        }
        if (op == 0xFE || op == 0xFF) {
            st->message = "opcode not implemented";
            return 0;
        }
        if (op == OP_WIDE && pc + 1 < st->codeLength) {
            uint8_t inner = code[pc + 1];
            bool hasWide = (inner >= OP_ILOAD && inner <= OP_ALOAD) ||
                           (inner >= OP_ISTORE && inner <= OP_ASTORE) || inner == OP_IINC ||
                           inner == OP_RET;
            // Only loads, stores, iinc and ret have a wide form; anything else after the prefix
            // ends the compile with a message and not with a fault.
            if (!hasWide) {
                st->message = "Undefined opcode";
                return 0;
            }
        }
        uint32_t n = Length(st, pc);
        uint32_t next = pc + n;
        LocalAccess a;
        if (DecodeLocalAccess(code, pc, &a)) {
            CheckLocal(st, a);
            // Any float or double access puts the local in memory for the whole method, both words
            // for a double. A reference load changes only a local that is still plain, so it never
            // undoes that, and the order of the instructions does not matter.
            if (a.isFloat) {
                for (uint32_t w = 0; w < a.words; ++w) st->localKinds[a.index + w] = LOCAL_MEMORY;
            } else if (a.isRefLoad && st->localKinds[a.index] == LOCAL_PLAIN) {
                st->localKinds[a.index] = LOCAL_REFERENCE;
            }
        }
        switch (EndingOf(code, pc)) {
            case Ending::Conditional:
                MarkTarget(st, BranchTarget(st, pc, BranchOffset(code, pc)), MAP_BLOCK_START);
                // next can be the code length if the method ends in a branch. The map has an entry
                // there, and ResolveAndScan rejects the method later.
                AddFlags(st, next, MAP_BLOCK_START);
                break;
            case Ending::Jump:
                MarkTarget(st, BranchTarget(st, pc, BranchOffset(code, pc)), MAP_BLOCK_START);
                AddFlags(st, next, MAP_BLOCK_START);
                AddDelta(st, next, -1);
                break;
            case Ending::Subroutine:
                MarkTarget(st, BranchTarget(st, pc, BranchOffset(code, pc)), MAP_JSR_TARGET);
                AddFlags(st, next, MAP_BLOCK_START);
                break;
            case Ending::Return:
            case Ending::Stop:
                // The changed depth byte makes the entry non-zero, and that alone makes
                // BuildBlocks start a block after the return or throw.
                AddDelta(st, next, -1);
                break;
            case Ending::Switch: {
                uint32_t cases = ForEachSwitchTarget(st, pc, [st](uint32_t target, int) {
                    MarkTarget(st, target, MAP_BLOCK_START);
                });
                // Borrows the positions right after the opcode, one per case, for the extra blocks
                // that a switch needs. They stay inside the instruction, as each case takes at
                // least 4 bytes of it. The plain assignment wipes earlier marks; a branch to such
                // a position is rejected later by TargetBlock.
                for (uint32_t k = 0; k < cases; ++k) st->map[pc + 1 + k] = MAP_PLACEHOLDER;
                AddDelta(st, next, -1);
                break;
            }
            case Ending::None:
                break;
        }
        pc = next;
    }
    return 1;
}

int BuildBlocks(JitCompileState* st) {
    int sum = 0;
    JitBlock* last = nullptr;
    for (uint32_t pc = 0; pc < st->codeLength; ++pc) {
        JitMapEntry e = st->map[pc];
        if (e == 0) continue;
        // The number of try ranges open at this position. With ranges 10 to 20 and 10 to 30 it is
        // 2 at 10, 1 at 20 and 0 at 30. Every start and end has a non-zero entry, so none is
        // missed.
        sum += MapTryStarts(e) - MapTryEnds(e);
        auto* b = static_cast<JitBlock*>(gJitHost.calloc(1, sizeof(JitBlock)));
        if (!b) {
            st->message = "Not enough memory";
            return 0;
        }
        b->flags = MapFlags(e);
        b->depthDelta = MapDelta(e);
        b->startPc = static_cast<int32_t>(pc);
        b->catchIndex = -1;
        b->tryState = sum != 0 ? static_cast<int32_t>(pc) : -1;
        if (last) {
            // Chained at once, so that FreeCompileState finds each block even if a later
            // allocation fails.
            last->next = b;
        } else {
            st->firstBlock = b;
        }
        last = b;
        ++st->blockCount;
        // From here on this entry is a pointer, and the packed bytes survive only in the block's
        // fields.
        st->map[pc] = reinterpret_cast<JitMapEntry>(b);
    }
    // No block starts at the end position, so marks collected there are removed before the entry
    // could be taken for a pointer.
    st->map[st->codeLength] = 0;
    JitBlock& exit = st->exitBlock;
    std::memset(&exit, 0, sizeof exit);
    exit.startPc = static_cast<int32_t>(st->codeLength);
    exit.tryState = -1;
    exit.catchIndex = -1;
    return 1;
}

int ResolveAndScan(JitCompileState* st) {
    const uint8_t* code = st->method->code;
    for (JitBlock* b = st->firstBlock; b; b = b->next) {
        if (b->flags & MAP_PLACEHOLDER) continue;
        uint32_t pc = static_cast<uint32_t>(b->startPc);
        // The target of a jsr starts with the return address on the stack. The block counts that
        // word itself, because MarkBlock gives the target and the code after the jsr the same
        // entry height.
        int height = (b->flags & MAP_JSR_TARGET) ? 1 : 0;
        b->lowRel = 0;
        b->highRel = height;
        for (;;) {
            uint32_t n = Length(st, pc);
            uint32_t next = pc + n;
            Ending ending = EndingOf(code, pc);
            // A block that starts inside an instruction means a branch or try range points into
            // its operands. Only the placeholders of a switch may lie there.
            for (uint32_t i = pc + 1; i < next; ++i) {
                if (st->map[i] == 0) continue;
                if (ending != Ending::Switch || !(MapBlock(st->map[i])->flags & MAP_PLACEHOLDER))
                    BadBytecode();
            }
            int effect;
            if (!StackEffect(st, pc, &effect)) return 0;
            // Consumption happens before production: the low mark counts what is popped.
            int popped = height + (effect < 0 ? effect : 0);
            // Both marks are relative to the unknown entry height. Effects of -1, +1 and +1 give
            // heights -1, 0 and 1, so lowRel is -1 and highRel 1; MarkBlock checks them once the
            // entry height is known.
            if (popped < b->lowRel) b->lowRel = popped;
            height += effect;
            if (height < b->lowRel) b->lowRel = height;
            if (height > b->highRel) b->highRel = height;
            switch (ending) {
                case Ending::Conditional:
                    Link(b, TargetBlock(st, BranchTarget(st, pc, BranchOffset(code, pc))), true);
                    if (next >= st->codeLength) BadBytecode();
                    Link(b, TargetBlock(st, next), false);
                    break;
                case Ending::Jump:
                    Link(b, TargetBlock(st, BranchTarget(st, pc, BranchOffset(code, pc))), true);
                    break;
                case Ending::Subroutine:
                    Link(b, TargetBlock(st, BranchTarget(st, pc, BranchOffset(code, pc))), true);
                    if (next >= st->codeLength) BadBytecode();
                    Link(b, TargetBlock(st, next), false);
                    break;
                case Ending::Return:
                    Link(b, &st->exitBlock, true);
                    break;
                case Ending::Stop:
                    break;
                case Ending::Switch: {
                    // A block has only two links, so the cases form a chain: the switch block
                    // branches to the default and falls through to the first placeholder, and each
                    // placeholder branches to its case and falls through to the next. The default
                    // must be visited first.
                    JitBlock* previous = b;
                    ForEachSwitchTarget(st, pc, [&](uint32_t target, int k) {
                        if (k < 0) {
                            Link(b, TargetBlock(st, target), true);
                            return;
                        }
                        JitBlock* holder = BlockAt(st, pc + 1 + static_cast<uint32_t>(k));
                        // Any further flag means that something else also points at this position
                        // inside the switch.
                        if (holder->flags != MAP_PLACEHOLDER) BadBytecode();
                        Link(previous, holder, false);
                        Link(holder, TargetBlock(st, target), true);
                        previous = holder;
                    });
                    break;
                }
                case Ending::None:
                    if (next >= st->codeLength) BadBytecode();  // falls off the end
                    // The next instruction starts a block of its own, so this one ends without a
                    // branch and falls through to it.
                    if (st->map[next] != 0) {
                        Link(b, TargetBlock(st, next), false);
                        break;
                    }
                    pc = next;
                    continue;
            }
            break;
        }
        b->exitHeight = height;  // the net change until the block is marked
    }
    // A result has at most 2 words, so the need cannot reach 3; scratchSize is in bytes, 8 at
    // most.
    JIT_ASSERT(st->scratchWords < 3);
    if (st->info) st->info->scratchSize = 4 * st->scratchWords;
    st->firstBlock->entryHeight = 0;
    // Starting at depth 10 leaves room to go down as well as up; a block at that depth weighs
    // 1024.
    MarkBlock(st, st->firstBlock, 10);
    return 1;
}

// Walks depth first from a block whose entryHeight the caller has set. The first path to reach a
// block fixes its height and depth, and every later path must arrive with the same height.
void MarkBlock(JitCompileState* st, JitBlock* block, int depth) {
    MarkFrame* stack = MarkStack(st);
    uint32_t top = 0;
    stack[top++] = {block, depth, 0};
    while (top > 0) {
        MarkFrame& f = stack[top - 1];
        JitBlock* b = f.block;
        if (f.stage == 0) {
            b->flags |= BLOCK_REACHED;
            int d = f.depth + b->depthDelta;
            // Limited to 0 to 30, so the weight is between 1 and 2^30 and still fits a signed
            // 32-bit sum.
            d = d < 0 ? 0 : d > 30 ? 30 : d;
            f.depth = d;
            b->weight = 1u << d;
            if (b != &st->exitBlock) {
                // With entry height 1, lowRel -1 and highRel 1, the block uses heights 0 to 2 and
                // needs a maxStack of at least 2. Anything below 0 would pop words that are not
                // there.
                if (b->entryHeight + b->lowRel < 0 ||
                    b->entryHeight + b->highRel > static_cast<int32_t>(st->method->maxStack))
                    BadBytecode();
                // Turns the net change into an absolute height. Placeholders have a change of 0
                // and pass their entry height on. This must happen only once per block, which
                // BLOCK_REACHED ensures.
                b->exitHeight += b->entryHeight;
            }
            // The stage is advanced before a successor is pushed, so that this frame goes on with
            // the other side when it is on top again.
            f.stage = 1;
            JitBlock* s = b->branch;
            if (s) {
                if (!(s->flags & BLOCK_REACHED)) {
                    s->entryHeight = b->exitHeight;
                    // A backward branch suggests a loop and goes one deeper, one side of a fork
                    // one shallower, and a plain forward jump stays level. From depth 10 a forward
                    // conditional target with one branch to it gets 9 + 1 = 10, weight 1024.
                    int nd = s->startPc <= b->startPc ? d + 1 : b->fallThrough ? d - 1 : d;
                    JIT_ASSERT(top < st->markCapacity);
                    stack[top++] = {s, nd, 0};
                    continue;
                }
                // Returns may leave different heights behind, so the exit block is exempt; any
                // other disagreement makes the height impossible to fix statically.
                if (s->entryHeight != b->exitHeight && s != &st->exitBlock)
                    JitRaiseFault(JIT_STACK_HEIGHT_FAULT);
            }
        }
        if (f.stage == 1) {
            f.stage = 2;
            JitBlock* ft = b->fallThrough;
            if (ft) {
                if (!(ft->flags & BLOCK_REACHED)) {
                    ft->entryHeight = b->exitHeight;
                    // After a conditional the fall-through is one shallower, for example weight
                    // 512 below a block of 1024. Along a switch's chain each placeholder loses one
                    // more, so later cases weigh less.
                    int nd = b->branch ? f.depth - 1 : f.depth;
                    JIT_ASSERT(top < st->markCapacity);
                    stack[top++] = {ft, nd, 0};
                    continue;
                }
                if (ft->entryHeight != b->exitHeight) JitRaiseFault(JIT_STACK_HEIGHT_FAULT);
            }
        }
        --top;
    }
}

int MarkBlocks(JitCompileState* st) {
    const JitMethodView* m = st->method;
    for (uint32_t i = 0; i < m->catchCount; ++i) {
        JitBlock* handler = TargetBlock(st, m->catches[i].handlerPc);
        // A handler shared by several entries is marked once, for its first entry.
        if (handler->catchIndex < 0) handler->catchIndex = static_cast<int32_t>(i);
        // Handlers are entered by exceptions, not by links, so each starts a walk of its own. One
        // already reached by ordinary flow must have been entered with exactly one word on the
        // stack.
        if (!(handler->flags & BLOCK_REACHED)) {
            handler->entryHeight = 1;  // the exception object
            MarkBlock(st, handler, 10);
        } else if (handler->entryHeight != 1) {
            JitRaiseFault(JIT_STACK_HEIGHT_FAULT);
        }
        // Every local that is loaded or stored in code reachable from a handler is put in memory,
        // both words of a long or double.
        WalkFrom(st, handler, [st](JitBlock* b) {
            ForEachLocalAccessIn(st, b, [st](const LocalAccess& a) {
                for (uint32_t w = 0; w < a.words; ++w) st->localKinds[a.index + w] = LOCAL_MEMORY;
            });
        });
    }
    return 1;
}

int FindDeadCode(JitCompileState* st) {
    for (JitBlock* b = st->firstBlock; b; b = b->next) {
        if (!(b->flags & (BLOCK_REACHED | 0x40))) {  // neither reached nor a placeholder
            // CompileMethod keeps a message that is already stored when this fault arrives, so the
            // notice names the dead code and not the general error.
            st->message = "Bytecode contains dead code";
            JitRaiseFault(JIT_BAD_BYTECODE_FAULT);
        }
    }
    uint32_t locals = st->method->localWords;
    // With four locals or fewer no usage is counted: all get the same weight, that of one access
    // in a block at depth 10.
    if (locals <= 4) {
        for (uint32_t i = 0; i < locals; ++i) st->localWeights[i] = 1024;
        return 1;
    }
    for (JitBlock* b = st->firstBlock; b; b = b->next) {
        if (!(b->flags & BLOCK_REACHED)) continue;
        uint32_t weight = b->weight;
        ForEachLocalAccessIn(st, b, [st, weight](const LocalAccess& a) {
            for (uint32_t w = 0; w < a.words; ++w) {
                int32_t& slot = st->localWeights[a.index + w];
                // Added unsigned, so that passing 2^31 is no signed overflow. The sum then reads
                // as negative and is set to 0x40000000: 0x7FFFFC00 plus 1024 ends there. As a
                // weight is at most 2^30, the unsigned sum cannot wrap.
                int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(slot) + weight);
                slot = sum < 0 ? 0x40000000 : sum;
            }
        });
    }
    return 1;
}

int RunAnalysis(JitCompileState* st) {
    // Both are copied first because InitCompileState clears the whole state, including these two
    // fields. The chain then stops at the first pass that answers 0.
    const JitMethodView* method = st->method;
    void* env = st->env;
    return InitCompileState(st, method, env) && CountTryNesting(st) && ScanLocalKinds(st) &&
           BuildBlocks(st) && ResolveAndScan(st) && MarkBlocks(st) && FindDeadCode(st);
}

}  // namespace jit
