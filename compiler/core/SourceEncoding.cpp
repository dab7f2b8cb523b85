// SourceEncoding: the accepted encoding names, their aliases, and decoding to escaped ASCII.
#include "SourceEncoding.h"

#include <cctype>

#include "IOFault.h"

namespace kavo {

namespace {

std::string& readDefault() {
    static std::string value = "8859_1";
    return value;
}

std::string& writeDefault() {
    static std::string value = "8859_1";
    return value;
}

const char kHex[] = "0123456789abcdef";

// The standard names of the accepted encodings, as other hosts call them.
const struct {
    const char* alias;
    const char* name;
} kAliases[] = {
    {"ISO-8859-1", "8859_1"},
    {"ISO8859_1", "8859_1"},
    {"ISO-8859-2", "8859_2"},
    {"ISO8859_2", "8859_2"},
    {"ISO-8859-3", "8859_3"},
    {"ISO8859_3", "8859_3"},
    {"ISO-8859-4", "8859_4"},
    {"ISO8859_4", "8859_4"},
    {"ISO-8859-5", "8859_5"},
    {"ISO8859_5", "8859_5"},
    {"ISO-8859-6", "8859_6"},
    {"ISO8859_6", "8859_6"},
    {"ISO-8859-7", "8859_7"},
    {"ISO8859_7", "8859_7"},
    {"ISO-8859-8", "8859_8"},
    {"ISO8859_8", "8859_8"},
    {"ISO-8859-9", "8859_9"},
    {"ISO8859_9", "8859_9"},
    {"x-EUC-TW", "CNS11643"},
    {"windows-1250", "Cp1250"},
    {"windows-1251", "Cp1251"},
    {"windows-1252", "Cp1252"},
    {"windows-1253", "Cp1253"},
    {"windows-1254", "Cp1254"},
    {"windows-1255", "Cp1255"},
    {"windows-1256", "Cp1256"},
    {"windows-1257", "Cp1257"},
    {"windows-1258", "Cp1258"},
    {"IBM437", "Cp437"},
    {"x-IBM737", "Cp737"},
    {"IBM775", "Cp775"},
    {"IBM850", "Cp850"},
    {"IBM852", "Cp852"},
    {"IBM855", "Cp855"},
    {"IBM857", "Cp857"},
    {"IBM860", "Cp860"},
    {"IBM861", "Cp861"},
    {"IBM862", "Cp862"},
    {"IBM863", "Cp863"},
    {"IBM864", "Cp864"},
    {"IBM865", "Cp865"},
    {"IBM866", "Cp866"},
    {"IBM869", "Cp869"},
    {"x-IBM874", "Cp874"},
    {"EUC-JP", "EUCJIS"},
    {"ISO-2022-JP", "JIS"},
    {"EUC-KR", "KSC5601"},
    {"x-MacArabic", "MacArabic"},
    {"x-MacCentralEurope", "MacCentralEurope"},
    {"x-MacCroatian", "MacCroatian"},
    {"x-MacCyrillic", "MacCyrillic"},
    {"x-MacDingbat", "MacDingbat"},
    {"x-MacGreek", "MacGreek"},
    {"x-MacHebrew", "MacHebrew"},
    {"x-MacIceland", "MacIceland"},
    {"x-MacRoman", "MacRoman"},
    {"x-MacRomania", "MacRomania"},
    {"x-MacSymbol", "MacSymbol"},
    {"x-MacThai", "MacThai"},
    {"x-MacTurkish", "MacTurkish"},
    {"x-MacUkraine", "MacUkraine"},
    {"Shift_JIS", "SJIS"},
    {"UTF-16", "Unicode"},
    {"x-UTF-16LE-BOM", "UnicodeLittle"},
    {"UTF-8", "UTF8"},
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF.
bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; i++) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // Equal only when both ended together; otherwise "UTF" would match "UTF8".
    return i == a.size() && !b[i];
}

}  // namespace

