// ResolvedTest.cpp: instructions whose constants were resolved at compile time, on hand-made
// bytecode: static and instance fields without sites, the data pointer cache, the linkage-error
// calls of members that do not fit, virtual and non-virtual calls, inlining by the callee's
// trivial-body summary, and the quick forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AnalysisHarness.h"
#include "CompiledCode.h"
#include "JCompSup.h"

using namespace jittest;

namespace {

// Access bits as the class-file format sets them, usable both for the compiled method itself and
// for the members it refers to, and joined with | where a member needs two of them.
constexpr uint32_t kStatic = 0x0008, kFinal = 0x0010, kPrivate = 0x0002;

// Lowercase digits without leading zeros, so that a computed address can be pasted into a pattern
// over the listing. The longest result, "0x" and eight digits with the terminator, takes 11 of the
// 16 bytes.
std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%x", v);
    return b;
}

// A hand-made method with members of its pool resolved to records the test describes.
struct Hand {
    // Owns the class, its pool and the method's bytes. Members are added before Compile, because
    // adding one both extends the pool and patches the bytecode.
    HandMethod h;
    Hand(std::vector<uint8_t> code, uint32_t maxStack, uint32_t maxLocals, std::string descriptor,
         uint32_t access)
        : h(std::move(code), maxStack, maxLocals, std::move(descriptor), access) {}
    // Adds a member reference; resolved to a record of the given access, value and summary
    // unless `unresolved`. Answers its index (also written at every 0xFF placeholder byte pair).
    uint32_t Member(uint8_t tag, const char* cls, const char* name, const char* desc,
                    uint32_t access, uint32_t value = 0, uint32_t summary = 0,
                    bool initialized = true, bool unresolved = false, uint32_t classAccess = 0) {
        // The entry goes into the pool even when `unresolved` is set; then it has neither the
        // resolved mark nor a record, and the compiler sees a plain reference.
        uint32_t i = h.cls.AddMember(tag, cls, name, desc);
        if (!unresolved) {
            jit::JitMemberInfo info{};
            info.access = access;
            info.value = value;
            info.summary = summary;
            info.initialized = initialized;
            info.classAccess = classAccess;
            // Both steps are needed: ResolvedMember in the test pool answers 0 for an index
            // missing from `resolved`, even if `members` holds a record for it. The record address
            // and the names are left null here and filled in there.
            h.pool.resolved.insert(i);
            h.pool.members[i] = info;
        }
        // Each call fills one placeholder pair, so members must be added in the order in which
        // their instructions stand in the bytecode.
        Place(i);
        return i;
    }
    // A resolved class needs no member record; the resolved mark on its tag is enough, and its
    // constant word comes from the pool's Words.
    uint32_t Class(const char* name) {
        uint32_t i = h.cls.AddClass(name);
        h.pool.resolved.insert(i);
        Place(i);
        return i;
    }
    // The first operand pair 0xFF 0xFF becomes the index.
    void Place(uint32_t i) {
        // The scan goes byte by byte and knows nothing of instruction borders, so hand-made code
        // must not hold 0xFF 0xFF for another purpose ahead of a placeholder. Code without a
        // placeholder stays as it is.
        std::vector<uint8_t>& c = h.method.code;
        for (size_t k = 0; k + 1 < c.size(); ++k) {
            if (c[k] == 0xFF && c[k + 1] == 0xFF) {
                // Operands are big-endian in bytecode: index 0x0106 becomes the bytes 0x01 0x06.
                c[k] = static_cast<uint8_t>(i >> 8);
                c[k + 1] = static_cast<uint8_t>(i);
                return;
            }
        }
    }
    // Must agree with the address ResolvedMember makes up for a member whose record is null: index
    // 6 gives 0x60000600. The patterns that look for 0x6 and seven more digits rely on this range.
    uint32_t Record(uint32_t i) const { return 0x60000000u + 0x100u * i; }
    Placed Compile() { return CompileView(h.View()); }
};

