// IName: the abstract view of an interned name (bytes, text, hashing and identity).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavo {

class IName {
  public:
    virtual ~IName() = default;
    virtual void copyBytes(uint8_t* target, size_t targetOffset) const = 0;
    virtual std::vector<uint8_t> getBytes() const = 0;
    virtual std::vector<uint8_t> toEscapedBytes() const = 0;
    virtual std::u16string toString() const = 0;
    virtual int32_t hashCode() const = 0;
    virtual bool equals(const IName* other) const = 0;
    virtual int32_t hash() const = 0;
};

}  // namespace kavo
