// RuntimeTest.cpp: the entry stubs, run-time routines and delay stubs, entered from hand-written
// compiled code that is installed for methods of a test class, inside the stand-in VM.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "JCompSupObjects.h"
#include "JDelayStubs.h"
#include "JEntryStubs.h"
#include "JInterf.h"
#include "Vm.h"

namespace vm {
// Runs small pieces of hand-assembled x86 code as the compiled code of RuntimeTarget's methods, to
// drive the VM's entry stubs, helpers and delay stubs as a compiled caller would. A test builds
// code with Asm inside Install, which registers it for a method; Execute then calls that method
// and answers either its result words or the exception as text. Several tests also read the
// installed bytes back to see what a stub has rewritten. One VM is booted for the whole process,
// so class initialisation and the target's log carry over from test to test.
Env* BootForTools(const std::string& classPath);
}

namespace {
using namespace vm;

Env* env() {
    // The static initialiser boots the VM once, with the heap size set beforehand. If booting
    // fails, null is kept and there is no second attempt; SetUp then stops each test.
    static Env* e = [] {
        gOptions.heapBytes = 16u << 20;
        Env* booted = BootForTools(std::string(RUNTIME_CLASSES) + ";" + RUNTIME_ARCHIVE);
        // Hands the link vector to the compiler side, and only after a successful boot.
        if (booted) java_lang_Compiler_start(gLinkVector);
        return booted;
    }();
    return e;
}

ClassH* Target() {
    return FindClass(env(), "RuntimeTarget");
}
Method* M(const char* name, const char* sig, const char* cls = "RuntimeTarget") {
    ClassH* c = FindClass(env(), cls);
    // A class that is not found gives null here instead of a lookup in a null class.
    return c ? FindMethod(c, name, sig) : nullptr;
}

// The constant-pool index named by the first instruction with this opcode in a method's bytecode.
uint32_t OperandOf(Method* m, uint8_t opcode) {
    auto* code = static_cast<const uint8_t*>(m->code);
    // The scan goes byte by byte and not by instruction, so the method must not hold the same
    // value in an operand before the wanted opcode. The two bytes after it are the index, high
    // byte first; i + 2 keeps both inside the code.
    for (uint32_t i = 0; i + 2 < m->codeLength; ++i)
        if (code[i] == opcode) return uint32_t(code[i + 1]) << 8 | code[i + 2];
    // Index 0 names no constant, so it can stand for "not found"; callers check for it.
    return 0;
}
// The index of the class constant with this name in the test class's pool.
uint32_t ClassConstant(const char* name) {
    VmClassRecord* r = rec(Target());
    // Slot 0 of the pool holds the address of the tag bytes rather than a constant, so the loop
    // starts at 1. The top bit of a tag is masked off before the comparison.
    auto* tags = reinterpret_cast<const uint8_t*>(r->constantPool[0]);
    for (uint32_t i = 1; i < r->constantCount; ++i)
        if ((tags[i] & 0x7F) == VM_CONSTANT_CLASS &&
            std::strcmp(ConstantClassName(r->constantPool, i), name) == 0)
            return i;
    return 0;
}

// Writes code into executable memory; installs it as a method's compiled code.
struct Asm {
    // The write position; each emitter moves it on, so its value between two calls is the address
    // of the next instruction.
    uint8_t* p;
    void b(std::initializer_list<uint8_t> bytes) {
        for (uint8_t x : bytes) *p++ = x;
    }
    void d(uint32_t v) {
        // Operands follow one-byte opcodes and may lie at odd addresses, hence the copy instead of
        // a store through a uint32_t pointer.
        std::memcpy(p, &v, 4);
        p += 4;
    }
    void call(const void* target) {
        b({0xE8});
        // The displacement counts from the end of the five-byte call, which is 4 bytes past p once
        // the opcode is written. With the call at 0x1000 and the target at 0x2000 it is 0x2000 -
        // 0x1005 = 0xffb.
        d(uint32_t(reinterpret_cast<uintptr_t>(target)) - uint32_t(reinterpret_cast<uintptr_t>(p) + 4));
    }
    void movEdx(const void* v) {
        b({0xBA});
        d(uint32_t(reinterpret_cast<uintptr_t>(v)));
    }
    void movEcx(const void* v) {
        b({0xB9});
        d(uint32_t(reinterpret_cast<uintptr_t>(v)));
    }
    void push(uint32_t v) {
        // This form always carries a 32-bit operand, even for small values, so the word lies 1
        // byte into the instruction, where tests read it back.
        b({0x68});
        d(v);
    }
    // The offset is taken from esp before this push, and each push lowers esp by 4. Repeating the
    // same offset therefore walks down the arguments: with two words at esp+4 and esp+8,
    // pushArg(8) twice copies the second and then the first, which keeps their order.
    void pushArg(uint8_t offset) { b({0xFF, 0x74, 0x24, offset}); }  // push dword [esp+offset]
    // Calls through the pointer 0x44 bytes into the method whose address is in edx; the callers
    // here load ecx with the calling method first.
    void callSlot() { b({0xFF, 0x52, 0x44}); }                      // call dword [edx+0x44]
    // Compiled code removes its own argument words, so bytes must be 4 times their number; zero
    // takes the one-byte form.
    void ret(uint16_t bytes) {
        if (bytes)
            b({0xC2, uint8_t(bytes), uint8_t(bytes >> 8)});
        else
            b({0xC3});
    }
    void even() {
        // Puts a delay site at an even address, so the two-byte jump that later replaces its start
        // lies within one aligned word.
        if (reinterpret_cast<uintptr_t>(p) & 1) b({0x90});
    }
};

uint8_t* CodeMemory() {
    static uint8_t* next = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 1 << 16, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    return next;
}

template <class Body>
uint8_t* Install(Method* m, Body body) {
    static uint8_t* next = CodeMemory();
    Asm a{next};
    // The body receives the method as well, so that the code can contain the address of its own
    // method.
    body(a, m);
    // calloc leaves the fields other than the code range at zero.
    auto* info = static_cast<jit::CompiledCodeInfo*>(std::calloc(1, sizeof(jit::CompiledCodeInfo)));
    info->codeStart = reinterpret_cast<uintptr_t>(next);
    // a.p has been moved on by the body and now marks the end of the code.
    info->codeEnd = reinterpret_cast<uintptr_t>(a.p);
    uint8_t* start = next;
    next = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(a.p) + 15) & ~uintptr_t(15));
    EXPECT_EQ(jit::InstallCompiledCode(m, start, info), nullptr);
    // Tests that look at rewritten operands need this address.
    return start;
}

