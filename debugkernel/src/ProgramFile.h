// Classification of the program file the IDE asks to debug: Java target, Win32 program or error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dbk {

// Random access to the file's bytes; answers the number of bytes read at offset.
class ByteSource {
  public:
    virtual size_t readAt(uint32_t offset, void* buf, size_t n) = 0;

  protected:
    ~ByteSource() = default;
};

enum class ProgramKind { JAVA_TARGET, PE_PROGRAM, REFUSED };

struct ProgramClass {
    ProgramKind kind;
    uint32_t errCode;  // for REFUSED: ERR_NOT_PROGRAM, ERR_DOS_PROGRAM or ERR_WIN16_PROGRAM
};

// True when the part of path after its last '.' is "class", "html" or "htm" in any case.
bool isJavaTargetPath(std::string_view path);
// Classifies an opened program file: the extension first, then the MZ, NE and PE headers.
ProgramClass classifyProgram(std::string_view path, ByteSource& file);

// ByteSource over bytes in memory.
class MemoryBytes : public ByteSource {
  public:
    MemoryBytes(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    size_t readAt(uint32_t offset, void* buf, size_t n) override;

  private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace dbk
