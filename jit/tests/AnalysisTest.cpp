// AnalysisTest.cpp: the analysis passes on javac's methods and on hand-made bytecode.
#include <gtest/gtest.h>

#include <algorithm>

#include "AnalysisHarness.h"
#include "JitOpcodes.h"

using namespace jittest;
using jit::JitCatchRange;

namespace {

// Turns literals into strings, so that a whole dump can be compared, and printed on a mismatch, as
// one vector.
std::vector<std::string> Lines(std::initializer_list<const char*> l) {
    return {l.begin(), l.end()};
}

TEST(Analysis, JavacClassesAreRead) {
    const TestClass& cls = CompiledClass("Analysis");
    // When the class file could not be read, the name holds its path, so this assertion shows
    // which file was looked for. It stops the test before the checks that need the contents.
    ASSERT_EQ(cls.name, "Analysis");
    EXPECT_EQ(cls.sourceFile, "Analysis.java");
    EXPECT_NE(cls.Find("catchLocal"), nullptr);
}

// Every method javac made, finally blocks and synchronized blocks (handlers shared by several
// exception-table entries) included, passes the analysis.
TEST(Analysis, EveryJavacMethodPasses) {
    const TestClass& cls = CompiledClass("Analysis");
    ASSERT_FALSE(cls.methods.empty());
    for (const TestMethod& m : cls.methods) {
        // A new pool for each method keeps classes loaded or references resolved by one method
        // from changing how the next is analysed.
        TestPool pool;
        AnalysisRun run = Analyze(MakeView(cls, m, &pool));
        EXPECT_TRUE(run.finished && run.answer == 1) << m.name << ": " << run.message;
    }
}

TEST(Analysis, IfElseArmsWeighHalf) {
    // The entry block weighs 1024, shown as d=10. Its two successors, 4 and 11, get half of that,
    // 512 or d=9, and the join at 14 adds the halves up to 1024 again. The exit block's flags are
    // 10 alone, which is the mark for a reached block.
    AnalysisRun run = AnalyzeJavac("ifElse");
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    EXPECT_EQ(run.blocks, Lines({
                              "0 d=10 in=0 out=0 try=-1 br=11 ft=4 [11]",
                              "4 d=9 in=0 out=0 try=-1 br=14 ft=- [11]",
                              "11 d=9 in=0 out=0 try=-1 br=- ft=14 [11]",
                              "14 d=10 in=0 out=0 try=-1 br=exit ft=- [11]",
                              "exit d=10 in=0 out=0 try=-1 br=- ft=- [10]",
                          }));
}

// A loop laid out as a jump to its condition at the bottom.
TEST(Analysis, BottomTestedLoopWeighsTwiceAndFourTimes) {
    // The goto at 2 adds 7 and lands on the condition at 9. The branch at 11 has offset FFFA,
    // which is -6, and goes back to the body at 5. The nop after iinc fills byte 8, so the body
    // falls through to 9. Against the 1024 of the straight code, the condition weighs 2048 (d=11)
    // and the body 4096 (d=12).
    HandMethod h({0x03, 0x3C,              // 0: iconst_0; istore_1
                  0xA7, 0x00, 0x07,        // 2: goto 9
                  0x84, 0x01, 0x01, 0x00,  // 5: iinc 1,1; nop
                  0x1B, 0x1A,              // 9: iload_1; iload_0
                  0xA1, 0xFF, 0xFA,        // 11: if_icmplt 5
                  0x1B, 0xAC},             // 14: iload_1; ireturn
                 2, 2, "(I)I");
    AnalysisRun run = Analyze(h.View());
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    EXPECT_EQ(run.blocks, Lines({
                              "0 d=10 in=0 out=0 try=-1 br=9 ft=- [11]",
                              "5 d=12 in=0 out=0 try=-1 br=- ft=9 [11]",
                              "9 d=11 in=0 out=0 try=-1 br=5 ft=14 [11]",
                              "14 d=10 in=0 out=0 try=-1 br=exit ft=- [11]",
                              "exit d=10 in=0 out=0 try=-1 br=- ft=- [10]",
                          }));
    EXPECT_EQ(run.weights, (std::vector<int>{1024, 1024}));  // at most 4 locals
}

TEST(Analysis, LocalsSeenByHandlersLiveInMemory) {
    // This method has seven local words, more than the four up to which weights stay flat, so the
    // weights checked below do depend on where a local is used.
    AnalysisRun run = AnalyzeJavac("catchLocal");
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    // a (aload only, outside handlers) is a reference; hot (local 2), the most used local, and
    // every other local a handler can observe live in memory.
    EXPECT_EQ(run.kinds, (std::vector<int>{2, 1, 1, 1, 1, 1, 1}));
    // Loop code weighs more than straight code: i (local 4) is used inside the loop.
    EXPECT_GT(run.weights[4], run.weights[3]);
    // The handler shared by three entries is marked once, with entry height 1 (the goto before
    // each handler lowers its depth by one).
    EXPECT_EQ(run.Block(50), "50 d=9 in=1 out=0 try=50 br=- ft=52 [3d]");
    EXPECT_EQ(run.Block(38), "38 d=9 in=1 out=0 try=38 br=- ft=45 [3d]");
}

TEST(Analysis, FloatsAndDoublesLiveInMemory) {
    // Kinds are listed per local word, so a double or a long takes two entries and these five
    // variables give seven. Kind 1 is a local that lives in memory and 2 a reference, while the
    // two words of the long get 0.
    AnalysisRun run = AnalyzeJavac("doubles");
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    // double d (0, 1), float f (2), Object o (3), long l (4, 5), String s (6)
    EXPECT_EQ(run.kinds, (std::vector<int>{1, 1, 1, 2, 0, 0, 2}));
}

TEST(Analysis, SwitchCasesBecomePlaceholders) {
    for (const char* name : {"dense", "sparse"}) {
        AnalysisRun run = AnalyzeJavac(name);
        ASSERT_TRUE(run.finished && run.answer) << run.message;
        // The switch at 1 pops the key; its cases sit at 2, 3, ... inside its operands.
        EXPECT_NE(run.Block(0).find("in=0 out=0"), std::string::npos) << name << run.Block(0);
        // Flag 0x10, reached, is set here as in ordinary blocks. The 0x40 beside it is what sets a
        // placeholder apart, and the 0x01 of the ordinary blocks is absent.
        EXPECT_NE(run.Block(2).find("[50]"), std::string::npos) << name << run.Block(2);
    }
}

TEST(Analysis, SubroutinesStartWithTheirReturnAddress) {
    // The jsr at 0 has two successors: the subroutine at 5 as its branch and the code after the
    // call, at 3, as its fall-through. The ret ends its block with no successor at all.
    HandMethod h({0xA8, 0x00, 0x05,  // 0: jsr 5
                  0x03, 0xAC,        // 3: iconst_0; ireturn
                  0x4C,              // 5: astore_1
                  0xA9, 0x01},       // 6: ret 1
                 1, 2, "()I");
    AnalysisRun run = Analyze(h.View());
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    EXPECT_EQ(run.Block(0), "0 d=10 in=0 out=0 try=-1 br=5 ft=3 [11]");
    // The entry height is 0 and so is the exit height, although astore_1 pops one word. The return
    // address that jsr leaves on the stack is thus accounted for apart from the entry height, and
    // the different flags, 12 and not 11, mark such a block.
    EXPECT_EQ(run.Block(5), "5 d=9 in=0 out=0 try=-1 br=- ft=- [12]");
}

// The scratch size is the room, in bytes, by which the result exceeds the arguments, at four bytes
// a word and not below zero. A long from a static call without arguments needs 8. With a receiver
// on the stack one word is already there, so 4 are left. Two long arguments take four words, more
// than an int result, so nothing is needed.
TEST(Analysis, ScratchRoomForResultsBeyondArguments) {
    struct Case {
        const char* descriptor;
        uint8_t opcode;
        std::vector<uint8_t> arguments;
        int scratch;
    };
    const Case table[] = {{"()J", jit::OP_INVOKESTATIC, {}, 8},
                          {"()J", jit::OP_INVOKEVIRTUAL, {0x2A}, 4},
                          {"(I)D", jit::OP_INVOKESTATIC, {0x03}, 4},
                          {"(JJ)I", jit::OP_INVOKESTATIC, {0x09, 0x09}, 0}};
    for (const Case& c : table) {
        // Access 0 makes this an instance method, so that aload_0 (0x2A) has a receiver to load.
        // The stack limit of 4 is what the two long arguments of the last case fill.
        HandMethod h({}, 4, 1, "()V", 0);
        uint32_t ref = h.cls.AddMember(jit::CP_METHOD, "java/lang/Z", "f", c.descriptor);
        h.pool.resolved.insert(ref);
        h.method.code = c.arguments;
        // The index is written as a zero high byte and one low byte, which is enough while the
        // pool of the hand-made class has fewer than 256 entries.
        h.method.code.insert(h.method.code.end(), {c.opcode, 0, uint8_t(ref), 0xB1});
        AnalysisRun run = Analyze(h.View());
        ASSERT_TRUE(run.finished) << c.descriptor;
        EXPECT_EQ(run.scratch, c.scratch) << c.descriptor;
    }
}

TEST(Analysis, SmallMapsStayInTheState) {
    for (uint32_t length : {47u, 48u, 49u, 200u}) {
        // The code is length - 1 nops and a return. The map needs one entry more than there are
        // code bytes, so 47 bytes take 48 entries, and the expectation below compares length + 1
        // with the limit.
        std::vector<uint8_t> code(length - 1, 0x00);
        code.push_back(0xB1);
        HandMethod h(code, 0, 0);
        AnalysisRun run = Analyze(h.View());
        ASSERT_TRUE(run.finished && run.answer);
        EXPECT_EQ(run.inlineMap, length + 1 <= jit::kInlineMapEntries) << length;
    }
}

// 16000 blocks in one chain of fall-through successors: the marking must not recurse per block.
TEST(Analysis, LongChainsMarkWithoutDeepRecursion) {
    // The offset of 3 leads from the ifeq to the instruction right after it, so branch and
    // fall-through name the same block. At four bytes a group the code is 64001 bytes long, still
    // under the 65535 that a class file allows for a method.
    std::vector<uint8_t> code;
    for (int i = 0; i < 16000; ++i)
        code.insert(code.end(), {0x1A, 0x99, 0x00, 0x03});  // iload_0; ifeq +3
    code.push_back(0xB1);
    HandMethod h(code, 1, 1, "(I)V");
    AnalysisRun run = Analyze(h.View());
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    // The 16000 groups make one block each, and the final return and the exit block add two.
    EXPECT_EQ(run.blocks.size(), 16002u);
}

// Refusals and faults of hand-made methods.
struct Refusal {
    const char* what;
    std::vector<uint8_t> code;
    uint32_t maxLocals;
    uint32_t fault;  // 0 when the pass answers 0 with a message
    // Null means that the method passes, while an empty string means a fault that stores no text.
    const char* message;
    uint32_t catches = 0;  // identical entries [0, 1) -> handler at the last byte
};

TEST(Analysis, RefusalsAndFaults) {
    // The rows cover three outcomes: a refusal that answers 0 with a message, a raised fault with
    // or without a message, and a pass. In "branch into an operand" the goto at 2 has offset -1
    // and so hits byte 1, the operand of bipush. In "local out of range" iload_1 meets a method
    // with one local, whose only index is 0. Dead code is tried with 5 locals and with 1, on both
    // sides of the four-local bound.
    const Refusal table[] = {
        {"breakpoint", {0xCA, 0xB1}, 1, 0, "Breakpoint found in code"},
        {"opcode 254", {0x00, 0xFE, 0xB1}, 1, 0, "opcode not implemented"},
        {"opcode 255", {0xFF}, 1, 0, "opcode not implemented"},
        {"wide nop", {0xC4, 0x00, 0xB1}, 1, 0, "Undefined opcode"},
        {"opcode 230", {0xE6, 0xB1}, 1, 0, "Undefined opcode"},
        {"invokedynamic", {0xBA, 0, 1, 0, 0, 0xB1}, 1, 0, "Undefined opcode"},
        {"invokevirtual_quick",
         {0x2A, 0xD6, 0, 1, 0xB1},
         1,
         0,
         "opc_invokevirtual_quick cannot be compiled"},
        {"invokevirtualobject_quick",
         {0x2A, 0xDB, 0, 1, 0xB1},
         1,
         0,
         "opc_invokevirtualobject_quick cannot be compiled"},
        {"dead code, 5 locals",
         {0xB1, 0x00, 0xB1},
         5,
         jit::JIT_BAD_BYTECODE_FAULT,
         "Bytecode contains dead code"},
        {"dead code, 1 local",
         {0xB1, 0x00, 0xB1},
         1,
         jit::JIT_BAD_BYTECODE_FAULT,
         "Bytecode contains dead code"},
        // iload_0; ifeq 5; iconst_1; 5: return: two heights meet at 5.
        {"heights differ",
         {0x1A, 0x99, 0x00, 0x04, 0x04, 0xB1},
         1,
         jit::JIT_STACK_HEIGHT_FAULT,
         ""},
        {"falls off the end", {0x00}, 1, jit::JIT_BAD_BYTECODE_FAULT, ""},
        {"truncated operand", {0x11, 0x00}, 1, jit::JIT_BAD_BYTECODE_FAULT, ""},
        {"branch outside", {0xA7, 0x00, 0x10}, 1, jit::JIT_BAD_BYTECODE_FAULT, ""},
        {"branch into an operand",
         {0x10, 0x05, 0xA7, 0xFF, 0xFF, 0xB1},
         1,
         jit::JIT_BAD_BYTECODE_FAULT,
         ""},
        {"local out of range", {0x1B, 0x57, 0xB1}, 1, jit::JIT_BAD_BYTECODE_FAULT, ""},
        {"stack underflow", {0x57, 0xB1}, 1, jit::JIT_BAD_BYTECODE_FAULT, ""},
        {"255 nested try ranges", {0x00, 0xB1, 0xBF}, 1, 0, nullptr, 255},
        {"256 nested try ranges", {0x00, 0xB1, 0xBF}, 1, 0, "Too many nested try statements", 256},
    };
    for (const Refusal& r : table) {
        HandMethod h(r.code, 2, r.maxLocals);
        // Identical ranges count as nested, so the limit is reached without longer code: 255
        // entries pass and 256 are refused. The handler at the last byte is an athrow, which
        // consumes the exception it starts with.
        for (uint32_t i = 0; i < r.catches; ++i)
            h.method.catches.push_back({0, 1, static_cast<uint32_t>(r.code.size() - 1), 0});
        AnalysisRun run = Analyze(h.View());
        // A fault abandons the passes, so finished is false and the answer means nothing. A
        // refusal runs to its end and answers 0.
        if (r.fault) {
            EXPECT_FALSE(run.finished) << r.what;
            EXPECT_EQ(run.fault, r.fault) << r.what;
        } else {
            EXPECT_TRUE(run.finished) << r.what;
            EXPECT_EQ(run.answer, r.message ? 0 : 1) << r.what;
        }
        // The message is compared in every row, so a fault expected to carry no text is also
        // checked for leaving none behind.
        EXPECT_EQ(run.message, r.message ? r.message : "") << r.what;
    }
}

// Returns with different heights all reach the exit block.
TEST(Analysis, ExitBlockAcceptsEveryHeight) {
    // The path through 4 pushes two words and returns one, leaving height 1, while the path
    // through 7 leaves 0. Both lead to the exit block, which takes them, whereas an ordinary join
    // such as the one in the "heights differ" row raises a fault.
    HandMethod h({0x1A, 0x99, 0x00, 0x06,  // iload_0; ifeq 7
                  0x04, 0x04, 0xAC,        // 4: iconst_1; iconst_1; ireturn (height 1 after)
                  0x05, 0xAC},             // 7: iconst_2; ireturn
                 2, 1, "(I)I");
    AnalysisRun run = Analyze(h.View());
    ASSERT_TRUE(run.finished && run.answer) << run.message;
}

// The resolution policy for member references and class constants.
TEST(Analysis, ResolutionPolicy) {
    struct Case {
        const char* what;
        const char* compiledClass;
        const char* target;
        uint8_t tag;
        uint8_t opcode;
        bool loaded;  // the target class is already loaded
        bool fails;   // resolving it fails
        // Whether the analysis is expected to ask the pool for the reference, whatever the outcome
        // of asking.
        bool resolvedNow;
        const char* message;
    };
    const Case table[] = {
        {"application class not loaded", "app/A", "app/B", jit::CP_METHOD, jit::OP_INVOKESTATIC,
         false, false, false, ""},
        {"application class loaded", "app/A", "app/B", jit::CP_METHOD, jit::OP_INVOKESTATIC, true,
         false, true, ""},
        {"system class", "app/A", "java/lang/Math", jit::CP_METHOD, jit::OP_INVOKESTATIC, false,
         false, true, ""},
        {"sun class", "app/A", "sun/misc/X", jit::CP_METHOD, jit::OP_INVOKESTATIC, false, false,
         true, ""},
        {"compiled in java/", "java/util/A", "app/B", jit::CP_METHOD, jit::OP_INVOKESTATIC, false,
         false, true, ""},
        {"method ref fails", "app/A", "app/B", jit::CP_METHOD, jit::OP_INVOKESTATIC, true, true,
         true, "Unable to resolve method ref"},
        {"field ref fails", "app/A", "java/lang/F", jit::CP_FIELD, jit::OP_GETSTATIC, false, true,
         true, "Unable to resolve field ref"},
        {"interface ref fails", "app/A", "java/lang/I", jit::CP_INTERFACE_METHOD,
         jit::OP_INVOKEINTERFACE, false, true, true, "Unable to resolve interface ref"},
        {"new fails", "app/A", "java/lang/N", jit::CP_CLASS, jit::OP_NEW, false, true, true,
         "Unable to resolve class constant in new"},
        {"anewarray fails", "app/A", "java/lang/N", jit::CP_CLASS, jit::OP_ANEWARRAY, false, true,
         true, "Unable to resolve class constant in anewarray"},
        {"checkcast fails", "app/A", "java/lang/N", jit::CP_CLASS, jit::OP_CHECKCAST, false, true,
         true, "Unable to resolve class constant in instanceof or checkcast"},
        {"instanceof fails", "app/A", "java/lang/N", jit::CP_CLASS, jit::OP_INSTANCEOF, false, true,
         true, "Unable to resolve class constant in instanceof or checkcast"},
        {"multianewarray fails", "app/A", "java/lang/N", jit::CP_CLASS, jit::OP_MULTIANEWARRAY,
         false, true, true, "Unable to resolve class constant in multianewarray"},
        {"new of an unloaded class", "app/A", "app/N", jit::CP_CLASS, jit::OP_NEW, false, false,
         false, ""},
    };
    for (const Case& c : table) {
        HandMethod h({}, 4, 1, "()V", 0);
        h.cls.name = c.compiledClass;
        uint32_t ref =
            c.tag == jit::CP_CLASS
                ? h.cls.AddClass(c.target)
                : h.cls.AddMember(c.tag, c.target, "f", c.tag == jit::CP_FIELD ? "I" : "()V");
        if (c.loaded) h.pool.loaded.insert(c.target);
        if (c.fails) h.pool.failing.insert(ref);
        // The usual shape is aload_0, the opcode and a two-byte index. An object left on the stack
        // by opcodes that do not pop it does no harm, since returns may leave any height.
        std::vector<uint8_t> code = {0x2A, c.opcode, 0, uint8_t(ref)};
        // The instruction has two more operand bytes: the argument word count, here 1 for the
        // receiver, and a zero.
        if (c.opcode == jit::OP_INVOKEINTERFACE) code.insert(code.end(), {1, 0});
        // Array creation pops an int count, so iconst_0 replaces aload_0 here and for anewarray
        // below. The last operand is the number of dimensions.
        if (c.opcode == jit::OP_MULTIANEWARRAY) code = {0x03, c.opcode, 0, uint8_t(ref), 1};
        if (c.opcode == jit::OP_ANEWARRAY) code[0] = 0x03;
        code.push_back(0xB1);
        h.method.code = code;
        AnalysisRun run = Analyze(h.View());
        // A failed resolution is a refusal with a message and not a fault, so the passes finish in
        // every case.
        EXPECT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.message, c.message) << c.what;
        bool called = std::count(h.pool.resolveCalls.begin(), h.pool.resolveCalls.end(), ref) > 0;
        EXPECT_EQ(called, c.resolvedNow) << c.what;
        EXPECT_EQ(h.pool.pending, 0) << c.what;  // a failed member resolution clears its exception
    }
}

