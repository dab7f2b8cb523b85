/* Debuggee: loads its DLL, calls it, frees it, then ends. */
#include <windows.h>

int main(void) {
    HMODULE m = LoadLibraryA("dbkdll.dll");
    int (*twice)(int) = m ? (int (*)(int))(void*)GetProcAddress(m, "dll_twice") : 0;
    int r = twice ? twice(21) : -1;
    if (m) FreeLibrary(m);
    return r == 42 ? 0 : 1;
}