// Runs a method with argument words; answers the result words, or the pending exception as
// "class: message".
struct Outcome {
    bool ok;
    uint32_t words[2];
    std::string thrown;
};
// args is taken by value because CallMethod gets a pointer to words that are not const. Outcome
// starts zeroed, so thrown stays empty when the call succeeds.
Outcome Execute(Method* m, std::vector<uint32_t> args) {
    Outcome o{};
    o.ok = CallMethod(env(), m, args.data(), o.words);
    if (!o.ok) {
        Handle* e = TakeException(env());
        if (e) {
            o.thrown = rec(ClassOf(e))->name;
            Field* f = FindField(ClassOf(e), "detailMessage", "Ljava/lang/String;");
            auto* message = f ? reinterpret_cast<Handle*>(slot(e, f->value)) : nullptr;
            // An exception without a message yields the bare class name, which is what the
            // NullPointerException checks compare with.
            if (message) o.thrown += ": " + StringToUtf8(message);
        }
    }
    return o;
}
uint32_t Ref(Handle* h) {
    return reinterpret_cast<uint32_t>(h);
}
Handle* New(const char* cls) {
    return NewObject(env(), FindClass(env(), cls));
}
std::string Log() {
    Field* f = FindField(Target(), "log", "Ljava/lang/String;");
    // For a static field, value is the field's content itself; for the instance field in Execute
    // it is the position that slot() takes.
    return StringToUtf8(reinterpret_cast<Handle*>(f->value));
}

class Runtime : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use env()
        // and Target() without checking them again.
        ASSERT_NE(env(), nullptr);
        ASSERT_NE(Target(), nullptr);
        ASSERT_TRUE(InitializeClass(env(), Target()));
    }
};

