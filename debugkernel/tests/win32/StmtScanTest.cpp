// Step decisions against GNU binutils: the instruction step-over target of calls and repeated
// string instructions assembled by GNU as, and the statement walk over every statement of a
// mingw -g -O0 program, checked against objdump -d's instructions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ModuleSymbols.h"
#include "StmtScan.h"

using namespace dbk;

namespace {

std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out.emplace_back(line);
    if (p) pclose(p);
    return out;
}

struct Insn {
    uint32_t address;
    uint32_t next;
    std::string mnemonic;  // objdump's, AT&T spelling
};

// objdump -d: the instructions in address order, each with the address of the next one.
std::vector<Insn> objdumpInsns(const std::string& file, const char* extra = "") {
    std::vector<Insn> out;
    for (const std::string& l : run(std::string(DBK_OBJDUMP) + " -d " + extra + " " + file)) {
        // "  401560:\t55                   \tpush   %ebp"
        size_t colon = l.find(":\t");
        if (colon == std::string::npos) continue;
        size_t tab = l.find('\t', colon + 2);
        if (tab == std::string::npos) continue;  // a continuation line of long bytes
        std::istringstream in(l.substr(tab + 1));
        std::string m;
        in >> m;
        if (m.empty()) continue;
        uint32_t a = uint32_t(std::stoul(l.substr(0, colon), nullptr, 16));
        if (!out.empty() && out.back().next == 0) out.back().next = a;
        out.push_back({a, 0, m});
    }
    return out;
}

bool transfers(const std::string& m) {
    return m[0] == 'j' || m.rfind("call", 0) == 0 || m.rfind("ret", 0) == 0 ||
           m.rfind("loop", 0) == 0 || m.rfind("lret", 0) == 0;
}

// The decoder over a flat image.
class Image : public Disassembler {
  public:
    std::map<uint32_t, uint8_t> bytes;

  protected:
    const uint8_t* fetchCode(const AddrValue& a, unsigned& count) override {
        unsigned n = 0;
        for (; n < count && n < sizeof buf_; ++n) {
            auto it = bytes.find(a.offset + n);
            if (it == bytes.end()) break;
            buf_[n] = it->second;
        }
        count = n;
        return buf_;
    }

  private:
    uint8_t buf_[32];
};

}  // namespace

// Where an instruction step over puts its breakpoint, against GNU as's encoding and objdump's
// instruction boundaries: after calls and rep-prefixed string instructions, nowhere (a single
// step) for the rest.
TEST(StepOverTarget, CallsAndRepeatedStringInstructionsRunToTheNextInstruction) {
    const struct {
        const char* text;
        bool runsOver;
    } cases[] = {
        {"call 1f", true},         {"call *%eax", true},       {"call *4(%ebx)", true},
        {"lcall *(%eax)", true},   {"rep movsb", true},        {"rep stosl", true},
        {"repnz scasb", true},     {"repz cmpsb", true},       {"movsb", false},
        {"lodsl", false},          {"jmp 1f", false},          {"jne 1f", false},
        {"ret", false},            {"rep ret", false},         {"mov %eax, %ebx", false},
        {"loop 1f", false},        {"int3", true},  /* decoded as a call, returning to the next */
        {"1: nop", false},
    };
    std::string src = std::string(::testing::TempDir()) + "stepover.s";
    std::string obj = std::string(::testing::TempDir()) + "stepover.o";
    {
        std::ofstream out(src);
        out << ".text\n";
        for (auto& c : cases) out << c.text << "\n";
    }
    ASSERT_EQ(std::system((std::string(DBK_AS) + " --32 -o " + obj + " " + src).c_str()), 0);
    std::vector<Insn> insns = objdumpInsns(obj);
    ASSERT_EQ(insns.size(), std::size(cases));
    // The object's code bytes, as objdump shows them.
    Image img;
    std::string bin = obj + ".bin";
    ASSERT_EQ(std::system((std::string(DBK_OBJCOPY) + " -O binary -j .text " + obj + " " + bin)
                              .c_str()),
              0);
    std::ifstream in(bin, std::ios::binary);
    std::vector<char> code((std::istreambuf_iterator<char>(in)), {});
    const uint32_t base = 0x401000;
    for (size_t i = 0; i < code.size(); ++i) img.bytes[base + uint32_t(i)] = uint8_t(code[i]);
    insns.back().next = uint32_t(code.size());
    for (size_t i = 0; i < insns.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        uint32_t at = base + insns[i].address;
        uint32_t want = cases[i].runsOver ? base + insns[i].next : 0;
        EXPECT_EQ(stepOverTarget(img, at), want);
        // A statement step over runs calls to their return address; nothing else is a call.
        bool isCall = std::strncmp(cases[i].text, "call", 4) == 0 ||
                      std::strncmp(cases[i].text, "lcall", 5) == 0 ||
                      std::strcmp(cases[i].text, "int3") == 0;
        EXPECT_EQ(callReturnAddress(img, at), isCall ? base + insns[i].next : 0u);
    }
    EXPECT_EQ(stepOverTarget(img, base + uint32_t(code.size()) + 0x100), 0u);  // unreadable
    EXPECT_EQ(callReturnAddress(img, base + uint32_t(code.size()) + 0x100), 0u);
}

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class FileBytes : public xtal::FileSource {
  public:
    explicit FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    size_t readAt(uint64_t off, void* buf, size_t n) override {
        if (off >= bytes.size()) return 0;
        size_t take = bytes.size() - size_t(off) < n ? bytes.size() - size_t(off) : n;
        std::memcpy(buf, bytes.data() + off, take);
        return take;
    }
    std::vector<char> bytes;
};

