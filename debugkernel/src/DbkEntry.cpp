// Library entry points of zuvdbk32: the DLL entry, _DBKINITPROC and _auxLine.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <new>

#include "DbkNames.h"
#include "IDbk.h"

using namespace dbk;

// Connects the library to its client: loading records the module handle, and the init call then
// builds the single kernel object with it. Later init calls get that same object back.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(module);
        setKernelModule(module);
    }
    return TRUE;
}

extern "C" Dbk* DBK_CDECL DbkInitProc(DbkClntOps* client, uint32_t version) {
    if (version != kDbkInterfaceVersion) {
        char text[128];
        std::snprintf(text, sizeof text, "version mismatch: client asked for 0x%x, dll is 0x%x",
                      unsigned(version), kDbkInterfaceVersion);
        MessageBoxA(nullptr, text, "ZUVDBK32.DLL", MB_OK | MB_ICONERROR);
    }
    if (IDbk* d = IDbk::instance()) {
        // A later caller's client is adopted only while the object has none; an existing client is
        // never replaced here.
        if (client && !d->client()) d->setClient(client);
        return d;
    }
    // The nothrow form makes a failed allocation return null to the caller instead of throwing
    // through a C interface.
    IDbk* d = new (std::nothrow) IDbk(client, kernelModule());
    IDbk::setInstance(d);
    return d;
}

extern "C" int DBK_CDECL DbkAuxLine(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = auxLineV(format, ap);
    va_end(ap);
    return n;
}
