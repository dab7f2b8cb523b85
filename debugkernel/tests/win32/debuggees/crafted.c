/* Loads the crafted JAVAI.DLL beside it, runs its events, then events from a second thread the
 * kernel never saw start, and exits with 0 when all of them came back unanswered. */
#include <windows.h>
#include <stdint.h>

typedef int (*Run)(void);

static DWORD WINAPI other(LPVOID p) {
    return (DWORD)((Run)p)();
}

int main(void) {
    HMODULE m = LoadLibraryA("JAVAI.DLL");
    if (!m) return 10;
    Run run = (Run)(uintptr_t)GetProcAddress(m, "crafted_run");
    Run unreported = (Run)(uintptr_t)GetProcAddress(m, "crafted_unreported");
    if (!run || !unreported) return 11;
    int rc = run();
    HANDLE t = CreateThread(NULL, 0, other, (LPVOID)(uintptr_t)unreported, 0, NULL);
    if (!t) return 12;
    WaitForSingleObject(t, INFINITE);
    DWORD second = 1;
    GetExitCodeThread(t, &second);
    return rc ? rc : (int)second;
}