// A static call of an interpreted method: long, double and float results come back whole, with
// the argument words removed by the stub.
TEST_F(Runtime, InterpretedEntryStubsReturnEveryResultKind) {
    Method* twice = M("twice", "(J)J");
    Install(M("callTwice", "(J)J"), [&](Asm& a, Method* self) {
        // A long takes two words. The first push copies the upper one from esp+8; the lower one
        // has then moved from esp+4 to esp+8, so the same offset fetches it.
        a.pushArg(8);
        a.pushArg(8);
        a.movEdx(twice);
        a.movEcx(self);
        a.callSlot();
        // Only this method's own two words are removed here; the stub has already taken off the
        // copies pushed above, and ret would otherwise find the wrong return address.
        a.ret(8);
    });
    // Needs more than 32 bits, so a lost half shows: the words are 0x4d2fa200 and 0xffffffff, low
    // word first.
    int64_t v = -3000000000LL;
    Outcome o = Execute(M("callTwice", "(J)J"), {uint32_t(v), uint32_t(uint64_t(v) >> 32)});
    ASSERT_TRUE(o.ok) << o.thrown;
    EXPECT_EQ(int64_t(uint64_t(o.words[1]) << 32 | o.words[0]), -6000000000LL);

    Install(M("callHalf", "(D)D"), [&](Asm& a, Method* self) {
        a.pushArg(8);
        a.pushArg(8);
        a.movEdx(M("half", "(D)D"));
        a.movEcx(self);
        a.callSlot();
        a.ret(8);
    });
    double five = 5.0;
    uint32_t w[2];
    // Copies the bits of the double into two argument words; a cast would convert the value
    // instead.
    std::memcpy(w, &five, 8);
    o = Execute(M("callHalf", "(D)D"), {w[0], w[1]});
    ASSERT_TRUE(o.ok) << o.thrown;
    double half;
    std::memcpy(&half, o.words, 8);
    EXPECT_EQ(half, 2.5);

    Install(M("callThird", "(F)F"), [&](Asm& a, Method* self) {
        a.pushArg(4);
        a.movEdx(M("third", "(F)F"));
        a.movEcx(self);
        a.callSlot();
        a.ret(4);
    });
    float seven = 7.5f;
    uint32_t f;
    std::memcpy(&f, &seven, 4);
    o = Execute(M("callThird", "(F)F"), {f});
    ASSERT_TRUE(o.ok) << o.thrown;
    float third;
    std::memcpy(&third, o.words, 4);
    // 7.5 and 2.5 are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(third, 2.5f);

    // An instance method: the receiver is the first argument word.
    Install(M("callPlus", "(LRuntimeTarget;I)I"), [&](Asm& a, Method* self) {
        a.pushArg(8);
        a.pushArg(8);
        a.movEdx(M("plus", "(I)I"));
        a.movEcx(self);
        a.callSlot();
        a.ret(8);
    });
    Handle* target = New("RuntimeTarget");
    // Set directly in the object, so the call must add the receiver's 5 to the argument 3; the
    // result 8 proves that both words arrived in the right order.
    slot(target, FindField(Target(), "field", "I")->value) = 5;
    o = Execute(M("callPlus", "(LRuntimeTarget;I)I"), {Ref(target), 3});
    ASSERT_TRUE(o.ok) << o.thrown;
    EXPECT_EQ(o.words[0], 8u);
}

// Natives: a core stub native binds at its first call and answers a double; an unbound native
// raises UnsatisfiedLinkError in the compiled caller, each time.
TEST_F(Runtime, LazyNativesBindOrFailInTheCompiledCaller) {
    Method* sqrt = M("sqrt", "(D)D", "java/lang/Math");
    ASSERT_NE(sqrt, nullptr);
    Install(M("callSqrt", "(D)D"), [&](Asm& a, Method* self) {
        a.pushArg(8);
        a.pushArg(8);
        a.movEdx(sqrt);
        a.movEcx(self);
        a.callSlot();
        a.ret(8);
    });
    // The first round goes through the binding of the native, the second finds it already bound;
    // both must give the same answer.
    for (int round = 0; round < 2; ++round) {
        double v = 6.25;
        uint32_t w[2];
        std::memcpy(w, &v, 8);
        Outcome o = Execute(M("callSqrt", "(D)D"), {w[0], w[1]});
        ASSERT_TRUE(o.ok) << o.thrown;
        double r;
        std::memcpy(&r, o.words, 8);
        EXPECT_EQ(r, 2.5);
        EXPECT_NE(sqrt->code, nullptr);
    }
    Install(M("callAbsent", "()I"), [&](Asm& a, Method* self) {
        a.movEdx(M("absent", "()I"));
        a.movEcx(self);
        a.callSlot();
        a.ret(0);
    });
    // The second round shows that a failed binding is not remembered as a success.
    for (int round = 0; round < 2; ++round) {
        Outcome o = Execute(M("callAbsent", "()I"), {});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.thrown, "java/lang/UnsatisfiedLinkError: absent");
    }
}

