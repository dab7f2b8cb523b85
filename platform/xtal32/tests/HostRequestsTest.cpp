// Requests through the kernel's host callbacks, with a host that behaves as the kernel's does:
// memory of the fixture's image, a stopped thread's registers, a scratch page handed out from
// the top down, and a call stub whose work (arguments from EDI, the function in EBX, the return
// to EBP, ECX the exception) the host carries out itself. The process-less host has no thread.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FixtureFiles.h"
#include "HostDebuggee.h"
#include "Inspector.h"
#include "Requests.h"

using namespace xtal;
using namespace xtal::test;
using dbk::DbkRegs;

namespace {

// Runs debugger requests against FakeHost, which keeps memory in a byte map and one thread's
// registers in a struct. SetUp loads the fixture image, gives three of its functions C++ bodies,
// and builds a stack stopped in add with main as its caller. Requests then go through
// evaluateRequest, Inspector and the frame functions, and the tests check both the answers and
// what was left behind in the host's registers, memory and counters. Expected addresses come from
// nm and objdump, so they do not depend on the symbol reader under test.
const std::string kSource = std::string(XTAL_FIXTURE_SRC) + "/vars.c";
constexpr uint32_t kScratch = 0x00510000;     // the scratch page
constexpr uint32_t kReturnTo = 0x7ffe1000;    // where the kernel's breakpoint catches the return

// Memory access comes from ImageMemory, so an address exists only once the image load, a stack
// setup or allocScratch has put a byte there.
class FakeHost : public dbk::DbEval32ClntOps, public ImageMemory {
  public:
    // Clearing this makes getRegs and writeRegs answer null and beginCall and getThreadId answer
    // 0, while memory stays readable.
    bool hasThread = true;
    DbkRegs regs{};
    // One past the highest free byte of the page. It only moves down: freeScratch does not raise
    // it, so a test that needs the full page again sets it by hand.
    uint32_t scratchTop = kScratch + 4096;
    std::vector<uint32_t> freed;
    int begun = 0, ended = 0;
    // The function the stub calls: address -> body over the argument words; a body answers
    // false to fault (ECX, EAX, EDX as the stub leaves them after an exception).
    std::map<uint32_t, std::function<bool(const std::vector<uint32_t>&, DbkRegs&)>> functions;
    // The registers as runCall found them, copied before the function body changes any, so a test
    // can inspect how the call was set up.
    DbkRegs atRunCall{};

