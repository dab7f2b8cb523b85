// TranslateTest.cpp: methods compiled by the translation stages, disassembled by GNU objdump:
// register choice, frames, the removed jump to the epilogue, division, switch shapes, and code
// buffers that are too small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>

#include "AnalysisHarness.h"
#include "JitFault.h"
#include "JCompSup.h"
#include "JitTranslate.h"

using namespace jittest;

namespace {

// Compiles bytecode through the JIT and checks the machine code by matching regular expressions
// against its disassembly. A method comes from the compiled class Translate or from hand-written
// bytes; its view goes through CompileMethod, and the resulting code is disassembled before both
// of its blocks are freed. Homes stops after register allocation and reports where the locals live
// instead. The tests share the global hooks gJitTranslate and gJitHost, the flag gOwnHeap and
// jit::codeSizeFactor, so whoever changes one has to put it back. CanaryHeap must exist before
// Translate runs, which then leaves its realloc in place.
struct Translation {
    bool ok = false;
    std::string message;
    std::string text;  // the disassembly
    jit::CompiledCodeInfo info{};
};

// Writes the bytes to a temporary file because objdump reads files; -b binary with -D makes it
// decode raw bytes from offset 0, so addresses in the text are offsets into the code.
std::string Disassemble(const uint8_t* code, size_t size) {
    char bin[] = "/tmp/jitcodeXXXXXX";
    int fd = mkstemp(bin);
    EXPECT_GE(fd, 0);
    FILE* f = fdopen(fd, "wb");
    std::fwrite(code, 1, size, f);
    // Closing flushes the buffered bytes and also closes fd, so objdump sees the whole file.
    std::fclose(f);
    std::string cmd = std::string("i686-w64-mingw32-objdump -D -b binary -m i386 -M intel ") + bin;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    std::remove(bin);
    return out;
}

// The translation stages as the driver's back end; the code shrinks in place, as with the
// virtual machine's allocator (the C library's realloc may move it, under AddressSanitizer always).
bool gOwnHeap = false;
struct TranslateBackEnd {
    void* (*savedRealloc)(void*, size_t);
    TranslateBackEnd() {
        jit::gJitTranslate = jit::TranslateCompiledMethod;
        // Saved before the replacement below, so that the destructor restores what was there, be
        // it the plain host or the canary heap.
        savedRealloc = jit::gJitHost.realloc;
        // With gOwnHeap set, the realloc of CanaryHeap has to stay, since it also checks and moves
        // the canary.
        if (!gOwnHeap) jit::gJitHost.realloc = [](void* p, size_t) { return p; };
    }
    ~TranslateBackEnd() {
        jit::gJitTranslate = nullptr;
        jit::gJitHost.realloc = savedRealloc;
    }
};

// backEnd lives until the return, so the hooks are in force for the whole compile and for the
// frees. On failure only ok and message are filled, and text stays empty.
Translation Translate(const jit::JitMethodView& view) {
    TranslateBackEnd backEnd;
    Translation t;
    uint8_t* code = nullptr;
    jit::CompiledCodeInfo* info = nullptr;
    const char* message = nullptr;
    t.ok = jit::CompileMethod(&view, &code, &info, &message, nullptr);
    if (message) t.message = message;
    if (t.ok) {
        // Both the record and the code are copied out before the frees below; t.info.codeStart
        // afterwards serves only as a number for address arithmetic.
        t.info = *info;
        t.text = Disassemble(code, info->codeEnd - info->codeStart);
        jit::gJitHost.free(code);
        jit::gJitHost.free(info);
    }
    return t;
}

Translation TranslateJavac(const std::string& name) {
    const TestClass& cls = CompiledClass("Translate");
    const TestMethod* m = cls.Find(name);
    EXPECT_NE(m, nullptr) << name;
    // One pool serves all the methods translated through here, while Homes makes a fresh one for
    // each call.
    static TestPool pool;
    return Translate(MakeView(cls, *m, &pool));
}

// Homes of the locals after register allocation: -r for register r, else a slot offset.
std::vector<int> Homes(const std::string& name) {
    const TestClass& cls = CompiledClass("Translate");
    const TestMethod* m = cls.Find(name);
    TestPool pool;
    jit::JitMethodView view = MakeView(cls, *m, &pool);
    jit::JitCompileState st;
    st.method = &view;
    st.env = nullptr;
    std::vector<int> homes;
    EXPECT_TRUE(jit::RunAnalysis(&st));
    EXPECT_TRUE(jit::AllocateRegisters(&st));
    // Copied before FreeCompileState, which ends the life of the compile state's own data.
    homes.assign(st.localKinds, st.localKinds + view.localWords);
    jit::FreeCompileState(&st);
    // The info record and the code buffer are released separately, through the host's free and
    // only if they were allocated.
    if (st.info) jit::gJitHost.free(st.info);
    if (st.code.start) jit::gJitHost.free(st.code.start);
    return homes;
}

// How objdump shows a call to an absolute address from code disassembled at offset 0.
std::string CallTarget(const Translation& t, uintptr_t address) {
    char text[32];
    // The call is relative, so objdump shows the target less the code's start, modulo 2^32. With
    // code at 0x1000 a call to 0x5000 shows as 0x4000; with the two swapped it shows as
    // 0xffffc000.
    std::snprintf(text, sizeof text, "0x%x",
                  static_cast<uint32_t>(address) - static_cast<uint32_t>(t.info.codeStart));
    return text;
}

// Searches anywhere in the text. In the patterns, \s*\n[^\n]* ends one instruction and skips the
// address and bytes of the next line, so a match demands instructions that follow each other
// directly.
bool Has(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

TEST(Translate, HeaviestLocalsGetRegisters) {
    // n and a-e and i, j: the four heaviest (a, d, j and i in the inner loop) get registers.
    std::vector<int> homes = Homes("fiveLocals");
    ASSERT_EQ(homes.size(), 8u);
    int inRegisters = 0;
    // A negative home is a register, so each one adds 1 to the count; zero and above are stack
    // slots.
    for (int h : homes) inRegisters += h < 0;
    EXPECT_EQ(inRegisters, 4);
    EXPECT_LT(homes[1], 0) << "a";
    EXPECT_LT(homes[4], 0) << "d";
    EXPECT_GE(homes[5], 0) << "e is used least";
    // The home is the negated register number, so this pins a to EBX itself and not just to some
    // register.
    EXPECT_EQ(homes[1], -jit::EBX);
    for (size_t i = 0; i < homes.size(); ++i) std::printf("local %zu: %d\n", i, homes[i]);
}

TEST(Translate, ArgumentUsedOnceStaysInItsWord) {
    std::vector<int> once = Homes("argOnce");
    std::vector<int> twice = Homes("argTwice");
    Translation t = TranslateJavac("argOnce");
    ASSERT_TRUE(t.ok) << t.message;
    // x lives in its incoming argument word above the saved area.
    EXPECT_EQ(once[0], t.info.localSize + t.info.savedSize);
    // A second use is enough to move the argument from its stack word to a register.
    EXPECT_LT(twice[0], 0);
}

TEST(Translate, ShortMethodLosesTheJumpToTheEpilogue) {
    Translation t = TranslateJavac("addOne");
    ASSERT_TRUE(t.ok) << t.message;
    EXPECT_FALSE(Has(t.text, "\\sjmp\\s")) << t.text;
    // The callee removes its single argument word, hence the 4.
    EXPECT_TRUE(Has(t.text, "ret\\s+0x4")) << t.text;
    EXPECT_TRUE(Has(t.text, "test\\s+eax,")) << t.text;
}

TEST(Translate, DivisionShapes) {
    Translation d = TranslateJavac("divide");
    ASSERT_TRUE(d.ok) << d.message;
    // idiv divides edx:eax, so cdq must come directly before it to extend the sign of eax. The
    // divisor can be in neither of those two registers, which is why the pattern lists the others.
    EXPECT_TRUE(Has(d.text, "cdq\\s*\\n[^\\n]*idiv\\s+(ecx|ebx|esi|edi|ebp)")) << d.text;
    Translation q = TranslateJavac("quarter");
    ASSERT_TRUE(q.ok) << q.message;
    // sar rounds down while Java rounds towards zero, so negative values first get 3 added. For
    // -5: -5 + 3 = -2, and -2 >> 2 = -1; without the addition the result would be -2.
    EXPECT_TRUE(Has(q.text, "test\\s+(\\w+),\\1\\s*\\n[^\\n]*jns[^\\n]*\\n[^\\n]*add\\s+\\w+,0x3\\s*\\n"
                            "[^\\n]*sar\\s+\\w+,0x2"))
        << q.text;
    EXPECT_FALSE(Has(q.text, "idiv")) << q.text;
    Translation r = TranslateJavac("modFour");
    ASSERT_TRUE(r.ok) << r.message;
    // The mask keeps the sign and the low two bits, and values that are not negative are then
    // done. For -5 it leaves 0x80000003; dec, or and inc give 0x80000002, 0xfffffffe and
    // 0xffffffff, which is -1. The dec and inc pair makes -4 come out as 0 instead of -4.
    EXPECT_TRUE(Has(r.text, "and\\s+\\w+,0x80000003\\s*\\n[^\\n]*jns[^\\n]*\\n[^\\n]*dec[^\\n]*\\n"
                            "[^\\n]*or\\s+\\w+,0xfffffffc\\s*\\n[^\\n]*inc"))
        << r.text;
}

TEST(Translate, FrameRecordAndHandlerOffset) {
    const TestClass& cls = CompiledClass("Translate");
    const TestMethod* m = cls.Find("catches");
    TestPool pool;
    jit::JitMethodView view = MakeView(cls, *m, &pool);
    // The start value is larger than any code offset, so an entry that the compile does not write
    // fails the range check below.
    std::vector<uint32_t> offsets(view.catchCount, 0xFFFFFFFF);
    // The view keeps a bare pointer into the vector, which therefore must outlive the compile and
    // keep its size.
    view.handlerOffsets = offsets.data();
    Translation t = Translate(view);
    ASSERT_TRUE(t.ok) << t.message;
    EXPECT_EQ(t.info.savedSize, 36);
    EXPECT_EQ(t.info.handlerOffset, -t.info.localSize - 8);
    // eax is zeroed so that fs:[eax] names the head of the thread's exception handler list. The
    // old head is pushed, then esp becomes the new head; the pop into fs:0x0 checked next undoes
    // this on the way out.
    EXPECT_TRUE(Has(t.text, "push\\s+ebx\\s*\\n[^\\n]*push\\s+esi\\s*\\n[^\\n]*push\\s+edi\\s*\\n"
                            "[^\\n]*xor\\s+eax,eax\\s*\\n[^\\n]*push\\s+ebp\\s*\\n[^\\n]*push\\s+0x7f000000\\s*\\n"
                            "[^\\n]*push\\s+DWORD PTR fs:\\[eax\\]\\s*\\n[^\\n]*mov\\s+DWORD PTR fs:\\[eax\\],esp"))
        << t.text;
    EXPECT_TRUE(Has(t.text, "pop\\s+DWORD PTR fs:0x0")) << t.text;
    ASSERT_EQ(offsets.size(), 1u);
    EXPECT_LT(offsets[0], t.info.codeEnd - t.info.codeStart);
    // The handler stores its try state (-1) into the frame's state word first.
    char at[96];
    // objdump starts each line with the offset in hex and a colon, so this ties the store to the
    // exact instruction at the handler's offset.
    std::snprintf(at, sizeof at, "\\n\\s+%x:[^\\n]*mov\\s+DWORD PTR \\[esp", offsets[0]);
    EXPECT_TRUE(Has(t.text, at)) << at << "\n" << t.text;
}

TEST(Translate, LargeLocalAreaTouchesEveryPage) {
    // 2500 locals: iconst_0; istore 2499 (wide); return.
    HandMethod h({0x03, 0xC4, 0x36, 0x09, 0xC3, 0xB1}, 1, 2500);
    Translation t = Translate(h.View());
    ASSERT_TRUE(t.ok) << t.message;
    EXPECT_GE(t.info.localSize, 10000);
    // Each pass moves esp by 4092 bytes and pushes 4 more, which is one 4096-byte page, touched by
    // the push. The 10000 bytes hold two whole pages, hence the count of 2. The eax pushed first
    // then lies 2 * 4096 = 0x2000 bytes above esp and is loaded back from there.
    EXPECT_TRUE(Has(t.text, "push\\s+eax\\s*\\n[^\\n]*mov\\s+eax,0x2\\s*\\n[^\\n]*add\\s+esp,0xfffff004\\s*\\n"
                            "[^\\n]*push\\s+eax\\s*\\n[^\\n]*dec\\s+eax\\s*\\n[^\\n]*jne[^\\n]*\\n"
                            "[^\\n]*mov\\s+eax,DWORD PTR \\[esp\\+0x2000\\]"))
        << t.text;
}

TEST(Translate, SwitchShapes) {
    Translation dense = TranslateJavac("dense");
    ASSERT_TRUE(dense.ok) << dense.message;
    // keys 1-8: a table from key 0
    EXPECT_TRUE(Has(dense.text, "cmp\\s+\\w+,0x8\\s*\\n[^\\n]*ja[^\\n]*\\n[^\\n]*lea\\s+(\\w+),\\[\\1\\+\\1\\*4[+-]"))
        << dense.text;
    // Starting the table at key 0 spares the subtraction of the lowest key. The unsigned ja above
    // also sends negative keys to the default.
    EXPECT_FALSE(Has(dense.text, "sub\\s+\\w+,0x1\\s*\\n[^\\n]*cmp")) << dense.text;
    Translation sparse = TranslateJavac("sparse");
    ASSERT_TRUE(sparse.ok) << sparse.message;
    // 0x3e8 is 1000; a signed jg after the compare splits the keys into a higher and a lower part.
    EXPECT_TRUE(Has(sparse.text, "cmp\\s+\\w+,0x3e8\\s*\\n[^\\n]*jg")) << sparse.text;
    Translation chain = TranslateJavac("chain");
    ASSERT_TRUE(chain.ok) << chain.message;
    EXPECT_FALSE(Has(chain.text, "lea")) << chain.text;
    // The value is reduced step by step: key 3 gives zero after the first subtraction, and key 9
    // after taking 6 more.
    EXPECT_TRUE(Has(chain.text, "sub\\s+\\w+,0x3\\s*\\n[^\\n]*je[^\\n]*\\n[^\\n]*sub\\s+\\w+,0x6\\s*\\n[^\\n]*je"))
        << chain.text;
}

TEST(Translate, ArithmeticOfEveryKindCompiles) {
    for (const char* name : {"longs", "doubles", "syncStatic", "syncInstance", "fiveLocals"}) {
        Translation t = TranslateJavac(name);
        EXPECT_TRUE(t.ok) << name << ": " << t.message;
    }
    Translation s = TranslateJavac("syncInstance");
    EXPECT_TRUE(Has(s.text, "call\\s+" + CallTarget(s, jit::gJitSupport.monitorEnter))) << s.text;
    EXPECT_TRUE(Has(s.text, "call\\s+" + CallTarget(s, jit::gJitSupport.monitorExit))) << s.text;
    // The second push computes its address after the first one has lowered esp by 4, so the word
    // was at esp+0x2c before the pair.
    EXPECT_TRUE(Has(s.text, "push\\s+0x14\\s*\\n[^\\n]*push\\s+DWORD PTR \\[esp\\+0x30\\]")) << s.text;
}

// Guards every block the JIT allocates with canary bytes behind it.
struct CanaryHeap {
    // A block is laid out as its size in a size_t, then n usable bytes, then 64 bytes of 0xA5.
    // Callers get the address just after the size.
    static constexpr size_t kCanary = 64;
    // Static because the hooks are plain function pointers and their lambdas can capture nothing.
    // It counts damaged bytes over all checks and is not reset between cases.
    static inline int damaged = 0;
    jit::JitHost saved;
    CanaryHeap() {
        gOwnHeap = true;
        saved = jit::gJitHost;
        jit::gJitHost.malloc = [](size_t n) -> void* {
            auto* p = static_cast<uint8_t*>(std::malloc(n + kCanary + sizeof(size_t)));
            std::memcpy(p, &n, sizeof n);
            std::memset(p + sizeof n + n, 0xA5, kCanary);
            return p + sizeof n;
        };
        jit::gJitHost.calloc = [](size_t c, size_t s) -> void* {
            // Goes through the hooked malloc, so the block gets the same size word and canary.
            void* p = jit::gJitHost.malloc(c * s);
            std::memset(p, 0, c * s);
            return p;
        };
        jit::gJitHost.free = [](void* q) {
            if (!q) return;
            auto* p = static_cast<uint8_t*>(q) - sizeof(size_t);
            size_t n;
            std::memcpy(&n, p, sizeof n);
            for (size_t i = 0; i < kCanary; ++i)
                if (p[sizeof n + n + i] != 0xA5) ++damaged;
            std::free(p);
        };
        jit::gJitHost.realloc = [](void* q, size_t n) -> void* {
            // Shrinks in place, like the virtual machine's allocator.
            auto* p = static_cast<uint8_t*>(q) - sizeof(size_t);
            size_t old;
            std::memcpy(&old, p, sizeof old);
            for (size_t i = 0; i < kCanary; ++i)
                if (p[sizeof old + old + i] != 0xA5) ++damaged;
            // Growing is refused and the old block stays valid, so a caller that needs more room
            // has to allocate anew.
            if (n > old) return nullptr;
            std::memcpy(p, &n, sizeof n);
            // The canary moves down to the new end: after shrinking from 100 to 60 bytes it covers
            // bytes 60 to 123, so a write into the part given up is noticed too.
            std::memset(p + sizeof n + n, 0xA5, kCanary);
            return q;
        };
    }
    ~CanaryHeap() {
        // Blocks from this heap must be freed before this point, since the restored free would get
        // an address that lies past the block's real start.
        jit::gJitHost = saved;
        gOwnHeap = false;
    }
};

std::vector<uint8_t> Lookupswitch(const std::vector<int32_t>& keys) {
    // iload_0; lookupswitch (aligned) ...; targets: iconst_1; ireturn at the end; default too.
    std::vector<uint8_t> code = {0x1A, 0xAB, 0, 0};
    auto put = [&code](int32_t v) {
        // Class files store operands with the high byte first.
        for (int s = 24; s >= 0; s -= 8) code.push_back(static_cast<uint8_t>(v >> s));
    };
    // The operands start at offset 4: 8 bytes for default and count, then 8 for each key with its
    // target. Two keys give end = 28 and, counted from the opcode at 1, a jump of 27.
    int32_t end = 4 + 8 + 8 * static_cast<int32_t>(keys.size());
    put(end - 1);  // default, relative to the switch at 1
    put(static_cast<int32_t>(keys.size()));
    for (int32_t k : keys) {
        put(k);
        put(end - 1);
    }
    code.push_back(0x04);
    code.push_back(0xAC);
    return code;
}

TEST(Translate, SmallBuffersAreRetriedWithoutOverrun) {
    CanaryHeap heap;
    std::vector<int32_t> apart, scattered;
    for (int i = 0; i < 300; ++i) apart.push_back(3 * i);
    uint32_t x = 12345;
    for (int i = 0; i < 300; ++i) {
        x = x * 1103515245u + 12345u;
        scattered.push_back(static_cast<int32_t>(x));
    }
    // lookupswitch requires its keys in ascending signed order and without duplicates; the
    // multiples of 3 already meet this.
    std::sort(scattered.begin(), scattered.end());
    scattered.erase(std::unique(scattered.begin(), scattered.end()), scattered.end());
    // A join with 100 live entries: iload_0 x100; iload_0; ifeq +3; pop x100; return.
    std::vector<uint8_t> join(100, 0x1A);
    // ifeq +3 jumps to the instruction that follows it, so both ways meet there with 100 entries
    // still on the stack. The tested value makes the 101st, which is the maxStack given below.
    join.insert(join.end(), {0x1A, 0x99, 0x00, 0x03});
    join.insert(join.end(), 100, 0x57);
    join.push_back(0xB1);
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint32_t maxStack;
        const char* descriptor;
    } cases[] = {
        {"300 keys three apart", Lookupswitch(apart), 1, "(I)I"},
        {"300 sparse keys", Lookupswitch(scattered), 1, "(I)I"},
        {"join with 100 entries", join, 101, "(I)V"},
    };
    for (const Case& c : cases) {
        // Starts each case with the smallest factor, so that the first buffer is too small; the
        // check that it has grown proves that the retry really took place.
        jit::codeSizeFactor = 1;
        HandMethod h(c.code, c.maxStack, 1, c.descriptor);
        Translation t = Translate(h.View());
        EXPECT_TRUE(t.ok) << c.what << ": " << t.message;
        EXPECT_GT(jit::codeSizeFactor, 1u) << c.what;
        EXPECT_EQ(CanaryHeap::damaged, 0) << c.what;
    }
    // Later tests in the same process compile with this factor again.
    jit::codeSizeFactor = 4;
}

TEST(Translate, ObjectInstructionsTranslate) {
    // getstatic of a constant that is not resolved: a delay-stub site (ObjectsTest has more).
    HandMethod h({0xB2, 0x00, 0x00, 0xAC}, 1, 0, "()I");
    uint32_t field = h.cls.AddMember(jit::CP_FIELD, "T", "f", "I");
    // Only the low byte of the operand is filled in, which suffices as long as the index is below
    // 256.
    h.method.code[2] = static_cast<uint8_t>(field);
    jit::JitHost saved = jit::gJitHost;
    jit::gJitHost.realloc = [](void* q, size_t) -> void* { return q; };  // trims in place
    Translation t = Translate(h.View());
    jit::gJitHost = saved;
    EXPECT_TRUE(t.ok) << t.message;
}

}  // namespace
