// Variables, types and expressions over the DWARF of the mingw variables fixture: globals read
// from the image's own initialised data give the values of the source's initialisers; locals
// and parameters live where objdump's disassembly of the function puts them; a callee's
// parameters at its first instruction; nested blocks; modify; calls handed to the debuggee;
// the call stack by unwinding.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "FixtureFiles.h"
#include "FrameScope.h"

using namespace xtal;
using namespace xtal::test;

namespace {

// Evaluates expressions over a program's debug information, with FakeProcess standing in for the
// stopped program. Each test runs once per executable and load address listed at the end; SetUp
// loads symbols and image at that address and shifts the nm addresses to match. Tests that need a
// frame build registers and stack words by hand and pass them to eval, which makes a fresh
// FrameScope for each expression. Writes and calls change the memory in proc, so later expressions
// in the same test see their effects.
const std::string kSource = std::string(XTAL_FIXTURE_SRC) + "/vars.c";

// The image as loaded and a stack; calls run add and bump as the source defines them.
class FakeProcess : public Debuggee, public ImageMemory {
  public:
    FakeProcess(FileBytes& file, uint32_t base) { load(file, base); }
    // Both bases take part in reading memory: the Debuggee interface asks and the image's byte map
    // answers, failing on an unmapped address.
    bool read(uint32_t a, void* buf, uint32_t n) override { return ImageMemory::read(a, buf, n); }
    bool write(uint32_t a, const void* buf, uint32_t n) override { return ImageMemory::write(a, buf, n); }
    // Calls: add and bump as the source defines them, at the addresses nm gives.
    bool call(uint32_t address, const std::vector<uint32_t>& args, uint32_t& eax, uint32_t& edx,
              std::string& err) override {
        // Recorded before anything is checked, so a call that fails is counted too.
        calls.push_back({address, args});
        edx = 0;
        if (address == addAt && args.size() == 2) return eax = args[0] + args[1], true;
        if (address == bumpAt && args.size() == 1) {
            // The counter starts at 7, so bump(3) stores 10 and answers 21.
            word(counterAt, word(counterAt) + args[0]);
            return eax = word(counterAt) + 11, true;
        }
        // Reached by an unknown address or a wrong number of arguments; main(1) ends here.
        err = "access violation at 0x00000000";
        return false;
    }
    // Addresses in the loaded image, not those nm prints; SetUp fills them in before a test runs.
    uint32_t addAt = 0, bumpAt = 0, counterAt = 0;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> calls;
};

// The disassembly of one function from objdump -d.
std::string disassembly(const std::string& exe, const std::string& fn) {
    std::string out;
    // Copying starts at the function's own header line and stops at the next header.
    bool in = false;
    for (const std::string& line : runTool(std::string(XTAL_OBJDUMP) + " -d " + exe)) {
        if (line.find("<" + fn + ">:") != std::string::npos) in = true;
        else if (in && line.find(">:") != std::string::npos) break;
        if (in) out += line;
    }
    return out;
}

// Answers the file's number counted from 1, or 0 when no path ends in vars.c. The size is tested
// first because size() - 6 would wrap around for a shorter path.
uint32_t fileOf(const ModuleSymbols& m) {
    for (size_t i = 0; i < m.files.size(); ++i)
        if (m.files[i].size() >= 6 && m.files[i].compare(m.files[i].size() - 6, 6, "vars.c") == 0)
            return uint32_t(i + 1);
    return 0;
}

// The last address reported for the line is kept, and 0 means the line has no code; a test that
// relies on it can check for that.
uint32_t lineStart(const ModuleSymbols& m, const char* marker) {
    uint32_t at = 0;
    m.forEachLineCode(fileOf(m), uint32_t(markerLine(kSource, marker)), [&](uint32_t a) { at = a; });
    return at;
}

// The parameter is an executable's name and the address to load it at.
class Variables : public ::testing::TestWithParam<std::pair<const char*, uint32_t>> {
  protected:
    void SetUp() override {
        exe = std::string(XTAL_FIXTURE_DIR) + "/" + GetParam().first;
        base = GetParam().second;
        // How far the image moved from the 0x400000 that nm and objdump addresses assume. Loaded
        // at 0x10000000 it is 0x0fc00000; otherwise it is 0.
        delta = base - 0x400000;
        file = std::make_unique<FileBytes>(exe);
        ASSERT_TRUE(symbols.load(*file, base, &fileExists));
        proc = std::make_unique<FakeProcess>(*file, base);
        syms = nmSymbols(exe);
        proc->addAt = syms.at("_add") + delta;
        proc->bumpAt = syms.at("_bump") + delta;
        proc->counterAt = syms.at("_global_counter") + delta;
    }
    // Without regs there is no frame, so only globals and calls resolve. afterCall says that EIP
    // is a return address, as it is in a frame reached by unwinding.
    ExprResult eval(const std::string& text, const uint32_t* regs = nullptr, bool afterCall = false) {
        FrameScope scope({&symbols}, *proc, regs, afterCall);
        return evaluateExpression(text, scope);
    }
    std::string exe;
    uint32_t base = 0, delta = 0;
    std::unique_ptr<FileBytes> file;
    ModuleSymbols symbols;
    std::unique_ptr<FakeProcess> proc;
    std::map<std::string, uint32_t> syms;
};

TEST_P(Variables, GlobalsHaveTheirInitialisersAndTypes) {
    char link[32], name[32];
    std::snprintf(link, sizeof link, "0x%x", unsigned(syms.at("_origin") + delta));
    // Reads the pointer from the loaded image, where relocation has already moved it, so the
    // expected text fits each load address.
    uint32_t boxName = proc->word(syms.at("_box") + delta);
    std::snprintf(name, sizeof name, "0x%x \"box\"", unsigned(boxName));
    // Some values worked out: where points at squares[2], so where[1] + where[-1] is 9 + 1.
    // pattern.i is 0x04030201, so b[3] << 8 | b[0] is 4 * 256 + 1 = 1025. mask is 0xf0f0, and
    // shifted by 4 and masked it leaves 15. small is -3, which as an unsigned char is 253, octal
    // 375.
    const struct {
        std::string text, value, type;
    } cases[] = {
        {"global_counter", "7", "int"},
        {"origin", "{x = 1, y = 2}", "struct point"},
        {"squares", "{0, 1, 4, 9, 16}", "int [5]"},
        {"small", "-3", "const short int"},
        {"mask", "61680", "word_t"},
        {"pattern", "{i = 67305985, b = \"\\001\\002\\003\\004\"}", "union bits"},
        {"box", std::string("{name = ") + name + ", corner = {{x = 10, y = 20}, {x = 30, y = 40}}, link = " +
                    link + ", flags = 5}", "struct shape"},
        {"letter", "113 'q'", "char"},
        {"hidden", "11", "int"},
        {"*where", "4", "int"},
        {"where[1] + where[-1]", "10", "int"},
        {"where - squares", "2", "int"},
        {"&squares[2] == where", "1", "int"},
        {"box.corner[1]", "{x = 30, y = 40}", "struct point"},
        {"box.corner[1].x + squares[4]", "46", "int"},
        {"box.link->y * 10 + origin.x", "21", "int"},
        {"(*box.link).x", "1", "int"},
        {"box.name[2]", "120 'x'", "const char"},
        {"pattern.b[3] << 8 | pattern.b[0]", "1025", "int"},
        {"mask >> 4 & 0xff", "15", "unsigned int"},
        {"(unsigned char)small", "253 '\\375'", "unsigned char"},
        {"-small * 2", "6", "int"},
        {"(struct point *)where", "", "struct point *"},
        {"box.flags == 5 && origin.y == 2", "1", "int"},
    };
    for (const auto& c : cases) {
        ExprResult r = eval(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.text;
        // An empty value means that only the type is compared, as for the cast pointer, whose
        // value depends on the load address.
        if (!c.value.empty()) {
            EXPECT_EQ(r.text, c.value) << c.text;
        }
        EXPECT_EQ(r.typeText, c.type) << c.text;
    }
}

TEST_P(Variables, ModifyWritesTheVariablesBytes) {
    uint32_t at = syms.at("_origin") + delta;
    ExprResult r = eval("origin.y = -5");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "-5");
    // The 32-bit two's complement form of -5, in the second int of the struct.
    EXPECT_EQ(proc->word(at + 4), 0xfffffffbu);
    r = eval("letter = 'A' + 2");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "67 'C'");
    EXPECT_EQ(proc->mem[syms.at("_letter") + delta], 'C');
    EXPECT_EQ(proc->mem[syms.at("_letter") + delta + 1], 0) << "one byte written for a char";
    r = eval("*where = squares[4] + 1");
    ASSERT_TRUE(r.ok) << r.text;
    // where points at squares[2], so 16 + 1 lands in the third element.
    EXPECT_EQ(eval("squares").text, "{0, 1, 17, 9, 16}");
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"origin = 3", "cannot assign to struct point"},
        {"1 = 2", "the left side of = is not a variable"},
        {"origin.z", "no member named z in struct point"},
        {"global_counter.x", "member x of a value that is not a struct or union"},
        {"*global_counter", "cannot dereference int"},
        {"*(int *)0", "cannot access memory at 0x0"},
        {"nosuch", "unknown symbol nosuch"},
    };
    for (auto c : bad) {
        ExprResult e = eval(c.text);
        EXPECT_FALSE(e.ok) << c.text;
        EXPECT_EQ(e.text, c.error) << c.text;
    }
    EXPECT_TRUE(eval("0 && *(int *)0").ok) << "the operand not evaluated reads nothing";
}

