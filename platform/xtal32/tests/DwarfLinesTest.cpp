// The DWARF reader on mingw programs built with DWARF 4 and 5: statements against GNU objdump's
// decoded line table and addr2line for every address of the program's own code, the files and
// units that have source, functions, relocation, and lines found by the markers in the source.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "ModuleSymbols.h"

using namespace xtal;

namespace {

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string baseName(const std::string& p) {
    size_t cut = p.find_last_of("/\\");
    return cut == std::string::npos ? p : p.substr(cut + 1);
}

std::vector<std::string> run(const std::string& cmd) {
    std::vector<std::string> out;
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    while (p && fgets(line, sizeof line, p)) out.emplace_back(line);
    if (p) pclose(p);
    return out;
}

struct Row {
    std::string file;
    int line;  // -1: end of sequence
    uint32_t address;
    bool stmt;
};

// objdump --dwarf=decodedline, the rows of the fixture's own two files, sequence by sequence.
std::vector<std::vector<Row>> objdumpSequences(const std::string& exe) {
    std::vector<std::vector<Row>> seqs(1);
    for (const std::string& l : run(std::string(XTAL_OBJDUMP) + " --dwarf=decodedline " + exe)) {
        std::istringstream in(l);
        std::vector<std::string> t;
        for (std::string w; in >> w;) t.push_back(w);
        if (t.size() < 3 || t[2].rfind("0x", 0) != 0) continue;
        std::string f = baseName(t[0]);
        if (f != "lines.c" && f != "helper.c") continue;
        Row r{f, t[1] == "-" ? -1 : std::stoi(t[1]), uint32_t(std::stoul(t[2], nullptr, 16)),
              t.back() == "x"};
        seqs.back().push_back(r);
        if (r.line < 0) seqs.emplace_back();
    }
    seqs.pop_back();
    return seqs;
}

// The lines of lines.c and helper.c that carry a "LINE:name" marker.
std::map<std::string, std::pair<std::string, int>> markers() {
    std::map<std::string, std::pair<std::string, int>> m;
    for (const char* f : {"lines.c", "sub/helper.c"}) {
        std::ifstream in(std::string(XTAL_FIXTURE_SRC) + "/" + f);
        int n = 0;
        for (std::string l; std::getline(in, l);) {
            ++n;
            size_t at = l.find("LINE:");
            if (at == std::string::npos) continue;
            std::string name = l.substr(at + 5);
            name = name.substr(0, name.find_first_of(" */"));
            m[name] = {baseName(f), n};
        }
    }
    return m;
}

class DwarfLines : public ::testing::TestWithParam<int> {
  protected:
    std::string exe() const {
        return std::string(XTAL_FIXTURE_DIR) + "/lines" + std::to_string(GetParam()) + ".exe";
    }
    uint32_t imageBase() {
        FileBytes f(exe());
        PeSections pe;
        EXPECT_TRUE(pe.read(f));
        return pe.imageBase;
    }
};

}  // namespace

TEST_P(DwarfLines, EveryAddressOfTheProgramsCodeAgreesWithAddr2lineAndObjdump) {
    FileBytes file(exe());
    const uint32_t base = imageBase(), moved = base + 0x200000;
    ModuleSymbols at, relocated;
    ASSERT_TRUE(at.load(file, base, &fileExists));
    ASSERT_TRUE(relocated.load(file, moved, &fileExists));
    auto seqs = objdumpSequences(exe());
    ASSERT_GE(seqs.size(), 2u);
    // Every address of every sequence, asked of addr2line in one run.
    std::vector<uint32_t> addresses;
    for (auto& s : seqs)
        for (uint32_t a = s.front().address; a < s.back().address; ++a) addresses.push_back(a);
    std::string list = std::string(XTAL_FIXTURE_DIR) + "/addresses" + std::to_string(GetParam());
    {
        std::ofstream out(list);
        for (uint32_t a : addresses) out << std::hex << "0x" << a << "\n";
    }
    auto answers = run(std::string(XTAL_ADDR2LINE) + " -e " + exe() + " < " + list);
    ASSERT_EQ(answers.size(), addresses.size());
    int checked = 0;
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string a = answers[i].substr(0, answers[i].find(' '));
        size_t colon = a.rfind(':');
        std::string file2 = baseName(a.substr(0, colon));
        int line2 = std::stoi(a.substr(colon + 1));
        const Statement* s = at.statementAt(addresses[i]);
        ASSERT_NE(s, nullptr) << std::hex << addresses[i];
        EXPECT_EQ(baseName(at.files[s->file - 1]), file2) << std::hex << addresses[i];
        EXPECT_EQ(int(s->line), line2) << std::hex << addresses[i];
        const Statement* r = relocated.statementAt(addresses[i] + 0x200000);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->line, s->line);
        EXPECT_EQ(r->start, s->start + 0x200000);
        ++checked;
    }
    EXPECT_GT(checked, 150);
    // Statements: the first address of each run of consecutive is_stmt rows of one line.
    std::set<std::pair<uint32_t, int>> expected, got;
    for (auto& s : seqs) {
        int line = -2;
        std::string f;
        for (const Row& r : s) {
            if (r.line < 0) break;
            if (r.line == line && r.file == f) continue;
            if (!r.stmt) continue;
            line = r.line, f = r.file;
            expected.insert({r.address, r.line});
        }
    }
    for (const Statement& s : at.statements) got.insert({s.start, int(s.line)});
    EXPECT_EQ(got, expected);
}

