// TextCodec: conversions between Java text, Java escapes and modified UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace kavo {

// Byte results are std::string (each char one byte); Java-level text is std::u16string.
class TextCodec {
  public:
    // '0'-'9', then 'A'.. and 'a'.. as 10 and up, each only when below the radix; else -1.
    static int digitValue(char32_t c, int radix);
    // 0-15 to '0'-'9', 'A'-'F'.
    static char hexDigit(int value);
    // Escaped bytes (\b \f \n \r \t, \uXXXX, other bytes as characters 0-255) to modified UTF-8.
    static std::string escapesToUtf8(const uint8_t* bytes, size_t length);
    // Modified UTF-8 to text; a lead byte whose sequence is cut off by the end stands for
    // itself, as a character of its value.
    static std::u16string utf8ToString(const uint8_t* bytes, size_t length);
    // escapesToUtf8, then utf8ToString: the value of a literal's text.
    static std::u16string decodeEscapes(const uint8_t* bytes, size_t length);
    // Text to escaped ASCII (\b \t \n \f \r \\, \uXXXX upper case for < 32 and >= 128).
    static std::string escapeString(const std::u16string& text);
    static std::string toEscapedBytes(const std::u16string& text) { return escapeString(text); }
    // Text to modified UTF-8 bytes (U+0000 as 0xC0 0x80).
    static std::string toUtf8(const std::u16string& text);
    static std::string toUtf8Bytes(const std::u16string& text) { return toUtf8(text); }
    // The modified UTF-8 bytes of the text as characters 0-255.
    static std::u16string toUtf8String(const std::u16string& text);
    static std::u16string charToUtf8String(char16_t c);

    static std::string escapesToUtf8(const std::string& bytes) {
        return escapesToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    static std::u16string utf8ToString(const std::string& bytes) {
        return utf8ToString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

}  // namespace kavo