    int32_t isActive() override { return 1; }
    DbkRegs* getRegs() override { return hasThread ? &regs : nullptr; }
    void readRegs(DbkRegs* to) override {
        if (hasThread && to) *to = regs;
    }
    // A null source writes nothing and just answers the current registers; without a thread the
    // answer is null either way.
    DbkRegs* writeRegs(const DbkRegs* from) override {
        if (!hasThread) return nullptr;
        if (from) regs = *from;
        return &regs;
    }
    int32_t reserved4() override { return 0; }
    // All or nothing: one unmapped byte in the range makes the answer 0 and leaves memory as it
    // was.
    int32_t writeMem(uint32_t a, const void* buf, int32_t n) override {
        return write(a, buf, uint32_t(n)) ? n : 0;
    }
    // The answer is 0 unless the whole range is mapped, even when its first bytes have already
    // been copied to buf.
    int32_t readMem(uint32_t a, void* buf, int32_t n) override {
        return read(a, buf, uint32_t(n)) ? n : 0;
    }
    uint32_t beginCall() override {
        ++begun;
        return hasThread ? kReturnTo : 0;
    }
    void endCall() override { ++ended; }
    // Answers 0 for a call that was not carried out and 1 for one that ran, including one that
    // ended in an exception; the exception shows in ECX.
    int32_t runCall(uint32_t address) override {
        if (address != 0) return 0;
        atRunCall = regs;
        std::vector<uint32_t> args;
        // ESI is the number of argument words and EDI the address of the first, so ESI of 0 reads
        // no memory.
        for (uint32_t i = 0; i < regs.esi; ++i) args.push_back(word(regs.edi + 4 * i));
        auto fn = functions.find(regs.ebx);
        // A wrong return address or a function without a body counts as an abandoned call, and the
        // registers stay as they were.
        if (regs.ebp != kReturnTo || fn == functions.end()) return 0;
        DbkRegs out = regs;
        // Zero in ECX means no exception; a body that faults overwrites it, as the one for _main
        // does.
        out.ecx = 0;
        fn->second(args, out);
        regs = out;
        return 1;
    }
    void reserved10() override {}
    // Answers the address of the block's highest byte, not its lowest. With a fresh page, 8 bytes
    // give 0x00510fff and the block runs from 0x00510ff8 to 0x00510fff.
    uint32_t allocScratch(int32_t n) override {
        if (n <= 0 || scratchTop - kScratch < uint32_t(n)) return 0;
        uint32_t answer = scratchTop - 1;
        scratchTop -= uint32_t(n);
        // Maps the new bytes, without which write would refuse them; the 0xee filler shows up if
        // an argument is never stored.
        for (uint32_t a = scratchTop; a <= answer; ++a) mem[a] = 0xee;
        return answer;
    }
    void freeScratch(uint32_t a) override { freed.push_back(a); }
    int32_t getThreadId() override { return hasThread ? 7 : 0; }
    void reserved14() override {}
};

class HostRequests : public ::testing::Test {
  protected:
    // The order matters: the function bodies need the addresses in syms, and lineStart needs the
    // loaded symbols. The nm addresses are used unchanged, which holds only because the image is
    // loaded at 0x400000, the base they are given for.
    void SetUp() override {
        exe = std::string(XTAL_FIXTURE_DIR) + "/vars5.exe";
        file = std::make_unique<FileBytes>(exe);
        ASSERT_TRUE(symbols.load(*file, 0x400000, &fileExists));
        host.load(*file, 0x400000);
        syms = nmSymbols(exe);
        host.functions[syms.at("_add")] = [](const std::vector<uint32_t>& a, DbkRegs& r) {
            r.eax = a.size() == 2 ? a[0] + a[1] : 0;
            // A nonzero EDX beside an int result: the answer must come from EAX alone, or add(2,
            // 3) would not read as 5.
            r.edx = 0x55;
            return true;
        };
        // Adds to the counter in the image, then answers the new count plus 11. From the initial
        // 7, bump(5) stores 12 and answers 23, so bump(5) + global_counter is 35 when the counter
        // is read after the call.
        host.functions[syms.at("_bump")] = [this](const std::vector<uint32_t>& a, DbkRegs& r) {
            uint32_t at = syms.at("_global_counter");
            host.word(at, host.word(at) + a.at(0));
            r.eax = host.word(at) + 11;
            return true;
        };
        // main(...) faults: a read of address 0 at main's first instruction.
        host.functions[syms.at("_main")] = [this](const std::vector<uint32_t>&, DbkRegs& r) {
            // The Windows access violation code goes in ECX, the faulting instruction in EAX and
            // the address it touched in EDX; the error text is built from these three.
            r.ecx = 0xC0000005;
            r.eax = syms.at("_main");
            r.edx = 0;
            return false;
        };
        // Stopped at add's body, called from main: ebp frames as the code builds them.
        host.regs.eip = lineStart("add_body");
        host.regs.ebp = 0x8000;
        host.regs.esp = 0x7ff0;
        // Distinct values, so that a register changed or mixed up with another is noticed.
        host.regs.ebx = 0x1111;
        host.regs.esi = 0x2222;
        host.regs.edi = 0x3333;
        host.regs.eax = 0x4444;
        // Maps the whole stack range before single words are set; run later, it would wipe them.
        // It also leaves zeros at 0x9000, where main's saved EBP points, and the walk is expected
        // to end there after two frames.
        for (uint32_t a = 0x7ff0; a < 0x9010; a += 4) host.word(a, 0);
        // The usual EBP frame: the caller's EBP at 0x8000, the return address at 0x8004, and the
        // parameters from 0x8008 up.
        host.word(0x8000, 0x9000);
        host.word(0x8004, returnIntoMain());
        host.word(0x8008, 30);  // a
        host.word(0x800c, 12);  // b
        for (uint32_t a = 0x8010; a < 0x8040; a += 4) host.word(a, 9);  // main's locals
    }
    // Finds the code address of a marked source line. File numbers count from 1, hence i + 1; if
    // several addresses are reported the last one stays, and 0 means none was.
    uint32_t lineStart(const char* marker) {
        uint32_t at = 0;
        for (size_t i = 0; i < symbols.files.size(); ++i)
            if (symbols.files[i].find("vars.c") != std::string::npos)
                symbols.forEachLineCode(uint32_t(i + 1), uint32_t(markerLine(kSource, marker)),
                                        [&](uint32_t a) { at = a; });
        return at;
    }
    // Takes the return address from the disassembly: the address at the start of the line right
    // after the first call to _add. It answers 0 if there is no such call.
    uint32_t returnIntoMain() {
        bool next = false;
        for (const std::string& l : runTool(std::string(XTAL_OBJDUMP) + " -d " + exe)) {
            if (next && l.find(':') != std::string::npos) return uint32_t(std::stoul(l, nullptr, 16));
            next = l.find("call") != std::string::npos && l.find("<_add>") != std::string::npos;
        }
        return 0;
    }
    RequestAnswer eval(const std::string& text, uint32_t frame = 0) {
        return evaluateRequest(&host, {&symbols}, text, frame);
    }
    std::string exe;
    std::unique_ptr<FileBytes> file;
    ModuleSymbols symbols;
    FakeHost host;
    std::map<std::string, uint32_t> syms;
};

TEST_F(HostRequests, AnswerWordsOfNumbersObjectsAndFailures) {
    // In these rows r1 is 1 for a number, with its value in r2, and 2 for a struct, with r2 zero.
    // r3 is nonzero only for something that lives in memory, so a has one while $eax and a * b do
    // not. With a at 30, squares[4] - a is 16 - 30 = -14.
    const struct {
        const char* text;
        int32_t result;
        uint32_t r1, r2;
        bool inMemory;
        const char* value;
    } cases[] = {
        {"a * b", 0, 1, 360, false, "360"},
        {"a", 0, 1, 30, true, "30"},
        {"origin", 0, 2, 0, true, "{x = 1, y = 2}"},
        {"squares[4] - a", 0, 1, uint32_t(-14), false, "-14"},
        {"squares[4]", 0, 1, 16, true, "16"},
        {"nosuch", 1, 0, 0, false, "unknown symbol nosuch"},
        {"$eax", 0, 1, 0x4444, false, "17476"},
    };
    for (auto c : cases) {
        RequestAnswer r = eval(c.text);
        EXPECT_EQ(r.result, c.result) << c.text;
        EXPECT_EQ(r.r1, c.r1) << c.text;
        EXPECT_EQ(r.r2, c.r2) << c.text;
        EXPECT_EQ(r.r3 != 0, c.inMemory) << c.text;
        EXPECT_EQ(r.text, c.value) << c.text;
    }
    EXPECT_EQ(eval("origin").r3, syms.at("_origin"));
}

TEST_F(HostRequests, OuterFramesByNumber) {
    EXPECT_EQ(eval("a", 0).text, "30");
    // Frame 0 is the stopped function and 1 its caller. The 9s are the filler SetUp put above
    // add's parameters.
    EXPECT_EQ(eval("p", 1).text, "{x = 9, y = 9}") << "main's struct, one frame out";
    EXPECT_EQ(eval("a", 1).text, "unknown symbol a");
    EXPECT_EQ(eval("a", 5).text, "no frame 5");
    std::vector<uint32_t> stack = callStack(&host, {&symbols}, 10);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], host.regs.eip);
    // An outer frame is named by its return address, the instruction after the call, not by the
    // call itself.
    EXPECT_EQ(stack[1], returnIntoMain());
}

