// The bytecode interpreter: runs one frame's method to its return, calling out through invokers.
#include <cmath>
#include <cstring>
#include <limits>

#include "Vm.h"

namespace vm {
namespace {

// The word's bits are copied, not its value, so 0x3F800000 becomes 1.0f and a NaN payload held in
// a stack slot is kept. memcpy is used because reading the word through a float pointer would
// break the aliasing rules.
inline float toF(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
inline uint32_t fromF(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
// A long takes two 32-bit words with the low half at the lower address: p[0]=5, p[1]=1 gives
// 0x100000005. putL, getD and putD use the same order, so pairs can be moved word by word between
// stack, locals, fields and arrays.
inline int64_t getL(const uint32_t* p) {
    return int64_t(uint64_t(p[1]) << 32 | p[0]);
}
inline void putL(uint32_t* p, int64_t v) {
    p[0] = uint32_t(uint64_t(v));
    p[1] = uint32_t(uint64_t(v) >> 32);
}
inline double getD(const uint32_t* p) {
    uint64_t b = uint64_t(p[1]) << 32 | p[0];
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}
// The double's bits are split low half first, matching getD; swapping the halves here would
// corrupt doubles that are stored by one and read by the other.
inline void putD(uint32_t* p, double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    p[0] = uint32_t(b);
    p[1] = uint32_t(b >> 32);
}
// Bytecode operands are big-endian and may lie at odd addresses, so they are put together byte by
// byte. The cast makes the result signed: bytes FF FB give -5, a backward branch.
inline int16_t s2(const uint8_t* p) {
    return int16_t(p[0] << 8 | p[1]);
}
// This is the unsigned twin of s2, for constant pool and local indexes, where FF FB must mean
// 65531 and not -5.
inline uint16_t u2(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
// The bytes are widened to uint32_t before shifting, because shifting a promoted int with its top
// bit set by 24 places would overflow a signed value.
inline int32_t s4(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// Java's narrowing rules are applied by hand, since a C++ cast is undefined when the value doesn't
// fit. NaN gives 0 and out-of-range values stick to the nearest limit: 3e9 gives 2147483647. For
// float the upper bound rounds up to 2147483648, which is why the test is >=: the largest float
// below it still converts exactly.
template <class T>
int32_t toInt(T v) {
    if (v != v) return 0;
    if (v >= T(2147483647.0)) return std::numeric_limits<int32_t>::max();
    if (v <= T(-2147483648.0)) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}
// This works as toInt does, for 64 bits. The upper bound isn't representable even as a double and
// rounds to 2^63, so >= sends 2^63 itself to the maximum, and the values left for the cast all
// fit.
template <class T>
int64_t toLong(T v) {
    if (v != v) return 0;
    if (v >= T(9223372036854775807.0)) return std::numeric_limits<int64_t>::max();
    if (v <= T(-9223372036854775808.0)) return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}
// NaN fails both tests and ends at -1, so comparing NaN with 1.0 gives -1. cmpg differs only in
// that case; having both lets a compiler pick the one that makes a comparison with NaN come out
// false.
template <class T>
int32_t cmpl(T a, T b) {
    return a > b ? 1 : a == b ? 0 : -1;
}
// The tests are turned round from cmpl so that a NaN operand falls through to 1. For ordered
// operands the two give the same result.
template <class T>
int32_t cmpg(T a, T b) {
    return a < b ? -1 : a == b ? 0 : 1;
}

// RESOLVE takes a set of acceptable constant kinds as a bit mask, one bit per tag number; this is
// the set that holds just the class tag.
constexpr uint32_t classMask = 1u << VM_CONSTANT_CLASS;
}  // namespace

// Runs until the method returns (true) or an exception leaves it (false); in both cases
// frame->previous is the current frame again. On true the result words have been pushed on the
// caller's operand stack, and on false the exception has been raised again for the caller. Stack
// and locals are 32-bit words: int, float and reference take one, long and double two, and sp
// points one past the top word.
bool Interpret(Env* env, VmFrame* frame) {
    Method* m = frame->method;
    ClassH* cls = m->clazz;
    uint32_t* pool = frame->constantPool;
    // Word 0 of the constant pool isn't a constant: it holds the address of the tag array, which
    // runs parallel to the pool and tells whether an entry is resolved.
    uint8_t* tags = reinterpret_cast<uint8_t*>(pool[0]);
    uint8_t* code = static_cast<uint8_t*>(m->code);
    uint8_t* pc = code;
    uint32_t* vars = frame->locals;
    uint32_t* sp = frame->operandTop;
    char buf[32];

// pc and sp live in local variables, so the frame is out of date between these writes. SYNC brings
// it up to date before a call that may look at the frame or put another frame above its operands.
#define SYNC() (frame->lastPc = pc, frame->operandTop = sp)
// The frame is synced first so that the exception is raised with the failing instruction's
// address. pc must still point at that instruction, because the handler search at the exception
// label uses it. The do/while form lets the macro stand as one statement under an if without
// braces.
#define THROW(name, msg)                 \
    do {                                 \
        SYNC();                          \
        SignalException(env, name, msg); \
        goto exception;                  \
    } while (0)
// The fast path is one load of the tag. Acquire order keeps the later read of pool[index] from
// moving ahead of it, so a thread that sees the resolved bit doesn't pick up a pool word read
// earlier. The slow path syncs first, and a failed resolution leaves through the exception label.
// mask lists the tags the instruction accepts.
#define RESOLVE(index, mask)                                                             \
    do {                                                                                 \
        if (!(__atomic_load_n(&tags[index], __ATOMIC_ACQUIRE) & VM_CONSTANT_RESOLVED)) { \
            SYNC();                                                                      \
            if (!ResolveConstant(cls, index, env, mask)) goto exception;                 \
        }                                                                                \
    } while (0)
// One unsigned comparison covers both ends: index -1 becomes 4294967295, which is not below the
// length, while the message still prints -1. Null is tested first because the length is read from
// the array. Operands are still on the stack here, so callers pop only after the check.
#define ARRAY_CHECK(arr, index)                                       \
    do {                                                              \
        if (!(arr)) THROW("java/lang/NullPointerException", nullptr); \
        if (uint32_t(index) >= arrayLength(arr)) {                    \
            std::snprintf(buf, sizeof buf, "%d", int(index));         \
            THROW("java/lang/ArrayIndexOutOfBoundsException", buf);   \
        }                                                             \
    } while (0)
#define IOP(op)                                            \
    sp[-2] = uint32_t(int32_t(sp[-2]) op int32_t(sp[-1])); \
    --sp;                                                  \
    ++pc;                                                  \
    break
// Unsigned arithmetic wraps as Java's int does, where signed overflow would be undefined in C++:
// 0x7FFFFFFF + 1 gives 0x80000000. The closing break must leave the opcode switch, so this can't
// be wrapped in a do/while, and nothing placed after it in a case would run.
#define UIOP(op)                         \
    sp[-2] = uint32_t(sp[-2] op sp[-1]); \
    --sp;                                \
    ++pc;                                \
    break
// The left operand is the pair at sp - 4 and the right one the pair at sp - 2. The result
// overwrites the left pair, so the stack shrinks by two words. The work is done unsigned so that
// overflow wraps.
#define LOP(op)                                                              \
    putL(sp - 4, int64_t(uint64_t(getL(sp - 4)) op uint64_t(getL(sp - 2)))); \
    sp -= 2;                                                                 \
    ++pc;                                                                    \
    break
#define FOP(op)                                 \
    sp[-2] = fromF(toF(sp[-2]) op toF(sp[-1])); \
    --sp;                                       \
    ++pc;                                       \
    break
#define DOP(op)                                 \
    putD(sp - 4, getD(sp - 4) op getD(sp - 2)); \
    sp -= 2;                                    \
    ++pc;                                       \
    break
// Branch offsets count from the opcode's own address, not from the next instruction. With pc at
// offset 10 and operand bytes FF FB, a taken branch goes to 5, and one not taken goes to 13, past
// the 3-byte instruction. Callers pop their operands before this, since the macro ends in break.
#define BRANCH(cond)               \
    pc += (cond) ? s2(pc + 1) : 3; \
    break

    // Set while the next bytecode is the first of an exception handler (a place a step may end).
    bool inHandler = false;
    // Each pass runs one instruction. A case that completes must leave pc at the next instruction
    // to run, while one that fails goes to the exception label with pc unmoved.
    for (;;) {
        uint8_t op;
        if (__builtin_expect(DebuggerPresent(), 0)) {
            // With a debugger the frame's bytecode address is current at every instruction, so
            // that a thread stopped at any moment shows its right line.
            frame->lastPc = pc;
            DebugStepPlace(env, frame, pc, inHandler);
            inHandler = false;
        }
        // The opcode is fetched after the debugger call, so it is the byte as it stands once that
        // call has returned.
        op = *pc;
    dispatch:
        // Handlers use op, never the byte at pc: under a breakpoint that byte is the breakpoint
        // opcode, and op the original instruction the debugger answered.
        switch (op) {
            case VM_BREAKPOINT_OPCODE: {
                SYNC();
                // The debugger gives back the opcode that the breakpoint covers. A negative answer
                // means it has none for this place, and the byte is then treated like any other
                // illegal opcode. pc doesn't move, so the operands after it are read as usual.
                int original = DebugBreakpointOpcode(frame, pc);
                if (original < 0) THROW("java/lang/VerifyError", "opcode 202");
                op = uint8_t(original);
                goto dispatch;
            }
            case 0x00:
                ++pc;
                break;
            case 0x01:
                *sp++ = 0;
                ++pc;
                break;
            // The constant is worked out from the opcode: 0x02 - 3 is -1 and 0x08 - 3 is 5.
            case 0x02:
            case 0x03:
            case 0x04:
            case 0x05:
            case 0x06:
            case 0x07:
            case 0x08:
                *sp++ = uint32_t(int32_t(op) - 3);
                ++pc;
                break;
            case 0x09:
            case 0x0a:
                putL(sp, op - 0x09);
                sp += 2;
                ++pc;
                break;
            case 0x0b:
            case 0x0c:
            case 0x0d:
                *sp++ = fromF(float(op - 0x0b));
                ++pc;
                break;
            case 0x0e:
            case 0x0f:
                putD(sp, double(op - 0x0e));
                sp += 2;
                ++pc;
                break;
            // The operand byte is signed, so FF pushes -1; the cast through int8_t spreads the
            // sign over the whole word.
            case 0x10:
                *sp++ = uint32_t(int32_t(int8_t(pc[1])));
                pc += 2;
                break;
            case 0x11:
                *sp++ = uint32_t(int32_t(s2(pc + 1)));
                pc += 3;
                break;
            case 0x12:
            case 0x13: {
                // The short form has a one-byte index and reaches entries up to 255; the other
                // form has two bytes. The instruction's length differs in the same way when pc is
                // moved on.
                uint32_t index = op == 0x12 ? pc[1] : u2(pc + 1);
                RESOLVE(index, (1u << VM_CONSTANT_INTEGER) | (1u << VM_CONSTANT_FLOAT) |
                                   (1u << VM_CONSTANT_STRING) | classMask);
                *sp++ = pool[index];
                pc += op == 0x12 ? 2 : 3;
                break;
            }
            // The value fills two neighbouring pool words, but only the tag of the first is
            // resolved and tested.
            case 0x14: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, (1u << VM_CONSTANT_LONG) | (1u << VM_CONSTANT_DOUBLE));
                sp[0] = pool[index];
                sp[1] = pool[index + 1];
                sp += 2;
                pc += 3;
                break;
            }
            case 0x15:
            case 0x17:
            case 0x19:
                *sp++ = vars[pc[1]];
                pc += 2;
                break;
            // A long or double fills locals n and n + 1, low word first as on the stack, so the
            // pair is copied without being decoded.
            case 0x16:
            case 0x18:
                sp[0] = vars[pc[1]];
                sp[1] = vars[pc[1] + 1];
                sp += 2;
                pc += 2;
                break;
            // The local's number is part of the opcode: 0x1c - 0x1a reads local 2. The load and
            // store groups with their own base opcodes work the same way.
            case 0x1a:
            case 0x1b:
            case 0x1c:
            case 0x1d:
                *sp++ = vars[op - 0x1a];
                ++pc;
                break;
            case 0x1e:
            case 0x1f:
            case 0x20:
            case 0x21:
                sp[0] = vars[op - 0x1e];
                sp[1] = vars[op - 0x1e + 1];
                sp += 2;
                ++pc;
                break;
            case 0x22:
            case 0x23:
            case 0x24:
            case 0x25:
                *sp++ = vars[op - 0x22];
                ++pc;
                break;
            case 0x26:
            case 0x27:
            case 0x28:
            case 0x29:
                sp[0] = vars[op - 0x26];
                sp[1] = vars[op - 0x26 + 1];
                sp += 2;
                ++pc;
                break;
            case 0x2a:
            case 0x2b:
            case 0x2c:
            case 0x2d:
                *sp++ = vars[op - 0x2a];
                ++pc;
                break;
            // These loads end with one word in place of the array and index. Only elements
            // narrower than a word need a case of their own; int, float and reference elements are
            // copied whole by the default.
            case 0x2e:
            case 0x30:
            case 0x32:
            case 0x33:
            case 0x34:
            case 0x35: {
                Handle* a = reinterpret_cast<Handle*>(sp[-2]);
                int32_t i = int32_t(sp[-1]);
                ARRAY_CHECK(a, i);
                uint32_t v;
                switch (op) {
                    case 0x33:
                        // Boolean and byte arrays share this opcode, so the array's own type
                        // decides how to widen: a stored FF loads as 255 from a boolean array and
                        // as -1 from a byte array.
                        v = arrayType(a) == VM_T_BOOLEAN
                                ? elements<uint8_t>(a)[i]
                                : uint32_t(int32_t(elements<int8_t>(a)[i]));
                        break;
                    case 0x34:
                        // Chars are unsigned and shorts signed: FFFF loads as 65535 here and as -1
                        // in the next case.
                        v = elements<uint16_t>(a)[i];
                        break;
                    case 0x35:
                        v = uint32_t(int32_t(elements<int16_t>(a)[i]));
                        break;
                    default:
                        v = elements<uint32_t>(a)[i];
                        break;
                }
                sp[-2] = v;
                --sp;
                ++pc;
                break;
            }
            case 0x2f:
            case 0x31: {
                Handle* a = reinterpret_cast<Handle*>(sp[-2]);
                int32_t i = int32_t(sp[-1]);
                ARRAY_CHECK(a, i);
                // Elements are two words wide, so element 3 starts at word 6. The pair replaces
                // the array and index, which is why sp stays where it is.
                uint32_t* e = elements<uint32_t>(a) + 2 * i;
                sp[-2] = e[0];
                sp[-1] = e[1];
                ++pc;
                break;
            }
            case 0x36:
            case 0x38:
            case 0x3a:
                vars[pc[1]] = *--sp;
                pc += 2;
                break;
            case 0x37:
            case 0x39:
                sp -= 2;
                vars[pc[1]] = sp[0];
                vars[pc[1] + 1] = sp[1];
                pc += 2;
                break;
            case 0x3b:
            case 0x3c:
            case 0x3d:
            case 0x3e:
                vars[op - 0x3b] = *--sp;
                ++pc;
                break;
            case 0x3f:
            case 0x40:
            case 0x41:
            case 0x42:
                sp -= 2;
                vars[op - 0x3f] = sp[0];
                vars[op - 0x3f + 1] = sp[1];
                ++pc;
                break;
            case 0x43:
            case 0x44:
            case 0x45:
            case 0x46:
                vars[op - 0x43] = *--sp;
                ++pc;
                break;
            case 0x47:
            case 0x48:
            case 0x49:
            case 0x4a:
                sp -= 2;
                vars[op - 0x47] = sp[0];
                vars[op - 0x47 + 1] = sp[1];
                ++pc;
                break;
            case 0x4b:
            case 0x4c:
            case 0x4d:
            case 0x4e:
                vars[op - 0x4b] = *--sp;
                ++pc;
                break;
            // The value lies on top with the index and array beneath it. The three words are
            // popped after the store, so a failed check leaves them in place.
            case 0x4f:
            case 0x51:
            case 0x53:
            case 0x54:
            case 0x55:
            case 0x56: {
                Handle* a = reinterpret_cast<Handle*>(sp[-3]);
                int32_t i = int32_t(sp[-2]);
                uint32_t v = sp[-1];
                ARRAY_CHECK(a, i);
                switch (op) {
                    case 0x53: {
                        // An array of references keeps its element class in the word just past the
                        // last element, so an array of length 4 has it at index 4. That word must
                        // not be overwritten by element stores, which the bounds check ensures
                        // here.
                        ClassH* element =
                            reinterpret_cast<ClassH*>(elements<uint32_t>(a)[arrayLength(a)]);
                        // Null fits an array of any element class, and an Object array takes any
                        // object, so both skip the slower IsInstanceOf walk.
                        if (v && element != gObjectClass &&
                            !IsInstanceOf(reinterpret_cast<Handle*>(v), element))
                            THROW("java/lang/ArrayStoreException",
                                  ExternalName(rec(ClassOf(reinterpret_cast<Handle*>(v)))->name)
                                      .c_str());
                        elements<uint32_t>(a)[i] = v;
                        break;
                    }
                    case 0x54:
                        // Only the low bit goes into a boolean array, so storing 2 leaves 0. A
                        // byte array keeps the low eight bits.
                        elements<uint8_t>(a)[i] = uint8_t(arrayType(a) == VM_T_BOOLEAN ? v & 1 : v);
                        break;
                    case 0x55:
                    case 0x56:
                        elements<uint16_t>(a)[i] = uint16_t(v);
                        break;
                    default:
                        elements<uint32_t>(a)[i] = v;
                        break;
                }
                sp -= 3;
                ++pc;
                break;
            }
            case 0x50:
            case 0x52: {
                Handle* a = reinterpret_cast<Handle*>(sp[-4]);
                int32_t i = int32_t(sp[-3]);
                ARRAY_CHECK(a, i);
                uint32_t* e = elements<uint32_t>(a) + 2 * i;
                e[0] = sp[-2];
                e[1] = sp[-1];
                sp -= 4;
                ++pc;
                break;
            }
            case 0x57:
                --sp;
                ++pc;
                break;
            case 0x58:
                sp -= 2;
                ++pc;
                break;
            case 0x59:
                sp[0] = sp[-1];
                ++sp;
                ++pc;
                break;
            // The top word is copied beneath the second one: a b becomes b a b. The words are read
            // into locals first because the writes overlap them.
            case 0x5a: {
                uint32_t a = sp[-2], b = sp[-1];
                sp[-2] = b;
                sp[-1] = a;
                sp[0] = b;
                ++sp;
                ++pc;
                break;
            }
            // The stack a b c becomes c a b c. Only words are moved, so a and b may equally be the
            // two halves of a long.
            case 0x5b: {
                uint32_t a = sp[-3], b = sp[-2], c = sp[-1];
                sp[-3] = c;
                sp[-2] = a;
                sp[-1] = b;
                sp[0] = c;
                ++sp;
                ++pc;
                break;
            }
            case 0x5c:
                sp[0] = sp[-2];
                sp[1] = sp[-1];
                sp += 2;
                ++pc;
                break;
            // The top two words are copied beneath the third: a b c becomes b c a b c.
            case 0x5d: {
                uint32_t a = sp[-3], b = sp[-2], c = sp[-1];
                sp[-3] = b;
                sp[-2] = c;
                sp[-1] = a;
                sp[0] = b;
                sp[1] = c;
                sp += 2;
                ++pc;
                break;
            }
            // The top pair is copied beneath the pair under it: a b c d becomes c d a b c d, which
            // also serves for two longs.
            case 0x5e: {
                uint32_t a = sp[-4], b = sp[-3], c = sp[-2], d = sp[-1];
                sp[-4] = c;
                sp[-3] = d;
                sp[-2] = a;
                sp[-1] = b;
                sp[0] = c;
                sp[1] = d;
                sp += 2;
                ++pc;
                break;
            }
            case 0x5f: {
                uint32_t a = sp[-2];
                sp[-2] = sp[-1];
                sp[-1] = a;
                ++pc;
                break;
            }
            case 0x60:
                UIOP(+);
            case 0x61:
                LOP(+);
            case 0x62:
                FOP(+);
            case 0x63:
                DOP(+);
            case 0x64:
                UIOP(-);
            case 0x65:
                LOP(-);
            case 0x66:
                FOP(-);
            case 0x67:
                DOP(-);
            case 0x68:
                UIOP(*);
            case 0x69:
                LOP(*);
            case 0x6a:
                FOP(*);
            case 0x6b:
                DOP(*);
            case 0x6c:
            case 0x70: {
                int32_t a = int32_t(sp[-2]), b = int32_t(sp[-1]);
                if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
                // Division by -1 is handled apart because the smallest int divided by -1
                // overflows, which is undefined in C++ and traps on some processors. Negating by
                // unsigned subtraction wraps instead: -2147483648 / -1 gives -2147483648, and the
                // remainder is 0.
                int32_t r = b == -1 ? (op == 0x6c ? int32_t(0u - uint32_t(a)) : 0)
                                    : (op == 0x6c ? a / b : a % b);
                sp[-2] = uint32_t(r);
                --sp;
                ++pc;
                break;
            }
            case 0x6d:
            case 0x71: {
                int64_t a = getL(sp - 4), b = getL(sp - 2);
                if (b == 0) THROW("java/lang/ArithmeticException", "/ by zero");
                // The same overflow exists for the smallest long, so a divisor of -1 again avoids
                // the machine division.
                int64_t r = b == -1 ? (op == 0x6d ? int64_t(0ull - uint64_t(a)) : 0)
                                    : (op == 0x6d ? a / b : a % b);
                putL(sp - 4, r);
                sp -= 2;
                ++pc;
                break;
            }
            case 0x6e:
                FOP(/);
            case 0x6f:
                DOP(/);
            // fmod keeps the sign of the dividend and truncates the quotient, as Java's % does:
            // -5.5 % 2 gives -1.5. A zero divisor gives NaN, not an exception.
            case 0x72:
                sp[-2] = fromF(float(std::fmod(double(toF(sp[-2])), double(toF(sp[-1])))));
                --sp;
                ++pc;
                break;
            case 0x73:
                putD(sp - 4, std::fmod(getD(sp - 4), getD(sp - 2)));
                sp -= 2;
                ++pc;
                break;
            // Subtracting from an unsigned zero lets the smallest int negate to itself without
            // signed overflow.
            case 0x74:
                sp[-1] = 0u - sp[-1];
                ++pc;
                break;
            case 0x75:
                putL(sp - 2, int64_t(0ull - uint64_t(getL(sp - 2))));
                ++pc;
                break;
            // The sign is flipped and not computed as 0 - x, because 0.0 must become -0.0.
            case 0x76:
                sp[-1] = fromF(-toF(sp[-1]));
                ++pc;
                break;
            case 0x77:
                putD(sp - 2, -getD(sp - 2));
                ++pc;
                break;
            // Only the low five bits of the count are used, so a shift by 33 shifts by 1. Without
            // the mask a count of 32 or more would be undefined in C++.
            case 0x78:
                sp[-2] = sp[-2] << (sp[-1] & 31);
                --sp;
                ++pc;
                break;
            // The count is a single word even for a long, so the value lies at sp - 3 and only one
            // word is popped. Six bits of the count matter here: 65 shifts by 1.
            case 0x79:
                putL(sp - 3, int64_t(uint64_t(getL(sp - 3)) << (sp[-1] & 63)));
                --sp;
                ++pc;
                break;
            case 0x7a:
                sp[-2] = uint32_t(int32_t(sp[-2]) >> (sp[-1] & 31));
                --sp;
                ++pc;
                break;
            case 0x7b:
                putL(sp - 3, getL(sp - 3) >> (sp[-1] & 63));
                --sp;
                ++pc;
                break;
            // The slot is already unsigned, so zeros come in from the left; the arithmetic shift
            // above casts to int32_t to bring in copies of the sign.
            case 0x7c:
                sp[-2] = sp[-2] >> (sp[-1] & 31);
                --sp;
                ++pc;
                break;
            case 0x7d:
                putL(sp - 3, int64_t(uint64_t(getL(sp - 3)) >> (sp[-1] & 63)));
                --sp;
                ++pc;
                break;
            case 0x7e:
                UIOP(&);
            case 0x7f:
                LOP(&);
            case 0x80:
                UIOP(|);
            case 0x81:
                LOP(|);
            case 0x82:
                UIOP(^);
            case 0x83:
                LOP(^);
            case 0x84:
                vars[pc[1]] += uint32_t(int32_t(int8_t(pc[2])));
                pc += 3;
                break;
            // The int is read before putL writes, so widening in place works. The sign fills the
            // new upper word: -1 becomes two words of FFFFFFFF.
            case 0x85:
                putL(sp - 1, int32_t(sp[-1]));
                ++sp;
                ++pc;
                break;
            case 0x86:
                sp[-1] = fromF(float(int32_t(sp[-1])));
                ++pc;
                break;
            case 0x87:
                putD(sp - 1, double(int32_t(sp[-1])));
                ++sp;
                ++pc;
                break;
            // Only the low 32 bits stay, so 0x100000005 becomes 5.
            case 0x88:
                sp[-2] = uint32_t(getL(sp - 2));
                --sp;
                ++pc;
                break;
            // The conversion goes straight from 64 bits to float and so rounds once; passing
            // through double could round twice.
            case 0x89:
                sp[-2] = fromF(float(getL(sp - 2)));
                --sp;
                ++pc;
                break;
            case 0x8a:
                putD(sp - 2, double(getL(sp - 2)));
                ++pc;
                break;
            case 0x8b:
                sp[-1] = uint32_t(toInt(toF(sp[-1])));
                ++pc;
                break;
            case 0x8c:
                putL(sp - 1, toLong(toF(sp[-1])));
                ++sp;
                ++pc;
                break;
            case 0x8d:
                putD(sp - 1, double(toF(sp[-1])));
                ++sp;
                ++pc;
                break;
            case 0x8e:
                sp[-2] = uint32_t(toInt(getD(sp - 2)));
                --sp;
                ++pc;
                break;
            case 0x8f:
                putL(sp - 2, toLong(getD(sp - 2)));
                ++pc;
                break;
            case 0x90:
                sp[-2] = fromF(float(getD(sp - 2)));
                --sp;
                ++pc;
                break;
            // The low byte is kept and its sign spread again, so 200 becomes -56.
            case 0x91:
                sp[-1] = uint32_t(int32_t(int8_t(sp[-1])));
                ++pc;
                break;
            // Chars are unsigned, so the upper half is cleared and -1 becomes 65535.
            case 0x92:
                sp[-1] = sp[-1] & 0xFFFF;
                ++pc;
                break;
            case 0x93:
                sp[-1] = uint32_t(int32_t(int16_t(sp[-1])));
                ++pc;
                break;
            // Four words go and one comes: the result lands in the lowest slot of the left
            // operand, and sp drops by three.
            case 0x94: {
                int64_t a = getL(sp - 4), b = getL(sp - 2);
                sp[-4] = uint32_t(a < b ? -1 : a > b ? 1 : 0);
                sp -= 3;
                ++pc;
                break;
            }
            case 0x95:
                sp[-2] = uint32_t(cmpl(toF(sp[-2]), toF(sp[-1])));
                --sp;
                ++pc;
                break;
            case 0x96:
                sp[-2] = uint32_t(cmpg(toF(sp[-2]), toF(sp[-1])));
                --sp;
                ++pc;
                break;
            case 0x97:
                sp[-4] = uint32_t(cmpl(getD(sp - 4), getD(sp - 2)));
                sp -= 3;
                ++pc;
                break;
            case 0x98:
                sp[-4] = uint32_t(cmpg(getD(sp - 4), getD(sp - 2)));
                sp -= 3;
                ++pc;
                break;
            // sp is lowered first and the popped word then read at sp[0]; it is still intact
            // because nothing has been pushed since.
            case 0x99:
                --sp;
                BRANCH(int32_t(sp[0]) == 0);
            case 0x9a:
                --sp;
                BRANCH(int32_t(sp[0]) != 0);
            case 0x9b:
                --sp;
                BRANCH(int32_t(sp[0]) < 0);
            case 0x9c:
                --sp;
                BRANCH(int32_t(sp[0]) >= 0);
            case 0x9d:
                --sp;
                BRANCH(int32_t(sp[0]) > 0);
            case 0x9e:
                --sp;
                BRANCH(int32_t(sp[0]) <= 0);
            case 0x9f:
                sp -= 2;
                BRANCH(int32_t(sp[0]) == int32_t(sp[1]));
            case 0xa0:
                sp -= 2;
                BRANCH(int32_t(sp[0]) != int32_t(sp[1]));
            case 0xa1:
                sp -= 2;
                BRANCH(int32_t(sp[0]) < int32_t(sp[1]));
            case 0xa2:
                sp -= 2;
                BRANCH(int32_t(sp[0]) >= int32_t(sp[1]));
            case 0xa3:
                sp -= 2;
                BRANCH(int32_t(sp[0]) > int32_t(sp[1]));
            case 0xa4:
                sp -= 2;
                BRANCH(int32_t(sp[0]) <= int32_t(sp[1]));
            case 0xa5:
                sp -= 2;
                BRANCH(sp[0] == sp[1]);
            case 0xa6:
                sp -= 2;
                BRANCH(sp[0] != sp[1]);
            case 0xa7:
                pc += s2(pc + 1);
                break;
            // The return address is pushed as an offset from the start of the code, not as a
            // pointer. The matching return instruction adds code back, so both must keep to that
            // form.
            case 0xa8:
                *sp++ = uint32_t(pc + 3 - code);
                pc += s2(pc + 1);
                break;
            case 0xa9:
                pc = code + vars[pc[1]];
                break;
            case 0xaa: {
                // The operands begin at the next multiple of four, counted from the start of the
                // method. An opcode at offset 5 has them at 8 after two padding bytes, and one at
                // offset 7 has them at 8 with none.
                const uint8_t* p = code + ((pc - code + 4) & ~3);
                int32_t key = int32_t(*--sp);
                int32_t low = s4(p + 4), high = s4(p + 8);
                // The words are default, low and high, then one offset per key. With low 1, high 3
                // and key 2 the offset is read at p + 16, the second entry. The subtraction is
                // done in 64 bits because key - low can overflow an int, for instance with a low
                // near the negative limit.
                pc += (key < low || key > high) ? s4(p) : s4(p + 12 + 4 * (int64_t(key) - low));
                break;
            }
            case 0xab: {
                const uint8_t* p = code + ((pc - code + 4) & ~3);
                int32_t key = int32_t(*--sp);
                int32_t n = s4(p + 4);
                // The default offset is the starting answer and stays if the search finds nothing.
                // With no pairs hi starts at -1 and the loop doesn't run.
                int32_t offset = s4(p);
                // Each pair takes eight bytes, key then offset. The binary search relies on the
                // keys being in ascending signed order.
                for (int32_t lo = 0, hi = n - 1; lo <= hi;) {
                    int32_t mid = lo + (hi - lo) / 2;
                    int32_t k = s4(p + 8 + 8 * mid);
                    if (k == key) {
                        offset = s4(p + 12 + 8 * mid);
                        // This break leaves only the search loop; the case goes on below and adds
                        // the offset found.
                        break;
                    }
                    if (k < key)
                        lo = mid + 1;
                    else
                        hi = mid - 1;
                }
                pc += offset;
                break;
            }
            case 0xac:
            case 0xad:
            case 0xae:
            case 0xaf:
            case 0xb0:
            case 0xb1: {
                // The opcode tells how many words to hand back: none for void, two for long and
                // double, one for the rest.
                int n = op == 0xb1 ? 0 : (op == 0xad || op == 0xaf) ? 2 : 1;
                VmFrame* caller = frame->previous;
                // The result goes straight to the caller's operand top, which the invoke code has
                // lowered to the first argument, so it takes the arguments' place. The copy comes
                // before the caller is made the current frame.
                uint32_t* dst = caller->operandTop;
                for (int i = 0; i < n; ++i) dst[i] = sp[i - n];
                caller->operandTop = dst + n;
                SetCurrentFrame(env, caller);
                DebugFrameEnded(env, m);
                return true;
            }
            case 0xb2:
            case 0xb3: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, 1u << VM_CONSTANT_FIELDREF);
                Field* f = reinterpret_cast<Field*>(pool[index]);
                if (!(f->access & VM_ACC_STATIC))
                    THROW("java/lang/IncompatibleClassChangeError", f->name);
                // Initialisation follows the class that declares the field, which may be a
                // superclass of the one the code names. State 2 lets the access go ahead without
                // the call.
                if (rec(f->clazz)->initState != 2) {
                    SYNC();
                    if (!InitializeClass(env, f->clazz)) goto exception;
                }
                // The first letter of the signature is enough to know the width: J and D are the
                // two-word types. For these a static field's value is the address of a word pair;
                // for the others it is the value itself.
                bool wide = f->signature[0] == 'J' || f->signature[0] == 'D';
                if (op == 0xb2) {
                    if (wide) {
                        auto* v = reinterpret_cast<uint32_t*>(f->value);
                        sp[0] = v[0];
                        sp[1] = v[1];
                        sp += 2;
                    } else {
                        *sp++ = f->value;
                    }
                } else if (wide) {
                    auto* v = reinterpret_cast<uint32_t*>(f->value);
                    sp -= 2;
                    v[0] = sp[0];
                    v[1] = sp[1];
                } else {
                    f->value = *--sp;
                }
                pc += 3;
                break;
            }
            case 0xb4:
            case 0xb5: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, 1u << VM_CONSTANT_FIELDREF);
                Field* f = reinterpret_cast<Field*>(pool[index]);
                if (f->access & VM_ACC_STATIC)
                    THROW("java/lang/IncompatibleClassChangeError", f->name);
                bool wide = f->signature[0] == 'J' || f->signature[0] == 'D';
                // The number of value words tells where the object lies when storing: under one
                // word it is at sp[-2], under two at sp[-3].
                int words = wide ? 2 : 1;
                if (op == 0xb4) {
                    Handle* o = reinterpret_cast<Handle*>(sp[-1]);
                    if (!o) THROW("java/lang/NullPointerException", nullptr);
                    // For an instance field, value is not data but the field's position in the
                    // object, which slot turns into an address.
                    uint32_t* p = &slot(o, f->value);
                    sp[-1] = p[0];
                    // The first word has replaced the object reference, so only the second of a
                    // pair needs a new slot.
                    if (wide) *sp++ = p[1];
                } else {
                    Handle* o = reinterpret_cast<Handle*>(sp[-1 - words]);
                    if (!o) THROW("java/lang/NullPointerException", nullptr);
                    uint32_t* p = &slot(o, f->value);
                    p[0] = sp[-words];
                    if (wide) p[1] = sp[-1];
                    sp -= words + 1;
                }
                pc += 3;
                break;
            }
            case 0xb6:
            case 0xb7:
            case 0xb8:
            case 0xb9: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, op == 0xb9 ? 1u << VM_CONSTANT_INTERFACEMETHODREF
                                          : (1u << VM_CONSTANT_METHODREF) |
                                                (1u << VM_CONSTANT_INTERFACEMETHODREF));
                Method* target = reinterpret_cast<Method*>(pool[index]);
                // argWords counts the receiver too, so for an instance method sp now points at it.
                // A method taking an int and a long on an object has 1 + 1 + 2 = 4 words.
                sp -= target->argWords;
                Handle* receiver = nullptr;
                if (op == 0xb8) {
                    if (!(target->access & VM_ACC_STATIC)) {
                        // sp goes back above the arguments before THROW, because SYNC would
                        // otherwise record a stack without them.
                        sp += target->argWords;
                        THROW("java/lang/IncompatibleClassChangeError", target->name);
                    }
                    if (rec(target->clazz)->initState != 2) {
                        sp += target->argWords;  // the initialiser's frame goes above the arguments
                        SYNC();
                        if (!InitializeClass(env, target->clazz)) goto exception;
                        sp -= target->argWords;
                    }
                } else {
                    receiver = reinterpret_cast<Handle*>(sp[0]);
                    if ((target->access & VM_ACC_STATIC) || !receiver) {
                        sp += target->argWords;
                        if (target->access & VM_ACC_STATIC)
                            THROW("java/lang/IncompatibleClassChangeError", target->name);
                        THROW("java/lang/NullPointerException", nullptr);
                    }
                    if (op == 0xb6) {
                        // The resolved method only names what to call; the receiver's class
                        // decides which override runs.
                        target = VirtualTarget(receiver, target);
                    } else if (op == 0xb9) {
                        SYNC();
                        target = InterfaceTarget(env, receiver, target);
                    } else if (target->name[0] != '<' && !(target->access & VM_ACC_PRIVATE) &&
                               target->clazz != cls && (rec(cls)->access & 0x20) &&
                               !(rec(target->clazz)->access & VM_ACC_INTERFACE)) {
                        // invokespecial of a superclass method: the nearest override above this
                        // class
                        target = FindMethod(rec(cls)->super, target->name, target->signature);
                    }
                    if (!target) {
                        sp += 0;
                        goto exception;
                    }
                }
                // operandTop is left at the first argument, where the callee's result will be
                // written. With three argument words and an int result, the stack ends two words
                // lower than before the call.
                frame->operandTop = sp;
                // pc stays on the invoke instruction during the call, so an exception coming out
                // of the callee is matched against the handlers that cover the call itself.
                frame->lastPc = pc;
                if (!target->invoker(receiver, target, target->argWords, env)) {
                    sp = frame->operandTop;
                    goto exception;
                }
                // The callee has moved operandTop past its result, so sp must be read again; the
                // local copy still points below it.
                sp = frame->operandTop;
                // The interface form is five bytes long; its last two operand bytes aren't used
                // here.
                pc += op == 0xb9 ? 5 : 3;
                break;
            }
            case 0xbb: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, classMask);
                ClassH* c = reinterpret_cast<ClassH*>(pool[index]);
                // This is tested before initialisation, so trying to create an abstract class or
                // an interface doesn't run its static initialiser.
                if (rec(c)->access & (VM_ACC_INTERFACE | VM_ACC_ABSTRACT))
                    THROW("java/lang/InstantiationError", ExternalName(rec(c)->name).c_str());
                SYNC();
                if (rec(c)->initState != 2 && !InitializeClass(env, c)) goto exception;
                Handle* h = NewObject(env, c);
                if (!h) goto exception;
                *sp++ = reinterpret_cast<uint32_t>(h);
                pc += 3;
                break;
            }
            case 0xbc: {
                // The length stays on the stack until the array exists and is then overwritten by
                // the reference, so a failure needs no repair of sp.
                SYNC();
                Handle* h = NewArray(env, pc[1], int32_t(sp[-1]));
                if (!h) goto exception;
                sp[-1] = reinterpret_cast<uint32_t>(h);
                pc += 2;
                break;
            }
            case 0xbd: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, classMask);
                SYNC();
                Handle* h =
                    NewObjectArray(env, reinterpret_cast<ClassH*>(pool[index]), int32_t(sp[-1]));
                if (!h) goto exception;
                sp[-1] = reinterpret_cast<uint32_t>(h);
                pc += 3;
                break;
            }
            case 0xbe: {
                Handle* a = reinterpret_cast<Handle*>(sp[-1]);
                if (!a) THROW("java/lang/NullPointerException", nullptr);
                sp[-1] = arrayLength(a);
                ++pc;
                break;
            }
            case 0xbf: {
                Handle* e = reinterpret_cast<Handle*>(sp[-1]);
                if (!e) THROW("java/lang/NullPointerException", nullptr);
                SYNC();
                ThrowObject(env, e);
                // This goes through the same search as an exception raised by the interpreter, so
                // a handler in this very method can catch it.
                goto exception;
            }
            case 0xc0:
            case 0xc1: {
                uint32_t index = u2(pc + 1);
                RESOLVE(index, classMask);
                Handle* o = reinterpret_cast<Handle*>(sp[-1]);
                ClassH* c = reinterpret_cast<ClassH*>(pool[index]);
                // Null is an instance of nothing, so the test gives 0 for it, while the cast lets
                // null through and leaves the stack as it was.
                bool is = o && IsInstanceOf(o, c);
                if (op == 0xc1)
                    sp[-1] = is;
                else if (o && !is)
                    THROW("java/lang/ClassCastException",
                          ExternalName(rec(ClassOf(o))->name).c_str());
                pc += 3;
                break;
            }
            case 0xc2: {
                Handle* o = reinterpret_cast<Handle*>(sp[-1]);
                if (!o) THROW("java/lang/NullPointerException", nullptr);
                // The object stays on the stack below operandTop while the thread may wait for the
                // monitor; it is popped only after MonitorEnter returns.
                SYNC();
                MonitorEnter(o);
                --sp;
                ++pc;
                break;
            }
            case 0xc3: {
                Handle* o = reinterpret_cast<Handle*>(sp[-1]);
                if (!o) THROW("java/lang/NullPointerException", nullptr);
                SYNC();
                // On failure the object isn't popped and pc isn't moved, so the handler search
                // uses this instruction's address.
                if (!MonitorExit(env, o)) goto exception;
                --sp;
                ++pc;
                break;
            }
            // The real opcode follows the prefix, and its local index is two bytes wide in place
            // of one, reaching locals above 255. Loads and stores in this form are four bytes
            // long.
            case 0xc4: {
                uint16_t index = u2(pc + 2);
                switch (pc[1]) {
                    case 0x15:
                    case 0x17:
                    case 0x19:
                        *sp++ = vars[index];
                        break;
                    case 0x16:
                    case 0x18:
                        sp[0] = vars[index];
                        sp[1] = vars[index + 1];
                        sp += 2;
                        break;
                    case 0x36:
                    case 0x38:
                    case 0x3a:
                        vars[index] = *--sp;
                        break;
                    case 0x37:
                    case 0x39:
                        sp -= 2;
                        vars[index] = sp[0];
                        vars[index + 1] = sp[1];
                        break;
                    case 0xa9:
                        pc = code + vars[index];
                        // continue goes to the next pass of the outer loop; a break would reach
                        // the pc += 4 below and spoil the address just set.
                        continue;
                    case 0x84:
                        // The constant is widened to a signed 16-bit value too, which makes this
                        // form six bytes long.
                        vars[index] += uint32_t(int32_t(s2(pc + 4)));
                        pc += 6;
                        continue;
                    default:
                        THROW("java/lang/VerifyError", "bad wide instruction");
                }
                pc += 4;
                break;
            }
            case 0xc5: {
                uint32_t index = u2(pc + 1);
                int dims = pc[3];
                RESOLVE(index, classMask);
                // sp now points at the first count pushed, so the counts can be passed as an array
                // in dimension order. They are replaced by one reference when the call succeeds.
                sp -= dims;
                // The counts stay on the operand stack (as ints) while the arrays are made.
                frame->lastPc = pc;
                frame->operandTop = sp + dims;
                Handle* h = NewMultiArray(env, reinterpret_cast<ClassH*>(pool[index]), dims,
                                          reinterpret_cast<const int32_t*>(sp));
                if (!h) {
                    sp += dims;
                    goto exception;
                }
                *sp++ = reinterpret_cast<uint32_t>(h);
                pc += 4;
                break;
            }
            // References are compared with zero as plain words, with no access to the object.
            case 0xc6:
                --sp;
                BRANCH(sp[0] == 0);
            case 0xc7:
                --sp;
                BRANCH(sp[0] != 0);
            case 0xc8:
                pc += s4(pc + 1);
                break;
            // The instruction is five bytes long because its offset has four, hence the return
            // offset of pc + 5. It has the same form as the one pushed by the short variant.
            case 0xc9:
                *sp++ = uint32_t(pc + 5 - code);
                pc += s4(pc + 1);
                break;
            default:
                std::snprintf(buf, sizeof buf, "opcode %d", op);
                THROW("java/lang/VerifyError", buf);
        }
        // Completed instructions come here through break. Without this jump they would run on into
        // the exception code below.
        continue;

    exception : {
        // Kind 2 is a mark and not yet an exception object. It is cleared first and then turned
        // into a StackOverflowError, so that the code below has one to take.
        if (env->exceptionKind == 2) {
            env->exceptionKind = 0;
            SignalException(env, "java/lang/StackOverflowError", nullptr);
        }
        // The exception is taken out of env and held in e, which leaves env free for the class
        // resolution that the search may need.
        Handle* e = TakeException(env);
        if (e && DebuggerPresent()) {
            frame->lastPc = pc;
            DebugThrown(env, frame, pc, e);
        }
        uint32_t off = uint32_t(pc - code);
        for (uint32_t i = 0; e && i < m->catchCount; ++i) {
            const VmCatchEntry& c = m->catchTable[i];
            // The range includes startPc but not endPc: for 4 to 10, an instruction at 4 is
            // covered and one at 10 is not. Entries are tried in table order and the first match
            // wins, so a compiler must list inner handlers first.
            if (off < c.startPc || off >= c.endPc) continue;
            // A catch type of 0 matches any exception, as a finally block needs.
            if (c.catchType) {
                if (!(tags[c.catchType] & VM_CONSTANT_RESOLVED) &&
                    !ResolveConstant(cls, c.catchType, env, classMask)) {
                    // If the catch class can't be resolved, the exception from that attempt is
                    // dropped and the entry passed over; the search goes on with the original one
                    // in e.
                    TakeException(env);
                    continue;
                }
                if (!IsInstanceOf(e, reinterpret_cast<ClassH*>(pool[c.catchType]))) continue;
            }
            // A handler starts with an emptied operand stack that holds only the exception.
            // Whatever sp was at the failure no longer matters, which is why instructions may fail
            // with their operands half popped.
            sp = frame->operands;
            *sp++ = reinterpret_cast<uint32_t>(e);
            pc = code + c.handlerPc;
            // Clearing e marks the exception as caught, so the test after the loop doesn't leave
            // the frame.
            e = nullptr;
            inHandler = true;
            DebugCaught(env);
            break;
        }
        if (e) {
            // No entry matched, so the exception is put back into env for the caller. The false
            // result then sends an interpreting caller to its own exception label, where it
            // searches again with the address of its invoke instruction.
            ThrowObject(env, e);
            SetCurrentFrame(env, frame->previous);
            DebugFrameEnded(env, m);
            return false;
        }
        continue;
    }
    }
}

}  // namespace vm
