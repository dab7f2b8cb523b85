// qesdbkjv: console launcher that prepares x87 arithmetic and hands its arguments to JAVAI's
// java_main.
#include <windows.h>

#include <cstdio>

#include "X87Control.h"

int main(int argc, char** argv) {
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n > 0 && n < sizeof path) {
        // A console made for this program carries its path as title: keep it out of the way.
        if (HWND console = FindWindowA(nullptr, path)) ShowWindow(console, SW_SHOWMINIMIZED);
    }
    SetX87ControlWord(0x23F, 0xF3F);
    HMODULE vm = LoadLibraryA("JAVAI");
    if (!vm) {
        std::fprintf(stderr, "qesdbkjv: cannot load JAVAI.DLL (error %lu)\n", GetLastError());
        return 1;
    }
    using JavaMain = int (*)(int, char**);
    auto entry =
        reinterpret_cast<JavaMain>(reinterpret_cast<void*>(GetProcAddress(vm, "java_main")));
    if (!entry) {
        std::fprintf(stderr, "qesdbkjv: JAVAI.DLL has no entry java_main\n");
        return 1;
    }
    return entry(argc, argv);
}
