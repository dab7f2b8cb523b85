// The call frame reader against GNU objdump's interpreted frame tables (.eh_frame of a default
// mingw build, .debug_frame of one without asynchronous unwind tables): the CFA rule and every
// register rule objdump lists, at each row's first and last address; unwinding a stack laid out
// as the fixture's code leaves it; damaged descriptions.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "CallFrames.h"
#include "FixtureFiles.h"
#include "ModuleSymbols.h"

using namespace xtal;
using namespace xtal::test;

namespace {

std::string cfaText(const FrameRules& r) {
    if (r.cfaIsExpr) return "exp";
    return std::string(regName(r.cfaReg)) + "+" + std::to_string(r.cfaOffset);
}

std::string ruleText(const RegRule& r) {
    char buf[32];
    switch (r.kind) {
        case RegRule::Same: case RegRule::Undefined: return "u";
        case RegRule::Offset: std::snprintf(buf, sizeof buf, "c%+d", int(r.n)); return buf;
        case RegRule::ValOffset: std::snprintf(buf, sizeof buf, "v%+d", int(r.n)); return buf;
        case RegRule::Register: return regName(unsigned(r.n));
        case RegRule::Expr: return "exp";
        case RegRule::ValExpr: return "vexp";
    }
    return "?";
}

struct ObjdumpRow {
    uint32_t address, last;  // the row covers [address, last]
    std::map<std::string, std::string> cols;
};

// objdump --dwarf=frames-interp: the rows of every FDE of the named section.
std::vector<ObjdumpRow> objdumpRows(const std::string& exe, const std::string& section) {
    std::vector<ObjdumpRow> rows;
    bool inSection = false;
    std::vector<std::string> header;
    uint32_t fdeEnd = 0;
    size_t fdeFirst = 0;
    bool inFde = false;
    for (const std::string& line : runTool(std::string(XTAL_OBJDUMP) + " --dwarf=frames-interp " + exe)) {
        if (line.find("Contents of the ") == 0) {
            inSection = line.find(section + " section") != std::string::npos;
            inFde = false;
            continue;
        }
        if (!inSection) continue;
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string t; in >> t;) w.push_back(t);
        if (w.size() >= 4 && w[3] == "FDE") {
            size_t pc = line.find("pc=");
            uint32_t s = 0, e = 0;
            std::sscanf(line.c_str() + pc, "pc=%x..%x", &s, &e);
            fdeEnd = e;
            fdeFirst = rows.size();
            inFde = true;
            header.clear();
            continue;
        }
        if (w.size() >= 4 && w[3] == "CIE") inFde = false;
        if (!inFde || w.empty()) continue;
        if (w[0] == "LOC") {
            header = w;
            continue;
        }
        if (header.empty() || w.size() != header.size()) continue;
        ObjdumpRow r;
        r.address = uint32_t(std::stoul(w[0], nullptr, 16));
        r.last = fdeEnd - 1;
        for (size_t i = 1; i < w.size(); ++i) r.cols[header[i]] = w[i];
        if (rows.size() > fdeFirst) rows.back().last = r.address - 1;
        rows.push_back(r);
    }
    return rows;
}

const std::map<std::string, unsigned> kColumns = {
    {"eax", kRegEax}, {"ecx", kRegEcx}, {"edx", kRegEdx}, {"ebx", kRegEbx}, {"esp", kRegEsp},
    {"ebp", kRegEbp}, {"esi", kRegEsi}, {"edi", kRegEdi}, {"ra", kRegEip}};

struct Loaded {
    FileBytes file;
    ModuleSymbols symbols;
    CallFrames frames;
    explicit Loaded(const std::string& exe, uint32_t base = 0x400000) : file(exe) {
        symbols.load(file, base, nullptr);
        frames.load(symbols.sections, symbols.delta);
    }
};

