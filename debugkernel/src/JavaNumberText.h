// Texts of Java's primitive values, and the parsing of new values with their type's range.
#pragma once
#include <cstdint>
#include <string>

namespace dbk {

// double and float as "%g" shows them; ".0" follows only a text of plain digits, and the
// values without digits are "Infinity", "-Infinity" and "NaN".
std::string formatJavaDouble(double v);
std::string formatJavaFloat(float v);
// int, short and byte values (sign-extended): decimal, or with hex the 32-bit pattern "0x%x".
std::string formatJavaInt(int32_t v, bool hex);
// long, exact over 64 bits: decimal, or "0x%x" of the low word when the high word is 0, else
// the high word in hexadecimal followed by the low word as eight digits.
std::string formatJavaLong(int64_t v, bool hex);
// A char between apostrophes (converted as Java text), or with hex "\u%04X".
std::string formatJavaChar(uint16_t c, bool hex);

// Parses text as a new value of the descriptor letter kind (B C D F I J S Z). The answer holds
// the value's bits: for B, S, I, C and Z the 4-byte slot sign- or zero-extended, for F the
// float's bits, for J and D all 64 bits. False, with nothing answered, when the text is not a
// value of the kind or lies outside its range. Integers follow "%i" (decimal, 0x hexadecimal,
// leading 0 octal); a hexadecimal or octal text is the 32-bit pattern (64-bit for a long) that
// the hexadecimal display shows.
bool parseJavaValue(char kind, const std::string& text, uint64_t& bits);

}  // namespace dbk
