// .debug_info units and entries: headers, abbreviations and the value of every attribute form.
#include "DwarfInfo.h"

namespace xtal {

namespace {
// Decodes the raw bytes of .debug_info and .debug_abbrev in steps that feed each other. readUnits
// notes the sizes and offsets of the units it accepts, abbrevs turns the table at a unit's
// abbrevOffset into a cached map, and readDie uses that map to learn which attributes an entry
// holds, decoding them in order through readValue. Entries carry no length of their own, so a
// value that cannot be decoded ends the reading of its entry. Blocks point into the section bytes,
// which must outlive the values.
enum : uint32_t {
    DW_FORM_addr = 0x01, DW_FORM_block2 = 0x03, DW_FORM_block4 = 0x04, DW_FORM_data2 = 0x05,
    DW_FORM_data4 = 0x06, DW_FORM_data8 = 0x07, DW_FORM_string = 0x08, DW_FORM_block = 0x09,
    DW_FORM_block1 = 0x0a, DW_FORM_data1 = 0x0b, DW_FORM_flag = 0x0c, DW_FORM_sdata = 0x0d,
    DW_FORM_strp = 0x0e, DW_FORM_udata = 0x0f, DW_FORM_ref_addr = 0x10, DW_FORM_ref1 = 0x11,
    DW_FORM_ref2 = 0x12, DW_FORM_ref4 = 0x13, DW_FORM_ref8 = 0x14, DW_FORM_ref_udata = 0x15,
    DW_FORM_indirect = 0x16, DW_FORM_sec_offset = 0x17, DW_FORM_exprloc = 0x18,
    DW_FORM_flag_present = 0x19, DW_FORM_strx = 0x1a, DW_FORM_addrx = 0x1b,
    DW_FORM_ref_sup4 = 0x1c, DW_FORM_strp_sup = 0x1d, DW_FORM_data16 = 0x1e,
    DW_FORM_line_strp = 0x1f, DW_FORM_ref_sig8 = 0x20, DW_FORM_implicit_const = 0x21,
    DW_FORM_loclistx = 0x22, DW_FORM_rnglistx = 0x23, DW_FORM_ref_sup8 = 0x24,
    DW_FORM_strx1 = 0x25, DW_FORM_strx2 = 0x26, DW_FORM_strx3 = 0x27, DW_FORM_strx4 = 0x28,
    DW_FORM_addrx1 = 0x29, DW_FORM_addrx2 = 0x2a, DW_FORM_addrx3 = 0x2b, DW_FORM_addrx4 = 0x2c,
    DW_FORM_GNU_addr_index = 0x1f01, DW_FORM_GNU_str_index = 0x1f02,
    DW_FORM_GNU_ref_alt = 0x1f20, DW_FORM_GNU_strp_alt = 0x1f21,
};
}  // namespace

// Reads each header through h, a reader limited to that unit, and appends the unit only when its
// fields hold up. An unusable length ends the walk, because the next unit cannot be found without
// it; an unsupported version or address size only leaves that unit out. strOffsetsBase and
// addrBase stay 0 here, so a caller must set them before indexed forms can resolve.
void DwarfInfo::readUnits() {
    units.clear();
    ByteReader r(sec.info.data, sec.info.size);
    while (!r.atEnd() && units.size() < 1000000) {
        DwarfUnit u;
        u.offset = r.offset();
        uint64_t len = r.u32();
        // The escape value marks 64-bit DWARF: the real length follows in 8 bytes, and section
        // offsets inside the unit are 8 bytes wide as well.
        if (len == 0xffffffff) {
            len = r.u64();
            u.offsetSize = 8;
        } else if (len >= 0xfffffff0) {
            return;
        }
        // u.end and h both depend on len, so it is checked against the bytes left first; a unit
        // below 2 bytes could not even hold its version.
        if (r.bad() || len > r.left() || len < 2) return;
        u.end = r.offset() + len;
        ByteReader h = r.sub(len);
        u.version = h.u16();
        if (u.version < 2 || u.version > 5) continue;
        if (u.version >= 5) {
            // Version 5 adds a unit type and puts the address size before the abbreviation offset;
            // older headers have them the other way round.
            uint8_t type = h.u8();
            u.addrSize = h.u8();
            u.abbrevOffset = h.sized(u.offsetSize);
            // A signature or id of 8 bytes, and for type units also a type offset, stand between
            // the common header and the first entry; dieOffset would be wrong if they were not
            // passed over.
            if (type == 2 || type == 6) h.skip(8 + u.offsetSize);  // type units
            else if (type == 4 || type == 5) h.skip(8);              // skeleton and split units
        } else {
            u.abbrevOffset = h.sized(u.offsetSize);
            u.addrSize = h.u8();
        }
        if (h.bad() || (u.addrSize != 4 && u.addrSize != 8)) continue;
        // h counts from just after the length field, so that field's 4 or 12 bytes are added. A
        // 32-bit version 4 header has 2 + 4 + 1 = 7 bytes there, which puts the first entry at
        // u.offset + 11.
        u.dieOffset = u.offset + (u.offsetSize == 8 ? 12 : 4) + h.offset();
        units.push_back(u);
    }
}

// Parses the table at offset once and answers later calls from the cache. The result is never
// null, and it stays valid while the cache grows because std::map does not move its elements. A
// damaged table keeps the abbreviations read before the damage, and that partial table is what
// later calls get.
const std::map<uint64_t, Abbrev>* DwarfInfo::abbrevs(uint64_t offset) {
    auto it = abbrevCache_.find(offset);
    if (it != abbrevCache_.end()) return &it->second;
    std::map<uint64_t, Abbrev>& table = abbrevCache_[offset];
    ByteReader r(sec.abbrev.data, sec.abbrev.size);
    r.seek(offset);
    while (!r.bad()) {
        uint64_t code = r.uleb();
        if (code == 0 || r.bad()) break;
        Abbrev a;
        a.tag = uint32_t(r.uleb());
        a.children = r.u8() != 0;
        for (;;) {
            // The two declarators are evaluated in order, so attr is read before form, as the
            // bytes require.
            uint32_t attr = uint32_t(r.uleb()), form = uint32_t(r.uleb());
            if (r.bad() || (attr == 0 && form == 0)) break;
            // An implicit constant is stored in the abbreviation itself, not in the entry, so it
            // must be consumed here to keep the following pairs aligned.
            int64_t ic = form == DW_FORM_implicit_const ? r.sleb() : 0;
            a.specs.push_back({attr, form, ic});
            // Bounds the memory a damaged table can take. The abbreviation being read is dropped,
            // so readDie fails on entries that use its code.
            if (a.specs.size() > 4096) return &table;
        }
        table[code] = std::move(a);
    }
    return &table;
}

bool DwarfInfo::readValue(ByteReader& r, const DwarfUnit& u, uint32_t form, int64_t ic,
                          AttrValue& v) {
    v = AttrValue{};
    v.form = form;
    // Compares the full 64-bit length with what is left before narrowing it to size_t; the bytes
    // are pointed to, not copied.
    auto block = [&](uint64_t n) {
        if (n > r.left()) return false;
        v.block = r.here();
        v.blockLen = size_t(n);
        r.skip(n);
        return true;
    };
    // With strOffsetsBase 8, 4-byte offsets and index 3, the slot is at 8 + 3 * 4 = 20 and needs a
    // table of at least 24 bytes. Past the end, str stays null but the read still succeeds, since
    // the index itself was consumed.
    auto strIndex = [&](uint64_t i) {
        uint64_t at = u.strOffsetsBase + i * u.offsetSize;
        if (at + u.offsetSize <= sec.strOffsets.size) {
            ByteReader s(sec.strOffsets.data, sec.strOffsets.size);
            s.seek(at);
            v.str = stringAt(sec.str.data, sec.str.size, s.sized(u.offsetSize));
        }
    };
    auto addrIndex = [&](uint64_t i) {
        uint64_t at = u.addrBase + i * u.addrSize;
        if (at + u.addrSize <= sec.addr.size) {
            ByteReader s(sec.addr.data, sec.addr.size);
            s.seek(at);
            v.u = s.sized(u.addrSize);
        }
    };
    switch (form) {
        case DW_FORM_addr: v.u = r.sized(u.addrSize); break;
        case DW_FORM_block2: if (!block(r.u16())) return false; break;
        case DW_FORM_block4: if (!block(r.u32())) return false; break;
        // Fixed-size data has no sign of its own, so both readings are kept: the bytes fe ff give
        // u = 65534 and s = -2.
        case DW_FORM_data2: v.u = r.u16(); v.s = int16_t(v.u); break;
        case DW_FORM_data4: v.u = r.u32(); v.s = int32_t(v.u); break;
        case DW_FORM_data8: v.u = r.u64(); v.s = int64_t(v.u); break;
        case DW_FORM_data16: if (!block(16)) return false; break;
        case DW_FORM_string: v.str = r.cstr(); break;
        case DW_FORM_block: case DW_FORM_exprloc: if (!block(r.uleb())) return false; break;
        case DW_FORM_block1: if (!block(r.u8())) return false; break;
        case DW_FORM_data1: v.u = r.u8(); v.s = int8_t(v.u); break;
        case DW_FORM_flag: v.u = r.u8(); break;
        case DW_FORM_sdata: v.s = r.sleb(); v.u = uint64_t(v.s); break;
        case DW_FORM_strp: v.str = stringAt(sec.str.data, sec.str.size, r.sized(u.offsetSize)); break;
        case DW_FORM_line_strp:
            v.str = stringAt(sec.lineStr.data, sec.lineStr.size, r.sized(u.offsetSize));
            break;
        case DW_FORM_udata: v.u = r.uleb(); v.s = int64_t(v.u); break;
        case DW_FORM_ref_addr:
            // Version 2 sized this form like an address; later versions size it like an offset. It
            // already counts from the start of the section, so u.offset is not added.
            v.u = r.sized(u.version <= 2 ? u.addrSize : u.offsetSize);
            v.isRef = true;
            break;
        case DW_FORM_ref1: v.u = u.offset + r.u8(); v.isRef = true; break;
        case DW_FORM_ref2: v.u = u.offset + r.u16(); v.isRef = true; break;
        // Unit-relative references become section offsets: 0x2d in a unit at 0x200 gives 0x22d,
        // comparable with Die::offset.
        case DW_FORM_ref4: v.u = u.offset + r.u32(); v.isRef = true; break;
        case DW_FORM_ref8: v.u = u.offset + r.u64(); v.isRef = true; break;
        case DW_FORM_ref_udata: v.u = u.offset + r.uleb(); v.isRef = true; break;
        case DW_FORM_indirect: {
            uint32_t f = uint32_t(r.uleb());
            // Refusing an indirect form that names itself again keeps the recursion one level
            // deep.
            if (f == DW_FORM_indirect || r.bad()) return false;
            return readValue(r, u, f, 0, v);
        }
        case DW_FORM_sec_offset: case DW_FORM_strp_sup: case DW_FORM_GNU_ref_alt:
        case DW_FORM_GNU_strp_alt:
            v.u = r.sized(u.offsetSize);
            break;
        // Takes no bytes in the entry; the presence of the attribute is the value.
        case DW_FORM_flag_present: v.u = 1; break;
        case DW_FORM_strx: case DW_FORM_GNU_str_index: strIndex(r.uleb()); break;
        case DW_FORM_strx1: strIndex(r.u8()); break;
        case DW_FORM_strx2: strIndex(r.u16()); break;
        case DW_FORM_strx3: strIndex(r.u24()); break;
        case DW_FORM_strx4: strIndex(r.u32()); break;
        case DW_FORM_addrx: case DW_FORM_GNU_addr_index: addrIndex(r.uleb()); break;
        case DW_FORM_addrx1: addrIndex(r.u8()); break;
        case DW_FORM_addrx2: addrIndex(r.u16()); break;
        case DW_FORM_addrx3: addrIndex(r.u24()); break;
        case DW_FORM_addrx4: addrIndex(r.u32()); break;
        case DW_FORM_ref_sup4: v.u = r.u32(); break;
        case DW_FORM_ref_sup8: case DW_FORM_ref_sig8: v.u = r.u64(); break;
        case DW_FORM_implicit_const: v.s = ic; v.u = uint64_t(ic); break;
        case DW_FORM_loclistx: case DW_FORM_rnglistx: v.u = r.uleb(); break;
        // The size of an unknown form is unknown too, so nothing after it could be read.
        default: return false;
    }
    return !r.bad();
}

const AttrValue* DwarfInfo::Die::get(uint32_t attr) const {
    for (auto& a : attrs)
        if (a.first == attr) return &a.second;
    return nullptr;
}

// Clears out first, so one Die can be reused in a loop. table must be the one for u.abbrevOffset,
// and r must count from the start of .debug_info for out.offset to match reference values. After a
// failure out may hold the attributes decoded so far.
bool DwarfInfo::readDie(ByteReader& r, const DwarfUnit& u, const std::map<uint64_t, Abbrev>& table,
                        Die& out) {
    out.offset = r.offset();
    out.attrs.clear();
    out.tag = 0;
    out.children = false;
    uint64_t code = r.uleb();
    if (r.bad()) return false;
    if (code == 0) return true;
    auto it = table.find(code);
    if (it == table.end()) return false;
    out.tag = it->second.tag;
    out.children = it->second.children;
    for (const Abbrev::Spec& s : it->second.specs) {
        AttrValue v;
        if (!readValue(r, u, s.form, s.implicitConst, v)) return false;
        out.attrs.emplace_back(s.attr, v);
    }
    return true;
}

}  // namespace xtal