// Static fields of initialised classes are read and written at their addresses; a class not yet
// initialised keeps its site; a field that no longer fits its instruction calls
// ThrowFieldAccessError with the opcode, the field and the method.
TEST(Resolved, StaticFields) {
    {
        // getstatic, then ireturn. The member's value is left 0, and the int is expected inside
        // the field record itself, 0x14 bytes in: for index 6 that would be 0x60000614.
        Hand t({0xB2, 0xFF, 0xFF, 0xAC}, 1, 0, "()I", kStatic);
        uint32_t f = t.Member(jit::CP_FIELD, "app/S", "i", "I", kStatic);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_TRUE(CallsTo(p, jit::gJitSupport.fieldDelayStub).empty()) << p.text;
        EXPECT_TRUE(Has(p.text, "mov +e[a-d]x,(DWORD PTR )?ds:" + Hex(t.Record(f) + 0x14)))
            << p.text;
    }
    {
        // A long static is reached through the member's value, which here is the address of its
        // data. Its two words lie at 0x12345678 and, 4 bytes on, 0x1234567c, and both loads must
        // appear.
        Hand t({0xB2, 0xFF, 0xFF, 0xAD}, 2, 0, "()J", kStatic);
        t.Member(jit::CP_FIELD, "app/S", "j", "J", kStatic, 0x12345678);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_TRUE(Has(p.text, "mov +e[a-d]x,(DWORD PTR )?ds:0x12345678\\n")) << p.text;
        EXPECT_TRUE(Has(p.text, "mov +e[a-d]x,(DWORD PTR )?ds:0x1234567c\\n")) << p.text;
    }
    {
        // iload_0, putstatic, return. The field is final but belongs to app/Hand, so the store
        // must compile as an ordinary one; the third mismatch below is the same code with a field
        // of app/S and must end in the error call.
        Hand t({0x1A, 0xB3, 0xFF, 0xFF, 0xB1}, 1, 1, "(I)V", kStatic);
        uint32_t f = t.Member(jit::CP_FIELD, "app/Hand", "k", "I", kStatic | kFinal);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_TRUE(Has(p.text, "mov +(DWORD PTR )?ds:" + Hex(t.Record(f) + 0x14) + ",e[a-d]x"))
            << p.text;
        EXPECT_TRUE(CallsTo(p, jit::gJitSupport.throwFieldAccessError).empty()) << p.text;
    }
    {
        Hand t({0xB2, 0xFF, 0xFF, 0xAC}, 1, 0, "()I", kStatic);
        // Resolved but not initialised: the access has to go through the delay stub, exactly once,
        // although the field's record is already known.
        t.Member(jit::CP_FIELD, "app/S", "i", "I", kStatic, 0, 0, /*initialized=*/false);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_EQ(CallsTo(p, jit::gJitSupport.fieldDelayStub).size(), 1u) << p.text;
    }
    // One row for each way in which an instruction and its field can disagree. `opcode` is the
    // text of the immediate that the generated code pushes, so it has to match the field
    // instruction in `code`.
    struct Mismatch {
        const char* what;
        std::vector<uint8_t> code;
        const char* descriptor;
        uint32_t fieldAccess;
        const char* fieldClass;
        const char* opcode;
    } mismatches[] = {
        {"getstatic of an instance field", {0xB2, 0xFF, 0xFF, 0xAC}, "()I", 0, "app/S", "0xb2"},
        {"getfield of a static field",
         {0x2A, 0xB4, 0xFF, 0xFF, 0xAC},
         "(Ljava/lang/Object;)I",
         kStatic,
         "app/S",
         "0xb4"},
        {"putstatic of another class's final field",
         {0x1A, 0xB3, 0xFF, 0xFF, 0xB1},
         "(I)V",
         kStatic | kFinal,
         "app/S",
         "0xb3"},
        {"putfield of another class's final field",
         {0x2A, 0x1B, 0xB5, 0xFF, 0xFF, 0xB1},
         "(Ljava/lang/Object;I)V",
         kFinal,
         "app/S",
         "0xb5"},
    };
    for (const Mismatch& c : mismatches) {
        // The method is static, so its arguments start at local 0: in the putfield row aload_0
        // loads the object and iload_1 the int.
        Hand t(c.code, 2, 2, c.descriptor, kStatic);
        uint32_t f = t.Member(jit::CP_FIELD, c.fieldClass, "x", "I", c.fieldAccess);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << c.what << ": " << p.message;
        // Exactly one error call and no delay stub: the field is resolved already, so the mismatch
        // is settled at compile time and not left to a site.
        std::vector<size_t> calls = CallsTo(p, jit::gJitSupport.throwFieldAccessError);
        ASSERT_EQ(calls.size(), 1u) << c.what << p.text;
        // The arguments are matched in the order they are pushed: the opcode, the field record's
        // address, then the method.
        EXPECT_TRUE(CallsTo(p, jit::gJitSupport.fieldDelayStub).empty()) << c.what;
        // push opcode, push field, push method (0 in the test) right before the call
        EXPECT_TRUE(Has(p.text, "push +" + std::string(c.opcode) + "\\n.*push +" +
                                    Hex(t.Record(f)) + "\\n.*push +0x0\\n.*call"))
            << c.what << p.text;
    }
}

