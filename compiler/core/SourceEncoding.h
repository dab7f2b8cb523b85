// SourceEncoding: named source encodings, decoding to escaped ASCII, and the encoding defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SourceDecoder.h"
#include "SourceEncoder.h"

namespace kavo {

// Sources reach the scanner as ASCII bytes in which every other character is a "\u" escape with
// lower-case digits. Decoding failures throw MalformedInputFault (message 112) and
// UnsupportedEncodingFault (message 111); both are IOFaults.
class SourceEncoding {
  public:
    // Sets the defaults from the system properties pravonix.compiler.file.encoding, file.encoding
    // and pravonix.compiler.file.encoding.write (none when unset). Called once at start-up;
    // until then the read encoding is "8859_1".
    static void initialize(const std::optional<std::string>& compilerFileEncoding,
                           const std::optional<std::string>& fileEncoding,
                           const std::optional<std::string>& compilerFileEncodingWrite);
    static const std::string& readEncoding();
    static const std::string& writeEncoding();

    // None and "null" give none; "default" gives the read encoding, or none when that is
    // "8859_1"; any other name is returned unchanged. None means bytes are used unconverted.
    static std::optional<std::string> resolve(const std::optional<std::string>& name);

    // With no encoding the first length bytes themselves; otherwise their text in escaped ASCII.
    // The caller appends its own end mark after the result.
    static std::vector<uint8_t> decode(const uint8_t* bytes, size_t length,
                                       const std::optional<std::string>& encoding);
    // decode over the first *length bytes of the vector; the new length is stored back.
    static std::vector<uint8_t> decode(const std::vector<uint8_t>& bytes,
                                       const std::optional<std::string>& encoding,
                                       size_t* length = nullptr);

    static std::u16string bytesToText(const uint8_t* bytes, size_t length,
                                      const std::string& encoding);
    // Characters below 128 as one byte, every other as "\u" and four lower-case hex digits.
    static std::vector<uint8_t> escapeNonAscii(const std::u16string& text);
    static std::string unicodeEscape(char16_t c);

    // The platform alias (case-insensitive, also the standard names of the same encodings)
    // is applied first; throws UnsupportedEncodingFault when no converter serves the name.
    static std::unique_ptr<SourceDecoder> newDecoder(const std::string& name);
    // A decoder for one of the 59 accepted names (exact case), null for any other.
    static std::unique_ptr<SourceDecoder> lookupConverter(const std::string& name);
    // The accepted name that a name stands for, when the platform knows it as an alias.
    static std::optional<std::string> canonicalAlias(const std::string& name);

    // The accepted names, in lookup order.
    static const char* const acceptedNames[];
    static const size_t acceptedCount;

    // Conversions for hosts of the compiler's classes.
    // An encoder for the name (aliases as for decoders); throws UnsupportedEncodingFault.
    static std::unique_ptr<SourceEncoder> newEncoder(const std::string& name);
    // The text's bytes in the encoding, unmappable characters as "\u" escapes (lower case).
    static std::vector<uint8_t> encodeText(const std::u16string& text, const std::string& encoding);
    static int hexValue(char16_t c);
    static std::u16string unescapeUnicode(const std::u16string& text);
    static std::u16string unescapeBackslash(const std::u16string& text);
};

}  // namespace kavo
