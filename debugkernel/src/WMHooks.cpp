// Installing and removing the window-message hooks.
#include "WMHooks.h"

namespace dbk {

// Finds the hook procedure by its export name in the kernel's own module and installs it for
// thread id 0, meaning all threads of the desktop; a missing export gives null.
void* IDbk::WMHooks::install(WMHookKind kind) {
    HMODULE lib = dbk->module;
    const char* name = kind == WMHOOK_SENT ? "SENTHOOKPROC" : "POSTEDHOOKPROC";
    auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
    if (!proc) return nullptr;
    return SetWindowsHookExA(kind == WMHOOK_SENT ? WH_CALLWNDPROC : WH_GETMESSAGE, proc, lib, 0);
}

void IDbk::WMHooks::remove(void* hook) {
    UnhookWindowsHookEx(static_cast<HHOOK>(hook));
}

}  // namespace dbk