// Fields read through one local load its object's data pointer once until the local changes.
TEST(Resolved, DataPointerCache) {
    // `dataLoads` is the number of times the object's data pointer may be fetched. In the second
    // row, f and next are read through the old local 0 and share one load; astore_0 (0x4B) then
    // replaces the local, so reading g needs a second one.
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        size_t dataLoads;
    } cases[] = {
        {"two fields of one local",
         {0x2A, 0xB4, 0xFF, 0xFF, 0x2A, 0xB4, 0xFF, 0xFF, 0x60, 0xAC},
         1},
        {"the local changes between",
         {0x2A, 0xB4, 0xFF, 0xFF, 0x2A, 0xB4, 0xFF, 0xFF, 0x4B, 0x2A, 0xB4, 0xFF, 0xFF, 0x60, 0xAC},
         2},
    };
    for (const Case& c : cases) {
        Hand t(c.code, 2, 1, "()I", 0);
        // The value of an instance field is its byte offset in the object's data: f at 8, g at 12,
        // next at 16. `next` must be added between the other two, because its placeholder is the
        // middle one.
        t.Member(jit::CP_FIELD, "app/Hand", "f", "I", 0, 8);
        if (c.dataLoads == 2) t.Member(jit::CP_FIELD, "app/Hand", "next", "Lapp/Hand;", 0, 16);
        t.Member(jit::CP_FIELD, "app/Hand", "g", "I", 0, 12);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << c.what << ": " << p.message;
        // Only a load without displacement matches, which is the fetch of the data pointer from
        // the object. The field reads at +0x8, +0xc and +0x10 do not add to the count.
        EXPECT_EQ(CountOf(p.text, "mov +(e[a-d]x),DWORD PTR \\[e[a-d]x\\]\\n"), c.dataLoads)
            << c.what << p.text;
        // The two int fields must still be read at their own offsets, so a listing with the right
        // number of pointer loads but a lost field read fails.
        EXPECT_TRUE(Has(p.text, "DWORD PTR \\[e[a-d]x\\+0x8\\]")) << c.what << p.text;
        EXPECT_TRUE(Has(p.text, "DWORD PTR \\[e[a-d]x\\+0xc\\]")) << c.what << p.text;
        EXPECT_TRUE(CallsTo(p, jit::gJitSupport.fieldDelayStub).empty()) << c.what;
    }
}