TEST_F(HostRequests, ACallGoesThroughTheStubsRegistersAndScratchBlock) {
    DbkRegs before = host.regs;
    RequestAnswer r = eval("add(2, 3)");
    ASSERT_EQ(r.result, 0) << r.text;
    EXPECT_EQ(r.text, "5");
    // The stub's registers, the arguments in a block of the scratch page's top.
    EXPECT_EQ(host.atRunCall.ebx, syms.at("_add"));
    EXPECT_EQ(host.atRunCall.esi, 2u);
    // Two arguments take 8 bytes, so EDI must be 0x00510ff8, the low end of a block that
    // allocScratch named by its high end.
    EXPECT_EQ(host.atRunCall.edi, kScratch + 4096 - 8);
    EXPECT_EQ(host.atRunCall.ebp, kReturnTo);
    EXPECT_EQ(host.atRunCall.esp, before.esp) << "other registers as the thread had them";
    EXPECT_EQ(host.word(kScratch + 4096 - 8), 2u);
    EXPECT_EQ(host.word(kScratch + 4096 - 4), 3u);
    // The block is given back under the address allocScratch answered, the highest byte, not the
    // one passed in EDI.
    EXPECT_EQ(host.freed, (std::vector<uint32_t>{kScratch + 4095}));
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(host.ended, 0) << "endCall is for a call not run";
    // A call with a side effect.
    EXPECT_EQ(eval("bump(5) + global_counter").text, "35");
    EXPECT_EQ(eval("global_counter").text, "12");
    // No arguments: no scratch block.
    host.freed.clear();
    // Starts the faulting call from the same registers as the first one.
    host.regs = before;
    RequestAnswer fault = eval("main()");
    EXPECT_EQ(fault.result, 1);
    char text[120];
    std::snprintf(text, sizeof text, "the call raised an access violation at 0x%08x (address 0x00000000)",
                  unsigned(syms.at("_main")));
    EXPECT_EQ(fault.text, text);
    EXPECT_TRUE(host.freed.empty());
    EXPECT_EQ(host.atRunCall.esi, 0u);
}

