// Texts of Java's primitive values, and the parsing of new values.
#include "JavaNumberText.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JavaText.h"

namespace dbk {

namespace {

// Converts primitive values to display texts and parses typed texts back into slot bits.
// parseJavaValue reads the text once as an integer through readInt, then each kind either
// range-checks that result with intValue or falls back to words, a character or realValue. The
// formatters share realText for floating values, which handles NaN and infinities before printing,
// because the C library's spelling of them differs from Java's.
std::string realText(double v, const char* fmt) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    std::string s = b;
    size_t i = s[0] == '-' ? 1 : 0;
    // A point or an exponent clears the flag, so 3 becomes "3.0", while 1000000, printed as
    // "1e+06", is left as it is.
    bool plain = i < s.size();
    for (; i < s.size(); ++i)
        if (!std::isdigit(uint8_t(s[i]))) plain = false;
    if (plain) s += ".0";
    return s;
}

std::string trim(const std::string& t) {
    size_t a = 0, b = t.size();
    while (a < b && std::isspace(uint8_t(t[a]))) ++a;
    while (b > a && std::isspace(uint8_t(t[b - 1]))) --b;
    return t.substr(a, b - a);
}

// An integer in "%i" syntax over the whole text. Decimal gives the exact value in dec (false
// past 64 bits); hexadecimal and octal give the bit pattern in pattern with its digit width.
struct IntText {
    bool negative = false;
    bool decimal = false;
    uint64_t magnitude = 0;  // decimal digits, exact
    unsigned bits = 0;       // significant bits of a hexadecimal or octal pattern
};

bool readInt(const std::string& text, IntText& r) {
    std::string t = trim(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) r.negative = t[i++] == '-';
    if (i >= t.size()) return false;
    int base = 10;
    if (t[i] == '0' && i + 1 < t.size() && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
        if (i >= t.size()) return false;
    } else if (t[i] == '0' && i + 1 < t.size()) {
        // A lone "0" stays decimal because a further character is required here; "010" is 8 and
        // "08" fails at the digit check.
        base = 8;
        ++i;
    }
    r.decimal = base == 10;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        int d;
        char c = t[i];
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        if (d >= base) return false;
        // The test divides instead of multiplying, since v * base + d could itself wrap. In base
        // 16 it refuses another digit once any of the top four bits of v is set.
        if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base)) return false;  // past 64 bits
        v = v * uint64_t(base) + uint64_t(d);
    }
    r.magnitude = v;
    unsigned bits = 0;
    // Leading zeros do not count, so 0x00000000FF has 8 bits and still fits a 32-bit slot.
    for (uint64_t x = v; x; x >>= 1) ++bits;
    r.bits = bits;
    return true;
}

// The value of an integer text for a slot type of at most 32 bits: decimal exact, hexadecimal
// and octal the 32-bit pattern.
bool intValue(const IntText& r, int64_t& out) {
    if (r.decimal) {
        // A magnitude of 2^63 is allowed only with a minus sign. The negation is done unsigned
        // because the positive value has no int64_t form.
        if (r.magnitude > (uint64_t(1) << 63)) return false;
        out = r.negative ? int64_t(0 - r.magnitude) : int64_t(r.magnitude);
        if (!r.negative && r.magnitude == (uint64_t(1) << 63)) return false;
        return true;
    }
    if (r.bits > 32) return false;
    // The cast through int32_t extends the sign: 0xFFFFFFFF gives -1, and a byte of -128 is
    // written 0xFFFFFF80, whereas 0x80 is 128 and fails the byte range.
    int64_t v = int32_t(uint32_t(r.magnitude));
    out = r.negative ? -v : v;
    return true;
}

bool realValue(const std::string& text, double& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole trimmed text must be consumed, so "1.5x" is refused. Trimming matters at the end,
    // where strtod does not skip blanks.
    return end && *end == 0 && end != t.c_str();
}

bool wordIs(const std::string& t, const char* w) {
    // The word w must be in lower case, since only the letters of t are lowered.
    if (t.size() != std::strlen(w)) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(uint8_t(t[i])) != w[i]) return false;
    return true;
}

}  // namespace

std::string formatJavaDouble(double v) {
    return realText(v, "%g");
}

std::string formatJavaFloat(float v) {
    return realText(double(v), "%g");
}

std::string formatJavaInt(int32_t v, bool hex) {
    char b[24];
    if (hex)
        std::snprintf(b, sizeof b, "0x%x", unsigned(uint32_t(v)));
    else
        std::snprintf(b, sizeof b, "%d", int(v));
    return b;
}

