// DWARF line programs (versions 2-5): the header's directory and file tables and the rows the
// program produces.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DwarfInfo.h"

namespace xtal {

struct LineRow {
    uint64_t address;
    uint32_t file;  // index into LineProgram::files
    uint32_t line;
    bool isStmt;
    bool endSequence;
};

struct LineProgram {
    uint16_t version = 0;
    std::vector<std::string> files;  // full paths; index as the program numbers its files
    uint32_t firstFile = 1;          // 0 for version 5, 1 before
    std::vector<LineRow> rows;       // in program order, sequences ended by endSequence rows
};

// Decodes the line program at offset of .debug_line; compDir joins relative directory 0 of
// versions 2-4. False when the header is damaged (rows decoded before a damaged opcode stay).
bool readLineProgram(const DwarfSections& sec, uint64_t offset, const char* compDir,
                     uint8_t addrSize, LineProgram& out);

// dir + "/" + name unless name is absolute (a leading '/' or '\', or a drive letter).
std::string joinPath(const std::string& dir, const char* name);

}  // namespace xtal