TEST_F(HostRequests, CallsThatCannotBeMade) {
    // A full scratch page: the call is not run and endCall says so.
    host.scratchTop = kScratch + 4;
    // Only four bytes are left and two arguments need eight, so allocScratch answers 0 before
    // runCall is reached.
    RequestAnswer r = eval("add(1, 2)");
    EXPECT_EQ(r.text, "no room for the arguments");
    EXPECT_EQ(host.ended, 1);
    host.scratchTop = kScratch + 4096;
    // A call the kernel abandons.
    host.functions.erase(syms.at("_add"));
    // With no body for _add, runCall answers 0.
    EXPECT_EQ(eval("add(1, 2)").text, "the call was abandoned");
    EXPECT_EQ(host.freed.back(), kScratch + 4095) << "the block is given back";
}

TEST_F(HostRequests, TheProcessLessHostHasGlobalsButNoFramesRegistersOrCalls) {
    host.hasThread = false;
    EXPECT_EQ(eval("2*(3+4)").text, "14");
    EXPECT_EQ(eval("origin.y + squares[3]").text, "11");
    EXPECT_EQ(eval("a").text, "unknown symbol a");
    EXPECT_EQ(eval("$eax").text, "no register $eax");
    EXPECT_EQ(eval("add(1, 2)").text, "no thread to call the function on");
    // The missing thread is noticed before beginCall, which would have counted the attempt.
    EXPECT_EQ(host.begun, 0);
    HostDebuggee d(&host);
    EXPECT_FALSE(d.writeReg(kRegEax, 1)) << "nothing is written without a thread";
    EXPECT_TRUE(callStack(&host, {&symbols}, 4).empty());
}

