// The sections of a PE module file: names (long names through the COFF string table), their
// addresses relative to the image base, and their bytes read on demand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xtal {

// Reads a module file at an offset; answers the bytes read.
class FileSource {
  public:
    virtual size_t readAt(uint64_t offset, void* buf, size_t n) = 0;

  protected:
    ~FileSource() = default;
};

struct PeSection {
    std::string name;
    uint32_t rva = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
    uint32_t flags = 0;
};

class PeSections {
  public:
    // False when the headers cannot be read.
    bool read(FileSource& file);
    const PeSection* find(const char* name) const;
    // The section's bytes as stored in the file (at most its virtual size); empty when absent or
    // unreadable.
    std::vector<uint8_t> load(FileSource& file, const char* name) const;

    uint32_t imageBase = 0;
    std::vector<PeSection> sections;
};

}  // namespace xtal