// Both lookups compare against this list before they ask for a converter, so a name that is not
// here is refused even if a table for it exists. An alias works only if the name it maps to is
// listed.
const char* const SourceEncoding::acceptedNames[] = {
    "8859_1",      "8859_2",      "8859_3",     "8859_4",        "8859_5",     "8859_6",
    "8859_7",      "8859_8",      "8859_9",     "Big5",          "CNS11643",   "Cp1250",
    "Cp1251",      "Cp1252",      "Cp1253",     "Cp1254",        "Cp1255",     "Cp1256",
    "Cp1257",      "Cp1258",      "Cp437",      "Cp737",         "Cp775",      "Cp850",
    "Cp852",       "Cp855",       "Cp857",      "Cp860",         "Cp861",      "Cp862",
    "Cp863",       "Cp864",       "Cp865",      "Cp866",         "Cp869",      "Cp874",
    "EUCJIS",      "GB2312",      "JIS",        "KSC5601",       "MacArabic",  "MacCentralEurope",
    "MacCroatian", "MacCyrillic", "MacDingbat", "MacGreek",      "MacHebrew",  "MacIceland",
    "MacRoman",    "MacRomania",  "MacSymbol",  "MacThai",       "MacTurkish", "MacUkraine",
    "SJIS",        "Unicode",     "UnicodeBig", "UnicodeLittle", "UTF8"};
const size_t SourceEncoding::acceptedCount = sizeof acceptedNames / sizeof acceptedNames[0];

void SourceEncoding::initialize(const std::optional<std::string>& compilerFileEncoding,
                                const std::optional<std::string>& fileEncoding,
                                const std::optional<std::string>& compilerFileEncodingWrite) {
    // The compiler's own setting wins over the general file encoding, and 8859_1 is used when both
    // are absent. An empty string counts as present.
    readDefault() = compilerFileEncoding ? *compilerFileEncoding
                    : fileEncoding       ? *fileEncoding
                                         : "8859_1";
    // Has to follow the line above: without a write setting, writing uses the read encoding just
    // chosen. With only fileEncoding given as "SJIS", both become SJIS.
    writeDefault() = compilerFileEncodingWrite ? *compilerFileEncodingWrite : readDefault();
}

const std::string& SourceEncoding::readEncoding() {
    return readDefault();
}

const std::string& SourceEncoding::writeEncoding() {
    return writeDefault();
}

// No value means that the bytes are taken as they are. An absent name and the text "null" both
// give that; any name other than "default" is passed on unchecked, so an unknown one fails later
// in newDecoder.
std::optional<std::string> SourceEncoding::resolve(const std::optional<std::string>& name) {
    if (!name || *name == "null") return std::nullopt;
    if (*name == "default") {
        // The comparison is exact: a read default spelled "ISO-8859-1" is returned as a name and
        // goes through a converter.
        if (readDefault() == "8859_1") return std::nullopt;
        return readDefault();
    }
    return name;
}

std::vector<uint8_t> SourceEncoding::decode(const uint8_t* bytes, size_t length,
                                            const std::optional<std::string>& encoding) {
    // A plain copy: bytes of 0x80 and above stay single bytes here, while with an encoding they
    // become six-character escapes.
    if (!encoding) return std::vector<uint8_t>(bytes, bytes + length);
    return escapeNonAscii(bytesToText(bytes, length, *encoding));
}

// length is both input and output: it limits how many bytes are read, then receives the size of
// the result, which may be larger than the input. Null means the whole vector.
std::vector<uint8_t> SourceEncoding::decode(const std::vector<uint8_t>& bytes,
                                            const std::optional<std::string>& encoding,
                                            size_t* length) {
    // A length beyond the vector is cut down to its size, so the pointer version does not read
    // past the end.
    size_t n = length ? std::min(*length, bytes.size()) : bytes.size();
    std::vector<uint8_t> out = decode(bytes.data(), n, encoding);
    if (length) *length = out.size();
    return out;
}

std::u16string SourceEncoding::bytesToText(const uint8_t* bytes, size_t length,
                                           const std::string& encoding) {
    // Throws UnsupportedEncodingFault for an unknown name and MalformedInputFault for bad bytes;
    // neither is caught here.
    return newDecoder(encoding)->decode(bytes, length);
}

// Works by UTF-16 unit, so a surrogate pair becomes two escapes. Backslashes already in the text
// are copied like other ASCII.
std::vector<uint8_t> SourceEncoding::escapeNonAscii(const std::u16string& text) {
    size_t wide = 0;
    for (char16_t c : text) wide += c >= 128;
    // An escape takes six bytes where one was counted, hence five more for each wide unit: "a",
    // U+00E9, "b" needs 3 + 5 = 8. The loop below writes through a raw pointer and relies on this
    // size being exact.
    std::vector<uint8_t> out(text.size() + 5 * wide);
    uint8_t* p = out.data();
    for (char16_t c : text) {
        if (c < 128) {
            *p++ = static_cast<uint8_t>(c);
        } else {
            *p++ = '\\';
            *p++ = 'u';
            *p++ = kHex[c >> 12 & 15];
            *p++ = kHex[c >> 8 & 15];
            *p++ = kHex[c >> 4 & 15];
            *p++ = kHex[c & 15];
        }
    }
    return out;
}