// Calls of resolved methods: virtual through the receiver's method table slot (java/lang/Object's
// methods through VirtualMethodTableStub, for array receivers), non-virtual with the method
// record after a null test of the receiver, a static-ness mismatch through ThrowMethodStaticError,
// and a static method of a class not yet initialised through its site.
TEST(Resolved, Calls) {
    // `index` is passed as the member's value, the method table slot. The expected displacement is
    // 4 + 4 * index: slot 3 gives 0x10 and slot 5 gives 0x18. The rows with private methods differ
    // only in where the receiver comes from: local 1 needs a null test, an untouched `this` does
    // not, and local 0 after astore_0 needs it again, since it may then hold something other than
    // `this`.
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        const char* cls;
        const char* desc;
        uint32_t access;
        uint32_t index;
        bool initialized;
        std::vector<std::string> patterns;
        // Pairs of a routine and the exact number of calls to it. A count of 0 asserts that the
        // routine is not called; routines a row does not list are left unchecked.
        std::vector<std::pair<uintptr_t, size_t>> calls;
    } cases[] = {
        {"Object method",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "java/lang/Object",
         "()I",
         0,
         3,
         true,
         {"mov +edx,DWORD PTR \\[edx\\+0x4\\]", "mov +edx,DWORD PTR \\[edx\\+0x10\\]",
          "call +DWORD PTR \\[edx\\+0x44\\]"},
         {{jit::gJitSupport.virtualMethodTableStub, 1}, {jit::gJitSupport.methodDelayStub, 0}}},
        {"virtual method",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "app/C",
         "()I",
         0,
         5,
         true,
         {"mov +edx,DWORD PTR \\[edx\\+0x18\\]"},
         {{jit::gJitSupport.virtualMethodTableStub, 0}, {jit::gJitSupport.throwNullPointer, 0}}},
        {"private method of another object",
         {0x2B, 0xB7, 0xFF, 0xFF, 0xAC},
         "app/Hand",
         "()I",
         kPrivate,
         0,
         true,
         {"mov +edx,0x6[0-9a-f]{7}\\n"},
         {{jit::gJitSupport.throwNullPointer, 1}, {jit::gJitSupport.methodDelayStub, 0}}},
        {"private method of an unchanged this",
         {0x2A, 0xB7, 0xFF, 0xFF, 0xAC},
         "app/Hand",
         "()I",
         kPrivate,
         0,
         true,
         {"mov +edx,0x6[0-9a-f]{7}\\n"},
         {{jit::gJitSupport.throwNullPointer, 0}}},
        {"private method of this after a store into local 0",
         {0x2B, 0x4B, 0x2A, 0xB7, 0xFF, 0xFF, 0xAC},
         "app/Hand",
         "()I",
         kPrivate,
         0,
         true,
         {},
         {{jit::gJitSupport.throwNullPointer, 1}}},
        {"invokestatic of an instance method",
         {0xB8, 0xFF, 0xFF, 0xAC},
         "app/C",
         "()I",
         0,
         0,
         true,
         {"push +0xb8\\n"},
         {{jit::gJitSupport.throwMethodStaticError, 1}, {jit::gJitSupport.methodDelayStub, 0}}},
        {"invokevirtual of a static method",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "app/C",
         "()I",
         kStatic,
         0,
         true,
         {"push +0xb6\\n"},
         {{jit::gJitSupport.throwMethodStaticError, 1}}},
        {"static method, class not initialised",
         {0xB8, 0xFF, 0xFF, 0xAC},
         "app/C",
         "()I",
         kStatic,
         0,
         false,
         {},
         {{jit::gJitSupport.methodDelayStub, 1}}},
    };
    for (const Case& c : cases) {
        // An instance method with one argument, so local 0 is `this` and local 1 another app/Hand,
        // which aload_1 (0x2B) loads as a receiver that may be null.
        Hand t(c.code, 2, 2, "(Lapp/Hand;)I", 0);
        // The 0 before `initialized` is the summary: no callee here offers a trivial body, so
        // inlining cannot hide the call that is being checked.
        t.Member(jit::CP_METHOD, c.cls, "m", c.desc, c.access, c.index, 0, c.initialized);
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << c.what << ": " << p.message;
        for (const std::string& pattern : c.patterns)
            EXPECT_TRUE(Has(p.text, pattern)) << c.what << ": " << pattern << p.text;
        for (auto [routine, count] : c.calls)
            EXPECT_EQ(CallsTo(p, routine).size(), count) << c.what << std::hex << routine << p.text;
    }
}