// new through the resolving allocator: the class is initialised at the first run and the pushed
// word becomes the class; an abstract class throws at every run and leaves the word alone.
TEST_F(Runtime, ResolvingNewPatchesItsWordOrThrowsEachTime) {
    uint32_t lazy = OperandOf(M("newLazy", "()Ljava/lang/Object;"), 0xBB);
    ASSERT_NE(lazy, 0u);
    uint8_t* code = Install(M("newLazy", "()Ljava/lang/Object;"), [&](Asm& a, Method* self) {
        // The word holds the pool index in its upper half and 1 in the lower: index 0x25 gives
        // 0x00250001. This push must come first in the code, because the check below reads the
        // word at code + 1.
        a.push(lazy << 16 | 1);
        a.push(uint32_t(reinterpret_cast<uintptr_t>(self)));
        a.call(reinterpret_cast<void*>(NewObjectResolveHelper));
        a.ret(0);
    });
    // Neither looking up the index nor installing the code may initialise the class; only the
    // first run does.
    EXPECT_EQ(Log().find("Lazy;"), std::string::npos);
    ClassH* lazyClass = nullptr;
    for (int round = 0; round < 2; ++round) {
        Outcome o = Execute(M("newLazy", "()Ljava/lang/Object;"), {});
        ASSERT_TRUE(o.ok) << o.thrown;
        auto* h = reinterpret_cast<Handle*>(o.words[0]);
        lazyClass = ClassOf(h);
        EXPECT_STREQ(rec(lazyClass)->name, "RuntimeTarget$Lazy");
        uint32_t word;
        // Skips the one-byte push opcode to reach its operand.
        std::memcpy(&word, code + 1, 4);
        EXPECT_EQ(word, reinterpret_cast<uint32_t>(lazyClass));
    }
    // Compares the whole log, so no other class may have logged before this point. The delay site
    // test makes Later log, and thus has to run after this one.
    EXPECT_EQ(Log(), "Lazy;");  // initialised once

    // Java source cannot create an abstract class with new, so there is no such instruction to
    // take the index from, and the pool is searched by name.
    uint32_t abs = ClassConstant("RuntimeTarget$Abs");
    ASSERT_NE(abs, 0u);
    code = Install(M("newAbs", "()Ljava/lang/Object;"), [&](Asm& a, Method* self) {
        a.push(abs << 16 | 1);
        a.push(uint32_t(reinterpret_cast<uintptr_t>(self)));
        a.call(reinterpret_cast<void*>(NewObjectResolveHelper));
        a.ret(0);
    });
    for (int round = 0; round < 2; ++round) {
        Outcome o = Execute(M("newAbs", "()Ljava/lang/Object;"), {});
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.thrown, "java/lang/InstantiationError: RuntimeTarget$Abs");
        uint32_t word;
        std::memcpy(&word, code + 1, 4);
        // The word must still hold the index, or the next run would take it for a resolved class
        // and not throw.
        EXPECT_EQ(word, abs << 16 | 1);
    }

    Install(M("newArray", "(I)Ljava/lang/Object;"), [&](Asm& a, Method*) {
        a.pushArg(4);
        a.push(VM_T_INT);
        a.call(reinterpret_cast<void*>(NewArrayHelper));
        a.ret(4);
    });
    Outcome o = Execute(M("newArray", "(I)Ljava/lang/Object;"), {3});
    ASSERT_TRUE(o.ok) << o.thrown;
    // An array keeps its length in this field, shifted left by 5, with the element type in the low
    // bits; length 3 gives 96 plus the type.
    EXPECT_EQ(reinterpret_cast<Handle*>(o.words[0])->methodTable, 3u << 5 | VM_T_INT);
    o = Execute(M("newArray", "(I)Ljava/lang/Object;"), {uint32_t(-1)});
    EXPECT_EQ(o.thrown, "java/lang/NegativeArraySizeException: -1");
}

