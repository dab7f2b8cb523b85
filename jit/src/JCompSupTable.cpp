// JCompSupTable.cpp: the table of support-routine addresses the generators call; stand-in
// addresses until the Win32 library fills in its routines.
#include "JCompSup.h"

namespace jit {

// Each stand-in is its own recognisable address, 0x7F000000 + 16 × its position.
JitSupportRoutines gJitSupport = {
    0x7F000000, 0x7F000010, 0x7F000020, 0x7F000030, 0x7F000040, 0x7F000050, 0x7F000060,
    0x7F000070, 0x7F000080, 0x7F000090, 0x7F0000A0, 0x7F0000B0, 0x7F0000C0, 0x7F0000D0,
    0x7F0000E0, 0x7F0000F0, 0x7F000100, 0x7F000110, 0x7F000120, 0x7F000130, 0x7F000140,
    0x7F000150, 0x7F000160, 0x7F000170, 0x7F000180, 0x7F000190, 0x7F0001A0, 0x7F0001B0,
    0x7F0001C0, 0x7F0001D0, 0x7F0001E0, 0x7F0001F0, 0x7F000200, 0x7F000210, 0x7F000220,
    0x7F000230,
    {0x7F000240, 0x7F000250, 0x7F000260, 0x7F000270, 0x7F000280, 0x7F000290, 0x7F0002A0,
     0x7F0002B0, 0x7F0002C0, 0x7F0002D0, 0x7F0002E0, 0x7F0002F0, 0x7F000300},
};

const char* const kMathLibraryNames[13] = {"asin", "acos", "atan",  "atan2", "cos",
                                           "ceil", "exp",  "floor", "log",   "pow",
                                           "sin",  "sqrt", "tan"};

}  // namespace jit
