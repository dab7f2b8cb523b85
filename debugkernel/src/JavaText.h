// Conversion between Java characters (16-bit) and the kernel's byte texts, with escapes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dbk {

// The character a malformed UTF-8 sequence decodes to.
inline constexpr uint16_t kInvalidJavaChar = 128;

// Java characters to text: controls and 127 as backslash escapes (\t \r \n \b \f, else
// \u00xx of the low byte), 128..2047 as two and from 2048 as three UTF-8 bytes. At most
// maxChars characters are converted; a longer text ends with the cut mark.
std::string javaCharsToText(const uint16_t* chars, size_t count, size_t maxChars);

// Decodes one character of text at *p (UTF-8 or an escape) and advances p; the invalid mark for
// a malformed sequence. p must not be at the end.
uint16_t decodeJavaChar(const char*& p, const char* end);

// A whole text to Java characters.
std::vector<uint16_t> textToJavaChars(const std::string& text);

// The text with its backslash escapes decoded (characters above 255 become UTF-8 again).
std::string decodeEscapes(const std::string& text);

}  // namespace dbk
