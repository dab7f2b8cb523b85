// SourceDecoder: converts the bytes of one source from a named encoding to UTF-16 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kavo {

class SourceDecoder {
  public:
    virtual ~SourceDecoder() = default;
    // Decodes the whole range from the encoding's initial state; a byte sequence that the
    // encoding does not define (malformed or unmappable, or cut off by the end) throws
    // MalformedInputFault.
    virtual std::u16string decode(const uint8_t* bytes, size_t length) = 0;

    // A decoder for one of the accepted converter names (exact case); null for any other.
    static std::unique_ptr<SourceDecoder> forName(std::string_view name);
};

}  // namespace kavo
