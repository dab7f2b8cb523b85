// ObjectsTest.cpp: field, array, object and invocation instructions compiled by the translation
// stages: delay-stub sites and their placeholders, bounds checks, helper calls and the fixed
// sequences the run-time routines patch, read back from the code and through GNU objdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "AnalysisHarness.h"
#include "JCompSup.h"
#include "JitTranslate.h"

using namespace jittest;

namespace {

struct Compiled {
    bool ok = false;
    std::string message;
    std::vector<uint8_t> code;
    std::string text;
};

std::string Objdump(const std::vector<uint8_t>& code) {
    char bin[] = "/tmp/jitobjXXXXXX";
    int fd = mkstemp(bin);
    FILE* f = fdopen(fd, "wb");
    std::fwrite(code.data(), 1, code.size(), f);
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

// The driver trims the code block with realloc and needs it to stay in place, as the virtual
// machine's allocator does; the sanitizers' realloc always moves.
struct InPlaceTrim {
    jit::JitHost saved = jit::gJitHost;
    InPlaceTrim() {
        jit::gJitHost.realloc = [](void* q, size_t) -> void* { return q; };
    }
    ~InPlaceTrim() { jit::gJitHost = saved; }
};

Compiled Compile(const std::string& name) {
    InPlaceTrim trim;
    const TestClass& cls = CompiledClass("Objects");
    const TestMethod* m = cls.Find(name);
    EXPECT_NE(m, nullptr) << name;
    Compiled c;
    if (!m) return c;
    TestPool pool;
    jit::JitMethodView view = MakeView(cls, *m, &pool);
    jit::gJitTranslate = jit::TranslateCompiledMethod;
    uint8_t* code = nullptr;
    jit::CompiledCodeInfo* info = nullptr;
    const char* message = nullptr;
    c.ok = jit::CompileMethod(&view, &code, &info, &message, nullptr);
    jit::gJitTranslate = nullptr;
    if (message) c.message = message;
    if (c.ok) {
        c.code.assign(code, code + (info->codeEnd - info->codeStart));
        c.text = Objdump(c.code);
        jit::gJitHost.free(code);
        jit::gJitHost.free(info);
    }
    return c;
}

uint32_t WordAt(const std::vector<uint8_t>& code, size_t at) {
    uint32_t v;
    std::memcpy(&v, code.data() + at, 4);
    return v;
}

// Offsets of the calls (E8) whose target is the stand-in address of a routine.
std::vector<size_t> CallsTo(const Compiled& c, uintptr_t routine, uintptr_t codeStart) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 5 <= c.code.size(); ++i) {
        if (c.code[i] != 0xE8) continue;
        uint32_t target = uint32_t(codeStart) + uint32_t(i) + 5 + WordAt(c.code, i + 1);
        if (target == uint32_t(routine)) at.push_back(i);
    }
    return at;
}

// Compiles and also answers the address the code was compiled at (calls are relative to it).
struct Placed {
    Compiled c;
    uintptr_t start = 0;
};
Placed CompilePlaced(const std::string& name) {
    InPlaceTrim trim;
    const TestClass& cls = CompiledClass("Objects");
    const TestMethod* m = cls.Find(name);
    Placed p;
    EXPECT_NE(m, nullptr) << name;
    if (!m) return p;
    TestPool pool;
    jit::JitMethodView view = MakeView(cls, *m, &pool);
    jit::gJitTranslate = jit::TranslateCompiledMethod;
    uint8_t* code = nullptr;
    jit::CompiledCodeInfo* info = nullptr;
    const char* message = nullptr;
    p.c.ok = jit::CompileMethod(&view, &code, &info, &message, nullptr);
    jit::gJitTranslate = nullptr;
    if (message) p.c.message = message;
    if (p.c.ok) {
        p.start = info->codeStart;
        p.c.code.assign(code, code + (info->codeEnd - info->codeStart));
        p.c.text = Objdump(p.c.code);
        jit::gJitHost.free(code);
        jit::gJitHost.free(info);
    }
    return p;
}

