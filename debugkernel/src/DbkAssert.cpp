// Assertion reports of the kernel, shown only while ORWIN_ASSERT is set.
#include <windows.h>

#include <cstdio>

#include "IDbk.h"

namespace dbk {

// Shows a failed condition in a message box and lets the user end the process, carry on, or carry
// on without further reports.
void DbkAssert(int condition, const char* expr, const char* file, int line) {
    if (condition) return;
    char value[1024];
    if (GetEnvironmentVariableA("ORWIN_ASSERT", value, sizeof value) == 0) return;
    char text[1024];
    std::snprintf(text, sizeof text, "\"%s\" in %s line %d", expr, file, line);
    switch (MessageBoxA(nullptr, text, "DBK - Pravonix ASSERT failed",
                        MB_ICONERROR | MB_ABORTRETRYIGNORE)) {
        case IDABORT:
            ExitProcess(1);
        case IDIGNORE:
            // With the variable gone from this process, later failures return at the lookup above.
            SetEnvironmentVariableA("ORWIN_ASSERT", nullptr);
            break;
        default:
            break;
    }
}

}  // namespace dbk
