// Reading a module's file headers, section ranges and export-directory name (portable).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DebuggeeMemory.h"
#include "ProgramFile.h"
#include "SectionRange.h"

namespace dbk {

// The PE signature, file header and the first 96 bytes of the optional header (120 bytes),
// and the 16 data directories after them.
struct ModuleHeader {
    uint8_t header[120] = {};
    uint8_t dirs[128] = {};
    uint32_t lfanew = 0;
    uint32_t dirBytes = 0;  // how many directory bytes were read

    uint32_t word(size_t at) const;
    uint32_t half(size_t at) const;
    uint32_t entryPoint() const { return word(40); }
    uint32_t characteristics() const { return half(22); }
    uint32_t sectionCount() const { return half(6); }
    uint32_t rvaAndSizes() const { return word(116); }
    bool isDll() const { return (characteristics() & 0x2000) != 0; }
    // The export directory's address, 0 when there is none.
    uint32_t exportDirectory() const { return dirBytes >= 128 ? dirWord(0) : 0; }
    uint32_t dirWord(size_t at) const;
};

// Reads the DOS header, the 120 header bytes and the directories; false when the first two
// could not be read whole.
bool readModuleHeader(ByteSource& file, ModuleHeader& h);

// Whether a section of that 8-byte name gives a range: names without a leading '.' always do;
// of the others only .text, .CODE, .tls and .data (any letter case).
bool keepSection(const uint8_t name[8]);

// The section ranges of the module at base, in section-table order; false on a short read.
bool readSectionRanges(ByteSource& file, uint32_t base, std::vector<SectionRange>& out);

// The export directory's module name at base + its Name word (at most 255 characters, ended
// with 0); false when the directory or the first byte cannot be read.
bool readExportName(DebuggeeMemory& mem, uint32_t base, uint32_t dirRva, char (&name)[256]);

}  // namespace dbk