bool Has(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

// Every method of the class compiles.
TEST(Objects, EveryMethodCompiles) {
    const TestClass& cls = CompiledClass("Objects");
    for (const char* name :
         {"readStatic", "readStaticLong", "writeStatic", "readField", "writeFields", "sumInts",
          "mixed", "fill", "storeObjects", "sumDoubles", "make", "cast", "callStatic",
          "callVirtual", "helper", "callInterface", "callDouble", "concat", "absolutes", "library",
          "copy"}) {
        ASSERT_NE(cls.Find(name), nullptr) << name;
        Compiled c = Compile(name);
        EXPECT_TRUE(c.ok) << name << ": " << c.message;
    }
}

// A field site: call FieldDelayStub at an even offset, the method word, (opcode << 16) | index,
// and a patch word whose distances lead to placeholders (addend << 16) | 1.
TEST(Objects, FieldSitesNameTheirPlaceholders) {
    struct Case {
        const char* method;
        uint8_t opcode;
        int placeholders;  // of the first site
    } cases[] = {{"readStatic", 0xB2, 1},
                 {"readStaticLong", 0xB2, 2},
                 {"writeStatic", 0xB3, 1},
                 {"readField", 0xB4, 1},
                 {"writeFields", 0xB5, 1}};
    for (const Case& k : cases) {
        Placed p = CompilePlaced(k.method);
        ASSERT_TRUE(p.c.ok) << k.method << ": " << p.c.message;
        std::vector<size_t> sites = CallsTo(p.c, jit::gJitSupport.fieldDelayStub, p.start);
        ASSERT_FALSE(sites.empty()) << k.method;
        size_t s = sites[0];
        EXPECT_EQ((p.start + s) & 1, 0u) << k.method;
        EXPECT_EQ(WordAt(p.c.code, s + 9) >> 16, k.opcode) << k.method;
        uint32_t patch = WordAt(p.c.code, s + 13);
        uint32_t first = patch & 0xFFFF, second = patch >> 16;
        ASSERT_NE(first, 0u) << k.method;
        EXPECT_EQ(WordAt(p.c.code, s + 13 + first), 1u) << k.method;
        if (k.placeholders == 2) {
            ASSERT_NE(second, 0u) << k.method;
            EXPECT_EQ(WordAt(p.c.code, s + 13 + second), 0x40001u) << k.method;
        } else {
            EXPECT_EQ(second, 0u) << k.method;
        }
    }
}

// Array accesses check the index against the length (unsigned) and call ThrowIndexError;
// byte, char and short loads extend.
TEST(Objects, ArrayAccessesCheckTheirIndex) {
    Placed p = CompilePlaced("mixed");
    ASSERT_TRUE(p.c.ok) << p.c.message;
    EXPECT_TRUE(Has(p.c.text, "shr +e[a-d]x,0x5")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "\\bja\\b")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "movsx +e[a-d]x,BYTE PTR")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "movzx +e[a-d]x,WORD PTR")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "movsx +e[a-d]x,WORD PTR")) << p.c.text;
    EXPECT_EQ(CallsTo(p.c, jit::gJitSupport.throwIndexError, p.start).size(), 5u);
    Placed f = CompilePlaced("fill");
    ASSERT_TRUE(f.c.ok) << f.c.message;
    EXPECT_TRUE(Has(f.c.text, "mov +BYTE PTR \\[")) << f.c.text;
    EXPECT_TRUE(Has(f.c.text, "mov +WORD PTR \\[")) << f.c.text;
    EXPECT_TRUE(Has(f.c.text, "mov +DWORD PTR \\[e[a-d]x\\+0x8\\],0x7")) << f.c.text;
    Placed o = CompilePlaced("storeObjects");
    ASSERT_TRUE(o.c.ok) << o.c.message;
    EXPECT_EQ(CallsTo(o.c, jit::gJitSupport.arrayStore, o.start).size(), 1u);
}

// new, anewarray and multianewarray push the word (index << 16) | 1 and the method record as
// imm32 directly before the call: the word lies 14 bytes before the return address.
TEST(Objects, ResolvingAllocationsAreFixedUnits) {
    Placed p = CompilePlaced("make");
    ASSERT_TRUE(p.c.ok) << p.c.message;
    for (uintptr_t helper : {jit::gJitSupport.newObjectResolve, jit::gJitSupport.newObjectArrayResolve,
                             jit::gJitSupport.newMultiArrayResolve}) {
        std::vector<size_t> calls = CallsTo(p.c, helper, p.start);
        ASSERT_EQ(calls.size(), 1u) << std::hex << helper;
        size_t ret = calls[0] + 5;
        EXPECT_EQ(p.c.code[ret - 15], 0x68);
        EXPECT_EQ(WordAt(p.c.code, ret - 14) & 0xFFFF, 1u);
        EXPECT_EQ(p.c.code[ret - 10], 0x68);
    }
    EXPECT_TRUE(Has(p.c.text, "add +esp,0x14")) << p.c.text;  // two dimensions: 12 + 8 bytes
}

// checkcast and instanceof: a class site whose patch word names the pushed placeholder.
TEST(Objects, TypeTestsUseClassSites) {
    Placed p = CompilePlaced("cast");
    ASSERT_TRUE(p.c.ok) << p.c.message;
    std::vector<size_t> sites = CallsTo(p.c, jit::gJitSupport.classDelayStub, p.start);
    ASSERT_EQ(sites.size(), 2u);
    for (size_t s : sites) {
        uint32_t patch = WordAt(p.c.code, s + 9);
        EXPECT_EQ(p.c.code[s + 9 + (patch & 0xFFFF) - 1], 0x68);
        EXPECT_EQ(WordAt(p.c.code, s + 9 + (patch & 0xFFFF)), 1u);
    }
    EXPECT_EQ(CallsTo(p.c, jit::gJitSupport.instanceOf, p.start).size(), 1u);
    EXPECT_EQ(CallsTo(p.c, jit::gJitSupport.checkCast, p.start).size(), 1u);
}