TEST_P(Variables, LocalsAndParametersAtAStopInTheBody) {
    // The stack slots are read from the compiled code: the store of EAX below EBP is taken as sum
    // and the load into EDX above EBP as a. The code generated for add has to keep this shape, or
    // the searches fail.
    std::string dis = disassembly(exe, "_add");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dis, m, std::regex(R"(mov\s+%eax,-0x([0-9a-f]+)\(%ebp\))")));
    uint32_t sumSlot = uint32_t(std::stoul(m[1], nullptr, 16));
    ASSERT_TRUE(std::regex_search(dis, m, std::regex(R"(mov\s+0x([0-9a-f]+)\(%ebp\),%edx)")));
    uint32_t aSlot = uint32_t(std::stoul(m[1], nullptr, 16));
    uint32_t regs[kRegCount] = {};
    regs[kRegEip] = lineStart(symbols, "add_body");
    // Zero would mean that the marked line has no code, and every lookup after it would miss.
    ASSERT_NE(regs[kRegEip], 0u);
    regs[kRegEbp] = 0x8000;
    regs[kRegEsp] = 0x8000 - 0x10;
    proc->word(0x8000, 0x9000);
    proc->word(0x8004, 0x401234);
    proc->word(0x8000 + aSlot, 3);
    proc->word(0x8000 + aSlot + 4, 4);
    proc->word(0x8000 - sumSlot, 7);
    EXPECT_EQ(eval("a", regs).text, "3");
    EXPECT_EQ(eval("b", regs).text, "4");
    EXPECT_EQ(eval("sum", regs).text, "7");
    // 3 * 4 + 7 - 7, so a local, both parameters and a global meet in one expression.
    EXPECT_EQ(eval("a * b + sum - global_counter", regs).text, "12");
    // Fixes a's slot at EBP + 8, which the value read from the disassembly must agree with.
    EXPECT_EQ(eval("&a", regs).text, "0x8008");
    EXPECT_EQ(eval("$ebp + 8 == (int)&a", regs).text, "1");
    ExprResult r = eval("sum = 42", regs);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(proc->word(0x8000 - sumSlot), 42u);
    // Outside any frame the locals are not in scope.
    EXPECT_EQ(eval("sum").text, "unknown symbol sum");
}

