// CodeGenState: emission, stack model, jumps, locals, definite assignment and live ranges.
#include "CodeGenState.h"

#include <algorithm>
#include <cstdlib>

#include "ClassSymbol.h"
#include "ConstantPoolBuilder.h"
#include "CodeBuffer.h"
#include "CompilerContext.h"
#include "CompilerFault.h"
#include "CompilerUtil.h"
#include "Diagnostics.h"
#include "MessageCatalog.h"
#include "MethodSymbol.h"
#include "TreeNode.h"
#include "Type.h"
#include "TypeTags.h"
#include "VariableSymbol.h"

namespace kavo {

// Keeps the state of the method being generated in statics, so one method is generated at a time.
// initClass must fill the stack-effect table first; newMethod then starts a buffer and resets the
// per-method state. Emission appends bytes and models the operand stack. After a block end alive
// is false and emitted bytes are dropped, until a jump is resolved at the end of the code or
// enterReachable is called. Jumps carry copies of the assignment sets, which are merged where they
// land; with debug info, changes to those sets also open and close live ranges.
CodeBuffer* CodeGenState::code = nullptr;
ConstantPoolBuilder* CodeGenState::pool = nullptr;
// By default code generation fills the class's own ConstantPoolBuilder.
ConstantPoolPort CodeGenState::poolPort{
    [] { return new ConstantPoolBuilder(); },
    [](ConstantPoolBuilder* pool, SlotObject* entry) { return pool->put(entry); },
    [](ConstantPoolBuilder* pool, int32_t index, int32_t line) { pool->addReference(index, line); }};
int32_t CodeGenState::stackEffect[203];
int32_t CodeGenState::depth = 0;
bool CodeGenState::alive = false;
// True when something may hold the current pc, such as a jump target or a range bound. It stops
// resolve from removing the bytes just before that pc; emitting a byte clears it.
bool CodeGenState::pcTaken = false;
int32_t CodeGenState::statPos = 0;
bool CodeGenState::deadReported = false;
// Variables that may still lack a value on some path to this point; reading one is an error.
BitVector CodeGenState::unassigned;
// Variables that may already have a value on some path to this point. Joins unite this set as well
// as unassigned, so one variable can be in both.
BitVector CodeGenState::maybeAssigned;
BitVector* CodeGenState::loopFinals = nullptr;
std::vector<VariableSymbol*> CodeGenState::vars;
std::vector<int32_t> CodeGenState::rangeStart;
std::vector<int32_t> CodeGenState::rangeEnd;
// Held by pointer so that growing the vector leaves the chains already handed out where they are.
std::vector<std::unique_ptr<JumpChain>> CodeGenState::chains_;
size_t CodeGenState::chainsUsed_ = 0;

namespace {

constexpr int32_t kGoto = 167;
constexpr int32_t kJsr = 168;
constexpr int32_t kGotoW = 200;
constexpr int32_t kJsrW = 201;
constexpr int32_t kWide = 196;

bool debugInfo() {
    return CompilerContext::instance().options.debugInfo;
}

// Calls f for every bit set in `set`.
template <typename F>
void forEachBit(const BitVector& set, F f) {
    for (size_t w = 0; w < set.words.size(); ++w) {
        uint32_t bits = set.words[w];
        while (bits) {
            // Takes the lowest set bit, then clears it in the local copy. Bit 3 of word 1 is
            // reported as 35.
            int b = __builtin_ctz(bits);
            bits &= bits - 1;
            f(static_cast<int32_t>(w * 32 + static_cast<size_t>(b)));
        }
    }
}

// Replaces the contents of `target` by those of `source`.
void replaceSet(BitVector& target, const BitVector& source) {
    target.clear();
    target.assign(source);
}

}  // namespace

void CodeGenState::initClass() {
    // JVM stack effects in words, opcodes 0-202; block ends are -1000 - popped words and
    // field access, invocations and multianewarray (-999) give their effect explicitly.
    static const int32_t table[203] = {
        0,     1,     1,    1,    1,    1,    1,    1,    1,    2,    2,  1,  1,     1,     2,
        2,  // 0-15
        1,     1,     1,    1,    2,    1,    2,    1,    2,    1,    1,  1,  1,     1,     2,
        2,  // 16-31
        2,     2,     1,    1,    1,    1,    2,    2,    2,    2,    1,  1,  1,     1,     -1,
        0,  // 32-47
        -1,    0,     -1,   -1,   -1,   -1,   -1,   -2,   -1,   -2,   -1, -1, -1,    -1,    -1,
        -2,  // 48-63
        -2,    -2,    -2,   -1,   -1,   -1,   -1,   -2,   -2,   -2,   -2, -1, -1,    -1,    -1,
        -3,  // 64-79
        -4,    -3,    -4,   -3,   -3,   -3,   -3,   -1,   -2,   1,    1,  1,  2,     2,     2,
        0,  // 80-95
        -1,    -2,    -1,   -2,   -1,   -2,   -1,   -2,   -1,   -2,   -1, -2, -1,    -2,    -1,
        -2,  // 96-111
        -1,    -2,    -1,   -2,   0,    0,    0,    0,    -1,   -1,   -1, -1, -1,    -1,    -1,
        -2,  // 112-127
        -1,    -2,    -1,   -2,   0,    1,    0,    1,    -1,   -1,   0,  0,  1,     1,     -1,
        0,  // 128-143
        -1,    0,     0,    0,    -3,   -1,   -1,   -3,   -3,   -1,   -1, -1, -1,    -1,    -1,
        -2,  // 144-159
        -2,    -2,    -2,   -2,   -2,   -2,   -2,   0,    0,    0,    -1, -1, -1001, -1002, -1001,
        -1002,  // 160-175
        -1001, -1000, -999, -999, -999, -999, -999, -999, -999, -999, 0,  1,  0,     0,     0,
        -1001,                                                             // 176-191
        0,     0,     -1,   -1,   0,    -999, -1,   -1,   0,    0,    0};  // 192-202
    std::copy(std::begin(table), std::end(table), stackEffect);
    vars.assign(64, nullptr);
    rangeStart.assign(64, -1);
    rangeEnd.assign(64, -1);
}

// ---- emission ----

void CodeGenState::emit1(int32_t b) {
    CompilerUtil::check(b >= 0 && b <= 255);
    // Unreachable code produces no bytes, so callers can emit without testing alive themselves.
    if (!alive) return;
    code->emit(static_cast<uint8_t>(b));
    pcTaken = false;
}

void CodeGenState::emit2(int32_t v) {
    // Class files are big-endian: 0x1234 is written as 0x12, then 0x34.
    emit1((v >> 8) & 0xFF);
    emit1(v & 0xFF);
}

void CodeGenState::emit4(int32_t v) {
    emit1((v >> 24) & 0xFF);
    emit1((v >> 16) & 0xFF);
    emit1((v >> 8) & 0xFF);
    emit1(v & 0xFF);
}

// Emits an opcode and applies its stack effect. An opcode listed as -999 must come here with its
// real effect, because emitOp would drive the depth far below zero.
void CodeGenState::emitOpDelta(int32_t op, int32_t delta) {
    if (!alive) return;
    emit1(op);
    if (delta < -999) {
        // A block end must consume the whole stack: -1001 demands a depth of 1, and -1000 a depth
        // of 0.
        CompilerUtil::check(depth == -(delta + 1000));
        markDead();
        return;
    }
    depth += delta;
    if (depth > code->maxStack) code->maxStack = depth;
    CompilerUtil::check(depth >= 0);
}

void CodeGenState::emitOp(int32_t op) {
    emitOpDelta(op, stackEffect[op]);
}

void CodeGenState::emitOp1(int32_t op, int32_t b) {
    emitOp(op);
    emit1(b);
}

void CodeGenState::emitOp2(int32_t op, int32_t v) {
    emitOp(op);
    emit2(v);
}

void CodeGenState::emitOp4(int32_t op, int32_t v) {
    emitOp(op);
    emit4(v);
}

// Index 300 does not fit one byte, so it becomes the wide prefix, the opcode, then 1 and 44. The
// prefix goes through emit1 because it has no stack effect of its own.
void CodeGenState::emitOpLocal(int32_t op, int32_t index) {
    if (index < 256) {
        emitOp1(op, index);
    } else {
        emit1(kWide);
        emitOp2(op, index);
    }
}

// Pads with zero bytes: at length 13, align(4) adds three. The test of alive also ends the loop in
// dead code, where emit1 adds nothing and the length would stay put.
void CodeGenState::align(int32_t n) {
    while (alive && code->codeLength % n != 0) emit1(0);
}

// Overwrites a byte already emitted, keeping the low 8 bits. Unlike emission it works in dead code
// and leaves depth and pcTaken alone.
void CodeGenState::put1(int32_t pc, int32_t v) {
    code->code[static_cast<size_t>(pc)] = static_cast<uint8_t>(v);
}

void CodeGenState::put2(int32_t pc, int32_t v) {
    put1(pc, v >> 8);
    put1(pc + 1, v);
}

void CodeGenState::put4(int32_t pc, int32_t v) {
    put2(pc, v >> 16);
    put2(pc + 2, v);
}

int32_t CodeGenState::get1(int32_t pc) {
    return code->code[static_cast<size_t>(pc)];
}

int32_t CodeGenState::get4(int32_t pc) {
    // The bytes are joined as unsigned values so that a high first byte does not overflow a signed
    // shift.
    return static_cast<int32_t>(
        static_cast<uint32_t>(get1(pc)) << 24 | static_cast<uint32_t>(get1(pc + 1)) << 16 |
        static_cast<uint32_t>(get1(pc + 2)) << 8 | static_cast<uint32_t>(get1(pc + 3)));
}

// ---- position and reachability ----

int32_t CodeGenState::curPc() {
    // Asking for the pc has a side effect: the caller may store it, so a goto ending here can no
    // longer be dropped. Read codeLength directly when the position is not kept.
    pcTaken = true;
    return code->codeLength;
}

void CodeGenState::setUnassigned(const BitVector& set) {
    if (debugInfo()) {
        // A variable that leaves the set now counts as assigned, so its range opens. This compares
        // against the old set and must come before the replacement.
        forEachBit(unassigned, [&](int32_t n) {
            if (!set.get(n)) beginRange(n);
        });
    }
    replaceSet(unassigned, set);
}

void CodeGenState::markDead() {
    alive = false;
    // Dead code treats each variable as assigned, so ranges open as the set empties. With both
    // sets empty, a later union in resolve takes on just the state of the incoming jumps.
    if (debugInfo()) forEachBit(unassigned, [](int32_t n) { beginRange(n); });
    unassigned.clear();
    maybeAssigned.clear();
}

void CodeGenState::enterReachable(int32_t d) {
    // When control also falls in from above, both paths must agree on the stack depth.
    if (alive) CompilerUtil::check(d == depth);
    depth = d;
    alive = true;
    if (d > code->maxStack) code->maxStack = d;
}

void CodeGenState::enterReachable(int32_t d, const BitVector& unassignedSet,
                                  const BitVector& maybeAssignedSet) {
    enterReachable(d);
    // Ranges are brought in line in both directions while the old set is still there: newly
    // unassigned variables close, newly assigned ones open.
    if (debugInfo()) {
        forEachBit(unassignedSet, [&](int32_t n) {
            if (!unassigned.get(n)) endRange(n);
        });
        forEachBit(unassigned, [&](int32_t n) {
            if (!unassignedSet.get(n)) beginRange(n);
        });
    }
    replaceSet(unassigned, unassignedSet);
    replaceSet(maybeAssigned, maybeAssignedSet);
}

void CodeGenState::beginStatement(int32_t pos) {
    if (alive) {
        statPos = pos;
        deadReported = false;
        // Statements start with an empty operand stack; a leftover word points to an unbalanced
        // expression before this one.
        CompilerUtil::check(depth == 0);
        code->addLine(code->codeLength, pos >> 10);
    } else if (!deadReported) {
        // Only the first statement of unreachable code is reported: the rest follow from it.
        Diagnostics::warning(pos, MessageCatalog::m550);
        deadReported = true;
    }
}

// Starts an empty set for the finals declared in this loop and returns the outer one, which the
// caller must hand back to leaveLoop. Calls have to nest, since leaveLoop deletes the current set.
BitVector* CodeGenState::enterLoop() {
    BitVector* saved = loopFinals;
    loopFinals = new BitVector();
    return saved;
}

void CodeGenState::leaveLoop(BitVector* saved) {
    delete loopFinals;
    loopFinals = saved;
}

void CodeGenState::addHandler(int32_t start, int32_t end, int32_t handler, int32_t catchType) {
    // The JVM rejects a handler whose protected range is empty.
    if (start != end) code->addHandler(start, end, handler, catchType);
}

// ---- locals ----

int32_t CodeGenState::newLocal(Type* type) {
    // Numbers and slots advance separately. With nextSlot at 3, a long gets the next number, is
    // stored as -3 and moves nextSlot to 5.
    const int32_t n = code->nextVar++;
    const int32_t slot = code->nextSlot;
    const int32_t w = width(type);
    code->nextSlot += w;
    // maxLocals is a high-water mark: endScopes lowers nextSlot but not this.
    if (code->nextSlot > code->maxLocals) code->maxLocals = code->nextSlot;
    size_t size = code->slotOf.size();
    while (static_cast<size_t>(n) >= size) size *= 2;
    code->slotOf.resize(size, 0);
    code->slotOf[static_cast<size_t>(n)] = w == 2 ? -slot : slot;
    return n;
}

void CodeGenState::growVars(int32_t n) {
    // The three arrays share one size, so one test covers them all. They start at 64 entries,
    // because doubling from zero would not end.
    size_t size = vars.size();
    while (static_cast<size_t>(n) >= size) size *= 2;
    if (size != vars.size()) {
        vars.resize(size, nullptr);
        rangeStart.resize(size, -1);
        rangeEnd.resize(size, -1);
    }
}

void CodeGenState::registerLocal(VariableSymbol* var) {
    const int32_t n = var->varNumber;
    growVars(n);
    vars[static_cast<size_t>(n)] = var;
    rangeStart[static_cast<size_t>(n)] = -1;
    rangeEnd[static_cast<size_t>(n)] = -1;
    // Marks the final as declared inside the innermost loop, which lets checkFinalAssign accept
    // its assignment there.
    if ((var->flags & SymbolFlags::kFinal) && loopFinals) loopFinals->set(n);
}

void CodeGenState::numberLocal(VariableSymbol* var) {
    const int32_t n = code->nextVar++;
    var->varNumber = n;
    // No slot of its own; the next free slot is recorded so that endScopes at this number
    // never moves the slot counter backwards past live locals.
    size_t size = code->slotOf.size();
    while (static_cast<size_t>(n) >= size) size *= 2;
    code->slotOf.resize(size, 0);
    code->slotOf[static_cast<size_t>(n)] = code->nextSlot;
    growVars(n);
    vars[static_cast<size_t>(n)] = var;
    rangeStart[static_cast<size_t>(n)] = -1;
    rangeEnd[static_cast<size_t>(n)] = -1;
}

int32_t CodeGenState::nextLocal() {
    return code->nextVar;
}

int32_t CodeGenState::slotOf(int32_t number) {
    return std::abs(code->slotOf[static_cast<size_t>(number)]);
}

// Closes the scope of all variables from this number up: their ranges are written out and their
// slots become free. nextVar stays, so numbers are not reused here although slots are.
void CodeGenState::endScopes(int32_t number) {
    if (number >= code->nextVar) return;
    if (debugInfo()) {
        for (int32_t n = number; n < code->nextVar; ++n) flushRange(n);
    }
    code->nextSlot = slotOf(number);
}

void CodeGenState::reserveLocals() {
    // Later locals get slots above every slot used so far, so they cannot overlap one freed by
    // endScopes.
    code->nextSlot = code->maxLocals;
}

void CodeGenState::markAssigned(int32_t number) {
    unassigned.unset(number);
    if (debugInfo()) beginRange(number);
    maybeAssigned.set(number);
}

void CodeGenState::markUnassigned(int32_t number) {
    unassigned.set(number);
    if (debugInfo()) endRange(number);
    maybeAssigned.unset(number);
}

VariableSymbol* CodeGenState::varAt(int32_t n) {
    // The entry can also be null within bounds: a temporary made by newLocal has no symbol unless
    // it is registered.
    if (n < 0 || static_cast<size_t>(n) >= vars.size()) return nullptr;
    return vars[static_cast<size_t>(n)];
}

void CodeGenState::checkInit(TreeNode* tree, int32_t number) {
    if (!alive || !unassigned.get(number)) return;
    Diagnostics::error(tree ? tree->position : statPos, MessageCatalog::m553,
                       static_cast<const Symbol*>(varAt(number)));
    // After the error the variable counts as assigned, so further reads on this path are not
    // reported again.
    unassigned.unset(number);
    if (debugInfo()) beginRange(number);
}

void CodeGenState::checkFinalAssign(TreeNode* tree, int32_t number) {
    if (!alive || number < 0) return;
    // Inside a loop, a final declared outside it is refused even on its first assignment, since
    // the next pass would assign it again.
    if (maybeAssigned.get(number) || (loopFinals && !loopFinals->get(number))) {
        Diagnostics::error(tree ? tree->position : statPos, MessageCatalog::m554,
                           static_cast<const Symbol*>(varAt(number)));
        maybeAssigned.unset(number);
    }
}

// ---- live ranges (-g) ----

bool CodeGenState::tracksRange(int32_t n) {
    VariableSymbol* v = varAt(n);
    // Fields of a class can be numbered for assignment checks but have no local slot, so they get
    // no range. Temporaries without a symbol are left out too.
    return v && !(v->owner && v->owner->kind == SymbolKinds::kClass);
}

// A range has three states: start -1 is none, end -1 with a start is open, and both set is closed
// but not yet written. A closed range 10 to 20 reopened at 25 is written out and a new one starts
// at 25; reopened at 20, it simply continues from 10.
void CodeGenState::beginRange(int32_t n) {
    if (!tracksRange(n)) return;
    const auto i = static_cast<size_t>(n);
    const int32_t pc = curPc();
    if (rangeEnd[i] != -1) {
        if (rangeEnd[i] < pc) {
            code->addLocalVar(vars[i], rangeStart[i], rangeEnd[i]);
            rangeStart[i] = pc;
        }
        rangeEnd[i] = -1;
    } else if (rangeStart[i] == -1) {
        rangeStart[i] = pc;
    }
}

void CodeGenState::endRange(int32_t n) {
    if (!tracksRange(n)) return;
    const auto i = static_cast<size_t>(n);
    if (rangeStart[i] == -1) return;
    const int32_t pc = curPc();
    // The range covers no code yet, so it is forgotten instead of closed.
    if (pc == rangeStart[i]) {
        rangeStart[i] = -1;
        // An already closed range keeps its first end, so repeated calls do not stretch it.
        rangeEnd[i] = -1;
    } else if (rangeEnd[i] == -1) {
        rangeEnd[i] = pc;
    }
}

void CodeGenState::flushRange(int32_t n) {
    if (!tracksRange(n)) return;
    const auto i = static_cast<size_t>(n);
    if (rangeStart[i] == -1) return;
    // A range still open at the end of its scope ends at the current pc.
    if (rangeEnd[i] == -1) rangeEnd[i] = curPc();
    // A range that starts at the code's end covers no instruction: the JVM refuses it.
    if (rangeStart[i] < rangeEnd[i]) code->addLocalVar(vars[i], rangeStart[i], rangeEnd[i]);
    rangeStart[i] = -1;
    rangeEnd[i] = -1;
}

// ---- jumps ----

int32_t CodeGenState::negateBranch(int32_t op) {
    // ifnull and ifnonnull do not follow the pairing of the other conditionals.
    if (op == 198) return 199;
    if (op == 199) return 198;
    // Pairs start at odd opcodes, so 1 is added before the low bit is flipped: 153 gives 154, 155,
    // then 154, and 154 gives back 153.
    return ((op + 1) ^ 1) - 1;
}

// Writes the jump with a zero offset that resolve fills in later. The chain's pc must already be
// the address of this opcode.
void CodeGenState::emitJump(JumpChain* chain, int32_t op) {
    if (!code->wide) {
        emitOp2(op, 0);
    } else if (op == kGoto || op == kJsr) {
        emitOp4(op == kGoto ? kGotoW : kJsrW, 0);
    } else {
        // There are no conditional jumps with 4-byte offsets, so the opposite test skips a goto_w.
        // At pc 40 the test takes 3 bytes and the goto_w 5, so it skips to 48; the chain moves to
        // 43, where the offset to patch is.
        emitOp2(negateBranch(op), 8);
        emitOp4(kGotoW, 0);
        chain->pc += 3;
    }
}

JumpChain* CodeGenState::branch(int32_t op) {
    if (op == kJsr || !alive) return nullptr;
    // Recorded before emission, so pc is the opcode's address; the depth is the one after the jump
    // has popped its operands.
    JumpChain* chain =
        makeChain(nullptr, code->codeLength, depth + stackEffect[op], unassigned, maybeAssigned);
    emitJump(chain, op);
    // Set before markDead, because opening ranges there may take the pc and must keep pcTaken
    // true.
    pcTaken = code->wide;
    // goto has effect 0 in the table, not a block-end value, so its offset bytes are written
    // before the code goes dead.
    if (op == kGoto) markDead();
    return chain;
}

void CodeGenState::resolve(JumpChain* chain, int32_t target) {
    if (!chain) return;
    // A backward jump is accepted only with an empty operand stack.
    CompilerUtil::check(!(chain->pc >= target && depth != 0));
    // Dropping a goto shortens the code, so a target taken earlier may lie past the new end.
    int32_t t = std::min(target, code->codeLength);
    // With a goto at 20 and both target and code end at 23, the length returns to 20 and the rest
    // of the chain lands there. If anything else may hold 23, the goto has to stay.
    if (get1(chain->pc) == kGoto && t == chain->pc + 3 && t == code->codeLength && !pcTaken) {
        // A goto to the next instruction at the end of the code: drop it.
        code->codeLength -= 3;
        t -= 3;
    } else {
        // JVM offsets count from the jump's own opcode, not from its operand or the next
        // instruction.
        const int32_t offset = t - chain->pc;
        if (code->wide) {
            put4(chain->pc + 1, offset);
        } else if (offset < -32768 || offset > 32767) {
            // The offset does not fit 16 bits and is left unpatched, so this buffer is not usable
            // as it stands. The flag tells the caller that the method needs a new buffer made with
            // wide set.
            code->wide = true;
        } else {
            put2(chain->pc + 1, offset);
        }
        if (alive) CompilerUtil::check(chain->depth == depth);
    }
    // The position is now a jump target. This also means that only the first entry of a chain can
    // have its goto dropped.
    pcTaken = true;
    // Passes t, not target, since the end may just have moved back.
    resolve(chain->next, t);
    // Only jumps landing at the end of the code change the current state; a backward jump leaves
    // it as it was.
    if (t == code->codeLength) {
        alive = true;
        depth = chain->depth;
        if (depth > code->maxStack) code->maxStack = depth;
        if (debugInfo()) {
            // A variable unassigned on the incoming path loses its value at this join, so its open
            // range ends here. This has to run before the union hides which bits are new.
            forEachBit(chain->unassigned, [&](int32_t n) {
                if (!unassigned.get(n)) endRange(n);
            });
        }
        unassigned.unite(chain->unassigned);
        maybeAssigned.unite(chain->maybeAssigned);
    }
}

void CodeGenState::resolve(JumpChain* chain) {
    resolve(chain, code->codeLength);
}

// Returns copies of b's entries followed by a itself, so b stays unchanged while a is shared. The
// order matters to resolve, which can drop only the first entry's goto: the jump emitted last
// should come in as b.
JumpChain* CodeGenState::mergeChains(JumpChain* a, JumpChain* b) {
    if (!a) return b;
    if (!b) return a;
    CompilerUtil::check(a->depth == b->depth);
    JumpChain* head = nullptr;
    JumpChain** tail = &head;
    for (JumpChain* c = b; c; c = c->next) {
        *tail = makeChain(nullptr, c->pc, c->depth, c->unassigned, c->maybeAssigned);
        tail = &(*tail)->next;
    }
    *tail = a;
    return head;
}

JumpChain* CodeGenState::makeChain(JumpChain* next, int32_t pc, int32_t d,
                                   const BitVector& unassignedSet,
                                   const BitVector& maybeAssignedSet) {
    if (chainsUsed_ == chains_.size())
        chains_.push_back(std::make_unique<JumpChain>(nullptr, 0, 0, BitVector(), BitVector()));
    // Reuses an object from an earlier method if there is one, so a chain must not be kept across
    // newMethod.
    JumpChain* chain = chains_[chainsUsed_++].get();
    chain->next = next;
    chain->pc = pc;
    chain->depth = d;
    chain->unassigned.words = unassignedSet.words;  // exact copies, reusing the storage
    chain->maybeAssigned.words = maybeAssignedSet.words;
    return chain;
}

JumpChain* CodeGenState::makeChain() {
    return makeChain(nullptr, curPc(), depth, unassigned, maybeAssigned);
}

// ---- pool ----

void CodeGenState::newPool() {
    CompilerUtil::check(poolPort.make != nullptr);
    pool = poolPort.make();
}

int32_t CodeGenState::poolIndex(SlotObject* entry) {
    return poolIndex(entry, statPos);
}

int32_t CodeGenState::poolIndex(SlotObject* entry, int32_t pos) {
    // A class type enters the pool as its class symbol (string constants keep their own entry).
    if (auto* t = dynamic_cast<Type*>(entry); t && t->tag == TypeTags::kClass && !t->isPrimitive())
        entry = t->typeSymbol;
    const int32_t index = poolIndexOf(entry);
    // Noting lines is optional in the port, whereas put is required.
    if (CompilerContext::instance().options.recordReferenceLines && poolPort.addReference)
        poolPort.addReference(pool, index, pos >> 10);
    return index;
}

// Puts the entry as given, without turning a class type into its symbol and without noting a line.
int32_t CodeGenState::poolIndexOf(SlotObject* entry) {
    CompilerUtil::check(poolPort.put != nullptr);
    return poolPort.put(pool, entry);
}

// ---- type helpers ----

int32_t CodeGenState::typecode(Type* type) {
    // Codes 0 to 4 match the order of the JVM's typed instructions; 5 to 7 are the small integer
    // types, which truncTypecode maps to int. Types such as void have no code and throw.
    switch (type->tag) {
        case TypeTags::kInt:
            return 0;
        case TypeTags::kLong:
            return 1;
        case TypeTags::kFloat:
            return 2;
        case TypeTags::kDouble:
            return 3;
        case TypeTags::kAny:
        case TypeTags::kClass:
        case TypeTags::kArray:
        case TypeTags::kNull:
            return 4;
        case TypeTags::kByte:
        case TypeTags::kBoolean:
            return 5;
        case TypeTags::kChar:
            return 6;
        case TypeTags::kShort:
            return 7;
        default:
            throw CompilerFault("typecode");
    }
}

int32_t CodeGenState::width(Type* type) {
    switch (type->tag) {
        case TypeTags::kLong:
        case TypeTags::kDouble:
            return 2;
        case TypeTags::kVoid:
            return 0;
        default:
            return 1;
    }
}

int32_t CodeGenState::totalWidth(const std::vector<Type*>& types) {
    int32_t sum = 0;
    // Counts words, not entries: int, long and double add up to 5.
    for (Type* t : types) sum += width(t);
    return sum;
}

int32_t CodeGenState::zero(int32_t tc) {
    // Opcodes that push zero for int, long, float and double. The opcode after each pushes one,
    // which is what one() relies on.
    static const int32_t ops[4] = {3, 9, 11, 14};
    if (tc < 0 || tc > 3) throw CompilerFault("zero");
    return ops[tc];
}

void CodeGenState::emitMinusOne(int32_t tc) {
    CompilerUtil::check(tc <= 1);
    if (tc == 0) {
        emitOp(2);
    } else {
        // There is no single opcode for long -1, so it is computed as 0 - 1, briefly needing four
        // stack words.
        emitOp(9);
        emitOp(10);
        emitOp(101);
    }
}

void CodeGenState::newMethod(MethodSymbol* method, bool wide) {
    // Gives all chains back for reuse, so pointers from the previous method are no longer valid.
    chainsUsed_ = 0;
    // The method symbol holds its buffer, and generating the method again replaces it; pointers to
    // the old buffer end here.
    if (method) delete method->code;
    code = new CodeBuffer(method, wide);
    if (method) method->code = code;
    unassigned.clear();
    maybeAssigned.clear();
    alive = true;
    deadReported = false;
    pcTaken = false;
    depth = 0;
    statPos = 0;
    vars.assign(64, nullptr);
    rangeStart.assign(64, -1);
    rangeEnd.assign(64, -1);
}

}  // namespace kavo