// A callee summarised as one field access or a bare return compiles in place when the callee is
// known and its summary allows it; otherwise the call stays.
TEST(Resolved, SummaryInlining) {
    // Packs a summary word: the kind in the low byte, then two operand bytes. summary(0xE3, 0, 40)
    // gives 0x2800E3, where 0 and 40 are the high and low byte of a pool index.
    auto summary = [](uint32_t kind, uint32_t b1, uint32_t b2) {
        return kind | b1 << 8 | b2 << 16;
    };
    // A getter that may be overridden and one marked against inlining must both keep their call.
    // The static getter needs no final bit, because a static call has one possible target.
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        const char* desc;
        uint32_t access;
        uint32_t kind;  // the summary's low byte; its field operand is pool index 40 of the callee
        bool noInline;
        bool fieldStatic;
        bool inlined;
        // Null in the rows where the call stays, since there is then no inlined body to look for.
        const char* pattern;  // what the inlined body shows
    } cases[] = {
        {"final getter",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "()I",
         kFinal,
         0xE3,
         false,
         false,
         true,
         "mov +e[a-d]x,DWORD PTR \\[e[a-d]x\\+0x20\\]"},
        {"getter that may be overridden",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "()I",
         0,
         0xE3,
         false,
         false,
         false,
         nullptr},
        {"final getter that must not be inlined",
         {0x2A, 0xB6, 0xFF, 0xFF, 0xAC},
         "()I",
         kFinal,
         0xE3,
         true,
         false,
         false,
         nullptr},
        {"final setter",
         {0x2A, 0x1B, 0xB6, 0xFF, 0xFF, 0xAC},
         "(I)V",
         kFinal,
         0xE4,
         false,
         false,
         true,
         "mov +DWORD PTR \\[e[a-d]x\\+0x20\\],e[a-d]x"},
        {"static getter",
         {0xB8, 0xFF, 0xFF, 0xAC},
         "()I",
         kStatic,
         0xD2,
         false,
         true,
         true,
         "mov +e[a-d]x,(DWORD PTR )?ds:0x55500014"},
    };
    for (const Case& c : cases) {
        // Copied because the setter's row has to be changed below while the table is const.
        std::vector<uint8_t> code = c.code;
        // The setter returns nothing, so the ireturn that ends its row would have no value to
        // return. The last byte becomes iconst_0 and a new ireturn follows; the placeholder ahead
        // of them does not move.
        if (c.kind == 0xE4) code.back() = 0x03, code.push_back(0xAC);  // iconst_0; ireturn
        Hand t(code, 2, 2, "(I)I", 0);
        // Bit 24 of the word marks a callee that must not be inlined; with it, the getter's
        // summary becomes 0x12800E3.
        uint32_t s = summary(c.kind, 0, 40) | (c.noInline ? 1u << 24 : 0);
        t.Member(jit::CP_METHOD, "app/C", "m", c.desc, c.access, 2, s);
        jit::JitMemberInfo field{};
        // A record address outside the 0x60000000 range, so the expected 0x55500014 can only come
        // from the callee's field and not from a member of the caller's pool.
        field.record = reinterpret_cast<void*>(uintptr_t(0x55500000));
        field.className = "app/C";
        field.name = "x";
        field.signature = "I";
        field.access = c.fieldStatic ? kStatic : 0;
        // Offset 0x20 is what the instance getter and setter must use. The static getter is
        // expected at the record plus 0x14 instead, so it shows that the two kinds of field are
        // told apart.
        field.value = 0x20;
        field.initialized = 1;
        // The key has to equal the index packed into the summary. It counts in the callee's pool,
        // so it is kept apart from the caller's own entries.
        t.h.pool.calleeFields[40] = field;
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << c.what << ": " << p.message;
        // A call through offset 0x44 of the method record is the sign of a real call, so it must
        // be present exactly when the row is not inlined.
        EXPECT_EQ(Has(p.text, "call +DWORD PTR \\[edx\\+0x44\\]"), !c.inlined) << c.what << p.text;
        if (c.pattern) {
            EXPECT_TRUE(Has(p.text, c.pattern)) << c.what << p.text;
        }
    }
    // An empty constructor: the call dropped; the receiver tested (byte 2) unless it is an
    // unchanged this.
    for (uint8_t load : {0x2A, 0x2B}) {  // aload_0, aload_1
        // The loaded object is the receiver of invokespecial (0xB7); iconst_0 and ireturn then
        // give the int method a result that does not depend on the constructor.
        Hand t({load, 0xB7, 0xFF, 0xFF, 0x03, 0xAC}, 1, 2, "(Ljava/lang/Object;)I", 0);
        t.Member(jit::CP_METHOD, "java/lang/Object", "<init>", "()V", 1, 0, summary(0xDC, 1, 1));
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_FALSE(Has(p.text, "call +DWORD PTR \\[edx\\+0x44\\]")) << p.text;
        // The call is gone for both receivers, but dropping it must not drop the null check: local
        // 1 still gets one throwNullPointer call, while `this` gets none.
        EXPECT_EQ(CallsTo(p, jit::gJitSupport.throwNullPointer).size(), load == 0x2B ? 1u : 0u)
            << p.text;
    }
}

