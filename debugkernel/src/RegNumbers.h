// Register numbers of the decoder's operands and their values in a DbkRegs block.
#pragma once
#include <cstdint>

#include "DbkTypes.h"

namespace dbk {

// 1-4 AL..BL, 5-8 AH..BH, 9-12 AX..BX, 13-16 SP..DI, 17-20 and 25-28 EAX..EBX,
// 21-24 and 29-32 ESP..EDI, 41-46 ES, CS, SS, DS, FS, GS; any other number reads 0.
uint32_t registerValue(const DbkRegs& regs, int number);

}  // namespace dbk