// checkcast, instanceof, aastore and arraycopy by table.
TEST_F(Runtime, TypeTestsArrayStoresAndCopies) {
    ClassH* string = FindClass(env(), "java/lang/String");
    Install(M("cast", "(Ljava/lang/Object;)Ljava/lang/Object;"), [&](Asm& a, Method*) {
        a.pushArg(4);
        a.push(uint32_t(reinterpret_cast<uintptr_t>(string)));
        a.call(reinterpret_cast<void*>(CheckCastHelper));
        a.ret(4);
    });
    Install(M("isString", "(Ljava/lang/Object;)I"), [&](Asm& a, Method*) {
        a.pushArg(4);
        a.push(uint32_t(reinterpret_cast<uintptr_t>(string)));
        a.call(reinterpret_cast<void*>(InstanceOfHelper));
        a.ret(4);
    });
    Handle* text = NewStringUtf8(env(), "x", 1);
    Handle* ints = NewArray(env(), VM_T_INT, 4);
    Handle* other = New("RuntimeTarget");
    struct Cast {
        Handle* object;
        bool passes;
        std::string thrown;
    } casts[] = {{text, true, ""},
                 {nullptr, true, ""},
                 {other, false, "java/lang/ClassCastException: RuntimeTarget"},
                 {ints, false, "java/lang/ClassCastException: [I"}};
    for (const Cast& c : casts) {
        Outcome o = Execute(M("cast", "(Ljava/lang/Object;)Ljava/lang/Object;"), {Ref(c.object)});
        EXPECT_EQ(o.ok, c.passes);
        EXPECT_EQ(o.thrown, c.thrown);
        if (c.passes) {
            EXPECT_EQ(o.words[0], Ref(c.object));
        }
        o = Execute(M("isString", "(Ljava/lang/Object;)I"), {Ref(c.object)});
        ASSERT_TRUE(o.ok);
        // null passes a cast to any class but is an instance of none, so only the string itself
        // answers 1.
        EXPECT_EQ(o.words[0], c.object == text ? 1u : 0u);
    }

    Install(M("store", "([Ljava/lang/Object;ILjava/lang/Object;)V"), [&](Asm& a, Method*) {
        // Three words need offset 12 each time, as the next argument moves up to it after every
        // push: value, index, then array.
        a.pushArg(12);
        a.pushArg(12);
        a.pushArg(12);
        a.call(reinterpret_cast<void*>(ArrayStoreHelper));
        a.ret(12);
    });
    Handle* strings = NewObjectArray(env(), string, 2);
    // Index 2 is the first one past the end of the two elements. null may be stored in an array of
    // any class, and a null array is reported before anything else.
    struct Store {
        Handle* array;
        int32_t index;
        Handle* value;
        std::string thrown;
    } stores[] = {
        {strings, 1, text, ""},
        {strings, 0, nullptr, ""},
        {strings, 2, text, "java/lang/ArrayIndexOutOfBoundsException: 2"},
        {strings, -1, text, "java/lang/ArrayIndexOutOfBoundsException: -1"},
        {strings, 0, other, "java/lang/ArrayStoreException: RuntimeTarget"},
        {nullptr, 0, text, "java/lang/NullPointerException"},
    };
    for (const Store& s : stores) {
        Outcome o = Execute(M("store", "([Ljava/lang/Object;ILjava/lang/Object;)V"),
                        {Ref(s.array), uint32_t(s.index), Ref(s.value)});
        EXPECT_EQ(o.thrown, s.thrown) << s.index;
    }
    // The failed stores after the first one must have left the element untouched.
    EXPECT_EQ(elements<Handle*>(strings)[1], text);

    Install(M("copy", "(Ljava/lang/Object;ILjava/lang/Object;II)V"), [&](Asm& a, Method*) {
        // Five argument words, so the last is at esp+20 and the same offset serves all five
        // pushes.
        for (int i = 0; i < 5; ++i) a.pushArg(20);
        a.call(reinterpret_cast<void*>(ArrayCopyHelper));
        a.ret(20);
    });
    Handle* nums = NewArray(env(), VM_T_INT, 6);
    for (int i = 0; i < 6; ++i) elements<int32_t>(nums)[i] = i;
    Method* copy = M("copy", "(Ljava/lang/Object;ILjava/lang/Object;II)V");
    Outcome o = Execute(copy, {Ref(nums), 0, Ref(nums), 2, 4});  // overlapping, forwards
    ASSERT_TRUE(o.ok) << o.thrown;
    // Elements 0 to 3 go to 2 to 5. Copying upwards one by one would read elements already
    // overwritten and end in 0, 1, 0, 1, 0, 1.
    EXPECT_EQ(std::vector<int32_t>(elements<int32_t>(nums), elements<int32_t>(nums) + 6),
              (std::vector<int32_t>{0, 1, 0, 1, 2, 3}));
    // The first two rows make position plus length overflow: 0x7fffffff + 2 is negative as a
    // signed number and would pass a plain comparison with the length. The last row ends at 7, one
    // past the 6 elements.
    struct Bad {
        int32_t sp, dp, n;
    } bad[] = {{0x7FFFFFFF, 0, 2}, {0, 0x7FFFFFFE, 4}, {-1, 0, 1}, {0, 0, -1}, {5, 0, 2}};
    for (const Bad& b : bad) {
        o = Execute(copy, {Ref(nums), uint32_t(b.sp), Ref(nums), uint32_t(b.dp), uint32_t(b.n)});
        EXPECT_EQ(o.thrown, "java/lang/ArrayIndexOutOfBoundsException") << b.sp << " " << b.dp;
    }
    // An int array cannot be copied to an array of references, even for indexes that fit both.
    o = Execute(copy, {Ref(nums), 0, Ref(strings), 0, 1});
    EXPECT_EQ(o.thrown, "java/lang/ArrayStoreException");
}