// Calls: static through mov edx, placeholder; virtual through the receiver's method table and
// VirtualMethodTableStub; a private method tests its receiver; an interface call ends with the
// cache unit push imm32 0, call InterfaceCallStub.
TEST(Objects, CallSites) {
    Placed s = CompilePlaced("callStatic");
    ASSERT_TRUE(s.c.ok) << s.c.message;
    EXPECT_EQ(CallsTo(s.c, jit::gJitSupport.methodDelayStub, s.start).size(), 2u);
    EXPECT_TRUE(Has(s.c.text, "mov +edx,0x1\\b")) << s.c.text;
    EXPECT_TRUE(Has(s.c.text, "call +DWORD PTR \\[edx\\+0x44\\]")) << s.c.text;

    Placed v = CompilePlaced("callVirtual");
    ASSERT_TRUE(v.c.ok) << v.c.message;
    EXPECT_EQ(CallsTo(v.c, jit::gJitSupport.virtualMethodTableStub, v.start).size(), 2u);
    EXPECT_TRUE(Has(v.c.text, "mov +edx,DWORD PTR \\[edx\\+0x4\\]")) << v.c.text;
    EXPECT_TRUE(Has(v.c.text, "mov +edx,DWORD PTR \\[edx\\+0x1\\]")) << v.c.text;
    EXPECT_EQ(CallsTo(v.c, jit::gJitSupport.throwNullPointer, v.start).size(), 1u);

    Placed i = CompilePlaced("callInterface");
    ASSERT_TRUE(i.c.ok) << i.c.message;
    std::vector<size_t> calls = CallsTo(i.c, jit::gJitSupport.interfaceCallStub, i.start);
    ASSERT_EQ(calls.size(), 2u);
    for (size_t c : calls) {
        EXPECT_EQ(i.c.code[c - 5], 0x68);
        EXPECT_EQ(WordAt(i.c.code, c - 4), 0u);
        EXPECT_EQ(i.c.code[c - 10], 0x68);
        EXPECT_EQ(WordAt(i.c.code, c - 9), 1u);  // the interface method's placeholder
    }
    EXPECT_EQ(CallsTo(i.c, jit::gJitSupport.interfaceDelayStub, i.start).size(), 2u);
}

// Math.abs compiles inline (no call): int and long with the sign mask, float and double with
// fabs; a constant argument folds.
TEST(Objects, AbsIsInline) {
    Placed p = CompilePlaced("absolutes");
    ASSERT_TRUE(p.c.ok) << p.c.message;
    EXPECT_TRUE(CallsTo(p.c, jit::gJitSupport.methodDelayStub, p.start).empty()) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "sar +e[a-d]x,0x1f")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "xor +e[a-d]x,e[a-d]x")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "sub +e[a-d]x,e[a-d]x")) << p.c.text;
    EXPECT_TRUE(Has(p.c.text, "sbb +e[a-d]x,e[a-d]x")) << p.c.text;
    const std::string& text = p.c.text;
    const std::regex fabs("\\bfabs\\b");
    size_t count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), fabs); it != std::sregex_iterator();
         ++it)
        ++count;
    EXPECT_EQ(count, 2u) << p.c.text;  // the float and the double
    EXPECT_TRUE(Has(p.c.text, ",0x5\n")) << p.c.text;  // abs(-5) folded to 5
}

// The other Math methods call the C library's function of the same name: the double arguments
// pushed, removed by the caller (add esp); System.arraycopy calls ArrayCopyHelper.
TEST(Objects, LibraryCallsAndArrayCopy) {
    Placed p = CompilePlaced("library");
    ASSERT_TRUE(p.c.ok) << p.c.message;
    EXPECT_TRUE(CallsTo(p.c, jit::gJitSupport.methodDelayStub, p.start).empty()) << p.c.text;
    for (int k = 0; k < 13; ++k) {
        std::vector<size_t> calls = CallsTo(p.c, jit::gJitSupport.mathLibrary[k], p.start);
        ASSERT_EQ(calls.size(), 1u) << jit::kMathLibraryNames[k];
        bool two = k == 3 || k == 9;  // atan2, pow
        // add esp, 8 or 16 right after the call
        EXPECT_EQ(p.c.code[calls[0] + 5], 0x83) << jit::kMathLibraryNames[k];
        EXPECT_EQ(p.c.code[calls[0] + 6], 0xC4) << jit::kMathLibraryNames[k];
        EXPECT_EQ(p.c.code[calls[0] + 7], two ? 16 : 8) << jit::kMathLibraryNames[k];
    }
    Placed c = CompilePlaced("copy");
    ASSERT_TRUE(c.c.ok) << c.c.message;
    EXPECT_EQ(CallsTo(c.c, jit::gJitSupport.arrayCopy, c.start).size(), 1u) << c.c.text;
    // Math.max is no intrinsic: a call through its site.
    EXPECT_EQ(CallsTo(c.c, jit::gJitSupport.methodDelayStub, c.start).size(), 1u) << c.c.text;
}

}  // namespace
