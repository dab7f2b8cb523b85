// Line program decoding: header tables of versions 2-4 and the entry formats of version 5,
// standard, extended and special opcodes.
#include "DwarfLines.h"

namespace xtal {

namespace {

// Turns one unit of .debug_line into a list of full file names and a list of address-to-line rows.
// readLineProgram first reads the header, where version 5 describes its tables by formats decoded
// through readEntry and older versions use fixed layouts, then runs the opcodes over a small set
// of registers. Rows are copies of those registers, taken when an opcode asks for one. joinPath
// builds the names in both layouts and for files defined by the program itself.
constexpr size_t kMaxRows = 1u << 24;

// Needs a non-null string. The test of s[0] keeps an empty string from being read past its
// terminator; a colon in second place is enough, so "c:x.c" counts as absolute.
bool absolutePath(const char* s) {
    return s[0] == '/' || s[0] == '\\' || (s[0] && s[1] == ':');
}

// One entry of a version-5 directory or file table: the path and the directory index.
bool readEntry(ByteReader& r, const DwarfSections& sec, const std::vector<std::pair<uint32_t, uint32_t>>& fmt,
               uint8_t offsetSize, std::string& path, uint64_t& dir) {
    // Serves only as a decoder of forms: no units are read, and the made-up unit supplies just the
    // version and offset size that readValue consults.
    DwarfInfo info(sec);
    DwarfUnit u;
    u.offsetSize = offsetSize;
    u.version = 5;
    for (auto [type, form] : fmt) {
        AttrValue v;
        if (!info.readValue(r, u, form, 0, v)) return false;
        // Type 1 is the path and 2 the directory index. Other types, such as sizes or checksums,
        // are still decoded so that r reaches the next field, then dropped.
        if (type == 1) path = v.str ? v.str : "";
        else if (type == 2) dir = v.u;
    }
    return true;
}

}  // namespace

// "/src" and "a.c" give "/src/a.c"; a directory that already ends in either kind of slash gets no
// second one. The test for an empty dir must come before s.back(), which needs a character.
std::string joinPath(const std::string& dir, const char* name) {
    if (!name) name = "";
    if (absolutePath(name) || dir.empty()) return name;
    std::string s = dir;
    if (s.back() != '/' && s.back() != '\\') s += '/';
    return s + name;
}

bool readLineProgram(const DwarfSections& sec, uint64_t offset, const char* compDir,
                     uint8_t addrSize, LineProgram& out) {
    out = LineProgram{};
    ByteReader all(sec.line.data, sec.line.size);
    all.seek(offset);
    uint8_t offsetSize = 4;
    uint64_t len = all.u32();
    if (len == 0xffffffff) {
        len = all.u64();
        offsetSize = 8;
    }
    if (all.bad() || len > all.left()) return false;
    ByteReader r = all.sub(len);
    out.version = r.u16();
    if (out.version < 2 || out.version > 5) return false;
    if (out.version >= 5) {
        addrSize = r.u8();
        r.u8();  // segment selector size
    }
    uint64_t headerLen = r.sized(offsetSize);
    if (r.bad() || headerLen > r.left()) return false;
    // This copy is taken before the tables are read, because headerLen counts from here. The
    // opcodes are thus found even when the header has fields not read below.
    ByteReader program = r;
    program.skip(headerLen);
    uint8_t minInst = r.u8();
    if (out.version >= 4) r.u8();  // maximum operations per instruction
    bool defaultStmt = r.u8() != 0;
    int8_t lineBase = r.s8();
    uint8_t lineRange = r.u8();
    uint8_t opcodeBase = r.u8();
    // lineRange is a divisor in the special opcodes, and opcodeBase sizes the length table.
    if (r.bad() || lineRange == 0 || opcodeBase == 0) return false;
    std::vector<uint8_t> opLengths(opcodeBase);
    for (int i = 1; i < opcodeBase; ++i) opLengths[i] = r.u8();
    std::vector<std::string> dirs;
    if (out.version >= 5) {
        out.firstFile = 0;
        std::vector<std::pair<uint32_t, uint32_t>> fmt;
        uint8_t n = r.u8();
        for (int i = 0; i < n; ++i) {
            // type is read in a statement of its own because the order in which function arguments
            // are evaluated is not fixed.
            uint32_t type = uint32_t(r.uleb());
            fmt.emplace_back(type, uint32_t(r.uleb()));
        }
        uint64_t count = r.uleb();
        // Every entry takes at least one byte: a count the section cannot hold is damage.
        if (count && (fmt.empty() || count > r.left())) return false;
        for (uint64_t i = 0; i < count && !r.bad(); ++i) {
            std::string p;
            uint64_t d = 0;
            if (!readEntry(r, sec, fmt, offsetSize, p, d)) return false;
            dirs.push_back(p);
        }
        fmt.clear();
        n = r.u8();
        for (int i = 0; i < n; ++i) {
            uint32_t type = uint32_t(r.uleb());
            fmt.emplace_back(type, uint32_t(r.uleb()));
        }
        count = r.uleb();
        if (count && (fmt.empty() || count > r.left())) return false;
        for (uint64_t i = 0; i < count && !r.bad(); ++i) {
            std::string p;
            uint64_t d = 0;
            if (!readEntry(r, sec, fmt, offsetSize, p, d)) return false;
            out.files.push_back(joinPath(d < dirs.size() ? dirs[d] : std::string(), p.c_str()));
        }
    } else {
        // Before version 5 directory 0 is implied, so the listed ones start at index 1. With
        // compDir "/src" and a listed "inc", a file "a.h" in directory 1 becomes "/src/inc/a.h".
        dirs.push_back(compDir ? compDir : "");
        for (;;) {
            const char* d = r.cstr();
            if (!d || !*d) break;
            dirs.push_back(joinPath(dirs[0], d));
        }
        for (;;) {
            const char* f = r.cstr();
            if (!f || !*f) break;
            uint64_t d = r.uleb();
            // Modification time and file length, read only to reach the next entry.
            r.uleb();
            r.uleb();
            out.files.push_back(joinPath(d < dirs.size() ? dirs[d] : std::string(), f));
        }
    }
    if (r.bad()) return false;

    // The state machine.
    uint64_t address = 0;
    uint32_t file = 1, line = 1;
    bool isStmt = defaultStmt;
    auto reset = [&] {
        address = 0;
        file = 1;
        line = 1;
        isStmt = defaultStmt;
    };
    auto emit = [&](bool end) {
        // Rows beyond the limit are dropped while the program runs on, which bounds memory.
        if (out.rows.size() < kMaxRows) out.rows.push_back({address, file, line, isStmt, end});
    };
    ByteReader& p = program;
    while (!p.atEnd() && !p.bad()) {
        uint8_t op = p.u8();
        if (op >= opcodeBase) {
            // With opcodeBase 13, lineBase -5, lineRange 14 and minInst 1, opcode 75 gives adj 62:
            // the address grows by 62 / 14 = 4 and the line by -5 + 62 % 14 = 1.
            uint32_t adj = op - opcodeBase;
            address += uint64_t(adj / lineRange) * minInst;
            line += uint32_t(int32_t(lineBase) + int32_t(adj % lineRange));
            emit(false);
            continue;
        }
        switch (op) {
            case 0: {
                uint64_t n = p.uleb();
                // A zero length ends decoding as a success, a length past the end as a failure;
                // rows already emitted stay in both cases.
                if (n == 0 || n > p.left()) return !p.bad() && n == 0;
                ByteReader e = p.sub(n);
                uint8_t sub = e.u8();
                if (sub == 1) {
                    emit(true);
                    reset();
                } else if (sub == 2) {
                    // The operand's width follows from the instruction length, which includes the
                    // sub-opcode byte: n = 5 means a 4-byte address.
                    address = e.sized(int(n - 1 > 8 ? 8 : n - 1));
                } else if (sub == 3 && out.version < 5) {
                    const char* f = e.cstr();
                    uint64_t d = e.uleb();
                    if (f) out.files.push_back(joinPath(d < dirs.size() ? dirs[d] : std::string(), f));
                }
                break;
            }
            case 1: emit(false); break;
            case 2: address += p.uleb() * minInst; break;
            // A negative step works through unsigned wrap-around.
            case 3: line += uint32_t(p.sleb()); break;
            case 4: file = uint32_t(p.uleb()); break;
            case 5: p.uleb(); break;
            case 6: isStmt = !isStmt; break;
            case 7: break;
            // Advances the address as special opcode 255 would, but leaves the line alone and
            // emits no row.
            case 8: address += uint64_t((255 - opcodeBase) / lineRange) * minInst; break;
            // The one advance that is not scaled by minInst.
            case 9: address += p.u16(); break;
            case 10: case 11: break;
            case 12: p.uleb(); break;
            default:
                // The header's operand counts let opcodes unknown here be passed over without
                // losing step.
                for (int i = 0; i < opLengths[op]; ++i) p.uleb();
                break;
        }
    }
    (void)addrSize;
    return true;
}

}  // namespace xtal
