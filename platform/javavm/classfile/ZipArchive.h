// Reader of zip and jar archives held in memory: central directory, stored and deflated entries.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace javavm {

class ZipArchive {
  public:
    // Takes the whole archive; answers false from open() when its directory is malformed.
    explicit ZipArchive(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool open();
    // The entry's uncompressed bytes; false when missing, malformed or failing its CRC.
    bool read(const std::string& name, std::vector<uint8_t>& out) const;
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        uint16_t method;
        uint32_t crc, compressedSize, size, localOffset;
    };
    std::vector<uint8_t> bytes_;
    std::map<std::string, Entry> entries_;
};

}  // namespace javavm
