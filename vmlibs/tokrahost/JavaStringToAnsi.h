// JavaStringToAnsi: a String argument as an ANSI file name in a 512-byte buffer on the caller's stack.
#pragma once

#include "VmObjects.h"

namespace tokrahost {

inline constexpr int kAnsiBufferSize = 512;

// Converts the string's `count` code units from `offset` into the ANSI code page, ended by a
// NUL. A null handle, body or char array, and a text whose converted form does not fit in the
// buffer together with its NUL, give the empty text.
void JavaStringToAnsi(const JavaHandle* string, char (&buffer)[kAnsiBufferSize]);

}  // namespace tokrahost
