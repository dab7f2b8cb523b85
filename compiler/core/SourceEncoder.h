// SourceEncoder: converts text to the bytes of a named encoding, escaping what it cannot map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavo {

class SourceEncoder {
  public:
    virtual ~SourceEncoder() = default;
    // The bytes of the text; a character the encoding cannot map is written as "\u" and four
    // lower-case hexadecimal digits (each ASCII character of it in the encoding where it maps).
    virtual std::vector<uint8_t> encode(const std::u16string& text) = 0;

    // An encoder for one of the accepted converter names (exact case); null for any other.
    static std::unique_ptr<SourceEncoder> forName(std::string_view name);
};

}  // namespace kavo