// Unlike the class operand of new, a class constant that is loaded as a value is resolved even
// when it names an application class that is not loaded yet.
TEST(Analysis, ConstantLoadsAreAlwaysResolved) {
    struct Case {
        uint8_t opcode;
        uint8_t tag;
        const char* message;
    };
    const Case table[] = {
        {jit::OP_LDC, jit::CP_STRING, "Unable to resolve class constant in ldc"},
        {jit::OP_LDC, jit::CP_CLASS, "Unable to resolve class constant in ldc"},
        {jit::OP_LDC_W, jit::CP_INTEGER, "Unable to resolve class constant in ldc_w"},
        {jit::OP_LDC_W, jit::CP_CLASS, "Unable to resolve class constant in ldc_w"},
        {jit::OP_LDC2_W, jit::CP_LONG, "Unable to resolve class constant in ldc2_w"}};
    for (const Case& c : table) {
        // Both outcomes are run, since the pool must be asked in either case and only the message
        // differs.
        for (bool fails : {false, true}) {
            HandMethod h({}, 2, 0);
            uint32_t ref = c.tag == jit::CP_CLASS ? h.cls.AddClass("app/Unloaded")
                                                  : h.cls.Add({c.tag, 0, 0, {}});
            if (fails) h.pool.failing.insert(ref);
            // The plain ldc has a one-byte index, the two wide forms a two-byte one.
            h.method.code = c.opcode == jit::OP_LDC
                                ? std::vector<uint8_t>{c.opcode, uint8_t(ref), 0xB1}
                                : std::vector<uint8_t>{c.opcode, 0, uint8_t(ref), 0xB1};
            AnalysisRun run = Analyze(h.View());
            EXPECT_TRUE(run.finished);
            EXPECT_EQ(run.message, fails ? c.message : "");
            // Comparing the whole list also shows that the pool was asked once and for nothing
            // else.
            EXPECT_EQ(h.pool.resolveCalls, std::vector<uint32_t>{ref});
            EXPECT_EQ(h.pool.pending, 0);  // the interpreter meets a failure again in its place
        }
    }
}

TEST(Analysis, JavacCallsResolveSystemClassesOnly) {
    // The test keeps its own pool, as it has to look at the resolve calls and the loaded classes
    // after the analysis.
    TestPool pool;
    AnalysisRun run = AnalyzeJavac("calls", &pool);
    ASSERT_TRUE(run.finished && run.answer) << run.message;
    ASSERT_EQ(pool.resolveCalls.size(), 1u);  // Math.abs, not AppHelper.work
    // Resolving the call loaded its class into the pool, while the application class stayed out
    // because its reference was not resolved.
    EXPECT_TRUE(pool.loaded.count("java/lang/Math"));
    EXPECT_FALSE(pool.loaded.count("AppHelper"));
}

}  // namespace