class CallFramesAgainstObjdump : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CallFramesAgainstObjdump, EveryRowAgrees) {
    std::string exe = std::string(XTAL_FIXTURE_DIR) + "/" + GetParam().first;
    Loaded m(exe);
    std::vector<ObjdumpRow> rows = objdumpRows(exe, GetParam().second);
    ASSERT_GT(rows.size(), 5u);
    size_t checked = 0;
    for (const ObjdumpRow& row : rows)
        for (uint32_t at : {row.address, row.last}) {
            FrameRules rules;
            ASSERT_TRUE(m.frames.rulesAt(at, rules)) << std::hex << at;
            EXPECT_EQ(cfaText(rules), row.cols.at("CFA")) << std::hex << at;
            for (auto& [col, text] : row.cols) {
                if (col == "CFA") continue;
                auto reg = kColumns.find(col);
                ASSERT_NE(reg, kColumns.end()) << col;
                EXPECT_EQ(ruleText(rules.regs[reg->second]), text) << col << " at " << std::hex << at;
            }
            ++checked;
        }
    EXPECT_EQ(checked, rows.size() * 2);
}

INSTANTIATE_TEST_SUITE_P(Fixture, CallFramesAgainstObjdump,
                         ::testing::Values(std::make_pair("vars4.exe", ".eh_frame"),
                                           std::make_pair("vars5.exe", ".eh_frame"),
                                           std::make_pair("varsdf.exe", ".debug_frame")));

// A stack in memory: words at addresses.
class FakeStack : public ExprContext {
  public:
    bool reg(unsigned, uint32_t&) override { return false; }
    bool readWord(uint32_t a, uint32_t& v) override {
        auto it = words.find(a);
        if (it == words.end()) return false;
        v = it->second;
        return true;
    }
    std::map<uint32_t, uint32_t> words;
};

// The address of the instruction after the call of callee in caller, from objdump -d.
uint32_t returnAddressOfCall(const std::string& exe, const std::string& caller,
                             const std::string& callee) {
    bool in = false, next = false;
    for (const std::string& line : runTool(std::string(XTAL_OBJDUMP) + " -d " + exe)) {
        if (line.find("<" + caller + ">:") != std::string::npos) in = true;
        else if (line.find(">:") != std::string::npos) in = false;
        if (!in) continue;
        if (next && line.find(':') != std::string::npos) return uint32_t(std::stoul(line, nullptr, 16));
        if (line.find("call") != std::string::npos && line.find("<" + callee + ">") != std::string::npos)
            next = true;
    }
    return 0;
}

TEST(CallFramesUnwind, FromAddsBodyToMainAndTheRelocatedCopy) {
    std::string exe = std::string(XTAL_FIXTURE_DIR) + "/vars5.exe";
    uint32_t ret = returnAddressOfCall(exe, "_main", "_add");
    ASSERT_NE(ret, 0u);
    for (uint32_t base : {0x400000u, 0x10000000u}) {
        Loaded m(exe, base);
        uint32_t delta = base - 0x400000;
        int line = markerLine(std::string(XTAL_FIXTURE_SRC) + "/vars.c", "add_body");
        uint32_t file = 0;
        for (size_t i = 0; i < m.symbols.files.size(); ++i)
            if (m.symbols.files[i].size() >= 6 &&
                m.symbols.files[i].compare(m.symbols.files[i].size() - 6, 6, "vars.c") == 0)
                file = uint32_t(i + 1);
        std::vector<uint32_t> starts;
        m.symbols.forEachLineCode(file, uint32_t(line), [&](uint32_t a) { starts.push_back(a); });
        ASSERT_EQ(starts.size(), 1u);
        // At add's body: ebp was pushed below the return address and points at it.
        FakeStack stack;
        uint32_t regs[kRegCount] = {};
        regs[kRegEip] = starts[0];
        regs[kRegEbp] = 0x8000;
        regs[kRegEsp] = 0x7ff0;
        stack.words[0x8000] = 0x9000;            // main's ebp
        stack.words[0x8004] = ret + delta;       // return address into main
        stack.words[0x9000] = 0;                 // main's caller's ebp
        stack.words[0x9004] = 0;                 // no caller: the outermost frame
        uint32_t cfa = 0;
        ASSERT_TRUE(m.frames.cfaOf(regs, stack, false, cfa));
        EXPECT_EQ(cfa, 0x8008u);
        std::string err;
        ASSERT_TRUE(m.frames.unwind(regs, stack, false, &err)) << err;
        EXPECT_EQ(regs[kRegEip], ret + delta);
        EXPECT_EQ(regs[kRegEsp], 0x8008u);
        EXPECT_EQ(regs[kRegEbp], 0x9000u);
        ASSERT_TRUE(m.frames.cfaOf(regs, stack, true, cfa));
        EXPECT_EQ(cfa, 0x9008u);
        EXPECT_FALSE(m.frames.unwind(regs, stack, true, &err));
        EXPECT_EQ(err, "outermost frame");
    }
}