TEST_P(DwarfLines, OnlyTheProgramsOwnSourcesHaveLinesAndMarkedLinesHaveTheirCode) {
    FileBytes file(exe());
    ModuleSymbols m;
    ASSERT_TRUE(m.load(file, imageBase(), &fileExists));
    // The C run-time's units were built elsewhere: their sources do not exist here.
    std::set<std::string> names;
    for (auto& f : m.files) names.insert(baseName(f));
    EXPECT_EQ(names, (std::set<std::string>{"lines.c", "helper.c"}));
    EXPECT_EQ(m.units.size(), 2u);
    for (auto& f : m.files) EXPECT_TRUE(fileExists(f)) << f;
    auto seqs = objdumpSequences(exe());
    auto mk = markers();
    auto fileNo = [&](const std::string& base) {
        for (size_t i = 0; i < m.files.size(); ++i)
            if (baseName(m.files[i]) == base) return uint32_t(i + 1);
        return 0u;
    };
    for (auto& [name, where] : mk) {
        std::vector<uint32_t> codes;
        m.forEachLineCode(fileNo(where.first), where.second, [&](uint32_t a) { codes.push_back(a); });
        std::vector<uint32_t> want;
        for (auto& s : seqs) {
            int line = -2;
            for (const Row& r : s) {
                if (r.line < 0) break;
                if (r.line == line && r.file == where.first) continue;
                if (r.stmt && r.file == where.first && r.line == where.second)
                    want.push_back(r.address);
                line = r.stmt ? r.line : line;
            }
        }
        EXPECT_EQ(codes, want) << name;
        if (name == "no_code") EXPECT_TRUE(codes.empty());
        else EXPECT_FALSE(codes.empty()) << name;
    }
    // A loop's head has code in two places: its start and its increment.
    std::vector<uint32_t> head;
    m.forEachLineCode(fileNo("lines.c"), mk["loop_head"].second, [&](uint32_t a) { head.push_back(a); });
    EXPECT_EQ(head.size(), 2u);
    // Functions by address.
    uint32_t body = 0;
    m.forEachLineCode(fileNo("lines.c"), mk["add_body"].second, [&](uint32_t a) { body = a; });
    ASSERT_NE(m.functionAt(body), nullptr);
    EXPECT_EQ(m.functionAt(body)->name, "add");
    m.forEachLineCode(fileNo("helper.c"), mk["helper_body"].second, [&](uint32_t a) { body = a; });
    ASSERT_NE(m.functionAt(body), nullptr);
    EXPECT_EQ(m.functionAt(body)->name, "helper_twice");
}

TEST_P(DwarfLines, AUnitWhoseSourceIsMissingHasNoLines) {
    FileBytes file(exe());
    ModuleSymbols m;
    ASSERT_TRUE(m.load(file, imageBase(), [](const std::string& p) {
        return p.find("helper.c") == std::string::npos && fileExists(p);
    }));
    for (auto& f : m.files) EXPECT_EQ(baseName(f), "lines.c");
    EXPECT_EQ(m.units.size(), 1u);
    ModuleSymbols none;
    EXPECT_FALSE(none.load(file, imageBase(), [](const std::string&) { return false; }));
    EXPECT_TRUE(none.statements.empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, DwarfLines, ::testing::Values(4, 5));

TEST(DwarfReader, DamagedFilesGiveNothing) {
    FileBytes real(std::string(XTAL_FIXTURE_DIR) + "/lines5.exe");
    // Truncated at several points: no crash, and nothing beyond what is there.
    for (size_t cut : {size_t(0), size_t(64), size_t(400), real.bytes.size() / 2,
                       real.bytes.size() - 100}) {
        FileBytes part = real;
        part.bytes.resize(cut);
        ModuleSymbols m;
        m.load(part, 0x400000, &fileExists);
        for (const Statement& s : m.statements) EXPECT_GT(s.length, 0u);
    }
}