// The quick forms compile like their standard forms over resolved constants; getfield_quick and
// its kin carry the offset in words. The two quick forms of virtual calls are refused.
TEST(Resolved, QuickForms) {
    // Rows with `member` 0 carry their operands in the bytecode itself and need no pool entry; the
    // others have a placeholder that the switch below fills. The word offsets become bytes: 3 in
    // getfield_quick gives +0xc, and 2 in putfield2_quick gives +0x8 and +0xc for the two halves
    // of the long.
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        const char* desc;
        int member;  // 0 none, 1 field, 2 private method, 3 interface method, 4 class
        std::vector<std::string> patterns;
        std::vector<std::pair<uintptr_t, size_t>> calls;
    } cases[] = {
        {"getfield_quick",
         {0x2A, 0xCE, 0x03, 0x00, 0xAC},
         "()I",
         0,
         {"mov +e[a-d]x,DWORD PTR \\[e[a-d]x\\+0xc\\]"},
         {}},
        {"putfield2_quick",
         {0x2A, 0x1F, 0xD1, 0x02, 0x00, 0x03, 0xAC},
         "(J)I",
         0,
         {"mov +DWORD PTR \\[e[a-d]x\\+0x8\\],e[a-d]x",
          "mov +DWORD PTR \\[e[a-d]x\\+0xc\\],e[a-d]x"},
         {}},
        {"getstatic_quick",
         {0xD2, 0xFF, 0xFF, 0xAC},
         "()I",
         1,
         {"ds:0x6[0-9a-f]{7}"},
         {{jit::gJitSupport.fieldDelayStub, 0}}},
        {"invokeignored_quick",
         {0x2B, 0xDC, 0x01, 0x01, 0x03, 0xAC},
         "(Ljava/lang/Object;)I",
         0,
         {},
         {{jit::gJitSupport.throwNullPointer, 1}}},
        {"nonnull_quick",
         {0x2B, 0xE5, 0x03, 0xAC},
         "(Ljava/lang/Object;)I",
         0,
         {},
         {{jit::gJitSupport.throwNullPointer, 1}}},
        {"invokenonvirtual_quick",
         {0x2A, 0xD7, 0xFF, 0xFF, 0xAC},
         "()I",
         2,
         {"mov +edx,0x6[0-9a-f]{7}\\n", "call +DWORD PTR \\[edx\\+0x44\\]"},
         {{jit::gJitSupport.methodDelayStub, 0}}},
        {"invokeinterface_quick",
         {0x2A, 0xDA, 0xFF, 0xFF, 0x01, 0x00, 0xAC},
         "()I",
         3,
         {"push +0x6[0-9a-f]{7}\\n"},
         {{jit::gJitSupport.interfaceCallStub, 1}, {jit::gJitSupport.interfaceDelayStub, 0}}},
        {"instanceof_quick",
         {0x2A, 0xE1, 0xFF, 0xFF, 0xAC},
         "()I",
         4,
         {},
         {{jit::gJitSupport.instanceOf, 1}, {jit::gJitSupport.classDelayStub, 0}}},
    };
    for (const Case& c : cases) {
        // Three stack words and three locals suit the largest row, putfield2_quick: the object and
        // a long on the stack, `this` and a long in the locals.
        Hand t(c.code, 3, 3, c.desc, 0);
        switch (c.member) {
            case 1:
                t.Member(jit::CP_FIELD, "app/S", "i", "I", kStatic);
                break;
            case 2:
                t.Member(jit::CP_METHOD, "app/Hand", "p", "()I", kPrivate);
                break;
            case 3:
                // 0x0401 is public and abstract, as an interface method is declared.
                t.Member(jit::CP_INTERFACE_METHOD, "app/I", "q", "()I", 0x0401, 0);
                break;
            case 4:
                t.Class("app/K");
                break;
            default:
                break;
        }
        Placed p = t.Compile();
        ASSERT_TRUE(p.ok) << c.what << ": " << p.message;
        for (const std::string& pattern : c.patterns)
            EXPECT_TRUE(Has(p.text, pattern)) << c.what << ": " << pattern << p.text;
        for (auto [routine, count] : c.calls)
            EXPECT_EQ(CallsTo(p, routine).size(), count) << c.what << std::hex << routine << p.text;
        // The disassembler prints "(bad)" for bytes it cannot decode, so this catches broken
        // encodings that the patterns would not notice.
        EXPECT_EQ(p.text.find("(bad)"), std::string::npos) << c.what << p.text;
    }
    // These two have no placeholder, and no member is added. The refusal has to come as a failed
    // result whose message names the opcode, not as generated code.
    for (uint8_t op : {0xD6, 0xDB}) {  // invokevirtual_quick, invokevirtualobject_quick
        Hand t({0x2A, op, 0x01, 0x00, 0xAC}, 1, 1, "()I", 0);
        Placed p = t.Compile();
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.message, op == 0xD6 ? "opc_invokevirtual_quick cannot be compiled"
                                        : "opc_invokevirtualobject_quick cannot be compiled");
    }
}

}  // namespace