std::string formatJavaLong(int64_t v, bool hex) {
    char b[40];
    auto u = uint64_t(v);
    if (hex) {
        // The low word keeps its leading zeros once a high word exists: 2^32 + 5 prints as
        // "0x100000005".
        auto hi = uint32_t(u >> 32), lo = uint32_t(u);
        if (hi == 0)
            std::snprintf(b, sizeof b, "0x%x", unsigned(lo));
        else
            std::snprintf(b, sizeof b, "0x%x%08x", unsigned(hi), unsigned(lo));
        return b;
    }
    auto r = std::to_chars(b, b + sizeof b, v);
    // to_chars writes no terminating NUL, so the length comes from the returned pointer.
    return std::string(b, r.ptr);
}

std::string formatJavaChar(uint16_t c, bool hex) {
    if (hex) {
        char b[12];
        std::snprintf(b, sizeof b, "\\u%04X", unsigned(c));
        return b;
    }
    std::string s(1, '\'');
    s += javaCharsToText(&c, 1, 1);
    s += '\'';
    return s;
}

bool parseJavaValue(char kind, const std::string& text, uint64_t& bits) {
    // This also guarantees the character case a first byte to read. A blank as a char value has to
    // stand between apostrophes.
    if (trim(text).empty()) return false;
    IntText it;
    bool isInt = readInt(text, it);
    int64_t iv = 0;
    switch (kind) {
        case 'B':
        case 'S':
        case 'I': {
            if (!isInt || !intValue(it, iv)) return false;
            int64_t lo = kind == 'B' ? -128 : kind == 'S' ? -32768 : INT32_MIN;
            int64_t hi = kind == 'B' ? 127 : kind == 'S' ? 32767 : INT32_MAX;
            if (iv < lo || iv > hi) return false;
            // The value is narrowed to 32 bits and then zero-extended, so -1 leaves 0xFFFFFFFF
            // with an empty high half.
            bits = uint64_t(uint32_t(int32_t(iv)));
            return true;
        }
        case 'Z': {
            if (isInt) {
                if (!intValue(it, iv) || (iv != 0 && iv != 1)) return false;
                bits = uint64_t(iv);
                return true;
            }
            std::string t = trim(text);
            if (wordIs(t, "true") || wordIs(t, "yes")) {
                bits = 1;
                return true;
            }
            if (wordIs(t, "false") || wordIs(t, "no")) {
                bits = 0;
                return true;
            }
            return false;
        }
        case 'C': {
            // Digits are taken as a character code: 65 gives the letter A, while '6' in
            // apostrophes is the digit itself.
            if (isInt) {
                if (!intValue(it, iv) || iv < 0 || iv > 0xFFFF) return false;
                bits = uint64_t(iv);
                return true;
            }
            const char* p = text.data();
            const char* end = p + text.size();
            bool quoted = false;
            // A single apostrophe with nothing after it is the character itself, not an opening
            // mark.
            if (*p == '\'' && end - p > 1) ++p, quoted = true;
            uint16_t c = decodeJavaChar(p, end);
            // The invalid mark is a failure only if the last byte read lies outside ASCII; the
            // same value spelled with ASCII bytes is kept.
            if (c == kInvalidJavaChar && uint8_t(p[-1]) >= 0x80) return false;
            // Only a closing apostrophe may follow the character.
            if (p != end && !(quoted && p + 1 == end && *p == '\'')) return false;
            bits = c;
            return true;
        }
        case 'J': {
            if (isInt) {
                if (it.decimal) {
                    if (!intValue(it, iv)) return false;
                    bits = uint64_t(iv);
                } else {
                    uint64_t v = it.negative ? 0 - it.magnitude : it.magnitude;
                    bits = v;
                }
                return true;
            }
            double d;
            if (!realValue(text, d) || !std::isfinite(d)) return false;
            // Texts such as "1e3" arrive here. A fraction is rounded by the current rounding mode,
            // by default to even on a tie, so "2.5" gives 2.
            d = std::nearbyint(d);
            // The upper bound is exclusive because 2^63 is exact as a double but one more than the
            // largest long; -2^63 is itself a valid long.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
            bits = uint64_t(int64_t(d));
            return true;
        }
        case 'D': {
            double d;
            if (!realValue(text, d)) return false;
            std::memcpy(&bits, &d, 8);
            return true;
        }
        case 'F': {
            double d;
            if (!realValue(text, d)) return false;
            // Infinity and NaN skip this check and are stored as such. 1e39 is refused, while
            // 3.4028235e38 lies just above FLT_MAX and rounds down to it.
            if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) {
                // Beyond the largest float unless it rounds down to it.
                if (std::isinf(float(d))) return false;
            }
            float f = float(d);
            uint32_t fb;
            std::memcpy(&fb, &f, 4);
            bits = fb;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace dbk