std::string SourceEncoding::unicodeEscape(char16_t c) {
    return {'\\', 'u', kHex[c >> 12 & 15], kHex[c >> 8 & 15], kHex[c >> 4 & 15], kHex[c & 15]};
}

// Ignores case, unlike the converters. Accepted names are tried before aliases, and the answer has
// the list's own spelling, which the exact comparisons afterwards need: "utf-8" gives "UTF8".
std::optional<std::string> SourceEncoding::canonicalAlias(const std::string& name) {
    for (size_t i = 0; i < acceptedCount; i++) {
        if (equalsIgnoreCase(name, acceptedNames[i])) return std::string(acceptedNames[i]);
    }
    for (const auto& a : kAliases) {
        if (equalsIgnoreCase(name, a.alias)) return std::string(a.name);
    }
    return std::nullopt;
}

std::unique_ptr<SourceDecoder> SourceEncoding::newDecoder(const std::string& name) {
    // A name without an alias is kept as it is and then fails the lookup.
    std::string converter = canonicalAlias(name).value_or(name);
    auto decoder = lookupConverter(converter);
    // Reports the name as the caller wrote it, not the converter's name. The same happens for an
    // accepted name whose table cannot be found.
    if (!decoder) throw UnsupportedEncodingFault(name);
    return decoder;
}

std::unique_ptr<SourceEncoder> SourceEncoding::newEncoder(const std::string& name) {
    std::string converter = canonicalAlias(name).value_or(name);
    std::unique_ptr<SourceEncoder> encoder;
    // The accepted list is checked here as in lookupConverter, so reading and writing refuse the
    // same unlisted names.
    for (size_t i = 0; i < acceptedCount && !encoder; i++) {
        if (converter == acceptedNames[i]) encoder = SourceEncoder::forName(converter);
    }
    if (!encoder) throw UnsupportedEncodingFault(name);
    return encoder;
}

std::vector<uint8_t> SourceEncoding::encodeText(const std::u16string& text,
                                                const std::string& encoding) {
    return newEncoder(encoding)->encode(text);
}

std::unique_ptr<SourceDecoder> SourceEncoding::lookupConverter(const std::string& name) {
    for (size_t i = 0; i < acceptedCount; i++) {
        if (name == acceptedNames[i]) return SourceDecoder::forName(name);
    }
    return nullptr;
}

// The answer -1 marks a character that is no hexadecimal digit; unescapeUnicode tests for it.
int SourceEncoding::hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Replaces each complete escape by one UTF-16 unit, so two escapes in a row can form a surrogate
// pair. An incomplete or wrong escape is not an error: its characters stay in the text.
std::u16string SourceEncoding::unescapeUnicode(const std::u16string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            size_t j = i + 1;
            while (j < text.size() && text[j] == 'u') j++;
            if (j + 4 <= text.size()) {
                int value = 0;
                bool ok = true;
                for (size_t k = j; k < j + 4 && ok; k++) {
                    int d = hexValue(text[k]);
                    ok = d >= 0;
                    // After a bad digit d is -1 and value is meaningless, but ok is then false,
                    // which ends the loop and keeps value from being used.
                    value = value << 4 | d;
                }
                if (ok) {
                    out += static_cast<char16_t>(value);
                    i = j + 4;
                    continue;
                }
            }
        }
        // Copies one character and goes on with the next, so after a failed escape the backslash
        // is kept and the scan resumes at the u.
        out += text[i++];
    }
    return out;
}

// Handles the single-letter escapes in one pass from the left. The character after a backslash is
// consumed with it, so two backslashes give one and the second does not start another escape.
std::u16string SourceEncoding::unescapeBackslash(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        // A backslash at the very end has nothing to escape and is copied.
        if (c == '\\' && i + 1 < text.size()) {
            c = text[++i];
            switch (c) {
                case 'b':
                    c = '\b';
                    break;
                case 'f':
                    c = '\f';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                // Any other character stands for itself and loses its backslash, which covers
                // quotes and the backslash.
                default:
                    break;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace kavo
