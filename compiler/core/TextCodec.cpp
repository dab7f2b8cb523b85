// TextCodec: Java escapes and modified UTF-8, as names and class files store text.
#include "TextCodec.h"

namespace kavo {

namespace {

// Converts between Java escapes, modified UTF-8 and UTF-16 text. Decoding a literal runs
// escapesToUtf8 and then utf8ToString, while encoding runs escapeString first and feeds its ASCII
// output back through escapesToUtf8. Zero takes the two-byte form, so encoded text holds no zero
// byte. An escape carries one 16-bit unit, so the halves of a surrogate pair are encoded
// separately, three bytes each.
void putUtf8(std::string& out, uint32_t c) {
    if (c >= 1 && c <= 127) {
        out += static_cast<char>(c);
    } else if (c <= 2047) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

int TextCodec::digitValue(char32_t c, int radix) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = static_cast<int>(c - '0');
    else if (c >= 'A' && c <= 'Z')
        v = static_cast<int>(c - 'A') + 10;
    else if (c >= 'a' && c <= 'z')
        v = static_cast<int>(c - 'a') + 10;
    // The -1 of a character that is no digit passes this test as well. The digit 8 in radix 8
    // fails it and also gives -1.
    return v < radix ? v : -1;
}

char TextCodec::hexDigit(int value) {
    return "0123456789ABCDEF"[value & 0xF];
}

std::string TextCodec::escapesToUtf8(const uint8_t* b, size_t length) {
    std::string out;
    // Twice the length is enough: a plain byte yields at most two bytes, and a six-byte escape at
    // most three.
    out.reserve(length * 2);
    size_t i = 0;
    while (i < length) {
        uint8_t c = b[i];
        // A backslash that is the last byte has nothing to escape and is copied as it stands.
        if (c == '\\' && i + 1 < length) {
            uint8_t next = b[i + 1];
            // Pairs of an escape letter and the character it stands for, hence the step of two in
            // the loop.
            const char* controls = "b\bf\fn\nr\rt\t";
            bool control = false;
            for (int k = 0; k < 10; k += 2) {
                if (next == controls[k]) {
                    out += controls[k + 1];
                    control = true;
                }
            }
            if (control) {
                i += 2;
                continue;
            }
            if (next == 'u') {
                // Java allows several u's in one escape, so the digits start after the whole run.
                size_t j = i + 1;
                while (j < length && b[j] == 'u') j++;
                if (j + 4 <= length) {
                    uint32_t value = 0;
                    bool ok = true;
                    for (size_t k = j; k < j + 4 && ok; k++) {
                        int d = digitValue(b[k], 16);
                        ok = d >= 0;
                        // A bad digit shifts in garbage, but ok is then false and value is
                        // dropped; the escape falls through and loses only its backslash.
                        value = value << 4 | static_cast<uint32_t>(d);
                    }
                    if (ok) {
                        putUtf8(out, value);
                        i = j + 4;
                        continue;
                    }
                }
            }
            // Drop the backslash; the byte after it is taken as an ordinary byte.
            i++;
            // The byte exists because the test above required i + 1 < length. Taking it as
            // ordinary keeps the second of two backslashes from opening an escape, so two
            // backslashes and an n give one backslash and an n.
            c = b[i];
        }
        if (c >= 1 && c <= 127) {
            out += static_cast<char>(c);
        } else {
            // Bytes stand for characters 0-255, so two bytes suffice: 0xE9 becomes 0xC3 0xA9, and
            // 0 becomes 0xC0 0x80.
            out += static_cast<char>(0xC0 | ((c >> 6) & 3));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        i++;
    }
    return out;
}

std::u16string TextCodec::utf8ToString(const uint8_t* b, size_t length) {
    std::u16string out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        uint32_t c = b[i];
        if (c >= 0xE0 && i + 2 < length) {
            // For example 0xE2 0x82 0xAC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
            out += static_cast<char16_t>((c & 0x0F) << 12 | (b[i + 1] & 0x3F) << 6 |
                                         (b[i + 2] & 0x3F));
            i += 3;
        } else if (c >= 0xC0 && c < 0xE0 && i + 1 < length) {
            out += static_cast<char16_t>((c & 0x1F) << 6 | (b[i + 1] & 0x3F));
            i += 2;
        } else {
            out += static_cast<char16_t>(c);
            i++;
        }
    }
    return out;
}

std::u16string TextCodec::decodeEscapes(const uint8_t* bytes, size_t length) {
    std::string utf8 = escapesToUtf8(bytes, length);
    return utf8ToString(utf8);
}

std::string TextCodec::escapeString(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'\b':
                out += "\\b";
                break;
            case u'\t':
                out += "\\t";
                break;
            case u'\n':
                out += "\\n";
                break;
            case u'\f':
                out += "\\f";
                break;
            case u'\r':
                out += "\\r";
                break;
            case u'\\':
                // Doubling is what lets toUtf8 decode this output again without reading a
                // backslash of the text as the start of an escape.
                out += "\\\\";
                break;
            default:
                if (c < 32 || c >= 128) {
                    out += "\\u";
                    // hexDigit keeps only the low four bits, so the shifted value needs no mask:
                    // 0x20AC gives 2, 0, A, C.
                    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigit(c >> shift);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string TextCodec::toUtf8(const std::u16string& text) {
    return escapesToUtf8(escapeString(text));
}

std::u16string TextCodec::toUtf8String(const std::u16string& text) {
    std::string bytes = toUtf8(text);
    std::u16string out;
    out.reserve(bytes.size());
    // The loop variable is unsigned because a signed char would widen 0xC3 to 0xFFC3.
    for (unsigned char c : bytes) out += static_cast<char16_t>(c);
    return out;
}

std::u16string TextCodec::charToUtf8String(char16_t c) {
    return toUtf8String(std::u16string(1, c));
}

}  // namespace kavo
