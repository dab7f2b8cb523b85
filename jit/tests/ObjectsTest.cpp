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
#include "CompiledCode.h"
#include "JCompSup.h"
#include "JitTranslate.h"

using namespace jittest;

namespace {

Placed CompilePlaced(const std::string& name) {
    const TestClass& cls = CompiledClass("Objects");
    const TestMethod* m = cls.Find(name);
    EXPECT_NE(m, nullptr) << name;
    if (!m) return Placed{};
    TestPool pool;
    return CompileView(MakeView(cls, *m, &pool));
}

// Every method of the class compiles.
TEST(Objects, EveryMethodCompiles) {
    const TestClass& cls = CompiledClass("Objects");
    for (const char* name :
         {"readStatic", "readStaticLong", "writeStatic", "readField", "writeFields", "sumInts",
          "mixed", "fill", "storeObjects", "sumDoubles", "make", "cast", "callStatic",
          "callVirtual", "helper", "callInterface", "callDouble", "concat", "absolutes", "library",
          "copy", "castResolved"}) {
        ASSERT_NE(cls.Find(name), nullptr) << name;
        Placed c = CompilePlaced(name);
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
        ASSERT_TRUE(p.ok) << k.method << ": " << p.message;
        std::vector<size_t> sites = CallsTo(p, jit::gJitSupport.fieldDelayStub);
        ASSERT_FALSE(sites.empty()) << k.method;
        size_t s = sites[0];
        EXPECT_EQ((p.start + s) & 1, 0u) << k.method;
        EXPECT_EQ(WordAt(p.code, s + 9) >> 16, k.opcode) << k.method;
        uint32_t patch = WordAt(p.code, s + 13);
        uint32_t first = patch & 0xFFFF, second = patch >> 16;
        ASSERT_NE(first, 0u) << k.method;
        EXPECT_EQ(WordAt(p.code, s + 13 + first), 1u) << k.method;
        if (k.placeholders == 2) {
            ASSERT_NE(second, 0u) << k.method;
            EXPECT_EQ(WordAt(p.code, s + 13 + second), 0x40001u) << k.method;
        } else {
            EXPECT_EQ(second, 0u) << k.method;
        }
    }
}

// Array accesses check the index against the length (unsigned) and call ThrowIndexError;
// byte, char and short loads extend.
TEST(Objects, ArrayAccessesCheckTheirIndex) {
    Placed p = CompilePlaced("mixed");
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_TRUE(Has(p.text, "shr +e[a-d]x,0x5")) << p.text;
    EXPECT_TRUE(Has(p.text, "\\bja\\b")) << p.text;
    EXPECT_TRUE(Has(p.text, "movsx +e[a-d]x,BYTE PTR")) << p.text;
    EXPECT_TRUE(Has(p.text, "movzx +e[a-d]x,WORD PTR")) << p.text;
    EXPECT_TRUE(Has(p.text, "movsx +e[a-d]x,WORD PTR")) << p.text;
    EXPECT_EQ(CallsTo(p, jit::gJitSupport.throwIndexError).size(), 5u);
    Placed f = CompilePlaced("fill");
    ASSERT_TRUE(f.ok) << f.message;
    EXPECT_TRUE(Has(f.text, "mov +BYTE PTR \\[")) << f.text;
    EXPECT_TRUE(Has(f.text, "mov +WORD PTR \\[")) << f.text;
    EXPECT_TRUE(Has(f.text, "mov +DWORD PTR \\[e[a-d]x\\+0x8\\],0x7")) << f.text;
    Placed o = CompilePlaced("storeObjects");
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(CallsTo(o, jit::gJitSupport.arrayStore).size(), 1u);
}

// new, anewarray and multianewarray push the word (index << 16) | 1 and the method record as
// imm32 directly before the call: the word lies 14 bytes before the return address.
TEST(Objects, ResolvingAllocationsAreFixedUnits) {
    Placed p = CompilePlaced("make");
    ASSERT_TRUE(p.ok) << p.message;
    for (uintptr_t helper : {jit::gJitSupport.newObjectResolve, jit::gJitSupport.newObjectArrayResolve,
                             jit::gJitSupport.newMultiArrayResolve}) {
        std::vector<size_t> calls = CallsTo(p, helper);
        ASSERT_EQ(calls.size(), 1u) << std::hex << helper;
        size_t ret = calls[0] + 5;
        EXPECT_EQ(p.code[ret - 15], 0x68);
        EXPECT_EQ(WordAt(p.code, ret - 14) & 0xFFFF, 1u);
        EXPECT_EQ(p.code[ret - 10], 0x68);
    }
    EXPECT_TRUE(Has(p.text, "add +esp,0x14")) << p.text;  // two dimensions: 12 + 8 bytes
}

// checkcast and instanceof: a class site whose patch word names the pushed placeholder.
TEST(Objects, TypeTestsUseClassSites) {
    Placed p = CompilePlaced("cast");
    ASSERT_TRUE(p.ok) << p.message;
    std::vector<size_t> sites = CallsTo(p, jit::gJitSupport.classDelayStub);
    ASSERT_EQ(sites.size(), 2u);
    for (size_t s : sites) {
        uint32_t patch = WordAt(p.code, s + 9);
        EXPECT_EQ(p.code[s + 9 + (patch & 0xFFFF) - 1], 0x68);
        EXPECT_EQ(WordAt(p.code, s + 9 + (patch & 0xFFFF)), 1u);
    }
    EXPECT_EQ(CallsTo(p, jit::gJitSupport.instanceOf).size(), 1u);
    EXPECT_EQ(CallsTo(p, jit::gJitSupport.checkCast).size(), 1u);
}

// Calls: static through mov edx, placeholder; virtual through the receiver's method table and
// VirtualMethodTableStub; a private method tests its receiver; an interface call ends with the
// cache unit push imm32 0, call InterfaceCallStub.
TEST(Objects, CallSites) {
    Placed s = CompilePlaced("callStatic");
    ASSERT_TRUE(s.ok) << s.message;
    EXPECT_EQ(CallsTo(s, jit::gJitSupport.methodDelayStub).size(), 2u);
    EXPECT_TRUE(Has(s.text, "mov +edx,0x1\\b")) << s.text;
    EXPECT_TRUE(Has(s.text, "call +DWORD PTR \\[edx\\+0x44\\]")) << s.text;

    Placed v = CompilePlaced("callVirtual");
    ASSERT_TRUE(v.ok) << v.message;
    EXPECT_EQ(CallsTo(v, jit::gJitSupport.virtualMethodTableStub).size(), 2u);
    EXPECT_TRUE(Has(v.text, "mov +edx,DWORD PTR \\[edx\\+0x4\\]")) << v.text;
    EXPECT_TRUE(Has(v.text, "mov +edx,DWORD PTR \\[edx\\+0x1\\]")) << v.text;
    EXPECT_EQ(CallsTo(v, jit::gJitSupport.throwNullPointer).size(), 1u);

    Placed i = CompilePlaced("callInterface");
    ASSERT_TRUE(i.ok) << i.message;
    std::vector<size_t> calls = CallsTo(i, jit::gJitSupport.interfaceCallStub);
    ASSERT_EQ(calls.size(), 2u);
    for (size_t c : calls) {
        EXPECT_EQ(i.code[c - 5], 0x68);
        EXPECT_EQ(WordAt(i.code, c - 4), 0u);
        EXPECT_EQ(i.code[c - 10], 0x68);
        EXPECT_EQ(WordAt(i.code, c - 9), 1u);  // the interface method's placeholder
    }
    EXPECT_EQ(CallsTo(i, jit::gJitSupport.interfaceDelayStub).size(), 2u);
}

// Math.abs compiles inline (no call): int and long with the sign mask, float and double with
// fabs; a constant argument folds.
TEST(Objects, AbsIsInline) {
    Placed p = CompilePlaced("absolutes");
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_TRUE(CallsTo(p, jit::gJitSupport.methodDelayStub).empty()) << p.text;
    EXPECT_TRUE(Has(p.text, "sar +e[a-d]x,0x1f")) << p.text;
    EXPECT_TRUE(Has(p.text, "xor +e[a-d]x,e[a-d]x")) << p.text;
    EXPECT_TRUE(Has(p.text, "sub +e[a-d]x,e[a-d]x")) << p.text;
    EXPECT_TRUE(Has(p.text, "sbb +e[a-d]x,e[a-d]x")) << p.text;
    size_t count = CountOf(p.text, "\\bfabs\\b");
    EXPECT_EQ(count, 2u) << p.text;  // the float and the double
    EXPECT_TRUE(Has(p.text, ",0x5\n")) << p.text;  // abs(-5) folded to 5
}

// The other Math methods call the C library's function of the same name: the double arguments
// pushed, removed by the caller (add esp); System.arraycopy calls ArrayCopyHelper.
TEST(Objects, LibraryCallsAndArrayCopy) {
    Placed p = CompilePlaced("library");
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_TRUE(CallsTo(p, jit::gJitSupport.methodDelayStub).empty()) << p.text;
    for (int k = 0; k < 13; ++k) {
        std::vector<size_t> calls = CallsTo(p, jit::gJitSupport.mathLibrary[k]);
        ASSERT_EQ(calls.size(), 1u) << jit::kMathLibraryNames[k];
        bool two = k == 3 || k == 9;  // atan2, pow
        // add esp, 8 or 16 right after the call
        EXPECT_EQ(p.code[calls[0] + 5], 0x83) << jit::kMathLibraryNames[k];
        EXPECT_EQ(p.code[calls[0] + 6], 0xC4) << jit::kMathLibraryNames[k];
        EXPECT_EQ(p.code[calls[0] + 7], two ? 16 : 8) << jit::kMathLibraryNames[k];
    }
    Placed c = CompilePlaced("copy");
    ASSERT_TRUE(c.ok) << c.message;
    EXPECT_EQ(CallsTo(c, jit::gJitSupport.arrayCopy).size(), 1u) << c.text;
    // Math.max is no intrinsic: a call of its record, resolved at compile time (no site).
    EXPECT_TRUE(CallsTo(c, jit::gJitSupport.methodDelayStub).empty()) << c.text;
    EXPECT_TRUE(Has(c.text, "mov +edx,0x6[0-9a-f]{7}\n")) << c.text;
    EXPECT_TRUE(Has(c.text, "call +DWORD PTR \\[edx\\+0x44\\]")) << c.text;
}

// Class constants resolved at compile time need no site: the class handle is pushed for
// CheckCastHelper, InstanceOfHelper and NewObjectArrayHelper.
TEST(Objects, ResolvedClassConstants) {
    Placed p = CompilePlaced("castResolved");
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_TRUE(CallsTo(p, jit::gJitSupport.classDelayStub).empty()) << p.text;
    EXPECT_TRUE(CallsTo(p, jit::gJitSupport.newObjectArrayResolve).empty()) << p.text;
    for (uintptr_t helper : {jit::gJitSupport.checkCast, jit::gJitSupport.instanceOf,
                             jit::gJitSupport.newObjectArray}) {
        std::vector<size_t> calls = CallsTo(p, helper);
        ASSERT_EQ(calls.size(), helper == jit::gJitSupport.checkCast ? 2u : 1u) << p.text;
        for (size_t c : calls) {
            EXPECT_EQ(p.code[c - 5], 0x68) << p.text;             // push imm32
            EXPECT_EQ(WordAt(p.code, c - 4) >> 24, 0x50u) << p.text;  // the stand-in handle
        }
    }
}

}  // namespace
