// TWCheckIPServicesEntry: asks the sockets library (loaded by name) about the server's service.
#include <winsock.h>

#include "TWINST.h"

namespace {

// The Windows Sockets 1.1 entry points the check uses, looked up by name.
struct SocketsLibrary {
    using StartupFn = int(WINAPI*)(WORD, WSADATA*);
    using ServByNameFn = servent*(WINAPI*)(const char*, const char*);
    using ServByPortFn = servent*(WINAPI*)(int, const char*);
    using ProtoByNameFn = protoent*(WINAPI*)(const char*);
    using CleanupFn = int(WINAPI*)();
    using LastErrorFn = int(WINAPI*)();
    using ShortFn = u_short(WINAPI*)(u_short);

    StartupFn startup = nullptr;
    ServByNameFn servByName = nullptr;
    ServByPortFn servByPort = nullptr;
    ProtoByNameFn protoByName = nullptr;
    CleanupFn cleanup = nullptr;
    LastErrorFn lastError = nullptr;
    ShortFn ntohs = nullptr;
    ShortFn htons = nullptr;

    template <typename Fn>
    static bool find(HMODULE module, const char* name, Fn& fn) {
        fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return fn != nullptr;
    }

    bool load(HMODULE module) {
        // Every look-up runs, so each missing name is looked up once like the others.
        bool ok = find(module, "WSAStartup", startup);
        ok &= find(module, "getservbyname", servByName);
        ok &= find(module, "getservbyport", servByPort);
        ok &= find(module, "getprotobyname", protoByName);
        ok &= find(module, "WSACleanup", cleanup);
        ok &= find(module, "WSAGetLastError", lastError);
        ok &= find(module, "ntohs", ntohs);
        ok &= find(module, "htons", htons);
        return ok;
    }
};

constexpr int kNoData = 11004;  // WSANO_DATA: the database has no such entry

// Needs a successful startup before it. Protocol, name and port are asked in that order, so each
// status rules out the causes before it.
int lookUp(const SocketsLibrary& ws, const char* service, const char* protocol, int port) {
    if (!ws.protoByName(protocol)) return TW_UNKNOWN_PROTOCOL;
    // Only the low 16 bits count: 68586 is compared as 3050, and -1 as 65535.
    u_short wanted = static_cast<u_short>(port & 0xFFFF);
    // s_port is in network byte order, so on a little-endian machine port 3050 (0x0BEA) reads as
    // 0xEA0B until ntohs swaps it.
    if (servent* byName = ws.servByName(service, protocol))
        return ws.ntohs(static_cast<u_short>(byName->s_port)) == wanted ? TW_OK : TW_OTHER_PORT;
    // The error code must be read before the next sockets call, which may replace it. Only a plain
    // absence goes on to the port.
    if (ws.lastError() != kNoData) return TW_SOCKETS_FAILED;
    // The name is free here, so a hit means that another service holds the port under the same
    // protocol.
    if (ws.servByPort(ws.htons(wanted), protocol)) return TW_PORT_TAKEN;
    return ws.lastError() == kNoData ? TW_NOT_PRESENT : TW_SOCKETS_FAILED;
}

}  // namespace

extern "C" int WINAPI TWCheckIPServicesEntry(const char* service, const char* protocol, int port) {
    if (!service || !*service || !protocol || !*protocol) return TW_BAD_ARGUMENTS;
    HMODULE module = LoadLibraryA("WSOCK32.DLL");
    if (!module) return TW_SOCKETS_FAILED;
    SocketsLibrary ws;
    if (!ws.load(module)) {
        FreeLibrary(module);
        return TW_MISSING_ENTRY_POINT;
    }
    WSADATA data;
    // 0x0101 asks for version 1.1. A failed startup must not be paired with a cleanup, so this
    // exit only frees the library.
    if (ws.startup(0x0101, &data) != 0) {
        FreeLibrary(module);
        return TW_SOCKETS_FAILED;
    }
    // The status is taken before the cleanup, and FreeLibrary comes last because the pointers in
    // ws lead into the module.
    int status = lookUp(ws, service, protocol, port);
    ws.cleanup();
    FreeLibrary(module);
    return status;
}