// One interface call site seeing two receiver classes rewrites its cache word; a receiver that
// does not implement the interface, with a class name past the message buffer, gets a cut
// message; a null receiver NullPointerException.
TEST_F(Runtime, InterfaceCallsFollowTheirReceivers) {
    Method* area = M("area", "()I", "RuntimeTarget$Shape");
    ASSERT_NE(area, nullptr);
    uint8_t* code = Install(M("area", "(LRuntimeTarget$Shape;)I"), [&](Asm& a, Method* self) {
        // The stub finds, from the top of the stack down, the cache word, the interface method,
        // the calling method and the receiver; the receiver is pushed first for this reason.
        a.pushArg(4);
        a.push(uint32_t(reinterpret_cast<uintptr_t>(self)));
        a.push(uint32_t(reinterpret_cast<uintptr_t>(area)));
        a.push(0);
        a.call(reinterpret_cast<void*>(InterfaceCallStub));
        a.ret(4);
    });
    Method* call = M("area", "(LRuntimeTarget$Shape;)I");
    // Square comes back after Circle, so the site must also recover from having served another
    // class.
    for (const char* cls : {"RuntimeTarget$Square", "RuntimeTarget$Circle", "RuntimeTarget$Square"}) {
        Outcome o = Execute(call, {Ref(New(cls))});
        ASSERT_TRUE(o.ok) << o.thrown;
        EXPECT_EQ(o.words[0], std::strcmp(cls, "RuntimeTarget$Square") == 0 ? 4u : 3u);
        uint32_t cache;
        // The cache word is the operand of the last push: 4 bytes for pushArg, 5 for each of two
        // pushes and 1 opcode byte put it at offset 15.
        std::memcpy(&cache, code + 4 + 5 + 5 + 1, 4);
        EXPECT_EQ(cache, 0u);  // each class implements one interface: entry 0
    }
    Outcome o = Execute(call, {0});
    EXPECT_EQ(o.thrown, "java/lang/NullPointerException");
    const char* longName =
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbbbbbbbbb"
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb/LongNames";
    Handle* odd = New(longName);
    ASSERT_NE(odd, nullptr);
    o = Execute(call, {Ref(odd)});
    EXPECT_FALSE(o.ok);
    std::string prefix = "java/lang/IncompatibleClassChangeError: class aaaa";
    EXPECT_EQ(o.thrown.compare(0, prefix.size(), prefix), 0) << o.thrown;
    // The message is cut to 255 characters, although the class name alone is longer than that.
    EXPECT_EQ(o.thrown.size(), std::strlen("java/lang/IncompatibleClassChangeError: ") + 255);
}

