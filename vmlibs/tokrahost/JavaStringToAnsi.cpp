// JavaStringToAnsi: WideCharToMultiByte over the string's own characters, into the caller's buffer.
#include "JavaStringToAnsi.h"

#include <windows.h>

namespace tokrahost {

void JavaStringToAnsi(const JavaHandle* string, char (&buffer)[kAnsiBufferSize]) {
    buffer[0] = '\0';
    if (!string || !string->body) return;
    const auto* body = static_cast<const JavaStringBody*>(string->body);
    if (!body->value || !body->value->body) return;
    const auto* chars = static_cast<const wchar_t*>(body->value->body) + body->offset;
    // One byte stays free for the NUL: a form of 511 bytes converts, one of 512 fails (count 0).
    int n = WideCharToMultiByte(CP_ACP, 0, chars, body->count, buffer, kAnsiBufferSize - 1,
                                nullptr, nullptr);
    buffer[n] = '\0';
}

}  // namespace tokrahost