TEST_P(Variables, ParametersAtTheCalleesFirstInstruction) {
    uint32_t regs[kRegCount] = {};
    regs[kRegEip] = proc->addAt;
    regs[kRegEsp] = 0x7000;
    regs[kRegEbp] = 0xdead0000;  // the caller's: the frame base must not use it
    // Before the first instruction runs, ESP points at the return address, so a is at ESP + 4 and
    // b at ESP + 8.
    proc->word(0x7000, 0x401234);
    proc->word(0x7004, 20);
    proc->word(0x7008, 22);
    EXPECT_EQ(eval("a + b", regs).text, "42");
    EXPECT_EQ(eval("&b", regs).text, "0x7008");
}

TEST_P(Variables, InnerBlockVariablesOnlyInsideTheirBlock) {
    uint32_t regs[kRegCount] = {};
    regs[kRegEbp] = 0x8000;
    regs[kRegEsp] = 0x7fe0;
    // Every slot main could use holds 5, so the locals can be read wherever the compiler put them.
    for (uint32_t a = 0x7fe0; a < 0x8010; a += 4) proc->word(a, 5);
    regs[kRegEip] = lineStart(symbols, "inner");
    EXPECT_TRUE(eval("inner + r + p.x", regs).ok) << eval("inner + r + p.x", regs).text;
    EXPECT_EQ(eval("p", regs).typeText, "struct point");
    // The call lies outside the inner block but in the same function: inner goes out of scope
    // while r stays.
    regs[kRegEip] = lineStart(symbols, "call_add");
    EXPECT_EQ(eval("inner", regs).text, "unknown symbol inner");
    EXPECT_TRUE(eval("r", regs).ok);
}

