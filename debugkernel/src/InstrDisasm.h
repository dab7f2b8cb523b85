// One instruction decoded for a process's disassembly slot: its text, its length and the call flag.
#pragma once
#include <cstdint>

#include "AddrValue.h"
#include "DbkResult.h"
#include "Disassembler.h"

namespace dbk {

// Bit of the flags word: the instruction is a call.
constexpr uint32_t DISASM_CALL = 0x1;

// Decodes the instruction at addr into a text of at most 255 characters. A buffer whose length
// is above 1 receives as much of the text as fits and is always terminated (its last byte too);
// nothing is read beyond the text. outLen gets the instruction's length (0 when nothing could be
// decoded, then the result is ERR 9), outFlags DISASM_CALL for a call.
DbkResult disasmInstruction(Disassembler& d, const AddrValue& addr, int32_t* outLen,
                            uint32_t* outFlags, char* buf, int32_t bufLen);

}  // namespace dbk