TEST_F(HostRequests, ModifyThroughTheHostWritesMemoryAndRegisters) {
    EXPECT_EQ(eval("b = b * 2").text, "24");
    // b lives at EBP + 12, that is 0x800c, and held 12.
    EXPECT_EQ(host.word(0x800c), 24u);
    EXPECT_EQ(eval("$esi = 5").result, 0);
    EXPECT_EQ(host.regs.esi, 5u);
    EXPECT_EQ(host.regs.edi, 0x3333u) << "only the named register changes";
}

TEST_F(HostRequests, InspectorsShowMembersElementsAndPointedToObjects) {
    Inspector box, corner, second, link, target;
    ASSERT_EQ(box.inspect(&host, {&symbols}, "box"), 0) << box.error;
    EXPECT_EQ(box.record.kind, ExprParts::Record);
    EXPECT_EQ(box.record.memberCount, 4u);
    EXPECT_EQ(box.record.address, syms.at("_box"));
    EXPECT_EQ(box.type, "struct shape");
    const struct {
        // The part number counts from 0, so corner is 1 because name comes before it.
        int n;
        const char *name, *value, *type;
        uint8_t more;
    } members[] = {
        {1, "corner", "{{x = 10, y = 20}, {x = 30, y = 40}}", "struct point [2]", 1},
        {3, "flags", "5", "volatile int", 0},
    };
    for (auto m : members) {
        const char *name = nullptr, *value = nullptr, *type = nullptr;
        // Starts at a value that is neither 0 nor 1, so a part that fails to set it is caught.
        uint8_t more = 9;
        EXPECT_EQ(box.part(&host, {&symbols}, uint32_t(m.n), &name, &value, &type, &more), 0);
        EXPECT_STREQ(name, m.name);
        EXPECT_STREQ(value, m.value);
        EXPECT_STREQ(type, m.type);
        EXPECT_EQ(more, m.more) << m.name;
    }
    // Into the array member, then its second element.
    ASSERT_EQ(corner.inspectPart(&host, {&symbols}, box, 1), 0) << corner.error;
    EXPECT_EQ(corner.record.kind, ExprParts::Array);
    EXPECT_EQ(corner.record.memberCount, 2u);
    EXPECT_EQ(corner.title, "corner");
    ASSERT_EQ(second.inspectPart(&host, {&symbols}, corner, 1), 0) << second.error;
    EXPECT_EQ(second.value, "{x = 30, y = 40}");
    EXPECT_EQ(second.title, "[1]");
    // Four bytes skip the name pointer and eight more skip the first point, which is two ints.
    EXPECT_EQ(second.record.address, syms.at("_box") + 4 + 8);
    // A pointer has one part: what it points to.
    ASSERT_EQ(link.inspectPart(&host, {&symbols}, box, 2), 0) << link.error;
    EXPECT_EQ(link.record.kind, ExprParts::Pointer);
    EXPECT_EQ(link.record.memberCount, 1u);
    ASSERT_EQ(target.inspectPart(&host, {&symbols}, link, 0), 0) << target.error;
    EXPECT_EQ(target.value, "{x = 1, y = 2}");
    EXPECT_EQ(target.record.address, syms.at("_origin"));
    // Past the last part.
    EXPECT_EQ(target.inspectPart(&host, {&symbols}, box, 4), 1);
    const char* value = nullptr;
    // Parts 0 to 3 exist, so 4 must fail; the outputs that are not wanted are passed as null.
    EXPECT_EQ(box.part(&host, {&symbols}, 4, nullptr, &value, nullptr, nullptr), 1);
}

