// The launch's view of one class file: its constant pool, class name and members, enough to find
// the main class's name and whether it declares a method "main".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbk {

class ClassFileInfo {
  public:
    struct PoolEntry {
        uint8_t tag = 0;
        uint8_t data[8] = {};
        std::string text;  // Utf8 entries
    };
    struct Attribute {
        uint16_t name = 0;
        uint32_t length = 0;
        size_t offset = 0;  // of the attribute's bytes in the file buffer
    };
    struct Member {
        uint16_t access = 0, name = 0, descriptor = 0;
        std::vector<Attribute> attributes;
    };

    // Reads the file whole and parses it; false when it cannot be opened (the reader stays
    // empty). A file that is damaged leaves it without a class name.
    bool read(const char* path);
    // Parses bytes already read; false (no class name) for a truncated or malformed file.
    bool parse(const uint8_t* bytes, size_t size);

    bool ok() const { return ok_; }
    // The class's name ("/" separators), or null.
    const char* className() const { return className_.empty() ? nullptr : className_.c_str(); }
    // 1 when some method's name equals name without regard to case.
    int32_t hasMethod(const char* name) const;
    void release();

    uint32_t magic = 0;
    uint16_t minor = 0, major = 0, poolCount = 0;
    std::vector<PoolEntry> pool;
    uint16_t access = 0, thisClass = 0, superClass = 0;
    std::vector<uint16_t> interfaces;
    std::vector<Member> fields, methods;

  private:
    const std::string* utf8(uint16_t index) const;
    bool members(std::vector<Member>& out);
    bool u1(uint8_t& v);
    bool u2(uint16_t& v);
    bool u4(uint32_t& v);
    bool skip(size_t n);

    std::vector<uint8_t> bytes_;
    size_t cursor_ = 0;
    bool ok_ = false;
    std::string className_;
};

}  // namespace dbk
