// libFuzzer target: modified UTF-8 and escapes (TextCodec) and the source decoders of every
// encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "IOFault.h"
#include "SourceEncoding.h"
#include "TextCodec.h"

using namespace kavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Name bytes and literals: every input is accepted and stays within its bounds.
    std::u16string text = TextCodec::utf8ToString(data, size);
    std::string utf8 = TextCodec::escapesToUtf8(data, size);
    std::u16string literal = TextCodec::utf8ToString(utf8);
    // Text that came from escapes survives the round trip through modified UTF-8.
    if (TextCodec::utf8ToString(TextCodec::toUtf8(literal)) != literal) std::abort();
    TextCodec::toUtf8String(text);

    // Source bytes in an encoding chosen by the first byte.
    if (size == 0) return 0;
    const char* name = SourceEncoding::acceptedNames[data[0] % SourceEncoding::acceptedCount];
    try {
        auto escaped = SourceEncoding::decode(data + 1, size - 1, std::string(name));
        for (uint8_t b : escaped) {
            if (b >= 128) std::abort();  // the scanner must see ASCII only
        }
        // Decoded text encodes back to bytes that decode to the same text.
        std::u16string decoded = SourceEncoding::bytesToText(data + 1, size - 1, name);
        auto again = SourceEncoding::encodeText(decoded, name);
        if (SourceEncoding::bytesToText(again.data(), again.size(), name) != decoded) std::abort();
    } catch (const MalformedInputFault&) {
    }
    return 0;
}
