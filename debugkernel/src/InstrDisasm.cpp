// The disassembly slot's decoding: text into the caller's buffer, length and call flag.
#include "InstrDisasm.h"

#include <cstring>

namespace dbk {

// Decodes into a local text first and copies what fits, so length, flags and buffer are already
// filled when a failed decode is reported.
DbkResult disasmInstruction(Disassembler& d, const AddrValue& addr, int32_t* outLen,
                            uint32_t* outFlags, char* buf, int32_t bufLen) {
    char text[256] = {};
    d.instructionText(addr, text, sizeof text);
    unsigned length = d.length();
    // Nothing was decoded, so whatever the attempt left is dropped and the caller's buffer becomes
    // an empty string.
    if (length == 0) text[0] = 0;
    if (outLen) *outLen = int32_t(length);
    if (outFlags) *outFlags = 0;
    if (buf && bufLen > 1) {
        size_t n = std::strlen(text);
        // One byte is kept for the ending 0: a bufLen of 8 takes at most 7 characters.
        if (n > size_t(bufLen) - 1) n = size_t(bufLen) - 1;
        std::memcpy(buf, text, n);
        buf[n] = 0;
        buf[bufLen - 1] = 0;
    }
    if (length == 0) return DbkResult::error(ERR_NO_SUCH);
    if (outFlags && (d.controlTransfer() & instdesc::CT_Call)) *outFlags |= DISASM_CALL;
    return DbkResult::ok();
}

}  // namespace dbk
