/* Debuggee: a debug string, its DLL loaded and freed, then the lines program beside it started as
   a child, which it waits for. Ends with 0 when the child ended with 0. */
#include <string.h>
#include <windows.h>

int main(void) {
    char path[MAX_PATH];
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    DWORD code = 1;
    HMODULE m;
    char* slash;
    OutputDebugStringA("spawn: hello");
    m = LoadLibraryA("dbkdll.dll");
    if (m) FreeLibrary(m);
    if (!GetModuleFileNameA(NULL, path, sizeof path - 16)) return 2;
    slash = strrchr(path, '\\');
    strcpy(slash ? slash + 1 : path, "lines.exe");
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    if (!CreateProcessA(path, NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 3;
    WaitForSingleObject(pi.hProcess, 30000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0 ? 0 : 1;
}