TEST_P(Variables, CallsGoToTheDebuggee) {
    ExprResult r = eval("add(2, 3)");
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "5");
    ASSERT_EQ(proc->calls.size(), 1u);
    EXPECT_EQ(proc->calls[0].first, proc->addAt);
    EXPECT_EQ(proc->calls[0].second, (std::vector<uint32_t>{2, 3}));
    // origin.x is 1 and squares[4] is 16, so the call answers 17, which is then doubled.
    EXPECT_EQ(eval("add(origin.x, squares[4]) * 2").text, "34");
    EXPECT_EQ(eval("bump(3)").text, "21");
    EXPECT_EQ(eval("global_counter").text, "10") << "the call's side effect";
    // The count is taken just before the short-circuit case; an unchanged count proves that bump
    // was not run.
    size_t before = proc->calls.size();
    EXPECT_EQ(eval("1 || bump(100)").text, "1");
    EXPECT_EQ(proc->calls.size(), before) << "a call not evaluated is not made";
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"add(origin, 1)", "argument 1 of add is not an int or a pointer"},
        {"add(1, 2", "',' or ')' expected"},
        {"main(1)", "access violation at 0x00000000"},
    };
    for (auto c : bad) EXPECT_EQ(eval(c.text).text, c.error) << c.text;
}

TEST_P(Variables, CallStackByUnwinding) {
    uint32_t ret = 0;
    std::string dis = disassembly(exe, "_main");
    std::smatch m;
    // Captures the address on the line after the call to _add, which is the return address at the
    // link base; delta then moves it to the loaded image.
    ASSERT_TRUE(std::regex_search(dis, m, std::regex(R"(call\s+[0-9a-f]+ <_add>\n\s+([0-9a-f]+):)")));
    ret = uint32_t(std::stoul(m[1], nullptr, 16)) + delta;
    uint32_t regs[kRegCount] = {};
    regs[kRegEip] = lineStart(symbols, "add_body");
    regs[kRegEbp] = 0x8000;
    regs[kRegEsp] = 0x7ff0;
    proc->word(0x8000, 0x9000);
    proc->word(0x8004, ret);
    // Zeros where main's saved EBP points; the loop is expected to stop after main.
    proc->word(0x9000, 0);
    proc->word(0x9004, 0);
    std::vector<std::pair<std::string, int>> frames;
    // The limit ends the loop even if unwinding never reports the last frame.
    for (int depth = 0; depth < 10; ++depth) {
        // In an outer frame EIP is a return address and may start the next statement, so the
        // lookup goes one byte back, into the call.
        const Statement* st = symbols.statementAt(regs[kRegEip] - (depth ? 1 : 0));
        // Four characters are enough to compare: in add the name is followed by a plus sign and an
        // offset that varies between builds.
        frames.emplace_back(symbolName(symbols, regs[kRegEip]).substr(0, 4), st ? int(st->line) : 0);
        // Rewrites regs in place into the caller's registers, so each round looks at the next
        // frame out. The last argument marks EIP as a return address from the second round on.
        if (!unwindFrame({&symbols}, *proc, regs, depth > 0)) break;
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], std::make_pair(std::string("add+"), markerLine(kSource, "add_body")));
    EXPECT_EQ(frames[1], std::make_pair(std::string("main"), markerLine(kSource, "call_add")));
    // In main's frame after the unwinding: main realigns its stack, so its locals are
    // esp-relative, and esp is add's CFA.
    for (uint32_t a = 0x8008; a < 0x8040; a += 4) proc->word(a, 5);
    // Uses the registers that unwinding left behind, with afterCall set since EIP is a return
    // address; p.x and r are both 5.
    ExprResult inMain = eval("p.x + r", regs, true);
    EXPECT_EQ(inMain.text, "10");
}

// The third entry loads the same executable away from its link address, which makes delta nonzero
// and puts the base relocations to use.
INSTANTIATE_TEST_SUITE_P(Fixture, Variables,
                         ::testing::Values(std::make_pair("vars5.exe", 0x400000u),
                                           std::make_pair("vars4.exe", 0x400000u),
                                           std::make_pair("vars5.exe", 0x10000000u),
                                           std::make_pair("varsdf.exe", 0x400000u)));

}  // namespace