// A getstatic through a field delay site: the class is initialised at the first run, the site
// becomes a short jump over nops and the address is filled; a field that is no longer static
// and a method that is no longer an instance method raise their linkage errors instead.
TEST_F(Runtime, DelaySitesPatchOnceOrRaiseLinkageErrors) {
    Method* later = M("laterValue", "()I");
    uint32_t index = OperandOf(later, 0xB2);
    ASSERT_NE(index, 0u);
    uint8_t* site = nullptr;
    Install(later, [&](Asm& a, Method* self) {
        a.even();
        // The address of the site after padding, which may be one byte past the start of the
        // installed code.
        site = a.p;
        a.call(reinterpret_cast<void*>(FieldDelayStub));
        a.d(uint32_t(reinterpret_cast<uintptr_t>(self)));
        // The bytecode's opcode goes above the 16-bit pool index, so the stub knows which kind of
        // access to check and resolve.
        a.d(0xB2u << 16 | index);
        // Counted from the start of this word: it lies at offset 13 of the site and the
        // placeholder at 18, behind the opcode byte 0xA1.
        a.d(5);              // the placeholder lies 5 bytes after this word
        a.b({0xA1});         // mov eax, [placeholder]
        a.d(1);
        a.ret(0);
    });
    EXPECT_EQ(Log().find("Later;"), std::string::npos);
    // The second round runs the rewritten site, which jumps straight to the load; the bytes must
    // then be the same as after the first.
    for (int round = 0; round < 2; ++round) {
        Outcome o = Execute(later, {});
        ASSERT_TRUE(o.ok) << o.thrown;
        EXPECT_EQ(o.words[0], 7u);
        EXPECT_EQ(site[0], 0xEB);
        // The site is 17 bytes long: the call takes 5 and the three words 12. A two-byte jump over
        // 15 (0x0F) bytes lands exactly on the load at offset 17, and those 15 bytes become nops.
        EXPECT_EQ(site[1], 0x0F);
        for (int i = 2; i < 17; ++i) EXPECT_EQ(site[i], 0x90) << i;
        Field* f = FindField(FindClass(env(), "RuntimeTarget$Later"), "value", "I");
        uint32_t address;
        std::memcpy(&address, site + 18, 4);
        EXPECT_EQ(address, reinterpret_cast<uint32_t>(&f->value));
    }
    EXPECT_NE(Log().find("Later;"), std::string::npos);

    Method* asStatic = M("fieldAsStatic", "()I");
    uint32_t fieldIndex = OperandOf(asStatic, 0xB4);
    Install(asStatic, [&](Asm& a, Method* self) {
        a.even();
        a.call(reinterpret_cast<void*>(FieldDelayStub));
        a.d(uint32_t(reinterpret_cast<uintptr_t>(self)));
        // The index comes from a getfield (0xB4), but the site claims getstatic (0xB2), so the
        // stub meets an instance field where it expects a static one.
        a.d(0xB2u << 16 | fieldIndex);
        a.d(5);
        a.b({0xA1});
        a.d(1);
        a.ret(4);
    });
    Outcome o = Execute(asStatic, {Ref(New("RuntimeTarget"))});
    EXPECT_EQ(o.thrown,
              "java/lang/IncompatibleClassChangeError: RuntimeTarget: field field used to be static");

    // 0xB8 is invokestatic and 0xB6 invokevirtual. Both sites name the same kind of target, a
    // static method, so the first resolves and the second must raise the error.
    for (uint32_t opcode : {0xB8u, 0xB6u}) {
        Method* bySite = M(opcode == 0xB8 ? "twiceBySite" : "twiceByVirtualSite", "(J)J");
        uint32_t methodIndex = OperandOf(bySite, 0xB8);
        Install(bySite, [&](Asm& a, Method* self) {
            a.even();
            a.call(reinterpret_cast<void*>(MethodDelayStub));
            a.d(uint32_t(reinterpret_cast<uintptr_t>(self)));
            a.d(opcode << 16 | methodIndex);
            // This word again lies at offset 13; the pushes take offsets 17 to 24 and the mov
            // opcode 25, so the placeholder is at 26, which is 13 further on.
            a.d(13);  // after the two argument pushes (8 bytes): mov edx, placeholder
            a.pushArg(8);
            a.pushArg(8);
            a.b({0xBA});
            // The stub replaces this value with the method's address before the code goes on, and
            // callSlot then calls through it.
            a.d(1);
            a.movEcx(self);
            a.callSlot();
            a.ret(8);
        });
        // The long 21 as low and high word; doubled it is 42 with a high word of 0.
        o = Execute(bySite, {21, 0});
        if (opcode == 0xB8) {
            ASSERT_TRUE(o.ok) << o.thrown;
            EXPECT_EQ(o.words[0], 42u);
            EXPECT_EQ(o.words[1], 0u);
        } else {
            EXPECT_EQ(o.thrown,
                      "java/lang/IncompatibleClassChangeError: RuntimeTarget: method twice(J)J did "
                      "not used to be static");
        }
    }
}

}  // namespace
