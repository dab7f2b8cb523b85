// Name: an interned identifier stored as modified UTF-8 in one shared byte pool.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "IName.h"
#include "SlotObject.h"

namespace kavo {

// Two names with the same bytes are the same object: compare names by pointer.
// Names are immortal; the pool only grows.
class Name : public SlotObject, public IName {
  public:
    // The table starts with this many chains and doubles whenever it holds more names than
    // chains, so that a lookup stays about one comparison however many names a compile makes.
    static constexpr int32_t kBuckets = 16384;
    static constexpr size_t kInitialPoolSize = 65536;

    // Creates the pool, the hash table and the name ".java". Called once at start-up.
    static void initStatics();

    static int32_t hashBytes(const uint8_t* bytes, size_t offset, size_t length);
    static Name* internBytes(const uint8_t* bytes, size_t offset, size_t length);
    static Name* internByteArray(std::span<const uint8_t> bytes);
    // The bytes of an ASCII or already modified-UTF-8 text.
    static Name* internByteArray(std::string_view bytes);
    // The text converted to modified UTF-8, then interned: the common entry point.
    static Name* intern(std::u16string_view text);
    // Source bytes that may hold Java unicode escapes, converted to modified UTF-8 first.
    static Name* internSource(const uint8_t* bytes, size_t offset, size_t length);
    static Name* joinAll(std::span<Name* const> names);
    // The interned name ".java".
    static Name* dotJava();

    // Bytes in use in the pool (the fill) and its current capacity.
    static size_t poolFill();
    static size_t poolSize();
    // Names interned so far and the number of chains of the table holding them.
    static size_t nameCount();
    static size_t bucketCount();

    int32_t offset() const { return offset_; }
    int32_t length() const { return length_; }

    int32_t hash() const override;
    void copyBytes(uint8_t* target, size_t targetOffset) const override;
    std::vector<uint8_t> getBytes() const override;
    std::vector<uint8_t> toEscapedBytes() const override;
    std::u16string toString() const override;
    int32_t hashCode() const override { return offset_; }
    bool equals(const IName* other) const override { return other == this; }
    SlotKind slotKind() const override { return SlotKind::kName; }

    // The bytes as a std::string (modified UTF-8), handy for paths and console text.
    std::string str() const;
    uint8_t byteAt(int32_t index) const;
    int32_t indexOf(uint8_t b) const;      // length() when absent
    int32_t lastIndexOf(uint8_t b) const;  // -1 when absent
    bool startsWith(const Name* other) const;
    bool endsWith(const Name* other) const;
    Name* substring(int32_t start, int32_t end) const;
    Name* join(const Name* other) const;
    // True when the file name's stem ends with this name (ASCII letters compared in upper
    // case) and begins there or after a path separator: Foo matches src\foo.JAVA, not MyFoo.java.
    bool matchesFileName(const Name* fileName) const;

  private:
    Name(int32_t offset, int32_t length) : offset_(offset), length_(length) {}

    int32_t offset_;
    int32_t length_;
    Name* next_ = nullptr;
};

}  // namespace kavo
