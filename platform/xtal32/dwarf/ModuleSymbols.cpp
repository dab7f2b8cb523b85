// Loading a module's source information: the debug sections from its file, the units whose
// source exists here, their line programs turned into statements, and their functions.
#include "ModuleSymbols.h"

#include <algorithm>

namespace xtal {

// Reads one module's DWARF into tables that answer which statement and which function hold an
// address. load fills everything: it copies the debug sections into owned_, walks the compile
// units, and for a unit whose source is accepted cuts the line rows into sequences for
// addSequence, then hands the unit to readFunctions and to variables. Addresses are moved by delta
// from the file's image base to the load base as they are stored. The lookups are binary searches,
// so they depend on the sorting at the end of load.
uint32_t ModuleSymbols::fileNumber(const std::string& path) {
    auto it = fileIndex_.find(path);
    if (it != fileIndex_.end()) return it->second;
    files.push_back(path);
    return fileIndex_[path] = uint32_t(files.size());
}

void ModuleSymbols::addSequence(const LineProgram& p, size_t first, size_t end) {
    if (end <= first) return;
    bool open = false;
    uint32_t start = 0, fileIdx = 0, line = 0;
    // Ends the open statement at address at and stores it, unless it is empty or its file number
    // lies outside the program's list. p.files starts at number firstFile, so the index is taken
    // relative to that.
    auto close = [&](uint64_t at) {
        if (!open) return;
        open = false;
        uint32_t a = uint32_t(at) + uint32_t(delta);
        uint32_t s = start + uint32_t(delta);
        if (a <= s || fileIdx < p.firstFile || fileIdx - p.firstFile >= p.files.size()) return;
        uint32_t f = fileNumber(p.files[fileIdx - p.firstFile]);
        statements.push_back({s, a - s, f, line});
    };
    for (size_t i = first; i < end; ++i) {
        const LineRow& r = p.rows[i];
        if (r.endSequence) {
            close(r.address);
            return;
        }
        if (open && r.file == fileIdx && r.line == line) continue;
        if (!r.isStmt) continue;
        close(r.address);
        open = true;
        start = uint32_t(r.address);
        fileIdx = r.file;
        line = r.line;
    }
    // A sequence without its end row gives no length to its last statement.
    open = false;
}

void ModuleSymbols::readFunctions(DwarfInfo& info, const DwarfUnit& u) {
    const auto* table = info.abbrevs(u.abbrevOffset);
    if (!table) return;
    ByteReader r(info.sec.info.data, info.sec.info.size);
    r.seek(u.dieOffset);
    DwarfInfo::Die d;
    size_t guard = 0;
    while (r.offset() < u.end && !r.bad() && ++guard < 10000000) {
        if (!info.readDie(r, u, *table, d)) return;
        if (d.tag != DW_TAG_subprogram) continue;
        const AttrValue* name = d.get(DW_AT_name);
        const AttrValue* low = d.get(DW_AT_low_pc);
        const AttrValue* high = d.get(DW_AT_high_pc);
        if (!name || !name->str || !low || !high) continue;
        // With form 0x01 the high bound is an address; otherwise it is a length from low, so low
        // 0x1000 and high 0x40 end at 0x1040.
        uint64_t lo = low->u, hi = high->form == 0x01 ? high->u : low->u + high->u;
        if (hi <= lo) continue;
        functions.push_back({name->str, uint32_t(lo) + uint32_t(delta), uint32_t(hi) + uint32_t(delta)});
    }
}

bool ModuleSymbols::load(FileSource& file, uint32_t loadBase, Exists exists) {
    files.clear();
    statements.clear();
    units.clear();
    functions.clear();
    owned_.clear();
    fileIndex_.clear();
    variables = DebugVariables();
    frames = CallFrames();
    base = loadBase;
    PeSections pe;
    if (!pe.read(file)) return false;
    // The subtraction and the later additions wrap at 32 bits, so a load below the image base
    // works too: image 0x400000 loaded at 0x300000 turns 0x401000 into 0x301000.
    delta = int32_t(loadBase - pe.imageBase);
    auto take = [&](const char* name, DwarfSections::Bytes& b) {
        owned_.push_back(pe.load(file, name));
        b.data = owned_.back().data();
        b.size = owned_.back().size();
        // An empty section is told by a null pointer, which the test for .debug_info and
        // .debug_line below relies on.
        if (b.size == 0) b.data = nullptr;
    };
    owned_.reserve(16);
    take(".debug_info", sections.info);
    take(".debug_abbrev", sections.abbrev);
    take(".debug_str", sections.str);
    take(".debug_line_str", sections.lineStr);
    take(".debug_line", sections.line);
    take(".debug_str_offsets", sections.strOffsets);
    take(".debug_addr", sections.addr);
    take(".debug_frame", sections.frame);
    take(".eh_frame", sections.ehFrame);
    if (const PeSection* eh = pe.find(".eh_frame")) sections.ehFrameAddress = pe.imageBase + eh->rva;
    if (!sections.info.data || !sections.line.data) return false;

    DwarfInfo info(sections);
    info.readUnits();
    for (const DwarfUnit& unit : info.units) {
        DwarfUnit u = unit;
        const auto* table = info.abbrevs(u.abbrevOffset);
        ByteReader r(sections.info.data, sections.info.size);
        r.seek(u.dieOffset);
        DwarfInfo::Die top;
        if (!table || !info.readDie(r, u, *table, top) || top.tag != DW_TAG_compile_unit) continue;
        if (const AttrValue* b = top.get(DW_AT_str_offsets_base)) {
            u.strOffsetsBase = b->u;
            // The entry's own strings may be indexes that need this base, so the entry is read a
            // second time now that u holds it.
            r.seek(u.dieOffset);
            info.readDie(r, u, *table, top);
        }
        if (const AttrValue* b = top.get(DW_AT_addr_base)) u.addrBase = b->u;
        const AttrValue* name = top.get(DW_AT_name);
        const AttrValue* dir = top.get(DW_AT_comp_dir);
        const AttrValue* stmts = top.get(DW_AT_stmt_list);
        if (!name || !name->str || !stmts) continue;
        std::string compDir = dir && dir->str ? dir->str : "";
        std::string source = joinPath(compDir, name->str);
        if (exists && !exists(source)) continue;
        LineProgram p;
        readLineProgram(sections, stmts->u, compDir.c_str(), u.addrSize, p);
        size_t before = statements.size();
        size_t first = 0;
        for (size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].endSequence) {
                addSequence(p, first, i + 1);
                first = i + 1;
            }
        if (statements.size() > before) units.push_back(source);
        readFunctions(info, u);
        variables.readUnit(info, u, delta);
    }
    frames.load(sections, delta);
    std::stable_sort(statements.begin(), statements.end(),
                     [](const Statement& a, const Statement& b) { return a.start < b.start; });
    std::stable_sort(functions.begin(), functions.end(),
                     [](const Function& a, const Function& b) { return a.low < b.low; });
    return !statements.empty();
}

// Takes the last statement starting at or before address and checks its length, as gaps are
// possible: after a statement at 0x10 of 8 bytes, 0x1A is 10 bytes in and yields null. The pointer
// goes into statements and dies with the next load.
const Statement* ModuleSymbols::statementAt(uint32_t address) const {
    auto it = std::upper_bound(statements.begin(), statements.end(), address,
                               [](uint32_t a, const Statement& s) { return a < s.start; });
    if (it == statements.begin()) return nullptr;
    --it;
    return address - it->start < it->length ? &*it : nullptr;
}

const Function* ModuleSymbols::functionAt(uint32_t address) const {
    auto it = std::upper_bound(functions.begin(), functions.end(), address,
                               [](uint32_t a, const Function& f) { return a < f.low; });
    if (it == functions.begin()) return nullptr;
    --it;
    return address - it->low < it->high - it->low ? &*it : nullptr;
}

}  // namespace xtal