class Statements : public StmtSource {
  public:
    explicit Statements(const xtal::ModuleSymbols& s) : syms(s) {}
    bool statementAt(uint32_t a, StmtKey& key, bool& isStart) override {
        const xtal::Statement* st = syms.statementAt(a);
        if (!st || st->line == 0 || st->file == 0) return false;
        key = {int32_t(st->line), int32_t(st->file), 0};
        isStart = st->start == a;
        return true;
    }
    bool win95() override { return isWin95; }
    uint32_t returnAddress() override { return ret; }
    const xtal::ModuleSymbols& syms;
    bool isWin95 = false;
    uint32_t ret = 0;
};

}  // namespace

// Every statement of the program walked into and over; the expected end is found in objdump's
// instruction list: the first instruction that transfers control (a call included when
// stepping over) or that begins another statement.
TEST(StmtScan, EveryStatementOfAMingwProgramEndsWhereObjdumpsInstructionsSay) {
    std::string exe = std::string(XTAL_FIXTURE_DIR) + "/lines4.exe";
    FileBytes file(exe);
    xtal::PeSections pe;
    ASSERT_TRUE(pe.read(file));
    xtal::ModuleSymbols syms;
    ASSERT_TRUE(syms.load(file, pe.imageBase, &exists));
    Image img;
    for (const xtal::PeSection& s : pe.sections) {
        if (!(s.flags & 0x20)) continue;
        std::vector<uint8_t> data = pe.load(file, s.name.c_str());
        for (size_t i = 0; i < data.size(); ++i)
            img.bytes[pe.imageBase + s.rva + uint32_t(i)] = data[i];
    }
    std::vector<Insn> insns = objdumpInsns(exe);
    std::map<uint32_t, size_t> at;
    for (size_t i = 0; i < insns.size(); ++i) at[insns[i].address] = i;
    Statements src(syms);
    int checked = 0, calls = 0;
    for (const xtal::Statement& st : syms.statements) {
        if (!at.count(st.start)) continue;
        StmtKey key{int32_t(st.line), int32_t(st.file), 0};
        for (bool over : {false, true}) {
            SCOPED_TRACE(::testing::Message() << std::hex << st.start << " over " << over);
            uint32_t wantEnd = st.start;
            int32_t wantCount = 0;
            for (size_t i = at[st.start]; i < insns.size(); ++i) {
                ++wantCount;
                const Insn& in = insns[i];
                const xtal::Statement* here = syms.statementAt(in.address);
                if (!here || (here->start == in.address && here != &st)) break;
                if (transfers(in.mnemonic)) {
                    if (over && in.mnemonic.rfind("call", 0) == 0) wantEnd = in.next, ++calls;
                    break;
                }
                wantEnd = in.next;
            }
            StmtScanResult r = stmtScan(img, src, st.start, over, key);
            EXPECT_EQ(r.end, wantEnd);
            EXPECT_EQ(r.count, wantCount);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(calls, 2);  // main's statements call add, loop_sum and helper_twice
}

TEST(StmtScan, AReturnIntoSystemCodeOnWindows95IsRunOver) {
    Image img;
    img.bytes[0x401000] = 0xC3;  // ret
    xtal::ModuleSymbols none;
    xtal::Statement st{0x401000, 1, 1, 5};
    none.statements.push_back(st);
    Statements src(none);
    StmtKey key{5, 1, 0};
    const struct {
        bool win95;
        uint32_t ret;
        int32_t count;
    } cases[] = {{true, 0xBFF70000, -1}, {true, 0x00401234, 1}, {false, 0xBFF70000, 1}};
    for (auto c : cases) {
        src.isWin95 = c.win95;
        src.ret = c.ret;
        StmtScanResult r = stmtScan(img, src, 0x401000, false, key);
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.end, 0x401000u);
    }
}
