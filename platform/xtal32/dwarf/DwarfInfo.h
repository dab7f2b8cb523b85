// DWARF units of .debug_info (versions 2-5): unit headers, abbreviation tables, attribute
// values of every form, and the walk over a unit's entries.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "ByteReader.h"

namespace xtal {

// The debug sections of one module (pointers into bytes owned by the caller).
struct DwarfSections {
    struct Bytes {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    Bytes info, abbrev, str, lineStr, line, strOffsets, addr, frame, ehFrame;
    uint64_t ehFrameAddress = 0;  // where .eh_frame is loaded (for pc-relative pointers)
};

enum : uint32_t {
    DW_TAG_array_type = 0x01,
    DW_TAG_enumeration_type = 0x04,
    DW_TAG_formal_parameter = 0x05,
    DW_TAG_lexical_block = 0x0b,
    DW_TAG_member = 0x0d,
    DW_TAG_pointer_type = 0x0f,
    DW_TAG_compile_unit = 0x11,
    DW_TAG_structure_type = 0x13,
    DW_TAG_subroutine_type = 0x15,
    DW_TAG_typedef = 0x16,
    DW_TAG_union_type = 0x17,
    DW_TAG_subrange_type = 0x21,
    DW_TAG_base_type = 0x24,
    DW_TAG_const_type = 0x26,
    DW_TAG_enumerator = 0x28,
    DW_TAG_subprogram = 0x2e,
    DW_TAG_variable = 0x34,
    DW_TAG_volatile_type = 0x35,
};

enum : uint32_t {
    DW_AT_location = 0x02,
    DW_AT_name = 0x03,
    DW_AT_byte_size = 0x0b,
    DW_AT_stmt_list = 0x10,
    DW_AT_low_pc = 0x11,
    DW_AT_high_pc = 0x12,
    DW_AT_language = 0x13,
    DW_AT_comp_dir = 0x1b,
    DW_AT_const_value = 0x1c,
    DW_AT_upper_bound = 0x2f,
    DW_AT_abstract_origin = 0x31,
    DW_AT_count = 0x37,
    DW_AT_data_member_location = 0x38,
    DW_AT_decl_file = 0x3a,
    DW_AT_decl_line = 0x3b,
    DW_AT_declaration = 0x3c,
    DW_AT_encoding = 0x3e,
    DW_AT_external = 0x3f,
    DW_AT_frame_base = 0x40,
    DW_AT_specification = 0x47,
    DW_AT_type = 0x49,
    DW_AT_ranges = 0x55,
    DW_AT_str_offsets_base = 0x72,
    DW_AT_addr_base = 0x73,
};

// One attribute's value: numbers in u (s for signed forms), texts in str, blocks in block.
struct AttrValue {
    uint32_t form = 0;
    uint64_t u = 0;
    int64_t s = 0;
    const char* str = nullptr;
    const uint8_t* block = nullptr;
    size_t blockLen = 0;
    bool isRef = false;  // u is an offset in .debug_info
};

struct Abbrev {
    uint32_t tag = 0;
    bool children = false;
    struct Spec {
        uint32_t attr, form;
        int64_t implicitConst;
    };
    std::vector<Spec> specs;
};

struct DwarfUnit {
    uint64_t offset = 0;       // of the header in .debug_info
    uint64_t dieOffset = 0;    // of the first entry
    uint64_t end = 0;          // one past the unit
    uint16_t version = 0;
    uint8_t addrSize = 4;
    uint8_t offsetSize = 4;
    uint64_t abbrevOffset = 0;
    uint64_t strOffsetsBase = 0;
    uint64_t addrBase = 0;
};

class DwarfInfo {
  public:
    explicit DwarfInfo(const DwarfSections& s) : sec(s) {}
    // Reads the unit headers; damaged units end the list.
    void readUnits();
    const std::map<uint64_t, Abbrev>* abbrevs(uint64_t offset);
    // Reads one attribute value of form at r; false when the form is unknown or the read failed.
    bool readValue(ByteReader& r, const DwarfUnit& u, uint32_t form, int64_t implicitConst,
                   AttrValue& v);

    // An entry: its tag, attributes and whether children follow.
    struct Die {
        uint64_t offset = 0;
        uint32_t tag = 0;
        bool children = false;
        std::vector<std::pair<uint32_t, AttrValue>> attrs;
        const AttrValue* get(uint32_t attr) const;
    };
    // Reads the entry at r (a null entry answers tag 0); false on damage.
    bool readDie(ByteReader& r, const DwarfUnit& u, const std::map<uint64_t, Abbrev>& table,
                 Die& out);

    const DwarfSections& sec;
    std::vector<DwarfUnit> units;

  private:
    std::map<uint64_t, std::map<uint64_t, Abbrev>> abbrevCache_;
};

}  // namespace xtal
