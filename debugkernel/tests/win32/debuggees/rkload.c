/* Debuggee: loads RK32.DLL at run time, frees a pointer the checker never handed out (an error),
   unloads the module, writes a debug string and does it all once more. Exit code 11. */
#include <windows.h>

typedef int(__cdecl* FreeFn)(void*);

static int badFree(void) {
    int r = -1;
    HMODULE m = LoadLibraryA("RK32.DLL");
    FreeFn f = m ? (FreeFn)(void*)GetProcAddress(m, "RK_Free") : 0;
    if (f) r = f(&r);
    if (m) FreeLibrary(m);
    return r;
}

int main(void) {
    int first = badFree();
    OutputDebugStringA("between the loads");
    int second = badFree();
    return first * 10 + second;
}
