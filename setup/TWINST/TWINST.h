// Exports of TWINST.DLL (standard call, undecorated names at ordinals 1-3, see TWINST.def).
#pragma once

#include <windows.h>

// Status codes of the exports.
enum TwStatus : int {
    TW_OK = 1,
    TW_NOT_PRESENT = 0,
    TW_UNKNOWN_PROTOCOL = -1,
    TW_MISSING_ENTRY_POINT = -3,
    TW_SOCKETS_FAILED = -4,
    TW_OTHER_PORT = -5,
    TW_PORT_TAKEN = -6,
    TW_BAD_ARGUMENTS = -7,
    TW_CANNOT_OPEN = -8,
};

extern "C" {
int WINAPI TWCheckIPServicesEntry(const char* service, const char* protocol, int port);
int WINAPI TWAddIPServicesEntry(const char* path, const char* service, int port,
                                const char* protocol, const char* aliases, const char* comment);
int WINAPI IsAdmin();
}