TEST(CallFramesUnwind, AFunctionsFirstInstructionHasTheCfaAboveTheReturnAddress) {
    std::string exe = std::string(XTAL_FIXTURE_DIR) + "/vars4.exe";
    Loaded m(exe);
    for (const Function& f : m.symbols.functions) {
        FakeStack stack;
        uint32_t regs[kRegCount] = {};
        regs[kRegEip] = f.low;
        regs[kRegEsp] = 0x5000;
        stack.words[0x5000] = 0x401234;
        uint32_t cfa = 0;
        ASSERT_TRUE(m.frames.cfaOf(regs, stack, false, cfa)) << f.name;
        EXPECT_EQ(cfa, 0x5004u) << f.name;
        ASSERT_TRUE(m.frames.unwind(regs, stack, false)) << f.name;
        EXPECT_EQ(regs[kRegEip], 0x401234u) << f.name;
        EXPECT_EQ(regs[kRegEsp], 0x5004u) << f.name;
    }
}

// Hand-made .debug_frame entries: a CIE and an FDE whose instructions are the case's bytes.
std::vector<uint8_t> debugFrame(const std::vector<uint8_t>& insns) {
    std::vector<uint8_t> s = {16, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 1, 0x7c, 8,
                              0x0c, 4, 4, 0x88, 1, 0, 0};  // def_cfa esp+4, eip at cfa-4
    std::vector<uint8_t> fde = {0, 0, 0, 0, 0x00, 0x10, 0x40, 0, 0x10, 0, 0, 0};
    fde.insert(fde.end(), insns.begin(), insns.end());
    while (fde.size() % 4) fde.push_back(0);
    uint32_t len = uint32_t(fde.size());
    for (int i = 0; i < 4; ++i) s.push_back(uint8_t(len >> (8 * i)));
    s.insert(s.end(), fde.begin(), fde.end());
    return s;
}

TEST(CallFramesDamage, BadInstructionsGiveNoRulesAndGoodOnesStillWork) {
    struct Case {
        const char* what;
        std::vector<uint8_t> insns;
        bool ok;
        std::string cfaAt8;
    } cases[] = {
        {"advance then def_cfa_offset", {0x48, 0x0e, 8}, true, "esp+8"},
        {"remember and restore", {0x0a, 0x0e, 16, 0x48, 0x0b}, true, "esp+4"},
        {"restore without remember", {0x48, 0x0b}, false, ""},
        {"unknown operation", {0x3f}, false, ""},
        {"expression longer than the entry", {0x0f, 0x7f, 0x75}, false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = debugFrame(c.insns);
        DwarfSections sec;
        sec.frame = {bytes.data(), bytes.size()};
        CallFrames frames;
        frames.load(sec, 0);
        ASSERT_EQ(frames.size(), 1u) << c.what;
        FrameRules rules;
        EXPECT_EQ(frames.rulesAt(0x401008, rules), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(cfaText(rules), c.cfaAt8) << c.what;
        }
        EXPECT_FALSE(frames.rulesAt(0x401010, rules)) << c.what;  // past the FDE
    }
}

}  // namespace