TEST_F(HostRequests, InspectorsOfNumbersFailuresAndRefresh) {
    Inspector sq, bad, counter;
    ASSERT_EQ(sq.inspect(&host, {&symbols}, "squares"), 0);
    EXPECT_EQ(sq.record.memberCount, 5u);
    const char *name = nullptr, *value = nullptr, *type = nullptr;
    uint8_t more = 9;
    EXPECT_EQ(sq.part(&host, {&symbols}, 3, &name, &value, &type, &more), 0);
    EXPECT_STREQ(name, "[3]");
    EXPECT_STREQ(value, "9");
    EXPECT_STREQ(type, "int");
    EXPECT_EQ(more, 0);
    EXPECT_EQ(bad.inspect(&host, {&symbols}, "nosuch"), 1);
    EXPECT_EQ(bad.error, "unknown symbol nosuch");
    EXPECT_EQ(bad.record.kind, ExprParts::Failed);
    EXPECT_EQ(bad.record.memberCount, 0u);
    // The debuggee changed the variable: a refresh sees the new value.
    ASSERT_EQ(counter.inspect(&host, {&symbols}, "global_counter"), 0);
    EXPECT_EQ(counter.value, "7");
    EXPECT_EQ(counter.record.kind, ExprParts::Scalar);
    // Changes the variable behind the inspector's back; until refresh runs, the inspector still
    // holds 7.
    host.word(syms.at("_global_counter"), 8);
    counter.current = false;
    counter.record.flags = 0x10;
    counter.record.rangeIndex = 3;
    ASSERT_EQ(counter.refresh(&host, {&symbols}), 0);
    EXPECT_EQ(counter.value, "8");
    EXPECT_TRUE(counter.current);
    EXPECT_EQ(counter.record.flags, 0x10) << "the kernel's range survives a refresh";
    EXPECT_EQ(counter.record.rangeIndex, 3u);
}

TEST_F(HostRequests, CallStackFramesScopesAndSymbols) {
    FrameDesc inner = describeFrame(&host, {&symbols}, 0);
    ASSERT_TRUE(inner.ok);
    EXPECT_EQ(inner.function, "add");
    // The innermost frame's line comes from EIP itself.
    EXPECT_EQ(inner.line, uint32_t(markerLine(kSource, "add_body")));
    EXPECT_EQ(frameHeader(inner), "add (vars.c:" + std::to_string(inner.line) + ")");
    FrameDesc outer = describeFrame(&host, {&symbols}, 1);
    ASSERT_TRUE(outer.ok);
    EXPECT_EQ(outer.eip, returnIntoMain());
    EXPECT_EQ(outer.function, "main");
    // The return address may already belong to the next statement, yet the line expected is that
    // of the call.
    EXPECT_EQ(outer.line, uint32_t(markerLine(kSource, "call_add")));
    EXPECT_FALSE(describeFrame(&host, {&symbols}, 5).ok);
    EXPECT_EQ(frameHeader(FrameDesc{}), "??");
    EXPECT_EQ(scopeNames(&host, {&symbols}, 0), (std::vector<std::string>{"a", "b", "sum"}));
    // main's inner block does not hold the call.
    EXPECT_EQ(scopeNames(&host, {&symbols}, 1), (std::vector<std::string>{"p", "r"}));
    uint32_t at = 0;
    EXPECT_TRUE(symbolAddress(&host, {&symbols}, "origin", at));
    // The request uses the C name, while nm lists the symbol with a leading underscore.
    EXPECT_EQ(at, syms.at("_origin"));
    EXPECT_TRUE(symbolAddress(&host, {&symbols}, "bump", at));
    EXPECT_EQ(at, syms.at("_bump"));
    EXPECT_FALSE(symbolAddress(&host, {&symbols}, "nosuch", at));
    // A variable's type comes with its value.
    EXPECT_EQ(eval("mask").type, "word_t");
}

}  // namespace
