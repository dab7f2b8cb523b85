// Conversion between Java characters and byte texts.
#include "JavaText.h"

#include <cstdio>

#include "JavaMemory.h"

namespace dbk {

// maxChars counts Java characters, not bytes: one can take up to six bytes as an escape, and the
// cut mark comes on top. Surrogates are encoded one by one, three bytes each.
std::string javaCharsToText(const uint16_t* chars, size_t count, size_t maxChars) {
    std::string out;
    size_t n = count < maxChars ? count : maxChars;
    for (size_t i = 0; i < n; ++i) {
        uint16_t c = chars[i];
        if (c < 32 || c == 127) {
            switch (c) {
                case '\t': out += "\\t"; break;
                case '\r': out += "\\r"; break;
                case '\n': out += "\\n"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default: {
                    char b[8];
                    std::snprintf(b, sizeof b, "\\u%04x", unsigned(c & 0xFF));
                    out += b;
                }
            }
        } else if (c < 128) {
            out.push_back(char(c));
        } else if (c < 2048) {
            // 0xE9 becomes the two bytes C3 A9.
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    if (count > maxChars) out += kCutMark;
    return out;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Needs p < end and takes at least one byte, so callers' loops end. After a malformed sequence
// only the lead byte is consumed, and the bytes behind it are decoded on their own. A backslash at
// the very end stands for itself.
uint16_t decodeJavaChar(const char*& p, const char* end) {
    auto b = uint8_t(*p++);
    if (b == '\\' && p < end) {
        char e = *p++;
        switch (e) {
            case 't': return '\t';
            case 'r': return '\r';
            case 'n': return '\n';
            case 'b': return '\b';
            case 'f': return '\f';
            case 'u':
            case 'x': {
                // Fewer digits are accepted: \x4 gives 4. With no digit at all the letter itself
                // is the result.
                int max = e == 'u' ? 4 : 2, v = 0, k = 0;
                while (k < max && p < end && hexDigit(*p) >= 0) v = v * 16 + hexDigit(*p++), ++k;
                return k ? uint16_t(v) : uint16_t(e);
            }
            default:
                if (e >= '0' && e <= '7') {
                    // Up to three octal digits: \101 gives 65, and \777 gives 511, which the
                    // 16-bit result still holds.
                    int v = e - '0', k = 1;
                    while (k < 3 && p < end && *p >= '0' && *p <= '7') v = v * 8 + (*p++ - '0'), ++k;
                    return uint16_t(v);
                }
                // Any other escaped byte stands for itself, which covers the doubled backslash and
                // quotes.
                return uint8_t(e);
        }
    }
    if (b < 0x80) return b;
    if ((b & 0xE0) == 0xC0) {
        if (p < end && (uint8_t(*p) & 0xC0) == 0x80) return uint16_t(((b & 0x1F) << 6) | (*p++ & 0x3F));
        return kInvalidJavaChar;
    }
    if ((b & 0xF0) == 0xE0) {
        // The length test comes first so that p[1] is not read past the end. E2 82 AC gives
        // 0x20AC.
        if (end - p >= 2 && (uint8_t(p[0]) & 0xC0) == 0x80 && (uint8_t(p[1]) & 0xC0) == 0x80) {
            uint16_t c = uint16_t(((b & 0x0F) << 12) | ((p[0] & 0x3F) << 6) | (p[1] & 0x3F));
            p += 2;
            return c;
        }
        return kInvalidJavaChar;
    }
    return kInvalidJavaChar;
}

std::vector<uint16_t> textToJavaChars(const std::string& text) {
    std::vector<uint16_t> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) out.push_back(decodeJavaChar(p, end));
    return out;
}

std::string decodeEscapes(const std::string& text) {
    std::string out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (*p != '\\') {
            out.push_back(*p++);
            continue;
        }
        uint16_t c = decodeJavaChar(p, end);
        if (c < 128) {
            out.push_back(char(c));
        } else if (c < 2048) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace dbk
